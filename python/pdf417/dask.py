# pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
"""Bar codes in bulk on Dask: a bag or dataframe of messages to picture
files, or to a column of picture bytes, on whatever scheduler is in use
(threads, processes, or a distributed cluster's workers).

>>> import dask.dataframe as dd, pdf417.dask
>>> labels = dd.read_csv("labels.csv")
>>> pdf417.dask.to_files(labels, "out/label-{n:06}.png", column="message", ec_level=5)
10000

Each partition is encoded through one :class:`pdf417.Encoder` made on the
worker from the options, which travel as plain values. Needs Dask (Debian
python3-dask; python3-distributed for a cluster).
"""

from __future__ import annotations

import itertools
import math
import os
from typing import Any, Iterable

try:
    import dask
    import dask.bag
except ImportError:  # pragma: no cover - said when the module is imported
    raise ImportError("pdf417.dask needs Dask (Debian python3-dask, or pip install 'dask[bag,dataframe]')") from None

from . import Encoder, Error, ErrorCode, _pattern_names

__all__ = ["to_bytes", "to_files"]


def _is_frame(collection: Any) -> bool:
    return hasattr(collection, "columns") and hasattr(collection, "map_partitions")


def _is_series(collection: Any) -> bool:
    return hasattr(collection, "dtype") and hasattr(collection, "map_partitions")


def _messages_of(collection: Any, column: str | None) -> Any:
    """The collection of messages: a bag, or a dataframe's series."""
    if isinstance(collection, dask.bag.Bag):
        if column is not None:
            raise TypeError("column names a dataframe's column; a bag is its messages")
        return collection
    if _is_frame(collection):
        if column is None:
            if len(collection.columns) != 1:
                raise TypeError(f"the dataframe has {len(collection.columns)} columns: name the messages' with column=")
            column = collection.columns[0]
        if column not in collection.columns:
            raise KeyError(f"the dataframe has no column {column!r}")
        return collection[column]
    if _is_series(collection):
        return collection
    raise TypeError(f"a Dask bag, dataframe or series of messages, not {type(collection).__name__}")


def _message(value: object, number: int, encoding: str) -> bytes:
    if isinstance(value, bytes):
        return value
    if isinstance(value, str):
        return value.encode(encoding)
    if isinstance(value, (bytearray, memoryview)):
        return bytes(value)
    if value is None or (isinstance(value, float) and math.isnan(value)):
        raise Error(ErrorCode.EMPTY_DATA, f"message {number:,} is missing")
    raise TypeError(f"message {number:,} is a {type(value).__name__}, not bytes or str")


def _values(partition: Any) -> Iterable[object]:
    return partition.tolist() if hasattr(partition, "tolist") else partition


def _length(partition: Any) -> int:
    return len(partition) if hasattr(partition, "__len__") else sum(1 for _ in partition)


def _write_partition(messages: Any, names: Any, first: int, pattern: str, with_name: bool, file_format: str | None,
                     encoding: str, options: dict[str, Any]) -> int:
    name_of = _pattern_names(pattern, with_name=with_name)
    encoder = Encoder(**options)
    written = 0
    name_values = _values(names) if names is not None else itertools.repeat(None)
    for number, value, name in zip(itertools.count(first), _values(messages), name_values):
        path = name_of(number, None if name is None else _safe_name(name, number))
        try:
            encoder.encode(_message(value, number, encoding)).save(path, file_format)
        except Error as error:
            # Which of the million failed, in the library's words.
            raise type(error)(error.code, f"message {number:,} ({path}): {error.detail}") from None
        written += 1
    return written


def _safe_name(value: object, number: int) -> str:
    text = value if isinstance(value, str) else str(value)
    if text in ("", ".", "..") or "/" in text or "\0" in text:
        raise Error(ErrorCode.INVALID_ARGUMENT,
                    f"message {number:,} is named {text!r}, which is no file name (no '/', not empty, '.' or '..')")
    return text


def _survey(messages: Any, names: Any) -> tuple[int, list[str] | None]:
    return _length(messages), None if names is None else [str(name) for name in _values(names)]


def _partitions(collection: Any) -> list[Any]:
    return list(collection.to_delayed())


def to_files(collection: Any, pattern: str | os.PathLike[str], *, column: str | None = None,
             names: str | None = None, format: str | None = None, encoding: str = "utf-8",
             **options: Any) -> int:
    """Encodes every message of ``collection`` (a Dask bag of bytes or text,
    or a dataframe with the messages in ``column``) into a file named from
    ``pattern``, and returns how many it wrote.

    The pattern's ``{n}`` (or ``{n:06}``, zero-padded) numbers the messages
    from 1 in the collection's order; with ``names``, a column of the
    dataframe, ``{name}`` is that row's value, a file name without '/'; a
    name that is none, and two rows of one name, are refused before anything
    is written. The files
    are written by the workers, so the pattern names a place that each of
    them reaches (on a cluster, a shared file system). ``format`` is that of
    the extension unless given; the options are :func:`pdf417.encode`'s.
    A message that cannot be encoded or written stops the run with the
    message's number; the files written before it stay.
    """
    pattern = os.fspath(pattern)
    _pattern_names(pattern, with_name=names is not None)  # refused here, not on a worker
    messages = _messages_of(collection, column)
    name_column = None
    if names is not None:
        if not _is_frame(collection) or names not in collection.columns:
            raise KeyError(f"names={names!r} is no column of the dataframe")
        name_column = collection[names]
    Encoder(**options)  # bad options refused here, once
    parts = _partitions(messages)
    name_parts = _partitions(name_column) if name_column is not None else [None] * len(parts)
    # A first pass over the partitions (through delayed calls, which every
    # scheduler runs alike): their lengths, for {n} to follow the
    # collection's order, and the names, none of which may come twice.
    surveys = dask.compute(*[dask.delayed(_survey)(part, names_part) for part, names_part in zip(parts, name_parts)])
    if name_column is not None:
        seen: set[str] = set()
        numbers = itertools.count(1)
        for _, part_names in surveys:
            for name, number in zip(part_names, numbers):
                _safe_name(name, number)
                if name in seen:
                    raise Error(ErrorCode.INVALID_ARGUMENT,
                                f"the column {names!r} names the file {name!r} twice: each row needs a name of its own")
                seen.add(name)
    firsts = list(itertools.accumulate((length for length, _ in surveys), initial=1))
    tasks = [dask.delayed(_write_partition)(part, names_part, first, pattern, names is not None, format, encoding,
                                            options)
             for part, names_part, first in zip(parts, name_parts, firsts)]
    return int(sum(dask.compute(*tasks)))


def _pictures(messages: Any, file_format: str, encoding: str, options: dict[str, Any]) -> list[bytes]:
    encoder = Encoder(**options)
    return [encoder.encode(_message(value, number, encoding)).to_bytes(file_format)
            for number, value in enumerate(_values(messages), 1)]


def _picture_series(messages: Any, file_format: str, encoding: str, options: dict[str, Any]) -> Any:
    import pandas

    return pandas.Series(_pictures(messages, file_format, encoding, options), index=messages.index,
                         name="picture", dtype=object)


def to_bytes(collection: Any, format: str = "png", *, column: str | None = None, encoding: str = "utf-8",
             **options: Any) -> Any:
    """The pictures of the messages as bytes, lazily: a bag of bytes for a
    bag, or for a dataframe a series named "picture" on the same index, to
    add as a column (``df.assign(picture=...)``) and store, in Parquet for
    instance."""
    messages = _messages_of(collection, column)
    Encoder(**options)
    if isinstance(messages, dask.bag.Bag):
        return messages.map_partitions(_pictures, format, encoding, options)
    return messages.map_partitions(_picture_series, format, encoding, options, meta=("picture", object))
