/* pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT */
#include <pdf417.h>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  PDF417SetDefault();
  PDF417SetMessage("installed");
  return PDF417SaveAsBMP(argv[1]) == 1 ? 0 : 1;
}
