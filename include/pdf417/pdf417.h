/* pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT */
#ifndef PDF417_PDF417_H
#define PDF417_PDF417_H

/* The reentrant C API: options by name, symbols as immutable handles, pictures
   in memory or in files, and errors that say why. Nothing is process-wide:
   any number of threads may encode with their own (or a shared, unchanging)
   options object, and write the same symbol at once.

   Every int result is PDF417_OK (0) or one of the codes below. A failed call
   changes nothing: no half-set options, no file, no symbol. */

#include <stddef.h>

#if defined(_WIN32)
#define PDF417_API
#else
#define PDF417_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum pdf417_error {
  PDF417_OK = 0,
  PDF417_ERROR_INVALID_ARGUMENT = 1, /* a null pointer where one is needed, or another bad argument */
  PDF417_ERROR_UNKNOWN_OPTION = 2,   /* pdf417_options_set: no option of that name */
  PDF417_ERROR_INVALID_VALUE = 3,    /* pdf417_options_set: a value the option does not take */
  PDF417_ERROR_DATA_TOO_LONG = 4,    /* the data needs more codewords than one symbol holds */
  PDF417_ERROR_IMAGE_TOO_SMALL = 5,  /* the symbol is larger than an explicit size */
  PDF417_ERROR_MODULE_TOO_SMALL = 6, /* a module narrower or a row lower than one pixel */
  PDF417_ERROR_IMAGE_TOO_LARGE = 7,  /* the picture leaves the format's or the 32-bit range */
  PDF417_ERROR_CANNOT_WRITE = 8,     /* the file could not be written; the old one stays */
  PDF417_ERROR_OUT_OF_MEMORY = 9,
  PDF417_ERROR_UNKNOWN_FORMAT = 10,  /* not bmp, wmf, emf, png or svg */
  PDF417_ERROR_EMPTY_DATA = 11,      /* no data, and the options do not allow it */
  PDF417_ERROR_DATA_NOT_ENCODABLE = 12, /* the data has a byte that the chosen compaction cannot carry, or
                                           with a charset: not UTF-8, or a character the set lacks */
  PDF417_ERROR_CANNOT_READ = 13      /* pdf417_sequence_stream: the input could not be read (again) */
};

/* No symbol holds more bytes of data than this (digits, at error-correction
   level 0); pdf417_encode refuses more at once, without reading them, so a
   reader of input may stop at the first byte past it. */
#define PDF417_MAX_DATA 2710

typedef struct pdf417_options pdf417_options; /* opaque */
typedef struct pdf417_symbol pdf417_symbol;   /* opaque, immutable once made */

/* Options. A new object holds the defaults: ec-level auto, columns auto,
   min-rows 3, full form, upright, no frame, black on white, size auto with a
   quiet zone of 2 modules, x-dimension 0.07 cm at 96 dpi, ratio 3,
   compaction auto, macro off, eci none, charset none. NULL only without memory.

   Character sets: with charset set ("utf-8", "iso-8859-2", "shift_jis",
   ... or "auto") the data is UTF-8 text, converted to that set and preceded
   by the set's ECI, so that readers show the text as it was; plain ASCII gets
   no ECI unless eci-for-ascii is true. "auto" writes ISO-8859-1 (ECI 3) or
   UTF-8 (ECI 26), whichever takes fewer codewords. eci writes the given ECI
   before the bytes as they stand; it cannot be set together with charset.
   The details say which ECI and set were written. */
PDF417_API pdf417_options* pdf417_options_new(void);
PDF417_API pdf417_options* pdf417_options_copy(const pdf417_options* options);
PDF417_API void pdf417_options_free(pdf417_options* options);

/* Sets one option from text, by the command-line tool's long option name
   without its dashes: ("ec-level", "5"), ("size", "600x300"), ("size", "auto"),
   ("bar-color", "#102030"), ("compact", "true"). Names and keywords are
   case-insensitive. An unknown name or a bad value leaves the options as
   they were. */
PDF417_API int pdf417_options_set(pdf417_options* options, const char* name, const char* value);

/* Encodes `size` bytes of `data` (any values, zero bytes included; data may
   be NULL when size is 0) into a new symbol, laid out for its picture. On
   failure *symbol is left as it was. */
PDF417_API int pdf417_encode(const pdf417_options* options, const void* data, size_t size,
                             pdf417_symbol** symbol);
PDF417_API void pdf417_symbol_free(pdf417_symbol* symbol);

/* Any pointer may be NULL to skip that value. */
PDF417_API int pdf417_symbol_info(const pdf417_symbol* symbol, int* rows, int* columns,
                                  int* image_width, int* image_height);

/* Everything known about a symbol, for --info and for bindings. */
typedef struct pdf417_details {
  int rows;                 /* rows of the symbol */
  int columns;              /* data columns between the row indicators */
  int data_codewords;       /* with the length descriptor, without padding */
  int pad_codewords;
  int ec_codewords;
  int ec_level;             /* 0 ... 8: 2^(level+1) error-correction codewords */
  int module_width;         /* pixels */
  int row_height;           /* pixels */
  int image_width;          /* pixels */
  int image_height;         /* pixels */
  int quiet_zone;           /* modules, where the size was worked out; else 0 */
  int orientation;          /* 0, 90, 180 or 270, counter-clockwise */
  double dpi;               /* dots per inch */
  double x_dimension;       /* centimetres asked for; 0 when module-width set pixels */
  int columns_asked;        /* the columns option, 0 for auto */
  int macro_index;          /* the symbol's place in a Macro PDF417 sequence, -1 outside one */
  int macro_count;          /* symbols in that sequence, 0 when not told */
  int eci;                  /* the ECI written at the start of the data, -1 for none */
  const char* charset;      /* the set the text was converted to ("iso-8859-1"), NULL for bytes as given */
} pdf417_details;

PDF417_API int pdf417_symbol_details(const pdf417_symbol* symbol, pdf417_details* details);

/* Macro PDF417: data larger than one symbol over a sequence of up to 99,999
   symbols that a reader joins again. pdf417_sequence_new copies the data and
   cuts it, at the options' settings, into segments each as long as one
   symbol holds with its control block: the segment index, the file ID
   (option macro-file-id; by default six digits made from the data), the file
   name (macro-file-name) and the segment count (macro-segment-count, on by
   default) when set, and in the last symbol the terminator. With ec-level
   auto each symbol has the level recommended for its data. The symbols come
   one by one, in any order, from pdf417_sequence_symbol; their details give
   macro_index and macro_count. With the option macro set, pdf417_encode
   makes a sequence of one symbol, and data too long for one is an error
   that names pdf417_sequence_new. */
typedef struct pdf417_sequence pdf417_sequence; /* opaque, immutable once made */
PDF417_API int pdf417_sequence_new(const pdf417_options* options, const void* data, size_t size,
                                   pdf417_sequence** sequence);
PDF417_API void pdf417_sequence_free(pdf417_sequence* sequence);
PDF417_API int pdf417_sequence_count(const pdf417_sequence* sequence, int* count);
PDF417_API int pdf417_sequence_symbol(const pdf417_sequence* sequence, int index, pdf417_symbol** symbol);

/* The same sequence from a stream, in bounded memory whatever its length:
   the input is read one symbol's worth at a time (a few kilobytes) and each
   symbol is handed to `take` as soon as it is made, in order.

   read:   fills up to `size` bytes of `buffer` (fewer is fine) and returns
           how many, 0 at the end of the input (not called again in that
           reading), or -1 when the input cannot be read.
   rewind: goes back to the start of the input for a second reading, which
           must give the same bytes, and returns 0, or non-zero when it
           cannot. May be NULL.
   take:   gets each symbol with its index (0 for the first), the number of
           symbols in the sequence (0 when it is not known: without a rewind
           function) and the bytes the symbol carries; symbol and bytes are
           the library's, valid only during the call (write the symbol or read
           its details there). Returns 0 to go on, or non-zero to stop:
           pdf417_sequence_stream then returns that value.

   With a rewind function the input is read twice: a first reading counts the
   symbols and makes the automatic file ID from all of the data (so that the
   symbols are those of pdf417_sequence_new for the same bytes), and an input
   that the sequence cannot carry (a byte the compaction cannot take, more
   than 99,999 symbols, no data) is refused before any symbol is made; the
   second reading makes the symbols. Without one, the input is read once: the
   automatic file ID comes from its first PDF417_STREAM_ID_BYTES bytes, and
   the segment count cannot be known before the first symbol, so the options
   must turn macro-segment-count off (it is on by default), or the call is
   refused with PDF417_ERROR_INVALID_ARGUMENT before anything is read.

   With charset set, the input is UTF-8 text converted as it is read: every
   symbol has the set's ECI, ASCII or not (auto is UTF-8 here, since the
   choice would need all of the text first), and `take` gets the converted
   bytes; text that cannot be converted fails with
   PDF417_ERROR_DATA_NOT_ENCODABLE, on the first reading when there is one.

   Returns PDF417_OK once the last symbol is taken. A failure once symbols
   have been taken (a read error, an input that gives other bytes on its
   second reading: PDF417_ERROR_CANNOT_READ; a symbol too large for an
   explicit size) returns its code with pdf417_last_error saying after which
   symbol; the symbols taken before it are the caller's to discard. */
#define PDF417_STREAM_ID_BYTES 2785
typedef long (*pdf417_read_fn)(void* context, unsigned char* buffer, size_t size);
typedef int (*pdf417_rewind_fn)(void* context);
typedef int (*pdf417_symbol_fn)(void* context, const pdf417_symbol* symbol, int index, int count,
                                const unsigned char* data, size_t size);
PDF417_API int pdf417_sequence_stream(const pdf417_options* options, pdf417_read_fn read,
                                      pdf417_rewind_fn rewind, void* read_context,
                                      pdf417_symbol_fn take, void* take_context);

/* Formats: "bmp", "wmf", "emf", "png", "svg" (case-insensitive). NULL or ""
   takes the format from the path's extension; memory needs it named. Memory
   and file give the same bytes; a file is written whole under a temporary
   name and then renamed over the old one. Free memory with pdf417_free. On
   failure the output arguments are left as they were. */
PDF417_API int pdf417_write_file(const pdf417_symbol* symbol, const char* format, const char* path);
PDF417_API int pdf417_write_memory(const pdf417_symbol* symbol, const char* format,
                                   unsigned char** data, size_t* size);

/* The picture as one bit per pixel, top row first, each row
   (image_width + 7) / 8 bytes, the leftmost pixel in the most significant
   bit, 1 for a pixel in the bar colour and 0 for the background. Free with
   pdf417_free. */
PDF417_API int pdf417_write_pixels(const pdf417_symbol* symbol, unsigned char** pixels,
                                   size_t* size, int* row_bytes);

PDF417_API void pdf417_free(void* data);

/* One line for each code; "unknown error" for any other value. */
PDF417_API const char* pdf417_error_text(int code);
/* Why the calling thread's latest call that returns a code failed, in words
   with its particulars; "" when it succeeded. Valid until the thread's next
   call into the library. */
PDF417_API const char* pdf417_last_error(void);

#ifdef __cplusplus
}
#endif

#endif /* PDF417_PDF417_H */
