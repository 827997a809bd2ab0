# pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
"""What we draw, zxing-cpp reads back: bytes as they are, text as encoded."""
import pytest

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
