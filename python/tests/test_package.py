# pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
"""The wheel carries its library and works where no other libpdf417 is."""
import os
import re
import shutil
import subprocess
import sys
import zipfile

import pdf417
from conftest import PACKAGE_ROOT

PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable


def clean_env(**more):
    """No library named, no library path, no pip configuration or network
    (a sanitizer's runtime in LD_PRELOAD stays: a sanitized library needs it)."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("PDF417_LIBRARY", "LD_LIBRARY_PATH", "PYTHONPATH") and not k.startswith("PIP_")}
    env.update(PIP_NO_INDEX="1", PIP_DISABLE_PIP_VERSION_CHECK="1", PYTHONDONTWRITEBYTECODE="1", **more)
    return env


def test_the_wheel_installs_into_a_fresh_venv_and_draws(tmp_path):
    # A copy of the package and the file that holds the version: the library
    # itself is the one already built (the CMake build of it is the slow part,
    # and the same either way).
    source = tmp_path / "source"
    shutil.copytree(PACKAGE_ROOT, source / "python",
                    ignore=shutil.ignore_patterns("__pycache__", "build", "*.egg-info", "tests"))
    shutil.copy(PACKAGE_ROOT.parent / "CMakeLists.txt", source)
    dist = tmp_path / "dist"
    built = subprocess.run(
        [PYTHON, "-m", "pip", "wheel", "--no-build-isolation", "--no-deps", "--no-cache-dir", str(source / "python"),
         "-w", str(dist)],
        env=clean_env(PDF417_WHEEL_LIBRARY=pdf417.library_path), capture_output=True, text=True, timeout=240,
        cwd=tmp_path)
    assert built.returncode == 0, built.stdout + built.stderr
    (wheel,) = dist.glob("*.whl")
    version = re.search(r"project\(pdf417 VERSION ([0-9.]+)", (source / "CMakeLists.txt").read_text())[1]
    assert wheel.name == f"libpdf417-{version}-py3-none-linux_{os.uname().machine}.whl"
    assert "pdf417/libpdf417.so.1" in zipfile.ZipFile(wheel).namelist()

    venv = tmp_path / "venv"
    subprocess.run([PYTHON, "-m", "venv", "--without-pip", "--system-site-packages", str(venv)], check=True,
                   timeout=120)
    python = str(venv / "bin" / "python")
    installed = subprocess.run([python, "-m", "pip", "install", "--no-deps", str(wheel)], env=clean_env(),
                               capture_output=True, text=True, timeout=240, cwd=tmp_path)
    assert installed.returncode == 0, installed.stdout + installed.stderr
    check = subprocess.run([python, "-c", """if True:
        import io, zxingcpp, pdf417
        from PIL import Image
        print(pdf417.library_path)
        print(pdf417.__version__)
        picture = Image.open(io.BytesIO(pdf417.encode(b'from the wheel').to_bytes('png'))).convert('L')
        print(zxingcpp.read_barcodes(picture, formats=zxingcpp.BarcodeFormat.PDF417)[0].text)
        """], env=clean_env(), capture_output=True, text=True, timeout=60, cwd=tmp_path)
    assert check.returncode == 0, check.stderr
    library, package_version, text = check.stdout.splitlines()
    assert library.startswith(str(venv)) and library.endswith("pdf417/libpdf417.so.1")
    assert (package_version, text) == (version, "from the wheel")


def test_without_the_sources_or_a_library_the_build_says_why(tmp_path):
    source = tmp_path / "python"
    shutil.copytree(PACKAGE_ROOT, source, ignore=shutil.ignore_patterns("__pycache__", "build", "*.egg-info", "tests"))
    built = subprocess.run(
        [PYTHON, "-m", "pip", "wheel", "--no-build-isolation", "--no-deps", "--no-cache-dir", str(source),
         "-w", str(tmp_path / "dist")], env=clean_env(), capture_output=True, text=True, timeout=240, cwd=tmp_path)
    assert built.returncode != 0
    assert "PDF417_WHEEL_LIBRARY" in built.stdout + built.stderr
