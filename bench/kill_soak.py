#!/usr/bin/env python3
"""Kills the game at random moments and checks that the save survives every kill.

Each round starts `delvora --headless --ads fill --auto-digs 30` on one data dir and sends it
SIGKILL after a random delay (during the start, a dig's writes or the exit), then starts the
game once more with `--auto-digs 0`, which reads the save and reports its coins. A round fails
when that start fails, when the save is found damaged, or when the coins are below the last
balance the killed run had printed (each dig line is printed after its credit was saved, so a
printed balance is a saved one). Every 50 rounds the data dir is wiped, so first starts are
killed too.

Then a spend and its grant are killed at each of their writes: bench's SpendAndGrant buys
upgrades on a real save under strace, which sends SIGKILL at the n-th pwrite64 (then the n-th
fdatasync) for n = 1, 2, ... until a run ends before its n-th; after each kill the save must hold
the coins plus the prices of the levels bought, no more and no less.
Not part of CI: `bench/kill_soak.py --kills 1000 [--binary build/release/delvora]`.
"""
import argparse
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

DIG = re.compile(rb"^dig \d+: .* coins ([\d,]+)$", re.M)
TOTAL = re.compile(rb"coins (\d+) -> (\d+) \(saved (\d+)\)")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--kills", type=int, default=1000, help="rounds go on until this many kills")
    parser.add_argument("--binary", default=os.path.join(here, "..", "build", "release", "delvora"))
    parser.add_argument("--seed", type=int, default=11)
    parser.add_argument("--max-delay", type=float, default=0.6, help="seconds")
    parser.add_argument("--spender", default=os.path.join(here, "..", "build", "release", "bench", "SpendAndGrant"))
    parser.add_argument("--upgrades", type=int, default=12, help="upgrades bought in each killed run")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", SDL_RENDER_DRIVER="software")
    root = tempfile.mkdtemp(prefix="delvora-kills-")
    data = os.path.join(root, "data")
    kills = failed_starts = damaged = lost = 0
    expected = 1000  # the balance of a new profile
    started = time.time()
    try:
        round_no = 0
        while kills < args.kills:
            round_no += 1
            if round_no % 50 == 1:
                shutil.rmtree(data, ignore_errors=True)
                expected = 1000
            game = subprocess.Popen(
                [args.binary, "--headless", "--ads", "fill", "--auto-digs", "30", "--data-dir", data],
                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
            time.sleep(rng.uniform(0, args.max_delay))
            if game.poll() is None:
                game.send_signal(signal.SIGKILL)
                kills += 1
            out, _ = game.communicate()
            printed = DIG.findall(out)
            if printed:
                expected = max(expected, int(printed[-1].replace(b",", b"")))
            check = subprocess.run([args.binary, "--headless", "--auto-digs", "0", "--data-dir", data],
                                   capture_output=True, env=env)
            found = TOTAL.search(check.stdout)
            if check.returncode != 0 or not found:
                failed_starts += 1
                print(f"round {round_no}: the start after the kill failed ({check.returncode})", file=sys.stderr)
                continue
            if b"was damaged" in check.stderr:
                damaged += 1
                print(f"round {round_no}: the save was found damaged", file=sys.stderr)
            saved = int(found.group(3))
            if saved < expected:
                lost += 1
                print(f"round {round_no}: saved coins {saved}, expected at least {expected}", file=sys.stderr)
            expected = saved
        print(f"{round_no} rounds, {kills} SIGKILLs in {time.time() - started:.0f} s: {failed_starts} failed starts, "
              f"{damaged} damaged saves, {lost} lost values")
        spend_kills, spend_lost = spend_and_grant(args, root, env)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    print(f"spend and grant: {spend_kills} SIGKILLs, one at each write and sync of {args.upgrades} upgrades: "
          f"{spend_lost} saves with a price lost or paid twice")
    ok = failed_starts == damaged == lost == spend_lost == 0 and kills > 0 and spend_kills > 0
    return 0 if ok else 1


def spend_and_grant(args, root, env):
    if not shutil.which("strace") or not os.path.exists(args.spender):
        print("spend and grant: needs strace and the SpendAndGrant program; skipped", file=sys.stderr)
        return 0, 0
    data = os.path.join(root, "spend")
    kills = lost = 0
    for call in ("pwrite64", "fdatasync"):
        n = 0
        while True:
            n += 1
            shutil.rmtree(data, ignore_errors=True)
            subprocess.run([args.spender, data, "run", "0"], check=True, env=env, capture_output=True)
            run = subprocess.run(["strace", "-f", "-qq", "-o", "/dev/null", "-e", f"trace={call}",
                                  "-e", f"inject={call}:signal=SIGKILL:when={n}",
                                  args.spender, data, "run", str(args.upgrades)], env=env, capture_output=True)
            if run.returncode == 0:
                break
            kills += 1
            check = subprocess.run([args.spender, data, "check"], env=env, capture_output=True)
            if check.returncode != 0 or b"damaged" in check.stdout:
                lost += 1
                print(f"spend and grant: killed at {call} {n}: {check.stdout.decode().strip()}", file=sys.stderr)
    shutil.rmtree(data, ignore_errors=True)
    return kills, lost


if __name__ == "__main__":
    sys.exit(main())
