# pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
"""One symbol, the same picture through every way out: files, bytes, Pillow,
NumPy, and what a notebook asks for."""
import io
import os
import sys

import numpy
import pytest
from PIL import Image

import pdf417

FORMATS = ["bmp", "wmf", "emf", "png", "svg"]
MAGIC = {"bmp": b"BM", "wmf": b"\xd7\xcd\xc6\x9a", "emf": b"\x01\x00\x00\x00", "png": b"\x89PNG\r\n\x1a\n"}


@pytest.fixture(scope="module")
def symbol():
    return pdf417.encode(b"same picture \x00\xff", ec_level=3, columns=4, orientation=90)


@pytest.mark.parametrize("fmt", FORMATS)
def test_save_and_to_bytes_agree(symbol, tmp_path, fmt):
    data = symbol.to_bytes(fmt)
    assert data.startswith(MAGIC.get(fmt, b"<"))
    by_extension = tmp_path / f"symbol.{fmt}"
    symbol.save(by_extension)
    assert by_extension.read_bytes() == data
    named = tmp_path / "no-extension"
    symbol.save(str(named), format=fmt.upper())
    assert named.read_bytes() == data
    as_bytes_path = tmp_path / f"bytes-path.{fmt}"
    symbol.save(bytes(as_bytes_path))
    assert as_bytes_path.read_bytes() == data
    file_object = io.BytesIO()
    symbol.save(file_object, fmt)
    assert file_object.getvalue() == data


def test_pixels_agree_with_an_independent_png_and_bmp_reader(symbol):
    from_png = Image.open(io.BytesIO(symbol.to_bytes("png")))
    from_bmp = Image.open(io.BytesIO(symbol.to_bytes("bmp")))
    assert from_png.size == from_bmp.size == symbol.image_size
    image = symbol.to_pil(mode="1")
    assert image.mode == "1" and image.size == symbol.image_size
    # The PNG carries the colours (black on white here): dark is a bar.
    expected = numpy.asarray(from_png.convert("L")) < 128
    assert numpy.array_equal(numpy.asarray(from_bmp.convert("L")) < 128, expected)
    assert numpy.array_equal(numpy.asarray(image.convert("L")) == 0, expected)
    pixels = symbol.to_numpy()
    assert pixels.dtype == bool and pixels.shape == (symbol.image_size[1], symbol.image_size[0])
    assert numpy.array_equal(pixels, expected)
    assert pixels.any() and not pixels.all()


def test_odd_width_keeps_every_pixel():
    # A width that is not a multiple of 8 leaves padding bits at each row's end.
    symbol = pdf417.encode(b"odd", size=(341, 120))
    expected = numpy.asarray(Image.open(io.BytesIO(symbol.to_bytes("png"))).convert("L")) < 128
    assert symbol.to_numpy().shape == (120, 341)
    assert numpy.array_equal(symbol.to_numpy(), expected)
    assert numpy.array_equal(numpy.asarray(symbol.to_pil(mode="1").convert("L")) == 0, expected)


@pytest.mark.parametrize("mode,options,bar,background,dpi", [
    ("P", {"bar_color": "#102030", "background_color": (240, 224, 208), "dpi": 300},
     (16, 32, 48), (240, 224, 208), 300),
    ("P", {}, (0, 0, 0), (255, 255, 255), 96),
    # The bare bits: black bars on white whatever the colours.
    ("1", {"bar_color": "#102030", "dpi": 200}, (0, 0, 0), (255, 255, 255), 200),
], ids=["colours-300dpi", "defaults", "bits"])
def test_to_pil_keeps_colours_and_resolution(mode, options, bar, background, dpi):
    symbol = pdf417.encode(b"colours", **options)
    image = symbol.to_pil(mode=mode)
    assert image.mode == mode and image.info["dpi"] == (dpi, dpi)
    rgb = numpy.asarray(image.convert("RGB"))
    bars = symbol.to_numpy()
    assert (rgb[bars] == bar).all() and (rgb[~bars] == background).all()


def test_to_pil_refuses_other_modes(symbol):
    with pytest.raises(ValueError, match='"P"'):
        symbol.to_pil(mode="RGB")


def test_notebook_representations(symbol):
    assert symbol._repr_png_() == symbol.to_bytes("png")
    svg = symbol._repr_svg_()
    assert isinstance(svg, str) and "<svg" in svg


def test_info_matches_the_picture(symbol):
    details = symbol.details
    assert (details.rows, details.columns) == (symbol.rows, symbol.columns)
    assert (details.image_width, details.image_height) == symbol.image_size
    assert details.orientation == 90
    # The fields at the end of the record come through too.
    assert (details.columns_asked, details.quiet_zone, details.macro_index) == (4, 2, -1)
    assert symbol.columns == 4
    assert f"{symbol.rows} rows" in repr(symbol)


def test_unknown_format(symbol, tmp_path):
    for attempt in (lambda: symbol.to_bytes("gif"), lambda: symbol.save(tmp_path / "x.gif")):
        with pytest.raises(pdf417.Error) as raised:
            attempt()
        assert raised.value.code == pdf417.ErrorCode.UNKNOWN_FORMAT
    assert list(tmp_path.iterdir()) == []


def test_failed_save_is_an_os_error_and_keeps_the_old_file(symbol, tmp_path):
    with pytest.raises(OSError) as raised:
        symbol.save(tmp_path / "missing-folder" / "x.png")
    assert isinstance(raised.value, pdf417.Error)
    assert raised.value.code == pdf417.ErrorCode.CANNOT_WRITE
    old = tmp_path / "old.png"
    old.write_bytes(b"old")
    with pytest.raises(pdf417.Error):
        symbol.save(old, format="gif")
    assert old.read_bytes() == b"old"


def test_path_with_a_zero_byte_is_refused(symbol, tmp_path):
    with pytest.raises(ValueError, match="null"):
        symbol.save(str(tmp_path / "a\0b.png"))
    assert list(tmp_path.iterdir()) == []


def test_symbols_come_from_encode():
    with pytest.raises(TypeError):
        pdf417.Symbol()


@pytest.mark.parametrize("module,method,package", [("PIL", "to_pil", "python3-pil"),
                                                    ("numpy", "to_numpy", "python3-numpy")],
                         ids=["pillow", "numpy"])
def test_without_the_optional_module_says_what_to_install(symbol, monkeypatch, module, method, package):
    monkeypatch.setitem(sys.modules, module, None)
    with pytest.raises(ImportError, match=package):
        getattr(symbol, method)()


def test_modules_are_the_upright_one_pixel_picture_with_or_without_numpy(monkeypatch):
    turned = pdf417.encode(b"grid", columns=2, orientation=270)
    flat = pdf417.encode(b"grid", columns=2, module_width=1, row_height=1, quiet_zone=0)
    pixels = flat.to_numpy()
    modules = turned.modules
    assert modules.dtype == bool
    assert modules.shape == (turned.rows, 17 * 2 + 69)
    assert (modules == pixels).all()
    monkeypatch.setitem(sys.modules, "numpy", None)
    rows = turned.modules
    assert rows == [bytes(row) for row in pixels.astype("uint8")]


def test_codewords_start_with_the_length_descriptor(symbol):
    codewords = symbol.codewords
    details = symbol.details
    assert len(codewords) == details.rows * details.columns
    assert codewords[0] == len(codewords) - details.ec_codewords
    assert all(0 <= value <= 928 for value in codewords)


class Trickle(io.RawIOBase):
    """A raw stream that takes at most `step` bytes a call, and says None (it
    would block) every other call."""

    def __init__(self, step, blocks=False):
        self.step, self.blocks, self.calls, self.data = step, blocks, 0, bytearray()

    def writable(self):
        return True

    def write(self, buffer):
        self.calls += 1
        if self.step == 0:
            return 0
        if self.blocks and self.calls % 2:
            return None
        self.data += bytes(buffer[:self.step])
        return min(self.step, len(buffer))

    def fileno(self):  # always writable, for the wait on a blocked write
        if not hasattr(self, "sink"):
            self.sink = open(os.devnull, "wb")
        return self.sink.fileno()


@pytest.mark.parametrize("step,blocks", [(100, False), (4096, True)], ids=["100-a-call", "non-blocking"])
def test_save_to_a_stream_that_takes_part_writes_all(symbol, step, blocks):
    expected = symbol.to_bytes("png")
    stream = Trickle(step, blocks)
    symbol.save(stream, "png")
    assert bytes(stream.data) == expected


def test_save_to_a_non_blocking_pipe_delivers_every_byte():
    import threading
    big = pdf417.encode(b"x" * 500, module_width=20)
    expected = big.to_bytes("bmp")
    assert len(expected) > 200_000  # more than a pipe holds
    read_end, write_end = os.pipe()
    os.set_blocking(write_end, False)
    received = bytearray()
    reader = threading.Thread(target=lambda: received.extend(b"".join(iter_read(read_end))))
    reader.start()
    with open(write_end, "wb", buffering=0) as pipe:
        big.save(pipe, "bmp")
    reader.join()
    os.close(read_end)
    assert bytes(received) == expected


def iter_read(descriptor):
    while chunk := os.read(descriptor, 65536):
        yield chunk


def test_save_to_a_stream_that_takes_nothing_raises(symbol):
    with pytest.raises(OSError, match="then none"):
        symbol.save(Trickle(0), "png")


@pytest.mark.parametrize("name,fmt,warned", [
    ("x.png", "svg", True),
    ("x.PNG", "png", False),
    ("x.label", "png", False),  # no format's extension: nothing to contradict
    ("noext", "bmp", False),
], ids=["contradicts", "agrees-any-case", "other-extension", "no-extension"])
def test_a_format_against_the_names_extension(symbol, tmp_path, recwarn, name, fmt, warned):
    symbol.save(tmp_path / name, fmt)
    assert (tmp_path / name).read_bytes() == symbol.to_bytes(fmt)
    assert [str(w.message) for w in recwarn] == ([f"writing SVG into '{tmp_path / name}', whose extension says PNG"]
                                                 if warned else [])
