#!/bin/sh
# The window test: the probe in a real SDL window under Xvfb, real key presses from xdotool,
# the window captured with xwd and compared with the headless screen, pixel for pixel.
#   window_test.sh PROBE
set -u
PROBE=$1
WORK=$(mktemp -d "${TMPDIR:-/tmp}/travekon-window.XXXXXX")
XVFB_PID=
PROBE_PID=

cleanup() {
    [ -n "$PROBE_PID" ] && kill "$PROBE_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    [ -f "$WORK/probe.out" ] && sed 's/^/probe: /' "$WORK/probe.out"
    exit 1
}
for tool in Xvfb xdotool xwd; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done

# 1. the headless screen and its screenshot
"$PROBE" --headless "$WORK/headless.keys" "$WORK/headless.png" > "$WORK/headless.out" || fail "headless probe"
[ "$(cat "$WORK/headless.keys")" = "0x001B" ] || fail "headless probe read keys: $(cat "$WORK/headless.keys")"
printf '\a' | cmp -s - "$WORK/headless.out" || fail "headless beep is not one BEL on stdout"

# 2. no display: graphics_start says why and ends with exit code 1
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "$PROBE" "$WORK/none.keys" "$WORK/none.png" > "$WORK/none.out" 2>&1
rc=$?
[ $rc -eq 1 ] || fail "without a display the exit code is $rc, not 1"
grep -q '^error : ' "$WORK/none.out" || fail "without a display: $(cat "$WORK/none.out")"

# 3. a server of our own on a free display number
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3> "$WORK/display" 2> "$WORK/xvfb.err" &
XVFB_PID=$!
i=0
while [ ! -s "$WORK/display" ]; do
    i=$((i + 1))
    [ $i -gt 100 ] && fail "Xvfb did not start: $(cat "$WORK/xvfb.err")"
    sleep 0.1
done
DISPLAY=:$(head -n1 "$WORK/display")
export DISPLAY
export SDL_AUDIODRIVER=dummy            # the beep goes to SDL's silent device

"$PROBE" "$WORK/window.keys" "$WORK/window.png" > "$WORK/probe.out" 2>&1 &
PROBE_PID=$!
WID=
i=0
while [ -z "$WID" ]; do
    i=$((i + 1))
    [ $i -gt 150 ] && fail "no window titled TRAVEKON.EXE Ver.1.2"
    kill -0 "$PROBE_PID" 2>/dev/null || fail "probe ended before its window showed"
    WID=$(timeout 10 xdotool search --onlyvisible --name '^TRAVEKON\.EXE Ver\.1\.2$' 2>/dev/null | head -n1)
    [ -z "$WID" ] && sleep 0.1
done

# 4. the window shows exactly the headless picture (presented while it waits for a key),
#    at scale 2, and letter-boxed at scale 2 when made larger, at scale 1 when made smaller
check_window() {
    i=0
    until timeout 10 xwd -silent -id "$WID" > "$WORK/window.xwd" 2>/dev/null && "$PROBE" --check-xwd "$WORK/window.xwd" > "$WORK/check.out" &&
        grep -q "window $1 matches" "$WORK/check.out"; do
        i=$((i + 1))
        [ $i -gt 100 ] && fail "window picture at $1: $(cat "$WORK/check.out")"
        sleep 0.1
    done
    cat "$WORK/check.out"
}
check_window 1280x800
cmp -s "$WORK/headless.png" "$WORK/window.png" || fail "window and headless screenshots differ"
timeout 10 xdotool windowsize "$WID" 1400 900
check_window 1400x900
timeout 10 xdotool windowsize "$WID" 1000 600
check_window 1000x600

# 5. real key presses
timeout 10 xdotool windowfocus --sync "$WID" 2>/dev/null || timeout 10 xdotool windowfocus "$WID"
timeout 20 xdotool key --delay 60 Return KP_Enter space k K minus F1 F5 F9 F10 F12 End Escape
i=0
while kill -0 "$PROBE_PID" 2>/dev/null; do
    i=$((i + 1))
    [ $i -gt 200 ] && fail "probe did not end on ESC; keys so far: $(tr '\n' ' ' < "$WORK/window.keys")"
    sleep 0.1
done
wait "$PROBE_PID"
rc=$?
PROBE_PID=
[ $rc -eq 0 ] || fail "probe exit code $rc"
want="0x1C0D 0x1C0D 0x3420 0x246B 0x244B 0x0B2D 0x6200 0x6600 0x6A00 0x6B00 0x3F00 0x3F00 0x001B"
got=$(tr '\n' ' ' < "$WORK/window.keys" | sed 's/ $//')
[ "$got" = "$want" ] || fail "key codes: got '$got', want '$want'"
echo "key codes: $got"

# 6. a signal while the window waits: every read is ESC, and the program ends normally
"$PROBE" "$WORK/signal.keys" "$WORK/signal.png" > "$WORK/probe.out" 2>&1 &
PROBE_PID=$!
i=0
until [ -n "$(xdotool search --onlyvisible --name '^TRAVEKON\.EXE Ver\.1\.2$' 2>/dev/null)" ] && [ -s "$WORK/signal.png" ]; do
    i=$((i + 1))
    [ $i -gt 150 ] && fail "no window for the signal run"
    sleep 0.1
done
kill -TERM "$PROBE_PID"
wait "$PROBE_PID"
rc=$?
PROBE_PID=
[ $rc -eq 0 ] || fail "after SIGTERM the probe's exit code is $rc"
[ "$(cat "$WORK/signal.keys")" = "0x001B" ] || fail "after SIGTERM: $(cat "$WORK/signal.keys")"
echo "PASS"
