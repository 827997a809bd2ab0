#!/usr/bin/env python3
# pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
"""A 200-byte message to PNG bytes in Python: this package against zxing-cpp's
writer (zxingcpp.write_barcode, then Pillow for the PNG), with the same
message, error-correction level and picture size, in one run.

    PDF417_LIBRARY=build/default/src/libpdf417.so python3 bench/python_bench.py

Prints the median time of each way per picture and the ratio, then the
pictures a second from 1 thread and from --threads threads sharing one
encoder (the GIL is released inside the library).

    python3 bench/python_bench.py --dask 2 --tool build/default/tools/pdf417

instead writes --count 100-byte messages to PNG files with pdf417.dask on a
local Dask cluster of that many worker processes (one thread each), and the
same lines with the tool's --batch at -j 1 and -j WORKERS, in a folder on
/dev/shm: files a second in all and per worker.
"""

from __future__ import annotations

import argparse
import io
import statistics
import sys
import os
import threading
import time
import timeit
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "python"))

import pdf417  # noqa: E402
import zxingcpp  # noqa: E402
from PIL import Image  # noqa: E402

EC_LEVEL = 4


def message(length: int) -> str:
    # Printable ASCII of every kind: zxing-cpp's writer takes text only.
    return "".join(chr(33 + (i * 7) % 94) for i in range(length))


def zxing_png(text: str, width: int, height: int) -> bytes:
    pixels = zxingcpp.write_barcode(zxingcpp.BarcodeFormat.PDF417, text, width, height, ec_level=EC_LEVEL)
    out = io.BytesIO()
    Image.fromarray(pixels).save(out, "PNG")
    return out.getvalue()


def median_microseconds(call, repeats: int) -> float:
    timer = timeit.Timer(call)
    number, _ = timer.autorange()
    return statistics.median(t / number for t in timer.repeat(repeats, number)) * 1e6


def dask_against_batch(workers: int, count: int, tool: str | None) -> int:
    import shutil
    import subprocess
    import tempfile

    import dask.bag
    import distributed

    import pdf417.dask

    lines = [message(100)[:90] + f"{i:010d}" for i in range(count)]
    base = "/dev/shm" if os.path.isdir("/dev/shm") else None
    with tempfile.TemporaryDirectory(dir=base) as work:
        source = Path(work) / "lines.txt"
        source.write_text("\n".join(lines) + "\n", encoding="ascii")

        def fresh(name: str) -> Path:
            out = Path(work) / name
            shutil.rmtree(out, ignore_errors=True)
            out.mkdir()
            return out

        results = []
        with distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                      dashboard_address=None) as cluster, distributed.Client(cluster):
            bag = dask.bag.read_text(str(source), blocksize=256_000).map(str.rstrip)
            out = fresh("dask")
            began = time.perf_counter()
            written = pdf417.dask.to_files(bag, str(out / "{n:06}.png"), ec_level=EC_LEVEL)
            seconds = time.perf_counter() - began
            assert written == count
            results.append((f"pdf417.dask.to_files, {workers} workers", seconds, workers))
        if tool:
            for jobs in sorted({1, workers}):
                out = fresh(f"batch-{jobs}")
                began = time.perf_counter()
                subprocess.run([tool, "--batch", str(source), "-o", str(out / "{n:06}.png"), "-j", str(jobs), "-q",
                                "--ec-level", str(EC_LEVEL)], check=True)
                results.append((f"pdf417 --batch -j {jobs}", time.perf_counter() - began, jobs))
    print(f"{count:,} messages of 100 bytes to PNG files, error-correction level {EC_LEVEL}")
    print(f"{'way':<36} {'s':>7} {'files/s':>9} {'per worker':>11}")
    for name, seconds, jobs in results:
        print(f"{name:<36} {seconds:7.2f} {count / seconds:9,.0f} {count / seconds / jobs:11,.0f}")
    return 0


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--length", type=int, default=200, help="message length in bytes (200)")
    parser.add_argument("--repeats", type=int, default=7, help="timed repetitions (7)")
    parser.add_argument("--threads", type=int, default=min(8, os.cpu_count() or 1),
                        help="threads for the scaling figure (8, or the cores)")
    parser.add_argument("--dask", type=int, metavar="WORKERS", help="pdf417.dask on a local cluster instead")
    parser.add_argument("--count", type=int, default=100_000, help="messages for --dask (100,000)")
    parser.add_argument("--tool", help="the pdf417 tool, for --batch beside --dask")
    arguments = parser.parse_args()
    if arguments.dask:
        return dask_against_batch(arguments.dask, arguments.count, arguments.tool)

    text = message(arguments.length)
    data = text.encode("ascii")
    # zxing-cpp settles its own picture size below the one asked for; ours is
    # then asked for exactly that size, with the fewest columns that fit it.
    width, height = Image.open(io.BytesIO(zxing_png(text, 800, 600))).size
    for columns in range(1, 31):
        try:
            encoder = pdf417.Encoder(ec_level=EC_LEVEL, columns=columns, size=(width, height),
                                     compaction="byte")
            symbol = encoder.encode(data)
            break
        except pdf417.Error:
            continue
    else:
        raise SystemExit(f"no symbol of ours fits {width} x {height}")

    ours_png = symbol.to_bytes("png")
    assert Image.open(io.BytesIO(ours_png)).size == (width, height)
    for png in (ours_png, zxing_png(text, 800, 600)):
        read = zxingcpp.read_barcodes(Image.open(io.BytesIO(png)).convert("L"))
        assert read and read[0].bytes == data, "a picture that does not decode is no result"

    ours = median_microseconds(lambda: encoder.encode(data).to_bytes("png"), arguments.repeats)
    ours_keywords = median_microseconds(
        lambda: pdf417.encode(data, ec_level=EC_LEVEL, columns=columns, size=(width, height),
                              compaction="byte").to_bytes("png"), arguments.repeats)
    zxing = median_microseconds(lambda: zxing_png(text, 800, 600), arguments.repeats)
    zxing_matrix = median_microseconds(
        lambda: zxingcpp.write_barcode(zxingcpp.BarcodeFormat.PDF417, text, 800, 600, ec_level=EC_LEVEL),
        arguments.repeats)

    print(f"{arguments.length}-byte message, error-correction level {EC_LEVEL}, "
          f"{width} x {height} pixels; ours {symbol.rows} rows x {symbol.columns} columns")
    print(f"{'way':<44} {'µs':>9} {'vs ours':>8}")
    rows = [
        ("ours: Encoder.encode(...).to_bytes('png')", ours),
        ("ours: pdf417.encode(..., **options) to PNG", ours_keywords),
        ("zxing-cpp: write_barcode, Pillow PNG", zxing),
        ("zxing-cpp: write_barcode alone (no PNG)", zxing_matrix),
    ]
    for name, micros in rows:
        print(f"{name:<44} {micros:9.1f} {micros / ours:8.1f}")
    print(f"speed-up against zxing-cpp to PNG: {zxing / ours_keywords:.1f} x with keywords, "
          f"{zxing / ours:.1f} x with an Encoder")

    def pictures_per_second(threads: int, each: int = 500) -> float:
        start = threading.Barrier(threads + 1)

        def work() -> None:
            start.wait()
            for _ in range(each):
                encoder.encode(data).to_bytes("png")

        workers = [threading.Thread(target=work) for _ in range(threads)]
        for worker in workers:
            worker.start()
        start.wait()
        began = time.perf_counter()
        for worker in workers:
            worker.join()
        return threads * each / (time.perf_counter() - began)

    counts = sorted({1, 2, 4, arguments.threads})
    rates = {count: pictures_per_second(count) for count in counts}
    print("pictures a second, threads sharing one encoder: " + ", ".join(
        f"{rates[count]:,.0f} from {count} ({rates[count] / rates[1]:.1f} x)" for count in counts))
    return 0


if __name__ == "__main__":
    sys.exit(main())
