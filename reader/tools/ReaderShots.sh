#!/usr/bin/env bash
# Pictures of the running reader on a virtual screen, for looking at by eye:
#   reader-scale2.png   the reader at a device pixel ratio of 2 with a book open
#   corrupt-zip.png     start-up with a corrupt archive: its message in front
#   single-page.png     single-page mode with the control bar hidden
#   resized.png         the book laid out again after the window was sized to 1600 x 1000
#   settings-dialog.png the settings dialog, opened with the control bar's Settings button
# Usage: reader/tools/ReaderShots.sh [build folder]   (pictures go to <build>/artefacts)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build}")
out="$build/artefacts"
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A plain book of a few chapters.
book="$work/Harbour.txt"
for c in 1 2 3; do
  printf 'CHAPTER %s\r\n\r\n' "$c"
  for p in $(seq 1 12); do
    printf 'The lamp burned low while the reader turned one more page of the old story, and outside the rain kept falling on the quiet harbour. Paragraph %s of chapter %s goes on a little longer, so that the lines fill the page.\r\n\r\n' "$p" "$c"
  done
done > "$book"
printf 'PK\003\004 this is no archive at all' > "$work/broken.zip"

# Starts the reader with one argument on a fresh virtual screen, waits, runs
# the shell command in SHOT_ACTION (if any) and waits again, and saves the
# whole screen. SHOT_SETTINGS, when set, is the reader's settings file.
shot() {
  local picture=$1 wait=$2 argument=$3
  shift 3
  mkdir -p "$work/home-$picture"
  # The update check's first-run question would cover the pictures: answered No beforehand.
  printf '%b' 'ASKEDABOUTAUTOUPDATES,-1\r\nDISABLEAUTOUPDATECHECK,-1\r\n'"${SHOT_SETTINGS:-}" > "$work/home-$picture/Quirelle.ini"
  env QUIRELLE_HOME="$work/home-$picture" "$@" xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
    "$0" "$1" & pid=$!
    sleep "$2"
    if [ -n "$4" ]; then eval "$4"; sleep "$2"; fi
    xwd -root -silent | convert xwd:- png:"$3"
    kill $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true' "$build/bin/Quirelle" "$argument" "$wait" "$out/$picture" "${SHOT_ACTION:-}"
  echo "wrote $out/$picture"
}

shot reader-scale2.png 8 "$book" QT_SCALE_FACTOR=2
shot corrupt-zip.png 5 "$work/broken.zip"
SHOT_SETTINGS='SINGLEPAGEMODE,-1\r\nBARHIDDEN,-1\r\nSINGLEWINWIDTH,7000\r\nSINGLEWINHEIGHT,9000\r\n' \
  shot single-page.png 6 "$book"
SHOT_ACTION='xdotool search --onlyvisible --class Quirelle windowsize %@ 1600 1000' shot resized.png 6 "$book"
# The Settings button sits 21 to 97 pixels from the bar's left edge, 28 pixels
# above the window's bottom edge. Without a window manager a modal dialog that
# lies wholly inside the reader stays undrawn, so it is moved to overlap the
# reader's right edge.
SHOT_ACTION='w=$(xdotool search --onlyvisible --class Quirelle | head -1)
  eval $(xdotool getwindowgeometry --shell $w)
  xdotool mousemove --window $w 59 $((HEIGHT - 28)) click 1; sleep 2
  d=$(xdotool search --onlyvisible --name "^Settings$" | head -1)
  xdotool windowmove $d $((X + WIDTH - 280)) $((Y + 60))' shot settings-dialog.png 6 "$book"
