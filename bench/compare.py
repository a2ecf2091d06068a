#!/usr/bin/env python3
"""Times the project's filter run against the limits (cat, wc -l) and the peers
(mawk, gawk) on generated sources, interleaved and repeated, and prints a
Markdown table with the targets checked. Run through bench/run.

Each run's wall time and CPU time (user + system) are taken; ratios and
targets use the medians of CPU time, which on a shared machine don't include
the time spent waiting for a core that another program holds.

With --windows-bench, the Windows build of the same driver runs under Wine
beside the Linux one on the same sources (its CPU time includes what Wine's
server spent meanwhile), and a table of the two and their ratios follows."""
import collections
import argparse
import os
import statistics
import subprocess
import sys
import time

# The same removal in awk: fields 3 to 5 trimmed of spaces (only when the key
# holds one, so that plain records cost awk no more than before).
AWK_PROGRAM = ('BEGIN{RS="\\r\\n";ORS="\\r\\n";FS=","} NR==1{print;next} '
               '/^WP/&&NF>=6{k=$3 SUBSEP $4 SUBSEP $5; '
               'if(k~/ /){a=$3;b=$4;c=$5;gsub(/^ +| +$/,"",a);gsub(/^ +| +$/,"",b);gsub(/^ +| +$/,"",c);'
               'k=a SUBSEP b SUBSEP c} if(!(k in seen)){seen[k]=1;print}}')


MEMORY_REPORT = None  # set in main: where GNU time writes the peak resident memory
WINE_SERVER = None  # set in main with --windows-bench: the pid of the prefix's wine server


Timing = collections.namedtuple("Timing", "wall cpu peak")


def timed(argv, stdout_path=None):
    """Wall and CPU time in seconds and peak resident memory in KiB of one
    run. The memory comes from GNU time, since a child's own figure would
    include the Python process it was forked from; the CPU time is that of
    GNU time and the command it waited for."""
    out = open(stdout_path, "wb") if stdout_path else subprocess.DEVNULL
    errors_path = MEMORY_REPORT + ".stderr"
    try:
        with open(errors_path, "wb") as errors:
            start = time.perf_counter()
            process = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", MEMORY_REPORT, *argv], stdout=out,
                                       stderr=errors)
            _, status, usage = os.wait4(process.pid, 0)
            elapsed = time.perf_counter() - start
            process.returncode = os.waitstatus_to_exitcode(status)
    finally:
        if stdout_path:
            out.close()
    if process.returncode != 0:
        with open(errors_path, "rb") as errors:
            sys.exit(f"failed: {' '.join(argv)}: {errors.read().decode(errors='replace')}")
    with open(MEMORY_REPORT) as report:
        peak = int(report.read().split()[-1])
    return Timing(elapsed, usage.ru_utime + usage.ru_stime, peak)


def cpu_seconds_of(pid):
    """User + system time so far of a process that is not our child."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wine_server_of(prefix):
    """The pid of the wine server that serves `prefix`."""
    wanted = b"WINEPREFIX=" + os.fsencode(prefix)
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/comm") as comm:
                if not comm.read().startswith("wineserver"):  # wineserver64 on Debian
                    continue
            with open(f"/proc/{entry}/environ", "rb") as environ:
                if wanted in environ.read().split(b"\0"):
                    return int(entry)
        except OSError:
            continue
    sys.exit(f"no wine server runs for the prefix {prefix}: start it with wineserver -p first")


def wine_timed(argv):
    """A run under Wine: its own time, and the CPU time that Wine's server
    spent for it meanwhile (the system calls that Windows makes itself)."""
    server_before = cpu_seconds_of(WINE_SERVER)
    timing = timed(["wine", *argv])
    return timing._replace(cpu=timing.cpu + cpu_seconds_of(WINE_SERVER) - server_before)


def windows_path(path):
    """A Linux path as the Windows program under Wine names it (drive Z: is /)."""
    return "Z:" + os.path.abspath(path)


def filter_command(filter_bench, method, source, result, *options):
    return lambda: timed([filter_bench, "--method", method, *options, source, result])


def with_other_core_busy(run):
    """The run while a loop keeps another processor busy: two threads must not
    then be slower than one."""
    def busy_run():
        burner = subprocess.Popen(["sh", "-c", "while :; do :; done"])
        try:
            return run()
        finally:
            burner.kill()
            burner.wait()
    return busy_run


WINDOWS_ONE = "Windows build under Wine, one thread"
WINDOWS_TWO = "Windows build under Wine, two threads"


def measure(source, work, filter_bench, methods, runs, light, windows_bench=None):
    """Every command once per round, rounds interleaved. The filter run with
    the method the program picks comes first and is the one compared; a light
    source (the crafted one) gets only that and wc -l."""
    best = methods[-1]
    results = {"filter run": filter_command(filter_bench, best, source, os.path.join(work, "ours.txt"))}
    if not light:
        two = filter_command(filter_bench, best, source, os.path.join(work, "ours-two.txt"), "--two-threads")
        results["filter run, two threads"] = two
        if windows_bench:
            # The method it picks itself, as the program does.
            results[WINDOWS_ONE] = lambda: wine_timed(
                [windows_bench, windows_path(source), windows_path(os.path.join(work, "ours-windows.txt"))])
            results[WINDOWS_TWO] = lambda: wine_timed(
                [windows_bench, "--two-threads", windows_path(source),
                 windows_path(os.path.join(work, "ours-windows-two.txt"))])
        results["filter run, one thread, other core busy"] = with_other_core_busy(
            filter_command(filter_bench, best, source, os.path.join(work, "ours-busy.txt")))
        results["filter run, two threads, other core busy"] = with_other_core_busy(
            filter_command(filter_bench, best, source, os.path.join(work, "ours-two-busy.txt"), "--two-threads"))
        for method in reversed(methods[:-1]):
            results[f"filter run, {method}"] = filter_command(filter_bench, method, source,
                                                              os.path.join(work, f"ours-{method}.txt"))
        results["cat > /dev/null"] = lambda: timed(["cat", source])
    results["wc -l"] = lambda: timed(["wc", "-l", source])
    if not light:
        results["mawk"] = lambda: timed(["mawk", AWK_PROGRAM, source], os.path.join(work, "mawk.txt"))
        results["gawk"] = lambda: timed(["gawk", AWK_PROGRAM, source], os.path.join(work, "gawk.txt"))
    timings = {name: [] for name in results}
    subprocess.run(["cat", source], stdout=subprocess.DEVNULL, check=True)  # into the page cache
    for _ in range(runs):
        for name, run in results.items():  # interleaved: each round runs every command once
            timings[name].append(run())
    if not light:
        ours = open(os.path.join(work, "ours.txt"), "rb").read()
        others = ["mawk", "gawk", "ours-two", "ours-two-busy"] + [f"ours-{method}" for method in methods[:-1]]
        if windows_bench:
            others += ["ours-windows", "ours-windows-two"]
        for other in others:
            if open(os.path.join(work, other + ".txt"), "rb").read() != ours:
                sys.exit(f"the filter run's result differs from {other}'s on {source}")
    return {name: Timing(statistics.median(t.wall for t in runs_of), statistics.median(t.cpu for t in runs_of),
                         max(t.peak for t in runs_of))
            for name, runs_of in timings.items()}


def print_windows_table(medians):
    """The Windows build beside the Linux one, the same sources and results."""
    print()
    print("Windows build under Wine beside the Linux build (results byte-identical; Windows CPU includes Wine's server):")
    print()
    print("| source | threads | Linux wall s | Windows wall s | × (wall) | Linux CPU s | Windows CPU s | × (CPU) |")
    print("|---|---|---:|---:|---:|---:|---:|---:|")
    for label, result in medians.items():
        if WINDOWS_ONE not in result:
            continue
        for threads, linux, windows in (("one", "filter run", WINDOWS_ONE),
                                        ("two", "filter run, two threads", WINDOWS_TWO)):
            ours, theirs = result[linux], result[windows]
            print(f"| {label} | {threads} | {ours.wall:.3f} | {theirs.wall:.3f} | {theirs.wall / ours.wall:.2f} "
                  f"| {ours.cpu:.3f} | {theirs.cpu:.3f} | {theirs.cpu / ours.cpu:.2f} |")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--filter-bench", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--methods", required=True, help="the scanning methods this CPU runs, widest last, by commas")
    parser.add_argument("--windows-bench", help="the Windows build of the driver, run under Wine in the "
                        "WINEPREFIX of the environment, whose server must already run (wineserver -p)")
    parser.add_argument("sources", nargs="+", help="LABEL=PATH")
    args = parser.parse_args()
    global MEMORY_REPORT, WINE_SERVER
    MEMORY_REPORT = os.path.join(args.work, "memory")
    if args.windows_bench:
        WINE_SERVER = wine_server_of(os.environ["WINEPREFIX"])

    rows = []
    medians = {}
    methods = args.methods.split(",")
    print(f"The filter run uses {methods[-1]}; the rows \"filter run, METHOD\" force a narrower method.")
    print("Rows are one thread unless they say two threads (a large source in two halves, as the program runs);")
    print("the two-thread rows gain in wall time, so their × wc -l column compares wall times.")
    print()
    print("| source | command | wall s | CPU s | MB/CPU s | peak RSS MiB | × wc -l | mawk ÷ this |")
    print("|---|---|---:|---:|---:|---:|---:|---:|")
    for labelled in args.sources:
        label, path = labelled.split("=", 1)
        size_mb = os.path.getsize(path) / 1e6
        result = measure(path, args.work, args.filter_bench, methods, args.runs, "crafted" in label,
                         args.windows_bench)
        medians[label] = result
        wc = result["wc -l"].cpu
        mawk = result["mawk"].cpu if "mawk" in result else None
        for name, timing in result.items():
            if "two threads" in name:
                versus_wc = f"{timing.wall / result['wc -l'].wall:.2f} (wall)"
                versus_mawk = f"{result['mawk'].wall / timing.wall:.1f} (wall)" if mawk else "–"
            else:
                versus_wc = f"{timing.cpu / wc:.2f}"
                versus_mawk = f"{mawk / timing.cpu:.1f}" if mawk else "–"
            print(f"| {label} | {name} | {timing.wall:.3f} | {timing.cpu:.3f} | {size_mb / timing.cpu:.0f} "
                  f"| {timing.peak / 1024:.1f} | {versus_wc} | {versus_mawk} |", flush=True)
        rows.append(label)

    if args.windows_bench:
        print_windows_table(medians)

    # The targets, where the sources for them were measured.
    checks = []
    def ours(label):
        return medians[label]["filter run"]
    if "1GB-d10000" in medians:
        big = medians["1GB-d10000"]
        checks.append(("filter run ≤ 3 × wc -l (1 GB, d = 10000)", big["filter run"].cpu / big["wc -l"].cpu, 3.0,
                       "le"))
        checks.append(("filter run ≥ 18 × faster than mawk (1 GB, d = 10000)",
                       big["mawk"].cpu / big["filter run"].cpu, 18.0, "ge"))
        checks.append(("peak RSS < 16 MiB (1 GB)", big["filter run"].peak / 1024, 16.0, "lt"))
        checks.append(("two threads: peak RSS < 16 MiB (1 GB)", big["filter run, two threads"].peak / 1024, 16.0,
                       "lt"))
        # With the other processor busy the run stays on one thread: the
        # same run, so the same time within the machine's noise.
        checks.append(("other core busy: two threads no slower than one, within 10 % (wall, 1 GB, d = 10000)",
                       big["filter run, two threads, other core busy"].wall /
                       big["filter run, one thread, other core busy"].wall, 1.1, "le"))
        if WINDOWS_ONE in big:
            checks.append(("Windows under Wine within 1.5 × Linux, one thread (wall, 1 GB, d = 10000)",
                           big[WINDOWS_ONE].wall / big["filter run"].wall, 1.5, "le"))
            checks.append(("Windows under Wine within 1.5 × Linux, two threads (wall, 1 GB, d = 10000)",
                           big[WINDOWS_TWO].wall / big["filter run, two threads"].wall, 1.5, "le"))
    if "1GB-d10000" in medians and "1GB-d100" in medians:
        checks.append(("d = 10000 within 1.2 × d = 100 (1 GB)",
                       ours("1GB-d10000").cpu / ours("1GB-d100").cpu, 1.2, "le"))
    if "1GB-d10000" in medians and "1GB-d10000-crafted" in medians:
        checks.append(("crafted keys ≤ 1.5 × plain keys (1 GB, d = 10000)",
                       ours("1GB-d10000-crafted").cpu / ours("1GB-d10000").cpu, 1.5, "le"))
    if "100MB-d10000" in medians and "100MB-d10000-crafted" in medians:
        checks.append(("crafted keys ≤ 1.5 × plain keys (100 MB, d = 10000)",
                       ours("100MB-d10000-crafted").cpu / ours("100MB-d10000").cpu, 1.5, "le"))
    if "1GB-d10000" in medians and "100MB-d10000" in medians:
        checks.append(("1 GB ≤ 11 × 100 MB (d = 10000)",
                       ours("1GB-d10000").cpu / ours("100MB-d10000").cpu, 11.0, "le"))
        checks.append(("peak RSS does not grow with the file (1 GB ÷ 100 MB)",
                       ours("1GB-d10000").peak / ours("100MB-d10000").peak, 1.1, "le"))
    if checks:
        print()
        print("| target | measured | limit | holds |")
        print("|---|---:|---:|---|")
        failed = False
        for name, value, limit, relation in checks:
            holds = {"le": value <= limit, "ge": value >= limit, "lt": value < limit}[relation]
            failed |= not holds
            print(f"| {name} | {value:.2f} | {limit:g} | {'yes' if holds else 'NO'} |")
        if "1GB-d10000" in medians:
            # Reported, not required: what two threads reach on this machine.
            big = medians["1GB-d10000"]
            print(f"| aim, not a target: two threads ≤ 1.5 × wc -l (wall, 1 GB, d = 10000) "
                  f"| {big['filter run, two threads'].wall / big['wc -l'].wall:.2f} | 1.5 | – |")
        return 1 if failed else 0
    return 0


if __name__ == "__main__":
    sys.exit(main())
