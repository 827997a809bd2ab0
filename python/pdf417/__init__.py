# pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
"""PDF417 bar codes from Python, over libpdf417's C API.

>>> import pdf417
>>> symbol = pdf417.encode(b"hello", ec_level=5)
>>> symbol.save("hello.png")
>>> svg = symbol.to_bytes("svg")

Every option of the C API is a keyword with underscores for its dashes
(``ec_level`` is ``ec-level``), and the library checks it: the names, the
values and the errors are those of the command-line tool and the C API.
Failures raise :class:`Error`, a :class:`ValueError` with the library's code
and its detail.

Encoding and writing release the GIL, so threads run them in parallel; a
:class:`Symbol` may be written from any number of threads at once.
"""

from __future__ import annotations

import codecs
import ctypes
import decimal
import math
import numbers
import os
import re
import select
import sys
import threading
from dataclasses import dataclass
from typing import TYPE_CHECKING, Any, BinaryIO, Iterator, Literal, Mapping, Tuple, TypedDict, Union

from . import _native
from ._native import MAX_DATA, Error, ErrorCode, WriteError

if TYPE_CHECKING:
    import numpy
    import PIL.Image

    if sys.version_info >= (3, 11):
        from typing import Unpack
    else:
        from typing_extensions import Unpack

__all__ = [
    "Data",
    "Details",
    "Encoder",
    "Error",
    "ErrorCode",
    "Format",
    "MAX_DATA",
    "OptionValue",
    "Options",
    "SequenceSymbol",
    "Symbol",
    "WriteError",
    "encode",
    "encode_sequence",
    "library_path",
    "save_sequence",
]

__version__: str = _native.lib.pdf417_version().decode("ascii")

#: The file of libpdf417 that the package loaded.
library_path: str = _native.library_path

Data = Union[bytes, bytearray, memoryview, str]
Format = Literal["bmp", "wmf", "emf", "png", "svg"]
#: What an option takes: text as the tool takes it, or a number, a bool
#: ("true"/"false"), a (width, height) pair ("600x300") or an (r, g, b)
#: triple ("#102030"). None leaves the option at its default.
OptionValue = Union[str, int, float, bool, Tuple[int, int], Tuple[int, int, int], None]


class Options(TypedDict, total=False):
    """The C API's options, for editors and type checkers; the library itself
    decides which names and values it takes, so an option that a newer
    library adds works as a keyword before it is listed here."""

    ec_level: int | Literal["auto"]
    """0 to 8 (2^(level+1) error-correction codewords), or "auto" (the default):
    the recommended minimum for the data's size."""
    columns: int | Literal["auto"]
    """Data columns, 1 to 30, a start that widens when the data needs it; "auto"."""
    min_rows: int
    """The fewest rows (3 by default)."""
    compact: bool
    """The compact form: one-module stop, no right row indicator."""
    orientation: int
    """0, 90, 180 or 270 degrees, counter-clockwise."""
    frame: Literal["none", "dashed", "solid"]
    """A frame along the image's edge."""
    bar_color: str | tuple[int, int, int]
    """"#RRGGBB", "#RGB", a basic CSS name ("navy") or (r, g, b): black by default."""
    background_color: str | tuple[int, int, int]
    """As ``bar_color``, or "transparent" (PNG and SVG only): white by default."""
    size: str | tuple[int, int]
    """(width, height) or "WxH" in pixels, or "auto" (the default): the
    symbol and its quiet zone. A symbol that does not fit is an error."""
    quiet_zone: int
    """Modules of background on every side (2), the least an explicit size
    must leave."""
    max_pixels: int
    """The most pixels (width x height) a picture may have, 2^28 by default."""
    svg_units: Literal["auto", "px", "mm"]
    """An SVG's width and height: "mm" at ``dpi`` (the viewBox stays in
    pixels), "px", or "auto" (the default): "mm" when ``dpi`` is set or
    ``x_dimension`` is not the default."""
    x_dimension: float
    """Module width in centimetres (0.07), at ``dpi``."""
    dpi: int
    """Dots per inch of the picture (96); set, it goes into the BMP and PNG."""
    module_width: int
    """Module width in pixels, instead of ``x_dimension``."""
    row_height: int
    """Row height in pixels."""
    ratio: float
    """Row height as a multiple of the module width (3)."""
    compaction: Literal["auto", "text", "numeric", "byte"]
    """How the data becomes codewords; "auto" (the default) takes the fewest."""
    allow_empty: bool
    """Empty data makes a symbol without any, instead of an error."""
    macro: bool
    """A Macro PDF417 sequence of one symbol; :func:`encode_sequence` makes
    the sequences of more."""
    macro_file_id: str
    """The sequence's ID: groups of three digits (000 to 899), 30 digits at
    most, or "auto" (the default: six digits made from the data)."""
    macro_file_name: str
    """A file name that every symbol of the sequence carries (printable
    ASCII, 100 characters at most)."""
    macro_segment_count: bool
    """The count of symbols in every symbol (on by default); a stream that
    cannot seek needs it off."""
    micro: bool
    """MicroPDF417: 1 to 4 columns and its own sizes, a quiet zone of 1 module."""
    rows: int | Literal["auto"]
    """The exact row count (for MicroPDF417 one of its sizes), or "auto"."""
    charset: str
    """"none" (bytes as they stand), "auto" (ASCII as it is, other text in
    ISO-8859-1 or UTF-8 with its ECI) or a set's name ("iso-8859-2",
    "shift_jis", "gb18030", ...): the data is text, written in that set with
    its ECI so that readers show it as it was. Text defaults to "auto",
    bytes to "none"."""
    eci: int | Literal["none"]
    """An ECI number (0 to 811799) written before the bytes as they stand."""
    eci_for_ascii: bool
    """The charset's ECI even for text that is all ASCII (off)."""


def _option_name(keyword: str) -> str:
    return keyword.replace("_", "-")


def _option_text(keyword: str, value: object) -> str:
    """The text that the C API's parser takes for a Python value."""
    # bool first: it is an int too.
    if isinstance(value, bool):
        return "true" if value else "false"
    # numbers.Integral takes NumPy's integers too, which are no int.
    if isinstance(value, numbers.Integral):
        return str(int(value))
    if isinstance(value, float) and math.isfinite(value):
        # Positional, never an exponent ("1e-05"), which the parser does not take.
        return format(decimal.Decimal(repr(value)), "f")
    if isinstance(value, (float, str)):
        return str(value)
    if isinstance(value, (tuple, list)) and all(
            isinstance(v, numbers.Integral) and not isinstance(v, bool) for v in value):
        if len(value) == 2:
            return f"{int(value[0])}x{int(value[1])}"
        if len(value) == 3:
            if all(0 <= v <= 255 for v in value):
                return "#{:02x}{:02x}{:02x}".format(*(int(v) for v in value))
            raise Error(ErrorCode.INVALID_VALUE,
                        f"{_option_name(keyword)}: {tuple(int(v) for v in value)} has a component "
                        "outside 0 to 255")
    raise TypeError(
        f"{keyword}: a {type(value).__name__} is no option value; give text, a number, "
        "a bool, a (width, height) pair or an (r, g, b) triple")


def _set_options(handle: Any, options: Mapping[str, object]) -> None:
    for keyword, value in options.items():
        if value is None:
            continue
        name = _option_name(keyword).encode("utf-8")
        text = _option_text(keyword, value).encode("utf-8")
        # The C API reads up to the first zero byte: refuse rather than cut.
        if b"\0" in name:
            raise Error(ErrorCode.UNKNOWN_OPTION, f"{_option_name(keyword)!r}: an option name with a zero byte")
        if b"\0" in text:
            raise Error(ErrorCode.INVALID_VALUE, f"{_option_name(keyword)}: a value with a zero byte")
        _native.check(_native.lib.pdf417_options_set(handle, name, text))


def _as_bytes(data: object, encoding: str) -> bytes:
    if isinstance(data, bytes):
        return data
    if isinstance(data, str):
        return data.encode(encoding)
    if isinstance(data, (bytearray, memoryview)):
        return bytes(data)
    raise TypeError(f"data must be bytes or str, not {type(data).__name__}")


def _format_argument(format: str | None) -> bytes | None:
    if format is None:
        return None
    if not isinstance(format, str):
        raise TypeError(f"format must be a str, not {type(format).__name__}")
    encoded = format.encode("utf-8")
    if b"\0" in encoded:
        raise Error(ErrorCode.UNKNOWN_FORMAT, f"{format!r} is no format")
    return encoded


class Encoder:
    """Options set once, for encoding many messages.

    ``Encoder(**options).encode(data)`` is ``encode(data, **options)`` without
    setting the options again. The options do not change after construction,
    so one encoder may serve any number of threads at once.
    """

    def __init__(self, **options: Unpack[Options]) -> None:
        self._handle = None
        # Calls in flight, and whether the handle goes once they end: a
        # release while another thread encodes must not free it under that call.
        self._lock = threading.Lock()
        self._users = 0
        self._released = False
        handle = _native.new_options()
        try:
            _set_options(handle, options)
        except BaseException:
            _native.lib.pdf417_options_free(handle)
            raise
        self._handle = handle
        self._options: dict[str, OptionValue] = dict(options)  # type: ignore[arg-type]
        # Text takes charset "auto" unless the options say otherwise: a second
        # set of options, made once, as unchanging as the first.
        self._text_handle = None
        if options.get("charset") is None:
            text_handle = _native.lib.pdf417_options_copy(handle)
            if not text_handle:
                raise MemoryError("pdf417_options_copy: out of memory")
            self._text_handle = text_handle
            try:
                _native.check(_native.lib.pdf417_options_set(text_handle, b"charset", b"auto"))
            except BaseException:
                self._text_handle = None
                _native.lib.pdf417_options_free(text_handle)
                raise

    def __del__(self) -> None:
        lock = getattr(self, "_lock", None)
        if lock is None:  # __init__ failed before the handle existed
            return
        with lock:
            self._released = True
            if self._users:
                return  # the last call in flight frees it
        self._free_handles()

    def _acquire(self, text: bool = False) -> Any:
        """The options' handle (the one for text when `text` and there is
        one), kept alive until the matching _release."""
        with self._lock:
            if self._released or not self._handle:
                raise Error(ErrorCode.INVALID_ARGUMENT, "this encoder has been released")
            self._users += 1
            return self._text_handle if text and self._text_handle else self._handle

    def _release(self) -> None:
        with self._lock:
            self._users -= 1
            if self._users or not self._released:
                return
        self._free_handles()

    def _free_handles(self) -> None:
        with self._lock:
            handles = (self._handle, getattr(self, "_text_handle", None))
            self._handle = self._text_handle = None
        for handle in handles:
            if handle:
                _native.lib.pdf417_options_free(handle)

    @property
    def options(self) -> dict[str, OptionValue]:
        """The options as they were given."""
        return dict(self._options)

    def encode(self, data: Data, *, encoding: str = "utf-8") -> Symbol:
        """Encodes ``data`` into a symbol.

        ``data`` is bytes (any values, zero bytes included) or text. Text in
        UTF-8 (the default ``encoding``) takes the ``charset`` option "auto"
        unless the options set one: ASCII as it is, other text with the ECI
        that tells readers its set. Text in another ``encoding`` is its bytes.
        Raises :class:`Error` when the data does not fit or the options cannot
        be met.
        """
        raw = _as_bytes(data, encoding)
        symbol = _native.SymbolPointer()
        handle = self._acquire(text=isinstance(data, str) and codecs.lookup(encoding).name == "utf-8")
        try:
            code = _native.lib.pdf417_encode(handle, raw, len(raw), ctypes.byref(symbol))
            if code:
                _fail_pointing_to_sequences(code)
        finally:
            self._release()
        return Symbol._adopt(symbol)

    def encode_sequence(self, data: Data | BinaryIO, *, encoding: str = "utf-8") -> Iterator[SequenceSymbol]:
        """:func:`encode_sequence` with these options."""
        if hasattr(data, "read"):
            return _stream_sequence(self, data)
        text = isinstance(data, str) and codecs.lookup(encoding).name == "utf-8"
        return _whole_sequence(self, _as_bytes(data, encoding), text)

    def __repr__(self) -> str:
        given = ", ".join(f"{k}={v!r}" for k, v in self._options.items())
        return f"pdf417.Encoder({given})"


def encode(data: Data, *, encoding: str = "utf-8", **options: Unpack[Options]) -> Symbol:
    """Encodes ``data`` into a PDF417 symbol.

    ``data`` is bytes (any values, zero bytes included) or text, encoded with
    ``encoding`` (UTF-8 unless told). Text in UTF-8 gets ``charset="auto"``
    unless told otherwise (``charset="none"`` for its bytes with no ECI, or a
    set such as ``charset="iso-8859-2"``); bytes get ``"none"``, and with a
    charset they must be UTF-8 text. Each option is a keyword: the C API's
    name with underscores for dashes (``ec_level=5``, ``columns="auto"``,
    ``size=(600, 300)``, ``orientation=90``, ``bar_color="#102030"``,
    ``compact=True``). See :class:`Options` for the list.

    Raises :class:`Error` for an unknown option, a bad value (``code`` then
    says which), data that does not fit one symbol, or a symbol that does not
    fit the size asked for.
    """
    return Encoder(**options).encode(data, encoding=encoding)


@dataclass(frozen=True)
class Details:
    """Everything known about a symbol's layout."""

    rows: int
    """Rows of the symbol."""
    columns: int
    """Data columns between the row indicators (MicroPDF417: row address patterns)."""
    data_codewords: int
    """Data codewords with the length descriptor (MicroPDF417 has none), without padding."""
    pad_codewords: int
    ec_codewords: int
    ec_level: int
    """0 to 8: 2^(level+1) error-correction codewords."""
    module_width: int
    """Pixels."""
    row_height: int
    """Pixels."""
    image_width: int
    image_height: int
    quiet_zone: int
    """Modules, where the size was worked out; else 0."""
    orientation: int
    dpi: float
    x_dimension: float
    """Centimetres asked for; 0 when ``module_width`` set pixels."""
    columns_asked: int
    """The ``columns`` option, 0 for auto."""
    macro_index: int
    """The symbol's place in a Macro PDF417 sequence, -1 outside one."""
    macro_count: int
    """Symbols in that sequence, 0 when not told."""
    recommended_ec_level: int
    """The standard's recommended least level for the data."""
    row_modules: int
    """Modules a row: 17 x columns + 69, or + 35 compact; MicroPDF417 17 x
    columns + 21 (two row address patterns of 10 and the stop bar), + 31 with
    three or four columns (a third pattern in the centre)."""
    compact: int
    """1 for the compact form."""
    micro: int
    """1 for MicroPDF417 (``ec_level`` then -1: the size fixes ``ec_codewords``), else 0."""
    eci: int
    """The ECI written at the start of the data, -1 for none."""
    charset: str | None
    """The set the text was written in ("iso-8859-1", "utf-8"), None for
    bytes as given."""


class Symbol:
    """An encoded symbol, ready to be written in any format any number of
    times. It does not change once made, so threads may share it."""

    __slots__ = ("_handle", "_rows", "_columns", "_width", "_height")
    _handle: Any
    _rows: int
    _columns: int
    _width: int
    _height: int

    def __init__(self) -> None:
        raise TypeError("symbols come from pdf417.encode()")

    @classmethod
    def _adopt(cls, handle: Any) -> Symbol:
        self = object.__new__(cls)
        self._handle = handle
        rows, columns, width, height = (ctypes.c_int() for _ in range(4))
        _native.check(_native.lib.pdf417_symbol_info(
            handle, ctypes.byref(rows), ctypes.byref(columns), ctypes.byref(width),
            ctypes.byref(height)))
        self._rows, self._columns = rows.value, columns.value
        self._width, self._height = width.value, height.value
        return self

    def __del__(self) -> None:
        handle = getattr(self, "_handle", None)
        if handle:
            self._handle = None
            _native.lib.pdf417_symbol_free(handle)

    @property
    def rows(self) -> int:
        """Rows of the symbol (3 to 90; MicroPDF417 4 to 44, one of its sizes)."""
        return self._rows

    @property
    def columns(self) -> int:
        """Data columns (1 to 30; MicroPDF417 1 to 4)."""
        return self._columns

    @property
    def image_size(self) -> tuple[int, int]:
        """(width, height) of the picture in pixels."""
        return (self._width, self._height)

    @property
    def details(self) -> Details:
        """Codewords, module size, resolution and the rest of the layout."""
        raw = _native.DetailsRecord()
        _native.check(_native.lib.pdf417_symbol_details_sized(self._handle, ctypes.byref(raw),
                                                            ctypes.sizeof(raw)))
        fields = {name: getattr(raw, name) for name, _ in _native.DetailsRecord._fields_}
        fields["charset"] = fields["charset"].decode("ascii") if fields["charset"] else None
        return Details(**fields)

    def save(self, path: str | os.PathLike[str] | os.PathLike[bytes] | bytes | BinaryIO,
             format: Format | str | None = None) -> None:
        """Writes the picture to ``path``, in ``format`` or, without one, in
        the format of the path's extension (.bmp, .wmf, .emf, .png, .svg).

        The file is written whole under a temporary name and renamed over any
        old one; when writing fails, :class:`WriteError` (an :class:`Error`
        and an :class:`OSError`) is raised and the old file stays. ``path``
        may also be a binary file object (with ``format``), as in Pillow.
        """
        if hasattr(path, "write"):
            if format is None:
                raise TypeError("saving to a file object needs a format: bmp, wmf, emf, png or svg")
            _write_all(path, self.to_bytes(format))
            return
        encoded = os.fsencode(path)
        if b"\0" in encoded:
            raise ValueError("embedded null byte in the path")
        _warn_on_a_contradicting_extension(encoded, format)
        _native.check(_native.lib.pdf417_write_file(self._handle, _format_argument(format), encoded))

    def to_bytes(self, format: Format | str) -> bytes:
        """The picture's file in ``format`` ("bmp", "wmf", "emf", "png" or
        "svg"): the same bytes that :meth:`save` writes."""
        if format is None:
            raise TypeError("to_bytes needs a format: bmp, wmf, emf, png or svg")
        with _native.Buffer() as buffer:
            _native.check(_native.lib.pdf417_write_memory(
                self._handle, _format_argument(format), ctypes.byref(buffer.pointer),
                ctypes.byref(buffer.size)))
            return bytes(buffer.view)

    def _pixels(self, buffer: _native.Buffer) -> int:
        row_bytes = ctypes.c_int()
        _native.check(_native.lib.pdf417_write_pixels(
            self._handle, ctypes.byref(buffer.pointer), ctypes.byref(buffer.size),
            ctypes.byref(row_bytes)))
        return row_bytes.value

    def to_pil(self, mode: Literal["P", "1"] = "P") -> PIL.Image.Image:
        """The picture as a Pillow image with its resolution in
        ``info["dpi"]``: of mode "P" in the symbol's colours (the PNG's
        palette), or with ``mode="1"`` the bare bits, bars black (0) and the
        background white (255) whatever colours were set. Needs Pillow."""
        try:
            from PIL import Image
        except ImportError:
            raise ImportError("Symbol.to_pil needs Pillow (Debian python3-pil, or pip install pillow)") from None
        if mode not in ("P", "1"):
            raise ValueError(f"to_pil makes mode \"P\" (the colours) or \"1\" (the bits), not {mode!r}")
        dpi = self.details.dpi
        if mode == "P":
            import io

            image = Image.open(io.BytesIO(self.to_bytes("png")))
            image.load()
            image.info["dpi"] = (dpi, dpi)
            return image
        with _native.Buffer() as buffer:
            row_bytes = self._pixels(buffer)
            # "1;I": one bit a pixel with 1 for black, as the library gives the
            # bars; Pillow unpacks it into its own storage, the only copy.
            image = Image.frombuffer("1", self.image_size, buffer.view, "raw", "1;I", row_bytes, 1)
            image.load()
            # frombuffer may share the buffer; the library frees it on leaving.
            image = image.copy() if image.readonly else image
            image.info["dpi"] = (dpi, dpi)
            return image

    def to_numpy(self) -> numpy.ndarray[Any, numpy.dtype[numpy.bool_]]:
        """The picture as a NumPy array of bools, shape (height, width), True
        for a pixel in the bar colour. Needs NumPy."""
        try:
            import numpy
        except ImportError:
            raise ImportError("Symbol.to_numpy needs NumPy (Debian python3-numpy, or pip install numpy)") from None
        with _native.Buffer() as buffer:
            row_bytes = self._pixels(buffer)
            packed = numpy.frombuffer(memoryview(buffer.view), dtype=numpy.uint8).reshape(self._height, row_bytes)
            # unpackbits makes a new array, so nothing refers to the library's
            # buffer once it is freed.
            return numpy.unpackbits(packed, axis=1, count=self._width).view(bool)

    @property
    def codewords(self) -> list[int]:
        """Every codeword in reading order, row by row, without the row
        indicators: the length descriptor first (MicroPDF417 has none: the
        data first), then the data, the padding and the error-correction
        codewords."""
        pointer = ctypes.POINTER(ctypes.c_ushort)()
        count = ctypes.c_size_t()
        _native.check(_native.lib.pdf417_symbol_codewords(self._handle, ctypes.byref(pointer), ctypes.byref(count)))
        try:
            return pointer[:count.value]
        finally:
            _native.lib.pdf417_free(pointer)

    @property
    def modules(self) -> Any:
        """The module grid, upright and without the quiet zone: a row a symbol
        row, 17 × columns + 69 modules a row (+ 35 compact; MicroPDF417
        + 21, or + 31 with three or four columns), true or 1 for a bar. A
        NumPy array of bools, shape (rows, width), when NumPy can be imported;
        else a list of rows, each a bytes object of 0 and 1."""
        rows, width, row_bytes = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
        with _native.Buffer() as buffer:
            _native.check(_native.lib.pdf417_symbol_modules(
                self._handle, ctypes.byref(buffer.pointer), ctypes.byref(buffer.size), ctypes.byref(rows),
                ctypes.byref(width), ctypes.byref(row_bytes)))
            packed = bytes(buffer.view)
        try:
            import numpy
        except ImportError:
            stride = row_bytes.value
            return [bytes(packed[r * stride + m // 8] >> (7 - m % 8) & 1 for m in range(width.value))
                    for r in range(rows.value)]
        array = numpy.frombuffer(packed, dtype=numpy.uint8).reshape(rows.value, row_bytes.value)
        return numpy.unpackbits(array, axis=1, count=width.value).view(bool)

    def _repr_png_(self) -> bytes:
        return self.to_bytes("png")

    def _repr_svg_(self) -> str:
        return self.to_bytes("svg").decode("utf-8")

    def __repr__(self) -> str:
        return (f"<pdf417.Symbol {self._rows} rows × {self._columns} columns, "
                f"{self._width} × {self._height} pixels>")


# Writing to files ------------------------------------------------------------

_FORMATS = ("bmp", "wmf", "emf", "png", "svg")


def _warn_on_a_contradicting_extension(path: bytes, format: str | None) -> None:
    """The format given wins over the name's extension, but a name that says
    another of the five is worth a warning: a reader goes by the name."""
    if not isinstance(format, str) or format.lower() not in _FORMATS:
        return
    extension = os.path.splitext(os.path.basename(path))[1][1:].decode("utf-8", "replace").lower()
    if extension in _FORMATS and extension != format.lower():
        import warnings

        warnings.warn(f"writing {format.upper()} into {os.fsdecode(path)!r}, whose extension says "
                      f"{extension.upper()}", UserWarning, stacklevel=3)


# Writing to file objects -----------------------------------------------------

def _write_all(file: BinaryIO, data: bytes) -> None:
    """Writes all of ``data``: raw and non-blocking streams may take part of
    it a call (or, would they block, none and say None)."""
    view = memoryview(data)
    written = 0
    while written < len(view):
        taken = file.write(view[written:])
        if taken is None:
            # Non-blocking and full: wait until it takes more.
            try:
                descriptor = file.fileno()
            except (AttributeError, OSError):
                raise BlockingIOError(f"the file object took {written:,} of {len(view):,} bytes and no more") from None
            select.select([], [descriptor], [])
            continue
        if not isinstance(taken, numbers.Integral):
            # Text streams and some wrappers say nothing: they took all or raised.
            return
        if taken <= 0:
            raise OSError(f"the file object took {written:,} of {len(view):,} bytes and then none")
        written += int(taken)


# Macro PDF417 sequences -----------------------------------------------------

_SEQUENCE_ADVICE = re.compile(r"; (?:the macro option|pdf417_sequence_new) spreads")


def _fail_pointing_to_sequences(code: int) -> None:
    """Raises for a failed pdf417_encode, naming the Python way to a sequence
    where the library names its own."""
    try:
        _native.fail(code)
    except Error as error:
        if error.code == ErrorCode.DATA_TOO_LONG and _SEQUENCE_ADVICE.search(error.detail):
            raise Error(code, _SEQUENCE_ADVICE.sub("; pdf417.encode_sequence spreads", error.detail)) from None
        raise


class SequenceSymbol(Symbol):
    """A symbol of a Macro PDF417 sequence, which knows its place in it."""

    __slots__ = ("_index", "_count")
    _index: int
    _count: int | None

    @property
    def index(self) -> int:
        """The symbol's place in the sequence, 0 for the first."""
        return self._index

    @property
    def count(self) -> int | None:
        """Symbols in the sequence; None while a stream read once has not
        told it (a file object that cannot seek)."""
        return self._count

    def __repr__(self) -> str:
        count = "?" if self._count is None else f"{self._count:,}"
        return f"<pdf417.SequenceSymbol {self._index + 1:,} of {count}, {self._width} × {self._height} pixels>"


class _StreamedSymbol(SequenceSymbol):
    """A symbol that the library lends while a stream is at it: usable until
    the iterator moves on, then an error instead of a dangling handle."""

    __slots__ = ("_lent",)

    @property  # type: ignore[override]
    def _handle(self) -> Any:
        lent = self._lent
        if lent is None:
            raise Error(ErrorCode.INVALID_ARGUMENT,
                        f"symbol {self._index + 1:,} of a streamed sequence was lent until the next one: "
                        "save it or read what it holds before the iteration goes on")
        return lent

    @_handle.setter
    def _handle(self, handle: Any) -> None:
        self._lent = handle

    def __del__(self) -> None:
        pass  # the library's, not ours

    def _expire(self) -> None:
        self._lent = None


def _sequence_symbol(cls: type, handle: Any, index: int, count: int | None) -> Any:
    symbol = cls._adopt(handle)
    symbol._index, symbol._count = index, count
    return symbol


def _whole_sequence(encoder: Encoder, data: bytes, text: bool = False) -> Iterator[SequenceSymbol]:
    sequence = _native.SequencePointer()
    handle = encoder._acquire(text)
    try:
        code = _native.lib.pdf417_sequence_new(handle, data, len(data), ctypes.byref(sequence))
    finally:
        encoder._release()
    _native.check(code)
    count = ctypes.c_int()
    try:
        _native.check(_native.lib.pdf417_sequence_count(sequence, ctypes.byref(count)))
    except BaseException:
        _native.lib.pdf417_sequence_free(sequence)
        raise
    return _symbols_of(sequence, count.value)


def _symbols_of(sequence: Any, count: int) -> Iterator[SequenceSymbol]:
    try:
        for index in range(count):
            symbol = _native.SymbolPointer()
            _native.check(_native.lib.pdf417_sequence_symbol(sequence, index, ctypes.byref(symbol)))
            yield _sequence_symbol(SequenceSymbol, symbol, index, count)
    finally:
        _native.lib.pdf417_sequence_free(sequence)


class _Stream:
    """pdf417_sequence_stream on a thread of its own, handing each symbol to
    the iterating thread and waiting until that one is done with it: the
    library lends a symbol only for the length of its callback."""

    def __init__(self, encoder: Encoder, file: BinaryIO) -> None:
        self.encoder = encoder
        self.file = file
        self.condition = threading.Condition()
        self.lent: tuple[Any, int, int] | None = None
        self.stopped = False
        self.finished = False
        self.failure: BaseException | None = None
        self.read_failure: BaseException | None = None
        try:
            self.start = file.tell() if file.seekable() else None
        except (AttributeError, OSError):
            self.start = None
        # Kept here: ctypes frees a callback's trampoline with its object.
        self.read = _native.ReadFunction(self._read)
        self.rewind = _native.RewindFunction(self._rewind) if self.start is not None else _native.RewindFunction()
        self.take = _native.SymbolFunction(self._take)
        self.thread = threading.Thread(target=self._run, name="pdf417 sequence stream", daemon=True)

    # Callbacks: an exception must never cross into C, where it would read as
    # the end of the input.
    def _read(self, _context: object, buffer: Any, size: int) -> int:
        try:
            target = memoryview((ctypes.c_ubyte * size).from_address(ctypes.addressof(buffer.contents))).cast("B")
            readinto = getattr(self.file, "readinto", None)
            if readinto is not None:
                while True:
                    got = readinto(target)
                    if got is not None:
                        return int(got)
                    select.select([self.file.fileno()], [], [])
            chunk = self.file.read(size)
            if not isinstance(chunk, (bytes, bytearray, memoryview)):
                raise TypeError(f"the file object gave {type(chunk).__name__}, not bytes: open it in binary mode")
            target[:len(chunk)] = chunk
            return len(chunk)
        except BaseException as error:  # noqa: B036 (reported, not lost)
            self.read_failure = error
            return -1

    def _rewind(self, _context: object) -> int:
        try:
            self.file.seek(self.start)
            return 0
        except BaseException as error:  # noqa: B036
            self.read_failure = error
            return 1

    def _take(self, _context: object, symbol: Any, index: int, count: int, _data: Any, _size: int) -> int:
        with self.condition:
            if self.stopped:
                return 1
            self.lent = (symbol, index, count)
            self.condition.notify_all()
            while self.lent is not None and not self.stopped:
                self.condition.wait()
            return 1 if self.stopped else 0

    def _run(self) -> None:
        handle = self.encoder._acquire()
        try:
            code = _native.lib.pdf417_sequence_stream(handle, self.read, self.rewind, None, self.take, None)
            # The library's detail is this thread's: read it here.
            _native.check(code)
        except BaseException as error:  # noqa: B036
            self.failure = error
        finally:
            self.encoder._release()
            with self.condition:
                self.finished = True
                self.condition.notify_all()

    def symbols(self) -> Iterator[SequenceSymbol]:
        self.thread.start()
        current: _StreamedSymbol | None = None
        try:
            while True:
                with self.condition:
                    while self.lent is None and not self.finished:
                        self.condition.wait()
                    if self.lent is None:
                        break
                    handle, index, count = self.lent
                current = _sequence_symbol(_StreamedSymbol, handle, index, count or None)
                yield current
                current._expire()
                with self.condition:
                    self.lent = None
                    self.condition.notify_all()
            if self.failure is not None:
                raise self._reason()
        finally:
            if current is not None:
                current._expire()
            with self.condition:
                self.stopped = True
                self.lent = None
                self.condition.notify_all()
            self.thread.join()

    def _reason(self) -> BaseException:
        failure = self.failure
        cause = self.read_failure
        if (isinstance(failure, Error) and failure.code == ErrorCode.INVALID_ARGUMENT and self.start is None
                and "segment count" in failure.detail):
            # The library's words name its rewind function; ours, the file object.
            return Error(failure.code, "a file object that cannot seek is read once, so no symbol can hold the "
                                       "segment count: give macro_segment_count=False, or a file that can seek")
        if cause is None or not isinstance(failure, Error):
            return failure  # type: ignore[return-value]
        if not isinstance(cause, Exception):
            return cause  # KeyboardInterrupt and the like, as they came
        reason = getattr(cause, "strerror", None) or str(cause) or type(cause).__name__
        error = Error(failure.code, f"{failure.detail}: {reason}" if failure.detail else reason)
        error.__cause__ = cause
        return error


def _stream_sequence(encoder: Encoder, file: BinaryIO) -> Iterator[SequenceSymbol]:
    return _Stream(encoder, file).symbols()


def encode_sequence(data: Data | BinaryIO, *, encoding: str = "utf-8",
                    **options: Unpack[Options]) -> Iterator[SequenceSymbol]:
    """Spreads ``data`` over a Macro PDF417 sequence of as many symbols as it
    needs (99,999 at most), which a reader joins again.

    ``data`` is bytes, text (encoded with ``encoding``) or a binary file
    object, which is read a symbol's worth at a time, in bounded memory
    however long it is: twice when it can seek (the first reading counts the
    symbols), else once, which needs ``macro_segment_count=False``. The
    symbols come in order, each a :class:`SequenceSymbol` with its ``index``
    and ``count``. Those of a file object are lent: each is usable until the
    iteration moves on (save it there), and a failed read raises
    :class:`Error` (CANNOT_READ) after the symbols before it; discard those.
    """
    return Encoder(**options).encode_sequence(data, encoding=encoding)


_PATTERN_FIELD = re.compile(r"\{\{|\}\}|\{([^{}]*)\}|[{}]")


def _pattern_names(pattern: str, *, with_name: bool = False, numbered_only: bool = True) -> Any:
    """The function that names file ``n`` (from 1) of ``pattern``, whose
    fields are those of the tool's -o: {n}, {n:0W} zero-padded to W digits,
    {{ and }} for braces; and with ``with_name``, {name} for a given name.
    A pattern without a field is an error unless not ``numbered_only``."""
    pieces: list[str | int | None] = []
    fields = set()
    position = 0
    for found in _PATTERN_FIELD.finditer(pattern):
        pieces.append(pattern[position:found.start()])
        position = found.end()
        token = found.group(0)
        if token in ("{{", "}}"):
            pieces.append(token[0])
            continue
        field = found.group(1)
        if field is None:
            raise ValueError(f"a lone {token!r} in {pattern!r}; write {token * 2} for a brace")
        if with_name and field == "name":
            pieces.append(None)
            fields.add("name")
            continue
        width = re.fullmatch(r"n(?::0([0-9]{1,2}))?", field)
        if not width:
            known = "{n}, {n:0W} (W up to 99) or {name}" if with_name else "{n} or {n:0W} (W up to 99)"
            raise ValueError(f"{{{field}}} in {pattern!r} is none of {known}")
        pieces.append(int(width.group(1) or 0))
        fields.add("n")
    pieces.append(pattern[position:])
    if not fields and numbered_only:
        raise ValueError(f"{pattern!r} has no {{n}} to number the files: give a pattern such as 'part-{{n}}.png'")
    return lambda n, name=None: "".join(
        p if isinstance(p, str) else name if p is None else f"{n:0{p}d}" for p in pieces)


def save_sequence(data: Data | BinaryIO, pattern: str | os.PathLike[str], *, format: Format | str | None = None,
                  encoding: str = "utf-8", **options: Unpack[Options]) -> list[str]:
    """Writes the sequence of :func:`encode_sequence` to files named from
    ``pattern`` ("part-{n}.png", "out/{n:03}.svg": {n} numbers them from 1),
    in ``format`` or that of the names' extension, and returns their names.

    When a symbol cannot be made or written, the files that this call wrote
    are removed before the error is raised, so no partial sequence is left
    to pass for a whole one.
    """
    name = _pattern_names(os.fspath(pattern))
    written: list[str] = []
    try:
        for symbol in encode_sequence(data, encoding=encoding, **options):
            path = name(symbol.index + 1)
            symbol.save(path, format)
            written.append(path)
    except BaseException:
        for path in written:
            try:
                os.remove(path)
            except OSError:
                pass
        raise
    return written
