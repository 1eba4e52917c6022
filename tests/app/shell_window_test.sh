#!/usr/bin/env bash
# Plays `shell --window` on a virtual X display as a player would: clicks through the menu to the
# level map, presses Escape, closes the window. Runs on the real clock; every wait polls the log
# with a deadline, and an overall time-out ends a run that hangs.
#
#     shell_window_test.sh SHELL_PROGRAM
set -u
shell="$1"
here=$(cd "$(dirname "$0")" && pwd)

for tool in xvfb-run xdotool python3; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (scripts/setup installs it)"
        exit 77
    fi
done
# A display of our own, whatever $DISPLAY is.
if [ -z "${SHELL_WINDOW_TEST_XVFB:-}" ]; then
    exec env SHELL_WINDOW_TEST_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
        "$0" "$@"
fi

failures=0
root=$(mktemp -d)
pid=""
cleanup() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null
    fi
    rm -rf "$root"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    sed 's/^/    | /' "$root/log"
    failures=$((failures + 1))
}

# start ARGS...: starts the shell in a window of scale 0.4 on a 1080x2340 screen; the time limit
# and `timeout` end it should the test lose it. In a sanitizer build the leak check is off here:
# the display's libraries (Mesa's driver, D-Bus) leave allocations behind that it cannot even
# name once they are unloaded; the shell's own leaks are checked by the runs without a window.
start() {
    : >"$root/log"
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" timeout 120 "$shell" --window --window-scale 0.4 --screen 1080x2340 --max-seconds 90 \
        --data-dir "$root/data" "$@" >"$root/log" 2>&1 &
    pid=$!
}

# wait_for PATTERN: polls the log until PATTERN shows (true) or the run ended or 60 s passed.
wait_for() {
    local deadline=$((SECONDS + 60))
    while ! grep -qE -- "$1" "$root/log"; do
        if ! kill -0 "$pid" 2>/dev/null || [ $SECONDS -ge $deadline ]; then
            fail "the log lacks '$1'"
            return 1
        fi
        sleep 0.1
    done
}

# finish CODE: waits for the run to end and checks its exit code.
finish() {
    wait "$pid"
    local status=$?
    pid=""
    [ "$status" -eq "$1" ] || fail "exited $status, want $1"
}

window() {
    timeout 30 xdotool search --sync --name '^shell$' | head -1
}

# in_dump NAME EXPRESSION: EXPRESSION, in Python, holds for the dump's object NAME (`o`).
in_dump() {
    python3 - "$root/dump.json" "$1" "$2" <<'EOF'
import json, sys
file, name, expression = sys.argv[1:]
def find(objects):
    for o in objects:
        found = o if o["name"] == name else find(o["children"])
        if found:
            return found
found = [o for s in json.load(open(file))["scenes"] for o in [find(s["objects"])] if o]
sys.exit(0 if found and eval(expression, {"o": found[0]}) else 1)
EOF
}

# ---- From the start-up to the level map, with the mouse ---------------------------------------

# The dummy sound driver opens and plays in real time without a speaker; the WAV file gets the
# same samples.
SDL_AUDIODRIVER=dummy start --audio-out "$root/run.wav" --dump-at-exit "$root/dump.json" \
    --record "$root/window.jsonl"
if wait_for 'scene "main" loaded'; then
    grep -q 'shell: window 432x936 (scale 0.4)' "$root/log" || fail "the window is not 432x936"
    id=$(window)
    # "Jogar" is at 540 949 on the screen, 165 pixels high: 216, 548 in the window lies on it.
    xdotool mousemove --window "$id" 216 548 click 1
    if wait_for 'scene "game" loaded'; then
        # Three notches up the map (button 4), then the close, which lets their frame run.
        xdotool click --repeat 3 4
        python3 "$here/close_window.py" "$id"
        wait_for 'shell: done: the application quit \(exit 3\)$'
    fi
fi
finish 3
# From the first level (y 1), three notches of 120 of the 2340 pixels.
in_dump 'Main Camera' 'o["position"][1] > 2' || fail "the wheel did not scroll the map"
# The click is logged as a tap at the centre of the window pixel it hit: (216.5, 548.5) / 0.4 from
# the top left. No other tap is: the program taps nothing itself.
[ "$(grep -c 'shell: tap' "$root/log")" = 1 ] && grep -q 'shell: tap "Jogar" at 541 969$' "$root/log" ||
    fail "the log lacks the click's tap on \"Jogar\" or has other taps"
grep -q 'no sound device' "$root/log" && fail "the dummy sound device did not open"
# 48 kHz stereo float: more than a second of sound after the 4-second start-up.
[ "$(stat -c %s "$root/run.wav")" -gt $((48000 * 8)) ] || fail "run.wav holds less than a second"

# The record replays headless, on the simulated clock, to the same scenes.
"$shell" --replay "$root/window.jsonl" --dump-at-exit "$root/replay.json" >"$root/replay.log" 2>&1
status=$?
[ "$status" -eq 3 ] || fail "the window's replay exited $status, want 3: $(tail -3 "$root/replay.log")"
cmp -s "$root/dump.json" "$root/replay.json" || fail "the window's replay ends elsewhere than the window"
# The same scene loads, dialogs and taps at the same clock times, which are the same frames.
moments() { grep -E 'shell: (scene "|dialog|tap|signed in)' "$1"; }
diff <(moments "$root/log") <(moments "$root/replay.log") >"$root/moments.diff" ||
    fail "the window's replay differs from the window: $(head -4 "$root/moments.diff")"
grep -q 'shell: tap "Jogar" at 541 969$' "$root/replay.log" || fail "the replay lacks the click's tap"
# Shown in a window, the replay takes no input but the close: Escape, pressed on the menu and the
# map until the recorded close, opens nothing.
: >"$root/log"
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" SDL_AUDIODRIVER=dummy timeout 120 \
    "$shell" --replay "$root/window.jsonl" --window --window-scale 0.4 \
    --dump-at-exit "$root/shown.json" >"$root/log" 2>&1 &
pid=$!
if wait_for 'scene "main" loaded'; then
    xdotool windowfocus --sync "$(window)" key --repeat 30 --delay 100 Escape 2>/dev/null
fi
finish 3
cmp -s "$root/dump.json" "$root/shown.json" && ! grep -q 'shell: dialog' "$root/log" ||
    fail "the replay in a window took the player's input"

# ---- The back key on the menu, without a sound device ------------------------------------------

# ALSA with a configuration that names no device, as on a machine without a sound card: the
# shell's one line says so, and ALSA's library adds none of its own.
: >"$root/no-devices.conf"
SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH="$root/no-devices.conf" start --scene main \
    --dump-at-exit "$root/dump.json"
if wait_for 'scene "main" loaded'; then
    grep -qE 'shell: no sound device \(.+\); the run is silent' "$root/log" ||
        fail "no line says the run is silent"
    grep -q 'ALSA lib' "$root/log" && fail "ALSA's library printed lines of its own"
    id=$(window)
    xdotool windowfocus --sync "$id" key Escape
    # Logged as the key is queued: the close is read a frame later at the earliest, after the
    # box has read the key.
    if wait_for 'shell: back'; then
        python3 "$here/close_window.py" "$id"
        wait_for 'shell: the window was closed'
    fi
fi
finish 3
in_dump ExitGameConfirmationBox 'o["activeInHierarchy"]' || fail "Escape did not open \"Deseja sair do jogo?\""

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all window runs passed"
