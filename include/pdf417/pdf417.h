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

#include "pdf417/version.h"

/* PDF417_API marks the library's calls: exported when the library itself is
   built (PDF417_BUILDING_LIBRARY), imported by a Windows host, and visible
   from the shared library elsewhere. PDF417_CALL is the calling convention
   of every call and callback, stated so that a host built with another
   default (/Gz) still calls them right. */
#if defined(_WIN32)
#if defined(PDF417_BUILDING_LIBRARY)
#define PDF417_API __declspec(dllexport)
#else
#define PDF417_API __declspec(dllimport)
#endif
#define PDF417_CALL __cdecl
#else
#define PDF417_API __attribute__((visibility("default")))
#define PDF417_CALL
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
   compaction auto, macro off, eci none, charset none, max-pixels 268435456
   (2^28: a picture with more pixels is refused with
   PDF417_ERROR_IMAGE_TOO_LARGE). NULL only without memory.

   Character sets: with charset set ("utf-8", "iso-8859-2", "shift_jis",
   ... or "auto") the data is UTF-8 text, converted to that set and preceded
   by the set's ECI, so that readers show the text as it was; plain ASCII gets
   no ECI unless eci-for-ascii is true. "auto" writes ISO-8859-1 (ECI 3) or
   UTF-8 (ECI 26), whichever takes fewer codewords. eci writes the given ECI
   before the bytes as they stand; it cannot be set together with charset.
   The details say which ECI and set were written. */
PDF417_API pdf417_options* PDF417_CALL pdf417_options_new(void);
PDF417_API pdf417_options* PDF417_CALL pdf417_options_copy(const pdf417_options* options);
PDF417_API void PDF417_CALL pdf417_options_free(pdf417_options* options);

/* Sets one option from text, by the command-line tool's long option name
   without its dashes: ("ec-level", "5"), ("size", "600x300"), ("size", "auto"),
   ("bar-color", "#102030"), ("compact", "true"). Names and keywords are
   case-insensitive. An unknown name or a bad value leaves the options as
   they were. */
PDF417_API int PDF417_CALL pdf417_options_set(pdf417_options* options, const char* name, const char* value);

/* The catalogue of options, the one list that the tool's --help and manual
   page, and the bindings, are made from or held to. */

/* The name of option `index`: 0, 1, ... up to the last; NULL past it. */
PDF417_API const char* PDF417_CALL pdf417_option_name(int index);

/* Everything about one option. The caller sets `size` to
   sizeof(pdf417_option_info); a later version that adds fields at the end
   fills only those that the caller's size holds. The texts are the
   library's own, valid for as long as it is loaded. */
typedef struct pdf417_option_info {
  size_t size;               /* the caller sets sizeof(pdf417_option_info) */
  const char* name;          /* "ec-level" */
  const char* type;          /* "boolean", "integer", "number", "text" or "keyword" */
  const char* values;        /* what it takes, as --help shows it: "0...8|auto" */
  const char* default_value; /* as pdf417_options_get gives it for new options */
  const char* help;          /* one line */
  int picture;               /* 1 for a picture option (size, dpi, x-dimension, module-width, ratio,
                                row-height, quiet-zone, bar-color, background-color, orientation,
                                frame, max-pixels, svg-units), 0 for a symbol option */
} pdf417_option_info;

/* Fills `info` for option `index`: PDF417_ERROR_INVALID_ARGUMENT for an
   index past the last, a NULL info or a size smaller than this version's
   first fields. */
PDF417_API int PDF417_CALL pdf417_option_info_get(int index, pdf417_option_info* info);

/* An option's value as text that pdf417_options_set takes back, with its
   terminating zero, in `buffer` of `size` bytes: "auto", "5", "600x300",
   "#102030", "true". Unknown names give PDF417_ERROR_UNKNOWN_OPTION; a buffer
   too small for the value gets nothing (an empty text when size > 0) and
   PDF417_ERROR_INVALID_ARGUMENT, with pdf417_last_error naming the size
   needed. 256 bytes hold every value. */
PDF417_API int PDF417_CALL pdf417_options_get(const pdf417_options* options, const char* name, char* buffer,
                                              size_t size);

/* The format a file name asks for, by its extension (the text after the
   last dot of the name's last component, in any case; a component that
   only starts with a dot, as ".png", has none): *format is then
   "bmp", "wmf", "emf", "png" or "svg", the library's own text. A name
   without an extension gives PDF417_OK and *format NULL: pdf417_write_file
   then needs the format named. Another extension gives
   PDF417_ERROR_UNKNOWN_FORMAT and leaves *format alone. */
PDF417_API int PDF417_CALL pdf417_format_from_path(const char* path, const char** format);

/* The library's version, "1.1.0": the one it was built as, which may be
   newer than PDF417_VERSION_STRING of the header a host was compiled with. */
PDF417_API const char* PDF417_CALL pdf417_version(void);

/* Encodes `size` bytes of `data` (any values, zero bytes included; data may
   be NULL when size is 0) into a new symbol, laid out for its picture. On
   failure *symbol is left as it was.

   The options are of two kinds. Symbol options (ec-level, columns, min-rows,
   rows, compact, compaction, allow-empty, micro, eci, charset, eci-for-ascii,
   the macro options) make the symbol: its
   codewords and its module grid. Picture options (size, dpi, x-dimension,
   module-width, ratio, row-height, quiet-zone, bar-color, background-color,
   orientation, frame, max-pixels, svg-units) draw it; pdf417_picture_new draws one
   symbol at others. With columns auto, the column count depends on the row
   height in modules at encoding (a lower row, more columns); a symbol keeps
   the columns it was encoded with whatever picture it is drawn in. */
PDF417_API int PDF417_CALL pdf417_encode(const pdf417_options* options, const void* data, size_t size,
                             pdf417_symbol** symbol);
PDF417_API void PDF417_CALL pdf417_symbol_free(pdf417_symbol* symbol);

/* Any pointer may be NULL to skip that value. */
PDF417_API int PDF417_CALL pdf417_symbol_info(const pdf417_symbol* symbol, int* rows, int* columns,
                                  int* image_width, int* image_height);

/* Everything known about a symbol, for --info and for bindings. */
typedef struct pdf417_details {
  int rows;                 /* rows of the symbol */
  int columns;              /* data columns between the row indicators (MicroPDF417: row address patterns) */
  int data_codewords;       /* with the length descriptor (MicroPDF417 has none), without padding */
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
  /* Since 1.1; only pdf417_symbol_details_sized fills them. */
  int recommended_ec_level; /* the standard's recommended least level for the data */
  int row_modules;          /* modules a row: 17 x columns + 69, or + 35 compact; MicroPDF417
                               17 x columns + 21 (two row address patterns of 10 and the stop
                               bar), + 31 with three or four columns (a third in the centre) */
  int compact;              /* 1 for the compact form */
  int micro;                /* 1 for MicroPDF417 (no length descriptor in data_codewords, ec_level -1:
                               its size fixes ec_codewords), else 0 */
  int eci;                  /* the ECI written at the start of the data, -1 for none */
  const char* charset;      /* the set the text was converted to ("iso-8859-1"), NULL for bytes as given */
} pdf417_details;

/* The struct grows at its end only, and its fields never change. A caller
   gives its own sizeof(pdf417_details) to pdf417_symbol_details_sized and
   gets every field that its struct has room for; pdf417_symbol_details fills
   the fields of the first struct (through macro_count) and leaves the rest
   as they were, so that callers built before them keep working. A size below
   the first struct's is PDF417_ERROR_INVALID_ARGUMENT. */
PDF417_API int PDF417_CALL pdf417_symbol_details(const pdf417_symbol* symbol, pdf417_details* details);
PDF417_API int PDF417_CALL pdf417_symbol_details_sized(const pdf417_symbol* symbol, pdf417_details* details,
                                           size_t size);

/* The module grid: one row of bits per symbol row, top row first (each
   symbol row once, not repeated for its height), *width modules a row
   (row_modules of the details: 17 x columns + 69, or + 35 compact, or for
   MicroPDF417 + 21 or + 31; with no quiet zone), *row_bytes =
   (*width + 7) / 8 bytes a row, the leftmost module in the most significant
   bit of a row's first byte, 1 for a bar and 0 for a space; bits past the
   width are 0. Upright whatever the orientation option. *size is rows x
   row_bytes. rows, width and row_bytes may be NULL. Free with pdf417_free. */
PDF417_API int PDF417_CALL pdf417_symbol_modules(const pdf417_symbol* symbol, unsigned char** bits, size_t* size,
                                     int* rows, int* width, int* row_bytes);

/* Every codeword of the symbol in reading order, row by row: the length
   descriptor first (MicroPDF417 has none: the data first), then the data,
   the padding and the error-correction codewords, without the row
   indicators; each 0 ... 928. *count is rows x columns. Free with
   pdf417_free. */
PDF417_API int PDF417_CALL pdf417_symbol_codewords(const pdf417_symbol* symbol, unsigned short** codewords,
                                       size_t* count);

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
PDF417_API int PDF417_CALL pdf417_sequence_new(const pdf417_options* options, const void* data, size_t size,
                                   pdf417_sequence** sequence);
PDF417_API void PDF417_CALL pdf417_sequence_free(pdf417_sequence* sequence);
PDF417_API int PDF417_CALL pdf417_sequence_count(const pdf417_sequence* sequence, int* count);
PDF417_API int PDF417_CALL pdf417_sequence_symbol(const pdf417_sequence* sequence, int index, pdf417_symbol** symbol);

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
typedef long (PDF417_CALL *pdf417_read_fn)(void* context, unsigned char* buffer, size_t size);
typedef int (PDF417_CALL *pdf417_rewind_fn)(void* context);
typedef int (PDF417_CALL *pdf417_symbol_fn)(void* context, const pdf417_symbol* symbol, int index, int count,
                                const unsigned char* data, size_t size);
PDF417_API int PDF417_CALL pdf417_sequence_stream(const pdf417_options* options, pdf417_read_fn read,
                                      pdf417_rewind_fn rewind, void* read_context,
                                      pdf417_symbol_fn take, void* take_context);

/* Formats: "bmp", "wmf", "emf", "png", "svg" (case-insensitive). NULL or ""
   takes the format from the path's extension; memory needs it named. Memory
   and file give the same bytes; a file is written whole under a temporary
   name and then renamed over the old one. Free memory with pdf417_free. On
   failure the output arguments are left as they were. */
PDF417_API int PDF417_CALL pdf417_write_file(const pdf417_symbol* symbol, const char* format, const char* path);
PDF417_API int PDF417_CALL pdf417_write_memory(const pdf417_symbol* symbol, const char* format,
                                   unsigned char** data, size_t* size);

/* The picture as one bit per pixel, top row first, each row
   (image_width + 7) / 8 bytes, the leftmost pixel in the most significant
   bit, 1 for a pixel in the bar colour and 0 for the background. Free with
   pdf417_free. */
PDF417_API int PDF417_CALL pdf417_write_pixels(const pdf417_symbol* symbol, unsigned char** pixels,
                                   size_t* size, int* row_bytes);

/* Pictures apart from symbols: one symbol drawn at other picture options
   without encoding again. pdf417_picture_new lays the symbol out with the
   picture options of `picture` (see pdf417_encode; its symbol options are
   ignored), or with the symbol's own when it is NULL. The picture equals,
   byte for byte in every format, what encoding afresh with those options
   gives wherever that makes the same symbol. NULL on failure (IMAGE_TOO_SMALL,
   MODULE_TOO_SMALL, IMAGE_TOO_LARGE, OUT_OF_MEMORY), with the last error
   saying why. A picture is immutable, may be used by any number of threads
   at once, and stays valid after its symbol is freed. The writers have the
   contracts of pdf417_write_file, pdf417_write_memory and
   pdf417_write_pixels. */
typedef struct pdf417_picture pdf417_picture; /* opaque, immutable */
PDF417_API pdf417_picture* PDF417_CALL pdf417_picture_new(const pdf417_symbol* symbol, const pdf417_options* picture);
PDF417_API void PDF417_CALL pdf417_picture_free(pdf417_picture* picture);
/* Either pointer may be NULL. */
PDF417_API int PDF417_CALL pdf417_picture_size(const pdf417_picture* picture, int* width, int* height);
PDF417_API int PDF417_CALL pdf417_picture_write_file(const pdf417_picture* picture, const char* format, const char* path);
PDF417_API int PDF417_CALL pdf417_picture_write_memory(const pdf417_picture* picture, const char* format,
                                           unsigned char** data, size_t* size);
PDF417_API int PDF417_CALL pdf417_picture_write_pixels(const pdf417_picture* picture, unsigned char** pixels,
                                           size_t* size, int* row_bytes);

PDF417_API void PDF417_CALL pdf417_free(void* data);

/* One line for each code; "unknown error" for any other value. */
PDF417_API const char* PDF417_CALL pdf417_error_text(int code);
/* Why the calling thread's latest call that returns a code failed, in words
   with its particulars; "" when it succeeded. Valid until the thread's next
   call into the library. */
PDF417_API const char* PDF417_CALL pdf417_last_error(void);

#ifdef __cplusplus
}
#endif

#endif /* PDF417_PDF417_H */
