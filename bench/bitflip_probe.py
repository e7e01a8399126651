#!/usr/bin/env python3
"""Flips one random bit of a played save, many times over, and starts the game on each copy.

A profile is played (20 automatic digs) and started once more, so that a backup of it exists;
then each trial copies the data dir, flips one bit anywhere in prefs.db and starts the game
with `--auto-digs 0`, which reports the saved coins. Each trial ends as: coins intact, coins
intact and the player told (the save was repaired), a failed start, or coins changed (lost).
Not part of CI: `bench/bitflip_probe.py --trials 120 [--binary build/release/delvora]`.
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

SAVED = re.compile(rb"\(saved (\d+)\)")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--trials", type=int, default=120)
    parser.add_argument("--binary", default=os.path.join(here, "..", "build", "release", "delvora"))
    parser.add_argument("--seed", type=int, default=7)
    args = parser.parse_args()
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", SDL_RENDER_DRIVER="software")
    rng = random.Random(args.seed)
    root = tempfile.mkdtemp(prefix="delvora-flips-")
    base = os.path.join(root, "base")

    def start(data):
        return subprocess.run([args.binary, "--headless", "--auto-digs", "0", "--data-dir", data],
                              capture_output=True, env=env)

    try:
        subprocess.run([args.binary, "--headless", "--ads", "fill", "--auto-digs", "20", "--data-dir", base],
                       capture_output=True, env=env, check=True)
        coins = int(SAVED.search(start(base).stdout).group(1))
        ends = {}
        for _ in range(args.trials):
            trial = os.path.join(root, "trial")
            shutil.rmtree(trial, ignore_errors=True)
            shutil.copytree(base, trial)
            save = os.path.join(trial, "prefs.db")
            data = bytearray(open(save, "rb").read())
            at = rng.randrange(len(data))
            data[at] ^= 1 << rng.randrange(8)
            open(save, "wb").write(data)
            run = start(trial)
            found = SAVED.search(run.stdout)
            if run.returncode != 0 or not found:
                end = "failed start"
            elif int(found.group(1)) != coins:
                end = "coins changed"
            else:
                end = "intact, player told" if b"damaged" in run.stderr else "intact"
            ends[end] = ends.get(end, 0) + 1
    finally:
        shutil.rmtree(root, ignore_errors=True)
    print(f"{args.trials} bit flips of a save holding {coins} coins: " +
          ", ".join(f"{n} {end}" for end, n in sorted(ends.items())))
    return 0 if set(ends) <= {"intact", "intact, player told"} else 1


if __name__ == "__main__":
    sys.exit(main())
