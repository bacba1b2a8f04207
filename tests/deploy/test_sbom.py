"""The bills of materials that `make package` writes beside the packages, for
this version and the other one, and for this version's 32-bit build (read
from the 32-bit tree's own link maps): an SPDX 2.3 JSON document that lists every
file reaching a ward computer with its SHA-256 as shipped (Uninstall-core.exe,
which the setup writes, included), the components linked into each exe as
the link maps show them, each with the Debian package and version that dpkg
reports on this machine, and NSIS in the setup and the uninstaller; it is
itself listed in SHA256SUMS. A library the maps do not know stops the
document."""

import hashlib
import json
import os
import re
import subprocess
import sys
import zipfile

import pytest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from deploy import (BUILD_DIR, OTHER, SOURCE_DIR, THIS, UNINSTALL_CORE,  # noqa: E402
                    package_name, read)

# Every component that may be linked and the Debian package each is built
# from (the package that holds the library the link takes, or the header
# compiled in), for each of the two builds.
COMPONENTS = {
    "mingw-w64-runtime": "mingw-w64-x86-64-dev",
    "winpthreads": "mingw-w64-x86-64-dev",
    "libstdc++": "g++-mingw-w64-x86-64-posix",
    "libgcc": "gcc-mingw-w64-x86-64-posix",
    "fast_float": "libfast-float-dev",
}
COMPONENTS_I686 = {
    "mingw-w64-runtime": "mingw-w64-i686-dev",
    "winpthreads": "mingw-w64-i686-dev",
    "libstdc++": "g++-mingw-w64-i686-posix",
    "libgcc": "gcc-mingw-w64-i686-posix",
    "fast_float": "libfast-float-dev",
}


class Bom:
    """One bill of materials: its file, the tree whose link maps it was made
    from, the setup and sums it goes with and the files it must list."""

    def __init__(self, packages, name, build, ship, folder, components):
        self.version = packages.version
        self.path = os.path.join(packages.dir, name + ".spdx.json")
        self.build = build
        self.setup = packages.setup
        self.sums = packages.sums
        self.components = components
        self.core = os.path.join(packages.ship, UNINSTALL_CORE)
        self.ship = ship
        self.folder = folder

    def shipped_files(self):
        """{name: bytes} of what reaches a ward computer: the files of the
        portable folder (the same as the installers'), the two uninstallers
        that the setup adds (the installed Uninstall-core.exe is checked
        against the copy in ship/ by test_nsis_uninstall.py) and the icon
        that the MSI leaves for its Add/Remove entry (checked by
        test_msi.py)."""
        files = {name: read(os.path.join(self.folder, name)) for name in
                 ("TelmMedTool.exe", "user-guide.zh-CN.html", "THIRD-PARTY-NOTICES.txt")}
        files[UNINSTALL_CORE] = read(self.core)
        for name in ("Uninstall.exe", "TelmMedTool.ico"):
            files[name] = read(os.path.join(self.ship, name))
        return files


def bom_of(packages):
    return Bom(packages, package_name(packages.version), os.path.dirname(packages.dir),
               packages.ship, packages.ship, COMPONENTS)


def bom_of_win32(packages):
    name = f"TelmMedTool-{packages.version}-win32"
    return Bom(packages, name, os.path.dirname(packages.win32_ship), packages.win32_ship,
               os.path.join(packages.win32_ship, name), COMPONENTS_I686)


PACKAGES = [pytest.param(bom_of(THIS), id="this"), pytest.param(bom_of(OTHER), id="other"),
            pytest.param(bom_of_win32(THIS), id="this-win32")]
LICENCES = {
    "mingw-w64-runtime": "ZPL-2.1 AND LicenseRef-public-domain AND LicenseRef-Lucent"
                         " AND LicenseRef-David-Gay",
    "winpthreads": "MIT AND BSD-3-Clause",
    "libstdc++": "GPL-3.0-or-later WITH GCC-exception-3.1",
    "libgcc": "GPL-3.0-or-later WITH GCC-exception-3.1",
    "fast_float": "MIT",
}
# The libraries of each component, by the file name a link map gives.
LIBRARIES = {
    "crt2u.o": "mingw-w64-runtime", "libmingw32.a": "mingw-w64-runtime",
    "libmingwex.a": "mingw-w64-runtime", "libmsvcrt.a": "mingw-w64-runtime",
    "libpthread.a": "winpthreads", "libwinpthread.a": "winpthreads",
    "libstdc++.a": "libstdc++",
    "libgcc.a": "libgcc", "libgcc_eh.a": "libgcc", "crtbegin.o": "libgcc", "crtend.o": "libgcc",
}
# Import libraries of Windows DLLs: stubs that call into the DLL, no code of
# a component.
SYSTEM = {"libkernel32.a", "libuser32.a", "libgdi32.a", "libshell32.a", "libadvapi32.a"}
EXES = {"TelmMedTool.exe": "TelmMedTool.map", "Uninstall.exe": "Uninstall.map"}
NSIS_PACKAGE = "nsis-common"
NSIS_LICENCE = "Zlib AND LicenseRef-lzma-cpl-exception"


def sbom_path(bom):
    return bom.path


def document(bom):
    with open(bom.path, encoding="utf-8") as f:
        return json.load(f)


@pytest.mark.parametrize("packages", [pytest.param(THIS, id="this"),
                                      pytest.param(OTHER, id="other")])
def test_portable_folder_is_what_is_listed(packages):
    """The staged files the documents list are the ZIP's."""
    with zipfile.ZipFile(packages.zip) as archive:
        files = {entry.split("/", 1)[1]: archive.read(entry) for entry in archive.namelist()
                 if not entry.endswith("/")}
    listed = bom_of(packages).shipped_files()
    assert files == {name: listed[name] for name in files}


def dpkg_version(package):
    return subprocess.run(["dpkg-query", "-W", "-f", "${Version}", package], check=True,
                          capture_output=True, text=True, timeout=60).stdout


@pytest.mark.parametrize("packages", PACKAGES)
def test_is_spdx_2_3_of_the_release(packages):
    doc = document(packages)
    assert doc["spdxVersion"] == "SPDX-2.3"
    assert doc["dataLicense"] == "CC0-1.0"
    assert doc["SPDXID"] == "SPDXRef-DOCUMENT"
    assert doc["documentNamespace"].startswith("https://")
    assert doc["creationInfo"]["created"].endswith("Z") and doc["creationInfo"]["creators"]
    product = [p for p in doc["packages"] if p["SPDXID"] in doc["documentDescribes"]]
    assert [(p["name"], p["versionInfo"]) for p in product] == [("TelmMedTool",
                                                                 packages.version)]
    assert doc["name"] == os.path.basename(packages.path)[:-len(".spdx.json")]
    # Every element a relationship names is in the document.
    ids = {"SPDXRef-DOCUMENT"} | {p["SPDXID"] for p in doc["packages"]} | {
        f["SPDXID"] for f in doc["files"]}
    for relation in doc["relationships"]:
        assert {relation["spdxElementId"], relation["relatedSpdxElement"]} <= ids
    # LicenseRefs carry their text.
    refs = {r["licenseId"]: r["extractedText"] for r in doc["hasExtractedLicensingInfos"]}
    used = set(re.findall(r"LicenseRef-[A-Za-z0-9.-]+",
                          " ".join(p["licenseConcluded"] for p in doc["packages"])))
    assert used <= set(refs) and all(refs[ref].strip() for ref in used)


@pytest.mark.parametrize("packages", PACKAGES)
def test_every_shipped_file_with_its_hash(packages):
    doc = document(packages)
    listed = {f["fileName"]: {c["algorithm"]: c["checksumValue"] for c in f["checksums"]}
              for f in doc["files"]}
    shipped = packages.shipped_files()
    assert sorted(listed) == sorted("./" + name for name in shipped)
    for name, data in shipped.items():
        assert listed["./" + name]["SHA256"] == hashlib.sha256(data).hexdigest()
        assert listed["./" + name]["SHA1"] == hashlib.sha1(data).hexdigest()
    product = next(p for p in doc["packages"] if p["name"] == "TelmMedTool")
    assert sorted(product["hasFiles"]) == sorted(f["SPDXID"] for f in doc["files"])


def map_components(map_path):
    """The components whose libraries a link map shows pulled members of,
    read here on its own: the archive members listed before the discarded
    sections, the crt objects loaded whole, and fast_float's code among the
    input sections of the map (its functions' sections carry its namespace)."""
    with open(map_path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    head = text.split("\nDiscarded input sections")[0]
    libraries = set(re.findall(r"^\S*?([^/\s]+\.a)\([^)]*\)", head, re.M))
    libraries |= set(re.findall(r"^LOAD \S*/([^/\s]+\.o)$", text, re.M))
    own = {name for name in libraries if name.startswith("libtelm_") or name.endswith(
        "-delay.a") or name == "objects.a"}
    unknown = libraries - own - SYSTEM - set(LIBRARIES)
    assert not unknown, f"{map_path} links {unknown}, which this test does not know"
    found = {LIBRARIES[name] for name in libraries if name in LIBRARIES}
    if re.search(r"^ \.text\$_ZN10fast_float", text, re.M):
        found.add("fast_float")
    return found


def linked_from(doc, element):
    ids = {r["relatedSpdxElement"] for r in doc["relationships"]
           if r["spdxElementId"] == element and r["relationshipType"] == "STATIC_LINK"}
    return {p["name"] for p in doc["packages"] if p["SPDXID"] in ids}


def file_id(doc, name):
    return next(f["SPDXID"] for f in doc["files"] if f["fileName"] == "./" + name)


@pytest.mark.parametrize("packages", PACKAGES)
@pytest.mark.parametrize("exe", EXES)
def test_linked_components_are_what_the_link_map_shows(packages, exe):
    doc = document(packages)
    build = packages.build
    assert linked_from(doc, file_id(doc, exe)) == map_components(os.path.join(build, EXES[exe]))


@pytest.mark.parametrize("packages", PACKAGES)
def test_components_are_dpkgs_versions(packages):
    doc = document(packages)
    product = next(p for p in doc["packages"] if p["name"] == "TelmMedTool")
    build = packages.build
    linked = set().union(*(map_components(os.path.join(build, m)) for m in EXES.values()))
    assert linked_from(doc, product["SPDXID"]) == linked
    components = {p["name"]: p for p in doc["packages"] if p["name"] in linked}
    for name in linked:
        component = components[name]
        debian = packages.components[name]
        version = dpkg_version(debian)
        assert component["versionInfo"] == version
        purls = [r["referenceLocator"] for r in component["externalRefs"]
                 if r["referenceType"] == "purl"]
        assert len(purls) == 1 and purls[0].startswith(f"pkg:deb/debian/{debian}@{version}?")
        assert component["licenseConcluded"] == LICENCES[name]


@pytest.mark.parametrize("packages", PACKAGES)
def test_nsis_is_in_the_setup_and_the_uninstaller(packages):
    doc = document(packages)
    nsis = next(p for p in doc["packages"] if p["name"] == "NSIS")
    version = dpkg_version(NSIS_PACKAGE)
    assert nsis["versionInfo"] == version
    assert [r["referenceLocator"] for r in nsis["externalRefs"]] == [
        f"pkg:deb/debian/{NSIS_PACKAGE}@{version}?arch=all"]
    assert nsis["licenseConcluded"] == NSIS_LICENCE
    setup = next(p for p in doc["packages"] if p.get("packageFileName") ==
                 "./" + os.path.basename(packages.setup))
    assert {c["algorithm"]: c["checksumValue"] for c in setup["checksums"]}["SHA256"] == \
        hashlib.sha256(read(packages.setup)).hexdigest()
    assert "NSIS" in linked_from(doc, setup["SPDXID"])
    assert linked_from(doc, file_id(doc, UNINSTALL_CORE)) == {"NSIS"}


# --- make_sbom.py on maps that differ from the build's in one library. ---

PULLED_LINE = {
    "libstdc++": "/usr/lib/gcc/x86_64-w64-mingw32/12-posix/libstdc++.a(string-inst.o)",
    "winpthreads": "/usr/x86_64-w64-mingw32/lib/libwinpthread.a(thread.o)",
}


def make_sbom(tmp_path, map_text):
    """Runs make_sbom.py on the build's files with the exe's map replaced;
    returns (exit code, the document or None, what it printed)."""
    edited = tmp_path / "TelmMedTool.map"
    edited.write_text(map_text, encoding="utf-8")
    out = tmp_path / "sbom.json"
    ship = THIS.ship
    done = subprocess.run(
        ["/usr/bin/python3", os.path.join(SOURCE_DIR, "cmake", "make_sbom.py"),
         "--out", str(out), "--name", "TelmMedTool-test", "--version", THIS.version, "--help-link", "https://x.example/",
         "--build-dir", BUILD_DIR,
         "--header", "fast_float=/usr/include/fast_float/fast_float.h",
         "--linked", f"{ship}/TelmMedTool.exe={edited}",
         "--linked", f"{ship}/Uninstall.exe={os.path.join(BUILD_DIR, 'Uninstall.map')}",
         "--nsis", f"{ship}/{UNINSTALL_CORE}",
         "--nsis-stub", "/usr/share/nsis/Stubs/lzma_solid-x86-unicode",
         "--setup", THIS.setup, f"{ship}/TelmMedTool.exe", f"{ship}/Uninstall.exe",
         f"{ship}/{UNINSTALL_CORE}"], capture_output=True, text=True, timeout=120)
    doc = json.loads(out.read_text(encoding="utf-8")) if out.exists() else None
    return done.returncode, doc, done.stdout + done.stderr


def build_map():
    with open(os.path.join(BUILD_DIR, "TelmMedTool.map"), encoding="utf-8") as f:
        return f.read()


def with_pulled(map_text, line):
    head = "Archive member included to satisfy reference by file (symbol)\n\n"
    assert head in map_text
    return map_text.replace(head, head + line + "\n                              main.o (x)\n")


@pytest.mark.parametrize("component", PULLED_LINE)
def test_a_pulled_library_is_declared(tmp_path, component):
    if not os.path.exists(PULLED_LINE[component].split("(")[0]):
        pytest.fail(f"{PULLED_LINE[component]} is not installed")
    code, doc, printed = make_sbom(tmp_path, with_pulled(build_map(), PULLED_LINE[component]))
    assert code == 0, printed
    assert component in linked_from(doc, file_id(doc, "TelmMedTool.exe"))
    assert component not in linked_from(doc, file_id(doc, "Uninstall.exe"))


@pytest.mark.parametrize("line", [
    pytest.param("/usr/lib/x86_64-w64-mingw32/libfoo.a(foo.o)", id="unknown-library"),
    pytest.param("/usr/lib/gcc/x86_64-w64-mingw32/12-posix/../../../../x86_64-w64-mingw32/lib/"
                 "libkernel32.a(lib64_libkernel32_a-code.o)", id="code-in-an-import-library"),
])
def test_an_unknown_library_stops_the_document(tmp_path, line):
    code, doc, printed = make_sbom(tmp_path, with_pulled(build_map(), line))
    assert code != 0 and doc is None
    assert "no known component" in printed


def test_the_build_declares_nothing_unpulled(tmp_path):
    """The same run on the build's own maps: the control of the two above."""
    code, doc, printed = make_sbom(tmp_path, build_map())
    assert code == 0, printed
    assert linked_from(doc, file_id(doc, "TelmMedTool.exe")) == map_components(
        os.path.join(BUILD_DIR, "TelmMedTool.map"))


@pytest.mark.parametrize("packages", PACKAGES)
def test_listed_in_the_checksums(packages):
    sums = read(packages.sums).decode().splitlines()
    name = os.path.basename(sbom_path(packages))
    assert f"{hashlib.sha256(read(sbom_path(packages))).hexdigest()}  {name}" in sums


def notices_list():
    """The numbered list at the head of THIRD-PARTY-NOTICES.txt: what it
    claims is linked into the program or runs as its installer."""
    with open(os.path.join(SOURCE_DIR, "THIRD-PARTY-NOTICES.txt"), encoding="utf-8") as f:
        head = f.read().split("=====")[0]
    items = re.findall(r"^  \d+\. ([^:]+):", head, re.M)
    return " ".join(" ".join(item.split()) for item in items)


# The name each component has in the notices' list.
NOTICE_NAMES = {"mingw-w64-runtime": "mingw-w64 runtime", "winpthreads": "winpthreads",
                "libstdc++": "libstdc++", "libgcc": "libgcc", "fast_float": "fast_float",
                "NSIS": "NSIS"}


@pytest.mark.parametrize("component", NOTICE_NAMES)
def test_notices_claim_what_the_document_declares(component):
    doc = document(bom_of(THIS))
    declared = {p["name"] for p in doc["packages"]}
    assert (NOTICE_NAMES[component] in notices_list()) == (component in declared)
