#!/usr/bin/env python3
"""The program as users run it, `lorvik INPUT OUTPUT`, at every kernel level
this processor has, against the reference check (lorvik-check-bytes
--rule-by-rule --raw: every line judged by its plain rules, no vector
kernel): exit status 0, no signal, and the output file byte for byte the
reference protocol.

The inputs: data files from lorvik-gen (valid and faulty, of 1 to a few
thousand records, since the vector kernels judge stretches of records, and
a few above 4 MiB, which are read on a second thread; CR or CR LF, with and
without symbol lines, home bank or other banks only), copies of them with 1
to 12 bytes changed (anywhere, around the line ends before a transaction
record, and in the client account of transaction records, where the account
tables are looked up), and a damaged file on which the AVX2 and AVX-512
stretch judges once read outside their tables, and the other inputs saved
under tests/fuzz/regressions/fuzz_check/. Every third file is also cut
into two to four volumes (anywhere the data so far is not complete, so
that every volume is read), which lorvik reads where they lie, against the
reference of the whole file. Each file is checked with
address-space randomisation as the system has it, so that a read outside a
table meets a different neighbourhood in every run; every other file with
LORVIK_GUARD_PAGES=1, so that a load past the data stops the program.

usage: release_levels.py BUILD_DIR [--cases N] [--seed S] [--jobs J]
                         [--levels LIST] [--keep DIR]
Exits 0 when every run matched, 1 on any failure (each printed, the failing
files kept in a folder it names), 2 when it cannot run."""

import argparse
import concurrent.futures
import dataclasses
import datetime
import os
import pathlib
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# Every level lorvik knows, narrowest first; "default" is a run without
# LORVIK_KERNELS, which picks the widest level the processor has.
ALL_LEVELS = ["default", "scalar", "sse2", "avx2", "avx512"]
# The processor features each vector level needs, as /proc/cpuinfo names them.
LEVEL_FLAGS = {
    "sse2": {"sse2"},
    "avx2": {"avx2", "bmi1", "bmi2", "popcnt"},
    "avx512": {"avx512f", "avx512bw", "avx512vl", "avx512dq"},
}

# Every 50th generated file is above 4 MiB: a single volume that large is
# read on one thread and checked on another, which judges stretches in the
# blocks as they come.
LARGE_RECORDS = 45000  # about 4.4 MB

# A check of these files takes milliseconds; a run this long hangs.
RUN_SECONDS = 120

# Transaction record "BZ:": the client account, prefix and number, in
# 0-based columns 33 to 48.
ACCOUNT_COLUMNS = range(33, 49)

# What a changed byte becomes: what editors, broken media and wrong code
# pages leave in a text file.
PUNCTUATION = b" !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"
LETTERS = b"ABCXYZabcxyz" + bytes([0x8A, 0x9A, 0x97, 0xC8, 0xE8, 0xD8, 0xF8, 0xB5])
DIGITS = b"0123456789"
CONTROL = b"\r\n\x00\xff"

# The inputs that once made the check fail (the first of them a damaged file
# on which the AVX2 and AVX-512 stretch judges read outside their account
# tables), checked under a name of the convention.
REGRESSIONS = pathlib.Path(__file__).resolve().parent.parent / "fuzz" / "regressions" / "fuzz_check"


@dataclasses.dataclass
class Case:
    label: str           # how the file was made, to make it again
    path: pathlib.Path   # the data file, alone in its folder
    guard_pages: bool = False  # lorvik runs with LORVIK_GUARD_PAGES=1
    cuts: list = dataclasses.field(default_factory=list)  # where further volumes begin; none: one volume


def processor_levels():
    """The levels this processor has, in the order of ALL_LEVELS."""
    flags = set()
    try:
        with open("/proc/cpuinfo", encoding="ascii", errors="replace") as cpuinfo:
            for line in cpuinfo:
                if line.startswith("flags"):
                    flags = set(line.split(":", 1)[1].split())
                    break
    except OSError:
        pass
    return [level for level in ALL_LEVELS if LEVEL_FLAGS.get(level, set()) <= flags]


def level_environment(level, guard_pages):
    """The environment of a run at the level; with guard pages, every room of
    the data ends where an inaccessible page begins, so that a load past it
    stops the program even where it would land in other mapped memory."""
    env = dict(os.environ)
    env.pop("LORVIK_KERNELS", None)
    env.pop("LORVIK_GUARD_PAGES", None)
    if level != "default":
        env["LORVIK_KERNELS"] = level
    if guard_pages:
        env["LORVIK_GUARD_PAGES"] = "1"
    return env


def random_name(rng):
    return f"{rng.randrange(10**8):08d}.{rng.randrange(100):02d}A"


def generate(gen, folder, index, rng):
    """A data file from lorvik-gen with options picked by rng."""
    if index % 50 == 49:
        records = LARGE_RECORDS + rng.randrange(5000)
    else:
        records = rng.choice([
            rng.randint(1, 9),
            rng.randint(10, 300),
            rng.randint(900, 1100),
            rng.randint(1100, 4000),
            rng.randint(1100, 4000),
        ])
    options = ["--records", str(records), "--seed", str(rng.randrange(1, 10**6))]
    if rng.random() < 0.3:
        options.append("--cr-only")
    options += rng.choice([[], [], ["--no-symbols"], ["--home-only"], ["--other-only"]])
    if rng.random() < 0.4:
        faults = rng.sample(["amount", "account", "symbol", "text", "trailer"], rng.randint(1, 3))
        options.append(rng.choice(["--faulty", "--faulty=" + ",".join(faults)]))
    path = folder / random_name(rng)
    folder.mkdir()
    subprocess.run([str(gen), *options, "--output", str(path)], check=True, capture_output=True,
                   stdin=subprocess.DEVNULL, timeout=120)
    return Case("lorvik-gen " + " ".join(options), path)


def record_starts(data):
    """Offsets of the transaction records ("BZ:" at the start of a line)."""
    starts = [0] if data.startswith(b"BZ:") else []
    position = data.find(b"BZ:")
    while position != -1:
        if position > 0 and data[position - 1] in b"\r\n":
            starts.append(position)
        position = data.find(b"BZ:", position + 1)
    return starts


def damage(source, folder, rng):
    """A copy of source with 1 to 12 bytes changed."""
    data = bytearray(source.path.read_bytes())
    starts = record_starts(data)
    changes = []
    for _ in range(rng.choice([1, 1, 1, 2, 2, 3, 4, 5, 8, 12])):
        place = rng.choice(["anywhere", "boundary", "account", "account"]) if starts else "anywhere"
        if place == "boundary":
            # The line end before a record, its tag, or the record's own line end.
            start = rng.choice(starts)
            offset = start + rng.choice([rng.randint(-3, 3), rng.randint(61, 66)])
        elif place == "account":
            offset = rng.choice(starts) + rng.choice(ACCOUNT_COLUMNS)
        else:
            offset = rng.randrange(len(data))
        if not 0 <= offset < len(data):
            continue
        value = rng.choice(rng.choice([PUNCTUATION, LETTERS, DIGITS, DIGITS, CONTROL]))
        data[offset] = value
        changes.append(f"{offset}={value:#04x}")
    path = folder / source.path.name
    folder.mkdir()
    path.write_bytes(bytes(data))
    return Case(f"{source.label}, bytes changed {' '.join(changes)}", path)


def ends_with_trailer(data):
    """The end test after each volume: the data so far ends with a complete
    trailer record (a line end, "KZ:" and 44 more characters, CR and an
    optional LF)."""
    if len(data) < 50:
        return False
    last = data[-50:]
    searched = last.split(b"\0", 1)[0]
    i = -1
    for line_end in (b"\rKZ:", b"\nKZ:"):
        i = searched.find(line_end)
        if i != -1:
            break
    if i == -1 or i + 48 >= 50 or last[i + 48] != 0x0D:
        return False
    j = i + 49
    if j < 50 and last[j] == 0x0A:
        j += 1
    return j == 50


def pick_cuts(data, rng):
    """One to three places where a further volume begins, each where the data
    before it is not complete, so that every volume is read."""
    cuts = set()
    for _ in range(rng.randint(1, 3)):
        cut = rng.choice([rng.randint(0, len(data)), len(data) - rng.randint(0, min(len(data), 60))])
        if not ends_with_trailer(data[:cut]) and cut < len(data):
            cuts.add(cut)
    return sorted(cuts)


def write_volumes(case):
    """The case's file cut into volumes in a folder of their own, the first
    one under the file's name; the first volume's path."""
    data = case.path.read_bytes()
    folder = case.path.parent / "volumes"
    folder.mkdir(exist_ok=True)
    name = case.path.name
    ends = case.cuts + [len(data)]
    start = 0
    for number, end in enumerate(ends):
        letter = chr(ord(name[-1].upper()) + number) if number else name[-1]
        (folder / (name[:-1] + letter)).write_bytes(data[start:end])
        start = end
    return folder / name


def describe_status(returncode):
    if returncode < 0:
        try:
            return f"killed by {signal.Signals(-returncode).name}"
        except ValueError:
            return f"killed by signal {-returncode}"
    return f"exit status {returncode}"


def first_difference(expected, actual):
    """Where actual first differs from expected, with its line."""
    limit = min(len(expected), len(actual))
    offset = next((i for i in range(limit) if expected[i] != actual[i]), limit)
    line = expected.count(b"\n", 0, offset) + 1
    want = f"{expected[offset]:#04x}" if offset < len(expected) else "the end"
    got = f"{actual[offset]:#04x}" if offset < len(actual) else "the end"
    return f"output differs from byte {offset} (protocol line {line}): {got}, reference {want}"


def run_program(args, level, guard_pages=False):
    """The exit status of the program, or None when it did not end in time
    (the time of a check is milliseconds, so that is a hang)."""
    try:
        return subprocess.run(args, capture_output=True, stdin=subprocess.DEVNULL, timeout=RUN_SECONDS,
                              env=level_environment(level, guard_pages))
    except subprocess.TimeoutExpired:
        return None


def check_once(build, case, levels):
    """The reference and lorvik at every level over one file: the reference
    protocol and a (level, problem, output) for every run that failed."""
    # The reference reads and judges plainly whatever the level; it runs at
    # the narrowest all the same.
    reference = run_program([str(build / "tools" / "lorvik-check-bytes"), "--rule-by-rule", "--raw",
                             str(case.path)], "scalar")
    if reference is None or reference.returncode != 0:
        status = "no end" if reference is None else describe_status(reference.returncode)
        return None, [("reference", f"lorvik-check-bytes: {status}", None)]
    problems = []
    first_volume = write_volumes(case) if case.cuts else case.path
    for level in levels:
        output = case.path.parent / f"out-{level}.txt"
        output.unlink(missing_ok=True)
        run = run_program([str(build / "ui" / "lorvik"), str(first_volume), str(output)], level, case.guard_pages)
        written = output.read_bytes() if output.exists() else None
        output.unlink(missing_ok=True)
        if run is None:
            problems.append((level, f"no end within {RUN_SECONDS} s (killed)", written))
        elif run.returncode != 0:
            problems.append((level, describe_status(run.returncode), written))
        elif written is None:
            problems.append((level, "exit status 0 but no output file", None))
        elif written != reference.stdout:
            problems.append((level, first_difference(reference.stdout, written), written))
    return reference.stdout, problems


def check(build, case, levels):
    """check_once, again if the day changed while it ran: both programs judge
    the dates of the data against today."""
    day = datetime.date.today()
    protocol, problems = check_once(build, case, levels)
    if problems and datetime.date.today() != day:
        protocol, problems = check_once(build, case, levels)
    return protocol, problems


def keep_failures(keep, number, case, protocol, problems):
    """Copies a failing file, its reference protocol and what lorvik wrote
    into a folder of its own under keep."""
    folder = keep / f"{number:04d}"
    folder.mkdir(parents=True, exist_ok=True)
    shutil.copy(case.path, folder / case.path.name)
    if protocol is not None:
        (folder / "reference.txt").write_bytes(protocol)
    lines = [f"file: {case.path.name}", f"made by: {case.label}"]
    if case.cuts:
        lines.append("cut into volumes at " + " ".join(str(cut) for cut in case.cuts))
    for level, problem, written in problems:
        lines.append(f"{level}: {problem}")
        if written is not None:
            (folder / f"out-{level}.txt").write_bytes(written)
    (folder / "failure.txt").write_text("\n".join(lines) + "\n", encoding="utf-8")
    return folder / case.path.name


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", type=pathlib.Path, help="the build folder (with ui/lorvik and tools/)")
    parser.add_argument("--cases", type=int, default=600,
                        help="data files besides the saved inputs: a third generated, the rest damaged copies")
    parser.add_argument("--seed", type=int, default=None, help="seed of every choice (default: a new one)")
    parser.add_argument("--jobs", type=int, default=2, help="files checked at the same time")
    parser.add_argument("--levels", default=None,
                        help="comma-separated levels among " + ",".join(ALL_LEVELS) +
                             " (default: all the processor has)")
    parser.add_argument("--keep", type=pathlib.Path, default=None,
                        help="folder for failing files (default: a new folder in the temporary folder)")
    args = parser.parse_args()

    build = args.build.resolve()
    for program in ("ui/lorvik", "tools/lorvik-gen", "tools/lorvik-check-bytes"):
        if not (build / program).is_file():
            print(f"release_levels: {build / program} is missing; build it first", file=sys.stderr)
            return 2
    available = processor_levels()
    if args.levels is None:
        levels = available
    else:
        levels = [level for level in args.levels.split(",") if level]
        unknown = [level for level in levels if level not in ALL_LEVELS]
        lacking = [level for level in levels if level in ALL_LEVELS and level not in available]
        if unknown or lacking or not levels:
            print(f"release_levels: --levels {args.levels}: unknown {unknown}, not on this processor {lacking}; "
                  f"this processor has {','.join(available)}", file=sys.stderr)
            return 2
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(10**9)
    try:
        with open("/proc/sys/kernel/randomize_va_space", encoding="ascii") as aslr:
            if aslr.read().strip() == "0":
                print("release_levels: address-space randomisation is off on this machine", file=sys.stderr)
    except OSError:
        pass

    started = time.monotonic()
    failures = 0
    runs = 0
    with tempfile.TemporaryDirectory(prefix="lorvik-release-levels-") as tmp, \
            concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        work = pathlib.Path(tmp)
        generated_count = max(1, args.cases // 3)
        try:
            generated = list(pool.map(
                lambda i: generate(build / "tools" / "lorvik-gen", work / f"g{i:04d}", i,
                                   random.Random(f"{seed}/g{i}")),
                range(generated_count)))
        except (subprocess.CalledProcessError, subprocess.TimeoutExpired) as error:
            print(f"release_levels: lorvik-gen failed: {error}", file=sys.stderr)
            return 2
        damaged = []
        for i in range(max(0, args.cases - generated_count)):
            rng = random.Random(f"{seed}/d{i}")
            damaged.append(damage(rng.choice(generated), work / f"d{i:04d}", rng))
        saved = []
        for i, source in enumerate(sorted(REGRESSIONS.iterdir()) if REGRESSIONS.is_dir() else []):
            folder = work / f"r{i:04d}"
            folder.mkdir()
            shutil.copy(source, folder / "12345678.01A")
            saved.append(Case(f"saved input {source.name}", folder / "12345678.01A"))
        cases = saved + generated + damaged
        # Every other file with guard pages, the rest as users run the program.
        for i, case in enumerate(cases):
            case.guard_pages = i % 2 == 1
            if i % 3 == 2:
                case.cuts = pick_cuts(case.path.read_bytes(), random.Random(f"{seed}/v{i}"))

        keep = None
        kept_files = 0
        for case, (protocol, problems) in zip(cases, pool.map(lambda c: check(build, c, levels), cases)):
            runs += 1 if problems and problems[0][0] == "reference" else 1 + len(levels)
            if not problems:
                continue
            if keep is None:
                keep = args.keep or pathlib.Path(tempfile.mkdtemp(prefix="lorvik-release-failures-"))
                keep.mkdir(parents=True, exist_ok=True)
            kept = keep_failures(keep, kept_files, case, protocol, problems)
            kept_files += 1
            for level, problem, _ in problems:
                failures += 1
                print(f"FAIL {kept} ({case.label}) at {level}: {problem}")

    seconds = time.monotonic() - started
    print(f"release levels: {len(cases)} files, {runs} runs, levels {','.join(levels)}, seed {seed}, "
          f"{seconds:.1f} s: " + (f"{failures} failures, files kept in {keep}" if failures else "all passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
