#!/bin/bash
# Whether this machine can run the 32-bit build under Wine, with the reason:
#   exit 0   it can (wine32 is installed and the kernel runs its loader)
#   exit 77  wine32 is installed, but the kernel runs no 32-bit code (a
#            kernel without IA-32 emulation, or with it turned off at boot:
#            ia32_emulation=0); nothing 32-bit can run here
#   exit 1   wine32 is missing (make deps installs Debian's wine32:i386)
# One line on standard output says which.
set -u
# WINE32_LOADER names another loader (to check this script itself).
LOADER=${WINE32_LOADER:-/usr/lib/wine/wine}
if [ ! -x "$LOADER" ]; then
    echo "wine32 is not installed ($LOADER is missing): make deps installs wine32:i386"
    exit 1
fi
output=$("$LOADER" --version 2>&1)
status=$?
if [ $status -eq 0 ]; then
    echo "32-bit Windows programs run here ($output)"
    exit 0
fi
# 126: the shell could not execute the file; the kernel said why.
if [ $status -eq 126 ] || [[ $output == *"Exec format error"* ]]; then
    echo "this kernel runs no 32-bit code ($LOADER: Exec format error): the 32-bit build cannot run on this machine"
    exit 77
fi
echo "the 32-bit Wine loader failed (exit $status): $output"
exit 1
