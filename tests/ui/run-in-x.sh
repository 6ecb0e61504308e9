#!/bin/sh
# Runs a test program in a private X server (Xvfb) with a window manager
# (openbox), as the dialog runs on a desktop: the window manager activates
# windows and moves the keyboard focus, which Qt's offscreen platform does not.
# Exits 77 (a skipped test) when xvfb-run, openbox, xdotool or xprop is missing.
for tool in xvfb-run openbox xdotool xprop; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "run-in-x.sh: $tool is not installed (tools/install-deps.sh installs it)" >&2
    exit 77
  fi
done

# Two tests that start at once may both pick the same free display number
# (xvfb-run looks for one without taking it), and the window manager then
# fails on the other's server; such a start is made again, on a new server,
# before the test program has run (exit 75 says so).
attempt=1
while :; do
  xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24 -dpi 96" sh -c '
    openbox >/dev/null 2>&1 &
    wm=$!
    # The window manager is ready once it has announced itself on the root window.
    tries=0
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
      tries=$((tries + 1))
      if [ "$tries" -gt 100 ] || ! kill -0 "$wm" 2>/dev/null; then
        echo "run-in-x.sh: openbox did not start" >&2
        kill "$wm" 2>/dev/null
        exit 75
      fi
      sleep 0.1
    done
    "$@"
    rc=$?
    kill "$wm" 2>/dev/null
    exit "$rc"
  ' run-in-x "$@"
  rc=$?
  if [ "$rc" -ne 75 ] || [ "$attempt" -ge 3 ]; then exit "$rc"; fi
  attempt=$((attempt + 1))
  sleep 1
done
