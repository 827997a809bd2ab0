# pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
"""MicroPDF417 from Python: micro=True reaches the C API, the details say so,
and the options it does not take are refused by name."""
import pytest

import pdf417
from pdf417 import ErrorCode


def test_micro_symbol_has_its_size_and_quiet_zone():
    symbol = pdf417.encode("ABC-123", micro=True, module_width=1, row_height=2)
    details = symbol.details
    assert details.micro == 1
    assert details.quiet_zone == 1
    assert details.ec_level == -1
    assert (details.columns, details.rows) == (4, 4)
    # Row address patterns (10 modules each, three of them), four codewords, the stop bar.
    assert details.image_width == 17 * 4 + 31 + 2
    pixels = symbol.to_numpy()
    assert pixels.shape == (4 * 2 + 2, details.image_width)
    assert pixels[1:-1, -2].all()  # the one-module stop bar ends every row


@pytest.mark.parametrize("options,words", [
    ({"compact": True}, ["compact"]),
    ({"min_rows": 6}, ["min-rows"]),
    ({"columns": 2, "rows": 9}, ["rows", "8, 11"]),
], ids=["compact", "min_rows", "rows_not_a_size"])
def test_options_that_do_not_apply_are_refused(options, words):
    with pytest.raises(pdf417.Error) as raised:
        pdf417.encode("AB", micro=True, **options)
    assert raised.value.code == ErrorCode.INVALID_VALUE
    for word in words:
        assert word in str(raised.value)


@pytest.mark.parametrize("data,options,eci,charset", [
    ("Grüße", {}, 3, "iso-8859-1"),
    ("東京", {}, 26, "utf-8"),
    ("東京", {"charset": "shift_jis"}, 20, "shift_jis"),
    ("ABC-123", {}, -1, None),
    ("ABC-123", {"charset": "utf-8", "eci_for_ascii": True}, 26, "utf-8"),
    (b"\x80\x81", {"eci": 1000}, 1000, None),
], ids=["auto_latin", "auto_kanji", "shift_jis", "ascii", "eci_for_ascii", "eci"])
def test_text_takes_its_eci_as_for_pdf417(data, options, eci, charset):
    # str takes charset="auto" unless told, with micro=True as without it.
    symbol = pdf417.encode(data, micro=True, **options)
    assert symbol.details.micro == 1
    assert (symbol.details.eci, symbol.details.charset) == (eci, charset)
