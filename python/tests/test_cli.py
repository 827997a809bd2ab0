# pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
"""python -m pdf417: options, exit statuses and messages."""
import json
import os
import subprocess
import sys

import pytest

from conftest import decode

# Rows: arguments (OUT stands for the output file), standard input, the exit
# status, and words that standard error must hold.
FAILURES = [
    ("bad_ec_level", ["--ec-level", "9", "hi", "-o", "OUT"], b"", 1, ["pdf417: --ec-level: 9 is not"]),
    ("bad_size_short_form", ["-s", "600", "hi", "-o", "OUT"], b"", 1, ["pdf417: --size: 600 is not"]),
    ("unknown_flag", ["--colour", "red", "hi", "-o", "OUT"], b"", 1, ["pdf417:", "--colour"]),
    ("unknown_option_suggests", ["hi", "--outptu", "OUT"], b"", 1,
     ["pdf417: unknown option --outptu; did you mean --output?"]),
    ("unknown_option_hints_at_dashes", ["-o", "OUT", "--zzzzzz"], b"", 1,
     ["unknown option --zzzzzz; a message that starts with '-' goes after --"]),
    ("no_output", ["hi"], b"", 1, ["pdf417:", "-o"]),
    ("two_sources", ["hi", "-i", "OUT", "-o", "OUT"], b"", 1, ["pdf417:", "not both"]),
    ("stdout_without_format", ["hi", "-o", "-"], b"", 1, ["pdf417:", "--format"]),
    ("unknown_format", ["hi", "-o", "OUT", "-f", "gif"], b"", 1, ["pdf417:"]),
    ("does_not_fit_the_size", ["--size", "40x20", "hi", "-o", "OUT"], b"", 2, ["pdf417:"]),
    ("input_past_any_symbol", ["-o", "OUT"], b"7" * 2711, 2, ["pdf417:", "longer than any symbol"]),
    ("unreadable_input", ["-i", "MISSING", "-o", "OUT"], b"", 3, ["pdf417:", "cannot read"]),
    ("unwritable_output", ["hi", "-o", "MISSING/x.png"], b"", 3, ["pdf417:"]),
    ("char_not_in_set", ["--charset", "iso-8859-2", "東京", "-o", "OUT"], b"", 2,
     ["pdf417:", "U+6771", "not in iso-8859-2"]),
    ("verify_without_contrast", ["--verify", "--bar-color", "#f8f8f8", "hi", "-o", "OUT"], b"", 4,
     ["pdf417: verification failed"]),
]


def run_tool(arguments, stdin, env):
    return subprocess.run([sys.executable, "-m", "pdf417", *arguments], input=stdin, env=env,
                          capture_output=True, timeout=60)


@pytest.mark.parametrize("file_format,status", [("png", 1), ("svg", 0)])
def test_a_picture_is_not_sent_to_a_terminal(child_env, file_format, status):
    """Binary would garble the terminal, as the tool refuses it too; SVG is text."""
    import pty
    import threading
    leader, follower = pty.openpty()
    shown = bytearray()

    def drain():  # what the terminal shows, read as it comes so that the writer never waits
        try:
            while chunk := os.read(leader, 65536):
                shown.extend(chunk)
        except OSError:  # the follower closed
            pass

    reader = threading.Thread(target=drain)
    reader.start()
    try:
        result = subprocess.run([sys.executable, "-m", "pdf417", "hi", "-o", "-", "-f", file_format], env=child_env,
                                stdout=follower, stderr=subprocess.PIPE, timeout=60)
    finally:
        os.close(follower)
        reader.join(timeout=10)
        os.close(leader)
    assert result.returncode == status, result.stderr
    assert (b"standard output is a terminal" in result.stderr) == (status == 1)
    assert (b"<svg" in shown) == (status == 0)


@pytest.mark.parametrize("arguments,stdin,status,words", [row[1:] for row in FAILURES],
                         ids=[row[0] for row in FAILURES])
def test_failures(arguments, stdin, status, words, child_env, tmp_path):
    out = tmp_path / "out.png"
    arguments = [a.replace("OUT", str(out)).replace("MISSING", str(tmp_path / "missing")) for a in arguments]
    result = run_tool(arguments, stdin, child_env)
    assert result.returncode == status, result.stderr
    for word in words:
        assert word.encode() in result.stderr
    # A picture that was written stays for the user to see; nothing else is.
    assert out.exists() == (status == 4)


def test_message_argument_to_a_file_with_info(child_env, tmp_path):
    out = tmp_path / "hello.png"
    result = run_tool(["--ec-level", "4", "--columns", "3", "--info=json", "hello", "-o", str(out)], b"", child_env)
    assert result.returncode == 0, result.stderr
    assert decode(out.read_bytes()) == b"hello"
    info = json.loads(result.stdout)
    assert (info["ec_level"], info["columns"], info["ec_codewords"]) == (4, 3, 32)


def test_charset_verifies_the_text(child_env, tmp_path):
    out = tmp_path / "slip.png"
    result = run_tool(["--charset", "iso-8859-2", "--verify", "--info=json", "Plaćanje, Žagreb", "-o", str(out)],
                      b"", child_env)
    assert result.returncode == 0, result.stderr
    info = json.loads(result.stdout)
    assert (info["eci"], info["charset"]) == (4, "iso-8859-2")
    assert decode(out.read_bytes()) == "Plaćanje, Žagreb".encode("iso-8859-2")


def test_standard_input_to_standard_output(child_env):
    data = bytes(range(256))
    result = run_tool(["-i", "-", "-o", "-", "--format", "png", "--compact", "--quiet-zone", "4"], data, child_env)
    assert result.returncode == 0, result.stderr
    assert decode(result.stdout) == data


def test_same_picture_as_the_module(child_env, tmp_path):
    import pdf417

    out = tmp_path / "x.svg"
    arguments = ["--orientation", "90", "--frame", "dashed", "--bar-color", "#102030", "--size", "300x600"]
    assert run_tool([*arguments, "same", "-o", str(out)], b"", child_env).returncode == 0
    expected = pdf417.encode(b"same", orientation=90, frame="dashed", bar_color="#102030", size="300x600")
    assert out.read_bytes() == expected.to_bytes("svg")


def test_short_forms_warnings_and_a_name_without_extension(child_env, tmp_path):
    out = tmp_path / "label"
    arguments = ["-e", "3", "-c", "-x", "0.05", "-r", "4", "--columns", "1", "--verify"]
    result = run_tool([*arguments, "a long enough message " * 10, "-o", str(out)], b"", child_env)
    assert result.returncode == 0, result.stderr
    assert out.read_bytes()[:2] == b"BM"
    assert b"pdf417: warning: columns widened from 1 to" in result.stderr
    assert f"pdf417: warning: {out} has no extension: it is written as BMP".encode() in result.stderr
    quiet = run_tool([*arguments, "-q", "a long enough message " * 10, "-o", str(out)], b"", child_env)
    assert quiet.returncode == 0 and quiet.stderr == b""


TOOL = os.environ.get("PDF417_TOOL")

# --info as the tool gives it (keys, units, decimals), where neither warns.
SAME_AS_THE_TOOL = [
    ("text", ["--info", "--module-width", "3"]),
    ("json", ["--info=json", "--dpi", "300", "-x", "0.0254", "--ec-level", "4"]),
    ("micro", ["--info", "--micro", "--columns", "2"]),
    ("micro_json", ["--info=json", "--micro", "--columns", "3", "--bar-color", "navy", "--svg-units", "mm"]),
    ("micro_charset", ["--info", "--micro", "--charset", "auto", "--eci-for-ascii"]),
    ("micro_verify", ["--info=json", "--micro", "--verify"]),  # no reader for it: said, not failed
    ("every_option_kind", ["--info", "--compact", "--compaction", "text", "--macro-segment-count", "false", "-e",
                           "3", "--charset", "utf-8", "--eci-for-ascii", "--quiet-zone", "4", "--dpi", "200"]),
]


@pytest.mark.skipif(not TOOL, reason="PDF417_TOOL names no tool to compare with")
@pytest.mark.parametrize("arguments", [row[1] for row in SAME_AS_THE_TOOL], ids=[row[0] for row in SAME_AS_THE_TOOL])
def test_info_is_the_tools(child_env, tmp_path, arguments):
    out = str(tmp_path / "same.png")
    ours = run_tool([*arguments, "Hello, info", "-o", out], b"", child_env)
    tools = subprocess.run([TOOL, *arguments, "Hello, info", "-o", out], capture_output=True, timeout=60)
    assert ours.returncode == tools.returncode == 0, ours.stderr + tools.stderr
    assert (ours.stdout, ours.stderr) == (tools.stdout, tools.stderr)


@pytest.mark.parametrize("arguments,warned", [
    ([], False),  # the defaults' rounding of the X dimension is no surprise
    (["--dpi", "200"], True),  # asked for: 0.635 mm printed of 0.700
    (["-x", "0.0254", "--dpi", "300"], False),
], ids=["defaults", "dpi-asked", "exact"])
def test_x_dimension_warning_only_when_asked_for(child_env, tmp_path, arguments, warned):
    result = run_tool([*arguments, "--info=json", "hi", "-o", str(tmp_path / "x.png")], b"", child_env)
    assert result.returncode == 0, result.stderr
    info = json.loads(result.stdout)
    assert bool(info["warnings"]) == warned == (b"X dimension" in result.stderr)


def test_info_json_keeps_a_utf8_name(child_env, tmp_path):
    out = tmp_path / "Grüße.png"
    result = run_tool(["--info=json", "hi", "-o", str(out)], b"", child_env)
    assert result.returncode == 0, result.stderr
    assert json.loads(result.stdout.decode("utf-8"))["file"] == str(out) and out.exists()


def test_a_format_that_contradicts_the_extension_warns(child_env, tmp_path):
    out = tmp_path / "x.png"
    result = run_tool(["hi", "-o", str(out), "-f", "svg"], b"", child_env)
    assert result.returncode == 0 and out.read_bytes().startswith(b"<")
    assert result.stderr == f"pdf417: warning: {out} is written as SVG, as --format asks, not as its name says\n".encode()


# --macro as the tool does it. Rows: arguments (IN is a 5,000-byte file that
# takes five symbols), folders made first, the exit status.
SEQUENCES = [
    ("numbered_with_info", ["-i", "IN", "--macro", "-o", "p-{n:02}.png", "--info"], [], 0),
    ("json_and_warnings", ["-i", "IN", "--macro", "-o", "j{n}.svg", "--info=json", "--dpi", "200"], [], 0),
    ("verified", ["-i", "IN", "--macro", "--verify", "-o", "v{n}.png"], [], 0),
    ("micro_verified", ["-i", "IN", "--macro", "--micro", "--verify", "-o", "m{n:02}.png"], [], 0),
    ("one_symbol_unnumbered", ["--macro", "hello", "-o", "one.bmp", "--info"], [], 0),
    ("one_symbol_to_stdout", ["--macro", "hello", "-o", "-", "-f", "svg", "--info=json"], [], 0),
    ("many_symbols_unnumbered", ["-i", "IN", "--macro", "-o", "all.png"], [], 1),
    # The third file cannot be written: the two before it go too.
    ("a_write_fails", ["-i", "IN", "--macro", "-o", "w{n}.png"], ["w3.png"], 3),
]


@pytest.mark.skipif(not TOOL, reason="PDF417_TOOL names no tool to compare with")
@pytest.mark.parametrize("arguments,folders,status", [row[1:] for row in SEQUENCES], ids=[row[0] for row in SEQUENCES])
def test_a_sequence_is_the_tools(child_env, tmp_path, arguments, folders, status):
    message = tmp_path / "in.bin"
    message.write_bytes(bytes((i * 7919 + i // 13) % 256 for i in range(5000)))
    arguments = [str(message) if a == "IN" else a for a in arguments]

    def run(command):
        work = tmp_path / ("ours" if command is None else "tools")
        work.mkdir()
        for folder in folders:
            (work / folder).mkdir()
        command = command or [sys.executable, "-m", "pdf417"]
        result = subprocess.run([*command, *arguments], env=child_env, cwd=work, capture_output=True, timeout=120)
        files = {p.name: p.read_bytes() for p in sorted(work.iterdir()) if p.is_file()}
        return result.returncode, result.stdout, result.stderr, files

    ours, tools = run(None), run([TOOL])
    assert ours[0] == status, ours[2]
    assert ours == tools
    if status != 0:
        assert not ours[3], "a sequence that stopped left files"
