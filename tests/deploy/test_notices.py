"""THIRD-PARTY-NOTICES.txt carries every licence text whole: each one equals,
line for line, the text in the copyright file of the Debian package the
library was built from, as installed on this build machine. A text cut short
or rewrapped is not found whole and fails."""

import os
import re

import pytest

NOTICES = os.path.join(os.environ["TELM_SOURCE_DIR"], "THIRD-PARTY-NOTICES.txt")


def copyright_file(package):
    return f"/usr/share/doc/{package}/copyright"


def licence_paragraph(package, name):
    """The text of the licence `name` in a machine-readable (DEP-5) copyright
    file: the lines after its `License:` line, less their one-space indent,
    with a lone "." as an empty line. The first such field with a text wins."""
    with open(copyright_file(package), encoding="utf-8") as f:
        lines = f.read().split("\n")
    for at, line in enumerate(lines):
        field = re.match(r"^License:\s*(.+?)\s*$", line)
        if not field or field.group(1) != name:
            continue
        text = []
        for body in lines[at + 1:]:
            if not body.startswith((" ", "\t")):
                break
            body = body[1:] if body.startswith(" ") else body
            text.append("" if body.strip() == "." else body.rstrip())
        if text:
            return text
    raise AssertionError(f"no text for License: {name} in {copyright_file(package)}")


def free_text(package, first, last):
    """The lines from `first` to `last` of a copyright file in free form."""
    with open(copyright_file(package), encoding="utf-8") as f:
        lines = f.read().split("\n")
    start = lines.index(first)
    return lines[start:lines.index(last, start) + 1]


def from_line(lines, first):
    """lines from first on, less trailing empty lines."""
    kept = lines[lines.index(first):]
    while kept and not kept[-1]:
        kept.pop()
    return kept


# One row per licence text in the notices: where Debian keeps it.
LICENCES = {
    "gcc-runtime-exception": lambda: free_text(
        "gcc-mingw-w64-x86-64-posix", "GCC RUNTIME LIBRARY EXCEPTION",
        "requirements of the license of GCC."),
    "mingw-w64 ZPL-2.1": lambda: licence_paragraph("mingw-w64-x86-64-dev", "ZPL-2.1"),
    "mingw-w64 public-domain": lambda: licence_paragraph("mingw-w64-x86-64-dev",
                                                         "public-domain"),
    "mingw-w64 Lucent": lambda: licence_paragraph("mingw-w64-x86-64-dev", "Lucent"),
    "mingw-w64 David-Gay": lambda: licence_paragraph("mingw-w64-x86-64-dev", "David-Gay"),
    "fast_float Expat": lambda: licence_paragraph("libfast-float-dev", "Expat"),
    "NSIS Zlib": lambda: licence_paragraph("nsis-common", "Zlib"),
    "NSIS LZMA exception": lambda: from_line(
        licence_paragraph("nsis-common", "lzma-cpl-exception"),
        "Special exception for LZMA compression module"),
}


def holds_in_order(lines, wanted):
    """True when wanted appears in lines as one unbroken run."""
    return any(lines[at:at + len(wanted)] == wanted
               for at in range(len(lines) - len(wanted) + 1))


@pytest.mark.parametrize("licence", LICENCES)
def test_licence_text_is_whole(licence):
    wanted = LICENCES[licence]()
    assert len(wanted) > 1
    with open(NOTICES, encoding="utf-8") as f:
        lines = f.read().split("\n")
    assert holds_in_order(lines, wanted), "\n".join(wanted)
