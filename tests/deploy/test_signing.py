"""Authenticode signing: the other version's packages were built with a
throw-away CA and code-signing certificate (make_other_version.py). The exe,
the 32-bit exe and Uninstall.exe that the setup holds, the setup exe and the
MSI verify against that CA, the uninstaller that the
setup exe writes is signed too (test_nsis_running.py checks it once
installed), a copy of the signed exe with one byte changed fails, and this
tree's packages, made without a certificate, carry no signature, which
`make package` says in its last line, naming the certificate variables."""

import os
import re
import shutil
import subprocess
import sys
import zipfile

import pytest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from deploy import (BUILD_DIR, OTHER, OTHER_DIR, SOURCE_DIR, THIS,  # noqa: E402
                    package_name, read)

CA = os.path.join(OTHER_DIR, "signing", "ca.pem")
SCRATCH = os.path.join(OTHER_DIR, "signing-test")
# What the packaging says when no certificate was given: one line, naming
# both variables that sign (README).
UNSIGNED = re.compile(r"Not signed \(.*\b32-bit\b.*\): set TELM_SIGN_PFX\b.*"
                      r"\bTELM_SIGN_PASSWORD_FILE\b.*")
# What the setup holds and what is signed of it, the 32-bit build's files too.
SIGNED = ["exe", "setup", "msi", "exe32", "uninstall32"]


def verify(path):
    return subprocess.run(["osslsigncode", "verify", "-CAfile", CA, "-in", path],
                          capture_output=True, timeout=120)


@pytest.fixture(scope="module")
def scratch():
    shutil.rmtree(SCRATCH, ignore_errors=True)
    os.makedirs(SCRATCH)
    return SCRATCH


@pytest.mark.parametrize("what", SIGNED)
def test_signed_artefact_verifies(what):
    done = verify(getattr(OTHER, what))
    assert done.returncode == 0, done.stdout.decode() + done.stderr.decode()


def test_packed_exe_is_the_signed_one():
    name = package_name(OTHER.version)
    with zipfile.ZipFile(OTHER.zip) as archive:
        assert archive.read(f"{name}/TelmMedTool.exe") == read(OTHER.exe)


def test_one_byte_changed_fails(scratch):
    data = bytearray(read(OTHER.exe))
    # A byte of the code, well inside the signed part of the file.
    data[0x1000 + 100] ^= 0xFF
    changed = os.path.join(scratch, "changed.exe")
    with open(changed, "wb") as f:
        f.write(data)
    assert verify(changed).returncode != 0


def carries_no_signature(path):
    """True when osslsigncode finds no Authenticode signature in the file
    (it exits non-zero alike for a signature it cannot verify, a missing
    file and an unsigned one, so its words tell them apart). Given a CA, as
    Debian 12's own osslsigncode 2.5 needs before it looks at a file at all."""
    assert os.path.isfile(path), path
    done = verify(path)
    said = done.stdout + done.stderr
    # Its words for an unsigned PE file and an unsigned MSI.
    return b"No signature found" in said or b"MSI file has no signature" in said


@pytest.mark.parametrize("what", SIGNED)
def test_unsigned_without_certificate(what):
    assert carries_no_signature(getattr(THIS, what))
    # The same reading sees the signature of a signed package.
    assert not carries_no_signature(getattr(OTHER, what))


def signing_note(build_dir):
    with open(os.path.join(build_dir, "package-signing.txt"), encoding="utf-8") as f:
        return f.read()


def test_make_package_ends_saying_whether_it_signed():
    done = subprocess.run(["make", "-n", "-s", "-C", SOURCE_DIR, "package", "WIN=" + BUILD_DIR],
                          capture_output=True, timeout=120)
    assert done.returncode == 0, done.stderr.decode()
    commands = done.stdout.decode().strip().splitlines()
    assert commands[-1] == "cat " + os.path.join(BUILD_DIR, "package-signing.txt")


def test_unsigned_packaging_says_so_in_one_line():
    note = signing_note(BUILD_DIR)
    assert note.endswith("\n") and note.count("\n") == 1
    assert UNSIGNED.fullmatch(note.strip()), note


def test_signed_packaging_says_nothing_unsigned():
    note = signing_note(OTHER_DIR)
    assert not UNSIGNED.search(note)
    assert note.startswith("Signed with " + os.path.join(OTHER_DIR, "signing", "signer.pfx")
                           + " (") and "32-bit" in note


def test_kept_uninstaller_is_the_signed_one():
    """The copy of the uninstaller kept for the bill of materials is taken
    after signing: the bytes the setup writes."""
    done = verify(os.path.join(OTHER.ship, os.environ["TELM_UNINSTALL_CORE"]))
    assert done.returncode == 0, done.stdout.decode() + done.stderr.decode()
