# pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
import io
import os
import sys
from pathlib import Path

import pytest
import zxingcpp
from PIL import Image

PACKAGE_ROOT = Path(__file__).resolve().parent.parent
if str(PACKAGE_ROOT) not in sys.path:
    sys.path.insert(0, str(PACKAGE_ROOT))

import pdf417  # noqa: E402  (after the path above)


def decode(picture):
    """The bytes that zxing-cpp reads from a picture (a PIL image, or PNG or
    BMP bytes), or None. Call it from one thread only: zxingcpp 1.4 can hang
    when two threads decode at once."""
    if isinstance(picture, (bytes, bytearray)):
        picture = Image.open(io.BytesIO(picture))
    results = zxingcpp.read_barcodes(picture.convert("L"), formats=zxingcpp.BarcodeFormat.PDF417)
    return results[0].bytes if results else None


@pytest.fixture
def child_env():
    """The environment for a child interpreter that imports the package from
    this tree."""
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join(filter(None, [str(PACKAGE_ROOT), env.get("PYTHONPATH")]))
    env["PYTHONDONTWRITEBYTECODE"] = "1"
    # The library this process loaded, by a path that holds in any folder.
    env["PDF417_LIBRARY"] = pdf417.library_path
    return env
