#!/usr/bin/env python3
"""The page's engine in headless Chromium: checks INPUT through the page
RUNS times, each in a fresh page, and prints one line
    bytes|median seconds|peak WebAssembly memory in bytes|result
The seconds are the engine's (from the call into the engine to its return,
as the worker times it), the memory the WebAssembly memory after the check,
which only grows.

usage: web_bench.py INPUT TODAY [RUNS]"""

import pathlib
import statistics
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "web"))
import browser  # noqa: E402


def main():
    data = pathlib.Path(sys.argv[1]).resolve()
    today = sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    seconds = []
    memory = 0
    result = None
    with browser.serve_site() as (origin, _server), browser.chromium() as driver:
        for _ in range(runs):
            browser.open_page(driver, origin)
            driver.execute_script("document.getElementById('check-date').value = arguments[0]", today)
            browser.pick_files(driver, [data])
            outcome = browser.wait_for_check(driver, timeout=900)
            seconds.append(outcome["seconds"])
            print(f"run: {outcome['seconds']:.3f} s, of which reading {outcome['readSeconds']:.3f} s,"
                  f" {outcome['bytesRead']} bytes read,"
                  f" {'read ahead by a thread of its own' if outcome.get('readAhead') else 'read by slices'}",
                  file=sys.stderr)
            memory = max(memory, outcome["memoryBytes"])
            result = (outcome["result"], outcome["faultCount"])
    print(f"{data.stat().st_size}|{statistics.median(seconds):.3f}|{memory}|{result[0]},{result[1]}")


if __name__ == "__main__":
    main()
