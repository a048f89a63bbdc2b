"""The Windows program against its own limit under wine, beside the Linux program against its own.

The Windows build (scripts/test-windows.sh, or cmake with cmake/windows/mingw-w64-x86_64.cmake)
holds levelizer.exe and bench_floors.exe, linked with the same SQLite library. On one generated
file, in turns within every repeat:
  levelizer      the Linux program, end to end;
  limit          the Linux floors' limit (bench_floors limit, the rows bound from one block);
  levelizer.exe  the Windows program under wine, end to end;
  limit.exe      the Windows floors' limit under wine;
and, for the start of a process that no row pays for, both programs on a file of ten nodes.
The figure that counts is (levelizer.exe / limit.exe) / (levelizer / limit): how much further
from its own limit the Windows program stands than the Linux one.

Used by bench/run_benchmarks --windows-build; only the Python standard library is used.
"""

import os
import shutil
import statistics
import subprocess
from pathlib import Path

# The file whose run is all start and no rows.
START_NODES = 10


def available(build):
    """Why the Windows measures cannot run, or None when they can."""
    if shutil.which("wine") is None:
        return "wine is not installed"
    for tool in ("levelizer.exe", "bench_floors.exe"):
        if not (build / "bin" / tool).is_file():
            return f"{build / 'bin' / tool} is not built"
    return None


class Wine:
    """A wine folder of the benchmark's own (a person's ~/.wine is never touched), made once,
    with its server kept running for the whole measurement so that no run pays for starting
    it, and stopped on every way out."""

    def __init__(self, work):
        self.env = dict(os.environ, WINEPREFIX=str(work / "wineprefix"), WINEDEBUG="-all")
        for name in ("DISPLAY", "WAYLAND_DISPLAY"):
            self.env.pop(name, None)

    def __enter__(self):
        # Wine's own processes outlive wineboot and keep its standard handles: no pipes here.
        subprocess.run(["wineboot", "-u"], env=self.env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        subprocess.run(["wineserver", "-w"], env=self.env, check=False)
        # Persistent until killed: the runs below find it ready.
        subprocess.run(["wineserver", "-p"], env=self.env, check=True)
        return self

    def __exit__(self, *exc):
        subprocess.run(["wineserver", "-k"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False)
        return False

    def command(self, *words):
        return ["wine", *map(str, words)]


def measure(args, tools, nodes, levels, work, wine):
    """One size: the medians of the measures above, each list of repeats kept too."""
    build = Path(args.windows_build)
    exe = build / "bin" / "levelizer.exe"
    floors_exe = build / "bin" / "bench_floors.exe"
    base = work / f"w{nodes}_L{levels}.db"
    tiny = work / f"w{START_NODES}_L{levels}.db"
    for path, count in ((base, nodes), (tiny, START_NODES)):
        tools.run([args.generator, "--file", path, "--nodes", count, "--seed", args.seed,
                   "--levels", levels])
    copy = work / "copy.db"
    run_dir = work / "run"
    run_dir.mkdir(exist_ok=True)
    repeats = args.windows_repeats
    print(f"  Windows beside Linux, {nodes} nodes, {levels} levels: {repeats} repeats")
    samples = {}

    def take(key, value):
        samples.setdefault(key, []).append(value)

    for _ in range(repeats):
        take("limit", tools.floor(args, "limit", tools.fresh_copy(base, copy), levels,
                                  False)["seconds"])
        seconds, _, peak = tools.levelizer_run(args, tools.fresh_copy(base, copy), levels,
                                               run_dir, False)
        take("levelizer", seconds)
        take("peak_mb", peak / 1024.0)
        take("start", tools.levelizer_run(args, tools.fresh_copy(tiny, copy), levels, run_dir,
                                          False)[0])

        take("limit_exe", tools.floor(args, "limit", tools.fresh_copy(base, copy), levels, False,
                                      binary=floors_exe, wrapper=wine)["seconds"])
        seconds, _, peak = tools.levelizer_run(args, tools.fresh_copy(base, copy), levels,
                                               run_dir, False, binary=exe, wrapper=wine)
        take("levelizer_exe", seconds)
        take("peak_exe_mb", peak / 1024.0)
        take("start_exe", tools.levelizer_run(args, tools.fresh_copy(tiny, copy), levels,
                                              run_dir, False, binary=exe, wrapper=wine)[0])

    result = {"nodes": nodes, "levels": levels, "repeats": repeats}
    for key, values in samples.items():
        result[key] = max(values) if key.startswith("peak") else statistics.median(values)
        result[key + "_all"] = values
    for leftover in (copy, base, tiny):
        if leftover.exists():
            leftover.unlink()
    return result


def ratios(r):
    """The two programs' distances from their limits, with and without the start of a process."""
    linux = r["levelizer"] / r["limit"]
    windows = r["levelizer_exe"] / r["limit_exe"]
    linux_rows = (r["levelizer"] - r["start"]) / r["limit"]
    windows_rows = (r["levelizer_exe"] - r["start_exe"]) / r["limit_exe"]
    return linux, windows, linux_rows, windows_rows


def report(results):
    lines = ["The Windows program under wine against its own limit, beside the Linux program "
             "against its own (the same file, in turns; start: the same run on a file of "
             f"{START_NODES} nodes; without start: the start taken off the program's time):",
             "",
             "| nodes | levels | levelizer s | limit s | levelizer / limit | levelizer.exe s "
             "| limit.exe s | levelizer.exe / limit.exe | Windows ratio / Linux ratio "
             "| start s | start.exe s | without start: Windows ratio / Linux ratio "
             "| peak MB | peak.exe MB |",
             "|---:" * 14 + "|"]
    for r in results:
        linux, windows, linux_rows, windows_rows = ratios(r)
        lines.append(
            f"| {r['nodes']} | {r['levels']} | {r['levelizer']:.3f} | {r['limit']:.3f} "
            f"| {linux:.2f} | {r['levelizer_exe']:.3f} | {r['limit_exe']:.3f} | {windows:.2f} "
            f"| {windows / linux:.2f} | {r['start']:.3f} | {r['start_exe']:.3f} "
            f"| {windows_rows / linux_rows:.2f} | {r['peak_mb']:.0f} | {r['peak_exe_mb']:.0f} |")
    return lines


def goals(results):
    out = []
    # Below a million nodes wine's start of a process (a tenth of a second) still shows.
    for r in [r for r in results if r["nodes"] >= 1_000_000]:
        linux, windows, _, _ = ratios(r)
        out.append((f"Windows, {r['nodes']} nodes, {r['levels']} levels: levelizer.exe / its "
                    "limit within 1.2 x levelizer / its limit", f"{windows / linux:.2f} x",
                    windows / linux <= 1.2))
    return out
