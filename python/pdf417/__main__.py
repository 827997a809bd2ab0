# pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
"""python -m pdf417: the command-line tool's options, from Python.

Exit status: 0 written, 1 bad usage, 2 the data cannot be encoded as asked,
3 input or output failed, 4 verification failed.
"""

from __future__ import annotations

import argparse
import json
import os
import sys
from dataclasses import asdict
from typing import NoReturn, Sequence

from . import MAX_DATA, Encoder, Error, ErrorCode, Symbol, WriteError

# Reading stops just past the most that any symbol holds, so a runaway input
# costs no memory.
INPUT_LIMIT = MAX_DATA

USAGE_ERRORS = {ErrorCode.INVALID_ARGUMENT, ErrorCode.UNKNOWN_OPTION, ErrorCode.INVALID_VALUE,
                ErrorCode.UNKNOWN_FORMAT}

# (option, short form, metavar or None for a flag, help): the C API's options
# by the names it takes, with the tool's short forms.
OPTIONS = [
    ("ec-level", "-e", "0..8|auto", "error correction: 2^(level+1) codewords (auto)"),
    ("columns", None, "1..30|auto", "data columns to start from (auto)"),
    ("min-rows", None, "N", "the fewest rows (3)"),
    ("compact", "-c", None, "compact form"),
    ("orientation", None, "DEG", "0, 90, 180 or 270, counter-clockwise"),
    ("frame", None, "none|dashed|solid", "a frame along the image's edge"),
    ("bar-color", None, "#RRGGBB", "bar colour (black)"),
    ("background-color", None, "#RRGGBB", "background colour (white)"),
    ("size", "-s", "WxH|auto", "image size in pixels (auto: the symbol and its quiet zone)"),
    ("quiet-zone", None, "N", "modules of background on every side (2)"),
    ("x-dimension", "-x", "CM", "module width in centimetres (0.07)"),
    ("dpi", None, "N", "dots per inch (96)"),
    ("module-width", None, "PX", "module width in pixels"),
    ("row-height", None, "PX", "row height in pixels"),
    ("ratio", "-r", "Y", "row height as a multiple of the module width (3)"),
    ("compaction", None, "auto|text|numeric|byte", "how the data becomes codewords (auto)"),
    ("allow-empty", None, None, "an empty message makes a symbol without data"),
    ("charset", None, "SET|auto", "the message is UTF-8 text, written in SET with its ECI"),
    ("eci", None, "N|none", "an ECI 0..811799 before the message's bytes as they are"),
    ("eci-for-ascii", None, "true|false", "the charset's ECI for ASCII text too (false)"),
]


class _Parser(argparse.ArgumentParser):
    def error(self, message: str) -> NoReturn:
        self.print_usage(sys.stderr)
        _fail(1, message)


def _fail(status: int, message: str) -> NoReturn:
    print(f"pdf417: {message}", file=sys.stderr)
    raise SystemExit(status)


def _parser() -> argparse.ArgumentParser:
    parser = _Parser(
        prog="python -m pdf417",
        allow_abbrev=False,
        usage="python -m pdf417 [options] [MESSAGE] -o FILE",
        description="Draws a PDF417 bar code of MESSAGE, of --input FILE, or of standard input.",
        epilog="example: python -m pdf417 --ec-level 5 --size 600x300 'Hello, world' -o hello.png")
    parser.add_argument("message", nargs="?", metavar="MESSAGE", help="the message (bytes as given)")
    parser.add_argument("-o", "--output", metavar="FILE", required=True,
                        help="the file to write; - for standard output")
    parser.add_argument("-i", "--input", metavar="FILE", help="read the message from FILE; - for standard input")
    parser.add_argument("-f", "--format", metavar="bmp|wmf|emf|png|svg",
                        help="the file format (else from the file name)")
    parser.add_argument("--info", action="store_const", const="text",
                        help="print the symbol's layout (--info=json for scripts)")
    parser.add_argument("--info-json", dest="info", action="store_const", const="json",
                        help=argparse.SUPPRESS)
    parser.add_argument("--verify", action="store_true",
                        help="decode the picture with zxing-cpp and compare it with the message")
    parser.add_argument("-q", "--quiet", action="store_true", help="no warnings")
    group = parser.add_argument_group("symbol options (as the C API names them)")
    for name, short, metavar, text in OPTIONS:
        flags = [f"--{name}"] + ([short] if short else [])
        if metavar is None:
            group.add_argument(*flags, dest=name, action="store_const", const="true", help=text)
        else:
            group.add_argument(*flags, dest=name, metavar=metavar, help=text)
    return parser


def _verify(symbol: Symbol, data: bytes) -> None:
    """Reads the picture back as a scanner would, in its colours, with white
    space around it as on a page; exit status 4 when it is not the message."""
    import io

    import zxingcpp
    from PIL import Image, ImageOps

    picture = Image.open(io.BytesIO(symbol.to_bytes("png"))).convert("RGB")
    picture = ImageOps.expand(picture, border=max(picture.size) // 10 + 8, fill="white")
    found = zxingcpp.read_barcodes(picture.convert("L"), formats=zxingcpp.BarcodeFormat.PDF417)
    if not found:
        _fail(4, "verification failed: no symbol could be read from the picture")
    if symbol.details.charset is not None:
        # Text put into a set: the text read, as its ECI says, is the message.
        if found[0].text != data.decode("utf-8"):
            _fail(4, "verification failed: the text read differs from the message")
    elif found[0].bytes != data:
        _fail(4, f"verification failed: read {len(found[0].bytes):,} bytes that differ from the message")


def _read(source: str) -> bytes:
    try:
        if source == "-":
            data = sys.stdin.buffer.read(INPUT_LIMIT + 1)
        else:
            with open(source, "rb") as file:
                data = file.read(INPUT_LIMIT + 1)
    except OSError as error:
        _fail(3, f"cannot read {source}: {error.strerror or error}")
    if len(data) > INPUT_LIMIT:
        _fail(2, f"the message is longer than any symbol holds ({INPUT_LIMIT:,} bytes at most)")
    return data


def main(argv: Sequence[str] | None = None) -> int:
    arguments = list(sys.argv[1:] if argv is None else argv)
    arguments = ["--info-json" if a == "--info=json" else a for a in arguments]
    parsed = _parser().parse_args(arguments)

    if parsed.message is not None and parsed.input is not None:
        _fail(1, "give the message as an argument or with --input, not both")
    options = {name.replace("-", "_"): getattr(parsed, name) for name, _, _, _ in OPTIONS}
    to_stdout = parsed.output == "-"
    if to_stdout and not parsed.format:
        _fail(1, "-o - needs --format")
    file_format = parsed.format
    if not to_stdout and not file_format and not os.path.splitext(os.path.basename(parsed.output))[1]:
        file_format = "bmp"  # as the tool: a name without an extension is a BMP
    if parsed.verify:
        try:
            import zxingcpp  # noqa: F401
            from PIL import Image  # noqa: F401
        except ImportError:
            _fail(1, "--verify needs zxing-cpp's and Pillow's Python modules (python3-zxing-cpp, python3-pil)")

    try:
        encoder = Encoder(**options)
    except Error as error:
        # The tool's words: the option as it was typed.
        _fail(1, f"--{error}" if error.code == ErrorCode.INVALID_VALUE else str(error))

    if parsed.message is not None:
        # The argument's own bytes, as the terminal gave them.
        data = os.fsencode(parsed.message)
    else:
        source = parsed.input if parsed.input is not None else "-"
        if source == "-" and sys.stdin.isatty() and not parsed.quiet:
            print("pdf417: reading the message from standard input (end it with Ctrl-D)", file=sys.stderr)
        data = _read(source)

    try:
        symbol = encoder.encode(data)
        if to_stdout:
            sys.stdout.buffer.write(symbol.to_bytes(file_format))
            sys.stdout.buffer.flush()
        else:
            symbol.save(parsed.output, file_format)
    except WriteError as error:
        _fail(3, str(error))
    except Error as error:
        _fail(1 if error.code in USAGE_ERRORS else 2, str(error))
    except OSError as error:
        _fail(3, f"cannot write to standard output: {error.strerror or error}")

    details = symbol.details
    if details.columns_asked and details.columns != details.columns_asked and not parsed.quiet:
        print(f"pdf417: warning: columns widened from {details.columns_asked} to {details.columns}",
              file=sys.stderr)
    if parsed.verify:
        _verify(symbol, data)
    if parsed.info == "json":
        print(json.dumps(asdict(details)), file=sys.stderr if to_stdout else sys.stdout)
    elif parsed.info == "text":
        out = sys.stderr if to_stdout else sys.stdout
        for key, value in asdict(details).items():
            print(f"{key.replace('_', ' ')}: {value}", file=out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
