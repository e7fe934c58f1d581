#!/usr/bin/env bash
# The demo's page, run in its work directory after the decks were written (and
# simulated): beside the decks, a drawing of every circuit of DATA (decks/drawings),
# a plot of every simulated check (decks/plots: the curve the check reads, from
# ngspice's raw file, with the expected value marked; needs gnuplot) and
# decks/index.html, which shows each circuit's drawing, its decks and its plots.
# Usage: demo_page.sh TOP BIN   Exit status 1 when a drawing or a plot fails.
set -uo pipefail
top=$1
bin=$2
table="$top/examples/examples.txt"
failed=0
fail() { echo "FAILED: $*"; failed=1; }
html() { sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g' -e 's/"/\&quot;/g'; }

mkdir -p decks/drawings decks/plots
for cir in DATA/*.CIR; do
  name=$(basename "$cir" .CIR)
  "$bin/qlxtool" draw "$cir" -o "decks/drawings/$name.svg" || fail "qlxtool draw $cir"
done
echo "drawings: $(cd decks/drawings && ls | tr '\n' ' ')"

plotting=1
if ! command -v gnuplot >/dev/null 2>&1; then
  echo "gnuplot is not installed: no plots"
  plotting=0
fi

# One plot per check and dialect, numbered by the check's line in the table.
: >decks/plots/index.txt
line=0
while read -r name from letters plot variable measure at expect within what; do
  line=$((line + 1))
  case "$name" in ''|'#'*) continue ;; esac
  [ "$plot" != "-" ] && [ $plotting -eq 1 ] || continue
  for folder in spice pspice ngspice; do
    raw="sim/$folder-$name.raw"
    [ -s "$raw" ] || continue
    png="decks/plots/$name-$folder-$line.png"
    data="sim/$folder-$name-$line.dat"
    real=(); [ "$measure" = real ] && real=(real)
    "$bin/rawprobe" "$raw" "$plot" "$variable" table "${real[@]}" >"$data" || { fail "rawprobe table $raw"; continue; }
    logscale=""
    case "$plot" in
      ac) logscale="set logscale x"; scale="frequency, Hz" ;;
      transient) scale="time, s" ;;
      *) scale="swept source, V" ;;
    esac
    case "$measure" in
      corner) mark="set arrow from $expect, graph 0 to $expect, graph 1 nohead lc rgb '#c01c28' dt 2" ;;
      at|real) mark="set arrow from graph 0, first $expect to graph 1, first $expect nohead lc rgb '#c01c28' dt 2
set object circle at $at,$expect size screen 0.01 fc rgb '#c01c28' fs solid" ;;
      *) mark="set arrow from graph 0, first $expect to graph 1, first $expect nohead lc rgb '#c01c28' dt 2" ;;
    esac
    gnuplot <<GNUPLOT 2>"$data.log" || fail "gnuplot $png (see $data.log)"
set terminal png size 720,420
set output '$png'
set title "$name ($folder): $what, expected $expect +- $within"
set xlabel "$scale"
set ylabel "$variable"
set grid
$logscale
$mark
plot '$data' using 1:2 with lines lw 2 lc rgb '#1a5fb4' title '$variable'
GNUPLOT
    [ -s "$png" ] || fail "$png is empty"
    echo "$name $folder $png $what" >>decks/plots/index.txt
  done
done <"$table"
[ $plotting -eq 1 ] && echo "plots: $(wc -l <decks/plots/index.txt)"

# The page: one section per circuit of the table, in its order.
{
  echo '<!DOCTYPE html>'
  echo '<html lang="en"><head><meta charset="utf-8"><title>QLX demo: circuits, decks and results</title>'
  echo '<style>body{font-family:sans-serif;margin:2em}img.drawing{max-width:100%;border:1px solid #ccc}'
  echo 'pre{background:#f6f6f6;padding:0.5em;overflow-x:auto}section{margin-bottom:3em}</style></head><body>'
  echo '<h1>QLX demo: circuits, decks and results</h1>'
  for name in $(awk '!/^#/ && NF { if (!seen[$1]++) print $1 }' "$table"); do
    echo "<section id=\"$name\"><h2>$name</h2>"
    what=$(awk -v n="$name" '$1 == n { $1 = $2 = $3 = $4 = $5 = $6 = $7 = $8 = $9 = ""; sub(/^ +/, ""); print; exit }' "$table" | html)
    echo "<p>$what</p>"
    if [ -f "decks/drawings/$name.svg" ]; then
      echo "<p><img class=\"drawing\" src=\"drawings/$name.svg\" alt=\"drawing of $name\"></p>"
    fi
    for deck in $(awk -v n="$name" '$1 == n { print $2 }' decks/index.txt | sort -u); do
      for folder in spice pspice ngspice; do
        [ -f "decks/$folder/$deck" ] || continue
        echo "<details><summary>$folder deck $deck</summary><pre>"
        tr -d '\r' <"decks/$folder/$deck" | html
        echo '</pre></details>'
      done
    done
    awk -v n="$name" '$1 == n { print $3 }' decks/plots/index.txt | while read -r png; do
      echo "<p><img src=\"plots/$(basename "$png")\" alt=\"$(basename "$png" .png)\"></p>"
    done
    echo '</section>'
  done
  echo '</body></html>'
} >decks/index.html
echo "page: decks/index.html"
exit $failed
