#!/bin/bash
# Each exe's PE header asks the loader for ASLR (a 64-bit one, with high
# entropy) and DEP, which the MinGW linker sets by default, and marks the
# program terminal-server aware (--tsaware): without that flag Windows
# applies its compatibility redirection to the program when a ward publishes
# it through Remote Desktop Services or Citrix.
#   check_hardening.sh EXE...
set -eu
status=0
for exe in "$@"; do
    header=$(x86_64-w64-mingw32-objdump -p "$exe")
    characteristics=$(echo "$header" | awk '$1 == "DllCharacteristics" { print $2 }')
    # High-entropy ASLR exists for 64-bit exes (PE32+, magic 020b) only.
    flags="0x0040:DYNAMIC_BASE 0x0100:NX_COMPAT 0x8000:TERMINAL_SERVER_AWARE"
    if echo "$header" | awk '$1 == "Magic" { print $2 }' | grep -qx 020b; then
        flags="0x0020:HIGH_ENTROPY_VA $flags"
    fi
    echo "$exe: DllCharacteristics ${characteristics:-missing}"
    if [ -z "$characteristics" ]; then
        echo "FAIL: $exe: the PE header shows no DllCharacteristics"
        status=1
        continue
    fi
    for flag in $flags; do
        bit=${flag%%:*}
        if (((0x$characteristics & bit) != bit)); then
            echo "FAIL: $exe lacks IMAGE_DLLCHARACTERISTICS_${flag#*:}"
            status=1
        fi
    done
done
[ $status -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit $status
