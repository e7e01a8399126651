#!/usr/bin/env python3
"""Kills the game at random moments and checks that the save survives every kill.

Each round starts `delvora --headless --ads fill --auto-digs 30` on one data dir and sends it
SIGKILL after a random delay (during the start, a dig's writes or the exit), then starts the
game once more with `--auto-digs 0`, which reads the save and reports its coins. A round fails
when that start fails, when the save is found damaged, or when the coins are below the last
balance the killed run had printed (each dig line is printed after its credit was saved, so a
printed balance is a saved one). Every 50 rounds the data dir is wiped, so first starts are
killed too. Not part of CI: `bench/kill_soak.py --kills 1000 [--binary build/release/delvora]`.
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
    finally:
        shutil.rmtree(root, ignore_errors=True)
    print(f"{round_no} rounds, {kills} SIGKILLs in {time.time() - started:.0f} s: {failed_starts} failed starts, "
          f"{damaged} damaged saves, {lost} lost values")
    return 0 if failed_starts == damaged == lost == 0 and kills > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
