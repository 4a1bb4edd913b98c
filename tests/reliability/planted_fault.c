/* A fault planted for the valgrind filter's test: bytes never written are handed to the C
 * library's buffered output, which passes them on to the kernel several frames further down. The
 * error valgrind reports happens inside the library (write, under fflush and its helpers): only
 * the whole stack, or the origin of the bytes, shows that the fault is this program's. */
#include <stdio.h>
#include <stdlib.h>

static void SaveRecord(FILE* out) {
  char* record = malloc(64); /* never filled in */
  fwrite(record, 1, 64, out);
  fflush(out);
  free(record);
}

int main(void) {
  FILE* out = fopen("/dev/null", "w");
  if (out == NULL) return 1;
  SaveRecord(out);
  fclose(out);
  return 0;
}
