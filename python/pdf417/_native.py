# pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
"""The ctypes bindings of libpdf417's C API: finding the library, the
prototypes, and turning error codes into exceptions. Nothing else in the
package touches ctypes pointers."""

from __future__ import annotations

import ctypes
import ctypes.util
import enum
import os
from pathlib import Path
from typing import Any, NoReturn

# The shared library's file name by its SONAME: a runtime package installs
# this one, while the unversioned libpdf417.so comes only with the headers.
_SONAME = "libpdf417.so.1"
_INSTALL_HINT = (
    "install libpdf417 (build it with CMake and run `cmake --install`, then "
    "`ldconfig`), or set PDF417_LIBRARY to the path of libpdf417.so"
)


def _candidates() -> list[tuple[str, bool]]:
    """Where to look, in order, as (path or name, whether it must load)."""
    named = os.environ.get("PDF417_LIBRARY")
    if named:
        # Named on purpose: anything else found instead would hide the mistake.
        return [(named, True)]
    here = Path(__file__).resolve().parent
    found = [(str(here / _SONAME), False), (str(here / "libpdf417.so"), False)]
    try:
        # Written by `cmake --install`: the library folder, relative to here.
        from . import _location  # type: ignore[attr-defined]

        found.append((str((here / _location.LIBRARY_DIR / _SONAME).resolve()), False))
    except ImportError:
        pass
    found.append((_SONAME, False))
    system = ctypes.util.find_library("pdf417")
    if system:
        found.append((system, False))
    return found


def _load() -> ctypes.CDLL:
    tried = []
    for candidate, required in _candidates():
        if os.sep in candidate and not required and not os.path.exists(candidate):
            continue
        try:
            # CDLL, not PyDLL: ctypes releases the GIL for the length of every
            # call through it, so threads encode and write in parallel (the
            # calls of a few microseconds go through a PyDLL view, below).
            library = ctypes.CDLL(candidate)
        except OSError as error:
            if required:
                raise ImportError(
                    f"PDF417_LIBRARY names {candidate}, which cannot be loaded ({error}); "
                    f"{_INSTALL_HINT}"
                ) from None
            tried.append(f"{candidate}: {error}")
            continue
        if not hasattr(library, "pdf417_encode"):
            raise ImportError(
                f"{candidate} is a libpdf417 without the C API (pdf417_encode); "
                "install version 1.1 or later of the library"
            )
        return library
    detail = f" (tried {'; '.join(tried)})" if tried else ""
    raise ImportError(f"libpdf417 not found{detail}; {_INSTALL_HINT}")


def _loaded_file(library: ctypes.CDLL) -> str:
    """The file that the loader took, which a bare SONAME does not say."""

    class DlInfo(ctypes.Structure):
        _fields_ = [("dli_fname", ctypes.c_char_p), ("dli_fbase", ctypes.c_void_p),
                    ("dli_sname", ctypes.c_char_p), ("dli_saddr", ctypes.c_void_p)]

    info = DlInfo()
    try:
        address = ctypes.cast(library.pdf417_encode, ctypes.c_void_p)
        if ctypes.CDLL(None).dladdr(address, ctypes.byref(info)) and info.dli_fname:
            return os.path.abspath(os.fsdecode(info.dli_fname))
    except (AttributeError, OSError):
        pass
    return library._name


_cdll = _load()
library_path: str = _loaded_file(_cdll)


class _Options(ctypes.Structure):
    pass


class _Symbol(ctypes.Structure):
    pass


class DetailsRecord(ctypes.Structure):
    """pdf417_details, field for field as the header declares it."""

    _fields_ = [
        ("rows", ctypes.c_int),
        ("columns", ctypes.c_int),
        ("data_codewords", ctypes.c_int),
        ("pad_codewords", ctypes.c_int),
        ("ec_codewords", ctypes.c_int),
        ("ec_level", ctypes.c_int),
        ("module_width", ctypes.c_int),
        ("row_height", ctypes.c_int),
        ("image_width", ctypes.c_int),
        ("image_height", ctypes.c_int),
        ("quiet_zone", ctypes.c_int),
        ("orientation", ctypes.c_int),
        ("dpi", ctypes.c_double),
        ("x_dimension", ctypes.c_double),
        ("columns_asked", ctypes.c_int),
        ("macro_index", ctypes.c_int),
        ("macro_count", ctypes.c_int),
        ("recommended_ec_level", ctypes.c_int),
        ("row_modules", ctypes.c_int),
        ("compact", ctypes.c_int),
        ("micro", ctypes.c_int),
        ("eci", ctypes.c_int),
        ("charset", ctypes.c_char_p),
    ]


class OptionInfo(ctypes.Structure):
    """struct pdf417_option_info: one row of the option catalogue."""

    _fields_ = [
        ("size", ctypes.c_size_t),
        ("name", ctypes.c_char_p),
        ("type", ctypes.c_char_p),
        ("values", ctypes.c_char_p),
        ("default_value", ctypes.c_char_p),
        ("help", ctypes.c_char_p),
        ("picture", ctypes.c_int),
    ]


OptionsPointer = ctypes.POINTER(_Options)
SymbolPointer = ctypes.POINTER(_Symbol)
_BytePointer = ctypes.POINTER(ctypes.c_ubyte)
_c_int_p = ctypes.POINTER(ctypes.c_int)
_c_size_p = ctypes.POINTER(ctypes.c_size_t)


# Encoding and writing go through the CDLL and so run without the GIL. The
# calls of a few microseconds (options, info, frees, error texts) keep it,
# through a PyDLL view of the same library: under many threads, taking the
# GIL back after each of them cost more than the call (8 threads drew 1.9
# times as many PNGs a second as one; 2.8 times with these calls kept).
_held = ctypes.PyDLL(library_path, handle=_cdll._handle)


class _Functions:
    """The C API's functions, as the package calls them."""


lib: Any = _Functions()


def _declare(name: str, result: object, *arguments: object, keeps_gil: bool = True) -> None:
    function = getattr(_held if keeps_gil else _cdll, name)
    function.restype = result
    function.argtypes = list(arguments)
    setattr(lib, name, function)


_declare("pdf417_options_new", OptionsPointer)
_declare("pdf417_options_copy", OptionsPointer, OptionsPointer)
_declare("pdf417_options_free", None, OptionsPointer)
_declare("pdf417_options_set", ctypes.c_int, OptionsPointer, ctypes.c_char_p, ctypes.c_char_p)
# The data travels as c_char_p: ctypes passes a bytes object's own buffer, and
# the size argument, not a terminating zero, says where it ends.
_declare("pdf417_encode", ctypes.c_int, OptionsPointer, ctypes.c_char_p, ctypes.c_size_t,
         ctypes.POINTER(SymbolPointer), keeps_gil=False)
_declare("pdf417_symbol_free", None, SymbolPointer)
_declare("pdf417_symbol_info", ctypes.c_int, SymbolPointer, _c_int_p, _c_int_p, _c_int_p, _c_int_p)
_declare("pdf417_symbol_details_sized", ctypes.c_int, SymbolPointer, ctypes.POINTER(DetailsRecord),
         ctypes.c_size_t)
_declare("pdf417_write_file", ctypes.c_int, SymbolPointer, ctypes.c_char_p, ctypes.c_char_p,
         keeps_gil=False)
_declare("pdf417_write_memory", ctypes.c_int, SymbolPointer, ctypes.c_char_p,
         ctypes.POINTER(_BytePointer), _c_size_p, keeps_gil=False)
_declare("pdf417_write_pixels", ctypes.c_int, SymbolPointer, ctypes.POINTER(_BytePointer),
         _c_size_p, _c_int_p, keeps_gil=False)
_declare("pdf417_free", None, ctypes.c_void_p)
_declare("pdf417_error_text", ctypes.c_char_p, ctypes.c_int)
_declare("pdf417_last_error", ctypes.c_char_p)
_declare("pdf417_symbol_modules", ctypes.c_int, SymbolPointer, ctypes.POINTER(_BytePointer), _c_size_p,
         _c_int_p, _c_int_p, _c_int_p)
_declare("pdf417_symbol_codewords", ctypes.c_int, SymbolPointer,
         ctypes.POINTER(ctypes.POINTER(ctypes.c_ushort)), _c_size_p)
_declare("pdf417_version", ctypes.c_char_p)
_declare("pdf417_option_name", ctypes.c_char_p, ctypes.c_int)
_declare("pdf417_option_info_get", ctypes.c_int, ctypes.c_int, ctypes.POINTER(OptionInfo))


def option_catalogue() -> list[dict[str, Any]]:
    """Every option of the loaded library, in its order: name, type, values,
    default_value, help and picture, as pdf417_option_info_get gives them."""
    rows = []
    while lib.pdf417_option_name(len(rows)) is not None:
        info = OptionInfo(size=ctypes.sizeof(OptionInfo))
        check(lib.pdf417_option_info_get(len(rows), ctypes.byref(info)))
        rows.append({name: getattr(info, name).decode() if isinstance(getattr(info, name), bytes) else getattr(info, name)
                     for name, _ in OptionInfo._fields_ if name != "size"})
    return rows


#: PDF417_MAX_DATA: no symbol holds more bytes than this (digits, at level 0).
MAX_DATA = 2710


class ErrorCode(enum.IntEnum):
    """The C API's error codes (enum pdf417_error)."""

    INVALID_ARGUMENT = 1
    UNKNOWN_OPTION = 2
    INVALID_VALUE = 3
    DATA_TOO_LONG = 4
    IMAGE_TOO_SMALL = 5
    MODULE_TOO_SMALL = 6
    IMAGE_TOO_LARGE = 7
    CANNOT_WRITE = 8
    OUT_OF_MEMORY = 9
    UNKNOWN_FORMAT = 10
    EMPTY_DATA = 11
    DATA_NOT_ENCODABLE = 12
    CANNOT_READ = 13


class Error(ValueError):
    """A failure that the library reported.

    ``code`` is the C API's error code (an :class:`ErrorCode` where the
    package knows it, else the plain number), ``detail`` the library's own
    words with the particulars ("the symbol is 640 × 212 pixels, the image
    500 × 200"), and ``text`` the one line that the library gives for the
    code. ``str(error)`` is the detail, or the code's line where the library
    gave none.
    """

    code: ErrorCode | int
    detail: str
    text: str

    def __init__(self, code: int, detail: str = "") -> None:
        try:
            self.code = ErrorCode(code)
        except ValueError:
            self.code = code
        self.text = error_text(code)
        self.detail = detail
        super().__init__(detail or self.text)

    def __reduce__(self) -> tuple[Any, ...]:
        # As made, so that an error crosses to another process whole (a
        # worker's error on a cluster, a multiprocessing pool's).
        return (type(self), (int(self.code), self.detail), self.__dict__)


class WriteError(Error, OSError):
    """A file that could not be written (the old one stays): both an
    :class:`Error` and an :class:`OSError`."""



def error_text(code: int) -> str:
    """The library's one line for an error code."""
    text: bytes | None = lib.pdf417_error_text(code)
    return text.decode("utf-8", "replace") if text else ""


def fail(code: int) -> NoReturn:
    """Raises the exception for a failed call, with this thread's detail."""
    # The detail is per thread in the library, and a Python thread is an OS
    # thread, so the text read here belongs to the call that just failed.
    detail: bytes | None = lib.pdf417_last_error()
    text = detail.decode("utf-8", "replace") if detail else ""
    if code == ErrorCode.OUT_OF_MEMORY:
        raise MemoryError(text or error_text(code))
    if code == ErrorCode.CANNOT_WRITE:
        raise WriteError(code, text)
    raise Error(code, text)


def check(code: int) -> None:
    if code != 0:
        fail(code)


def new_options() -> Any:
    options = lib.pdf417_options_new()
    if not options:
        raise MemoryError("pdf417_options_new: out of memory")
    return options


class Buffer:
    """A buffer that the library allocated, seen in place through the buffer
    protocol (``memoryview(buffer.view)``) and freed on leaving the ``with``."""

    def __init__(self) -> None:
        self.pointer = _BytePointer()
        self.size = ctypes.c_size_t()

    @property
    def view(self) -> ctypes.Array:  # type: ignore[type-arg]
        return (ctypes.c_ubyte * self.size.value).from_address(
            ctypes.addressof(self.pointer.contents))

    def __enter__(self) -> Buffer:
        return self

    def __exit__(self, *exc: object) -> None:
        if self.pointer:
            lib.pdf417_free(self.pointer)
            self.pointer = _BytePointer()


# Macro PDF417 sequences: made whole from bytes, or streamed from a reader.
class _Sequence(ctypes.Structure):
    pass


SequencePointer = ctypes.POINTER(_Sequence)
ReadFunction = ctypes.CFUNCTYPE(ctypes.c_long, ctypes.c_void_p, _BytePointer, ctypes.c_size_t)
RewindFunction = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p)
SymbolFunction = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, SymbolPointer, ctypes.c_int, ctypes.c_int,
                                  _BytePointer, ctypes.c_size_t)

_declare("pdf417_sequence_new", ctypes.c_int, OptionsPointer, ctypes.c_char_p, ctypes.c_size_t,
         ctypes.POINTER(SequencePointer), keeps_gil=False)
_declare("pdf417_sequence_free", None, SequencePointer)
_declare("pdf417_sequence_count", ctypes.c_int, SequencePointer, _c_int_p)
_declare("pdf417_sequence_symbol", ctypes.c_int, SequencePointer, ctypes.c_int, ctypes.POINTER(SymbolPointer),
         keeps_gil=False)
# Without the GIL: the callbacks take it back for as long as they run.
_declare("pdf417_sequence_stream", ctypes.c_int, OptionsPointer, ReadFunction, RewindFunction, ctypes.c_void_p,
         SymbolFunction, ctypes.c_void_p, keeps_gil=False)
