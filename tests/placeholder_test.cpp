// Placeholder so the test binary has a source until the first tests land.
#include <gtest/gtest.h>
