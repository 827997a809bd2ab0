# pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
"""The package installs with pip and no network, typed."""
import shutil
import subprocess
import sys

from conftest import PACKAGE_ROOT


def test_pip_installs_the_package_offline(tmp_path, child_env):
    # From a copy: setuptools builds in the source folder and leaves files there.
    source = tmp_path / "source"
    shutil.copytree(PACKAGE_ROOT, source, ignore=shutil.ignore_patterns("__pycache__", "build", "*.egg-info"))
    target = tmp_path / "site"
    child_env["PIP_NO_INDEX"] = "1"
    child_env["PIP_DISABLE_PIP_VERSION_CHECK"] = "1"
    result = subprocess.run(
        [sys.executable, "-m", "pip", "install", "--no-build-isolation", "--no-deps", "--no-cache-dir",
         "--target", str(target), str(source)],
        env=child_env, capture_output=True, text=True, timeout=240, cwd=tmp_path)
    assert result.returncode == 0, result.stdout + result.stderr
    installed = {p.name for p in (target / "pdf417").iterdir()}
    assert {"__init__.py", "__main__.py", "_native.py", "py.typed"} <= installed
    child_env["PYTHONPATH"] = str(target)
    check = subprocess.run(
        [sys.executable, "-c", "import pdf417; print(pdf417.__file__); pdf417.encode(b'hello').to_bytes('png')"],
        env=child_env, capture_output=True, text=True, timeout=60, cwd=tmp_path)
    assert check.returncode == 0, check.stderr
    assert check.stdout.strip() == str(target / "pdf417" / "__init__.py")
