"""The default shape from a million nodes to as many as the machine can hold, at 4 levels with
descriptions: time, CPU time, peak resident memory and bytes per node of the whole process, and
the read floor for the same file, each size against the smallest.

The floors that write need every output row computed in memory before their clocks start (more
than the program itself needs), so here only levelizer and the read floor run. A size is
measured only when the machine has room for it: the memory it needs is estimated from the bytes
per node of the largest size measured before it in the same run (or from a first guess), with a
tenth more for what grows in steps, the disk
from the size of the files; a size without room is left out and said why, so that the run never
takes the machine's last memory from whatever else runs on it.

Used by bench/run_benchmarks --scale; only the Python standard library is used.
"""

import os
import shutil
import statistics
import time

LEVELS = 4
# First guesses, before any size of this run has been measured: the peak per node of the
# program, and the bytes on disk per node of the generated file and of the file after the run
# (the source table plus the balanced rows of 4 levels with descriptions).
GUESS_PEAK_BYTES_PER_NODE = 160
SOURCE_BYTES_PER_NODE = 75
RUN_FILE_BYTES_PER_NODE = 300
# The generator keeps every node's key, parent and description until it writes them.
GENERATOR_BYTES_PER_NODE = 60
# Room left to the rest of the machine beyond the estimate.
MEMORY_MARGIN = 1.10
KEEP_FREE_BYTES = 1 << 30


def memory_available():
    with open("/proc/meminfo") as info:
        for line in info:
            if line.startswith("MemAvailable:"):
                return int(line.split()[1]) * 1024
    return 0


def room_for(nodes, peak_bytes_per_node, copies, work):
    """None when the machine has room for a size, or the reason it has not."""
    memory = max(peak_bytes_per_node, GENERATOR_BYTES_PER_NODE) * nodes * MEMORY_MARGIN
    free = memory_available() - KEEP_FREE_BYTES
    if memory > free:
        return (f"needs about {memory / 1e9:.1f} GB of memory, {max(free, 0) / 1e9:.1f} GB "
                "available")
    disk = nodes * (SOURCE_BYTES_PER_NODE + copies * RUN_FILE_BYTES_PER_NODE)
    space = shutil.disk_usage(work).free - KEEP_FREE_BYTES
    if disk > space:
        return (f"needs about {disk / 1e9:.1f} GB on disk in {work}, "
                f"{max(space, 0) / 1e9:.1f} GB free")
    return None


def repeats_at(args, nodes):
    if args.scale_repeats:
        return args.scale_repeats
    return 3 if nodes <= 1_000_000 else 2 if nodes <= 10_000_000 else 1


def measure_all(args, tools, work):
    """Every size of --scale that fits, smallest first; the sizes left out with their reasons."""
    results, left_out = [], []
    peak_per_node = GUESS_PEAK_BYTES_PER_NODE
    for nodes in sorted(args.scale):
        repeats = repeats_at(args, nodes)
        # A single repeat runs on the generated file itself, which saves a copy on disk.
        reason = room_for(nodes, peak_per_node, 1, work)
        if reason:
            print(f"  scale, {nodes} nodes: left out, {reason}")
            left_out.append({"nodes": nodes, "reason": reason})
            continue
        result = measure(args, tools, nodes, repeats, work)
        peak_per_node = result["peak_bytes_per_node"]
        results.append(result)
    return results, left_out


def measure(args, tools, nodes, repeats, work):
    base = work / f"s{nodes}_L{LEVELS}.db"
    started = time.perf_counter()
    tools.run([args.generator, "--file", base, "--nodes", nodes, "--seed", args.seed,
               "--levels", LEVELS])
    print(f"  scale, {nodes} nodes, {LEVELS} levels: generated in "
          f"{time.perf_counter() - started:.1f} s, {repeats} repeats")
    copy = work / "copy.db"
    run_dir = work / "run"
    run_dir.mkdir(exist_ok=True)
    samples = {}
    load = [os.getloadavg()[0]]
    for i in range(repeats):
        samples.setdefault("read", []).append(
            tools.floor(args, "read", base, LEVELS, False)["seconds"])
        target = base if repeats == 1 else tools.fresh_copy(base, copy)
        seconds, cpu, peak = tools.levelizer_run(args, target, LEVELS, run_dir, False)
        samples.setdefault("levelizer", []).append(seconds)
        samples.setdefault("levelizer_cpu", []).append(cpu)
        samples.setdefault("peak_mb", []).append(peak / 1024.0)
        if copy.exists():
            copy.unlink()
    load.append(os.getloadavg()[0])
    if base.exists():
        base.unlink()
    result = {"nodes": nodes, "levels": LEVELS, "repeats": repeats, "load": load}
    for key, values in samples.items():
        result[key] = max(values) if key == "peak_mb" else statistics.median(values)
        result[key + "_all"] = values
    result["peak_bytes_per_node"] = result["peak_mb"] * 1048576 / nodes
    return result


def per_node_us(r, key):
    return r[key] / r["nodes"] * 1e6


def report(results, left_out):
    smallest = results[0]
    lines = [f"Scale, the default shape at {LEVELS} levels with descriptions (levelizer and the "
             "read floor; time per node against the smallest size's):",
             "",
             "| nodes | repeats | levelizer s | levelizer CPU s | per node us | per node / "
             f"{smallest['nodes']}'s | read s | read per node us | peak MB | peak bytes per node "
             "| load |",
             "|---:" * 11 + "|"]
    for r in results:
        lines.append(
            f"| {r['nodes']} | {r['repeats']} | {r['levelizer']:.2f} | {r['levelizer_cpu']:.2f} "
            f"| {per_node_us(r, 'levelizer'):.3f} "
            f"| {per_node_us(r, 'levelizer') / per_node_us(smallest, 'levelizer'):.2f} "
            f"| {r['read']:.2f} | {per_node_us(r, 'read'):.3f} | {r['peak_mb']:.0f} "
            f"| {r['peak_bytes_per_node']:.0f} | {r['load'][0]:.1f} -> {r['load'][1]:.1f} |")
    for gone in left_out:
        lines.append(f"| {gone['nodes']} | left out: {gone['reason']} |" + " |" * 9)
    largest = results[-1]
    lines += ["", f"The largest hierarchy that fits, at the {largest['peak_bytes_per_node']:.0f} "
              f"bytes per node measured at {largest['nodes']} nodes, with a tenth of the memory "
              "left to the system:", "", "| memory GiB | nodes |", "|---:|---:|"]
    for gib in (8, 16, 24, 32, 64, 128):
        lines.append(f"| {gib} | {largest_hierarchy(gib, largest['peak_bytes_per_node']):,} |")
    return lines


def largest_hierarchy(gib, bytes_per_node):
    return int(gib * (1 << 30) * 0.9 / bytes_per_node) // 1_000_000 * 1_000_000


def goals(results):
    if not results:
        return []
    smallest, largest = results[0], results[-1]
    out = []
    if largest is not smallest:
        change = per_node_us(largest, "levelizer") / per_node_us(smallest, "levelizer")
        out.append((f"scale: time per node at {largest['nodes']} nodes within 1.15 x that at "
                    f"{smallest['nodes']}", f"{change:.2f} x", change <= 1.15))
    # Below ten million nodes the program's fixed memory still shows in the figure per node.
    for r in [r for r in results if r["nodes"] >= 10_000_000]:
        out.append((f"scale, {r['nodes']} nodes: peak memory <= 147 bytes per node",
                    f"{r['peak_bytes_per_node']:.0f} bytes", r["peak_bytes_per_node"] <= 147))
    return out
