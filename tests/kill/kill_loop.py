#!/usr/bin/env python3
"""Kills the shell at random moments of its start-up and synchronisation and checks that no
saved value is lost and that every pending currency change reaches the backend exactly once.

    tests/kill/kill_loop.py SHELL SHELL_BACKEND [--runs N] [--seed S]

Against a separate shell-backend on a loopback port, each run sets pending gem and lives
changes in the data folder's "PD", starts the shell, kills it with SIGKILL at a random moment
(most of them just after the login, while the changes are sent), then runs it to the end and
compares the backend's balances with the changes made. Before the loop one change is answered
after the client's time-out, and the next start must not send it again. Exit code 0 when every
check held, 1 otherwise, 2 for bad usage.
"""

import argparse
import json
import random
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request
from pathlib import Path

SIGNED_IN = "shell: signed in as"
MENU_LOADED = 'shell: scene "main" loaded'
# Values of the store that no run may lose.
KEPT = {"META_MUSICCONFIG": ("float", "0.25"), "CanLoginWithApple": ("int", "1"),
        "Level.003.StarsCount": ("int", "2")}
MAX_LIVES = 5
KILLED_STARTING = "killed during the start-up"
KILLED_SYNCING = "killed during the synchronisation"
KILLED_AFTER = "killed after the synchronisation"
NOT_KILLED = "ended before the kill"
# Of the kills, the share aimed at the synchronisation rather than anywhere in the start-up.
SYNC_SHARE = 0.75


class Failed(Exception):
    pass


class Backend:
    """A shell-backend process with its players in a file, and its admin endpoints."""

    def __init__(self, program, folder):
        self.log = folder / "backend.log"
        with open(self.log, "w") as out:
            self.process = subprocess.Popen(
                [program, "--port", "0", "--data", str(folder / "players.sqlite")],
                stdout=out, stderr=subprocess.STDOUT)
        self.address, certificate = None, None
        deadline = time.monotonic() + 20
        while not (self.address and certificate):
            if time.monotonic() > deadline or self.process.poll() is not None:
                self.stop()
                raise Failed("shell-backend did not start:\n" + self.log.read_text())
            time.sleep(0.05)
            for line in self.log.read_text().splitlines():
                if line.startswith("shell-backend: listening on "):
                    self.address = line.split()[-1]
                elif line.startswith("shell-backend: certificate "):
                    certificate = line.split(" ", 2)[2]
        self.certificate = certificate
        self.context = ssl.create_default_context(cafile=certificate)

    def request(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.address + path, data=data, method=method)
        with urllib.request.urlopen(request, context=self.context, timeout=10) as reply:
            return json.load(reply)

    def balances(self):
        players = [p for p in self.request("GET", "/admin/players") if p.get("GoogleId")]
        if len(players) != 1:
            raise Failed(f"want one signed-in player on the backend, found {len(players)}")
        return players[0]["VirtualCurrency"]

    def settle(self, quiet=0.1, limit=5.0):
        """Waits until the backend has logged nothing for `quiet` seconds: a request of a killed
        client that reached it is then answered. A phone starts again seconds later; a start
        within the backend's own handling time would see the change as not arrived (see
        PlayerProgressSync.hpp), which is not what this loop is about."""
        deadline = time.monotonic() + limit
        size, since = -1, time.monotonic()
        while time.monotonic() < deadline:
            now = self.log.stat().st_size
            if now != size:
                size, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                return
            time.sleep(0.01)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)


class Shell:
    def __init__(self, program, backend, data):
        self.program = program
        self.data = str(data)
        self.run_options = ["--backend", backend.address, "--ca-file", backend.certificate,
                            "--data-dir", self.data, "--max-seconds", "60"]

    def prefs(self, *action, check=True):
        done = subprocess.run([self.program, "prefs", *action, "--data-dir", self.data],
                              capture_output=True, text=True, timeout=30)
        if check and done.returncode != 0:
            raise Failed(f"shell prefs {' '.join(action)} exited {done.returncode}: "
                         + done.stderr.strip())
        return done

    def record(self):
        """"PD" as stored, after a check that the store opens and holds nothing set aside."""
        keys = [line.split("\t")[0] for line in self.prefs("list").stdout.splitlines()]
        if any(key.startswith("PD.unreadable") for key in keys):
            raise Failed("a stored player record was unreadable")
        return json.loads(self.prefs("get", "PD").stdout)

    def start(self, *extra, clock="simulated"):
        return Run(subprocess.Popen([self.program, "--clock", clock, *self.run_options, *extra],
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True))


class Run:
    """A shell process whose output lines are read, with the time each arrived, as it runs."""

    def __init__(self, process):
        self.process = process
        self.started = time.monotonic()
        self.lines = []
        self.signed_in = threading.Event()
        self.reader = threading.Thread(target=self._read)
        self.reader.start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.append((time.monotonic(), line.rstrip("\n")))
            if SIGNED_IN in line:
                self.signed_in.set()
        self.signed_in.set()

    def finish(self, timeout=120):
        self.process.wait(timeout=timeout)
        self.duration = time.monotonic() - self.started
        self.reader.join()
        return self.process.returncode

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
        return self.finish()

    def seen(self, fragment):
        return next((at for at, line in self.lines if fragment in line), None)

    def output(self):
        return "\n".join(line for _, line in self.lines)


def full_run(shell, *extra):
    run = shell.start(*extra)
    code = run.finish()
    if code != 0:
        raise Failed(f"a run to the end exited {code}:\n{run.output()}")
    return run


def set_pending(shell, gems, lives):
    record = shell.record()
    record["CoinToSendBalance"] = gems
    record["LifeToSendBalance"] = lives
    shell.prefs("set", "PD", json.dumps(record, separators=(",", ":")), "--type", "string")


def check_settled(shell, backend, expected):
    """Nothing pending or in flight, no kept value lost, the local counts the backend's."""
    record = shell.record()
    pending = {k: record.get(k) for k in ("CoinToSendBalance", "LifeToSendBalance",
                                          "CoinSentChange", "LifeSentChange")}
    if any(pending.values()):
        raise Failed(f"still pending after a run to the end: {pending}")
    for key, (_, value) in KEPT.items():
        got = shell.prefs("get", key, check=False)
        if got.returncode != 0 or float(got.stdout) != float(value):
            raise Failed(f"the saved value {key}={value} was lost: {got.stdout.strip()!r}")
    balances = backend.balances()
    # The kit keeps its lives within 0 and its cap, also when a doubled change took the
    # backend's outside.
    for code, key, want in (("GC", "Gems", balances["GC"]),
                            ("LF", "Lifes", min(max(balances["LF"], 0), MAX_LIVES))):
        local = int(shell.prefs("get", key).stdout)
        if local != want:
            raise Failed(f"local {key} {local} but backend {code} {balances[code]}")
    return {code: balances[code] - expected[code] for code in ("GC", "LF")}


def late_answer(shell, backend):
    """A gain answered after the client's 10 s time-out: the next start must not send it again.
    Returns what went wrong, if anything; raises Failed when the steps themselves fail."""
    before = backend.balances()["GC"]
    set_pending(shell, 10, 0)
    backend.request("POST", "/admin/faults",
                    {"Operation": "AddUserVirtualCurrency", "DelayMs": 11000, "Count": 1})
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as script:
        script.write("wait-scene GenericModal\nquit\n")
    run = shell.start("--script", script.name, clock="real")
    code = run.finish()
    Path(script.name).unlink()
    if code != 3 or "Erro!" not in run.output():
        raise Failed(f"the late answer did not end in the error dialog (exit {code}):\n"
                     + run.output())
    deadline = time.monotonic() + 30
    while backend.balances()["GC"] != before + 10:
        if time.monotonic() > deadline:
            raise Failed("the backend never committed the late change")
        time.sleep(0.2)
    run = full_run(shell)
    off = check_settled(shell, backend, {"GC": before + 10, "LF": backend.balances()["LF"]})
    if off["GC"]:
        return f"the change answered late was applied {1 + off['GC'] // 10} times"
    if "reached the backend; not sent again" not in run.output():
        return "the change answered late was not recognised:\n" + run.output()
    return None


def pending_changes(rng, balances):
    """A gain or a spending of gems and of lives (one of them may be none) that the kit could
    have made: never more gems spent than held, lives kept within 0 and the kit's cap."""
    while True:
        gems = rng.randint(-min(balances["GC"], 20), 20)
        held = min(max(balances["LF"], 0), MAX_LIVES)
        lives = rng.randint(-held, MAX_LIVES - held)
        if gems or lives:
            return gems, lives


def kill_once(shell, rng, window, full):
    """Starts the shell and kills it; returns where the kill landed."""
    run = shell.start()
    if rng.random() < SYNC_SHARE:
        run.signed_in.wait(timeout=60)
        time.sleep(rng.uniform(0, window))
    else:
        time.sleep(rng.uniform(0, full))
    killed = run.process.poll() is None
    run.kill()
    if not killed:
        return NOT_KILLED
    if run.seen(MENU_LOADED) is not None:
        return KILLED_AFTER
    if run.seen(SIGNED_IN) is not None:
        return KILLED_SYNCING
    return KILLED_STARTING


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("shell")
    parser.add_argument("shell_backend")
    parser.add_argument("--runs", type=int, default=50)
    parser.add_argument("--seed", type=int, default=random.randrange(1 << 32))
    options = parser.parse_args()
    rng = random.Random(options.seed)
    print(f"kill loop: {options.runs} runs, seed {options.seed}", flush=True)

    with tempfile.TemporaryDirectory(prefix="kill-loop-") as root:
        folder = Path(root)
        (folder / "backend").mkdir()
        backend = Backend(options.shell_backend, folder / "backend")
        shell = Shell(options.shell, backend, folder / "data")
        counts = {KILLED_STARTING: 0, KILLED_SYNCING: 0, KILLED_AFTER: 0, NOT_KILLED: 0}
        syncs = []
        in_flight = committed = lost = doubled = 0
        problems = []
        try:
            full_run(shell)
            for key, (kind, value) in KEPT.items():
                shell.prefs("set", key, value, "--type", kind)
            full = full_run(shell).duration
            check_settled(shell, backend, backend.balances())
            late = late_answer(shell, backend)
            print(f"kill loop: a change answered after the time-out: {late or 'applied once'}",
                  flush=True)
            if late:
                problems.append(late)
            for number in range(1, options.runs + 1):
                balances = backend.balances()
                gems, lives = pending_changes(rng, balances)
                set_pending(shell, gems, lives)
                expected = {"GC": balances["GC"] + gems, "LF": balances["LF"] + lives}
                # Aimed at the synchronisation as long as the runs to the end took.
                window = sorted(syncs)[len(syncs) // 2] if syncs else 0.01
                where = kill_once(shell, rng, window, full)
                counts[where] += 1
                backend.settle()
                record = shell.record()
                for member, code in (("CoinSentChange", "GC"), ("LifeSentChange", "LF")):
                    sent = record.get(member)
                    if sent:
                        in_flight += 1
                        committed += backend.balances()[code] == sent["BalanceAfter"]
                run = full_run(shell)
                signed_in, menu = run.seen(SIGNED_IN), run.seen(MENU_LOADED)
                if signed_in is not None and menu is not None:
                    syncs.append(menu - signed_in)
                off = check_settled(shell, backend, expected)
                for code, change in (("GC", gems), ("LF", lives)):
                    if off[code] == 0:
                        continue
                    if off[code] == change:
                        doubled += 1
                    elif off[code] == -change:
                        lost += 1
                    problems.append(f"run {number}: {code} change {change} is off by "
                                    f"{off[code]} ({where})")
        except Failed as failure:
            problems.append(str(failure))
        finally:
            backend.stop()

    for where, count in counts.items():
        print(f"kill loop: {count} {where}")
    print(f"kill loop: {in_flight} changes in flight at the kill, {committed} of them already "
          f"committed by the backend")
    print(f"kill loop: {lost} lost, {doubled} doubled")
    for problem in problems:
        print(f"kill loop: FAILED: {problem}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
