#!/usr/bin/env python3
"""The Node entry (build-web/node/lorvik-node.mjs) against the native
`lorvik INPUT OUTPUT`: the same output bytes, exit status and standard error
over the golden files, files made by lorvik-gen (valid, faulty, in volumes,
CR or CR LF), the same files damaged, and inputs that fail (binary, empty,
a huge line, a name against the convention, a missing file, an existing
output file).

usage: node_vs_native.py LORVIK LORVIK_GEN [--cases N] [--jobs J]
Both run against the same day: the native program under faketime, the Node
entry with --today."""

import argparse
import concurrent.futures
import os
import pathlib
import random
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
NODE_ENTRY = ROOT / "build-web" / "node" / "lorvik-node.mjs"
TODAY = "2025-01-20"
NAME = "12345678.01A"


def run_native(lorvik, data, output):
    return subprocess.run(["faketime", f"{TODAY} 12:00:00", str(lorvik), str(data), str(output)],
                          capture_output=True, stdin=subprocess.DEVNULL, timeout=120)


def run_node(data, output):
    return subprocess.run(["node", str(NODE_ENTRY), str(data), str(output), "--today", TODAY],
                          capture_output=True, stdin=subprocess.DEVNULL, timeout=120)


def compare(label, work, data, prepare_output=None, output_dir=None):
    """Runs both on data; returns a text for each difference."""
    output_dir = output_dir or work
    native_out = output_dir / "native.txt"
    node_out = output_dir / "node.txt"
    for out in (native_out, node_out):
        out.unlink(missing_ok=True)
        if prepare_output:
            prepare_output(out)
    native = run_native(LORVIK, data, native_out)
    node = run_node(data, node_out)
    problems = []
    if native.returncode != node.returncode:
        problems.append(f"{label}: exit status {node.returncode}, native {native.returncode}")
    if native.stderr != node.stderr:
        problems.append(f"{label}: standard error differs:\n  node:   {node.stderr!r}\n  native: {native.stderr!r}")
    native_bytes = native_out.read_bytes() if native_out.exists() else None
    node_bytes = node_out.read_bytes() if node_out.exists() else None
    if native_bytes != node_bytes:
        problems.append(f"{label}: output differs (node {len(node_bytes or b'')} bytes, "
                        f"native {len(native_bytes or b'')} bytes)")
    return problems


def fresh_folder(work, name):
    folder = work / name
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir()
    return folder


def generate(folder, seed, rng):
    """A file (or volumes) from lorvik-gen with options picked by the seed."""
    args = [str(GEN), "--today", TODAY, "--seed", str(seed), "--records", str(rng.choice([1, 3, 20, 200])),
            "--output", str(folder / NAME)]
    args += rng.choice([[], ["--cr-only"], ["--no-symbols"], ["--home-only"], ["--other-only"]])
    if rng.random() < 0.4:
        args.append(rng.choice(["--faulty", "--faulty=amount", "--faulty=trailer", "--faulty=text,symbol"]))
    if rng.random() < 0.3:
        args += ["--volumes", str(rng.choice([2, 3]))]
    subprocess.run(args, check=True, capture_output=True)


def damage(path, rng):
    """Changes, cuts or extends a file the way broken media and editors do."""
    data = bytearray(path.read_bytes())
    kind = rng.choice(["bytes", "cut", "tail", "crlf"])
    if kind == "bytes" and data:
        for _ in range(rng.randint(1, 5)):
            data[rng.randrange(len(data))] = rng.randrange(256)
    elif kind == "cut" and data:
        del data[rng.randrange(len(data)):]
    elif kind == "tail":
        data += bytes(rng.choice([b"\x1a", b"\r\n", b"garbage", b"KZ:"]))
    else:
        data = data.replace(b"\r\n", b"\n", rng.randint(1, 3))
    path.write_bytes(bytes(data))


def special_cases(work):
    """Inputs that fail or are odd: each a file name and its bytes."""
    rng = random.Random(7)
    return [
        ("empty", NAME, b""),
        ("binary", NAME, bytes(rng.randrange(256) for _ in range(5000))),
        ("huge line", NAME, b"UZ:" + b"9" * 3_000_000 + b"\r\n"),
        ("no line end", NAME, b"UZ:A" * 100),
        ("name against the convention", "data.txt", b"UZ:\r\n"),
        ("name of 11 characters", "12345678.1A", b"UZ:\r\n"),
    ]


def main():
    global LORVIK, GEN
    parser = argparse.ArgumentParser()
    parser.add_argument("lorvik")
    parser.add_argument("lorvik_gen")
    parser.add_argument("--cases", type=int, default=300, help="generated files, half of them damaged")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    args = parser.parse_args()
    LORVIK = pathlib.Path(args.lorvik).resolve()
    GEN = pathlib.Path(args.lorvik_gen).resolve()

    problems = []
    count = 0
    with tempfile.TemporaryDirectory(prefix="lorvik-node-") as tmp:
        work = pathlib.Path(tmp)

        for golden in sorted((ROOT / "tests" / "data" / "golden").glob("*.dat")):
            folder = fresh_folder(work, "golden")
            shutil.copy(golden, folder / NAME)
            problems += compare(golden.name, work, folder / NAME)
            count += 1

        def generated_case(seed):
            rng = random.Random(seed * 7919)
            case = fresh_folder(work, f"gen{seed}")
            generate(case, seed, rng)
            if seed % 2 == 0:
                damage(rng.choice(sorted(case.iterdir())), rng)
            found = compare(f"generated {seed}", case, case / NAME)
            shutil.rmtree(case)
            return found

        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            for found in pool.map(generated_case, range(1, args.cases + 1)):
                problems += found
                count += 1

        for label, name, data in special_cases(work):
            folder = fresh_folder(work, "special")
            (folder / name).write_bytes(data)
            problems += compare(label, work, folder / name)
            count += 1

        folder = fresh_folder(work, "missing")
        problems += compare("missing input", work, folder / NAME)
        shutil.copy(ROOT / "tests" / "data" / "golden" / "deposit-payment.dat", folder / NAME)
        problems += compare("existing output", work, folder / NAME,
                            prepare_output=lambda out: out.write_bytes(b"kept"))
        problems += compare("output in a missing folder", work, folder / NAME, output_dir=work / "no-such-folder")
        count += 3

    for problem in problems:
        print(problem, file=sys.stderr)
    print(f"node entry against native lorvik: {count} inputs, {len(problems)} differences")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
