# pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
"""Macro PDF417 sequences from bytes, text and file objects, joined back by
an independent reader through its sequence fields."""
import io
import os
import subprocess
import sys

import pytest

import pdf417
from pdf417 import ErrorCode

DECODE_SEQUENCE = os.environ.get("PDF417_DECODE_SEQUENCE")
# zxing-cpp's Python module has no sequence fields: a small C++ program reads them.
needs_reader = pytest.mark.skipif(not DECODE_SEQUENCE, reason="PDF417_DECODE_SEQUENCE names no reader program")

DATA = bytes(range(256)) * 14 + b"the end"


class Unseekable(io.RawIOBase):
    """A pipe's reading end: bytes, a few at a time, no going back."""

    def __init__(self, data, chunk=1000):
        self.data, self.chunk, self.position = data, chunk, 0

    def readable(self):
        return True

    def readinto(self, buffer):
        taken = self.data[self.position:self.position + min(len(buffer), self.chunk)]
        buffer[:len(taken)] = taken
        self.position += len(taken)
        return len(taken)


class FailingAfter(Unseekable):
    def __init__(self, data, limit):
        super().__init__(data)
        self.limit = limit

    def readinto(self, buffer):
        if self.position >= self.limit:
            raise OSError(5, "Input/output error")
        return super().readinto(buffer)


def read_back(paths):
    fields = [line.split(" ") for line in subprocess.run(
        [DECODE_SEQUENCE, *map(str, paths)], capture_output=True, text=True, check=True, timeout=60).stdout.splitlines()]
    assert len(fields) == len(paths) and all(len(f) == 4 for f in fields), fields
    return [(int(index), int(size), ident, bytes.fromhex(data)) for index, size, ident, data in fields]


SOURCES = [
    ("bytes", lambda: DATA, {}, True),
    ("text", lambda: DATA.decode("latin-1"), {"encoding": "latin-1"}, True),
    ("seekable-file", lambda: io.BytesIO(DATA), {}, True),
    # Read once: the count cannot be known before the first symbol.
    ("pipe", lambda: Unseekable(DATA), {"macro_segment_count": False}, False),
]


@needs_reader
@pytest.mark.parametrize("make,options,counted", [row[1:] for row in SOURCES], ids=[row[0] for row in SOURCES])
def test_sequence_joins_back_whole(tmp_path, make, options, counted):
    names = pdf417.save_sequence(make(), tmp_path / "part-{n:02}.png", ec_level=2, **options)
    assert len(names) >= 3
    assert names == [str(tmp_path / f"part-{n:02}.png") for n in range(1, len(names) + 1)]
    decoded = read_back(names)
    assert [d[0] for d in decoded] == list(range(len(names)))
    # Without the count in every symbol, the reader learns it from the last one's terminator.
    assert [d[1] for d in decoded] == [len(names)] * len(names) if counted else [0] * (len(names) - 1) + [len(names)]
    assert len({d[2] for d in decoded}) == 1
    assert b"".join(d[3] for d in decoded) == DATA


def test_symbols_know_their_place():
    whole = list(pdf417.encode_sequence(DATA, ec_level=2))
    streamed = [(s.index, s.count, s.to_bytes("png")) for s in pdf417.encode_sequence(io.BytesIO(DATA), ec_level=2)]
    # The stream makes the symbols that the whole data makes.
    assert streamed == [(s.index, s.count, s.to_bytes("png")) for s in whole]
    assert [(s.index, s.count) for s in whole] == [(i, len(whole)) for i in range(len(whole))]
    assert whole[-1].details.macro_index == len(whole) - 1
    once = [s.count for s in pdf417.encode_sequence(Unseekable(DATA), macro_segment_count=False)]
    assert set(once) == {None}


def test_a_streamed_symbol_is_lent_until_the_next():
    symbols = pdf417.encode_sequence(io.BytesIO(DATA))
    first = next(symbols)
    assert first.to_bytes("svg").startswith(b"<")
    second = next(symbols)
    with pytest.raises(pdf417.Error, match="lent until the next one"):
        first.save("never.png")
    assert second.index == 1
    symbols.close()  # stops the stream's thread half-way
    with pytest.raises(pdf417.Error):
        second.to_bytes("png")


def test_a_failed_read_is_an_error_and_leaves_no_files(tmp_path):
    with pytest.raises(pdf417.Error) as raised:
        pdf417.save_sequence(FailingAfter(DATA, 2000), tmp_path / "p-{n}.png", macro_segment_count=False)
    assert raised.value.code == ErrorCode.CANNOT_READ
    assert "Input/output error" in str(raised.value)
    assert isinstance(raised.value.__cause__, OSError)
    assert list(tmp_path.iterdir()) == []
    with pytest.raises(pdf417.Error) as raised:
        list(pdf417.encode_sequence(io.StringIO("text mode"), macro_segment_count=False))
    assert "binary mode" in str(raised.value)
    with pytest.raises(pdf417.Error, match="macro_segment_count=False"):
        next(pdf417.encode_sequence(Unseekable(DATA)))


@pytest.mark.parametrize("options", [{}, {"macro": True, "ec_level": 8}], ids=["plain", "macro"])
def test_too_long_for_one_symbol_names_encode_sequence(options):
    with pytest.raises(pdf417.Error) as raised:
        pdf417.encode(b"a" * 2000, **options)
    assert raised.value.code == ErrorCode.DATA_TOO_LONG
    assert "pdf417.encode_sequence" in str(raised.value)
    assert "pdf417_sequence_new" not in str(raised.value) and "macro option" not in str(raised.value)


@pytest.mark.parametrize("pattern,words", [
    ("part.png", "no {n}"),
    ("part-{i}.png", "{i}"),
    ("part-{n.png", "lone '{'"),
], ids=["no-number", "unknown-field", "open-brace"])
def test_bad_patterns(tmp_path, pattern, words):
    with pytest.raises(ValueError, match=words.replace("{", r"\{").replace("(", r"\(")):
        pdf417.save_sequence(DATA, str(tmp_path / pattern))
    assert list(tmp_path.iterdir()) == []


def test_a_30_mb_stream_in_bounded_memory():
    # In a child, whose peak resident size is its own.
    code = """if True:
        import io, resource, pdf417
        class Source(io.RawIOBase):
            def __init__(self): self.left = 30_000_000
            def readable(self): return True
            def seekable(self): return True
            def seek(self, offset, whence=0): self.left = 30_000_000; return 0
            def tell(self): return 30_000_000 - self.left
            def readinto(self, buffer):
                n = min(len(buffer), self.left); buffer[:n] = b"\\x5a" * n; self.left -= n; return n
        before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
        count = sum(1 for s in pdf417.encode_sequence(Source(), ec_level=0))
        print(count, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before)
        """
    result = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=240)
    assert result.returncode == 0, result.stderr
    count, growth_kib = map(int, result.stdout.split())
    assert count > 10_000
    # AddressSanitizer keeps freed memory in quarantine: no bound to see there.
    if "asan" not in os.environ.get("LD_PRELOAD", ""):
        assert growth_kib < 16 * 1024  # of 30 MB read, twice
