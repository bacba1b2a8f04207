"""The bill of materials that `make package` writes beside the packages, for
this version and the other one: an SPDX 2.3 JSON document that lists every
file reaching a ward computer with its SHA-256 as shipped, and the components
linked into the exe, each with the Debian package and version that dpkg
reports on this machine, and is itself listed in SHA256SUMS."""

import hashlib
import json
import os
import re
import subprocess
import sys
import zipfile

import pytest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from deploy import OTHER, THIS, package_name, read  # noqa: E402

PACKAGES = [pytest.param(THIS, id="this"), pytest.param(OTHER, id="other")]
# The components and the Debian package each is built from (the package that
# holds the library the link takes, or the header compiled in).
COMPONENTS = {
    "mingw-w64-runtime": "mingw-w64-x86-64-dev",
    "winpthreads": "mingw-w64-x86-64-dev",
    "libstdc++": "g++-mingw-w64-x86-64-posix",
    "libgcc": "gcc-mingw-w64-x86-64-posix",
    "fast_float": "libfast-float-dev",
}
LICENCES = {
    "mingw-w64-runtime": "ZPL-2.1 AND LicenseRef-public-domain AND LicenseRef-Lucent"
                         " AND LicenseRef-David-Gay",
    "winpthreads": "MIT AND BSD-3-Clause",
    "libstdc++": "GPL-3.0-or-later WITH GCC-exception-3.1",
    "libgcc": "GPL-3.0-or-later WITH GCC-exception-3.1",
    "fast_float": "MIT",
}


def sbom_path(packages):
    return os.path.join(packages.dir, package_name(packages.version) + ".spdx.json")


def document(packages):
    with open(sbom_path(packages), encoding="utf-8") as f:
        return json.load(f)


def shipped_files(packages):
    """{name: bytes} of what reaches a ward computer: the ZIP's files (the
    same as the installers') and Uninstall.exe, which the per-user installer
    adds."""
    with zipfile.ZipFile(packages.zip) as archive:
        files = {entry.split("/", 1)[1]: archive.read(entry) for entry in archive.namelist()
                 if not entry.endswith("/")}
    files["Uninstall.exe"] = read(os.path.join(packages.ship, "Uninstall.exe"))
    return files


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
    shipped = shipped_files(packages)
    assert sorted(listed) == sorted("./" + name for name in shipped)
    for name, data in shipped.items():
        assert listed["./" + name]["SHA256"] == hashlib.sha256(data).hexdigest()
        assert listed["./" + name]["SHA1"] == hashlib.sha1(data).hexdigest()
    product = next(p for p in doc["packages"] if p["name"] == "TelmMedTool")
    assert sorted(product["hasFiles"]) == sorted(f["SPDXID"] for f in doc["files"])


@pytest.mark.parametrize("packages", PACKAGES)
def test_components_are_dpkgs_versions(packages):
    doc = document(packages)
    product = next(p for p in doc["packages"] if p["name"] == "TelmMedTool")
    linked = {r["relatedSpdxElement"] for r in doc["relationships"]
              if r["spdxElementId"] == product["SPDXID"] and r["relationshipType"] == "STATIC_LINK"}
    components = {p["name"]: p for p in doc["packages"] if p["SPDXID"] in linked}
    assert sorted(components) == sorted(COMPONENTS)
    for name, debian in COMPONENTS.items():
        component = components[name]
        version = dpkg_version(debian)
        assert component["versionInfo"] == version
        purls = [r["referenceLocator"] for r in component["externalRefs"]
                 if r["referenceType"] == "purl"]
        assert len(purls) == 1 and purls[0].startswith(f"pkg:deb/debian/{debian}@{version}?")
        assert component["licenseConcluded"] == LICENCES[name]


@pytest.mark.parametrize("packages", PACKAGES)
def test_listed_in_the_checksums(packages):
    sums = read(packages.sums).decode().splitlines()
    name = os.path.basename(sbom_path(packages))
    assert f"{hashlib.sha256(read(sbom_path(packages))).hexdigest()}  {name}" in sums
