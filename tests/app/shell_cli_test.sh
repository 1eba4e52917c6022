#!/usr/bin/env bash
# Runs the `shell` program as a user would and checks its exit codes and output. Every run is on
# the simulated clock with a data folder of its own, unless a case shares one on purpose.
set -u
shell="$1"
failures=0
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

fresh() { mktemp -d "$root/data.XXXXXX"; }

# What runs the shell: as the user running the tests unless a case says otherwise.
as_user=()

# one_line: the last run printed exactly one line.
one_line() { [ "$(printf '%s\n' "$output" | wc -l)" -eq 1 ] || fail "more than one line"; }

# A script file holding the given lines.
script() {
    local file
    file=$(mktemp "$root/script.XXXXXX")
    printf '%s\n' "$@" >"$file"
    echo "$file"
}

# fail REASON...: reports the last run as failed, with its output once.
fail() {
    echo "FAIL: shell ${args[*]}"
    printf '  %s\n' "$@"
    echo "$output" | sed 's/^/    | /'
    failures=$((failures + 1))
}

# run [-i INPUT] ARGS...: runs the shell, keeping its output (both streams) and exit status.
run() {
    local input=""
    if [ "$1" = "-i" ]; then
        input="$2"
        shift 2
    fi
    args=("$@")
    output=$(printf '%s' "$input" | "${as_user[@]}" "$shell" "$@" 2>&1)
    status=$?
}

# expect CODE PATTERN... -- ARGS...: the run exits with CODE and its output matches each PATTERN;
# a PATTERN starting with ! must not match.
expect() {
    local code="$1" patterns=()
    shift
    while [ "$1" != "--" ]; do
        patterns+=("$1")
        shift
    done
    shift
    run "$@"
    check "$code" "${patterns[@]}"
}

# last_line PATTERN: the last run's output ends with a line that matches PATTERN.
last_line() {
    grep -qE -- "$1" <<<"$(tail -n 1 <<<"$output")" || fail "the last line does not match '$1'"
}

check() {
    local code="$1" pattern reasons=()
    shift
    [ "$status" -eq "$code" ] || reasons+=("exited $status, want $code")
    for pattern in "$@"; do
        if [ "${pattern:0:1}" = "!" ]; then
            ! grep -qE -- "${pattern:1}" <<<"$output" || reasons+=("output matches '${pattern:1}'")
        else
            grep -qE -- "$pattern" <<<"$output" || reasons+=("output lacks '$pattern'")
        fi
    done
    [ ${#reasons[@]} -eq 0 ] || fail "${reasons[@]}"
}

# A limit well beyond every run's needs, so that a run that would wait for ever fails instead.
sim=(--clock simulated --max-seconds 60)
signed_in='shell: signed in as [0-9A-F]+'
tapped_jogar='shell: tap "Jogar" at 540 949$'
reached_game='scene "game" loaded'
opens_ops='shell: dialog "OPS!": "Não foi possível estabelecer uma conexão com a internet\. .*" \[OK\]$'
opens_erro='shell: dialog "Erro!": "Houve um erro ao realizar o login! .*" \[Entrar anonimamente\] \[Fechar\]$'

# ---- From "Splash" to "game" ---------------------------------------------------------------

# A fresh launch signs in with Google, taps "Jogar" on the menu and stops once "game" is loaded;
# a second launch with the same data folder is the same player.
# On the simulated clock the log leaves out the embedded backend's address, whose port differs
# from run to run.
data=$(fresh)
expect 0 'scene "Splash" loaded' '!local backend at' \
    'scene "Vinheta" loaded \(additive\)' "$signed_in" 'scene "main" loaded' "$tapped_jogar" \
    "$reached_game" '!dialog' '!error:' -- "${sim[@]}" --data-dir "$data"
last_line 'shell: done: reached "game" \(exit 0\)$'
first=$(grep -oE "$signed_in" <<<"$output")
[ -s "$data/prefs.sqlite" ] && [ -s "$data/device-id" ] && [ -s "$data/backend/players.sqlite" ] &&
    [ -s "$data/backend/cert.pem" ] || fail "the data folder lacks the store, id or backend files"
# The device id signs the player in: what holds it is the user's alone.
modes=$(cd "$data" && stat -c '%n %a' . device-id prefs.sqlite backend backend/players.sqlite | tr '\n' ' ')
[ "$modes" = ". 700 device-id 600 prefs.sqlite 600 backend 700 backend/players.sqlite 600 " ] ||
    fail "modes in the data folder: $modes"
run "${sim[@]}" --data-dir "$data"
second=$(grep -oE "$signed_in" <<<"$output")
[ -n "$first" ] && [ "$first" = "$second" ] || fail "signed in as '$second', first as '$first'"
# With a seed, the embedded backend makes up the same player id on a new data folder; without
# one, another.
# The device id and the push token it makes up are the same too.
made_up() { grep -oE "$signed_in|Token Received: .*" <<<"$output"; cat "$1/device-id"; }
seeded_data=$(fresh)
run "${sim[@]}" --seed 7 --data-dir "$seeded_data"
seeded=$(made_up "$seeded_data")
again_data=$(fresh)
run "${sim[@]}" --seed 7 --data-dir "$again_data"
[ "$(wc -l <<<"$seeded")" = 3 ] && [ "$(made_up "$again_data")" = "$seeded" ] ||
    fail "two runs of seed 7 made up '$seeded' and '$(made_up "$again_data")'"
grep -qF "${first#shell: }" <<<"$seeded" && fail "the unseeded run signed in as the seeded one"
# A seeded simulated run is a function of its inputs: runs of each road on new data folders,
# while two other processes keep the machine busy, log, dump, take pictures and record the same
# bytes. The roads go through the web answers (late ones too), the ad network's worker and the
# banners' downloads.
burners=()
for _ in 1 2; do
    timeout 60 sh -c 'while :; do :; done' &
    burners+=($!)
done
map=$(script 'tap Jogar' 'wait-scene game' 'tap Assistir vídeo' 'watch-ad' 'tap Mais jogos' \
    'tap-banner 2' 'tap Fechar' 'play-level 20' 'tap Power-ups' 'drag 540 1600 540 1000 0.5' \
    'tap Fechar' 'rotate landscape' 'back' 'tap Sim')
late_fault=$(script 'fault GetUserInventory:frames=700' 'tap OK')
roads=(""
    "--sign-in cancel --script $(script 'tap Entrar anonimamente')"
    "--offline"
    "--latency 12 --script $late_fault"
    "--script $map")
takes=${SHELL_CLI_TAKES:-2}
out="$root/out"
for road in "${roads[@]}"; do
    sums=()
    for take in $(seq "$takes"); do
        rm -rf "$out" && mkdir "$out"
        # shellcheck disable=SC2086 # the road is words
        run "${sim[@]}" --seed 7 --data-dir "$(fresh)" --audio-out "$out/run.wav" \
            --dump-at-exit "$out/dump.json" --screenshots "$out/shots" $road
        sums+=("$(md5sum <<<"$output" | cut -c1-8) $(cd "$out" && find . -type f | sort |
            xargs md5sum | md5sum | cut -c1-8)")
        [ "$take" = 1 ] && first_output=$output
    done
    [ "$(printf '%s\n' "${sums[@]}" | sort -u | wc -l)" = 1 ] ||
        fail "runs of the road '$road' differ: ${sums[*]}" "the first:" "$first_output"
done
kill "${burners[@]}" 2>/dev/null
wait "${burners[@]}" 2>/dev/null
# A kill at a frame lands at the same moment of the run each time, and saves nothing on the way;
# tap-any taps the buttons showing, labelled or not, as the script counts them.
kills=()
for take in 1 2; do
    run "${sim[@]}" --seed 7 --data-dir "$(fresh)" --kill-at-frame 250 \
        --script "$(script 'wait-scene main' 'tap-any 1' 'tap-any 7')"
    [ "$status" = 137 ] || fail "a run killed at frame 250 exited $status"
    kills+=("$(tail -n 1 <<<"$output")")
done
[ "${kills[0]}" = '[   3.200] shell: tap "Jogar" at 540 949' ] && [ "${kills[1]}" = "${kills[0]}" ] ||
    fail "the runs killed at frame 250 ended on '${kills[0]}' and '${kills[1]}'"
# The late fault's road: the answer is held back past the call's 10 s time-out, which ends it;
# the player, with nothing to tap meanwhile, is said to wait.
run "${sim[@]}" --seed 7 --data-dir "$(fresh)" --latency 12 --script "$late_fault"
check 3 'GetUserInventory calls answer 700 frames late from now on' \
    '\[ *10\.017\] shell: nothing to tap and no dialog for 10 s; on screen: scenes "Splash"; no dialog' \
    '\[ *13\.[0-9]+\] shell: dialog "Erro!": "O servidor não respondeu em 10 s"'

# Offline: the intro's probe fails before any sign-in, and the one-button dialog's tap quits.
expect 3 "$opens_ops" 'shell: tap "OK"' '!signed in|sign-in failed' -- \
    "${sim[@]}" --data-dir "$(fresh)" --offline --script "$(script 'tap OK')"
last_line 'shell: done: the application quit \(exit 3\)$'

# A cancelled sign-in offers the anonymous entry, which reaches "game"; the failure is reported
# to the crash log.
data=$(fresh)
expect 0 'shell: sign-in failed: Login cancelado pelo jogador' "$opens_erro" \
    'shell: tap "Entrar anonimamente"' 'scene "DoubleModal" unloaded' "$signed_in" \
    "$tapped_jogar" "$reached_game" '!no script makes' -- \
    "${sim[@]}" --data-dir "$data" --sign-in cancel \
    --script "$(script '# the anonymous way' '' 'tap Entrar anonimamente')"
[ "$(grep -c '"message":"Login cancelado pelo jogador"' "$data/crash-reports.jsonl" 2>/dev/null)" = 1 ] ||
    fail "no crash report line for the cancelled sign-in"
[ "$(stat -c %a "$data/crash-reports.jsonl")" = 600 ] || fail "crash reports readable by others"

# Offline comes first: the sign-in is never tried, so the script waits in vain for its button,
# and the time limit's line says so, with the dialog that is open instead.
waits=$(script 'tap Entrar anonimamente')
expect 4 "$opens_ops" '!Erro!|sign-in' "shell: $waits:1: still waiting at the time limit, after \
[0-9.]+ s, for a button \"Entrar anonimamente\" that takes taps; on screen: scenes \"Splash\", \
\"GenericModal\"; dialog \"OPS!\": .* \\[OK\\]; buttons that take taps: \\[OK\\]$" \
    '!after 10 s' -- --clock simulated --max-seconds 8 --data-dir "$(fresh)" --sign-in cancel \
    --offline --script "$waits"
last_line 'shell: done: time limit reached after 8 s \(exit 4\)$'

# A failing sign-in carries its message into the dialog; "Fechar" quits.
expect 3 'shell: dialog "Erro!": "Houve um erro ao realizar o login! \\n\\n Conta indisponível"' \
    'shell: tap "Fechar"' '!scene "main"' -- "${sim[@]}" --data-dir "$(fresh)" \
    --sign-in 'error:Conta indisponível' --script "$(script 'tap Fechar')"

# Losing the connection before the anonymous entry: "Aviso", whose button quits.
expect 3 "$opens_erro" 'shell: offline from now on' \
    'shell: dialog "Aviso": "Não foi possível estabelecer uma conexão com a internet\. .*" \[OK\]$' \
    '!scene "main"' -- "${sim[@]}" --data-dir "$(fresh)" --sign-in cancel \
    --script "$(script 'wait-scene DoubleModal' 'offline' 'tap Entrar anonimamente' 'tap OK')"

# A backend fault during the synchronisation: "Erro!" with the service's message; "main" never
# loads and the button quits.
expect 3 'shell: dialog "Erro!": "Serviço fora do ar" \[OK\]$' '!scene "main"' -- \
    "${sim[@]}" --data-dir "$(fresh)" \
    --script "$(script 'fault GetUserInventory:ServiceUnavailable,message=Serviço fora do ar' 'tap OK')"

# The script's actions come first; then the run goes on, without tapping "Jogar" twice.
expect 0 'scene "main" loaded' "$tapped_jogar" "$reached_game" -- \
    "${sim[@]}" --data-dir "$(fresh)" --script "$(script 'wait-scene main' 'wait 1' 'tap Jogar')"
[ "$(grep -c "$tapped_jogar" <<<"$output")" = 1 ] || fail "\"Jogar\" was not tapped once"
expect 3 'shell: the script quits' '!scene "main"' -- \
    "${sim[@]}" --data-dir "$(fresh)" --script "$(script 'wait-scene Vinheta' 'quit')"

# A press and a release on "Jogar" (at the middle, 200 px below the centre of the default
# 1080 x 2340 screen) tap it, logged as a tap once; the run stays in "game" until the script is
# done.
expect 0 'shell: press 540 949' 'shell: release 540 949' "$tapped_jogar" "$reached_game" \
    'shell: back' 'shell: rotate landscape \(2340x1080\)' 'shell: play-level 3' -- \
    "${sim[@]}" --data-dir "$(fresh)" --script "$(script 'wait-scene main' 'wait 0.5' \
    'press 540 949' 'release 540 949' 'wait-scene game' 'wait 1' 'back' 'rotate landscape' \
    'play-level 3')"
[ "$(grep -c 'tap "Jogar"' <<<"$output")" = 1 ] || fail "the click on \"Jogar\" was not logged once"
grep -q 'shell: scene "game" loaded' <<<"$(sed -n '/shell: back/,$p' <<<"$output")" &&
    fail "the run left \"game\" before the script was done"
expect 3 "$reached_game" 'shell: the script quits' -- "${sim[@]}" --data-dir "$(fresh)" \
    --script "$(script 'tap Jogar' 'wait-scene game' 'quit')"

# "Mais jogos" on the map opens the backend's banners; the second one's store page is handed to
# the system (logged, as there is no display), and "Fechar" closes the overlay.
expect 0 'tap "Mais jogos"' 'scene "CrossSellingVertical" loaded' 'shell: tap-banner 2' \
    'Abrindo endereço: https://play.google.com/store/apps/details\?id=com\.example\.gametwo' \
    'scene "CrossSellingVertical" unloaded' '!error:' -- "${sim[@]}" --data-dir "$(fresh)" \
    --script "$(script 'tap Jogar' 'wait-scene game' 'tap Mais jogos' 'tap-banner 2' 'tap Fechar' \
    'wait 0.5')"
# A script's own wait is no wait to report until the time limit.
long_wait=$(script 'tap Jogar' 'wait-scene game' 'wait 60')
expect 4 "$reached_game" "shell: $long_wait:3: still waiting at the time limit, after [0-9.]+ s, \
for 60 s of clock time to pass; on screen: scenes \"game\"" '!after 10 s' 'time limit reached' -- \
    --clock simulated --max-seconds 16 --data-dir "$(fresh)" --script "$long_wait"
# On the map, read from dumps: a level's background (the level left), the map held still under the
# power-ups panel and scrolling once its "Fechar" closed it, and the back key's quit box, whose
# "Sim" quits.
dumps="$root/dumps"
mkdir -p "$dumps"
expect 3 'shell: play-level 20' 'shell: tap "Power-ups"' 'shell: tap "Sim"' -- "${sim[@]}" \
    --data-dir "$(fresh)" --dump-at-exit "$dumps/end.json" --script "$(script 'tap Jogar' \
    'wait-scene game' 'play-level 20' 'back' 'tap Sair' 'tap Continuar' 'tap Power-ups' \
    'drag 540 1600 540 1000 0.5' 'wait 1' \
    "dump $dumps/held.json" 'tap Fechar' 'drag 540 1600 540 1000 0.5' 'wait 1' \
    "dump $dumps/moved.json" 'back' 'wait 0.1' "dump $dumps/quit.json" 'tap Sim')"
expect 0 "error: shell: cannot write $root/absent/scenes\.json" "$reached_game" -- "${sim[@]}" \
    --data-dir "$(fresh)" --script "$(script 'tap Jogar' 'wait-scene game' "dump $root/absent/scenes.json")"
python3 - "$dumps" <<'PY' || fail "the dumps do not show what the script did"
import json, sys
from pathlib import Path

def objects(file):
    """Every object of the dump, by name (the last of a name wins)."""
    found = {}
    def walk(node):
        found[node["name"]] = node
        for child in node["children"]:
            walk(child)
    for scene in json.loads(Path(sys.argv[1], file).read_text())["scenes"]:
        for root in scene["objects"]:
            walk(root)
    return found

held, moved, quit, end = (objects(f"{name}.json") for name in ("held", "moved", "quit", "end"))
shown = [name for name, node in held.items() if name.startswith("Background ") and node["activeSelf"]]
assert shown == ["Background 1"], f"level 20 shows {shown}"
assert held["Main Camera"]["position"][1] == 1.0, "the map moved under the power-ups panel"
assert moved["Main Camera"]["position"][1] > 1.0, "the map did not move after Fechar"
for dump in (quit, end):
    box = [node for node in dump.values() if node.get("text") == "Deseja sair do jogo?"]
    assert [node["activeInHierarchy"] for node in box] == [True], "the quit box is not shown"
PY

# Files written where the user points: a target that is not a regular file is refused before the
# run starts and left as it is (a FIFO with no reader blocks nothing), and a dump or a recording
# that could not be written ends the run with exit code 1.
targets="$root/targets"
mkdir -p "$targets"
for option in --dump-at-exit --audio-out; do
    for kind in FIFO folder; do
        target="$targets/${option#--}-$kind"
        if [ "$kind" = FIFO ]; then mkfifo "$target"; else mkdir "$target"; fi
        args=("${sim[@]}" --data-dir "$(fresh)" "$option" "$target")
        output=$(timeout 60 "$shell" "${args[@]}" 2>&1)
        status=$?
        check 1 "^shell: (WavWriter: )?cannot write $target: it is a $kind, not a regular file$" \
            '!scene "Splash"'
        [ "$(echo "$output" | wc -l)" -eq 1 ] || fail "more than one line"
        { [ -p "$target" ] || { [ -d "$target" ] && [ -z "$(ls -A "$target")" ]; }; } ||
            fail "$target was replaced"
    done
done
expect 1 "error: shell: cannot write $root/absent/end\.json" "$reached_game" -- "${sim[@]}" \
    --data-dir "$(fresh)" --dump-at-exit "$root/absent/end.json"
# A recording cut short, here by a limit on the size of files, fails the run too.
args=("${sim[@]}" --data-dir "$(fresh)" --audio-out "$targets/cut.wav")
output=$(bash -c 'trap "" XFSZ; ulimit -f 1000; exec "$@"' - "$shell" "${args[@]}" 2>&1)
status=$?
check 1 "error: shell: WavWriter: cannot write $targets/cut\.wav: .*File too large" "$reached_game"
# What a killed run left beside its files is removed at the next start, unless its writer lives.
gone=$(sh -c 'echo $$')
data=$(fresh)
mkdir -p "$data/image-cache" "$targets/shots"
stale=("$targets/.end.json.partial-$gone-a1B2c3" "$targets/.run.wav.partial-$gone-a1B2c3"
    "$targets/shots/.001-Splash.png.partial-$gone-a1B2c3" "$targets/.map.png.partial-$gone-a1B2c3"
    "$data/image-cache/.partial-a1B2c3"
    "$data/image-cache/.$(printf '%064d' 0).partial-$gone-a1B2c3")
live="$targets/.end.json.partial-$$-a1B2c3"
touch "${stale[@]}" "$live"
expect 0 "$reached_game" -- "${sim[@]}" --data-dir "$data" --dump-at-exit "$targets/end.json" \
    --audio-out "$targets/run.wav" --screenshots "$targets/shots" \
    --script "$(script 'tap Jogar' 'wait-scene game' "screenshot $targets/map.png")"
for file in "${stale[@]}"; do
    [ ! -e "$file" ] || fail "$file is left"
done
[ -e "$live" ] || fail "a live writer's file beside the dump was removed"

# A landscape screen of its own: "Jogar" is where that screen puts it. On the map, the first
# level's node, which has no label, is logged by its object's name; the script's last release
# has its frame before the run ends.
expect 0 'shell: press 1170 340' 'shell: tap "Jogar" at 1170 340$' "$reached_game" \
    'shell: tap object "Level1" at 1170 540$' -- "${sim[@]}" \
    --data-dir "$(fresh)" --screen 2340x1080 --dpi 320 --safe-area 90,0,2250,1080 \
    --platform desktop --script "$(script 'wait-scene main' 'wait 0.5' 'press 1170 340' \
    'release 1170 340' 'wait-scene game' 'wait 1' 'press 1170 540' 'release 1170 540')"

# Each device as the run sees it, held upright and turned: the screen's size, and the safe-area
# panel of the map within the cut-out and above a banner of 50 dp (so at the device's density).
devices="$root/devices"
mkdir -p "$devices"
for device in small-phone phone reference-phone tall-phone tablet-7 tablet-10; do
    expect 0 'shell: rotate landscape \([0-9]+x[0-9]+\)' "$reached_game" -- "${sim[@]}" \
        --data-dir "$(fresh)" --device "$device" --scene game --script "$(script 'banner on' \
        'wait 0.1' "dump $devices/$device-portrait.json" 'rotate landscape' 'wait 0.1' \
        "dump $devices/$device-landscape.json" "screenshot $devices/$device.png")"
done
python3 - "$devices" <<'PY' || fail "the devices are not as the table describes them"
import json, sys
from pathlib import Path

# Portrait size, dpi, and the cut-out at the top in pixels.
DEVICES = {"small-phone": (720, 1280, 320, 0), "phone": (1080, 1920, 420, 0),
           "reference-phone": (1080, 2340, 440, 100), "tall-phone": (1440, 3200, 560, 126),
           "tablet-7": (1200, 1920, 320, 0), "tablet-10": (1536, 2048, 320, 0)}

def panel(file):
    def walk(node):
        if "SafeArea" in node["components"]:
            yield node["rect"]
        for child in node["children"]:
            yield from walk(child)
    scenes = json.loads(Path(sys.argv[1], file).read_text())["scenes"]
    return next(rect for scene in scenes for root in scene["objects"] for rect in walk(root))

for name, (width, height, dpi, notch) in DEVICES.items():
    banner = dpi / 160 * 50
    # Upright the notch is at the top; turned to landscape left, the top is on the left.
    for shape, (w, h), low, high in (
            ("portrait", (width, height), (0, banner / height), (1, (height - notch) / height)),
            ("landscape", (height, width), (notch / height, banner / width), (1, 1))):
        rect = panel(f"{name}-{shape}.json")
        seen = rect["anchorMin"] + rect["anchorMax"]
        want = [*low, *high]
        assert all(abs(a - b) < 1e-5 for a, b in zip(seen, want)), f"{name} {shape}: {seen}, not {want}"
    png = Path(sys.argv[1], f"{name}.png").read_bytes()
    assert (int.from_bytes(png[16:20], "big"), int.from_bytes(png[20:24], "big")) == (height, width), name
PY
expect 0 'small-phone \(720x1280, 320 dpi\), phone \(1080x1920, 420 dpi\), reference-phone' \
    'tablet-10 \(1536x2048, 320 dpi\)' -- --help
expect 2 '^shell: --device: there is no device "Phone"; there are small-phone, phone, .*tablet-10$' \
    -- --device Phone --data-dir "$(fresh)"
expect 2 '^shell: --screen: --device tablet-7 sets the screen.s size; give one of them$' -- \
    --device tablet-7 --screen 1200x1920

# check-layout logs each broken rule; with --check-layout a broken one fails the run, and a
# screen that passes does not. On a 1080x1920 screen of 640 dpi, denser than any phone's the
# menu is designed for, its two buttons are 37.5 dp high, while the reference phone's menu passes.
small_menu=$(script 'wait-scene main' 'wait 1' 'check-layout')
expect 0 'error: shell: layout: Canvas/SafeArea/PlayButton is 37\.5 dp on its shorter side, less than 48 dp' \
    'shell: layout checked, 2 violations' "$reached_game" -- "${sim[@]}" --data-dir "$(fresh)" \
    --screen 1080x1920 --dpi 640 --script "$small_menu"
expect 1 'shell: layout checked, 2 violations' "$reached_game" -- "${sim[@]}" --data-dir "$(fresh)" \
    --screen 1080x1920 --dpi 640 --check-layout --script "$small_menu"
last_line 'shell: done: reached "game"; a layout check failed \(exit 1\)$'
expect 0 'shell: layout checked, 0 violations' '!error:' "$reached_game" -- "${sim[@]}" \
    --data-dir "$(fresh)" --device reference-phone --check-layout \
    --script "$small_menu"

# Interactive: the chosen button is tapped; the end of input quits.
expect 0 'Tap which button \(1-2\)\?' '1\) Entrar anonimamente' "$reached_game" -- \
    -i $'9\n1\n' "${sim[@]}" --data-dir "$(fresh)" --sign-in cancel --interactive
expect 3 "$opens_ops" 'end of input' '!no script makes' -- "${sim[@]}" --data-dir "$(fresh)" \
    --offline --interactive

# The reward button: a video watched to its end pays 5 gems, a pending balance that the next
# start sends to the backend, whose balance then comes back; a skipped one pays nothing; one left
# to play ends after the watch time, and the run waits for it.
data=$(fresh)
expect 0 'shell: tap "Assistir vídeo"' 'shell: watch-ad' \
    'HandleRewardBasedVideoRewarded event received for 5 Gemas' -- "${sim[@]}" --data-dir "$data" \
    --script "$(script 'tap Jogar' 'wait-scene game' 'tap Assistir vídeo' 'watch-ad')"
gems=$("$shell" prefs get Gems --data-dir "$data")
grep -q '"CoinToSendBalance":5,' <<<"$("$shell" prefs get PD --data-dir "$data")" ||
    fail "the reward is not pending"
expect 0 "$reached_game" '!error:' -- "${sim[@]}" --data-dir "$data"
record=$("$shell" prefs get PD --data-dir "$data")
# The synchronisation cleared the balance once the backend took it, and set the kit's gems to
# the backend's.
grep -q '"CoinToSendBalance":0,' <<<"$record" &&
    [ "$("$shell" prefs get Gems --data-dir "$data")" = "$gems" ] ||
    fail "the backend does not hold the $gems gems: $record"
expect 0 'shell: skip-ad' 'HandleRewardBasedVideoClosed event received' '!Rewarded' -- \
    "${sim[@]}" --data-dir "$(fresh)" \
    --script "$(script 'tap Jogar' 'wait-scene game' 'tap Assistir vídeo' 'skip-ad')"
expect 0 'HandleRewardBasedVideoRewarded event received for 5 Gemas' -- "${sim[@]}" \
    --data-dir "$(fresh)" --script "$(script 'tap Jogar' 'wait-scene game' 'tap Assistir vídeo')"
# The log's times never go back, the first ad's load is answered after its second of delay, and
# the ad left to play closes its 15 seconds of watch time after the tap.
awk -F'[][]' '/^\[/ { t = $2 + 0; if (t < last) back = 1; last = t }
    /HandleRewardBasedVideoLoaded/ && !loaded { loaded = t }
    /shell: tap "Assistir/ { tapped = t } /HandleRewardBasedVideoClosed/ { closed = t }
    END { exit !(!back && loaded >= 1 && closed - tapped >= 15) }' <<<"$output" ||
    fail "the ad's lines are out of time"

# A booster bought in the power-ups panel: its price in gems becomes a pending balance that the
# next start subtracts at the backend. The gems are a watched video's 5, which the second start
# adds at the backend; there the 15 of "Bomba colorida" are too many and nothing is spent, while
# "Bomba" costs all 5.
backend_gems() {
    python3 -c 'import sqlite3, sys
print(sqlite3.connect(sys.argv[1]).execute("SELECT balance FROM balances WHERE code = ?", ("GC",)).fetchone()[0])' \
        "$1/backend/players.sqlite"
}
data=$(fresh)
expect 0 'HandleRewardBasedVideoRewarded event received for 5 Gemas' -- "${sim[@]}" \
    --data-dir "$data" --script "$(script 'tap Jogar' 'wait-scene game' 'tap Assistir vídeo' 'watch-ad')"
expect 0 'kit: cannot buy ColorBomb: 5 gems held' 'kit: bought Bomb for 5 gems' '!error:' -- \
    "${sim[@]}" --data-dir "$data" \
    --script "$(script 'tap Jogar' 'wait-scene game' 'tap Power-ups' 'buy ColorBomb' 'buy Bomb')"
[ "$(backend_gems "$data")" = 5 ] && [ "$("$shell" prefs get Gems --data-dir "$data")" = 0 ] &&
    [ "$("$shell" prefs get Booster.Bomb --data-dir "$data")" = 1 ] &&
    ! "$shell" prefs get Booster.ColorBomb --data-dir "$data" >/dev/null 2>&1 &&
    grep -q '"CoinToSendBalance":-5,' <<<"$("$shell" prefs get PD --data-dir "$data")" ||
    fail "the purchase is not pending as 5 gems spent: $("$shell" prefs list --data-dir "$data")"
expect 0 "$reached_game" '!error:' -- "${sim[@]}" --data-dir "$data"
[ "$(backend_gems "$data")" = 0 ] &&
    grep -q '"CoinToSendBalance":0,' <<<"$("$shell" prefs get PD --data-dir "$data")" ||
    fail "the backend did not take the purchase: $(backend_gems "$data") gems there"
expect 4 'time limit reached' -- --clock simulated --data-dir "$(fresh)" --max-seconds 1
expect 3 'scene "Vinheta" loaded' -- "${sim[@]}" --data-dir "$(fresh)" --scene vinheta
last_line 'shell: done: no scene is left \(exit 3\)$'

# ---- A level ---------------------------------------------------------------------------------

# A won level opens the next node and shows the win's video; the next start raises "LV" at the
# backend, which a store without the progress keys then gets back from it.
data=$(fresh)
expect 0 'shell: win-level' 'kit: level 1 won with 500 points, 1 of 3 stars' \
    'show Admob rewarded video ads in Win' 'shell: watch-ad' 'HandleRewardBasedVideoOpened' \
    'shell: tap "Continuar"' '!error:' -- "${sim[@]}" --data-dir "$data" \
    --script "$(script 'tap Jogar' 'wait-scene game' 'play-level 1' 'swap 1 1 2 1' 'win-level' \
        'watch-ad' 'tap Continuar')"
progress() { for key in ReachedLevel OpenLevel Level.001.StarsCount; do
    "$shell" prefs get "$key" --data-dir "$data"; done | tr '\n' ' '; }
[ "$(progress)" = "2 2 1 " ] || fail "the progress after the win: $(progress)"
expect 0 "$reached_game" '!error:' -- "${sim[@]}" --data-dir "$data"
"$shell" prefs delete ReachedLevel --data-dir "$data"
expect 0 "$reached_game" '!error:' -- "${sim[@]}" --data-dir "$data"
[ "$("$shell" prefs get ReachedLevel --data-dir "$data")" = 2 ] ||
    fail "the backend's \"LV\" did not rise to 2"

# A lost level spends a life, pending until the next start sends it: the backend's "LF" falls by
# one, and the kit's lives are the backend's again.
data=$(fresh)
expect 0 'shell: lose-level' 'kit: level 1 lost' '!error:' -- "${sim[@]}" --data-dir "$data" \
    --script "$(script 'tap Jogar' 'wait-scene game' 'play-level 1' 'lose-level' 'tap Continuar')"
[ "$("$shell" prefs get Lifes --data-dir "$data")" = 4 ] &&
    grep -q '"LifeToSendBalance":-1,' <<<"$("$shell" prefs get PD --data-dir "$data")" ||
    fail "the life spent is not pending"
expect 0 "$reached_game" '!error:' -- "${sim[@]}" --data-dir "$data"
grep -q '"LifeToSendBalance":0,' <<<"$("$shell" prefs get PD --data-dir "$data")" &&
    [ "$("$shell" prefs get Lifes --data-dir "$data")" = 4 ] ||
    fail "the backend's \"LF\" did not fall to 4"
# With every life spent, the level menu says so and the level does not start.
losses=()
for _ in 1 2 3 4; do losses+=('play-level 2' 'lose-level' 'tap Continuar'); done
expect 0 'kit: no life left to play level' '!kit: level 1 won' -- "${sim[@]}" --data-dir "$data" \
    --screen 1080x2340 --script "$(script 'tap Jogar' 'wait-scene game' "${losses[@]}" \
        'press 540 1170' 'release 540 1170' 'tap Jogar' "dump $root/no-lives.json")"
python3 - "$root/no-lives.json" <<'PY' || fail "the level menu does not say there is no life left"
import json, sys
nodes = []
def walk(node):
    nodes.append(node)
    for child in node["children"]:
        walk(child)
for scene in json.load(open(sys.argv[1]))["scenes"]:
    for root in scene["objects"]:
        walk(root)
warning = [node for node in nodes if node["name"] == "Warning"]
assert [(node.get("text"), node["activeInHierarchy"]) for node in warning] == [
    ("Sem vidas suficientes!", True)], warning
assert not [node for node in nodes if node["name"] == "Bar" and node["activeSelf"]], "a level started"
PY

# ---- Waiting ---------------------------------------------------------------------------------

# A label with a typo: once the tap has waited 10 s of clock time, and again at the time limit,
# the log names the script's line, the label and the buttons that could be tapped instead.
typo=$(script 'wait-scene main' 'tap Jogra')
waiting="shell: $typo:2: still waiting (after 10 s|at the time limit, after [0-9.]+ s,) for a button \
\"Jogra\" that takes taps; on screen: scenes \"main\"; no dialog; buttons that take taps: \\[Jogar\\]"
expect 4 "$waiting" '!tap "Jogar"' -- --clock simulated --max-seconds 15 --data-dir "$(fresh)" \
    --script "$typo"
[ "$(grep -oE "$waiting" <<<"$output" | grep -oE 'after 10 s|at the time limit' | tr '\n' ' ')" = \
    "after 10 s at the time limit " ] || fail "not one line at 10 s and one at the time limit"
last_line 'shell: done: time limit reached after 15 s \(exit 4\)$'
# With no script, a dialog left waiting says once how to answer it; the time limit's line shows it.
expect 4 "shell: the dialog \"OPS!\" waits for a tap that no script makes; --interactive asks on \
the terminal which button to tap$" "shell: at the time limit, on screen: scenes \"Splash\", \
\"GenericModal\"; dialog \"OPS!\": .* \\[OK\\]; buttons that take taps: \\[OK\\]$" -- \
    --clock simulated --max-seconds 12 --data-dir "$(fresh)" --offline
[ "$(grep -c 'no script makes' <<<"$output")" = 1 ] || fail "the dialog's wait is not told once"

# The file that trusts the local backend's certificate, in the temporary folder: one that a killed
# run left there goes at the next start, and a run that ends leaves none.
tmp=$(mktemp -d "$root/tmp.XXXXXX")
TMPDIR=$tmp "$shell" --clock real --max-seconds 600 --data-dir "$(fresh)" \
    --script "$(script 'wait 600')" >"$root/killed.log" 2>&1 &
killed=$!
for _ in $(seq 600); do
    grep -qs 'scene "Splash" loaded' "$root/killed.log" && break
    sleep 0.1
done
kill -KILL "$killed"
wait "$killed" 2>/dev/null
grep -q 'shell: local backend at https://127\.0\.0\.1:' "$root/killed.log" ||
    fail "a run on the real clock does not say where its local backend is"
left=$(ls -A "$tmp")
TMPDIR=$tmp run "${sim[@]}" --data-dir "$(fresh)"
[ -n "$left" ] && [ -z "$(ls -A "$tmp")" ] ||
    fail "the killed run left '$left' in the temporary folder, the next run '$(ls -A "$tmp")'"

# ---- Usage and start-up failures -------------------------------------------------------------

bad_script=$(script 'tap OK' 'jump')
expect 2 '^shell: unknown option or argument: --no-such-option$' -- --no-such-option
expect 2 '--max-seconds: must be a number of seconds above 0, such as 30 or 2\.5, not "abc"' -- \
    --max-seconds abc
expect 2 "--ca-file: no such file: $root/missing\.pem" -- --ca-file "$root/missing.pem"
expect 2 "--script: no such file: $root/missing\.txt" -- --script "$root/missing.txt"
expect 2 "--script: $root is a folder" -- --script "$root"
expect 2 'sign-in' -- --sign-in maybe
expect 2 'clock' -- --clock sundial
expect 2 "$bad_script:2: unknown action \"jump\"" -- "${sim[@]}" --script "$bad_script"
for bad in 'press 540' 'release x 1' 'drag 0 0 1 1' 'tilt 0 0 z' 'resize 800' 'rotate up' \
    'banner maybe' 'play-level 1.5'; do
    expect 2 ":1: ${bad%% *} needs" -- "${sim[@]}" --script "$(script "$bad")"
done
expect 2 '--screen: must be WIDTHxHEIGHT in whole pixels, .* such as 1080x2340, not "1080"' \
    -- --screen 1080
expect 2 '--screen: must be WIDTHxHEIGHT' -- --screen 0x100
expect 2 '--dpi: must be a number from 1 to 10000' -- --dpi -3
expect 2 '--safe-area: must be X,Y,W,H in pixels' -- --safe-area 0,0,100
expect 2 '--safe-area: must lie within the screen, 1080x2340' -- "${sim[@]}" \
    --data-dir "$(fresh)" --safe-area 0,0,1080,2400
expect 2 'platform' -- --platform ios
expect 2 '^shell: --window-scale needs --window$' -- --window-scale 0.5
expect 2 '--window-scale: must be a number above 0 and at most 16384, such as 0\.5, not "0"' -- --window \
    --window-scale 0
expect 2 '--window-scale: must be a number above 0 and at most 16384, such as 0\.5, not "big"' -- --window \
    --window-scale big
expect 2 '--window: plays on the real clock' -- --window --clock simulated
settings="$root/screen.toml"
printf '[screen]\nwidth = "wide"\n' >"$settings"
expect 1 'cannot read the settings: .*\[screen\] width must be a whole number' -- \
    "${sim[@]}" --data-dir "$(fresh)" --config "$settings"
expect 2 'no scene "Nowhere"' -- "${sim[@]}" --data-dir "$(fresh)" --scene Nowhere
expect 2 ':1: there is no scene "Nowhere"' -- \
    "${sim[@]}" --data-dir "$(fresh)" --script "$(script 'wait-scene Nowhere')"
expect 1 'cannot read the settings: .*missing\.toml' -- \
    "${sim[@]}" --data-dir "$(fresh)" --config "$root/missing.toml"
settings="$root/no-ca.toml"
printf '[clock]\nsimulated_start = "2026-02-30T00:00:00Z"\n' >"$settings"
expect 1 "^shell: the settings' \[clock\] simulated_start is not a time such as 2026-01-01T00:00:00Z: \"2026-02-30T00:00:00Z\"$" -- \
    "${sim[@]}" --data-dir "$(fresh)" --config "$settings"
printf '[tls]\nextra_ca_file = "missing.pem"\n' >"$settings"
expect 1 "cannot read the settings' \[tls\] extra_ca_file $root/missing\.pem" -- \
    "${sim[@]}" --data-dir "$(fresh)" --config "$settings" --backend https://127.0.0.1:1
data=$(fresh)
touch "$data/backend"
expect 1 'the local backend could not start' -- "${sim[@]}" --data-dir "$data"
expect 0 'Exit codes' '0  the kit.s "game" scene loaded' '4  the time limit' '130, 143  SIGINT or SIGTERM' 'tap LABEL' \
    'wait-scene NAME' 'wait SECONDS' 'quit' 'offline' 'online' 'fault OPERATION:ITEMS' \
    'music-volume V' 'sound-volume V' 'snapshot NAME' 'back' 'press X Y' 'release X Y' \
    'drag X1 Y1 X2 Y2 SECONDS' 'tilt AX AY AZ' 'rotate portrait\|landscape' 'resize W H' \
    'banner on\|off' 'play-level N' 'watch-ad' 'skip-ad' '--screen' '--dpi' '--safe-area' '--platform' \
    '--audio-out' '--seed' '--window' '--window-scale' -- --help
expect 0 '^shell [0-9]+\.[0-9]+\.[0-9]+$' -- --version
expect 1 "WavWriter: cannot write $root/absent/run\.wav" '!scene "Splash"' -- \
    "${sim[@]}" --data-dir "$(fresh)" --audio-out "$root/absent/run.wav"
# Without a desktop a window run ends before the first scene, with one line that says why.
DISPLAY= WAYLAND_DISPLAY= SDL_VIDEODRIVER= expect 1 \
    '^shell: cannot open a window: no display \(DISPLAY is not set\)$' '!scene "Splash"' -- \
    --window --data-dir "$(fresh)"
expect 2 'seed' -- "${sim[@]}" --data-dir "$(fresh)" --seed -1
expect 2 'seed' -- "${sim[@]}" --data-dir "$(fresh)" --seed many

# The command line's errors are the program's own lines, never the parser library's.
library='Could not convert|At Most|not expected|is required|subcommand|requires'
for bad in '--seed many' '--screen 1x1 --screen 2x2' 'prefs' 'prefs get' 'prefs set Gems 1' \
    'prefs list extra' '--window-scale 0.5' '--clock sundial' '--platform ios'; do
    # shellcheck disable=SC2086
    expect 2 '^shell: ' "!$library" -- $bad --data-dir "$(fresh)"
done
expect 2 '^shell: --screen is given 2 times; give it once$' -- --screen 1x1 --screen 2x2
expect 2 '^shell: prefs needs an action: list, get KEY' -- prefs
expect 2 '^shell: --seed: must be a whole number from 0 to 4294967295, not "many"$' -- --seed many
expect 2 '^shell: --latency: must be a whole number of frames from 1 to 600, not "0"$' -- \
    "${sim[@]}" --latency 0
expect 2 '^shell: --latency: draws answer frames on the simulated clock, not --clock real$' -- \
    --latency 5
expect 2 '^shell: --kill-at-frame: must be a whole number of frames from 1, not "0"$' -- \
    --kill-at-frame 0
expect 1 "^shell: cannot read the settings: $root is a folder, not a settings file$" -- \
    "${sim[@]}" --data-dir "$(fresh)" --config "$root"

# A script that cannot be read, or never ends, is bad usage and one line.
expect 2 '^shell: cannot read the script /proc/self/mem: Input/output error$' -- "${sim[@]}" \
    --data-dir "$(fresh)" --script /proc/self/mem
one_line
expect 2 '^shell: cannot read the script /dev/zero: it is longer than a script may be, from 0 to 1048576 bytes$' \
    -- "${sim[@]}" --data-dir "$(fresh)" --script /dev/zero
one_line

# ---- Limits ------------------------------------------------------------------------------------

# A screen the renderer cannot draw is refused whichever way it is given, naming both bounds.
size_limits='from 1 to 16384 pixels a side and from 1 to 67108864 pixels in all'
for bad in 16385x64 64x16385 8193x8192 24000x24000 32767x32767 65536x65536; do
    expect 2 "^shell: --screen: must be WIDTHxHEIGHT in whole pixels, $size_limits, .*not \"$bad\"" \
        -- "${sim[@]}" --data-dir "$(fresh)" --screen "$bad" --screenshots "$root/none" --scene game
done
for bad in 0.5 10001 1e39; do
    expect 2 "^shell: --dpi: must be a number from 1 to 10000, such as 440, not \"$bad\"" -- \
        "${sim[@]}" --data-dir "$(fresh)" --dpi "$bad"
done
for bad in '16385 64' '8192 8193'; do
    file=$(script 'wait 1' "resize $bad")
    expect 2 "^shell: $file:2: resize needs a screen $size_limits, not \"$bad\"$" -- "${sim[@]}" \
        --data-dir "$(fresh)" --script "$file"
done
expect 2 '--window-scale: must be a number above 0 and at most 16384' -- --window --window-scale 1e39
expect 2 "^shell: --window-scale 16: a window of 17280x37440 pixels; a window is $size_limits$" -- \
    --window --window-scale 16 --data-dir "$(fresh)"
file=$(script 'resize 16384 64')
expect 2 "^shell: $file:1: --window-scale 2: a window of 32768x128 pixels; a window is $size_limits$" \
    -- --window --window-scale 2 --data-dir "$(fresh)" --script "$file"
# At the limits: a side of 16384 and 64 megapixels are drawn, and a window of them may open.
shots="$root/widest"
expect 0 "$reached_game" -- "${sim[@]}" --data-dir "$(fresh)" --screen 16384x64 --screenshots "$shots"
[ "$(ls "$shots" | wc -l)" -ge 4 ] || fail "no pictures of a 16384x64 screen"
expect 0 "shell: screen written to $root/largest\.png" "$reached_game" -- "${sim[@]}" \
    --data-dir "$(fresh)" --scene game --screen 64x16384 \
    --script "$(script 'resize 16384 4096' "screenshot $root/largest.png")"
[ "$(od -An -tx1 -j16 -N8 "$root/largest.png" | tr -d ' \n')" = 0000400000001000 ] ||
    fail "the picture at the limit is not 16384x4096"
DISPLAY= WAYLAND_DISPLAY= SDL_VIDEODRIVER= expect 1 'cannot open a window: no display' -- \
    --window --window-scale 1 --screen 16384x4096 --data-dir "$(fresh)"

# Ignored settings are named; a folder others can enter is used, with a warning.
settings="$root/typo.toml"
printf '[playfab]\ntitel_id = "X"\n[conectivity]\n' >"$settings"
expect 0 "warning: $settings: unknown key \"titel_id\" in \[playfab\], ignored" \
    "warning: $settings: unknown section \[conectivity\], ignored" "$reached_game" -- \
    "${sim[@]}" --data-dir "$(fresh)" --config "$settings"
data=$(fresh)
chmod 755 "$data"
expect 0 "warning: the data folder $data is open to other users \(mode 0755\)" "$reached_game" -- \
    "${sim[@]}" --data-dir "$data"
[ "$(stat -c %a "$data/device-id")" = 600 ] || fail "device id readable in an open folder"

# ---- The persistent store ----------------------------------------------------------------------

data=$(fresh)
expect 0 -- prefs set Gems 12 --type int --data-dir "$data"
expect 0 -- --data-dir "$data" prefs set Ratio 0.25 --type float
expect 0 -- prefs --data-dir "$data" set Name 'Jogador Local' --type string
expect 2 'not a value of type int' -- prefs set Gems 1.5 --type int --data-dir "$data"
expect 2 'type' -- prefs set Gems 1 --data-dir "$data"
expect 0 '^12$' -- prefs get Gems --data-dir "$data"
run prefs list --data-dir "$data"
[ "$output" = $'Gems\tint\t12\nName\tstring\tJogador Local\nRatio\tfloat\t0.25' ] || fail "listing"
expect 0 -- prefs delete Gems --data-dir "$data"
# A missing key prints no value, and says so on standard error.
[ -z "$("$shell" prefs get Gems --data-dir "$data" 2>/dev/null)" ] || fail "a missing key printed a value"
expect 1 '^shell: no key "Gems" in the store$' -- prefs get Gems --data-dir "$data"
expect 1 '^shell: no key "Gems" in the store$' -- prefs delete Gems --data-dir "$data"
expect 1 '^shell: no key "Gems" in the store$' -- prefs get Gems --data-dir "$(fresh)"
expect 0 '^Name' '!Gems' -- prefs list --data-dir "$data"

# Commands of the store never move a damaged one aside nor make a new one: only a run does.
data=$(fresh)
printf 'not a store, only text' >"$data/prefs.sqlite"
cp "$data/prefs.sqlite" "$root/damaged.copy"
for action in list 'get Gems' 'delete Gems' 'set Gems 1 --type int'; do
    # shellcheck disable=SC2086
    expect 1 "^shell: preferences file \"$data/prefs\.sqlite\" is unusable \(.*\); left it as it is$" \
        -- prefs $action --data-dir "$data"
    one_line
    cmp -s "$data/prefs.sqlite" "$root/damaged.copy" || fail "prefs $action changed the store"
    [ "$(ls -A "$data")" = prefs.sqlite ] || fail "prefs $action left: $(ls -A "$data" | tr '\n' ' ')"
done
expect 0 "is unusable .*; kept it as \"$data/prefs\.sqlite\.corrupt-" "$reached_game" -- \
    "${sim[@]}" --data-dir "$data"

# A data folder on a way that cannot be taken is one line and exit code 1, not a crash: a loop of
# links (for every user), and a folder the user may not enter (root may enter any).
ln -s loop "$root/loop"
expect 1 "^shell: the data folder is unusable: cannot reach $root/loop/data: Too many levels of symbolic links$" \
    -- "${sim[@]}" --data-dir "$root/loop/data"
expect 1 "^shell: cannot use the store $root/loop/data/prefs\.sqlite: Too many levels of symbolic links$" \
    -- prefs list --data-dir "$root/loop/data"
locked="$root/locked"
mkdir -m 000 "$locked"
if [ "$(id -u)" = 0 ] && ! command -v setpriv >/dev/null; then
    echo "skipped: a folder root may not enter needs setpriv to run as another user"
else
    if [ "$(id -u)" = 0 ]; then
        chmod 711 "$root"
        as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    fi
    expect 1 "^shell: the data folder is unusable: cannot reach $locked/data: Permission denied$" \
        -- "${sim[@]}" --data-dir "$locked/data"
    for action in list 'get Gems' 'set Gems 1 --type int'; do
        # shellcheck disable=SC2086
        expect 1 "^shell: .*$locked/data.*: Permission denied$" -- prefs $action --data-dir "$locked/data"
        one_line
    done
fi
as_user=()

# The game's own values are there to read after a run.
# One picture per scene load, dialog and overlay, numbered in order and named with the dialog's
# title; and the script's own picture of the map.
shots="$root/shots"
expect 0 "$reached_game" "shell: screen written to $root/map\.png" '!error: shell' -- "${sim[@]}" \
    --data-dir "$(fresh)" --screenshots "$shots" --sign-in cancel \
    --script "$(script 'tap Entrar anonimamente' 'wait-scene main' back 'tap Não' 'tap Jogar' \
        'wait-scene game' 'tap Power-ups' 'tap Fechar' "screenshot $root/map.png")"
listed=$(cd "$shots" 2>/dev/null && ls | tr '\n' ' ')
[ "$listed" = "001-Splash.png 002-Vinheta.png 003-DoubleModal-Erro.png 004-main.png \
005-ExitGameConfirmationBox.png 006-game.png 007-PowerUpsPortrait.png " ] ||
    fail "screenshots: $listed"
for png in "$shots"/*.png "$root/map.png"; do
    [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "$png is no PNG"
done
# The splash is pictured before the intro comes over it.
cmp -s "$shots/001-Splash.png" "$shots/002-Vinheta.png" && fail "the splash's picture is the intro's"
expect 0 "error: shell: cannot write $root/absent/map\.png" "$reached_game" -- "${sim[@]}" \
    --data-dir "$(fresh)" --script "$(script 'tap Jogar' 'wait-scene game' "screenshot $root/absent/map.png")"

data=$(fresh)
run "${sim[@]}" --data-dir "$data"
expect 0 $'^Lifes\tint\t5$' -- prefs list --data-dir "$data"

exit $((failures > 0))
