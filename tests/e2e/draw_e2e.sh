#!/usr/bin/env bash
# qlxtool draw through the real binary on every circuit of the golden cases and the
# examples: each drawing is well-formed XML (xmllint), holds one group with a kind
# and a name per component, and renders (rsvg-convert) to a PNG that is not empty.
# Old circuits are drawn with --nets and must have as many groups as the circuit file
# the converter writes for them has components.
# Usage: draw_e2e.sh BIN TOP WORKDIR
set -uo pipefail
bin=$1
top=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
failed=0
drawn=0
fail() { echo "FAILED: $*" >&2; failed=1; }

# The installation tree of a case: its own files, text forms built, and the example's
# QLX.DAT and COMPEDIT.QLX where it has none.
install_tree() {
  local from=$1 to=$2
  mkdir -p "$to"
  [ -d "$from" ] && cp -R "$from/." "$to/"
  find "$to" -name '*.txt' | while read -r src; do
    if head -1 "$src" | grep -q '^qlxtool '; then
      "$bin/qlxtool" build "$src" "${src%.txt}" && rm "$src"
    fi
  done
  [ -f "$to/QLX.DAT" ] || cp "$top/examples/install/QLX.DAT" "$to/"
  [ -f "$to/COMPEDIT.QLX" ] || "$bin/qlxtool" build "$top/examples/install/COMPEDIT.txt" "$to/COMPEDIT.QLX"
}

# draw DIR FILE [--nets]: draws FILE (relative to DIR) and checks the SVG; prints the
# number of component groups.
draw() {
  local dir=$1 file=$2; shift 2
  local svg="$dir/$file.svg"
  # -C: the file, the SVG and the installation are found from DIR.
  if ! "$bin/qlxtool" -C "$dir" draw "$file" -o "$file.svg" "$@" 2>"$dir/$file.err"; then
    fail "qlxtool draw $dir/$file: $(cat "$dir/$file.err")"
    return
  fi
  xmllint --noout "$svg" || fail "$svg is not well-formed XML"
  local groups named
  groups=$(grep -c '^<g ' "$svg")
  named=$(grep -c '^<g data-kind="[^"]*" data-name="[^"]*" data-record="[0-9]*">$' "$svg")
  [ "$groups" = "$named" ] || fail "$svg: $groups groups, $named with a kind and a name"
  rsvg-convert "$svg" -o "$svg.png" || fail "rsvg-convert $svg"
  [ -s "$svg.png" ] || fail "$svg.png is empty"
  drawn=$((drawn + 1))
  echo "$groups"
}

# The components a circuit file announces (its fifth line).
components() { sed -n 5p "$1" | tr -d ' \r'; }

for case_dir in "$top"/tests/golden/*/; do
  [ -d "$case_dir/install/DATA" ] || continue
  name=$(basename "$case_dir")
  install_tree "$case_dir/install" "$work/$name"
  for cir in "$work/$name"/DATA/*.CIR; do
    draw "$work/$name" "DATA/$(basename "$cir")" >/dev/null
  done
done

for case_dir in "$top"/tests/golden/nuvotrex/*/; do
  name=nuvotrex-$(basename "$case_dir")
  install_tree "$case_dir" "$work/$name"
  for net in "$work/$name"/*.NET; do
    base=$(basename "$net" .NET)
    groups=$(draw "$work/$name" "$base.NET" --nets)
    expected=$(components "$work/$name/$base.CIR")
    [ "$groups" = "$expected" ] || fail "$name/$base.NET: $groups groups, the circuit file has $expected components"
    draw "$work/$name" "$base.CIR" >/dev/null
  done
done

# The examples, as the demo sets them up.
ex=$work/examples
install_tree "" "$ex"
mkdir -p "$ex/OLD" "$ex/DATA"
"$bin/qlxtool" build "$top/examples/install/LIBRARY.txt" "$ex/OLD/LIBRARY.STD"
cp "$top"/examples/old/*.NET "$ex/OLD/"
cp "$top"/examples/circuits/*.CIR "$ex/DATA/"
(cd "$ex" && "$bin/lombarix" OLD/LIBRARY.STD DATA >/dev/null && "$bin/nuvotrex" 'OLD/*' DATA >/dev/null) ||
  fail "converting the examples"
for net in "$ex"/OLD/*.NET; do
  base=$(basename "$net" .NET)
  groups=$(draw "$ex" "OLD/$base.NET" --nets)
  expected=$(components "$ex/DATA/$base.CIR")
  [ "$groups" = "$expected" ] || fail "OLD/$base.NET: $groups groups, DATA/$base.CIR has $expected components"
done
for cir in "$ex"/DATA/*.CIR; do
  draw "$ex" "DATA/$(basename "$cir")" >/dev/null
done

# Bad input draws too, with the message naming what is drawn as a marked box.
printf '1\nQuoralinx III\nVextorine Devices\nSTD\n 2 \nFROBNITZ\n6,6,0,1,1,2,X\nRESISTOR\n99999,6,0,1,1,2,R\n 0 \n 0 \n' \
  >"$ex/DATA/BAD.CIR"
draw "$ex" DATA/BAD.CIR >/dev/null
grep -q 'unknown kind "FROBNITZ"' "$ex/DATA/BAD.CIR.err" || fail "no message about FROBNITZ"
grep -q 'component 2 (RESISTOR): position "99999,6"' "$ex/DATA/BAD.CIR.err" || fail "no message about the position"

echo "$(find "$work" -name '*.svg' | wc -l) drawings checked"
exit $failed
