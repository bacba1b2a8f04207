"""Writes the bill of materials of a release as an SPDX 2.3 JSON document:
the files that reach a ward computer with their checksums, the off-the-shelf
components linked into each exe, and NSIS, whose code runs as the setup and
the uninstaller. Each component is named with the Debian package and version
it was built from as dpkg reports them on this build machine, never typed
here.

What is linked is read from the build, not assumed: each exe's link map
(the linker's -Map) lists the archive members the link pulled, and a
library is declared only when members of it were pulled. A header library
is declared when an object of the program that the link pulled was compiled
from a source including it (the object's depfile names the header). A
library in a map that this script does not know stops the document: it
would otherwise ship undeclared.
"""

import argparse
import datetime
import glob
import hashlib
import json
import os
import re
import subprocess
import uuid

# The components: the libraries (by file name, as the link map names them)
# whose members make up each one, and its licence as SPDX writes it.
# Licences without an SPDX identifier are LicenseRefs whose text is the one in
# the Debian copyright file of the component's package.
COMPONENTS = {
    "mingw-w64-runtime": {
        "files": ["crt2.o", "crt2u.o", "libmingw32.a", "libmingwex.a", "libmsvcrt.a",
                  "libmoldname.a"],
        "summary": "MinGW-w64 C runtime start-up code and helpers (libmingwex, libmingw32)",
        "licence": "ZPL-2.1 AND LicenseRef-public-domain AND LicenseRef-Lucent"
                   " AND LicenseRef-David-Gay"},
    "winpthreads": {
        "files": ["libpthread.a", "libwinpthread.a"],
        "summary": "POSIX threads of MinGW-w64", "licence": "MIT AND BSD-3-Clause"},
    "libstdc++": {
        "files": ["libstdc++.a", "libsupc++.a"],
        "summary": "GNU C++ standard library",
        "licence": "GPL-3.0-or-later WITH GCC-exception-3.1"},
    "libgcc": {
        "files": ["libgcc.a", "libgcc_eh.a", "crtbegin.o", "crtend.o"],
        "summary": "GCC low-level runtime", "licence": "GPL-3.0-or-later WITH GCC-exception-3.1"},
    "fast_float": {
        "header": "fast_float.h",
        "summary": "Reading of decimal numbers, compiled in from its headers",
        "licence": "MIT", "declared": "MIT OR Apache-2.0"},
}
NSIS = {"summary": "Nullsoft Scriptable Install System: the stub of the setup and of the"
                   " uninstaller with its LZMA decompressor, and the plugins the setup runs",
        "licence": "Zlib AND LicenseRef-lzma-cpl-exception"}
# LicenseRef-<name>: the License paragraph <name> of the copyright file of
# the Debian package this component was found in (the x86-64 or the i686 one).
EXTRACTED = {"public-domain": "mingw-w64-runtime", "Lucent": "mingw-w64-runtime",
             "David-Gay": "mingw-w64-runtime", "lzma-cpl-exception": "NSIS"}
# A pulled member of an archive; the reason follows on the line or the next.
PULLED = re.compile(r"^(\S[^(]*\.a)\(([^()]+)\)(?:\s|$)")
LOADED_OBJECT = re.compile(r"^LOAD (\S.*\.o(?:bj)?)$")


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


def read_map(path):
    """(pulled, objects): {archive path: [member names]} of the archive
    members the link pulled, and the object files it loaded whole."""
    pulled, objects = {}, []
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.read().split("\n")
    try:
        start = lines.index("Archive member included to satisfy reference by file (symbol)")
    except ValueError:
        raise SystemExit(f"make_sbom: {path} is not a link map of GNU ld")
    for line in lines[start + 1:]:
        if line in ("Discarded input sections", "Memory Configuration"):
            break
        found = PULLED.match(line)
        if found:
            pulled.setdefault(found.group(1), []).append(found.group(2))
    for line in lines:
        found = LOADED_OBJECT.match(line)
        if found:
            objects.append(found.group(1))
    return pulled, objects


def is_import_library(archive, members):
    """True when every pulled member is a stub that dlltool writes for an
    import library (lib<name>h.o, lib<name>s00012.o, lib<name>t.o): the
    code they call is in a DLL of Windows, not in the exe."""
    stem = re.escape(re.sub(r"[^A-Za-z0-9]", "_", os.path.basename(archive)[:-2]))
    stub = re.compile(stem + r"(?:_def|_a_)?(?:h|t|s\d+)\.o$")
    return all(stub.match(member) for member in members)


def own_object_depfiles(build_dir, archive, members):
    """The depfiles of the program's own pulled objects of archive."""
    folder = os.path.join(build_dir, os.path.dirname(archive))
    found = []
    for member in members:
        found += glob.glob(os.path.join(glob.escape(folder), "**", glob.escape(member) + ".d"),
                           recursive=True)
    return found


def linked_components(map_path, build_dir, headers):
    """The names of the components the link of map_path took code from."""
    pulled, objects = read_map(map_path)
    build = os.path.realpath(build_dir)
    by_file = {name: component for component, facts in COMPONENTS.items()
               for name in facts.get("files", [])}
    runtime_dirs = {os.path.dirname(os.path.realpath(path)) for path in pulled
                    if os.path.basename(path) in by_file}
    linked, depfiles = {}, []
    for path in objects:
        if not os.path.isabs(path) or os.path.realpath(path).startswith(build + os.sep):
            depfiles.append(os.path.join(build_dir, path) + ".d")
        elif os.path.basename(path) in by_file:
            linked.setdefault(by_file[os.path.basename(path)], path)
        else:
            raise SystemExit(f"make_sbom: {map_path} loads {path}, which is no known component")
    for archive, members in pulled.items():
        name = os.path.basename(archive)
        real = os.path.realpath(os.path.join(build_dir, archive))
        if not os.path.isabs(archive) or real.startswith(build + os.sep):
            depfiles += own_object_depfiles(build_dir, archive, members)
        elif name in by_file:
            linked.setdefault(by_file[name], archive)
        elif os.path.dirname(real) in runtime_dirs and is_import_library(archive, members):
            continue
        else:
            raise SystemExit(f"make_sbom: {map_path} pulls {', '.join(members)} of {archive},"
                             " which is no known component: declare it in make_sbom.py")
    for depfile in depfiles:
        if not os.path.exists(depfile):
            continue
        with open(depfile, encoding="utf-8", errors="replace") as f:
            text = f.read()
        # The build compiles against a copy of the header: matched by its
        # folder and name.
        words = text.replace("\\\n", " ").split()
        for component, header in headers.items():
            tail = "/" + "/".join(os.path.normpath(header).split(os.sep)[-2:])
            if any(word.endswith(tail) for word in words):
                linked.setdefault(component, header)
    return linked


def component_package(name, facts, path, relationships_from):
    owner, deb_version, arch = debian_package(path)
    package = {
        "name": name, "SPDXID": "SPDXRef-Package-" + spdx_id(name),
        "versionInfo": deb_version, "supplier": "Organization: Debian",
        "downloadLocation": "NOASSERTION", "filesAnalyzed": False,
        "summary": facts["summary"],
        "sourceInfo": f"built from the Debian package {owner} {deb_version} ({arch})",
        "licenseConcluded": facts["licence"],
        "licenseDeclared": facts.get("declared", facts["licence"]),
        "copyrightText": "NOASSERTION", "primaryPackagePurpose": "LIBRARY",
        "externalRefs": [{"referenceCategory": "PACKAGE-MANAGER", "referenceType": "purl",
                          "referenceLocator": f"pkg:deb/debian/{owner}@{deb_version}?arch={arch}"}]}
    relationships = [{"spdxElementId": element, "relationshipType": "STATIC_LINK",
                      "relatedSpdxElement": package["SPDXID"]} for element in relationships_from]
    return package, relationships, owner


def file_entry(path):
    name = os.path.basename(path)
    return {"fileName": "./" + name, "SPDXID": "SPDXRef-File-" + spdx_id(name),
            "checksums": [{"algorithm": "SHA1", "checksumValue": digest(path, "sha1")},
                          {"algorithm": "SHA256", "checksumValue": digest(path, "sha256")}],
            "licenseConcluded": "NOASSERTION", "copyrightText": "NOASSERTION"}


def pair(text):
    left, sep, right = text.partition("=")
    if not sep or not left or not right:
        raise argparse.ArgumentTypeError(f"NAME=PATH expected, not {text!r}")
    return left, right


def arguments():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--out", required=True, help="the SPDX JSON file to write")
    parser.add_argument("--name", required=True,
                        help="the document's name, the package name of the build it lists"
                             " (TelmMedTool-1.0.0-win64)")
    parser.add_argument("--version", required=True, help="the release, major.minor.patch")
    parser.add_argument("--help-link", required=True,
                        help="the suite's web address, where the document's namespace lives")
    parser.add_argument("--build-dir", required=True,
                        help="the build tree the link maps' relative paths start from")
    parser.add_argument("--header", type=pair, action="append", default=[],
                        metavar="COMPONENT=HEADER", help="a header library compiled in")
    parser.add_argument("--linked", type=pair, action="append", default=[],
                        metavar="FILE=MAP", help="a shipped exe and the map of its link")
    parser.add_argument("--nsis", action="append", default=[], metavar="FILE",
                        help="a shipped file that NSIS made (the uninstaller)")
    parser.add_argument("--nsis-stub", required=True,
                        help="the NSIS stub the setup was made from (names NSIS's package)")
    parser.add_argument("--setup", required=True, help="the setup exe that NSIS made")
    parser.add_argument("files", nargs="+", metavar="FILE",
                        help="every file that reaches a ward computer")
    return parser.parse_args()


def main():
    args = arguments()
    headers = dict(args.header)
    for component in headers:
        if "header" not in COMPONENTS.get(component, {}):
            raise SystemExit(f"make_sbom: {component} is no header component")
    file_entries = {os.path.basename(path): file_entry(path) for path in args.files}
    for path in [shipped for shipped, _ in args.linked] + args.nsis:
        if os.path.basename(path) not in file_entries:
            raise SystemExit(f"make_sbom: {path} is not among the shipped files")
    # SPDX's verification code: the SHA-1 of the files' sorted SHA-1s.
    sha1s = sorted(entry["checksums"][0]["checksumValue"] for entry in file_entries.values())
    verification = hashlib.sha1("".join(sha1s).encode("ascii")).hexdigest()

    product = {
        "name": "TelmMedTool", "SPDXID": "SPDXRef-Package-TelmMedTool",
        "versionInfo": args.version, "supplier": "Organization: TelmMedSuite",
        "downloadLocation": "NOASSERTION", "filesAnalyzed": True,
        "packageVerificationCode": {"packageVerificationCodeValue": verification},
        "licenseConcluded": "NOASSERTION", "licenseDeclared": "NOASSERTION",
        "copyrightText": "NOASSERTION", "primaryPackagePurpose": "APPLICATION",
        "hasFiles": [entry["SPDXID"] for entry in file_entries.values()]}
    setup_name = os.path.basename(args.setup)
    setup = {
        "name": setup_name, "SPDXID": "SPDXRef-Package-" + spdx_id(setup_name),
        "versionInfo": args.version, "packageFileName": "./" + setup_name,
        "supplier": "Organization: TelmMedSuite", "downloadLocation": "NOASSERTION",
        "filesAnalyzed": False,
        "checksums": [{"algorithm": "SHA1", "checksumValue": digest(args.setup, "sha1")},
                      {"algorithm": "SHA256", "checksumValue": digest(args.setup, "sha256")}],
        "licenseConcluded": "NOASSERTION", "licenseDeclared": "NOASSERTION",
        "copyrightText": "NOASSERTION", "primaryPackagePurpose": "INSTALL"}
    packages = [product, setup]
    relationships = [{"spdxElementId": "SPDXRef-DOCUMENT", "relationshipType": "DESCRIBES",
                      "relatedSpdxElement": product["SPDXID"]},
                     {"spdxElementId": setup["SPDXID"], "relationshipType": "CONTAINS",
                      "relatedSpdxElement": product["SPDXID"]}]

    # Which exe takes code from which component, and a file of each.
    users, paths, owners = {}, {}, {}
    for shipped, map_path in args.linked:
        for component, path in linked_components(map_path, args.build_dir, headers).items():
            users.setdefault(component, []).append(file_entries[os.path.basename(shipped)])
            paths.setdefault(component, path)
    for name, facts in COMPONENTS.items():
        if name not in users:
            continue
        package, links, owners[name] = component_package(
            name, facts, paths[name],
            [product["SPDXID"]] + [entry["SPDXID"] for entry in users[name]])
        packages.append(package)
        relationships += links
    package, links, owners["NSIS"] = component_package(
        "NSIS", NSIS, args.nsis_stub,
        [setup["SPDXID"]] + [file_entries[os.path.basename(path)]["SPDXID"]
                             for path in args.nsis])
    packages.append(package)
    relationships += links

    used = set(re.findall(r"LicenseRef-([A-Za-z0-9.-]+)",
                          " ".join(p["licenseConcluded"] for p in packages)))
    created = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
    document = {
        "spdxVersion": "SPDX-2.3", "dataLicense": "CC0-1.0", "SPDXID": "SPDXRef-DOCUMENT",
        "name": args.name,
        "documentNamespace": f"{args.help_link.rstrip('/')}/spdx/TelmMedTool-{args.version}-"
                             f"{uuid.uuid4()}",
        "creationInfo": {"created": created,
                         "creators": ["Organization: TelmMedSuite", "Tool: make_sbom.py"]},
        "documentDescribes": [product["SPDXID"]],
        "packages": packages, "files": list(file_entries.values()),
        "relationships": relationships,
        "hasExtractedLicensingInfos": [
            {"licenseId": "LicenseRef-" + name, "name": name,
             "extractedText": licence_text(owners[component], name)}
            for name, component in EXTRACTED.items() if name in used]}
    with open(args.out, "w", encoding="utf-8", newline="\n") as f:
        json.dump(document, f, ensure_ascii=False, indent=2)
        f.write("\n")


if __name__ == "__main__":
    main()
