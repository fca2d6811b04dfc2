#!/usr/bin/env bash
# The reader as a user meets it, beside a peer in the same run: starts the
# real build/bin/Quirelle and the peer under a virtual display with a window
# manager, on the same generated plain-text books, the two programs taking
# turns, and prints for each case the medians of the runs and the ratio
# Quirelle / peer:
#   text   exec to ink in the window (the page of text, or the welcome page
#          of an empty start), ms; the same event for both programs
#   cpu    processor time (user + system) once the process is idle, ms
#   rest   resident memory once idle, MB;  peak  its peak (VmHWM), MB
#   load   Quirelle only: from the load's start to its page on screen, as
#          its log says, ms
#   paired the median of the two programs' ratios round by round (text and
#          CPU): each round's runs share the machine's state of the moment
# Cases: an empty start (window shown), each book opened for the first time
# (a fresh data folder, page 1), and reopened where it was left (ten pages
# on, left with the program's own quit key).
# The peer is FBReader, or, with PEER set to another build's Quirelle
# program, that build (to compare two builds of the reader).
# Quirelle runs with QUIRELLE_HOME set to a fresh data folder whose settings
# already answer the weekly-update question; FBReader with HOME set to a
# folder of its own. Both run on a session bus, as in a desktop session (a
# private one unless the caller has one). Installs nothing: it names what is
# missing and stops. Ends by itself.
# Arguments: runs per case (9), then book sizes in MB (0.005 3 48).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${QUIRELLE_BUILD_DIR:-build}
quirelle="$root/$build/bin/Quirelle"
peer=${PEER:-FBReader}
runs=${1:-9}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(0.005 3 48)

[ -x "$quirelle" ] || { echo "build Quirelle first (scripts/build)" >&2; exit 1; }
peer_is_quirelle=0
[ "$(basename "$peer")" = Quirelle ] && peer_is_quirelle=1
missing=()
command -v "$peer" >/dev/null || missing+=("$peer")
for tool in openbox xdotool Xvfb dbus-daemon g++; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
[ -f /usr/include/X11/Xlib.h ] || missing+=("the X11 headers (libx11-dev)")
if [ ${#missing[@]} -gt 0 ]; then
  echo "missing for this benchmark: ${missing[*]}" >&2
  exit 1
fi
peer_name=FBReader
[ "$peer_is_quirelle" = 1 ] && peer_name="peer Quirelle"

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
app_pid=""
bus_pid=""
cleanup() {
  [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
  [ -z "$bus_pid" ] || kill "$bus_pid" 2>/dev/null || true
  [ -z "$wm_pid" ] || kill "$wm_pid" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

tool="$work/peer_reader_tool"
g++ -O2 -std=c++20 -I"$root" -o "$tool" "$root/bench/tools/peer_reader_tool.cpp" -lX11

# A display of our own, with a window manager as a desktop has.
display=""
for n in $(seq 90 130); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
    display=":$n"
    break
  fi
done
[ -n "$display" ] || { echo "no free display number" >&2; exit 1; }
Xvfb "$display" -screen 0 1600x1000x24 -br -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
wm_pid=$!
sleep 1

# A desktop session has a session bus: without one, a program that looks for
# it (Qt's accessibility bridge does) spends its time trying to start one.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
  bus_pid=$(sed -n 2p <<<"$bus")
  export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus")
fi

now_ns() { date +%s%N; }

# The window of a process, once it is on the screen.
window_of() {
  local w=""
  for _ in $(seq 100); do
    w=$(xdotool search --pid "$1" --onlyvisible 2>/dev/null | tail -n 1 || true)
    [ -n "$w" ] && break
    sleep 0.1
  done
  echo "$w"
}

# Turns ten pages on and quits with the program's own key, so that it
# stores where it was left.
leave() { # pid pagekey quitkeys...
  local pid=$1 key=$2
  shift 2
  local w
  w=$(window_of "$pid")
  if [ -n "$w" ]; then
    xdotool windowfocus --sync "$w" >/dev/null 2>&1 || true
    for _ in $(seq 10); do xdotool key --window "$w" "$key"; sleep 0.05; done
    sleep 0.5
    xdotool windowfocus --sync "$w" key "$@" >/dev/null 2>&1 || true
  fi
  for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    echo "  (pid $pid did not quit by its key)" >&2
  fi
  wait "$pid" 2>/dev/null || true
  app_pid=""
}

stop() {
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
  app_pid=""
}

# One run: prints "text_ms cpu_ms rest_kb peak_kb load_ms". $1 = q or p (the peer), $2 = home,
# $3 = what to do after measuring (leave or stop), $4 = book or "".
run_one() {
  local who=$1 home=$2 after=$3 book=${4:-}
  local start seen pid figures program=$quirelle
  [ "$who" = p ] && program=$peer
  start=$(now_ns)
  if [ "$who" = q ] || [ "$peer_is_quirelle" = 1 ]; then
    rm -f "$home/log.txt"
    # The desktop entry each build registers for itself lies in the run's own
    # folder: two builds taking turns do not rewrite one shared entry.
    QUIRELLE_HOME="$home" XDG_DATA_HOME="$home/xdg-data" "$program" ${book:+"$book"} >/dev/null 2>&1 &
  else
    (cd "$home" && HOME="$home" exec "$program" ${book:+"$book"} >/dev/null 2>&1) &
  fi
  pid=$!
  app_pid=$pid
  seen=$("$tool" ink "$pid" 60000)
  figures=$("$tool" idle "$pid" 60000)
  # Quirelle's own figure: from the load's start to its page on screen.
  local inside="-"
  if { [ "$who" = q ] || [ "$peer_is_quirelle" = 1 ]; } && [ -n "$book" ]; then
    inside=$(sed -n 's/.*Reading page on screen after \([0-9.]*\) ms.*/\1/p' "$home/log.txt" | head -n 1)
    [ -n "$inside" ] || inside="-"
  fi
  if [ "$after" = leave ]; then
    if [ "$who" = q ] || [ "$peer_is_quirelle" = 1 ]; then leave "$pid" Next q; else leave "$pid" Next alt+F4; fi
  else
    stop "$pid"
  fi
  if [ "$seen" = "-" ]; then
    echo "- $figures $inside"
  else
    echo "$(( (seen - start) / 1000000 )) $figures $inside"
  fi
}

# A fresh data folder for each program: Quirelle's settings answer the
# weekly-update question (asked, and no automatic check); FBReader has been
# started once without a book, as after its installation.
fresh_q() {
  local home
  home=$(mktemp -d "$work/q.XXXX")
  printf 'ASKEDABOUTAUTOUPDATES,-1\r\nDISABLEAUTOUPDATECHECK,-1\r\n' >"$home/Quirelle.ini"
  echo "$home"
}
fb_template="$work/fbtemplate"
mkdir -p "$fb_template"
[ "$peer_is_quirelle" = 1 ] || run_one p "$fb_template" stop >/dev/null
fresh_p() {
  if [ "$peer_is_quirelle" = 1 ]; then
    fresh_q
    return
  fi
  local home
  home=$(mktemp -d "$work/f.XXXX")
  cp -a "$fb_template/." "$home/"
  echo "$home"
}

median() { tr ' ' '\n' | awk '$1 != "" && $1 != "-"' | sort -n | awk '{a[NR]=$1} END {if (NR==0) print "-"; else print a[int((NR+1)/2)]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a=="-" || b=="-" || b==0) print "-"; else printf "%.2f", a/b }'; }
mb() { awk -v k="$1" 'BEGIN { if (k=="-") print "-"; else printf "%.0f", k/1024 }'; }
# The median of the ratios of two lists run by run: the two programs' runs of
# one round share the machine's state of the moment, which the medians of
# each program alone do not.
paired() { # list_a list_b
  awk -v a="$1" -v b="$2" 'BEGIN {
    n = split(a, x, " "); split(b, y, " "); m = 0
    for (i = 1; i <= n; i++) if (x[i] != "-" && y[i] != "-" && y[i] > 0) r[++m] = x[i] / y[i]
    if (m == 0) { print "-"; exit }
    for (i = 2; i <= m; i++) { v = r[i]; for (j = i - 1; j >= 1 && r[j] > v; j--) r[j + 1] = r[j]; r[j + 1] = v }
    printf "%.2f", r[int((m + 1) / 2)] }'
}

printf '%-22s | %-37s | %-28s | %-23s | %s\n' "case (medians of $runs)" "Quirelle text cpu rest peak load" "$peer_name text cpu rest peak" "ratio text cpu rest peak" "paired text cpu"

declare -A col
report() { # name
  local name=$1
  local qt qc qr qp ql ft fc fr fp
  qt=$(echo "${col[q.t]}" | median); qc=$(echo "${col[q.c]}" | median)
  qr=$(echo "${col[q.r]}" | median); qp=$(echo "${col[q.p]}" | median)
  ql=$(echo "${col[q.l]}" | median)
  ft=$(echo "${col[p.t]}" | median); fc=$(echo "${col[p.c]}" | median)
  fr=$(echo "${col[p.r]}" | median); fp=$(echo "${col[p.p]}" | median)
  printf '%-22s | %6s ms %6s ms %4s %4s MB %6s ms | %6s ms %6s ms %4s %4s MB | %5s %5s %5s %5s | %5s %5s\n' "$name" \
    "$qt" "$qc" "$(mb "$qr")" "$(mb "$qp")" "$ql" "$ft" "$fc" "$(mb "$fr")" "$(mb "$fp")" \
    "$(ratio "$qt" "$ft")" "$(ratio "$qc" "$fc")" "$(ratio "$qr" "$fr")" "$(ratio "$qp" "$fp")" \
    "$(paired "${col[q.t]}" "${col[p.t]}")" "$(paired "${col[q.c]}" "${col[p.c]}")"
}
add() { # who figures
  local who=$1 t c r p l
  read -r t c r p l <<<"$2"
  col[$who.t]+=" $t"; col[$who.c]+=" $c"; col[$who.r]+=" $r"; col[$who.p]+=" $p"; col[$who.l]+=" $l"
}
clear_cols() { col=([q.t]="" [q.c]="" [q.r]="" [q.p]="" [q.l]="" [p.t]="" [p.c]="" [p.r]="" [p.p]="" [p.l]=""); }

# The empty start.
clear_cols
for r in $(seq "$runs"); do
  order=(q p)
  [ $((r % 2)) -eq 0 ] && order=(p q)
  for who in "${order[@]}"; do
    if [ "$who" = q ]; then home=$(fresh_q); else home=$(fresh_p); fi
    add "$who" "$(run_one "$who" "$home" stop)"
  done
done
report "empty start"

for size in "${sizes[@]}"; do
  book="$work/Book${size}MB.txt"
  "$tool" book "$size" "$book"
  clear_cols
  # First opens, each followed by its reopen in the same data folder; the
  # two programs take turns.
  rq=""; rp=""
  for r in $(seq "$runs"); do
    order=(q p)
    [ $((r % 2)) -eq 0 ] && order=(p q)
    for who in "${order[@]}"; do
      if [ "$who" = q ]; then home=$(fresh_q); else home=$(fresh_p); fi
      add "$who" "$(run_one "$who" "$home" leave "$book")"
      if [ "$who" = q ]; then rq+="$home "; else rp+="$home "; fi
    done
  done
  report "$size MB first open"
  clear_cols
  read -r -a qhomes <<<"$rq"
  read -r -a phomes <<<"$rp"
  for r in $(seq "$runs"); do
    order=(q p)
    [ $((r % 2)) -eq 0 ] && order=(p q)
    for who in "${order[@]}"; do
      if [ "$who" = q ]; then home=${qhomes[$((r - 1))]}; else home=${phomes[$((r - 1))]}; fi
      add "$who" "$(run_one "$who" "$home" stop "$book")"
    done
  done
  report "$size MB reopened"
  rm -f "$book"
done
