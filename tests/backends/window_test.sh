#!/bin/sh
# The window test: the probe in a real SDL window under Xvfb, real key presses from xdotool,
# the window captured with xwd and compared with the headless screen, pixel for pixel. Every
# wait is for something the probe or the window does, with a generous limit.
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
    for f in probe.out check.out window.keys; do
        [ -f "$WORK/$f" ] && sed "s/^/$f: /" "$WORK/$f"
    done
    exit 1
}
for tool in Xvfb xdotool xwd; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done
# wait_until SECONDS WHAT COMMAND...: COMMAND again every tenth of a second until it succeeds;
# after SECONDS the test fails with WHAT.
wait_until() {
    limit=$1 what=$2
    shift 2
    end=$(($(date +%s) + limit))
    until "$@"; do
        [ "$(date +%s)" -ge "$end" ] && fail "$what"
        sleep 0.1
    done
}

# 1. the headless screen and its screenshot
"$PROBE" --headless "$WORK/headless.keys" "$WORK/headless.png" > "$WORK/headless.out" || fail "headless probe"
[ "$(cat "$WORK/headless.keys")" = "0x001B" ] || fail "headless probe read keys: $(cat "$WORK/headless.keys")"
printf '\a' | cmp -s - "$WORK/headless.out" || fail "headless beep is not one BEL on stdout"

# 2. no display: graphics_start says so at once, before SDL is even loaded, and ends with exit
#    code 1; a video driver the user names (here X11, without a server) says why it failed
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 10 "$PROBE" "$WORK/none.keys" "$WORK/none.png" \
    > "$WORK/none.out" 2> "$WORK/none.err"
rc=$?
[ $rc -eq 1 ] || fail "without a display the exit code is $rc, not 1"
[ "$(cat "$WORK/none.out")" = "error : no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); --headless plays without one" ] ||
    fail "without a display: $(cat "$WORK/none.out")"
[ ! -s "$WORK/none.err" ] || fail "without a display, on stderr: $(cat "$WORK/none.err")"
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 timeout 10 "$PROBE" "$WORK/none.keys" "$WORK/none.png" > "$WORK/none.out" 2>&1
rc=$?
[ $rc -eq 1 ] || fail "with SDL_VIDEODRIVER=x11 and no server the exit code is $rc, not 1"
grep -q "^error : can't open the window (.*); --headless plays without one$" "$WORK/none.out" ||
    fail "with SDL_VIDEODRIVER=x11 and no server: $(cat "$WORK/none.out")"

# 3. a server of our own on a free display number
# (-noreset: a server whose last client leaves resets, and refuses the next one meanwhile)
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3> "$WORK/display" 2> "$WORK/xvfb.err" &
XVFB_PID=$!
wait_until 60 "Xvfb did not start: $(cat "$WORK/xvfb.err")" test -s "$WORK/display"
DISPLAY=:$(head -n1 "$WORK/display")
export DISPLAY
# the server answers a client before the probe is its first
wait_until 60 "Xvfb on $DISPLAY does not answer" xdotool getdisplaygeometry
export SDL_AUDIODRIVER=dummy            # the beep goes to SDL's silent device

# the probe's window, once it shows (and the probe still runs)
probe_window() {
    kill -0 "$PROBE_PID" 2>/dev/null || fail "probe ended before its window showed"
    WID=$(timeout 10 xdotool search --onlyvisible --name '^TRAVEKON\.EXE Ver\.1\.2$' 2>/dev/null | head -n1)
    [ -n "$WID" ]
}
probe_ended() { ! kill -0 "$PROBE_PID" 2>/dev/null; }

"$PROBE" "$WORK/window.keys" "$WORK/window.png" > "$WORK/probe.out" 2>&1 &
PROBE_PID=$!
WID=
wait_until 60 "no window titled TRAVEKON.EXE Ver.1.2" probe_window

# 4. the window shows exactly the headless picture (presented while it waits for a key), at
#    the largest whole scale that fits the screen, and filling the window when resized, its
#    shape kept: check_window W H X Y PW PH is the window's size and the picture's place in it
shows_picture() {
    timeout 10 xwd -silent -id "$WID" > "$WORK/window.xwd" 2>/dev/null &&
        "$PROBE" --check-xwd "$WORK/window.xwd" "$@" > "$WORK/check.out"
}
check_window() {
    wait_until 60 "window picture at $1x$2" shows_picture "$3" "$4" "$5" "$6"
    grep -q "^window $1x$2 matches" "$WORK/check.out" || fail "window size: $(cat "$WORK/check.out")"
    cat "$WORK/check.out"
}
check_window 1280 800 0 0 1280 800 # 1600 x 1000: scale 2
cmp -s "$WORK/headless.png" "$WORK/window.png" || fail "window and headless screenshots differ"
timeout 10 xdotool windowsize "$WID" 1400 900
check_window 1400 900 0 12 1400 875
timeout 10 xdotool windowsize "$WID" 1000 600
check_window 1000 600 20 0 960 600
timeout 10 xdotool windowsize "$WID" 1280 800
check_window 1280 800 0 0 1280 800

# 5. real key presses, once the window has the focus
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$WID" ]; }
timeout 10 xdotool windowfocus --sync "$WID" 2>/dev/null || timeout 10 xdotool windowfocus "$WID"
wait_until 60 "the window did not get the focus" has_focus
timeout 20 xdotool key --delay 60 Return KP_Enter space k K minus F1 F5 F9 F10 F12 End Escape
wait_until 60 "probe did not end on ESC" probe_ended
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
# the screenshot is written just before the first read of a key
shot_written() { probe_window && [ -s "$WORK/signal.png" ]; }
wait_until 60 "no window for the signal run" shot_written
kill -TERM "$PROBE_PID"
wait "$PROBE_PID"
rc=$?
PROBE_PID=
[ $rc -eq 0 ] || fail "after SIGTERM the probe's exit code is $rc"
[ "$(cat "$WORK/signal.keys")" = "0x001B" ] || fail "after SIGTERM: $(cat "$WORK/signal.keys")"
echo "PASS"
