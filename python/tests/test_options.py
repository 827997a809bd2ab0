# pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
"""Options reach the C API's parser under their own names, and its errors
come back whole."""
import io

import numpy
import pytest
from PIL import Image

import pdf417
from pdf417 import ErrorCode

# One row per bad value: the keywords, the code, and words the detail must
# hold (the option's C name and what was wrong with it).
BAD_OPTIONS = [
    ("ec_level_above_8", {"ec_level": 9}, ErrorCode.INVALID_VALUE, ["ec-level", "9"]),
    ("ec_level_word", {"ec_level": "high"}, ErrorCode.INVALID_VALUE, ["ec-level", "high"]),
    ("columns_31", {"columns": 31}, ErrorCode.INVALID_VALUE, ["columns", "31"]),
    ("columns_0", {"columns": 0}, ErrorCode.INVALID_VALUE, ["columns", "0"]),
    ("orientation_45", {"orientation": 45}, ErrorCode.INVALID_VALUE, ["orientation", "45"]),
    ("frame_wavy", {"frame": "wavy"}, ErrorCode.INVALID_VALUE, ["frame", "wavy"]),
    ("bar_color_short", {"bar_color": "#12345"}, ErrorCode.INVALID_VALUE, ["bar-color", "#12345"]),
    ("background_color_word", {"background_color": "#gg0000"}, ErrorCode.INVALID_VALUE,
     ["background-color", "#gg0000"]),
    ("size_zero_width", {"size": (0, 100)}, ErrorCode.INVALID_VALUE, ["size", "0x100"]),
    ("size_no_x", {"size": "600by300"}, ErrorCode.INVALID_VALUE, ["size", "600by300"]),
    ("quiet_zone_negative", {"quiet_zone": -1}, ErrorCode.INVALID_VALUE, ["quiet-zone", "-1"]),
    ("x_dimension_nan", {"x_dimension": float("nan")}, ErrorCode.INVALID_VALUE, ["x-dimension", "nan"]),
    ("dpi_zero", {"dpi": 0}, ErrorCode.INVALID_VALUE, ["dpi", "0"]),
    ("compact_maybe", {"compact": "maybe"}, ErrorCode.INVALID_VALUE, ["compact", "maybe"]),
    ("compaction_morse", {"compaction": "morse"}, ErrorCode.INVALID_VALUE, ["compaction", "morse"]),
    # The zero byte must not cut "5\0..." down to a valid "5".
    ("value_with_zero_byte", {"ec_level": "5\0junk"}, ErrorCode.INVALID_VALUE, ["ec-level"]),
    # Nor the name: "frame\0ignored" must not act as "frame".
    ("name_with_zero_byte", {"frame\0ignored": "solid"}, ErrorCode.UNKNOWN_OPTION, ["frame"]),
    ("colour_triple_out_of_range", {"bar_color": (256, 0, 0)}, ErrorCode.INVALID_VALUE, ["bar-color"]),
    ("unknown_option", {"colour": "#000000"}, ErrorCode.UNKNOWN_OPTION, ["colour"]),
]


@pytest.mark.parametrize("options,code,words", [row[1:] for row in BAD_OPTIONS],
                         ids=[row[0] for row in BAD_OPTIONS])
def test_bad_option_is_the_c_apis_error(options, code, words):
    with pytest.raises(pdf417.Error) as raised:
        pdf417.encode(b"hello", **options)
    error = raised.value
    assert isinstance(error, ValueError)
    assert error.code == code
    assert error.text == pdf417._native.error_text(code) != ""
    for word in words:
        assert word in error.detail
    assert str(error) == error.detail


@pytest.mark.parametrize("value", [{"a": 1}, b"5", object()], ids=["dict", "bytes", "object"])
def test_value_of_no_option_type_is_a_type_error(value):
    with pytest.raises(TypeError, match="ec_level"):
        pdf417.encode(b"hello", ec_level=value)


# Failures of the data against the options: the code, and the detail's words.
BAD_DATA = [
    ("too_long", b"\xff" * 2000, {}, ErrorCode.DATA_TOO_LONG),
    ("larger_than_size", b"hello", {"size": (40, 20)}, ErrorCode.IMAGE_TOO_SMALL),
    ("module_below_a_pixel", b"hello", {"x_dimension": 0.001}, ErrorCode.MODULE_TOO_SMALL),
    ("empty", b"", {}, ErrorCode.EMPTY_DATA),
    ("text_compaction_on_binary", b"\x00\x01", {"compaction": "text"}, ErrorCode.DATA_NOT_ENCODABLE),
    ("numeric_compaction_on_letters", b"12a", {"compaction": "numeric"}, ErrorCode.DATA_NOT_ENCODABLE),
]


@pytest.mark.parametrize("data,options,code", [row[1:] for row in BAD_DATA],
                         ids=[row[0] for row in BAD_DATA])
def test_data_that_cannot_be_encoded(data, options, code):
    with pytest.raises(pdf417.Error) as raised:
        pdf417.encode(data, **options)
    assert raised.value.code == code
    assert raised.value.detail, "the library says why"


def test_too_long_says_how_many_codewords():
    with pytest.raises(pdf417.Error) as raised:
        pdf417.encode(b"\xff" * 2000, ec_level=5)
    assert any(ch.isdigit() for ch in raised.value.detail)


def png_pixels(symbol):
    return list(Image.open(io.BytesIO(symbol.to_bytes("png"))).convert("RGB").getdata())


# Each option's effect, checked against what the symbol's geometry must be:
# a full row is 17 modules a column plus 69 (start, two row indicators, stop),
# a compact row 17 a column plus 36 (start, left row indicator, a
# one-module bar and a one-module space); the quiet zone is on both sides.
def test_ec_level_sets_the_error_correction_codewords():
    for level in (0, 3, 8):
        details = pdf417.encode(b"hello", ec_level=level).details
        assert (details.ec_level, details.ec_codewords) == (level, 2 ** (level + 1))


@pytest.mark.parametrize("compact,modules", [(False, 17 * 3 + 69), (True, 17 * 3 + 36)],
                         ids=["full", "compact"])
@pytest.mark.parametrize("quiet_zone", [0, 2, 5])
def test_width_follows_columns_form_and_quiet_zone(compact, modules, quiet_zone):
    symbol = pdf417.encode(b"hello", columns=3, compact=compact, module_width=2, quiet_zone=quiet_zone)
    assert symbol.columns == 3
    assert symbol.image_size[0] == (modules + 2 * quiet_zone) * 2


def test_orientation_turns_the_picture():
    upright = pdf417.encode(b"hello", columns=3).image_size
    for degrees in (90, 270):
        assert pdf417.encode(b"hello", columns=3, orientation=degrees).image_size == upright[::-1]
    assert pdf417.encode(b"hello", columns=3, orientation=180).image_size == upright


@pytest.mark.parametrize("size", [(600, 300), "600x300", "600X300"], ids=["pair", "text", "upper_x"])
def test_size(size):
    assert pdf417.encode(b"hello", size=size).image_size == (600, 300)


def test_min_rows():
    assert pdf417.encode(b"hello", min_rows=20).rows >= 20


def test_x_dimension_at_dpi_and_ratio():
    # 0.254 cm at 100 dpi is a tenth of an inch: 10 pixels.
    details = pdf417.encode(b"hello", x_dimension=0.254, dpi=100, ratio=4).details
    assert (details.module_width, details.row_height, details.dpi) == (10, 40, 100)
    details = pdf417.encode(b"hello", module_width=3, row_height=7).details
    assert (details.module_width, details.row_height) == (3, 7)


def test_colours_reach_the_png():
    colours = set(png_pixels(pdf417.encode(b"hello", bar_color="#102030", background_color="#f0e0d0")))
    assert colours == {(0x10, 0x20, 0x30), (0xF0, 0xE0, 0xD0)}


def test_transparent_background_is_png_and_svg_only():
    symbol = pdf417.encode(b"hello", background_color="transparent")
    assert b"tRNS" in symbol.to_bytes("png")
    assert symbol.to_pil().info["transparency"] == 1  # the background's palette entry
    assert symbol.to_bytes("svg").count(b"<path") == 1  # the bars alone
    with pytest.raises(pdf417.Error) as raised:
        symbol.to_bytes("bmp")
    assert raised.value.code == ErrorCode.INVALID_VALUE and "BMP has no transparency" in str(raised.value)


def test_frame_runs_along_the_edge():
    pixels = pdf417.encode(b"hello", frame="solid").to_numpy()
    assert pixels[0].all() and pixels[-1].all() and pixels[:, 0].all() and pixels[:, -1].all()
    plain = pdf417.encode(b"hello").to_numpy()
    assert not plain[0].any()


# Python values become the parser's text: these pairs must give one picture.
SAME_AS = [
    ("bool_true", {"compact": True}, {"compact": "true"}),
    ("bool_false", {"compact": False}, {}),
    ("none_is_the_default", {"ec_level": None, "columns": None}, {}),
    ("colour_triple", {"bar_color": (16, 32, 48)}, {"bar_color": "#102030"}),
    ("colour_name", {"bar_color": "Navy", "background_color": "silver"},
     {"bar_color": "#000080", "background_color": "#C0C0C0"}),
    ("colour_three_digits", {"bar_color": "#f80"}, {"bar_color": (255, 136, 0)}),
    ("float", {"x_dimension": 0.05}, {"x_dimension": "0.05"}),
    ("upper_case_keyword_value", {"frame": "SOLID"}, {"frame": "solid"}),
    ("numpy_integers", {"size": (numpy.int64(600), numpy.int32(300)), "ec_level": numpy.uint8(3)},
     {"size": "600x300", "ec_level": "3"}),
]


@pytest.mark.parametrize("left,right", [row[1:] for row in SAME_AS], ids=[row[0] for row in SAME_AS])
def test_python_values_as_text(left, right):
    assert pdf417.encode(b"hello", **left).to_bytes("png") == pdf417.encode(b"hello", **right).to_bytes("png")


def test_small_float_reaches_the_parser_without_an_exponent():
    # repr(1e-05) has an exponent, which the parser refuses as a bad value;
    # as a decimal it is a valid X dimension whose module is below a pixel.
    with pytest.raises(pdf417.Error) as raised:
        pdf417.encode(b"hello", x_dimension=1e-05)
    assert raised.value.code == ErrorCode.MODULE_TOO_SMALL


def test_encoder_is_encode_with_options_set_once():
    encoder = pdf417.Encoder(ec_level=4, columns=4)
    for message in (b"one", b"two\0three"):
        assert (encoder.encode(message).to_bytes("bmp")
                == pdf417.encode(message, ec_level=4, columns=4).to_bytes("bmp"))
    assert encoder.options == {"ec_level": 4, "columns": 4}


def test_a_bad_option_makes_no_encoder():
    with pytest.raises(pdf417.Error):
        pdf417.Encoder(ec_level=4, columns=99)
