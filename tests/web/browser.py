"""Headless Chromium driven by Selenium (Debian's chromium, chromium-driver
and python3-selenium), for the page's tests and its benchmark.

The page is served from build-web/site/ on 127.0.0.1 by a server of our own
that records every request; Chromium is started so that it resolves no host
but 127.0.0.1, and its network log is read, so that a request that would
leave the origin shows."""

import contextlib
import functools
import io
import http.server
import json
import os
import pathlib
import tempfile
import threading

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

ROOT = pathlib.Path(__file__).resolve().parents[2]
# The site the tests serve; LORVIK_SITE names another (an older build, say).
SITE = pathlib.Path(os.environ.get("LORVIK_SITE", ROOT / "build-web" / "site"))
# axe-core, the accessibility audit, from npm at the version that
# tests/web/package-lock.json pins (tools/install-deps.sh runs npm ci there).
AXE = ROOT / "tests" / "web" / "node_modules" / "axe-core" / "axe.min.js"


class _Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".mjs": "text/javascript",
    }

    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        self.server.requests.append(self.path)

    def send_head(self):
        # A server that keeps the page's service worker out serves in its
        # place one that handles no request: nothing gains the headers below.
        if not self.server.service_worker and self.path.split("?")[0].endswith("/service-worker.js"):
            body = b"'use strict';\n"
            self.send_response(200)
            self.send_header("Content-Type", "text/javascript")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            return io.BytesIO(body)
        return super().send_head()

    def end_headers(self):
        # As docs/web.md asks a server to: the page isolated from other
        # sites, so that its engine's worker may share memory with a reader.
        if self.server.isolated:
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()


@contextlib.contextmanager
def serve_site(site=SITE, isolated=True, service_worker=True):
    """Serves the folder on 127.0.0.1 at a free port; yields (origin, server).
    isolated=False leaves out the cross-origin isolation headers, as a plain
    static server would; service_worker=False serves a service worker that
    handles nothing in place of the page's (which adds those headers)."""
    handler = functools.partial(_Handler, directory=str(site))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.requests = []
    server.isolated = isolated
    server.service_worker = service_worker
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield f"http://127.0.0.1:{server.server_address[1]}", server
    finally:
        server.shutdown()
        server.server_close()


@contextlib.contextmanager
def chromium(download_dir=None, width=1280, height=1000):
    profile = tempfile.TemporaryDirectory(prefix="lorvik-chromium-")
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in (
        "--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
        "--disable-background-networking", "--disable-component-update", "--disable-sync",
        "--disable-dev-shm-usage", f"--window-size={width},{height}", f"--user-data-dir={profile.name}",
        # Nothing but the page's own server can be reached.
        "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
    ):
        options.add_argument(flag)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    try:
        if download_dir is not None:
            driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                   {"behavior": "allow", "downloadPath": str(download_dir)})
        yield driver
    finally:
        driver.quit()
        profile.cleanup()


def requested_urls(driver):
    """The URLs of every request the page made since the last call."""
    urls = []
    for entry in driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        if message.get("method") == "Network.requestWillBeSent":
            urls.append(message["params"]["request"]["url"])
    return urls


def console_errors(driver):
    return [e for e in driver.get_log("browser") if e.get("level") == "SEVERE"]


def open_page(driver, origin):
    driver.get(origin + "/index.html")
    # The engine is ready when the check button can be pressed once files are
    # given; until then the page keeps them waiting.
    WebDriverWait(driver, 30).until(
        lambda d: d.execute_script("return document.readyState") == "complete")


def pick_files(driver, paths):
    driver.find_element(By.ID, "file-input").send_keys("\n".join(str(p) for p in paths))


def wait_for_check(driver, timeout=120):
    """Waits until a check ended; returns what the page noted of it."""
    def ended(d):
        state = d.execute_script("return document.body.dataset.lastCheck || null")
        running = d.execute_script("return !document.getElementById('cancel-button').disabled")
        return json.loads(state) if state and not running else None
    return WebDriverWait(driver, timeout).until(ended)


def accessibility_violations(driver):
    """axe-core's audit of the page as it is now, with all its rules but the
    experimental ones: one text per violation, naming its rule, its impact
    and the elements it found."""
    if not AXE.is_file():
        raise FileNotFoundError(f"{AXE} is missing: run tools/install-deps.sh (npm ci in tests/web)")
    # Put into the page by the driver, past the page's own policy, which
    # lets no script in but the site's.
    if not driver.execute_script("return typeof window.axe === 'object'"):
        driver.execute_script(AXE.read_text(encoding="utf-8"))
    return driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        axe.run(document, { resultTypes: ['violations'] })
          .then((result) => done(result.violations.map((v) =>
            `${v.id} (${v.impact}): ${v.help}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`)))
          .catch((error) => done([`axe-core failed: ${error}`]));""")
