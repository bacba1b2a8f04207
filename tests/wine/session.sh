#!/bin/bash
# Starts or stops a private Wine session for tests: a throw-away prefix with
# the CJK font mappings, an Xvfb display and a persistent wineserver.
#   session.sh start DIR [--no-display]   session.sh stop DIR
# or one part at a time (the end-to-end tests' fixtures):
#   session.sh prefix DIR [--desktop WxH] makes the prefix unless it is ready;
#                                         with a size, every program of the
#                                         prefix runs inside a Wine desktop
#                                         of that size
#   session.sh display DIR                session.sh stop-display DIR
#   session.sh server DIR                 session.sh stop-server DIR
# Only what was started here is stopped: Xvfb by its recorded pid, the
# server by `wineserver -k` for this prefix.
# A session may stand for another screen (the environment of the tests that
# need one, from tests/CMakeLists.txt):
#   TELM_SCREEN=WxH         the display's size (1280x1024 by default)
#   TELM_WORK_AREA=X,Y,W,H  the work area a window manager would announce
#                           (_NET_WORKAREA, read by Wine when its desktop
#                           starts): the screen less a taskbar
#   TELM_LOG_PIXELS=DPI     the DPI the prefix reports (96 by default)
set -eEu
# A failing command that says nothing itself is named.
trap 'echo "session.sh: line $LINENO: a command exited $? (set -e)" >&2' ERR
action=$1
dir=$(mkdir -p "$2" && cd "$2" && pwd)
export WINEPREFIX="$dir/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
WINE=/usr/lib/wine/wine64
SERVER=/usr/lib/wine/wineserver
here=$(cd "$(dirname "$0")" && pwd)

start_display() {
    rm -f "$dir/display" "$dir/xvfb.pid"
    exec 3>"$dir/display.num"
    Xvfb -displayfd 3 -screen 0 "${TELM_SCREEN:-1280x1024}x24" -nolisten tcp -noreset \
        </dev/null >"$dir/xvfb.log" 2>&1 &
    echo $! >"$dir/xvfb.pid"
    exec 3>&-
    for _ in $(seq 100); do
        [ -s "$dir/display.num" ] && break
        sleep 0.1
    done
    [ -s "$dir/display.num" ] || { echo "Xvfb did not start" >&2; exit 1; }
    echo ":$(tr -d '\n' <"$dir/display.num")" >"$dir/display"
    if [ -n "${TELM_WORK_AREA:-}" ]; then
        DISPLAY=$(cat "$dir/display") xprop -root -format _NET_WORKAREA 32c \
            -set _NET_WORKAREA "$TELM_WORK_AREA"
    fi
}

use_display() {
    if [ -f "$dir/display" ]; then
        export DISPLAY
        DISPLAY=$(cat "$dir/display")
    fi
}

stop_display() {
    if [ -f "$dir/xvfb.pid" ]; then
        kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true
        rm -f "$dir/xvfb.pid" "$dir/display" "$dir/display.num"
    fi
}

# The pristine prefix that every session of this build tree copies: making
# one takes Wine some 10 s of both cores, a copy about one. The marker's
# number changes when prefixes must be made anew (3: copies with server
# folders of their own).
template_dir=$(dirname "$dir")/wine-template
READY=.telm-ready-3

# Runs one step of making a prefix, what it prints kept in $log with Wine's
# error lines (a crash of wineboot says nothing else); returns its status.
prefix_step() {
    local status=0
    echo "== $*" >>"$log"
    WINEDEBUG=-all,err+all "$@" </dev/null >>"$log" 2>&1 || status=$?
    [ $status -eq 0 ] || echo "== exited $status" >>"$log"
    return $status
}

# Makes a prefix in $WINEPREFIX; what Wine prints goes to $log.
try_build_prefix() {
    rm -rf "$WINEPREFIX"
    : >"$log"
    prefix_step "$WINE" wineboot -i || return
    prefix_step "$WINE" regedit "$here/fonts.reg" || return
    for face in Tahoma "Microsoft Sans Serif" "MS Shell Dlg" "MS Shell Dlg 2"; do
        prefix_step "$WINE" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
            /v "$face" /t REG_MULTI_SZ /d "wqy-microhei.ttc,WenQuanYi Micro Hei" /f || return
    done
    # No window manager runs on the test display. Wine waits up to 2 s
    # for one to confirm each managed window's hiding (a message box
    # closed, say); unmanaged, Wine places and focuses windows itself.
    prefix_step "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f || return
    # Its server has written the registry to disk once it has ended.
    prefix_step "$SERVER" -w || return
    touch "$WINEPREFIX/$READY"
}

# Makes the prefix, a second time from nothing if the first try failed (a
# first boot that crashed leaves no Wine to test with); both tries' output
# is kept beside the prefix and shown when the second fails too.
build_prefix() {
    local log="$WINEPREFIX.log"
    try_build_prefix && return
    stop_server
    mv "$log" "$WINEPREFIX.first-try.log"
    echo "session.sh: making the prefix $WINEPREFIX failed once; making it again" \
        "(what Wine printed: $WINEPREFIX.first-try.log)" >&2
    try_build_prefix && return
    echo "session.sh: making the prefix $WINEPREFIX failed twice; what Wine printed:" >&2
    tail -n 30 "$WINEPREFIX.first-try.log" "$log" >&2
    exit 1
}

# Copies the template into $WINEPREFIX unless it is ready; the first session
# makes the template, under a lock as sessions may start side by side.
make_prefix() {
    [ -f "$WINEPREFIX/$READY" ] && return
    rm -rf "$WINEPREFIX"
    mkdir -p "$template_dir"
    (
        flock 9
        if [ ! -f "$template_dir/prefix/$READY" ]; then
            WINEPREFIX="$template_dir/prefix" build_prefix
        fi
    ) 9>"$template_dir/lock"
    cp -a "$template_dir/prefix" "$WINEPREFIX"
    # Debian's Wine keeps its servers' folders in a random folder that the
    # prefix names in this file, each server's by the prefix's inode: copies
    # sharing the template's would meet the still-ending server of a deleted
    # copy whose inode a new one reuses. Each copy gets a folder of its own.
    rm -f "$WINEPREFIX/wineserver"
}

# A persistent server detached from the caller's output: Wine's services
# would otherwise hold ctest's pipe open until it times out.
# What they print goes to a file, which holds no pipe open, and is shown
# when the start fails.
start_server() {
    local status=0
    "$SERVER" -p </dev/null >"$dir/wineserver.log" 2>&1 || status=$?
    if [ $status -eq 0 ]; then
        "$WINE" wineboot </dev/null >"$dir/wineboot.log" 2>&1 || status=$?
    fi
    if [ $status -ne 0 ]; then
        echo "session.sh: starting Wine for $WINEPREFIX failed ($status):" >&2
        tail -n 20 "$dir/wineserver.log" "$dir/wineboot.log" >&2 2>/dev/null || true
        # 2: another server holds this prefix's lock; say whose it is.
        if [ $status -eq 2 ]; then
            echo "the Wine servers running now (pid, folder):" >&2
            for pid in $(pgrep -x wineserver64; pgrep -x wineserver); do
                echo "$pid $(readlink "/proc/$pid/cwd")" >&2
            done
        fi
        exit $status
    fi
}

# Ends the prefix's server and every program in it, and waits until the
# server has ended, so that nothing of it outlives the session.
stop_server() {
    "$SERVER" -k >/dev/null 2>&1 || true
    "$SERVER" -w >/dev/null 2>&1 || true
}

# Runs every program of the prefix inside one Wine desktop of size $1, where
# Wine activates and focuses windows as Windows does: without a window
# manager, the test display alone gives the focus back to no window once a
# message box has closed.
set_desktop() {
    "$WINE" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f \
        </dev/null >/dev/null 2>&1
    "$WINE" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$1" /f \
        </dev/null >/dev/null 2>&1
    "$SERVER" -w
}

# The DPI that Wine reports to every program of the prefix.
set_log_pixels() {
    "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f \
        </dev/null >/dev/null 2>&1
    "$SERVER" -w
}

case $action in
start)
    if [ "${3:-}" != "--no-display" ]; then
        start_display
        use_display
    fi
    make_prefix
    start_server
    ;;
stop)
    stop_server
    stop_display
    ;;
prefix)
    use_display
    make_prefix
    if [ "${3:-}" = "--desktop" ]; then
        set_desktop "${4:?a desktop size WxH}"
    fi
    if [ -n "${TELM_LOG_PIXELS:-}" ]; then
        set_log_pixels "$TELM_LOG_PIXELS"
    fi
    ;;
display)
    start_display
    ;;
stop-display)
    stop_display
    ;;
server)
    use_display
    start_server
    ;;
stop-server)
    stop_server
    ;;
*)
    echo "usage: $0 start|stop|prefix|display|stop-display|server|stop-server DIR [--no-display]" >&2
    exit 2
    ;;
esac
