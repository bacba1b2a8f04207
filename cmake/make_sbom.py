"""Writes the bill of materials of a release as an SPDX 2.3 JSON document:
the files that reach a ward computer with their checksums, and the
off-the-shelf components linked into the exe, each named with the Debian
package and version it was built from as dpkg reports them on this build
machine, never typed here.

    python3 make_sbom.py OUT.json VERSION HELP_LINK COMPILER FAST_FLOAT_HEADER FILE...

HELP_LINK, the suite's web address, is where the document's namespace lives.

COMPILER is the C++ compiler of the build: it names the library files that
the link took, and dpkg names the package that installed each of them.
"""

import datetime
import hashlib
import json
import os
import re
import subprocess
import sys
import uuid

# The components: how each one's file is found (a library the compiler links,
# or a header compiled into the program), and its licence as SPDX writes it.
# Licences without an SPDX identifier are LicenseRefs whose text is the one in
# the Debian copyright file of the component's package.
COMPONENTS = [
    {"name": "mingw-w64-runtime", "library": "crt2.o",
     "summary": "MinGW-w64 C runtime start-up code and helpers (libmingwex, libmingw32)",
     "licence": "ZPL-2.1 AND LicenseRef-public-domain AND LicenseRef-Lucent"
                " AND LicenseRef-David-Gay"},
    {"name": "winpthreads", "library": "libwinpthread.a",
     "summary": "POSIX threads of MinGW-w64", "licence": "MIT AND BSD-3-Clause"},
    {"name": "libstdc++", "library": "libstdc++.a",
     "summary": "GNU C++ standard library", "licence": "GPL-3.0-or-later WITH GCC-exception-3.1"},
    {"name": "libgcc", "library": "libgcc.a",
     "summary": "GCC low-level runtime", "licence": "GPL-3.0-or-later WITH GCC-exception-3.1"},
    {"name": "fast_float", "header": True,
     "summary": "Reading of decimal numbers, compiled in from its headers",
     "licence": "MIT", "declared": "MIT OR Apache-2.0"},
]
# LicenseRef-<name>: the License paragraph <name> of this Debian package.
EXTRACTED = {"public-domain": "mingw-w64-x86-64-dev", "Lucent": "mingw-w64-x86-64-dev",
             "David-Gay": "mingw-w64-x86-64-dev"}


def output(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout.strip()


def debian_package(path):
    """(name, version, architecture) of the Debian package that installed path."""
    owner = output("dpkg-query", "-S", os.path.realpath(path)).split(":")[0]
    version, arch = output("dpkg-query", "-W", "-f", "${Version} ${Architecture}",
                           owner).split(" ")
    return owner, version, arch


def licence_text(package, name):
    """The text of a License paragraph of a machine-readable copyright file."""
    with open(f"/usr/share/doc/{package}/copyright", encoding="utf-8") as f:
        lines = f.read().split("\n")
    for at, line in enumerate(lines):
        field = re.match(r"^License:\s*(.+?)\s*$", line)
        if field and field.group(1) == name and at + 1 < len(lines) \
                and lines[at + 1].startswith(" "):
            text = []
            for body in lines[at + 1:]:
                if not body.startswith(" "):
                    break
                text.append("" if body.strip() == "." else body[1:].rstrip())
            return "\n".join(text)
    raise SystemExit(f"make_sbom: no License: {name} text for {package}")


def digest(path, algorithm):
    with open(path, "rb") as f:
        return hashlib.new(algorithm, f.read()).hexdigest()


def spdx_id(text):
    return re.sub(r"[^A-Za-z0-9.-]", "-", text)


def main(argv):
    if len(argv) < 7:
        raise SystemExit(__doc__)
    out, version, help_link, compiler, header = argv[1:6]
    files = argv[6:]

    file_entries = []
    for path in files:
        name = os.path.basename(path)
        file_entries.append({
            "fileName": "./" + name, "SPDXID": "SPDXRef-File-" + spdx_id(name),
            "checksums": [{"algorithm": "SHA1", "checksumValue": digest(path, "sha1")},
                          {"algorithm": "SHA256", "checksumValue": digest(path, "sha256")}],
            "licenseConcluded": "NOASSERTION", "copyrightText": "NOASSERTION"})
    # SPDX's verification code: the SHA-1 of the files' sorted SHA-1s.
    sha1s = sorted(entry["checksums"][0]["checksumValue"] for entry in file_entries)
    verification = hashlib.sha1("".join(sha1s).encode("ascii")).hexdigest()

    product = {
        "name": "TelmMedTool", "SPDXID": "SPDXRef-Package-TelmMedTool", "versionInfo": version,
        "supplier": "Organization: TelmMedSuite", "downloadLocation": "NOASSERTION",
        "filesAnalyzed": True, "packageVerificationCode": {"packageVerificationCodeValue":
                                                           verification},
        "licenseConcluded": "NOASSERTION", "licenseDeclared": "NOASSERTION",
        "copyrightText": "NOASSERTION", "primaryPackagePurpose": "APPLICATION",
        "hasFiles": [entry["SPDXID"] for entry in file_entries]}
    packages = [product]
    relationships = [{"spdxElementId": "SPDXRef-DOCUMENT", "relationshipType": "DESCRIBES",
                      "relatedSpdxElement": product["SPDXID"]}]
    for component in COMPONENTS:
        path = header if component.get("header") else output(
            compiler, "-print-file-name=" + component["library"])
        owner, deb_version, arch = debian_package(path)
        package = {
            "name": component["name"], "SPDXID": "SPDXRef-Package-" + spdx_id(component["name"]),
            "versionInfo": deb_version, "supplier": "Organization: Debian",
            "downloadLocation": "NOASSERTION", "filesAnalyzed": False,
            "summary": component["summary"],
            "sourceInfo": f"built from the Debian package {owner} {deb_version} ({arch})",
            "licenseConcluded": component["licence"],
            "licenseDeclared": component.get("declared", component["licence"]),
            "copyrightText": "NOASSERTION", "primaryPackagePurpose": "LIBRARY",
            "externalRefs": [{"referenceCategory": "PACKAGE-MANAGER", "referenceType": "purl",
                              "referenceLocator":
                                  f"pkg:deb/debian/{owner}@{deb_version}?arch={arch}"}]}
        packages.append(package)
        relationships.append({"spdxElementId": product["SPDXID"],
                              "relationshipType": "STATIC_LINK",
                              "relatedSpdxElement": package["SPDXID"]})

    created = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
    document = {
        "spdxVersion": "SPDX-2.3", "dataLicense": "CC0-1.0", "SPDXID": "SPDXRef-DOCUMENT",
        "name": f"TelmMedTool-{version}-win64",
        "documentNamespace": f"{help_link.rstrip('/')}/spdx/TelmMedTool-{version}-{uuid.uuid4()}",
        "creationInfo": {"created": created,
                         "creators": ["Organization: TelmMedSuite", "Tool: make_sbom.py"]},
        "documentDescribes": [product["SPDXID"]],
        "packages": packages, "files": file_entries, "relationships": relationships,
        "hasExtractedLicensingInfos": [
            {"licenseId": "LicenseRef-" + name, "name": name,
             "extractedText": licence_text(package, name)}
            for name, package in EXTRACTED.items()]}
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        json.dump(document, f, ensure_ascii=False, indent=2)
        f.write("\n")


if __name__ == "__main__":
    main(sys.argv)
