#!/bin/sh
# Run by makensis through !uninstfinalize on the uninstaller it has just
# written into the installer: signs it when a certificate is given
# (cmake/sign-file.sh) and keeps a copy of it, byte for byte what the
# installer writes as Uninstall-core.exe, for the bill of materials.
#   finalize-uninstaller.sh UNINSTALLER COPY
set -eu
"$(dirname "$0")/sign-file.sh" "$1"
cp "$1" "$2"
