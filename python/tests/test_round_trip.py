# pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
"""What we draw, zxing-cpp reads back: bytes as they are, text as encoded."""
import pytest
import zxingcpp

import pdf417
from conftest import decode

EVERY_BYTE = bytes(range(256))
LONGEST = bytes((i * 37 + 11) % 256 for i in range(1108))

# Rows: the data given, the options, and the bytes that must be read back.
ROUND_TRIPS = [
    ("hello", b"hello", {}, b"hello"),
    ("zero_bytes", b"\0a\0\0b\0", {}, b"\0a\0\0b\0"),
    ("every_byte_value", EVERY_BYTE, {}, EVERY_BYTE),
    ("high_bytes", b"\xff\xfe\x80\x81" * 20, {}, b"\xff\xfe\x80\x81" * 20),
    ("bytearray", bytearray(b"\x00\xffbytes"), {}, b"\x00\xffbytes"),
    ("memoryview", memoryview(b"\x00view\xff"), {}, b"\x00view\xff"),
    ("text_utf8", "Grüße, 世界 ✓", {}, "Grüße, 世界 ✓".encode("utf-8")),
    ("text_latin1", "Grüße", {"encoding": "latin-1"}, "Grüße".encode("latin-1")),
    ("digits_numeric", "0123456789" * 30, {"compaction": "numeric"}, b"0123456789" * 30),
    ("text_compaction", "PDF417 Text, mixed: a-z & 0-9!", {"compaction": "text"},
     b"PDF417 Text, mixed: a-z & 0-9!"),
    # 1,108 bytes: 2 + 184 × 5 + 4 data codewords and 2 for level 0, the 928
    # that a symbol holds.
    ("longest_in_bytes", LONGEST, {"ec_level": 0, "compaction": "byte"}, LONGEST),
    ("ec_level_8", b"level eight", {"ec_level": 8}, b"level eight"),
    ("compact", b"compact form", {"compact": True}, b"compact form"),
    ("turned_90", b"turned", {"orientation": 90, "row_height": 6}, b"turned"),
    ("turned_180", b"upside down", {"orientation": 180, "row_height": 6}, b"upside down"),
    ("turned_270", b"turned back", {"orientation": 270, "row_height": 6}, b"turned back"),
    ("colours", b"colours", {"bar_color": "#102030", "background_color": "#f0f0e0"}, b"colours"),
]


@pytest.mark.parametrize("data,options,expected", [row[1:] for row in ROUND_TRIPS],
                         ids=[row[0] for row in ROUND_TRIPS])
def test_round_trip_through_zxing(data, options, expected):
    options = {"quiet_zone": 4, **options}
    symbol = pdf417.encode(data, **options)
    assert decode(symbol.to_bytes("png")) == expected
    assert decode(symbol.to_pil()) == expected


def test_one_byte_past_the_longest():
    with pytest.raises(pdf417.Error) as raised:
        pdf417.encode(LONGEST + b"x", ec_level=0, compaction="byte")
    assert raised.value.code == pdf417.ErrorCode.DATA_TOO_LONG


# Text: the ECI that auto or a named set writes, and the text zxing-cpp shows.
TEXT_ECIS = [
    ("ascii_plain", "Invoice 41.50", {}, -1, None),
    ("latin1_auto", "Grüße aus Köln", {}, 3, "iso-8859-1"),
    ("czech_auto", "Příliš žluťoučký kůň", {}, 26, "utf-8"),
    ("japanese_auto", "東京、こんにちは", {}, 26, "utf-8"),
    ("czech_latin2", "Příliš žluťoučký kůň", {"charset": "iso-8859-2"}, 4, "iso-8859-2"),
    ("japanese_sjis", "東京、こんにちは", {"charset": "Shift_JIS"}, 20, "shift_jis"),
    ("text_as_bytes", "Grüße", {"charset": "none"}, -1, None),
    ("bytes_utf8_text", "Grüße".encode("utf-8"), {"charset": "utf-8"}, 26, "utf-8"),
]


@pytest.mark.parametrize("data,options,eci,charset", [row[1:] for row in TEXT_ECIS],
                         ids=[row[0] for row in TEXT_ECIS])
def test_text_reads_back_with_its_eci(data, options, eci, charset):
    symbol = pdf417.encode(data, quiet_zone=4, **options)
    assert (symbol.details.eci, symbol.details.charset) == (eci, charset)
    results = zxingcpp.read_barcodes(symbol.to_pil().convert("L"), formats=zxingcpp.BarcodeFormat.PDF417)
    text = data if isinstance(data, str) else data.decode("utf-8")
    assert results and results[0].text == text


def test_bytes_get_no_eci():
    assert pdf417.encode("Grüße".encode("utf-8")).details.eci == -1


def test_a_character_the_set_lacks_is_refused():
    with pytest.raises(pdf417.Error) as raised:
        pdf417.encode("Grüße 東京", charset="iso-8859-2")
    assert raised.value.code == pdf417.ErrorCode.DATA_NOT_ENCODABLE
    assert "U+6771" in str(raised.value) and "offset 8 (character 6)" in str(raised.value)
