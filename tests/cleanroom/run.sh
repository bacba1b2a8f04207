#!/bin/bash
# The README's set-up on a clean Debian 12: makes a minimal root with
# debootstrap from this machine's own package source, copies a fresh clone
# of the current commit into it and runs the README's commands there as
# root, without a display: `make run` (the self-test), then `make test`.
#
#   run.sh ROOT [STEP...]   STEP: run, test (default: run test, in that order)
#
# ROOT is made anew (an old one is removed first). /proc, /sys, /dev,
# /dev/pts and /dev/shm are bind-mounted into it for Wine and Xvfb and
# unmounted by path when the script ends, also when it fails; programs the
# steps left running in the root are ended by their pid first. Each step's
# time is printed at the end. Needs debootstrap and git (make clean-room
# installs them).
set -euo pipefail

root=$1
shift
steps=("$@")
[ ${#steps[@]} -gt 0 ] || steps=(run test)
here=$(cd "$(dirname "$0")" && pwd)
repo=$(git -C "$here" rev-parse --show-toplevel)
commit=$(git -C "$repo" rev-parse HEAD)
suite=bookworm
mounts=(proc sys dev dev/pts dev/shm)
timings=()

if [ -n "$(git -C "$repo" status --porcelain)" ]; then
    echo "clean-room: the working files differ from $commit; only the commit is tested" >&2
fi

# The Debian mirror this machine installs from: the first URI of a source
# for the suite, in deb822 (*.sources) or one-line (*.list) form.
mirror() {
    local file
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        awk -v suite="$suite" '
            /^[[:space:]]*$/ { if (uri != "" && hit) { print uri; exit } uri = ""; hit = 0; next }
            /^URIs:/ { uri = $2 }
            /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == suite) hit = 1 }
            END { if (uri != "" && hit) print uri }' "$file" | head -n 1
    done
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        awk -v suite="$suite" '$1 == "deb" { for (i = 2; i < NF; i++)
            if ($i !~ /^\[/ && $(i + 1) == suite) { print $i; exit } }' "$file"
    done
}

# Ends what the steps left running inside the root (Xvfb, a wineserver),
# each by its pid, so that its mounts can go.
stop_programs() {
    local proc pids=()
    for proc in /proc/[0-9]*; do
        if [ "$(readlink "$proc/root" 2>/dev/null)" = "$root" ]; then
            pids+=("${proc#/proc/}")
        fi
    done
    # A bare return in a trap handler would return the failure that set the
    # trap off, and set -e would end the clean-up there.
    [ ${#pids[@]} -eq 0 ] && return 0
    kill "${pids[@]}" 2>/dev/null || true
    sleep 2
    kill -9 "${pids[@]}" 2>/dev/null || true
}

unmount_all() {
    local i
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
        if mountpoint -q "$root/${mounts[i]}"; then
            umount "$root/${mounts[i]}" || umount -l "$root/${mounts[i]}"
        fi
    done
}

finish() {
    local status=$?
    set +e # the clean-up goes on, whatever fails in it
    [ -d "$root" ] && { stop_programs; unmount_all; }
    printf '%s\n' "${timings[@]}"
    exit "$status"
}
trap finish EXIT

# Runs a command, noting its wall time under a name.
timed() {
    local name=$1 start=$SECONDS
    shift
    "$@"
    timings+=("clean-room: $name took $((SECONDS - start)) s")
}

if [ -e "$root" ]; then
    unmount_all
    # Never into a file system mounted inside it.
    rm -rf --one-file-system "$root"
fi
root=$(mkdir -p "$root" && cd "$root" && pwd)

source_uri=$(mirror | head -n 1)
[ -n "$source_uri" ] || { echo "clean-room: no $suite source in /etc/apt" >&2; exit 1; }
echo "clean-room: debootstrap $suite from $source_uri into $root"
# make: the README's commands start with it.
timed debootstrap debootstrap --variant=minbase --include=make "$suite" "$root" "$source_uri"

# The machine's package sources as they are, with the keys they name.
cp /etc/resolv.conf "$root/etc/resolv.conf"
rm -f "$root/etc/apt/sources.list"
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    cp "$file" "$root$file"
    for key in $(sed -n 's/.*[Ss]igned-[Bb]y[:=][[:space:]]*\([^] ]*\).*/\1/p' "$file"); do
        [ -f "$key" ] && [ ! -e "$root$key" ] && install -D -m 644 "$key" "$root$key"
    done
done

# A fresh clone of the commit, not the working files.
git clone --quiet --no-checkout "$repo" "$root/src/TelmMedTool"
git -C "$root/src/TelmMedTool" -c advice.detachedHead=false checkout --quiet --detach "$commit"

for mount in "${mounts[@]}"; do
    mkdir -p "$root/$mount"
    mount --bind "/$mount" "$root/$mount"
done

# As on a fresh machine: root, no display, none of this shell's settings.
inside() {
    chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin TERM=dumb \
        bash -c "cd /src/TelmMedTool && $1"
}
for step in "${steps[@]}"; do
    case $step in
    run | test) timed "make $step" inside "make $step" ;;
    *) echo "clean-room: unknown step $step" >&2; exit 2 ;;
    esac
done
echo "clean-room: passed (${steps[*]}) at $commit"
