#!/usr/bin/env python3
"""The page in a real headless Chromium, served from build-web/site/ on
127.0.0.1: the protocol shown and saved is the one `lorvik INPUT OUTPUT`
writes; a fault selected shows its record's field with the faulty
characters marked; the continuation question, volumes and a name against
the convention; a 100 MB check cancelled; the verdict line, the fault
detail of a new check, what the rules expect (the box, the expected field,
identical faults as one line, the diagnoses of an LF-only and a UTF-8 file),
the corrected copy (safe fixes, the warning before a fix to confirm, the
copy's verdict, a copy of each volume), a file changed after it was picked, a volume dropped
while the question is open, lower-case volumes, the day of the check, access
keys and the printed margin; no request leaves the origin and the console
stays free of errors; and (OfflineTest) the page after one visit with its
server gone, and a new site replacing the kept one. Saves a screenshot of
the page after a faulty file into docs/.

usage: page_test.py LORVIK LORVIK_GEN"""

import base64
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


def accessibility_violations(driver):
    """axe-core's violations in the page as it stands, once the lines around
    the selected fault, which come after it, are there too."""
    WebDriverWait(driver, 20).until(lambda d: d.execute_script(
        "const around = document.getElementById('lines-around');"
        "return !around || around.textContent !== kTexts.linesLoading"))
    return browser.accessibility_violations(driver)


class PageTest(unittest.TestCase):
    # The server sends the isolation headers: the engine's worker reads the
    # files through a reading thread of its own (read-ahead-worker.js).
    isolated = True

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="lorvik-page-")
        cls.work = pathlib.Path(cls.tmp.name)
        cls.downloads = cls.work / "downloads"
        cls.downloads.mkdir()
        cls.server_cm = browser.serve_site(isolated=cls.isolated, service_worker=cls.isolated)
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
        """Checks the files as picked; the page it leaves (the question, the
        faults with the first one's detail, a clean file's values and chart,
        a failure) must pass the accessibility audit."""
        d = self.driver
        d.execute_script("document.getElementById('check-date').value = arguments[0];"
                         "delete document.body.dataset.lastCheck;", TODAY)
        browser.pick_files(d, paths)
        outcome = browser.wait_for_check(d)
        self.assertEqual(outcome["readAhead"], self.isolated, "how the files were read")
        self.assert_accessible(f"after the check of {', '.join(p.name for p in paths)}")
        return outcome

    def assert_accessible(self, state):
        self.assertEqual(accessibility_violations(self.driver), [], f"axe-core {state}")

    def answer_as_it_stands(self):
        self.driver.execute_script("delete document.body.dataset.lastCheck")
        self.driver.find_element(By.ID, "as-it-stands-button").click()
        outcome = browser.wait_for_check(self.driver)
        self.assert_accessible("after the answer to check the data as it stands")
        return outcome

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
        # The recapitulation's rows as the protocol has them, the home
        # bank's "Celkem" under its kinds of account as well.
        rows = self.driver.execute_script(
            "return [...document.querySelectorAll('#recap-table tbody tr')]"
            ".map(r => [...r.cells].map(c => c.textContent.replace(/\\s+/g, '')))")
        totals = [line.split() for line in shown(expected).split("\n") if line.startswith("Celkem")]
        home_total = [r for r in rows if r[0] == "ZQ,a.s.–Celkem"]
        self.assertEqual(len(home_total), 1)
        self.assertEqual(home_total[0][1], totals[1][1])
        self.assertEqual(rows.index(home_total[0]), len(rows) - 2, "after the home bank's rows, before others")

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
            self.assert_accessible("with a fault chosen by keyboard")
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

    def test_new_check_resets_the_detail_and_puts_the_verdict_first(self):
        d = self.driver
        first, second = self.folder("first") / NAME, self.folder("second") / NAME
        subprocess.run([str(GEN), "--today", TODAY, "--records", "30", "--faulty=account,symbol,text",
                        "--seed", "5", "--output", str(first)], check=True)
        subprocess.run([str(GEN), "--today", TODAY, "--records", "40", "--faulty=amount",
                        "--seed", "9", "--output", str(second)], check=True)
        self.check([first])
        rows = d.find_elements(By.CSS_SELECTOR, "#fault-table tbody tr")
        self.assertGreater(len(rows), 1)
        rows[-1].find_element(By.TAG_NAME, "button").click()
        old_heading = d.execute_script("return document.querySelector('#fault-detail h3').textContent")

        outcome = self.check([second])
        self.assertGreater(outcome["faultCount"], 0)
        expected = shown(native_output(second))
        self.assertEqual(self.protocol_shown(), expected)
        # The detail is the new check's first fault, shown without a click.
        heading = d.execute_script("return document.querySelector('#fault-detail h3').textContent")
        self.assertNotEqual(heading, old_heading)
        first_row = d.execute_script(
            "return [...document.querySelectorAll('#fault-table tbody tr')[0].cells].map(c => c.textContent)")
        self.assertTrue(heading.startswith(first_row[0].split()[0]))
        self.assertIn(f"na řádku {first_row[1]} ", expected)
        self.assertTrue(d.execute_script("return document.querySelector('#fault-detail table.fields') !== null"))
        # One line first: the count of faults, the first one's line and field.
        verdict = self.text_of("verdict")
        self.assertTrue(self.visible("verdict"))
        self.assertIn(f"V datech je chyb: {outcome['faultCount']}. První je na řádku {first_row[1]} ", verdict)
        faulty_field = d.execute_script("return document.querySelector('#fault-detail tr.faulty-field th')?.textContent")
        if faulty_field:
            self.assertIn(f"v poli {faulty_field} (sloupec {first_row[2]})", verdict)
        order = d.execute_script(
            "return ['verdict', 'faults-section', 'result'].map(id => document.getElementById(id))"
            ".map((e, i, all) => i === 0 || (all[i - 1].compareDocumentPosition(e) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0)")
        self.assertEqual(order, [True, True, True], "verdict, then the faults, then the protocol")

    def test_verdict_of_a_clean_file_and_of_a_check_that_could_not_run(self):
        folder = self.folder("verdicts")
        clean = folder / NAME
        shutil.copy(browser.ROOT / "tests" / "data" / "golden" / "both-sections.dat", clean)
        self.assertEqual(self.check([clean])["result"], 0)
        # both-sections: 5 payments and 3 collections.
        self.assertEqual(self.text_of("verdict"), "Data jsou v pořádku: záznamů 8; úhrady 5 za 1 010 124,44 Kč, "
                                                  "inkasa 3 za 3 000,07 Kč.")
        against = folder / "data.txt"
        against.write_bytes(b"UZ:\r\n")
        outcome = self.check([against])
        self.assertNotEqual(outcome["result"], 0)
        self.assertTrue(self.text_of("verdict").startswith("Kontrolu nelze provést: "), self.text_of("verdict"))
        self.assertIn("Jméno souboru neodpovídá konvenci nnnnnnnn.nnA! Popis: Parametr není správný. Číslo: 87",
                      self.text_of("verdict"))
        self.assertEqual(self.protocol_shown(), shown(native_output(against)))

    def test_verdict_names_the_field_a_fault_marks_or_else_the_whole_line(self):
        # What the first fault marks decides: a stretch in one field names
        # that field, a stretch over several names them; a fault that marks
        # its line from start to end concerns no field (not the tag's, where
        # the marking starts), so the verdict names the line and says the
        # fault's own message.
        golden = (browser.ROOT / "tests" / "data" / "golden" / "both-sections.dat").read_bytes()
        amount = golden.index(b"BZ:11") + 7
        before_line_5 = golden.index(b"TE:MZDA\r\n") + len(b"TE:MZDA\r\n")
        cases = [
            ("a digit of an amount", golden[:amount] + b"X" + golden[amount + 1:],
             "V datech je chyb: 1. První je na řádku 3 v poli Částka (sloupec 8)."),
            ("the header's two turnover codes together", golden[:39] + b"65" + golden[41:],
             "V datech je chyb: 1. První je na řádku 1 v polích Kód obratu úhrad, Kód obratu inkas (od sloupce 40)."),
            ("a text line where a record is due", golden[:before_line_5] + b"TE:NAVIC\r\n" + golden[before_line_5:],
             "V datech je chyb: 1. První se týká celého řádku 5: Chyba v datech. V řádku má být běžný záznam. "
             "Aplikace zkusí najít další běžný záznam a pokračovat v kontrolách."),
            ("a file that holds no data: its first line's length", "Toto není datový soubor.\r\n".encode("cp852"),
             "V datech je chyb: 4. První se týká celého řádku 1: Úvodní věta nemá správnou délku! První řádek "
             "souboru musí mít přesně 43 znaků. Např. UZ:A000000111111111101670404070404640086500"),
        ]
        data = self.folder("verdict-place") / NAME
        for what, content, expected in cases:
            with self.subTest(what):
                data.write_bytes(content)
                if self.check([data])["result"] == 1223:
                    self.answer_as_it_stands()  # no trailer: the data would go on in a next volume
                # Then what the first fault's rule expects, as its box says it.
                expectation = self.driver.execute_script(
                    "const box = document.querySelector('#fault-detail .explain');"
                    "const item = box && (box.querySelector('.explain-expected') || box.querySelector('.explain-allowed'));"
                    "return item ? item.textContent.replace(/\\s*\\n\\s*/g, ' ').trim() : null")
                self.assertEqual(self.text_of("verdict"), expected + (f" {expectation}" if expectation else ""))

    # -- what the rules expect ---------------------------------------------

    def box_items(self):
        """The selected fault's box: its heading and its sentences by kind."""
        return self.driver.execute_script("""
            const box = document.querySelector('#fault-detail .explain');
            if (!box) return null;
            return { heading: box.querySelector('h4').textContent,
                     items: Object.fromEntries([...box.querySelectorAll('li')]
                       .map((li) => [li.className.replace('explain-', ''), li.textContent])),
                     afterMessage: (document.querySelector('#fault-detail pre.message')
                       .compareDocumentPosition(box) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0 };""")

    def list_rows(self):
        return self.driver.execute_script(
            "return [...document.querySelectorAll('#fault-table tbody tr')].map(r => [...r.cells].map(c => c.textContent))")

    def test_box_under_the_message_and_the_expected_value_beside_the_faulty_field(self):
        golden = (browser.ROOT / "tests" / "data" / "golden" / "both-sections.dat").read_bytes()
        amount = golden.index(b"BZ:11") + 7
        data = self.folder("box") / NAME
        data.write_bytes(golden[:amount] + b"X" + golden[amount + 1:])
        self.assertEqual(self.check([data])["faultCount"], 1)
        box = self.box_items()
        self.assertIsNotNone(box, "the first fault's box is shown")
        self.assertEqual(box["heading"], "Co pravidla očekávají")
        self.assertTrue(box["afterMessage"], "under the fault's message")
        self.assertTrue(box["items"]["found"].startswith("Nalezeno"), box)
        self.assertIn("X", box["items"]["found"])
        self.assertTrue(box["items"].get("expected") or box["items"].get("allowed"), box)
        # The record's table: the expected value in words beside the amount
        # alone, and the list's short pair.
        rows = self.driver.execute_script(
            "return [...document.querySelectorAll('#fault-detail table.fields tr')].map(r => [...r.cells].map(c => c.textContent))")
        self.assertEqual(rows[0][3], "Má být")
        expected = {row[0]: row[3] for row in rows[1:]}
        self.assertTrue(expected.pop("Částka"), "the faulty field's expectation")
        self.assertEqual(set(expected.values()), {""}, "no expectation beside the other fields")
        listed = self.list_rows()
        self.assertEqual(len(listed), 1)
        self.assertIn("X", listed[0][5], "found → expected in the list")

    def test_trailer_faults_after_an_uncounted_record_follow_from_it_and_offer_no_recount(self):
        # A collection one byte too long is not counted: the trailer's
        # collection count and sum then differ, though the trailer is right.
        golden = (browser.ROOT / "tests" / "data" / "golden" / "both-sections.dat").read_bytes()
        end = golden.index(b"\r\n", golden.index(b"BZ:32"))
        data = self.folder("uncounted") / NAME
        data.write_bytes(golden[:end] + b"0" + golden[end:])
        self.check([data])
        rows = self.list_rows()
        self.assertEqual([row[3] for row in rows], ["B1", "KM3", "KM4"])
        for index in (1, 2):
            self.driver.find_elements(By.CSS_SELECTOR, "#fault-table tbody tr")[index].find_element(
                By.TAG_NAME, "button").click()
            box = self.box_items()
            self.assertTrue(box["items"]["caused-by"].startswith("Tato chyba plyne z chyby na řádku 5"), box)
            self.assertNotIn("expected", box["items"], "no recomputed trailer while a record is uncounted")
        self.assertFalse(self.visible("corrections"))

    def test_identical_faults_are_one_line_that_points_at_the_header(self):
        # Every record's month differs from the header's period: more faults
        # of one pair than are kept in detail, all counted on one line, whose
        # expectation shows the header's line with its period marked.
        data = self.folder("grouped") / NAME
        subprocess.run([str(GEN), "--today", TODAY, "--records", "1200", "--output", str(data)], check=True)
        content = data.read_bytes()
        self.assertEqual(content[30:34], b"2501")
        data.write_bytes(content[:30] + b"2412" + content[34:])
        records = content.count(b"\r\nBZ:")
        outcome = self.check([data])
        self.assertGreaterEqual(outcome["faultCount"], records)
        month_rows = [(i, row) for i, row in enumerate(self.list_rows()) if row[3] == "B7"]
        self.assertEqual(len(month_rows), 1, "one line for every record whose month differs")
        index, row = month_rows[0]
        self.assertTrue(row[6].startswith(f"{records}× (řádky 3–"), row)
        self.assertIn("2501", row[5])
        self.assertIn("2412", row[5])
        self.driver.find_elements(By.CSS_SELECTOR, "#fault-table tbody tr")[index].find_element(
            By.TAG_NAME, "button").click()
        self.assertIn("2412", self.box_items()["items"].get("expected", ""))
        self.driver.find_element(By.CSS_SELECTOR, "#fault-detail .explain .basis-button").click()
        WebDriverWait(self.driver, 20).until(lambda d: d.execute_script(
            "const line = document.querySelector('#fault-detail pre.basis-line'); return line && !line.hidden"))
        shown_line, marked = self.driver.execute_script(
            "const line = document.querySelector('#fault-detail pre.basis-line');"
            "return [line.textContent, line.querySelector('mark').textContent]")
        self.assertEqual((shown_line, marked), ((content[:30] + b"2412" + content[34:43]).decode("cp852"), "2412"))
        self.assert_accessible("with the header's line shown from a fault's box")
        # The first fault is the first record's month: the verdict ends with its expectation.
        self.assertEqual((index, row[1]), (0, "3"))
        self.assertTrue(self.text_of("verdict").endswith(" " + self.box_items()["items"]["expected"]),
                        self.text_of("verdict"))

    def test_diagnosis_of_an_lf_only_and_of_a_utf8_file_comes_above_the_list(self):
        golden = (browser.ROOT / "tests" / "data" / "golden" / "both-sections.dat").read_bytes()
        cases = [
            ("lf_line_ends", (browser.ROOT / "tests" / "data" / "golden" / "lf-only.dat").read_bytes()),
            ("utf8", golden.decode("cp852").encode("utf-8")),
        ]
        data = self.folder("diagnoses") / NAME
        for kind, content in cases:
            with self.subTest(kind):
                data.write_bytes(content)
                if self.check([data])["result"] == 1223:
                    self.answer_as_it_stands()
                self.assertTrue(self.visible("diagnoses"))
                found = self.driver.execute_script(
                    "return [...document.querySelectorAll('#diagnosis-list li')].map(li => [li.dataset.kind, li.textContent])")
                words = [text for k, text in found if k == kind]
                self.assertEqual(len(words), 1, found)
                self.assertTrue(words[0].strip())
                self.assertTrue(self.driver.execute_script(
                    "return (document.getElementById('diagnoses').compareDocumentPosition("
                    "document.getElementById('fault-table')) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0"))

    def download_copy(self, name):
        """Clicks the download of the corrected copy's volume name; returns
        its bytes (and removes the file, so the next copy can take its name)."""
        saved = self.downloads / name
        saved.unlink(missing_ok=True)
        link = self.driver.find_element(By.XPATH, f"//ul[@id='copy-downloads']//a[@download='{name}']")
        self.assertEqual(link.text, f"Stáhnout opravený soubor {name}")
        link.click()
        WebDriverWait(self.driver, 20).until(
            lambda _: saved.exists() and not list(self.downloads.glob("*.crdownload")))
        content = saved.read_bytes()
        saved.unlink()
        return content

    def make_copy(self):
        """Presses the button and waits for the copy's verdict."""
        d = self.driver
        d.find_element(By.ID, "copy-button").click()
        WebDriverWait(d, 60).until(lambda d: d.execute_script(
            "return !document.getElementById('copy-verdict').hidden"
            " || document.getElementById('copy-status').textContent === kTexts.copyFailed"))
        self.assertTrue(self.visible("copy-verdict"), self.text_of("copy-status"))
        return self.text_of("copy-verdict")

    def test_corrected_copy_safe_fixes_at_once_and_a_fix_to_confirm_after_the_warning(self):
        # Blanks past the longest company name (safe: they are cut at its
        # end) and a payment count the records do not have (to confirm).
        golden = (browser.ROOT / "tests" / "data" / "golden" / "both-sections.dat").read_bytes()
        lines = golden.split(b"\r\n")
        name = lines[1]
        self.assertLess(len(name), 23)

        def variant(name_line, count):
            return b"\r\n".join([lines[0], name_line] + lines[2:]).replace(b"KZ:0000005", b"KZ:" + count)

        damaged = variant(name.ljust(26), b"0000006")
        data = self.folder("corrected") / NAME
        data.write_bytes(damaged)
        self.check([data])
        self.assertTrue(self.visible("corrections"))
        self.assertTrue(self.visible("corrections-safe"))
        self.assertTrue(self.visible("corrections-confirm"))
        warnings = self.driver.execute_script(
            "return [...document.querySelectorAll('#confirm-list li')].map(li => li.textContent)")
        self.assertTrue(warnings and all(w.strip() for w in warnings), warnings)
        self.assertFalse(self.driver.find_element(By.ID, "confirm-accept").is_selected())

        # Unticked: the safe fix alone; the copy is checked again and still
        # has the count's fault.
        verdict = self.make_copy()
        self.assertTrue(verdict.startswith("Kontrola opraveného souboru: V datech je chyb: "), verdict)
        self.assertEqual(self.download_copy(NAME), variant(name.ljust(23), b"0000006"))
        self.assert_accessible("with a corrected copy offered")

        # Ticked: the trailer's count from the records as well: the golden file.
        self.driver.find_element(By.ID, "confirm-accept").click()
        self.assertFalse(self.visible("copy-verdict"), "the copy of the other choice is gone")
        verdict = self.make_copy()
        self.assertEqual(verdict, "Kontrola opraveného souboru: Data jsou v pořádku: záznamů 8; "
                                  "úhrady 5 za 1 010 124,44 Kč, inkasa 3 za 3 000,07 Kč.")
        self.assertEqual(self.download_copy(NAME), variant(name.ljust(23), b"0000005"))
        self.assertEqual(data.read_bytes(), damaged, "the picked file is never changed")

    def test_fix_to_confirm_alone_waits_for_the_tick_and_volumes_are_copied_each_to_its_own_file(self):
        data = self.folder("corrected-volumes") / NAME
        subprocess.run([str(GEN), "--today", TODAY, "--records", "300", "--volumes", "2", "--output", str(data)],
                       check=True)
        volume_b = data.with_name(NAME[:-1] + "B")
        first, second = data.read_bytes(), volume_b.read_bytes()
        trailer = second.rindex(b"KZ:")
        count = second[trailer + 3:trailer + 10]  # the trailer's count of payments
        wrong = b"%07d" % (int(count) + 1)
        volume_b.write_bytes(second[:trailer + 3] + wrong + second[trailer + 10:])
        self.assertEqual(self.check([data, volume_b])["result"], 0)
        self.assertTrue(self.visible("corrections"))
        self.assertFalse(self.visible("corrections-safe"))
        self.assertFalse(self.driver.find_element(By.ID, "copy-button").is_enabled())
        self.assertTrue(self.visible("confirm-needed"))
        self.driver.find_element(By.ID, "confirm-accept").click()
        self.assertTrue(self.driver.find_element(By.ID, "copy-button").is_enabled())
        self.assertTrue(self.make_copy().startswith("Kontrola opraveného souboru: Data jsou v pořádku: "))
        self.assertEqual(self.download_copy(NAME), first)
        self.assertEqual(self.download_copy(volume_b.name), second)

    def test_file_changed_after_it_was_picked_is_told_in_czech(self):
        d = self.driver
        data = self.folder("changed") / NAME
        shutil.copy(browser.ROOT / "tests" / "data" / "golden" / "both-sections.dat", data)
        self.assertEqual(self.check([data])["result"], 0)
        time.sleep(1.1)  # a later modification time
        data.write_bytes(data.read_bytes() + b"\r\n")
        d.execute_script("delete document.body.dataset.lastCheck")
        d.find_element(By.ID, "check-button").click()
        WebDriverWait(d, 30).until(lambda d: d.execute_script(
            "return document.getElementById('cancel-button').disabled"
            " && !document.getElementById('verdict').hidden"))
        texts = d.execute_script("return kTexts")
        reason = texts["fileUnreadable"].replace("{name}", NAME)
        self.assertEqual(self.text_of("verdict"), texts["verdictFailed"].replace("{reason}", reason))
        self.assertEqual(self.text_of("status-text"), "")
        self.assertFalse(self.visible("progress-area"))
        # No protocol: lorvik INPUT OUTPUT writes none for a check that did not run.
        self.assertFalse(self.visible("result"))
        self.assertEqual(self.protocol_shown(), "")
        self.assertIsNone(d.execute_script("return document.body.dataset.lastCheck || null"))
        self.assert_accessible("after a check that could not read its file")

    def drop(self, path):
        """Drops the file on the drop zone as a real drag would: dragenter,
        dragover and drop with a DataTransfer that holds it."""
        self.driver.execute_script("""
            const [name, b64] = arguments;
            const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
            const transfer = new DataTransfer();
            transfer.items.add(new File([bytes], name));
            const zone = document.getElementById('drop-zone');
            for (const type of ['dragenter', 'dragover', 'drop'])
              zone.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
            """, path.name, base64.b64encode(path.read_bytes()).decode())

    def test_question_has_its_answers_and_a_dropped_volume_joins_the_first(self):
        d = self.driver
        folder = self.folder("question")
        data = folder / NAME
        subprocess.run([str(GEN), "--today", TODAY, "--records", "300", "--volumes", "2", "--output", str(data)],
                       check=True)
        volume_b = folder / (NAME[:-1] + "B")
        self.assertTrue(volume_b.exists())
        expected = shown(native_output(data))  # lorvik finds B beside A
        first_alone = self.folder("question-a") / NAME
        shutil.copy(data, first_alone)
        self.assertEqual(self.check([first_alone])["result"], 1223)
        self.assertTrue(self.visible("continuation"))
        # The question's answers are the words its text names, on buttons.
        texts = d.execute_script("return kTexts")
        self.assertIn(f"{texts['yesButton']} (Yes)", self.text_of("continuation-text"))
        self.assertEqual(self.text_of("yes-button"), "Ano")
        self.assertEqual(self.text_of("as-it-stands-button"), "Ne")
        # The user is taken to the question; its hidden input shows its focus on its button.
        self.assertEqual(d.execute_script("return document.activeElement.id"), "continuation-input")
        outline = d.execute_script("return getComputedStyle(document.getElementById('yes-button')).outlineStyle")
        self.assertNotEqual(outline, "none")

        d.execute_script("delete document.body.dataset.lastCheck")
        self.drop(volume_b)
        outcome = browser.wait_for_check(d)
        self.assertEqual(outcome["result"], 0)
        self.assertFalse(self.visible("continuation"))
        self.assertEqual(self.protocol_shown(), expected)
        self.assertIn(volume_b.name, self.text_of("chosen-files"))

    def test_lower_case_volumes_are_joined_and_files_left_out_are_named(self):
        generated = self.folder("lower-generated") / NAME
        subprocess.run([str(GEN), "--today", TODAY, "--records", "300", "--volumes", "2", "--output",
                        str(generated)], check=True)
        lower_a, lower_b = NAME[:-1] + "a", NAME[:-1] + "b"
        # lorvik names the volume after "a" as "B".
        native = self.folder("lower-native")
        shutil.copy(generated, native / lower_a)
        shutil.copy(generated.with_name(NAME[:-1] + "B"), native / (NAME[:-1] + "B"))
        expected = shown(native_output(native / lower_a))
        given = self.folder("lower-given")
        shutil.copy(generated, given / lower_a)
        shutil.copy(generated.with_name(NAME[:-1] + "B"), given / lower_b)
        stray = given / (NAME[:-1] + "D")  # after a gap: never joined
        shutil.copy(generated, stray)
        outcome = self.check([given / lower_b, stray, given / lower_a])
        self.assertEqual(outcome["result"], 0)
        self.assertFalse(self.visible("continuation"))
        self.assertEqual(self.protocol_shown(), expected)
        notices = self.text_of("notices")
        self.assertIn(stray.name, notices)
        self.assertNotIn(lower_b, notices)

    def test_day_of_the_check_is_the_day_it_starts_and_is_shown(self):
        d = self.driver
        browser.open_page(d, self.origin)
        data = self.folder("day") / NAME
        shutil.copy(browser.ROOT / "tests" / "data" / "golden" / "both-sections.dat", data)
        # The page stays open into the day after tomorrow.
        expected = d.execute_script("""
            const RealDate = Date;
            const shift = 2 * 86400000;
            window.Date = class extends RealDate {
              constructor(...args) { if (args.length) super(...args); else super(RealDate.now() + shift); }
              static now() { return RealDate.now() + shift; }
            };
            const later = new Date();
            const pad = (n) => String(n).padStart(2, '0');
            return [later.getFullYear(), pad(later.getMonth() + 1), pad(later.getDate())];""")
        browser.pick_files(d, [data])
        browser.wait_for_check(d)
        year, month, day = expected
        self.assertEqual(d.execute_script("return document.body.dataset.lastCheckDay"), f"{year}-{month}-{day}")
        self.assertEqual(self.text_of("check-day"), f"Den kontroly: {day}.{month}.{year}")
        self.assertTrue(self.visible("check-day"))
        browser.open_page(d, self.origin)  # the real clock again

    def test_first_view_is_accessible_and_described_and_leaves_the_engine_to_its_worker(self):
        d = self.driver
        browser.open_page(d, self.origin)
        self.assert_accessible("in the first view")
        # What a search engine shows of the page: the app's description.
        self.assertEqual(d.execute_script("return document.querySelector('meta[name=description]')?.content"),
                         d.execute_script("return kTexts.appDescription"))
        # Fetching and compiling the engine is the worker's: the page's own
        # thread, which has the page to show at load, does neither.
        WebDriverWait(d, 30).until(lambda d: d.execute_script("return document.body.dataset.engine === 'ready'"))
        self.assertEqual(d.execute_script(
            "return performance.getEntriesByType('resource').map((e) => e.name)"
            ".filter((name) => name.endsWith('.wasm'))"), [])

    def test_buttons_have_the_dialogs_access_keys_and_print_keeps_a_margin(self):
        d = self.driver
        keys = d.execute_script(
            "return Object.fromEntries([...document.querySelectorAll('[accesskey]')]"
            ".map(e => [e.id, e.accessKey]))")
        self.assertEqual({k: keys.get(k) for k in ("check-button", "cancel-button", "print-button",
                                                    "continuation-input", "as-it-stands-button")},
                         {"check-button": "k", "cancel-button": "s", "print-button": "t",
                          "continuation-input": "a", "as-it-stands-button": "n"})
        self.assertEqual(len(set(keys.values())), len(keys), "no key twice")
        # Every printed sheet has its margin: it belongs to the page box, not
        # to the first sheet's text.
        margins = d.execute_script("""
            return [...document.styleSheets].flatMap((sheet) => [...sheet.cssRules])
              .flatMap((rule) => rule instanceof CSSMediaRule ? [...rule.cssRules] : [rule])
              .filter((rule) => rule instanceof CSSPageRule)
              .map((rule) => rule.style.marginTop);""")
        self.assertTrue(margins)
        self.assertNotIn(margins[-1], ("", "0", "0px"))

    def test_files_of_many_read_pieces_alone_and_in_volumes(self):
        # Larger than the reading thread's ring of 4 pieces of 4 MiB: the
        # pieces are reused while the engine checks, the last fault lies at
        # the very end (the trailer's sums), and a second and third volume
        # each start a stream of their own.
        for volumes in (1, 3):
            with self.subTest(volumes=volumes):
                data = self.folder(f"pieces-{volumes}") / NAME
                subprocess.run([str(GEN), "--today", TODAY, "--records", "250000", "--faulty",
                                "--seed", "5", "--volumes", str(volumes), "--output", str(data)], check=True)
                given = sorted(data.parent.glob("12345678.01?"))
                self.assertEqual(len(given), volumes)
                self.assertGreater(sum(p.stat().st_size for p in given), 4 * 4 * 2**20)
                outcome = self.check(given)
                self.assertEqual(outcome["result"], 0)
                self.assertEqual(outcome["faultCount"], 4)
                self.assertEqual(self.protocol_shown(), shown(native_output(data)))

    def test_cancel_of_a_large_check_ends_it_and_the_next_check_works(self):
        folder = self.folder("large")
        data = folder / NAME
        subprocess.run([str(GEN), "--today", TODAY, "--records", "1000000", "--output", str(data)], check=True)
        self.assertGreater(data.stat().st_size, 90_000_000)
        d = self.driver
        d.execute_script("document.getElementById('check-date').value = arguments[0];"
                         "delete document.body.dataset.lastCheck;", TODAY)
        browser.pick_files(d, [data])
        # The engine checks this file in well under a second: the button is
        # pressed in the same script that sees the check running, so that the
        # check cannot end between the two, and that is asked often enough to
        # catch it running.
        WebDriverWait(d, 30, poll_frequency=0.01).until(lambda d: d.execute_script(
            "const button = document.getElementById('cancel-button');"
            "if (button.disabled || !(document.getElementById('progress').value > 0)) return false;"
            "button.click(); return true;"))
        self.assertEqual(self.text_of("status-text"), "Kontrola byla přerušena uživatelem.")
        self.assertFalse(self.visible("result"))
        self.assertIsNone(d.execute_script("return document.body.dataset.lastCheck || null"))
        self.assert_accessible("after a cancelled check")
        # A new engine takes the ended one's place.
        small = self.folder("after-cancel") / NAME
        shutil.copy(browser.ROOT / "tests" / "data" / "golden" / "deposit-payment.dat", small)
        time.sleep(0.2)
        self.assertEqual(self.check([small])["result"], 0)
        self.assertEqual(self.protocol_shown(), shown(native_output(small)))


class SlicedReadsPageTest(PageTest):
    """Every case again where the page is not isolated from other sites (no
    headers from the server, no service worker yet): the engine's worker
    reads the files by slices itself, as every browser allows; the outcomes
    must be the same."""
    isolated = False


class OfflineTest(unittest.TestCase):
    """The page as an app: after one visit it keeps every file of the site
    and opens and checks with its server gone, and a new site takes the
    place of the kept one."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="lorvik-offline-")
        self.work = pathlib.Path(self.tmp.name)
        self.site = self.work / "site"
        shutil.copytree(browser.SITE, self.site)

    def tearDown(self):
        self.tmp.cleanup()

    def wait_until_kept(self, driver):
        """Waits until the service worker controls the page and its cache
        holds the whole site; returns the cache's name."""
        def kept(d):
            return d.execute_async_script("""
                const done = arguments[arguments.length - 1];
                if (!navigator.serviceWorker.controller) { done(null); return; }
                caches.keys().then(async (keys) => {
                  if (keys.length !== 1) { done(null); return; }
                  const cache = await caches.open(keys[0]);
                  const wasm = await cache.match('lorvik-web.wasm');
                  done(wasm ? keys[0] : null);
                });""")
        return WebDriverWait(driver, 60, poll_frequency=0.3).until(kept)

    def kept_files(self, driver, cache):
        """The site's files the service worker keeps in cache, by their paths."""
        return driver.execute_async_script("""
            const [name, done] = [arguments[0], arguments[arguments.length - 1]];
            caches.open(name).then((cache) => cache.keys())
              .then((requests) => done(requests.map((r) => new URL(r.url).pathname)));""", cache)

    def check(self, driver, path):
        driver.execute_script("document.getElementById('check-date').value = arguments[0];"
                              "delete document.body.dataset.lastCheck;", TODAY)
        browser.pick_files(driver, [path])
        outcome = browser.wait_for_check(driver)
        self.assertEqual(accessibility_violations(driver), [], "axe-core after a check")
        return outcome, driver.execute_script("return document.getElementById('protocol').textContent")

    def test_after_one_visit_the_page_checks_with_its_server_gone(self):
        data = self.work / NAME
        subprocess.run([str(GEN), "--today", TODAY, "--records", "40", "--faulty=account",
                        "--seed", "3", "--output", str(data)], check=True)
        expected = shown(native_output(data))
        with browser.chromium() as driver:
            # A server that sends no isolation headers: the kept page has them
            # from its service worker, and so reads with a thread of its own.
            with browser.serve_site(self.site, isolated=False) as (origin, _server):
                browser.open_page(driver, origin)
                manifest = driver.execute_script(
                    "return fetch('lorvik.webmanifest').then((r) => r.json())")
                self.assertEqual(manifest["lang"], "cs")
                self.assertEqual(manifest["description"], driver.execute_script("return kTexts.appDescription"))
                self.assertTrue(manifest["file_handlers"][0]["accept"])
                for icon in manifest["icons"]:
                    self.assertTrue((self.site / icon["src"]).is_file(), icon["src"])
                cache = self.wait_until_kept(driver)
                # Every file of the site is kept (every module of the page
                # among them), whether this visit needed it or not.
                site = sorted("/" + p.relative_to(self.site).as_posix() for p in self.site.rglob("*")
                              if p.is_file() and p.name != "service-worker.js")
                self.assertEqual(sorted(set(self.kept_files(driver, cache)) - {"/"}), site)
                online = self.check(driver, data)
                self.assertEqual(online[1], expected)
            # The server is gone: the page comes from what was kept.
            driver.get(origin + "/index.html")
            WebDriverWait(driver, 30).until(lambda d: d.execute_script(
                "return document.readyState === 'complete' && typeof kTexts === 'object'"))
            self.assertEqual(driver.title, driver.execute_script("return kTexts.pageTitle"))
            self.assertEqual(accessibility_violations(driver), [], "axe-core in the first view without a network")
            offline = self.check(driver, data)
            self.assertEqual(offline[1], expected)
            self.assertTrue(driver.execute_script("return crossOriginIsolated"))
            self.assertTrue(offline[0]["readAhead"])
            self.assertEqual((offline[0]["result"], offline[0]["faultCount"]),
                             (online[0]["result"], online[0]["faultCount"]))
            self.assertEqual(browser.console_errors(driver), [])

    def test_a_new_site_replaces_the_kept_one(self):
        with browser.chromium() as driver, browser.serve_site(self.site) as (origin, _server):
            browser.open_page(driver, origin)
            old = self.wait_until_kept(driver)
            # A new build: another engine and so another service worker.
            (self.site / "lorvik-web.wasm").write_bytes((self.site / "lorvik-web.wasm").read_bytes() + b"\0")
            worker = self.site / "service-worker.js"
            worker.write_text(worker.read_text().replace(old[len("lorvik-"):], "0123456789abcdef"))
            driver.get(origin + "/index.html")
            WebDriverWait(driver, 30).until(lambda d: self.wait_until_kept(d) == "lorvik-0123456789abcdef")
            # The page says in its words that its engine (here a broken one) cannot be loaded.
            WebDriverWait(driver, 30).until(lambda d: d.execute_script(
                "return document.getElementById('notices').textContent.includes(kTexts.engineFailed)"))
            kept = driver.execute_async_script("""
                const done = arguments[arguments.length - 1];
                caches.open('lorvik-0123456789abcdef').then((c) => c.match('lorvik-web.wasm'))
                  .then((r) => r.arrayBuffer()).then((b) => done(b.byteLength));""")
            self.assertEqual(kept, (self.site / "lorvik-web.wasm").stat().st_size)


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
