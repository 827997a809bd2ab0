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
import sys
from dataclasses import dataclass
from typing import TYPE_CHECKING, Any, BinaryIO, Literal, Mapping, Tuple, TypedDict, Union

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
    "Symbol",
    "WriteError",
    "encode",
    "library_path",
]

__version__ = "1.1.0"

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
    """"#RRGGBB" or (r, g, b): black by default."""
    background_color: str | tuple[int, int, int]
    """"#RRGGBB" or (r, g, b): white by default."""
    size: str | tuple[int, int]
    """(width, height) or "WxH" in pixels, or "auto" (the default): the
    symbol and its quiet zone. A symbol that does not fit is an error."""
    quiet_zone: int
    """Modules of background on every side (2), the least an explicit size
    must leave."""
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
        handle, self._handle = self._handle, None
        if handle:
            _native.lib.pdf417_options_free(handle)
        text_handle, self._text_handle = getattr(self, "_text_handle", None), None
        if text_handle:
            _native.lib.pdf417_options_free(text_handle)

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
        handle = self._handle
        if isinstance(data, str) and self._text_handle and codecs.lookup(encoding).name == "utf-8":
            handle = self._text_handle
        symbol = _native.SymbolPointer()
        _native.check(_native.lib.pdf417_encode(handle, raw, len(raw), ctypes.byref(symbol)))
        return Symbol._adopt(symbol)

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
    """Data columns between the row indicators."""
    data_codewords: int
    """Data codewords with the length descriptor, without padding."""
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
        """Rows of the symbol (3 to 90)."""
        return self._rows

    @property
    def columns(self) -> int:
        """Data columns (1 to 30)."""
        return self._columns

    @property
    def image_size(self) -> tuple[int, int]:
        """(width, height) of the picture in pixels."""
        return (self._width, self._height)

    @property
    def details(self) -> Details:
        """Codewords, module size, resolution and the rest of the layout."""
        raw = _native.DetailsRecord()
        _native.check(_native.lib.pdf417_symbol_details(self._handle, ctypes.byref(raw)))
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
            path.write(self.to_bytes(format))
            return
        encoded = os.fsencode(path)
        if b"\0" in encoded:
            raise ValueError("embedded null byte in the path")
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

    def to_pil(self) -> PIL.Image.Image:
        """The picture as a Pillow image of mode "1": bars black (0), the
        background white (255), whatever colours were set (a one-bit image
        has none; ``to_bytes("png")`` keeps them). Needs Pillow."""
        try:
            from PIL import Image
        except ImportError:
            raise ImportError("Symbol.to_pil needs Pillow (Debian python3-pil, or pip install pillow)") from None
        with _native.Buffer() as buffer:
            row_bytes = self._pixels(buffer)
            # "1;I": one bit a pixel with 1 for black, as the library gives the
            # bars; Pillow unpacks it into its own storage, the only copy.
            image = Image.frombuffer("1", self.image_size, buffer.view, "raw", "1;I", row_bytes, 1)
            image.load()
            # frombuffer may share the buffer; the library frees it on leaving.
            return image.copy() if image.readonly else image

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

    def _repr_png_(self) -> bytes:
        return self.to_bytes("png")

    def _repr_svg_(self) -> str:
        return self.to_bytes("svg").decode("utf-8")

    def __repr__(self) -> str:
        return (f"<pdf417.Symbol {self._rows} rows × {self._columns} columns, "
                f"{self._width} × {self._height} pixels>")
