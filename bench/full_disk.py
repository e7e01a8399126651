#!/usr/bin/env python3
"""Automatic digs on a nearly full disk: how much of what they earned is saved.

Mounts a small tmpfs (root only), fills it until about --free KB are left, and runs
`delvora --headless --ads fill --auto-digs N` with its data dir there. Prints the coins earned,
the coins saved (read back by a second start once space is freed), the WAL's size and the
free space left. `--binary` may name several builds, measured one after the other on the same
set-up (a baseline first). Not part of CI:
`sudo bench/full_disk.py --digs 300 --free 936 --binary build/release/delvora`.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

TOTAL = re.compile(rb"coins (\d+) -> (\d+) \(saved (\d+)\)")


def free_kb(path):
    st = os.statvfs(path)
    return st.f_bavail * st.f_frsize // 1024


def measure(binary, digs, free, env):
    mnt = tempfile.mkdtemp(prefix="delvora-fulldisk-")
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=4m", "tmpfs", mnt], check=True)
    try:
        data = os.path.join(mnt, "data")
        # A first start makes the save; then the disk is filled up to the free space wanted.
        subprocess.run([binary, "--headless", "--auto-digs", "0", "--data-dir", data], env=env, capture_output=True)
        with open(os.path.join(mnt, "filler"), "wb") as f:
            while free_kb(mnt) > free:
                f.write(b"x" * 4096)
                f.flush()
        start_free = free_kb(mnt)
        wal = os.path.join(data, "prefs.db-wal")
        # To files, not pipes: a build that fails every write logs more than a pipe holds.
        out_file, err_file = tempfile.TemporaryFile(), tempfile.TemporaryFile()
        game = subprocess.Popen([binary, "--headless", "--ads", "fill", "--auto-digs", str(digs), "--data-dir", data],
                                env=env, stdout=out_file, stderr=err_file)
        # The WAL's largest size and the least free space while the digs run, sampled.
        wal_kb, low_free = 0, start_free
        while game.poll() is None:
            try:
                wal_kb = max(wal_kb, os.path.getsize(wal) // 1024)
            except OSError:
                pass
            low_free = min(low_free, free_kb(mnt))
            time.sleep(0.02)
        out_file.seek(0)
        err_file.seek(0)
        run = subprocess.CompletedProcess(game.args, game.returncode, out_file.read(), err_file.read())
        found = TOTAL.findall(run.stdout)
        end_free = free_kb(mnt)
        os.remove(os.path.join(mnt, "filler"))
        check = subprocess.run([binary, "--headless", "--auto-digs", "0", "--data-dir", data], env=env,
                               capture_output=True)
        saved = TOTAL.findall(check.stdout)
        earned = int(found[-1][1]) if found else -1
        kept = int(saved[-1][2]) if saved else -1
        full = run.stderr.count(b"full")
        print(f"{binary}: {digs} digs with {start_free} KB free: earned {earned}, saved {kept} "
              f"({100.0 * kept / earned if earned > 0 else 0:.1f} %), WAL at most {wal_kb} KB, free at least {low_free} KB "
              f"and {end_free} KB at the end, "
              f"{full} log lines about a full disk, exit {run.returncode}")
    finally:
        subprocess.run(["umount", mnt])
        shutil.rmtree(mnt, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--digs", type=int, default=300)
    parser.add_argument("--free", type=int, default=936, help="KB left free before the digs")
    parser.add_argument("--binary", nargs="+", default=["build/release/delvora"])
    args = parser.parse_args()
    if os.geteuid() != 0:
        print("full_disk: needs root to mount a tmpfs", file=sys.stderr)
        return 77
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    for b in args.binary:
        measure(b, args.digs, args.free, env)
    return 0


if __name__ == "__main__":
    sys.exit(main())
