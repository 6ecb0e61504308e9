#!/usr/bin/env python3
"""The page in a real headless Chromium, served from build-web/site/ on
127.0.0.1: the protocol shown and saved is the one `lorvik INPUT OUTPUT`
writes; a fault selected shows its record's field with the faulty
characters marked; the continuation question, volumes and a name against
the convention; a 100 MB check cancelled; no request leaves the origin and
the console stays free of errors. Saves a screenshot of the page after a
faulty file into docs/.

usage: page_test.py LORVIK LORVIK_GEN"""

import pathlib
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import browser  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

TODAY = "2025-01-20"
NAME = "12345678.01A"
SCREENSHOT = browser.ROOT / "docs" / "web-page-faults.png"
LORVIK = GEN = None


def native_output(data):
    """What `lorvik INPUT OUTPUT` writes for data, on the test's day."""
    with tempfile.TemporaryDirectory() as tmp:
        out = pathlib.Path(tmp) / "out.txt"
        subprocess.run(["faketime", f"{TODAY} 12:00:00", str(LORVIK), str(data), str(out)],
                       capture_output=True, stdin=subprocess.DEVNULL, timeout=120)
        return out.read_bytes()


def shown(bytes_):
    return bytes_.decode("cp1250").replace("\r\n", "\n")


def line_of(path, number):
    """Line `number` (from 1) of a data file as the check counts lines: up to
    and without its CR; an LF right after the CR belongs to the line end."""
    data = path.read_bytes()
    start = 0
    for _ in range(number - 1):
        start = data.index(b"\r", start) + 1
        if data[start:start + 1] == b"\n":
            start += 1
    end = data.find(b"\r", start)
    return data[start:end if end >= 0 else len(data)]


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="lorvik-page-")
        cls.work = pathlib.Path(cls.tmp.name)
        cls.downloads = cls.work / "downloads"
        cls.downloads.mkdir()
        cls.server_cm = browser.serve_site()
        cls.origin, cls.server = cls.server_cm.__enter__()
        cls.driver_cm = browser.chromium(download_dir=cls.downloads)
        cls.driver = cls.driver_cm.__enter__()
        browser.open_page(cls.driver, cls.origin)
        browser.requested_urls(cls.driver)  # what the browser did before the page is not the page's
        cls.urls = []

    @classmethod
    def tearDownClass(cls):
        cls.driver_cm.__exit__(None, None, None)
        cls.server_cm.__exit__(None, None, None)
        cls.tmp.cleanup()

    def tearDown(self):
        # After every case: nothing but the page's origin asked, no error in the console.
        urls = browser.requested_urls(self.driver)
        foreign = [u for u in urls if not (u.startswith(self.origin + "/") or u.startswith(("data:", "blob:")))]
        self.assertEqual(foreign, [], "requests that leave the origin")
        self.assertEqual(browser.console_errors(self.driver), [], "errors in the console")

    # -- helpers -----------------------------------------------------------

    def folder(self, name):
        path = self.work / name
        shutil.rmtree(path, ignore_errors=True)
        path.mkdir()
        return path

    def check(self, paths):
        d = self.driver
        d.execute_script("document.getElementById('check-date').value = arguments[0];"
                         "delete document.body.dataset.lastCheck;", TODAY)
        browser.pick_files(d, paths)
        return browser.wait_for_check(d)

    def text_of(self, element_id):
        return self.driver.execute_script(f"return document.getElementById('{element_id}').textContent")

    def visible(self, element_id):
        return self.driver.execute_script(f"return !document.getElementById('{element_id}').hidden")

    def protocol_shown(self):
        return self.text_of("protocol")

    # -- cases -------------------------------------------------------------

    def test_valid_file_protocol_shown_and_saved_byte_for_byte(self):
        folder = self.folder("valid")
        data = folder / NAME
        shutil.copy(browser.ROOT / "tests" / "data" / "golden" / "both-sections.dat", data)
        expected = native_output(data)
        outcome = self.check([data])
        self.assertEqual(outcome["result"], 0)
        self.assertEqual(self.protocol_shown(), shown(expected))
        self.assertEqual(self.text_of("print-view"), shown(expected))

        self.driver.find_element(By.ID, "save-button").click()
        saved = self.downloads / (NAME + ".txt")
        WebDriverWait(self.driver, 20).until(lambda _: saved.exists() and saved.stat().st_size == len(expected))
        self.assertEqual(saved.read_bytes(), expected)

    def test_clean_file_shows_values_recapitulation_and_chart(self):
        folder = self.folder("clean")
        data = folder / NAME
        subprocess.run([str(GEN), "--today", TODAY, "--records", "50", "--output", str(data)], check=True)
        expected = native_output(data)
        outcome = self.check([data])
        self.assertEqual((outcome["result"], outcome["faultCount"]), (0, 0))
        self.assertEqual(self.protocol_shown(), shown(expected))
        self.assertTrue(self.visible("values-section"))
        header = self.text_of("header-table")
        self.assertIn(NAME, header)
        crc = [line for line in shown(expected).split("\n") if line.startswith("CRC:")][0].split()[-1]
        self.assertIn(crc, header)
        # The first "Celkem" row of the table has the protocol's counts.
        total_row = self.driver.execute_script(
            "return [...document.querySelectorAll('#recap-table tbody tr')[0].cells].map(c => c.textContent)")
        protocol_total = [line for line in shown(expected).split("\n") if line.startswith("Celkem")][0]
        self.assertEqual(total_row[0], "Celkem")
        self.assertEqual(protocol_total.split()[1], total_row[1].replace(" ", ""))
        bars = self.driver.execute_script("return document.querySelectorAll('#recap-chart rect.payments').length")
        self.assertGreater(bars, 0)

    def test_selected_fault_marks_its_characters_in_its_field(self):
        folder = self.folder("faulty")
        data = folder / NAME
        subprocess.run([str(GEN), "--today", TODAY, "--records", "30", "--faulty=account,symbol,text",
                        "--seed", "5", "--output", str(data)], check=True)
        expected = native_output(data)
        outcome = self.check([data])
        self.assertEqual(outcome["result"], 0)
        self.assertGreater(outcome["faultCount"], 0)
        self.assertEqual(self.protocol_shown(), shown(expected))

        # The list agrees with the protocol's first error.
        first = self.driver.execute_script(
            "return [...document.querySelectorAll('#fault-table tbody tr')[0].cells].map(c => c.textContent)")
        protocol_lines = shown(expected).split("\n")
        first_error = [line for line in protocol_lines if line.startswith("Chyba č. 1 ")][0]
        self.assertEqual(first_error, f"Chyba č. 1 na řádku {first[1]} ve sloupci {first[2]}")

        rows = self.driver.find_elements(By.CSS_SELECTOR, "#fault-table tbody tr")
        for index in range(len(rows)):
            row = self.driver.find_elements(By.CSS_SELECTOR, "#fault-table tbody tr")[index]
            line_number, column = int(row.find_elements(By.TAG_NAME, "td")[1].text), \
                int(row.find_elements(By.TAG_NAME, "td")[2].text)
            row.find_element(By.TAG_NAME, "button").send_keys("\n")  # by keyboard
            marked = self.driver.execute_script(
                "return [...document.querySelectorAll('#fault-detail mark')].map(m => m.textContent).join('')")
            if not marked:
                continue  # a fault that marks nothing (a missing line, say)
            faulty_rows = self.driver.execute_script(
                "return [...document.querySelectorAll('#fault-detail tr.faulty-field')]"
                ".map(r => [r.cells[0].textContent, r.cells[1].textContent])")
            self.assertTrue(faulty_rows, "the field of the fault is marked")
            line = line_of(data, line_number).decode("cp852")
            self.assertEqual(marked, line[column - 1:column - 1 + len(marked)])
            # The marked field's columns hold the faulty column.
            first_col = int(faulty_rows[0][1].split("–")[0])
            self.assertLessEqual(first_col, column)
            WebDriverWait(self.driver, 20).until(
                lambda d: d.execute_script("return document.querySelector('#lines-around .current') !== null"))
            current = self.driver.execute_script("return document.querySelector('#lines-around .current').textContent")
            self.assertTrue(current.strip().startswith(str(line_number)))
            self.assertIn(line[:20], current)
            break
        else:
            self.fail("no fault with marked characters")
        SCREENSHOT.parent.mkdir(exist_ok=True)
        self.driver.save_screenshot(str(SCREENSHOT))

    def test_missing_volume_asks_then_checks_as_it_stands(self):
        folder = self.folder("incomplete")
        data = folder / NAME
        shutil.copy(browser.ROOT / "tests" / "data" / "golden" / "seven-errors.dat", data)
        outcome = self.check([data])
        self.assertEqual(outcome["result"], 1223)
        self.assertTrue(self.visible("continuation"))
        self.assertIn("Předpokládám, že data pokračují v souboru: 12345678.01B", self.text_of("continuation-text"))
        self.assertFalse(self.visible("result"))
        self.driver.execute_script("delete document.body.dataset.lastCheck")
        self.driver.find_element(By.ID, "as-it-stands-button").click()
        outcome = browser.wait_for_check(self.driver)
        self.assertEqual(outcome["result"], 0)
        # lorvik in a batch job checks the data as it stands when no next volume is there.
        self.assertEqual(self.protocol_shown(), shown(native_output(data)))

    def test_volumes_given_together_are_joined_in_letter_order(self):
        folder = self.folder("volumes")
        data = folder / NAME
        subprocess.run([str(GEN), "--today", TODAY, "--records", "400", "--volumes", "3", "--output", str(data)],
                       check=True)
        volumes = sorted(folder.iterdir(), reverse=True)  # given C, B, A
        self.assertEqual(len(volumes), 3)
        outcome = self.check(volumes)
        self.assertEqual(outcome["result"], 0)
        self.assertFalse(self.visible("continuation"))
        self.assertEqual(self.protocol_shown(), shown(native_output(data)))

    def test_bad_input_gives_the_programs_own_texts(self):
        folder = self.folder("bad")
        cases = {
            "data.txt": b"UZ:\r\n",                       # against the convention: 87
            NAME: bytes(range(256)) * 40,                   # binary
        }
        for name, content in cases.items():
            with self.subTest(name=name):
                data = folder / name
                data.write_bytes(content)
                expected = native_output(data)
                if name == "data.txt":
                    self.assertTrue(shown(expected).startswith("Při zpracování souboru se vyskytla chyba 0x000000057"))
                self.check([data])
                if self.visible("continuation"):
                    # Incomplete data: the page asks; lorvik in a batch job
                    # checks it as it stands.
                    self.driver.execute_script("delete document.body.dataset.lastCheck")
                    self.driver.find_element(By.ID, "as-it-stands-button").click()
                    browser.wait_for_check(self.driver)
                self.assertTrue(self.visible("result"))
                self.assertEqual(self.protocol_shown(), shown(expected))
                data.unlink()

    def test_cancel_of_a_large_check_ends_it_and_the_next_check_works(self):
        folder = self.folder("large")
        data = folder / NAME
        subprocess.run([str(GEN), "--today", TODAY, "--records", "1000000", "--output", str(data)], check=True)
        self.assertGreater(data.stat().st_size, 90_000_000)
        d = self.driver
        d.execute_script("document.getElementById('check-date').value = arguments[0];"
                         "delete document.body.dataset.lastCheck;", TODAY)
        browser.pick_files(d, [data])
        WebDriverWait(d, 30).until(lambda d: d.execute_script(
            "return !document.getElementById('cancel-button').disabled"
            " && document.getElementById('progress').value > 0"))
        d.find_element(By.ID, "cancel-button").click()
        self.assertEqual(self.text_of("status-text"), "Kontrola byla přerušena uživatelem.")
        self.assertFalse(self.visible("result"))
        self.assertIsNone(d.execute_script("return document.body.dataset.lastCheck || null"))
        # A new engine takes the ended one's place.
        small = self.folder("after-cancel") / NAME
        shutil.copy(browser.ROOT / "tests" / "data" / "golden" / "deposit-payment.dat", small)
        time.sleep(0.2)
        self.assertEqual(self.check([small])["result"], 0)
        self.assertEqual(self.protocol_shown(), shown(native_output(small)))


def main():
    global LORVIK, GEN
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    LORVIK = pathlib.Path(sys.argv[1]).resolve()
    GEN = pathlib.Path(sys.argv[2]).resolve()
    program = unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[3:], exit=False)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
