# pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
"""Bulk encoding on Dask: files numbered in the collection's order or named
from a column, and a column of picture bytes."""
import csv

import pytest

dask = pytest.importorskip("dask")
distributed = pytest.importorskip("distributed")
import dask.bag as db  # noqa: E402
import dask.dataframe as dd  # noqa: E402
import pandas  # noqa: E402

import pdf417  # noqa: E402
import pdf417.dask  # noqa: E402
from conftest import decode  # noqa: E402

RECORDS = 10_000


def record(i):
    return f"TICKET {i:05d};seat {i % 97};é"


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(n_workers=2, threads_per_worker=2, processes=False, dashboard_address=None) as cluster:
        with distributed.Client(cluster) as client:
            yield client


def test_ten_thousand_records_from_csv_to_png_on_a_cluster(client, tmp_path):
    source = tmp_path / "records.csv"
    with open(source, "w", newline="", encoding="utf-8") as file:
        writer = csv.writer(file)
        writer.writerow(["id", "message"])
        writer.writerows((i, record(i)) for i in range(1, RECORDS + 1))
    frame = dd.read_csv(source, blocksize=64_000)
    assert frame.npartitions > 2
    out = tmp_path / "out"
    out.mkdir()
    written = pdf417.dask.to_files(frame, out / "label-{n:05}.png", column="message", ec_level=4)
    assert written == RECORDS
    assert len(list(out.iterdir())) == RECORDS
    # {n} is the record's place in the file, across partitions: decode a
    # sample, from this thread only.
    for n in (1, 2, 1234, 5000, 7777, RECORDS - 1, RECORDS):
        assert decode((out / f"label-{n:05}.png").read_bytes()) == record(n).encode()


def test_names_from_a_column_and_duplicates_refused(tmp_path):
    frame = dd.from_pandas(pandas.DataFrame({"message": ["a", "b", "c"], "id": ["x", "y", "z"]}), npartitions=2)
    assert pdf417.dask.to_files(frame, tmp_path / "{name}.png", column="message", names="id") == 3
    assert decode((tmp_path / "z.png").read_bytes()) == b"c"
    twice = dd.from_pandas(pandas.DataFrame({"message": ["a", "b"], "id": ["x", "x"]}), npartitions=2)
    with pytest.raises(pdf417.Error, match="twice"):
        pdf417.dask.to_files(twice, tmp_path / "dup-{name}.png", column="message", names="id")
    escaping = dd.from_pandas(pandas.DataFrame({"message": ["a", "b"], "id": ["fine", "../up"]}), npartitions=2)
    with pytest.raises(pdf417.Error, match="no file name"):
        pdf417.dask.to_files(escaping, tmp_path / "{name}.png", column="message", names="id")
    assert sorted(p.name for p in tmp_path.iterdir()) == ["x.png", "y.png", "z.png"]


def test_a_bag_and_a_column_of_picture_bytes():
    bag = db.from_sequence([b"one", "two", b"\x00three"], npartitions=2)
    assert [decode(p) for p in pdf417.dask.to_bytes(bag, "png", ec_level=3).compute()] == [b"one", b"two",
                                                                                        b"\x00three"]
    frame = dd.from_pandas(pandas.DataFrame({"message": ["p", "q", "r", "s"]}), npartitions=3)
    pictures = frame.assign(picture=pdf417.dask.to_bytes(frame, "bmp")).compute()
    assert [decode(p) for p in pictures["picture"]] == [b"p", b"q", b"r", b"s"]


@pytest.mark.parametrize("call,error", [
    (lambda d: pdf417.dask.to_files(db.from_sequence([b"x"]), d / "fixed.png"), ValueError),
    (lambda d: pdf417.dask.to_files(db.from_sequence([b"x"]), d / "{n}.png", ec_level=9), pdf417.Error),
    (lambda d: pdf417.dask.to_files(db.from_sequence([b"x", None]), d / "{n}.png"), pdf417.Error),
    (lambda d: pdf417.dask.to_files([b"x"], d / "{n}.png"), TypeError),
], ids=["no-number", "bad-option", "missing-message", "no-collection"])
def test_errors(tmp_path, call, error):
    with pytest.raises(error):
        call(tmp_path)
