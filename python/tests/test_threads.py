# pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
"""Threads encode and write at once and get what one thread alone gets; the
GIL is let go while the library works. Nothing here decodes: zxingcpp is
not safe from several threads."""
import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor

import pytest

import pdf417

THREADS = 16


def messages():
    return [bytes([i, 0, 255 - i]) + b"thread message %d" % i * (1 + i % 5) for i in range(64)]


def render(message):
    return pdf417.encode(message, ec_level=2 + len(message) % 4, orientation=90 * (len(message) % 4)).to_bytes("png")


def test_threads_encoding_different_messages():
    alone = [render(m) for m in messages()]
    with ThreadPoolExecutor(THREADS) as pool:
        for _ in range(4):
            assert list(pool.map(render, messages())) == alone


def test_threads_sharing_one_encoder_and_one_symbol():
    encoder = pdf417.Encoder(ec_level=5, frame="dashed")
    symbol = encoder.encode(b"shared symbol")
    alone = {fmt: symbol.to_bytes(fmt) for fmt in ("bmp", "png", "svg", "emf")}
    start = threading.Barrier(THREADS)

    def work(index):
        start.wait()
        fmt = list(alone)[index % len(alone)]
        same = all(symbol.to_bytes(fmt) == alone[fmt] for _ in range(20))
        own = encoder.encode(b"shared symbol").to_bytes(fmt) == alone[fmt]
        return same and own

    with ThreadPoolExecutor(THREADS) as pool:
        assert all(pool.map(work, range(THREADS)))


def test_errors_stay_with_their_thread():
    # Failures inside encoding, which runs without the GIL, each with its own
    # particulars: every thread must read its own.
    def fail(index):
        try:
            pdf417.encode(b"\xff" * (1200 + 7 * index))
        except pdf417.Error as error:
            return error.detail
        return None

    alone = [fail(index) for index in range(THREADS)]
    assert len(set(alone)) == THREADS and None not in alone
    start = threading.Barrier(THREADS)

    def fail_together(index):
        start.wait()
        return [fail(index) for _ in range(50)]

    with ThreadPoolExecutor(THREADS) as pool:
        for index, details in enumerate(pool.map(fail_together, range(THREADS))):
            assert details == [alone[index]] * 50


def write_pixels(symbol, _):
    with pdf417._native.Buffer() as buffer:
        symbol._pixels(buffer)


# The calls that take long enough to matter, each of which must let go of
# the GIL.
RELEASING_CALLS = [
    ("encode", lambda symbol, _: pdf417.encode(bytes(range(256)) + bytes(200), ec_level=8)),
    ("write_memory", lambda symbol, _: symbol.to_bytes("bmp")),
    ("write_file", lambda symbol, path: symbol.save(path / "gil.bmp")),
    ("write_pixels", write_pixels),
]


@pytest.fixture(scope="module")
def large_symbol():
    return pdf417.encode(bytes(range(256)) * 4, size=(6000, 4000), ec_level=0)


@pytest.mark.parametrize("call", [row[1] for row in RELEASING_CALLS],
                         ids=[row[0] for row in RELEASING_CALLS])
def test_the_gil_is_released_while_the_library_works(call, large_symbol, tmp_path):
    # With an endless switch interval the interpreter never takes the GIL from
    # a running thread: the counting thread (which lets go at every sleep(0))
    # can move only while this one is inside a call that released it.
    counting = threading.Event()
    stop = threading.Event()
    count = [0]

    def counter():
        counting.set()
        while not stop.is_set():
            count[0] += 1
            time.sleep(0)

    interval = sys.getswitchinterval()
    thread = threading.Thread(target=counter)
    thread.start()
    counting.wait()
    sys.setswitchinterval(1000)
    try:
        # A short call may end before the other thread wakes: try for a while.
        grown = 0
        deadline = time.monotonic() + 3
        while grown == 0 and time.monotonic() < deadline:
            before = count[0]
            call(large_symbol, tmp_path)
            grown = count[0] - before
    finally:
        sys.setswitchinterval(interval)
        stop.set()
        thread.join()
    assert grown > 0


def test_releasing_an_encoder_while_another_thread_encodes(monkeypatch):
    # A release during a call frees the options only once that call is done.
    encoder = pdf417.Encoder(ec_level=3)
    inside, go_on, freed = threading.Event(), threading.Event(), []
    real_encode, real_free = pdf417._native.lib.pdf417_encode, pdf417._native.lib.pdf417_options_free

    def slow_encode(*arguments):
        inside.set()
        go_on.wait(10)
        return real_encode(*arguments)

    monkeypatch.setattr(pdf417._native.lib, "pdf417_encode", slow_encode)
    monkeypatch.setattr(pdf417._native.lib, "pdf417_options_free", lambda h: (freed.append(h), real_free(h)))
    results = []
    worker = threading.Thread(target=lambda: results.append(encoder.encode(b"in flight").to_bytes("png")))
    worker.start()
    assert inside.wait(10)
    handles = 2 if encoder._text_handle else 1  # with a second for text, charset auto
    encoder.__del__()
    assert freed == []
    go_on.set()
    worker.join(10)
    assert len(freed) == handles and results and results[0].startswith(b"\x89PNG")
    with pytest.raises(pdf417.Error, match="released"):
        encoder.encode(b"after")
    encoder.__del__()
    assert len(freed) == handles
