# pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
"""Where the package finds libpdf417, and what it says when it cannot."""
import shutil
import subprocess
import sys

import pytest

import pdf417
from conftest import PACKAGE_ROOT

# Run first in the child: no libpdf417 loads, wherever it may be installed.
HIDE_SYSTEM_LIBRARY = """
import ctypes, ctypes.util
real = ctypes.CDLL
class NoPdf417(real):
    def __init__(self, name, *args, **kwargs):
        if name and 'pdf417' in str(name):
            raise OSError(str(name) + ': cannot open shared object file')
        real.__init__(self, name, *args, **kwargs)
ctypes.CDLL = NoPdf417
ctypes.util.find_library = lambda name: None
"""


def run_child(code, env, cwd=None):
    return subprocess.run([sys.executable, "-c", code], env=env, cwd=cwd, capture_output=True,
                          text=True, timeout=60)


def import_error(result):
    assert result.returncode != 0
    last = result.stderr.strip().splitlines()[-1]
    assert last.startswith("ImportError: "), result.stderr
    return last


def test_no_library_anywhere_says_what_to_install(child_env):
    child_env.pop("PDF417_LIBRARY", None)
    message = import_error(run_child(HIDE_SYSTEM_LIBRARY + "import pdf417", child_env))
    assert "libpdf417 not found" in message
    assert "cmake --install" in message and "PDF417_LIBRARY" in message


def test_a_library_named_but_missing(child_env, tmp_path):
    missing = tmp_path / "libpdf417.so.1"
    child_env["PDF417_LIBRARY"] = str(missing)
    message = import_error(run_child("import pdf417", child_env))
    assert str(missing) in message and "cannot be loaded" in message


def test_a_library_without_the_c_api(child_env):
    # Any shared library will do: libm has no pdf417_encode.
    child_env["PDF417_LIBRARY"] = "libm.so.6"
    message = import_error(run_child("import pdf417", child_env))
    assert "without the C API" in message


def test_the_library_beside_the_package_is_found(child_env, tmp_path):
    # A package folder with the library in it, as an install puts them.
    shutil.copytree(PACKAGE_ROOT / "pdf417", tmp_path / "pdf417",
                    ignore=shutil.ignore_patterns("__pycache__"))
    shutil.copy(pdf417.library_path, tmp_path / "pdf417" / "libpdf417.so.1")
    child_env.pop("PDF417_LIBRARY", None)
    child_env["PYTHONPATH"] = str(tmp_path)
    code = HIDE_SYSTEM_LIBRARY.replace("'pdf417' in str(name)", "'pdf417' in str(name) and '/' not in str(name)")
    code += "import pdf417; print(pdf417.library_path); pdf417.encode(b'found').to_bytes('png')"
    result = run_child(code, child_env, cwd=tmp_path)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == str(tmp_path / "pdf417" / "libpdf417.so.1")
