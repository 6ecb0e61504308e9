#!/usr/bin/env python3
"""lorvik.exe INPUT OUTPUT under Wine against the Linux lorvik INPUT OUTPUT:
the same output bytes, and the same result: the Windows exit code is the
whole error number, the Linux one that number folded to 8 bits, and a
failure text names the number in hexadecimal.

Over files made by the Linux lorvik-gen (valid, faulty, CR or CR LF, in
volumes), the same files damaged, every failure of the command line
(missing input 2, missing folder 3, a folder as input 5, existing output 80,
a name against the convention 87, empty input), a folder whose name has no
Windows-1250 characters, and a batch job's "<NUL" with a volume missing.
The Windows program gets Windows paths (Z:\\...\\12345678.01A).

usage: compare_with_linux.py LORVIK LORVIK_GEN LORVIK_EXE [--cases N] [--jobs J]
Both run on the same day (today), so the date notices are the same."""

import argparse
import concurrent.futures
import datetime
import os
import pathlib
import random
import re
import subprocess
import sys
import tempfile

NAME = "12345678.01A"
TODAY = datetime.date.today().isoformat()


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


def folded(number):
    """The Linux exit status of an error number."""
    if number == 0:
        return 0
    status = number % 256
    return status if status else 1


def run_pair(args, label, data, output_dir, prepare=None, via_cmd=False):
    """Runs both programs on data (a path); returns the differences."""
    problems = []
    results = {}
    for system in ("linux", "windows"):
        out = output_dir / f"out-{system}.txt"
        if prepare:
            prepare(out)
        if system == "linux":
            proc = subprocess.run([args.lorvik, str(data), str(out)], capture_output=True,
                                  stdin=subprocess.DEVNULL, timeout=300)
        elif via_cmd:
            # cmd takes the redirection; the paths have no blanks here.
            line = f"{windows_path(args.lorvik_exe)} {windows_path(data)} {windows_path(out)} <NUL"
            proc = subprocess.run(["wine", "cmd", "/c", line], capture_output=True,
                                  stdin=subprocess.DEVNULL, timeout=300)
        else:
            proc = subprocess.run(["wine", args.lorvik_exe, windows_path(data), windows_path(out)],
                                  capture_output=True, stdin=subprocess.DEVNULL, timeout=300)
        written = out.read_bytes() if out.exists() else None
        results[system] = (proc.returncode, written)
    (linux_rc, linux_out), (windows_rc, windows_out) = results["linux"], results["windows"]
    if linux_out != windows_out:
        problems.append(f"{label}: output differs ({len(linux_out or b'')} and "
                        f"{len(windows_out or b'')} bytes)")
    if folded(windows_rc) != linux_rc:
        problems.append(f"{label}: exit Linux {linux_rc}, Windows {windows_rc}")
    match = re.match(rb"P\xf8i zpracov\xe1n\xed souboru se vyskytla chyba 0x0([0-9A-F]{8})",
                     windows_out or b"")
    if match and int(match.group(1), 16) != windows_rc:
        problems.append(f"{label}: Windows exit {windows_rc}, text names {match.group(1).decode()}")
    return problems, linux_rc, windows_rc


def generate(args, path, *options):
    subprocess.run([args.lorvik_gen, "--today", TODAY, "--output", str(path), *options], check=True)


def damage(data, rnd):
    data = bytearray(data)
    for _ in range(rnd.randint(1, 4)):
        at = rnd.randrange(len(data))
        choice = rnd.randrange(4)
        if choice == 0:
            data[at] = rnd.randrange(256)
        elif choice == 1:
            del data[at:at + rnd.randint(1, 40)]
        elif choice == 2:
            data[at:at] = bytes(rnd.randrange(256) for _ in range(rnd.randint(1, 20)))
        else:
            data = data[:at]
    return bytes(data)


def case(args, index, work):
    """One numbered case in a folder of its own; returns (label, problems, rcs)."""
    rnd = random.Random(index)
    folder = work / f"case{index}"
    folder.mkdir()
    data = folder / NAME
    kind = index % 4
    options = ["--records", str(rnd.choice([1, 3, 40, 400])), "--seed", str(index)]
    if rnd.random() < 0.3:
        options.append("--cr-only")
    if kind == 1:
        options.append("--faulty")
    if kind == 2:
        options += ["--volumes", str(rnd.randint(2, 4))]
    generate(args, data, *options)
    if kind == 3:
        data.write_bytes(damage(data.read_bytes(), rnd))
    label = f"case {index} ({['valid', 'faulty', 'volumes', 'damaged'][kind]} {' '.join(options)})"
    problems, linux_rc, windows_rc = run_pair(args, label, data, folder)
    return label, problems, (linux_rc, windows_rc)


def contract_cases(args, work):
    """The failures of the command line and the special names; each with the
    Windows exit code it must give."""
    checks = []
    base = work / "contract"
    base.mkdir()
    valid = base / NAME
    generate(args, valid, "--records", "5")

    def expect(label, data, number, prepare=None, via_cmd=False):
        folder = base / label.replace(" ", "-")
        folder.mkdir()
        problems, linux_rc, windows_rc = run_pair(args, label, data, folder, prepare, via_cmd)
        if windows_rc != number:
            problems.append(f"{label}: Windows exit {windows_rc}, expected {number}")
        checks.append((label, problems, (linux_rc, windows_rc)))

    expect("valid", valid, 0)
    expect("missing input", base / "87654321.01A", 2)
    expect("missing folder", base / "no-such-folder" / NAME, 3)
    (base / "folder" / NAME).mkdir(parents=True)
    expect("folder as input", base / "folder" / NAME, 5)
    expect("existing output", valid, 80, prepare=lambda out: out.write_bytes(b"kept"))
    wrong = base / "1234567.01A"
    wrong.write_bytes(valid.read_bytes())
    expect("wrong name", wrong, 87)
    empty = base / "empty" / NAME
    empty.parent.mkdir()
    empty.write_bytes(b"")
    expect("empty input", empty, 0)
    foreign = base / "\u03a9mega \u65e5\u672c" / NAME
    foreign.parent.mkdir()
    foreign.write_bytes(valid.read_bytes())
    expect("name outside Windows-1250", foreign, 0)
    # A batch job: stdin is NUL, the data lacks its trailer and no further
    # volume exists: nobody is asked, the data is checked as it stands.
    cut = base / "cut" / NAME
    cut.parent.mkdir()
    cut.write_bytes(valid.read_bytes()[:-30])
    expect("volume missing, stdin NUL", cut, 0, via_cmd=True)
    return checks


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("lorvik")
    parser.add_argument("lorvik_gen")
    parser.add_argument("lorvik_exe")
    parser.add_argument("--cases", type=int, default=40)
    parser.add_argument("--jobs", type=int, default=2)
    args = parser.parse_args()
    args.lorvik_exe = str(pathlib.Path(args.lorvik_exe).resolve())
    os.environ.setdefault("WINEDEBUG", "-all")

    with tempfile.TemporaryDirectory(prefix="lorvik-windows-") as tmp:
        work = pathlib.Path(tmp)
        results = contract_cases(args, work)
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            results += list(pool.map(lambda i: case(args, i, work), range(args.cases)))
    problems = [p for _, ps, _ in results for p in ps]
    codes = sorted({rcs[1] for _, _, rcs in results})
    print(f"{len(results)} cases, {len(problems)} differences; Windows exit codes seen: {codes}")
    for problem in problems:
        print("  " + problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
