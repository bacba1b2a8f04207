#!/bin/bash
# Each exe's manifest names the processor its code is for: Windows refuses
# to start a program whose own manifest names another one (a side-by-side
# configuration error), so a 32-bit exe that says amd64 never starts on a
# ward PC, and only there.
#   check_manifest.sh EXE...
set -eu
status=0
for exe in "$@"; do
    case $(x86_64-w64-mingw32-objdump -p "$exe" | awk '$1 == "Magic" { print $2 }') in
        020b) wanted=amd64 ;;
        010b) wanted=x86 ;;
        *) wanted=unknown ;;
    esac
    declared=$(grep -ao 'processorArchitecture="[^"]*"' "$exe" | sort -u)
    echo "$exe: PE for $wanted, manifest: ${declared:-none}"
    if [ "$declared" != "processorArchitecture=\"$wanted\"" ]; then
        echo "FAIL: $exe: its manifest must name processorArchitecture=\"$wanted\" once"
        status=1
    fi
done
[ $status -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit $status
