#!/usr/bin/env python3
"""Time of galevox.generate against the galevox tool, and the Python process's peak memory.

Run after a release build, from the project folder:

    PYTHONPATH=build/python /usr/bin/python3 bench/python_generate.py [--build build] [--repeat 3]

For the default box (4096 x 32 x 32) it prints the best of --repeat times of
generate, of generate followed by save, and of the tool (which always writes
its files), with the peak resident set of this process and of the tool
against the box buffer of 12 nx ny nz floats (192 MiB).
"""

import argparse
import os
import resource
import subprocess
import tempfile
import time

import galevox


def mebibytes_from_maxrss(kib):
    return kib / 1024.0


def best_time(action, repeat):
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        action()
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build", help="build folder holding the galevox tool")
    parser.add_argument("--repeat", type=int, default=3, help="runs of each measurement")
    parser.add_argument("--shape", type=int, nargs=3, default=(4096, 32, 32))
    args = parser.parse_args()
    nx, ny, nz = args.shape
    tool = os.path.join(args.build, "galevox")
    buffer_mib = 12 * nx * ny * nz * 4 / 2**20

    before = mebibytes_from_maxrss(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)
    grid = dict(shape=(nx, ny, nz), spacing=(2.0, 2.0, 2.0))
    generate = best_time(lambda: galevox.generate(**grid), args.repeat)
    peak = mebibytes_from_maxrss(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)

    with tempfile.TemporaryDirectory() as folder:
        def generate_and_save():
            galevox.generate(**grid).save(os.path.join(folder, "py"))

        saved = best_time(generate_and_save, args.repeat)

        def run_tool():
            subprocess.run([tool, "-q", "--nx", str(nx), "--ny", str(ny), "--nz", str(nz),
                            "--out-dir", os.path.join(folder, "cli")],
                           check=True, stdout=subprocess.DEVNULL)

        cli = best_time(run_tool, args.repeat)
    cli_peak = mebibytes_from_maxrss(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)

    print(f"box {nx} x {ny} x {nz}, best of {args.repeat}, threads: default")
    print(f"galevox.generate          {generate:8.3f} s")
    print(f"galevox.generate + save   {saved:8.3f} s")
    print(f"galevox tool (writes)     {cli:8.3f} s")
    print(f"box buffer                {buffer_mib:8.1f} MiB")
    print(f"Python peak RSS           {peak:8.1f} MiB "
          f"({before:.1f} MiB after imports, +{peak - before:.1f} MiB for generate)")
    print(f"tool peak RSS             {cli_peak:8.1f} MiB")


if __name__ == "__main__":
    main()
