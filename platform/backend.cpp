// Holds the installed backend for the services that go through it.
#include "platform/backend.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {
Backend* installed = nullptr;
}

void InstallBackend(Backend* backend) { installed = backend; }

Backend* InstalledBackend() { return installed; }

Backend& CurrentBackend() {
  if (installed == nullptr) {
    std::fputs("korvanel: no platform backend installed\n", stderr);
    std::abort();
  }
  return *installed;
}

}  // namespace platform
