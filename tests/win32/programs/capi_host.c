/* pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT */
/* A Windows host of the C API, in plain C and linked against the import
   library, as a MinGW or MSVC host links it. Run under Wine by the native
   tests, which compare what it prints and writes with the native library's.
   It keeps one options object, the latest symbol and the latest picture, and
   carries out its arguments in order:

     reset                new options, all at their defaults
     set=NAME=VALUE       pdf417_options_set: "set NAME CODE LAST_ERROR"
     encode=HEX           pdf417_encode of those bytes: "encode CODE LAST_ERROR"
     details              pdf417_symbol_details: "details FIELD..." in the struct's order
     details-sized        pdf417_symbol_details_sized with the whole struct: "details-sized FIELD...",
                          the charset "-" when NULL
     modules=PATH         pdf417_symbol_modules, the bits saved as PATH:
                          "modules CODE SIZE ROWS WIDTH ROW_BYTES"
     codewords            pdf417_symbol_codewords: "codewords CODE COUNT WORD..."
     memory=FMT,PATH      pdf417_write_memory, the bytes saved as PATH: "memory FMT CODE"
     file=FMT,PATH        pdf417_write_file: "file FMT CODE LAST_ERROR"
     pixels=PATH          pdf417_write_pixels, saved as PATH: "pixels CODE ROW_BYTES"
     picture              pdf417_picture_new of the symbol at the options' picture options,
     picture=own          or at the symbol's own: "picture MADE WIDTH HEIGHT LAST_ERROR"
     free-symbol          pdf417_symbol_free of the symbol, which the picture outlives
     picture-memory=FMT,PATH
                          pdf417_picture_write_memory, saved as PATH: "picture-memory FMT CODE"
     picture-file=FMT,PATH
                          pdf417_picture_write_file: "picture-file FMT CODE LAST_ERROR"
     picture-pixels=PATH  pdf417_picture_write_pixels, saved as PATH: "picture-pixels CODE ROW_BYTES"
     catalogue            every option's pdf417_option_info_get and its value in the options
                          (pdf417_options_get), tab-separated: "option INDEX NAME TYPE VALUES
                          DEFAULT PICTURE HELP GET_CODE VALUE"; then past the last:
                          "options COUNT NAME_IS_NULL INFO_CODE"
     format=PATH          pdf417_format_from_path: "format CODE FORMAT PATH", FORMAT "-" when NULL
     version              pdf417_version: "version TEXT"
     sequence=HEX,FOLDER  pdf417_sequence_new; symbol i's BMP as FOLDER\i.bmp:
                          "sequence CODE COUNT", then "segment I MACRO_INDEX MACRO_COUNT"
     stream=HEX,FOLDER    pdf417_sequence_stream over those bytes, read 7 at a time
                          with a rewind; symbol i's BMP as FOLDER\stream-i.bmp:
                          "stream CODE TAKEN COUNT"
     threads=N,FOLDER     N threads at once, thread i encoding ThreadData(i) and
                          writing every format to memory again and again, each
                          picture the same as its first, and failing one call to
                          see its own last error; thread i's first BMP as
                          FOLDER\thread-i.bmp; then all write FOLDER\shared.bmp
                          again and again: "threads GOOD"
     hostile=FOLDER       the calls that must fail cleanly: "hostile NAME CODE LAST_ERROR",
                          and the struct size one names: "option-info-size N"
     codepage=N           whether the system has that code page: "codepage N VALID"

   Exit code 0 when every step could be carried out, 2 when one could not. */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "pdf417/pdf417.h"

static pdf417_options* options;
static pdf417_symbol* symbol;
static pdf417_picture* picture;

static void Fail(const char* why) {
  printf("error %s\n", why);
  fflush(stdout);
  exit(2);
}

static size_t FromHex(const char* hex, unsigned char* out, size_t room) {
  size_t n = 0;
  for (; hex[0] != '\0' && hex[1] != '\0' && hex[0] != ','; hex += 2) {
    char pair[3] = {hex[0], hex[1], '\0'};
    if (n == room) Fail("data too long");
    out[n++] = (unsigned char)strtoul(pair, NULL, 16);
  }
  return n;
}

static void Save(const char* path, const unsigned char* data, size_t size) {
  FILE* file = fopen(path, "wb");
  if (file == NULL || fwrite(data, 1, size, file) != size || fclose(file) != 0) Fail("cannot save a file");
}

static void Details(const pdf417_symbol* s) {
  pdf417_details d;
  if (pdf417_symbol_details(s, &d) != PDF417_OK) Fail("no details");
  printf("details %d %d %d %d %d %d %d %d %d %d %d %d %.6g %.6g %d %d %d\n", d.rows, d.columns,
         d.data_codewords, d.pad_codewords, d.ec_codewords, d.ec_level, d.module_width, d.row_height,
         d.image_width, d.image_height, d.quiet_zone, d.orientation, d.dpi, d.x_dimension, d.columns_asked,
         d.macro_index, d.macro_count);
}

static void DetailsSized(const pdf417_symbol* s) {
  pdf417_details d;
  if (pdf417_symbol_details_sized(s, &d, sizeof d) != PDF417_OK) Fail("no sized details");
  printf("details-sized %d %d %d %d %d %d %d %d %d %d %d %d %.6g %.6g %d %d %d %d %d %d %d %d %s\n", d.rows,
         d.columns, d.data_codewords, d.pad_codewords, d.ec_codewords, d.ec_level, d.module_width, d.row_height,
         d.image_width, d.image_height, d.quiet_zone, d.orientation, d.dpi, d.x_dimension, d.columns_asked,
         d.macro_index, d.macro_count, d.recommended_ec_level, d.row_modules, d.compact, d.micro, d.eci,
         d.charset == NULL ? "-" : d.charset);
}

static void Modules(const char* path) {
  unsigned char* bits = NULL;
  size_t size = 0;
  int rows = 0, width = 0, rowBytes = 0;
  const int code = pdf417_symbol_modules(symbol, &bits, &size, &rows, &width, &rowBytes);
  if (code == PDF417_OK) Save(path, bits, size);
  pdf417_free(bits);
  printf("modules %d %u %d %d %d\n", code, (unsigned)size, rows, width, rowBytes);
}

static void Codewords(void) {
  unsigned short* words = NULL;
  size_t count = 0;
  const int code = pdf417_symbol_codewords(symbol, &words, &count);
  printf("codewords %d %u", code, (unsigned)count);
  for (size_t i = 0; i < count; ++i) printf(" %u", words[i]);
  printf("\n");
  pdf417_free(words);
}

static void Catalogue(void) {
  int index = 0;
  for (; pdf417_option_name(index) != NULL; ++index) {
    pdf417_option_info info;
    char value[256];
    info.size = sizeof info;
    if (pdf417_option_info_get(index, &info) != PDF417_OK) Fail("no option info");
    const int code = pdf417_options_get(options, pdf417_option_name(index), value, sizeof value);
    printf("option %d\t%s\t%s\t%s\t%s\t%d\t%s\t%d\t%s\n", index, info.name, info.type, info.values,
           info.default_value, info.picture, info.help, code, value);
  }
  pdf417_option_info past;
  past.size = sizeof past;
  printf("options %d %d %d\n", index, pdf417_option_name(index) == NULL, pdf417_option_info_get(index, &past));
}

static const char* const kFormats[] = {"bmp", "wmf", "emf", "png", "svg"};
#define FORMATS (sizeof kFormats / sizeof kFormats[0])

/* What thread i encodes: the same text as the native tests make. */
static size_t ThreadData(int i, char* out, size_t room) {
  return (size_t)snprintf(out, room, "thread %d of the C API under Windows", i);
}

struct Worker {
  int index;
  const char* folder;
  int good;
};

#define ROUNDS 10

static DWORD WINAPI Work(LPVOID argument) {
  struct Worker* w = (struct Worker*)argument;
  char data[64];
  const size_t size = ThreadData(w->index, data, sizeof data);
  pdf417_symbol* mine = NULL;
  unsigned char* first[FORMATS] = {NULL};
  size_t firstSize[FORMATS] = {0};
  int good = pdf417_encode(options, data, size, &mine) == PDF417_OK;
  for (int round = 0; good && round < ROUNDS; ++round) {
    for (size_t f = 0; good && f < FORMATS; ++f) {
      unsigned char* bytes = NULL;
      size_t n = 0;
      if (pdf417_write_memory(mine, kFormats[f], &bytes, &n) != PDF417_OK) {
        good = 0;
      } else if (first[f] == NULL) {
        first[f] = bytes, firstSize[f] = n;
        continue;
      } else {
        good = n == firstSize[f] && memcmp(bytes, first[f], n) == 0;
      }
      pdf417_free(bytes);
    }
    /* A failure of this thread's own, told apart from the others' by its format. */
    char format[16];
    snprintf(format, sizeof format, "fmt%d", w->index);
    unsigned char* none = NULL;
    size_t n = 0;
    if (good && pdf417_write_memory(mine, format, &none, &n) != PDF417_ERROR_UNKNOWN_FORMAT) good = 0;
    if (good && strstr(pdf417_last_error(), format) == NULL) good = 0;
  }
  if (good) {
    char path[MAX_PATH];
    snprintf(path, sizeof path, "%s\\thread-%d.bmp", w->folder, w->index);
    Save(path, first[0], firstSize[0]);
    /* All threads replace one file at once: each write must wait its turn at
       the rename, not fail. */
    snprintf(path, sizeof path, "%s\\shared.bmp", w->folder);
    for (int round = 0; good && round < ROUNDS; ++round) {
      if (pdf417_write_file(mine, "bmp", path) != PDF417_OK) {
        printf("shared %d %s\n", w->index, pdf417_last_error());
        good = 0;
      }
    }
  }
  for (size_t f = 0; f < FORMATS; ++f) pdf417_free(first[f]);
  pdf417_symbol_free(mine);
  w->good = good;
  return 0;
}

static void Threads(int count, const char* folder) {
  struct Worker workers[16];
  HANDLE handles[16];
  if (count < 1 || count > 16) Fail("1 to 16 threads");
  for (int i = 0; i < count; ++i) {
    workers[i].index = i, workers[i].folder = folder, workers[i].good = 0;
    handles[i] = CreateThread(NULL, 0, Work, &workers[i], 0, NULL);
    if (handles[i] == NULL) Fail("no thread");
  }
  WaitForMultipleObjects((DWORD)count, handles, TRUE, INFINITE);
  int good = 0;
  for (int i = 0; i < count; ++i) {
    CloseHandle(handles[i]);
    good += workers[i].good;
  }
  printf("threads %d\n", good);
}

static void Sequence(const char* argument) {
  static unsigned char data[65536];
  const char* comma = strchr(argument, ',');
  if (comma == NULL) Fail("sequence=HEX,FOLDER");
  const size_t size = FromHex(argument, data, sizeof data);
  pdf417_sequence* sequence = NULL;
  int count = 0;
  const int code = pdf417_sequence_new(options, data, size, &sequence);
  if (code == PDF417_OK) pdf417_sequence_count(sequence, &count);
  printf("sequence %d %d\n", code, count);
  for (int i = 0; i < count; ++i) {
    pdf417_symbol* s = NULL;
    char path[MAX_PATH];
    pdf417_details d;
    if (pdf417_sequence_symbol(sequence, i, &s) != PDF417_OK || pdf417_symbol_details(s, &d) != PDF417_OK) {
      Fail("no symbol of the sequence");
    }
    snprintf(path, sizeof path, "%s\\%d.bmp", comma + 1, i);
    if (pdf417_write_file(s, "bmp", path) != PDF417_OK) Fail(pdf417_last_error());
    printf("segment %d %d %d\n", i, d.macro_index, d.macro_count);
    pdf417_symbol_free(s);
  }
  pdf417_sequence_free(sequence);
}

/* The stream's input: a buffer read a few bytes at a time, as a file would be. */
struct Input {
  const unsigned char* data;
  size_t size, at;
};

static long ReadSome(void* context, unsigned char* buffer, size_t size) {
  struct Input* in = (struct Input*)context;
  size_t n = in->size - in->at;
  if (n > 7) n = 7;
  if (n > size) n = size;
  memcpy(buffer, in->data + in->at, n);
  in->at += n;
  return (long)n;
}

static int Rewind(void* context) {
  ((struct Input*)context)->at = 0;
  return 0;
}

struct Taken {
  const char* folder;
  int count, lastCount;
};

static int Take(void* context, const pdf417_symbol* s, int index, int count, const unsigned char* data, size_t size) {
  struct Taken* taken = (struct Taken*)context;
  char path[MAX_PATH];
  (void)data;
  (void)size;
  snprintf(path, sizeof path, "%s\\stream-%d.bmp", taken->folder, index);
  if (pdf417_write_file(s, "bmp", path) != PDF417_OK) return 1;
  ++taken->count;
  taken->lastCount = count;
  return 0;
}

static void Stream(const char* argument) {
  static unsigned char data[65536];
  const char* comma = strchr(argument, ',');
  if (comma == NULL) Fail("stream=HEX,FOLDER");
  struct Input in = {data, FromHex(argument, data, sizeof data), 0};
  struct Taken taken = {comma + 1, 0, 0};
  const int code = pdf417_sequence_stream(options, ReadSome, Rewind, &in, Take, &taken);
  printf("stream %d %d %d\n", code, taken.count, taken.lastCount);
}

static void Report(const char* name, int code) { printf("hostile %s %d %s\n", name, code, pdf417_last_error()); }

/* The calls a careless host makes; each must fail with its code and change nothing. */
static void Hostile(const char* folder) {
  pdf417_symbol* none = NULL;
  unsigned char* data = NULL;
  size_t size = 0;
  int rowBytes = 0;
  pdf417_details details;
  unsigned short* words = NULL;
  pdf417_option_info info;
  char value[256] = "";
  const char* format = NULL;
  char path[MAX_PATH];
  if (symbol == NULL) Fail("hostile needs a symbol");
  Report("set_null_options", pdf417_options_set(NULL, "ec-level", "1"));
  Report("set_null_name", pdf417_options_set(options, NULL, "1"));
  Report("set_null_value", pdf417_options_set(options, "ec-level", NULL));
  Report("set_unknown_name", pdf417_options_set(options, "no-such-option", "1"));
  Report("set_bad_value", pdf417_options_set(options, "ec-level", "9"));
  Report("encode_null_options", pdf417_encode(NULL, "x", 1, &none));
  Report("encode_null_data", pdf417_encode(options, NULL, 1, &none));
  Report("encode_null_symbol", pdf417_encode(options, "x", 1, NULL));
  Report("encode_empty", pdf417_encode(options, NULL, 0, &none));
  Report("details_null_symbol", pdf417_symbol_details(NULL, &details));
  Report("details_null_details", pdf417_symbol_details(symbol, NULL));
  Report("file_null_symbol", pdf417_write_file(NULL, "png", "x.png"));
  Report("file_null_path", pdf417_write_file(symbol, "png", NULL));
  Report("file_unknown_format", pdf417_write_file(symbol, "gif", "x.gif"));
  snprintf(path, sizeof path, "%s\\missing\\x.png", folder);
  Report("file_missing_folder", pdf417_write_file(symbol, "png", path));
  Report("file_is_a_folder", pdf417_write_file(symbol, "png", folder));
  Report("memory_null_symbol", pdf417_write_memory(NULL, "png", &data, &size));
  Report("memory_null_data", pdf417_write_memory(symbol, "png", NULL, &size));
  Report("memory_no_format", pdf417_write_memory(symbol, NULL, &data, &size));
  Report("pixels_null_row_bytes", pdf417_write_pixels(symbol, &data, &size, NULL));
  Report("pixels_null_symbol", pdf417_write_pixels(NULL, &data, &size, &rowBytes));
  Report("pixels_null_pixels", pdf417_write_pixels(symbol, NULL, &size, &rowBytes));
  Report("pixels_null_size", pdf417_write_pixels(symbol, &data, NULL, &rowBytes));
  Report("info_null_symbol", pdf417_symbol_info(NULL, NULL, NULL, NULL, NULL));
  Report("file_empty_path", pdf417_write_file(symbol, "png", ""));
  Report("memory_null_size", pdf417_write_memory(symbol, "png", &data, NULL));
  Report("copy_null_options", pdf417_options_copy(NULL) == NULL); /* 1: no copy, and the reason */
  Report("picture_null_symbol", pdf417_picture_new(NULL, options) == NULL);
  Report("picture_size_null_picture", pdf417_picture_size(NULL, NULL, NULL));
  Report("picture_file_null_picture", pdf417_picture_write_file(NULL, "png", "x.png"));
  Report("picture_memory_null_picture", pdf417_picture_write_memory(NULL, "png", &data, &size));
  Report("picture_pixels_null_picture", pdf417_picture_write_pixels(NULL, &data, &size, &rowBytes));
  Report("details_sized_too_small", pdf417_symbol_details_sized(symbol, &details, sizeof(int)));
  Report("modules_null_bits", pdf417_symbol_modules(symbol, NULL, &size, NULL, NULL, NULL));
  Report("codewords_null_count", pdf417_symbol_codewords(symbol, &words, NULL));
  info.size = sizeof info;
  Report("option_info_negative", pdf417_option_info_get(-1, &info));
  Report("option_info_null", pdf417_option_info_get(0, NULL));
  info.size = 1;
  Report("option_info_too_small", pdf417_option_info_get(0, &info));
  printf("option-info-size %u\n", (unsigned)sizeof info); /* which that refusal names */
  Report("get_unknown_name", pdf417_options_get(options, "no-such-option", value, sizeof value));
  Report("get_small_buffer", pdf417_options_get(options, "size", value, 4));
  Report("format_unknown", pdf417_format_from_path("x.gif", &format));
  Report("format_null_path", pdf417_format_from_path(NULL, &format));
  printf("untouched %d\n", none == NULL && data == NULL && size == 0 && rowBytes == 0 && words == NULL &&
                               format == NULL && value[0] == '\0');
  /* NULL is a no-op for every free function. */
  pdf417_options_free(NULL);
  pdf417_symbol_free(NULL);
  pdf417_sequence_free(NULL);
  pdf417_picture_free(NULL);
  pdf417_free(NULL);
}

/* "FMT,PATH": the format copied into `format`, the path returned. */
static const char* FormatAndPath(const char* value, char format[8]) {
  const char* comma = strchr(value, ',');
  if (comma == NULL || (size_t)(comma - value) >= 8) Fail("FMT,PATH");
  memcpy(format, value, (size_t)(comma - value));
  format[comma - value] = '\0';
  return comma + 1;
}

static void Step(const char* step) {
  static unsigned char data[65536];
  const char* value = strchr(step, '=');
  const size_t keyLength = value == NULL ? strlen(step) : (size_t)(value - step);
  if (value != NULL) ++value;
#define IS(key) (keyLength == strlen(key) && strncmp(step, key, keyLength) == 0)
  if (IS("reset")) {
    pdf417_options_free(options);
    options = pdf417_options_new();
    if (options == NULL) Fail("no options");
  } else if (IS("set")) {
    char name[64];
    const char* equals = strchr(value, '=');
    if (equals == NULL || (size_t)(equals - value) >= sizeof name) Fail("set=NAME=VALUE");
    memcpy(name, value, (size_t)(equals - value));
    name[equals - value] = '\0';
    const int code = pdf417_options_set(options, name, equals + 1);
    printf("set %s %d %s\n", name, code, pdf417_last_error());
  } else if (IS("encode")) {
    const size_t size = FromHex(value, data, sizeof data);
    pdf417_symbol* made = NULL;
    const int code = pdf417_encode(options, data, size, &made);
    if (code == PDF417_OK) {
      pdf417_symbol_free(symbol);
      symbol = made;
    }
    printf("encode %d %s\n", code, pdf417_last_error());
  } else if (IS("details")) {
    Details(symbol);
  } else if (IS("details-sized")) {
    DetailsSized(symbol);
  } else if (IS("modules")) {
    Modules(value);
  } else if (IS("codewords")) {
    Codewords();
  } else if (IS("picture")) {
    pdf417_picture* made = pdf417_picture_new(symbol, value != NULL && strcmp(value, "own") == 0 ? NULL : options);
    char why[512];
    int width = 0, height = 0;
    snprintf(why, sizeof why, "%s", pdf417_last_error());
    if (made != NULL) {
      pdf417_picture_free(picture);
      picture = made;
      if (pdf417_picture_size(picture, &width, &height) != PDF417_OK) Fail("no picture size");
    }
    printf("picture %d %d %d %s\n", made != NULL, width, height, why);
  } else if (IS("free-symbol")) {
    pdf417_symbol_free(symbol);
    symbol = NULL;
  } else if (IS("picture-memory") || IS("picture-file")) {
    char format[8];
    const char* path = FormatAndPath(value, format);
    if (IS("picture-file")) {
      const int code = pdf417_picture_write_file(picture, format, path);
      printf("picture-file %s %d %s\n", format, code, pdf417_last_error());
    } else {
      unsigned char* bytes = NULL;
      size_t size = 0;
      const int code = pdf417_picture_write_memory(picture, format, &bytes, &size);
      if (code == PDF417_OK) Save(path, bytes, size);
      pdf417_free(bytes);
      printf("picture-memory %s %d\n", format, code);
    }
  } else if (IS("picture-pixels")) {
    unsigned char* pixels = NULL;
    size_t size = 0;
    int rowBytes = 0;
    const int code = pdf417_picture_write_pixels(picture, &pixels, &size, &rowBytes);
    if (code == PDF417_OK) Save(value, pixels, size);
    pdf417_free(pixels);
    printf("picture-pixels %d %d\n", code, rowBytes);
  } else if (IS("catalogue")) {
    Catalogue();
  } else if (IS("format")) {
    const char* format = NULL;
    const int code = pdf417_format_from_path(value, &format);
    printf("format %d %s %s\n", code, format == NULL ? "-" : format, value);
  } else if (IS("version")) {
    printf("version %s\n", pdf417_version());
  } else if (IS("memory") || IS("file")) {
    char format[8];
    const char* path = FormatAndPath(value, format);
    if (IS("file")) {
      const int code = pdf417_write_file(symbol, format, path);
      printf("file %s %d %s\n", format, code, pdf417_last_error());
    } else {
      unsigned char* bytes = NULL;
      size_t size = 0;
      const int code = pdf417_write_memory(symbol, format, &bytes, &size);
      if (code == PDF417_OK) Save(path, bytes, size);
      pdf417_free(bytes);
      printf("memory %s %d\n", format, code);
    }
  } else if (IS("pixels")) {
    unsigned char* pixels = NULL;
    size_t size = 0;
    int rowBytes = 0;
    const int code = pdf417_write_pixels(symbol, &pixels, &size, &rowBytes);
    if (code == PDF417_OK) Save(value, pixels, size);
    pdf417_free(pixels);
    printf("pixels %d %d\n", code, rowBytes);
  } else if (IS("sequence")) {
    Sequence(value);
  } else if (IS("stream")) {
    Stream(value);
  } else if (IS("threads")) {
    const char* comma = strchr(value, ',');
    if (comma == NULL) Fail("threads=N,FOLDER");
    Threads(atoi(value), comma + 1);
  } else if (IS("hostile")) {
    Hostile(value);
  } else if (IS("codepage")) {
    const UINT page = (UINT)strtoul(value, NULL, 10);
    printf("codepage %u %d\n", page, IsValidCodePage(page) ? 1 : 0);
  } else {
    Fail(step);
  }
#undef IS
}

int main(int argc, char** argv) {
  options = pdf417_options_new();
  if (options == NULL) Fail("no options");
  for (int i = 1; i < argc; ++i) Step(argv[i]);
  pdf417_picture_free(picture);
  pdf417_symbol_free(symbol);
  pdf417_options_free(options);
  return 0;
}
