#!/bin/sh
# Runs the Win32 host layer's test program under Wine, in a Wine prefix of this run's own
# temporary folder: once on a 96 DPI monitor (every case), once on a 144 DPI one (the window
# cases). Needs an X display (the test runs it under xvfb-run). Exit code 77 (skipped) when
# Wine is not installed.
#   run_win32_host_tests.sh <win32_host_tests.exe>
set -eu

program=$1
if ! command -v wine >/dev/null 2>&1 || ! command -v wineserver >/dev/null 2>&1; then
  echo "Wine is not installed (scripts/setup installs it): the Win32 host layer is not run"
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/kova-win32-host.XXXXXX")
export WINEPREFIX="$work/prefix"
# No prompts for the .NET and HTML engines a new prefix would offer to install, no debug
# output.
export WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

if ! wineboot -i >"$work/wineboot.log" 2>&1 || ! wineserver -w; then
  echo "Creating the Wine prefix failed:"
  cat "$work/wineboot.log"
  exit 1
fi

status=0
run() {
  wine "$program" "$@" && return 0
  code=$?
  echo "$(basename "$program") $* ended with code $code"
  status=1
}

echo "-- at 96 DPI"
run --dpi 96

# Wine takes the monitor's DPI from this setting when its server starts.
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >"$work/reg.log" 2>&1 || {
  echo "Setting the DPI to 144 failed with code $?:"
  cat "$work/reg.log"
  exit 1
}
wineserver -w || { echo "wineserver -w failed with code $?"; exit 1; }
echo "-- at 144 DPI"
run --dpi 144 window

exit $status
