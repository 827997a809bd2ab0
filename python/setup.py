# pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
"""Builds the wheel: the package with the libpdf417 it loads first.

The library is built from the sources around this folder with CMake (the
library only: no tests, no tool), or taken ready-made from
PDF417_WHEEL_LIBRARY (the path of a built libpdf417.so.1), and goes into the
package folder beside __init__.py. The wheel is then tagged for the platform,
but for any Python 3: ctypes loads the library, nothing is compiled against
the interpreter.
"""

from __future__ import annotations

import os
import re
import shutil
import subprocess
from pathlib import Path

from setuptools import Distribution, setup
from setuptools.command.build_py import build_py

try:
    from setuptools.command.bdist_wheel import bdist_wheel
except ImportError:  # setuptools before 70 has it from wheel
    from wheel.bdist_wheel import bdist_wheel

HERE = Path(__file__).resolve().parent
SOURCE = HERE.parent
SONAME = "libpdf417.so.1"


def _version() -> str:
    """The version of CMakeLists.txt's project(), which is the library's."""
    try:
        text = (SOURCE / "CMakeLists.txt").read_text(encoding="utf-8")
    except OSError:
        text = ""
    found = re.search(r"project\(\s*pdf417\s+VERSION\s+([0-9.]+)", text)
    if found:
        return found.group(1)
    # A copy of this folder alone: the version of the library it is to carry.
    given = os.environ.get("PDF417_WHEEL_LIBRARY")
    if not given or not os.path.isfile(given):
        raise SystemExit("no CMakeLists.txt beside this folder to build libpdf417 from: build from the source "
                         "tree, or set PDF417_WHEEL_LIBRARY to a built libpdf417.so.1")
    import ctypes
    version = ctypes.CDLL(given).pdf417_version
    version.restype = ctypes.c_char_p
    return version().decode("ascii")


class BuildWithLibrary(build_py):
    """build_py, and then libpdf417 into the package."""

    def run(self) -> None:
        super().run()
        library = self._library()
        target = Path(self.build_lib) / "pdf417" / SONAME
        target.parent.mkdir(parents=True, exist_ok=True)
        # The file itself, not the link chain: a wheel holds no symbolic links.
        shutil.copyfile(os.path.realpath(library), target)
        os.chmod(target, 0o755)

    def _library(self) -> str:
        given = os.environ.get("PDF417_WHEEL_LIBRARY")
        if given:
            if not os.path.isfile(given):
                raise SystemExit(f"PDF417_WHEEL_LIBRARY names {given}, which is no file")
            return given
        if not (SOURCE / "src" / "CMakeLists.txt").is_file():
            raise SystemExit(
                f"the library's sources are not around {HERE}: build the wheel from the source tree, "
                "or set PDF417_WHEEL_LIBRARY to a built libpdf417.so.1")
        cmake = shutil.which("cmake")
        if not cmake:
            raise SystemExit("building the wheel needs CMake 3.25 or later (Debian: cmake)")
        build = Path(self.get_finalized_command("build").build_temp).resolve() / "libpdf417"
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "4")
        subprocess.run([cmake, "-S", str(SOURCE), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                        "-DPDF417_BUILD_TESTS=OFF", "-DPDF417_BUILD_TOOL=OFF",
                        "-DPDF417_INSTALL_PYTHON=OFF"], check=True)
        subprocess.run([cmake, "--build", str(build), "--target", "pdf417", "-j", jobs], check=True)
        found = sorted(build.rglob(SONAME))
        if not found:
            raise SystemExit(f"the CMake build made no {SONAME}")
        return str(found[0])


class WithLibrary(Distribution):
    """A distribution with a native library: platlib, not purelib."""

    def has_ext_modules(self) -> bool:
        return True


class PlatformWheel(bdist_wheel):
    """A wheel for this platform and any Python 3."""

    def get_tag(self) -> tuple[str, str, str]:
        _, _, platform = super().get_tag()
        return "py3", "none", platform


setup(version=_version(), distclass=WithLibrary, cmdclass={"build_py": BuildWithLibrary, "bdist_wheel": PlatformWheel})
