#!/usr/bin/env bash
# Runs `shell-backend` as a user would: usage errors, start-up failures, serving a request over
# verified HTTPS, and stopping on SIGTERM.
set -u
backend="$1"
failures=0
work=$(mktemp -d)
server_pid=""
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# expect CODE PATTERN -- ARGS...: the run exits with CODE and its output matches PATTERN; a
# failure explains itself in one line of its own.
expect() {
    local code="$1" pattern="$2"
    shift 3
    local output status
    output=$(timeout 20 "$backend" "$@" 2>&1 </dev/null)
    status=$?
    local ok=1
    { [ "$status" -eq "$code" ] && grep -qE -- "$pattern" <<<"$output"; } || ok=0
    if [ "$code" -ne 0 ] &&
        { [ "$(wc -l <<<"$output")" -ne 1 ] || ! grep -q '^shell-backend: ' <<<"$output"; }; then
        ok=0
    fi
    if [ "$ok" -eq 0 ]; then
        fail "shell-backend $* exited $status (want $code); output:"
        echo "$output" | sed 's/^/    /'
    fi
}

printf '[currencies]\ngc = 1\n' >"$work/bad-title.toml"

expect 0 'Exit codes' -- --help
expect 0 '^shell-backend [0-9]+\.[0-9]+\.[0-9]+$' -- --version
expect 0 'OPERATION:ITEM' -- --help
expect 2 'not expected|following argument' -- --no-such-option
expect 2 'port' -- --port seventy
expect 2 'port' -- --port 70000
expect 2 'tls-key' -- --tls-cert "$work/bad-title.toml"
expect 2 'plain-http|excludes' -- --plain-http --tls-cert "$work/bad-title.toml" --tls-key "$work/bad-title.toml"
expect 2 'title' -- --title "$work/missing.toml"
expect 2 'no Client operation "Nope"' -- --fault Nope:ServiceUnavailable
expect 2 'OPERATION:ITEM' -- --fault GetUserInventory
expect 1 'currency code "gc"' -- --title "$work/bad-title.toml" --cert-dir "$work/certs"
expect 1 'data file' -- --data "$work/no-such-folder/players.db" --cert-dir "$work/certs"
expect 1 'not a database' -- --data "$work/bad-title.toml" --cert-dir "$work/certs"
expect 1 'certificate folder' -- --cert-dir /proc/no-such-folder
expect 1 'cannot use the TLS certificate' -- --tls-cert "$work/bad-title.toml" --tls-key "$work/bad-title.toml"
expect 1 'cannot listen' -- --host 203.0.113.1 --cert-dir "$work/certs"

# A server on a free port; its first line names the address, the second the certificate.
mkdir -p "$work/data"
"$backend" --port 0 --data "$work/data/players.db" --fault GetTitleData:ServiceUnavailable \
    >"$work/out.log" 2>&1 </dev/null &
server_pid=$!
for _ in $(seq 100); do
    grep -q 'certificate' "$work/out.log" 2>/dev/null && break
    sleep 0.1
done
address=$(grep -oE 'https://127\.0\.0\.1:[0-9]+' "$work/out.log" | head -1)
[ -n "$address" ] || fail "no address printed: $(cat "$work/out.log")"
# The data file's folder is the certificate's when no --cert-dir is given.
grep -q "certificate $work/data/cert.pem" "$work/out.log" || fail "certificate not beside the data: $(cat "$work/out.log")"
[ "$(stat -c %a "$work/data/key.pem" 2>/dev/null)" = 600 ] || fail "key.pem is not 0600"

port=${address##*:}
expect 1 'cannot listen on 127.0.0.1:'"$port" -- --port "$port" --cert-dir "$work/certs"

python3 - "$address" "$work/data/cert.pem" <<'PY' || fail "requests over HTTPS failed"
import json, ssl, sys, urllib.error, urllib.request
address, ca = sys.argv[1], sys.argv[2]
context = ssl.create_default_context(cafile=ca)
def post(path, body, headers={}):
    request = urllib.request.Request(address + path, data=json.dumps(body).encode(),
                                     headers={"Content-Type": "application/json", **headers})
    try:
        with urllib.request.urlopen(request, context=context) as reply:
            return reply.status, json.load(reply)
    except urllib.error.HTTPError as error:
        return error.code, json.load(error)
status, login = post("/Client/LoginWithCustomID", {"TitleId": "LOCAL", "CustomId": "cli", "CreateAccount": True})
assert status == 200 and login["data"]["NewlyCreated"], login
ticket = login["data"]["SessionTicket"]
status, reply = post("/Client/GetTitleData", {}, {"X-Authorization": ticket})
assert status == 503 and reply["error"] == "ServiceUnavailable", reply
PY

kill -TERM "$server_pid"
wait "$server_pid"
status=$?
server_pid=""
[ "$status" -eq 0 ] || fail "SIGTERM exit status $status"
for line in 'POST /Client/LoginWithCustomID 200' 'POST /Client/GetTitleData 503 ServiceUnavailable' 'stopped'; do
    grep -qF "$line" "$work/out.log" || fail "no line '$line' in: $(cat "$work/out.log")"
done
# Tickets never reach the log.
ticket_like=$(grep -cE '[0-9A-F]{16}-[0-9a-f]{64}' "$work/out.log")
[ "$ticket_like" -eq 0 ] || fail "a ticket was printed"

# Without --data or --cert-dir the certificate goes under XDG_DATA_HOME.
XDG_DATA_HOME="$work/xdg" timeout 5 "$backend" --port 0 >"$work/xdg.log" 2>&1 </dev/null &
xdg_pid=$!
for _ in $(seq 100); do
    grep -q 'certificate' "$work/xdg.log" 2>/dev/null && break
    sleep 0.1
done
grep -q "certificate $work/xdg/shell-backend/cert.pem" "$work/xdg.log" || fail "XDG certificate: $(cat "$work/xdg.log")"
kill -INT "$xdg_pid"
wait "$xdg_pid" || fail "SIGINT exit status $?"

exit $((failures > 0))
