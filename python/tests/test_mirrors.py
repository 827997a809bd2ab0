# pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
"""What the package copies from the C header, held to the header itself and
to the library: a change on either side that the other misses fails here."""
import ctypes
import dataclasses
import os
import re
import shutil
import subprocess

import pytest

import pdf417
from pdf417 import _native
from conftest import PACKAGE_ROOT

HEADER = os.environ.get("PDF417_HEADER") or str(PACKAGE_ROOT.parent / "include" / "pdf417" / "pdf417.h")
C_TYPES = {"int": ctypes.c_int, "double": ctypes.c_double, "size_t": ctypes.c_size_t, "const char*": ctypes.c_char_p,
           "unsigned": ctypes.c_uint, "long": ctypes.c_long}


@pytest.fixture(scope="module")
def header():
    if not os.path.exists(HEADER):
        pytest.skip(f"no C header at {HEADER}")
    text = open(HEADER, encoding="utf-8").read()
    return re.sub(r"/\*.*?\*/", "", text, flags=re.DOTALL)


def test_error_codes_are_the_headers(header):
    enum = re.search(r"enum pdf417_error \{(.*?)\};", header, re.DOTALL)[1]
    codes = {name: int(value) for name, value in re.findall(r"PDF417_ERROR_(\w+)\s*=\s*(\d+)", enum)}
    assert codes and {code.name: code.value for code in pdf417.ErrorCode} == codes


def test_max_data_is_the_headers(header):
    assert pdf417.MAX_DATA == int(re.search(r"#define PDF417_MAX_DATA (\d+)", header)[1])


def test_details_record_is_the_headers_struct(header):
    body = re.search(r"typedef struct pdf417_details \{(.*?)\} pdf417_details;", header, re.DOTALL)[1]
    fields = []
    for declaration in filter(None, (d.strip() for d in body.split(";"))):
        declared = re.fullmatch(r"(.+?)\s*(\**)\s*(\w+)", " ".join(declaration.split()))
        c_type = declared[1] + declared[2]
        assert c_type in C_TYPES, f"no ctypes type for {c_type!r}: add it here and to DetailsRecord"
        fields.append((declared[3], C_TYPES[c_type]))
    assert _native.DetailsRecord._fields_ == fields
    assert ctypes.sizeof(_native.DetailsRecord) == ctypes.sizeof(type("Record", (ctypes.Structure,),
                                                                      {"_fields_": fields}))
    # And every field of it reaches Python, under the same name.
    assert [f.name for f in dataclasses.fields(pdf417.Details) if f.name != "size"] == \
           [name for name, _ in fields if name != "size"]


def test_the_library_name_is_its_soname():
    readelf = shutil.which("readelf")
    if not readelf:
        pytest.skip("no readelf")
    dynamic = subprocess.run([readelf, "-d", pdf417.library_path], capture_output=True, text=True, check=True).stdout
    assert f"Library soname: [{_native._SONAME}]" in dynamic
    # A wheel carries this one file: it may need only what every system has
    # (and, in a sanitized build, the sanitizers' runtimes).
    needed = set(re.findall(r"\(NEEDED\)\s+Shared library: \[([^]]+)\]", dynamic))
    foreign = [name for name in needed
               if not re.fullmatch(r"lib(c|m|stdc\+\+|gcc_s|asan|ubsan|tsan)\.so\.\d+|ld-linux[\w.-]*", name)]
    assert needed and not foreign, foreign


def test_options_typeddict_is_the_catalogue():
    name_of = _native._cdll.pdf417_option_name
    name_of.restype, name_of.argtypes = ctypes.c_char_p, [ctypes.c_int]
    catalogue = []
    while (name := name_of(len(catalogue))) is not None:
        catalogue.append(name.decode())
    assert catalogue
    listed = [keyword.replace("_", "-") for keyword in pdf417.Options.__annotations__]
    assert sorted(listed) == sorted(catalogue)


def test_the_version_is_the_projects():
    cmake = PACKAGE_ROOT.parent / "CMakeLists.txt"
    if not cmake.exists():
        pytest.skip("no CMakeLists.txt beside the package")
    assert pdf417.__version__ == re.search(r"project\(pdf417 VERSION ([0-9.]+)", cmake.read_text())[1]
    # The library says its own from this release on.
    if hasattr(_native._cdll, "pdf417_version"):
        version = _native._cdll.pdf417_version
        version.restype, version.argtypes = ctypes.c_char_p, []
        assert version().decode() == pdf417.__version__
