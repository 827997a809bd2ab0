/* pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT */
/* A C host linked against the import library: the compiler asks for the
   header's stdcall names (_PDF417SetSize@8), the import library maps them to
   the DLL's plain ones. Writes the default symbol of argv[2] as a BMP, argv[1]. */
#include <stdio.h>

#include "pdf417.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s OUT.bmp MESSAGE\n", argv[0]);
    return 2;
  }
  PDF417SetDefault();
  PDF417SetMessage(argv[2]);
  PDF417SetInfo2(4, 3, 0, 2);
  PDF417SetSize(400, 200);
  printf("bmp %d\n", PDF417SaveAsBMP(argv[1]));
  return 0;
}
