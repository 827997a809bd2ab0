# pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
"""python -m pdf417: the command-line tool's options, from Python.

Exit status: 0 written, 1 bad usage, 2 the data cannot be encoded as asked,
3 input or output failed, 4 verification failed.
"""

from __future__ import annotations

import argparse
import json
import os
import re
import sys
import warnings
from typing import NoReturn, Sequence

from . import _FORMATS, MAX_DATA, Details, Encoder, Error, ErrorCode, Symbol, WriteError, _native, _pattern_names

# Reading stops just past the most that any symbol holds, so a runaway input
# costs no memory.
INPUT_LIMIT = MAX_DATA

USAGE_ERRORS = {ErrorCode.INVALID_ARGUMENT, ErrorCode.UNKNOWN_OPTION, ErrorCode.INVALID_VALUE,
                ErrorCode.UNKNOWN_FORMAT}
INPUT_OUTPUT_ERRORS = {ErrorCode.CANNOT_READ, ErrorCode.CANNOT_WRITE, ErrorCode.OUT_OF_MEMORY}

# The tool's short forms of the library's options.
SHORT_FORMS = {"ec-level": "-e", "compact": "-c", "size": "-s", "x-dimension": "-x", "ratio": "-r"}


def _options() -> list[tuple[str, str | None, str | None, str]]:
    """(option, short form, metavar or None for a flag, help) for every option
    of the library's catalogue, as the tool takes them: a boolean that is off
    by default is a flag, every other option takes a value."""
    rows = []
    for info in _native.option_catalogue():
        flag = info["type"] == "boolean" and info["default_value"] == "false"
        default = f" ({info['default_value']})" if info["default_value"] and not flag else ""
        rows.append((info["name"], SHORT_FORMS.get(info["name"]), None if flag else info["values"],
                     (info["help"] + default).replace("%", "%%")))  # argparse formats help with %
    return rows


OPTIONS = _options()


class _Parser(argparse.ArgumentParser):
    def error(self, message: str) -> NoReturn:
        self.print_usage(sys.stderr)
        _fail(1, message)


def _fail(status: int, message: str) -> NoReturn:
    print(f"pdf417: {message}", file=sys.stderr)
    raise SystemExit(status)


def _distance(a: str, b: str) -> int:
    """Optimal string alignment: Levenshtein with a swap of neighbours, as the tool measures."""
    d = [[i + j if i * j == 0 else 0 for j in range(len(b) + 1)] for i in range(len(a) + 1)]
    for i in range(1, len(a) + 1):
        for j in range(1, len(b) + 1):
            d[i][j] = min(d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1]))
            if i > 1 and j > 1 and a[i - 1] == b[j - 2] and a[i - 2] == b[j - 1]:
                d[i][j] = min(d[i][j], d[i - 2][j - 2] + 1)
    return d[len(a)][len(b)]


def _refuse_unknown_options(parser: argparse.ArgumentParser, arguments: list[str]) -> None:
    """An unknown long option, in the tool's words: the nearest name, or where a message starting with '-' goes."""
    actions = parser._option_string_actions
    known = [name[2:] for name in actions if name.startswith("--")]
    taking_value = False  # the argument before was an option whose value this one is
    for argument in arguments:
        if taking_value or argument == "--" or not argument.startswith("--"):
            if argument == "--" and not taking_value:
                return
            taking_value = not taking_value and argument in actions and actions[argument].nargs != 0
            continue
        typed = argument[2:].split("=", 1)[0]
        if typed in known:
            taking_value = "=" not in argument and actions["--" + typed].nargs != 0
            continue
        lower = typed.lower()

        def nearness(name: str) -> int:  # a name the typed one begins counts as one edit away
            distance = _distance(lower, name)
            return min(distance, 1) if len(lower) >= 3 and name.startswith(lower) else distance

        nearest = min(known, key=nearness)
        hint = (f"; did you mean --{nearest}?" if nearness(nearest) <= 2
                else "; a message that starts with '-' goes after --")
        print(f"pdf417: unknown option --{typed}{hint}\nTry 'python -m pdf417 --help' for more.", file=sys.stderr)
        raise SystemExit(1)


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


def _read_back(symbol: Symbol) -> bytes | None:
    """Reads the picture back as a scanner would, in its colours, with white
    space around it as on a page: the bytes read (as UTF-8, the text that
    the symbol's ECI says), or None when no symbol could be read."""
    import io

    import zxingcpp
    from PIL import Image, ImageOps

    picture = Image.open(io.BytesIO(symbol.to_bytes("png"))).convert("RGB")
    picture = ImageOps.expand(picture, border=max(picture.size) // 10 + 8, fill="white")
    found = zxingcpp.read_barcodes(picture.convert("L"), formats=zxingcpp.BarcodeFormat.PDF417)
    if not found:
        return None
    # Text put into a set: the text read, as its ECI says, is the message.
    return found[0].text.encode("utf-8") if symbol.details.charset is not None else found[0].bytes


def _mismatch(symbol: Symbol, read: bytes | None, expected: bytes) -> str | None:
    """What verification found wrong, or None."""
    if read is None:
        return "verification failed: no symbol could be read from the picture"
    if read == expected:
        return None
    if symbol.details.charset is not None:
        return "verification failed: the text read differs from the message"
    return f"verification failed: read {len(read):,} bytes that differ from the message"


def _millimetres(pixels: int, dpi: float) -> float:
    return pixels * 25.4 / dpi if dpi > 0 else 0.0


def _x_deviation(d: Details) -> float:
    """The X dimension printed against the one asked for; 0 when not asked."""
    if d.x_dimension <= 0 or d.dpi <= 0:
        return 0.0
    return d.module_width * 2.54 / d.dpi / d.x_dimension - 1


def _warnings(d: Details, physical_size_asked: bool, verify: bool) -> list[str]:
    """The tool's warnings for a symbol. The X dimension's only where one was
    asked for (-x or --dpi): the defaults' own rounding is no surprise."""
    found = []
    if verify and d.micro:
        found.append("--verify: a MicroPDF417 symbol cannot be verified by the built-in reader, which reads "
                     "PDF417 only; not verified")
    if d.columns_asked and d.columns != d.columns_asked:
        found.append(f"columns widened from {d.columns_asked} to {d.columns} to hold the message")
    deviation = _x_deviation(d)
    if physical_size_asked and abs(deviation) > 0.05:
        printed = d.module_width * 2.54 / d.dpi
        found.append(f"the X dimension printed is {printed * 10:.3f} mm, {abs(deviation) * 100:.0f}% "
                     f"{'more' if printed > d.x_dimension else 'less'} than the {d.x_dimension * 10:.3f} mm asked "
                     f"for: a module is {d.module_width} whole pixels at {d.dpi:.0f} dpi")
    return found


def describe_text(d: Details) -> str:
    """--info: the tool's lines, names and units."""
    lines = [("symbol", f"MicroPDF417, {d.columns} x {d.rows}")] if d.micro else []
    lines += [
        ("rows", f"{d.rows}"),
        ("columns", f"{d.columns}"),
        ("data codewords", f"{d.data_codewords}"),
        ("padding codewords", f"{d.pad_codewords}"),
    ]
    if not d.micro:
        lines.append(("error-correction level", f"{d.ec_level}"))
    lines += [
        ("error-correction codewords", f"{d.ec_codewords}"),
        ("module width", f"{d.module_width} px, {_millimetres(d.module_width, d.dpi):.3f} mm"),
        ("row height", f"{d.row_height} px, {_millimetres(d.row_height, d.dpi):.3f} mm"),
        ("image", f"{d.image_width} x {d.image_height} px at {d.dpi:.0f} dpi"),
    ]
    if d.eci >= 0:
        lines.append(("ECI", f"{d.eci}" + (f" ({d.charset})" if d.charset else "")))
    if d.macro_index >= 0:
        count = f" of {d.macro_count} symbols" if d.macro_count > 0 else ""
        lines.append(("macro segment", f"index {d.macro_index}{count}"))
    return "".join(f"{name:<28}{value}\n" if len(name) < 28 else f"{name} {value}\n" for name, value in lines)


def describe_json(d: Details, warnings: list[str], path: str, number: int | None = None) -> str:
    """--info=json: the tool's keys, units and precision; a sequence's
    symbols say their number first."""
    fields: dict[str, object] = {} if number is None else {"symbol": number}
    fields |= {
        "file": path, "symbology": "micropdf417" if d.micro else "pdf417", "rows": d.rows, "columns": d.columns, "data_codewords": d.data_codewords,
        "pad_codewords": d.pad_codewords, "ec_level": d.ec_level, "ec_codewords": d.ec_codewords,
        "module_width_px": d.module_width, "row_height_px": d.row_height,
        "module_width_mm": _Fixed(_millimetres(d.module_width, d.dpi), 4),
        "row_height_mm": _Fixed(_millimetres(d.row_height, d.dpi), 4),
        "image_width": d.image_width, "image_height": d.image_height, "dpi": _Fixed(d.dpi, 2),
    }
    if d.eci >= 0:
        fields["eci"] = d.eci
    if d.charset:
        fields["charset"] = d.charset
    if d.macro_index >= 0:
        fields.update(macro_index=d.macro_index, macro_count=d.macro_count)
    if d.x_dimension > 0:
        fields.update(x_dimension_asked_mm=_Fixed(d.x_dimension * 10, 4), x_dimension_deviation=_Fixed(_x_deviation(d), 4))
    fields["warnings"] = warnings
    # UTF-8 as it is; a name's bytes that are no UTF-8 (the surrogates that
    # os.fsdecode makes of them) as JSON escapes, \udc80 to \udcff.
    text = json.dumps(fields, ensure_ascii=False, separators=(",", ":"))
    text = re.sub("[\udc80-\udcff]", lambda m: f"\\u{ord(m.group(0)):04x}", text)
    # The numbers with the tool's fixed decimals, unquoted.
    return re.sub(r'"\\u0000(-?[0-9.]+)"', r"\1", text) + "\n"


class _Fixed(str):
    """A number written with fixed decimals in the JSON, as the tool writes it."""

    def __new__(cls, value: float, decimals: int) -> _Fixed:
        return super().__new__(cls, "\x00" + f"{value:.{decimals}f}")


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


def _put(symbol: Symbol, path: str, file_format: str | None) -> None:
    """The picture to its file, or to standard output for -."""
    if path == "-":
        sys.stdout.buffer.write(symbol.to_bytes(file_format))
        sys.stdout.buffer.flush()
        return
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # the main function says it, in the tool's words
        symbol.save(path, file_format)


def _status_of(error: Error) -> int:
    if error.code in USAGE_ERRORS:
        return 1
    return 3 if error.code in INPUT_OUTPUT_ERRORS else 2


def _symbols(n: int) -> str:
    return f"{n} symbol" if n == 1 else f"{n} symbols"


class _Stopped(Exception):
    """A sequence stopped for a reason of the tool's own."""

    def __init__(self, status: int, reason: str) -> None:
        super().__init__(reason)
        self.status = status


def _sequence_source(parsed: argparse.Namespace, whole: bool) -> bytes | BinaryIO:
    """The message of a sequence: its bytes, or a file object that is read a
    symbol's worth at a time (and so twice). Whole in memory when it cannot
    seek, or when the symbols are to be verified against their pieces."""
    if parsed.message is not None:
        return os.fsencode(parsed.message)
    source = parsed.input if parsed.input is not None else "-"
    try:
        file = sys.stdin.buffer if source == "-" else open(source, "rb")  # noqa: SIM115 (read to the end)
        return file.read() if whole or not file.seekable() else file
    except OSError as error:
        _fail(3, f"cannot read {source}: {error.strerror or error}")


def _write_sequence(encoder: Encoder, parsed: argparse.Namespace, file_format: str | None) -> int:
    """--macro: the message over a Macro PDF417 sequence, as the tool writes
    one: a file a symbol, named from the output's {n}, and none left when
    the sequence cannot be finished."""
    try:
        name = _pattern_names(parsed.output, numbered_only=False)
    except ValueError as error:
        _fail(1, str(error))
    numbered = name(1) != name(2)
    to_stdout = parsed.output == "-"
    source = _sequence_source(parsed, parsed.verify)
    physical = parsed.__dict__["x-dimension"] is not None or parsed.dpi is not None
    described = sys.stderr if to_stdout else sys.stdout
    written: list[str] = []
    done = 0
    count: int | None = None
    told: set[str] = set()
    failed: list[int] = []
    offset = 0
    stop: tuple[int, str] | None = None
    try:
        for symbol in encoder.encode_sequence(source):
            number = symbol.index + 1
            count = symbol.count
            if not numbered and (symbol.index > 0 or (count or 0) > 1):
                many = f"a sequence of {_symbols(count)}" if count and count > 1 else "more than one symbol"
                raise _Stopped(1, f"the message takes {many}, and the output name has no {{n}} to number them: "
                                  "give a pattern such as 'part-{n}.png'")
            path = name(number)
            try:
                _put(symbol, path, file_format)
                if not to_stdout:
                    written.append(path)
            except WriteError as error:
                raise _Stopped(3, f"symbol {number}: {error}") from None
            except OSError as error:
                raise _Stopped(3, f"cannot write to standard output: {error.strerror or error}") from None
            said = _warnings(symbol.details, physical, parsed.verify)
            for warning in said:
                if not parsed.quiet and warning not in told:
                    told.add(warning)
                    print(f"pdf417: symbol {number}: warning: {warning}", file=sys.stderr)
            if parsed.verify and not symbol.details.micro:
                # Each symbol holds the next piece of the message.
                read = _read_back(symbol)
                piece = bytes(source[offset:offset + len(read or b"")])  # type: ignore[index]
                offset += len(piece)
                if problem := _mismatch(symbol, read, piece):
                    print(f"pdf417: symbol {number}: {problem}", file=sys.stderr)
                    failed.append(number)
            done += 1
            if parsed.info == "json":
                described.write(describe_json(symbol.details, said, path, number))
            elif parsed.info == "text":
                of = f" of {count}" if count else ""
                described.write(f"symbol {number}{of}:\n{describe_text(symbol.details)}")
    except _Stopped as stopped:
        stop = (stopped.status, str(stopped))
    except Error as error:
        reason = str(error)
        if error.code == ErrorCode.EMPTY_DATA:
            reason = "the message is empty; --allow-empty draws an empty symbol"
        stop = (_status_of(error), reason)
    status = 4 if failed else 0
    if stop is not None:
        print(f"pdf417: {stop[1]}", file=sys.stderr)
        of = f" of {count}" if count else ""
        if to_stdout and done:
            print(f"pdf417: the sequence is incomplete: {_symbols(done)}{of} went to standard output", file=sys.stderr)
        elif written:
            # Part of a sequence is no use to a reader: none of it is kept.
            kept = 0
            for path in written:
                try:
                    os.remove(path)
                except FileNotFoundError:
                    pass
                except OSError:
                    kept += 1
            left = "and every file of it removed" if kept == 0 else f"{kept} of its files could not be removed"
            print(f"pdf417: the sequence is incomplete: {_symbols(done)}{of} written, {left}", file=sys.stderr)
        return max(status, stop[0])
    if not parsed.quiet:
        summary = "a sequence of one symbol" if done == 1 else f"a sequence of {_symbols(done)}"
        if not to_stdout:
            summary += f" written: {written[0]}" + (f" to {written[-1]}" if done > 1 else "")
        else:
            summary += " written"
        if failed:
            summary += f"; {len(failed)} failed verification (the first: symbol {failed[0]})"
        print(f"pdf417: {summary}", file=sys.stderr)
    return status


def main(argv: Sequence[str] | None = None) -> int:
    arguments = list(sys.argv[1:] if argv is None else argv)
    arguments = ["--info-json" if a == "--info=json" else a for a in arguments]
    parser = _parser()
    _refuse_unknown_options(parser, arguments)
    parsed = parser.parse_args(arguments)

    if parsed.message is not None and parsed.input is not None:
        _fail(1, "give the message as an argument or with --input, not both")
    options = {name.replace("-", "_"): getattr(parsed, name) for name, _, _, _ in OPTIONS}
    to_stdout = parsed.output == "-"
    if to_stdout and not parsed.format:
        _fail(1, "-o - needs --format")
    if to_stdout and parsed.format.lower() != "svg" and sys.stdout.isatty():
        # A picture's bytes would garble the terminal; SVG is text.
        _fail(1, "standard output is a terminal: give -o FILE, send it to a pipe or a file, or --format svg")
    file_format = parsed.format
    extension = os.path.splitext(os.path.basename(parsed.output))[1][1:].lower()
    if not to_stdout and not file_format and not extension:
        file_format = "bmp"  # as the tool: a name without an extension is a BMP
        if not parsed.quiet:
            print(f"pdf417: warning: {parsed.output} has no extension: it is written as BMP; --format or an "
                  "extension names another", file=sys.stderr)
    if (not to_stdout and file_format and extension in _FORMATS
            and extension != file_format.lower() and not parsed.quiet):
        print(f"pdf417: warning: {parsed.output} is written as {file_format.upper()}, as --format asks, not as its "
              "name says", file=sys.stderr)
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

    if parsed.message is None and parsed.input in (None, "-") and sys.stdin.isatty() and not parsed.quiet:
        print("pdf417: reading the message from standard input (end it with Ctrl-D)", file=sys.stderr)
    if parsed.macro:
        return _write_sequence(encoder, parsed, file_format)
    if parsed.message is not None:
        # The argument's own bytes, as the terminal gave them.
        data = os.fsencode(parsed.message)
    else:
        data = _read(parsed.input if parsed.input is not None else "-")

    try:
        symbol = encoder.encode(data)
        _put(symbol, parsed.output, file_format)
    except WriteError as error:
        _fail(3, str(error))
    except Error as error:
        _fail(1 if error.code in USAGE_ERRORS else 2, str(error))
    except OSError as error:
        _fail(3, f"cannot write to standard output: {error.strerror or error}")

    details = symbol.details
    said = _warnings(details, parsed.__dict__["x-dimension"] is not None or parsed.dpi is not None, parsed.verify)
    if not parsed.quiet:
        for warning in said:
            print(f"pdf417: warning: {warning}", file=sys.stderr)
    if parsed.verify and not details.micro and (problem := _mismatch(symbol, _read_back(symbol), data)):
        _fail(4, problem)
    out = sys.stderr if to_stdout else sys.stdout
    if parsed.info == "json":
        out.write(describe_json(details, said, parsed.output))
    elif parsed.info == "text":
        out.write(describe_text(details))
    return 0


if __name__ == "__main__":
    sys.exit(main())
