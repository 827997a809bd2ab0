/* pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT */
/* A C host of the reentrant API, written from the README: a message with a
   zero byte to PNG and SVG, and the words for a message that does not fit.
   Usage: capi_host OUTPUT-PREFIX */
#include <pdf417/pdf417.h>

#include <stdio.h>
#include <string.h>

static int check(int code, const char* what) {
  if (code != PDF417_OK) fprintf(stderr, "%s: %s: %s\n", what, pdf417_error_text(code), pdf417_last_error());
  return code;
}

int main(int argc, char** argv) {
  static const char message[] = "zero\0byte";
  static char tooLong[3000];
  char path[4096];
  pdf417_options* options;
  pdf417_symbol* symbol = NULL;
  int code;
  if (argc < 2 || strlen(argv[1]) > sizeof path - 8) return 2;

  options = pdf417_options_new();
  if (options == NULL) return 1;
  if (check(pdf417_options_set(options, "ec-level", "4"), "ec-level") ||
      check(pdf417_options_set(options, "quiet-zone", "4"), "quiet-zone") ||
      check(pdf417_encode(options, message, sizeof message - 1, &symbol), "encode")) {
    return 1;
  }
  snprintf(path, sizeof path, "%s.png", argv[1]);
  if (check(pdf417_write_file(symbol, NULL, path), path)) return 1;
  snprintf(path, sizeof path, "%s.svg", argv[1]);
  if (check(pdf417_write_file(symbol, "svg", path), path)) return 1;
  pdf417_symbol_free(symbol);

  memset(tooLong, 'x', sizeof tooLong);
  code = pdf417_encode(options, tooLong, 2000, &symbol);
  pdf417_options_free(options);
  if (code != PDF417_ERROR_DATA_TOO_LONG) return 1;
  printf("%s: %s\n", pdf417_error_text(code), pdf417_last_error());
  return 0;
}
