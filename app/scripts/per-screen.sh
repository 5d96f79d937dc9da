# Shared by the per-screen scripts (run-signin, run-map, run-detail, run-addplace, run-members,
# run-account): sourced with `name` set to the folder under out/ they write. It reads the options
# they all take, starts a fresh reference server for them and offers `phone`, which runs one
# script on a fresh phone with its console kept in a log (printed only when the script fails).
#   --screen <w>x<h>    the phone's screen in points (default the host's own, 320x568)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${FISHMAP_BUILD:-$root/build}
scripts=$root/app/scripts
screen_options=()
while [ $# -gt 0 ]; do
  case $1 in
    --screen) [ $# -ge 2 ] || { echo "--screen needs <w>x<h>" >&2; exit 2; }; screen_options=(--screen "$2"); shift 2 ;;
    *) echo "unknown option $1 (only --screen <w>x<h>)" >&2; exit 2 ;;
  esac
done
out=$root/out/$name
rm -rf "$out" && mkdir -p "$out/shots"

coproc SERVER { exec "$build/server/fishmap-server" --port 0 --data "$out/server-data" 2>"$out/server.log"; }
trap 'kill "$SERVER_PID" 2>/dev/null || true' EXIT
read -r first <&"${SERVER[0]}" || { echo "the server did not start; see $out/server.log" >&2; exit 1; }
server=http://${first#listening on }

# phone <script name> [<phone folder name>]: app/scripts/<script>.fms on a fresh phone, from the
# repository root (scripts name their photos from there).
phone() {
  local script=$1 home=${2:-$1}
  (cd "$root" && "$build/app/fishmap" --clock manual --server "$server" --home "$out/phone-$home" \
    --shots "$out/shots" "${screen_options[@]}" --script "$scripts/$script.fms") >"$out/$home.log" 2>&1 ||
    { cat "$out/$home.log" >&2; echo "$script.fms failed; its console is above and in $out/$home.log" >&2; return 1; }
}
