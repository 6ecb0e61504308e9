#!/usr/bin/env bash
# Runs the print test of lorvik.exe's dialog (tests/windows/PrintTest.cpp)
# against a CUPS server of its own, so that it needs no printing system of
# the machine and no service manager:
#
# - cupsd with its configuration, spool and logs in a temporary folder,
#   listening on a socket there only, and one queue "LorvikPDF" of the
#   cups-pdf backend, the server's default printer;
# - the cups-pdf backend reads its settings from /etc/cups only; a queue
#   whose device is cups-pdf:/NAME reads /etc/cups/cups-pdf-NAME.conf, so the
#   test writes one such file for its own NAME, which sends the PDF files
#   into the temporary folder, and removes it at the end;
# - CUPS_SERVER names the socket to libcups, and so to Wine, which finds the
#   queue through libcups and makes it its default printer; the test finds
#   the PDF files in LORVIK_PRINT_DIR.
#
# Everything it started is stopped at the end, and the folder and the
# settings file are removed. cupsd runs the cups-pdf backend as root only
# when it runs as root itself: as another user the test is skipped (77).
#
#   print_test.sh WINE TEST.exe [GoogleTest arguments]
set -euo pipefail

if [ "$#" -lt 2 ]; then
  echo "usage: $0 WINE TEST.exe [arguments]" >&2
  exit 2
fi
wine=$1
test_exe=$2
shift 2

if [ "$(id -u)" -ne 0 ]; then
  echo "print test skipped: cupsd must run as root for the cups-pdf backend" >&2
  exit 77
fi
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
for need in /usr/sbin/cupsd /usr/sbin/lpadmin /usr/bin/lpstat /usr/lib/cups/backend/cups-pdf "$ppd" \
  /usr/bin/pdftotext /usr/bin/pdfinfo; do
  if [ ! -e "$need" ]; then
    echo "print test: $need is missing (bash tools/install-deps.sh installs it)" >&2
    exit 1
  fi
done

work=$(mktemp -d /tmp/lorvik-print.XXXXXX)
instance=lorvik-print-${work##*.}
backend_conf=/etc/cups/cups-pdf-$instance.conf
cupsd_pid=""

stop_cupsd() {
  [ -n "$cupsd_pid" ] || return 0
  kill "$cupsd_pid" 2>/dev/null || true
  for _ in $(seq 100); do
    kill -0 "$cupsd_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$cupsd_pid" 2>/dev/null || true
  wait "$cupsd_pid" 2>/dev/null || true
  cupsd_pid=""
}
cleanup() {
  stop_cupsd
  rm -f "$backend_conf"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# The filters run as the user lp, who must reach the spool inside.
chmod 755 "$work"
mkdir -p "$work"/{etc/ppd,spool,tmp,cache,state,log,pdf,backend-spool}
socket=$work/cups.sock

cat >"$work/etc/cupsd.conf" <<EOF
Listen $socket
LogLevel info
WebInterface No
Browsing No
DefaultAuthType None
<Location />
  Order deny,allow
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
cat >"$work/etc/cups-files.conf" <<EOF
ServerRoot $work/etc
RequestRoot $work/spool
TempDir $work/tmp
CacheDir $work/cache
StateDir $work/state
ErrorLog $work/log/error_log
AccessLog $work/log/access_log
PageLog $work/log/page_log
Printcap $work/printcap
ServerBin /usr/lib/cups
DataDir /usr/share/cups
User lp
Group lp
SystemGroup root
EOF
# Label 1: each job's file carries its job number, so that two jobs with the
# same title make two files.
cat >"$backend_conf" <<EOF
Out $work/pdf
Spool $work/backend-spool
AnonDirName $work/pdf
Log $work/log
Label 1
EOF

# Should the script itself be killed, cupsd still ends soon after the test's
# time limit.
timeout 330 /usr/sbin/cupsd -f -c "$work/etc/cupsd.conf" -s "$work/etc/cups-files.conf" \
  </dev/null >"$work/log/cupsd.out" 2>&1 &
cupsd_pid=$!
export CUPS_SERVER=$socket
unset PRINTER LPDEST
# Right after its start cupsd may still turn a client away ("Bad file
# descriptor") while it finishes loading: it is waited for (lpstat -r says
# whether it runs, but exits 0 either way), and each step is tried again for
# up to ten seconds.
for _ in $(seq 100); do
  if [ "$(timeout 5 lpstat -r 2>/dev/null)" = "scheduler is running" ]; then break; fi
  sleep 0.1
done
retry() {
  for _ in $(seq 40); do
    if timeout 10 "$@" >"$work/log/step.out" 2>&1; then return 0; fi
    kill -0 "$cupsd_pid" 2>/dev/null || break
    sleep 0.25
  done
  echo "print test: $* failed:" >&2
  cat "$work/log/step.out" "$work/log/cupsd.out" >&2
  grep -v '^D ' "$work/log/error_log" >&2 2>/dev/null || true
  exit 1
}
retry lpadmin -p LorvikPDF -v "cups-pdf:/$instance" -P "$ppd" -E
retry lpadmin -d LorvikPDF
retry lpstat -p LorvikPDF

export LORVIK_PRINT_DIR=$work/pdf
status=0
timeout 280 "$wine" "$test_exe" "$@" || status=$?
if [ "$status" -ne 0 ]; then
  echo "--- the test's CUPS log" >&2
  grep -v '^D ' "$work/log/error_log" >&2 2>/dev/null || true
  cat "$work/log"/cups-pdf*_log >&2 2>/dev/null || true
fi
exit "$status"
