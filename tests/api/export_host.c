/* pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT */
/* A host as a real program is one: linked against the shared library, calling
   the exports in the order its arguments give. Each command prints nothing;
   output calls print their result. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "pdf417.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* cmd = argv[i];
    if (strcmp(cmd, "default") == 0) {
      PDF417SetDefault();
    } else if (strcmp(cmd, "setup") == 0) { /* the defaults, but leaving the colours alone */
      PDF417SetSize(500, 300);
      PDF417SetInfo1(2, 0.07, 3.0, 0);
      PDF417SetInfo2(10, 2, 0, 0);
    } else if (strcmp(cmd, "bar") == 0 && i + 3 < argc) {
      PDF417SetBarColor(atoi(argv[i + 1]), atoi(argv[i + 2]), atoi(argv[i + 3]));
      i += 3;
    } else if (strcmp(cmd, "back") == 0 && i + 3 < argc) {
      PDF417SetBackColor(atoi(argv[i + 1]), atoi(argv[i + 2]), atoi(argv[i + 3]));
      i += 3;
    } else if (strcmp(cmd, "msg") == 0 && i + 1 < argc) {
      PDF417SetMessage(argv[++i]);
    } else if (strcmp(cmd, "bmp") == 0 && i + 1 < argc) {
      printf("%d\n", PDF417SaveAsBMP(argv[++i]));
    } else if (strcmp(cmd, "touch") == 0 && i + 1 < argc) {
      FILE* f = fopen(argv[++i], "w");
      if (f) fclose(f);
    } else if (strcmp(cmd, "waitfor") == 0 && i + 1 < argc) {
      const char* path = argv[++i];
      for (int tries = 0; access(path, F_OK) != 0 && tries < 2000; ++tries) {
        struct timespec pause = {0, 10 * 1000 * 1000};
        nanosleep(&pause, NULL);
      }
    } else {
      fprintf(stderr, "export_host: unknown command %s\n", cmd);
      return 2;
    }
    fflush(stdout);
  }
  return 0;
}
