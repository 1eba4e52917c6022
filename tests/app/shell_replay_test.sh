#!/usr/bin/env bash
# Records runs of the `shell` program with --record and replays them with --replay: the replay
# ends with the recorded run's scenes and log, writes only where its own command line says, and
# a record that is malformed, cut off or of a newer version is one line and exit code 2. Every
# run is on the simulated clock; the window's recording is in shell_window_test.sh.
#
#     shell_replay_test.sh SHELL_PROGRAM
set -u
shell="$1"
failures=0
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The log without what differs between a run and its replay: the dump's file name.
log_of() { sed 's/scenes written to .*/scenes written/' "$@"; }

# ---- A scripted run with pointer input, on a data folder a run has filled, and its replay -------

cat >"$root/play.txt" <<'EOF'
wait-scene main
press 540 949
release 540 949
wait-scene game
drag 540 800 540 1400 0.5
dump DUMP_IN_SCRIPT
wait 0.5
EOF
sed -i "s|DUMP_IN_SCRIPT|$root/script-dump.json|" "$root/play.txt"
# The first run leaves a player and a store behind, which the second starts from: its music is
# quieter.
printf 'wait-scene main\nmusic-volume 0.2\n' >"$root/quiet.txt"
"$shell" --clock simulated --seed 3 --data-dir "$root/data" --script "$root/quiet.txt" \
    >/dev/null 2>&1
"$shell" --clock simulated --seed 4 --data-dir "$root/data" --script "$root/play.txt" \
    --record "$root/run.jsonl" --dump-at-exit "$root/run.json" --audio-out "$root/run.wav" \
    >"$root/run.log" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "the recorded run exited $status"
[ "$(stat -c %a "$root/run.jsonl")" = 600 ] || fail "the record, which holds the device id, is not 0600"
grep -q '"file":"prefs.sqlite"' "$root/run.jsonl" || fail "the record lacks the store"
grep -q '"file":"backend/players.sqlite"' "$root/run.jsonl" || fail "the record lacks the players"
grep -q '"pointer"' "$root/run.log" && fail "the log names the pointer"
rm -f "$root/script-dump.json"
# The data folder goes on as the run left it; the replay starts from what the record holds.
printf 'wait-scene main\nmusic-volume 1\n' >"$root/loud.txt"
"$shell" --clock simulated --seed 5 --data-dir "$root/data" --script "$root/loud.txt" \
    >/dev/null 2>&1
"$shell" --replay "$root/run.jsonl" --dump-at-exit "$root/replay.json" \
    --audio-out "$root/replay.wav" >"$root/replay.log" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "the replay exited $status"
cmp -s "$root/run.json" "$root/replay.json" || fail "the replay's dump differs from the run's"
cmp -s "$root/run.wav" "$root/replay.wav" || fail "the replay's sound differs from the run's"
# The replay writes no dump of the script's, and says nothing of it.
diff <(grep -v script-dump "$root/run.log" | log_of) <(log_of "$root/replay.log") >"$root/log.diff" ||
    fail "the replay's log differs from the run's: $(head -5 "$root/log.diff")"
grep -q 'shell: tap "Jogar" at 540 949' "$root/replay.log" || fail "the replay did not tap \"Jogar\""
[ -e "$root/script-dump.json" ] && fail "the replay wrote the script's dump, where the record says"
grep -q 'parts from the record' "$root/replay.log" && fail "the replay parted from the record"
ls -d "${TMPDIR:-/tmp}"/shell-replay-* 2>/dev/null | grep -q . &&
    fail "the replay left its data folder behind"

# A replay that parts from its record says so: here the record has the tap a frame later.
python3 - "$root/run.jsonl" "$root/parted.jsonl" <<'PY'
import json, sys
source, target = sys.argv[1:]
lines = [json.loads(line) for line in open(source)]
for line in lines:
    if "press 540 949" in line.get("actions", []):
        line["frame"] += 1
        break
with open(target, "w") as out:
    out.writelines(json.dumps(line) + "\n" for line in lines)
PY
output=$("$shell" --replay "$root/parted.jsonl" 2>&1)
grep -q 'shell: the replay parts from the record: "wait-scene main" done in frame' <<<"$output" ||
    fail "a replay that parts from its record does not say so"

# ---- Records that cannot be replayed: one line naming the problem, exit code 2 -----------------

# A short record to spoil, a line at a time: its start, a file, a frame, its end.
"$shell" --clock simulated --seed 1 --data-dir "$root/small" --scene main --max-seconds 0.1 \
    --record "$root/small.jsonl" >/dev/null 2>&1
python3 - "$root/small.jsonl" "$root/valid.jsonl" <<'PY'
import json, sys
source, target = sys.argv[1:]
lines = [json.loads(line) for line in open(source)]
start, end = lines[0], lines[-1]
frame = {"frame": 2, "pointer": [["down", 1, 1], ["up", 1, 1]]}
with open(target, "w") as out:
    for line in [start, {"file": "prefs.sqlite", "data": ""}, frame, end]:
        out.write(json.dumps(line) + "\n")
PY
"$shell" --replay "$root/valid.jsonl" >/dev/null 2>&1
[ $? -eq 4 ] || fail "the record to spoil does not replay to its time limit"

# spoil NAME PYTHON: the valid record with PYTHON applied to its lines (`lines`, a list of dicts)
# or to its text (`text`), as $root/NAME.jsonl.
spoil() {
    python3 - "$root/valid.jsonl" "$root/$1.jsonl" "$2" <<'PY'
import json, sys
source, target, change = sys.argv[1:]
lines = [json.loads(line) for line in open(source)]
text = None
exec(change)
with open(target, "w") as out:
    out.write(text if text is not None else "".join(json.dumps(line) + "\n" for line in lines))
PY
}

# name | change | the line's pattern
cases=(
    "empty|text = ''|: not a record: it is empty$"
    "not-json|text = '{\"format\": \"shell-record\"\n'|:1: not a JSON object$"
    "not-a-record|lines[0]['format'] = 'other'|: not a record: its first line does not say \"format\": \"shell-record\"$"
    "newer|lines[0]['version'] = 2|: version 2 is newer than this shell reads \\(1\\)$"
    "truncated|del lines[-1]|: truncated: it stops at line 3 without its end$"
    "cut-off|text = ''.join(json.dumps(l) + '\n' for l in lines)[:-10]|: truncated: its last line is cut off$"
    "neither|lines.insert(1, {'frames': 3})|:2: neither a \"file\", a \"frame\" nor the \"end\"$"
    "not-an-object|text = json.dumps(lines[0]) + '\n[1, 2]\n'|:2: not a JSON object$"
    "outside-file|lines[1]['file'] = '../../escape'|:2: \"file\" must name one of the data folder's files, once"
    "bad-base64|lines[1]['data'] = 'not base64!'|:2: \"data\" is not base64$"
    "frame-order|lines.insert(3, {'frame': 1})|:4: frame 1 follows frame 2$"
    "pointer-kind|lines[2]['pointer'][0][0] = 'hover'|:3: each of \"pointer\" must be"
    "pointer-far|lines[2]['pointer'][0][1] = 1e300|:3: a pointer's position must be a number"
    "answer-twice|lines[2]['answers'] = [[0, 1], [0, 1]]|:3: request 0 is answered twice$"
    "answer-before|lines[2]['answers'] = [[0, 2]]|:3: a request's frame must be a whole number from 0 to 1$"
    "end-early|lines[-1]['end'] = 1|:4: the end, frame 1, is before frame 2$"
    "after-end|lines.append({'frame': 9})|:5: a line after the end$"
    "huge-screen|lines[0]['screen']['width'] = 16384; lines[0]['screen']['height'] = 16384|:1: the screen must be from 1 to 16384 pixels a side"
    "sign-in|lines[0]['sign_in'] = 'maybe'|:1: \"sign_in\" must be ok, cancel or error:MESSAGE$"
    "seed|lines[0]['seed'] = -1|:1: \"seed\" must be a whole number from 0 to 4294967295$"
    "missing|del lines[0]['device_id']|:1: \"device_id\" is missing$"
    "script|lines[0]['script'] = 'jump 3\n'|: the script:1: unknown action \"jump\""
    "elsewhere|lines[0]['settings'] = '[playfab]\nbase_address = \"https://example.invalid\"\n'|: the settings' \\[playfab\\] base_address points the run elsewhere"
)
for case in "${cases[@]}"; do
    IFS='|' read -r name change pattern <<<"$case"
    spoil "$name" "$change"
    output=$("$shell" --replay "$root/$name.jsonl" --dump-at-exit "$root/$name.json" 2>&1)
    status=$?
    if [ "$status" -ne 2 ] || [ "$(printf '%s\n' "$output" | wc -l)" -ne 1 ] ||
        ! grep -qE -- "$pattern" <<<"$output"; then
        fail "$name: want one line matching '$pattern' and exit 2, got $status:"$'\n'"$output"
    fi
    [ -e "$root/$name.json" ] && fail "$name: a record that cannot be replayed wrote a dump"
done

# ---- Options a record fixes, or cannot hold ------------------------------------------------------

for options in "--seed 3" "--script $root/play.txt" "--data-dir $root/data" "--clock simulated"; do
    # shellcheck disable=SC2086
    output=$("$shell" --replay "$root/valid.jsonl" $options 2>&1)
    status=$?
    [ "$status" -eq 2 ] && grep -q -- "${options%% *} excludes --replay" <<<"$output" ||
        fail "--replay with $options: want exit 2 naming both, got $status: $output"
done
output=$("$shell" --record "$root/x.jsonl" --interactive 2>&1)
[ $? -eq 2 ] && grep -q -- "--interactive excludes --record" <<<"$output" ||
    fail "--record with --interactive: $output"
printf '[playfab]\nbase_address = "https://127.0.0.1:1"\n' >"$root/remote.toml"
output=$("$shell" --clock simulated --config "$root/remote.toml" --data-dir "$root/remote" \
    --record "$root/remote.jsonl" 2>&1)
[ $? -eq 2 ] && grep -q -- "--record: the settings' \[playfab\] base_address points the run elsewhere" \
    <<<"$output" || fail "--record against a backend at an address: $output"
[ -e "$root/remote.jsonl" ] && fail "a refused record was written"

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all replays passed"
