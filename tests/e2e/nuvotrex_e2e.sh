#!/usr/bin/env bash
# nuvotrex end to end in a fresh directory: a quoted pattern over a source directory,
# the progress lines, a malformed circuit skipped with exit status 1, usage errors.
# Arguments: the nuvotrex and qlxtool binaries, the source tree.
set -u
nuvotrex=$1 qlxtool=$2 src=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p inst old new
"$qlxtool" build "$src/examples/install/COMPEDIT.txt" inst/COMPEDIT.QLX >/dev/null || fail "COMPEDIT"
printf 'QLX\r\nDATA\\\r\ninst/\r\n' > QLX.DAT
golden=$src/tests/golden/nuvotrex/mixed
"$qlxtool" build "$golden/STD.ALS.txt" new/STD.ALS >/dev/null || fail "ALS"
"$qlxtool" build "$golden/LIBRARY.STD.txt" old/LIBRARY.STD >/dev/null || fail "OLDLIB"
cp "$golden/MIXED.NET" old/amp.net          # lower-case name on disk
printf '2\r\n"1K",200,0,1,101\r\n"2K",2X0,0,1,102\r\n' > old/BAD.NET
printf '0\r\n' > old/SHORT.NET
printf -- '-1\r\n,,,\r\n' > old/NEG.NET

# Lower-case arguments, quoted pattern: every .NET of old/, in name order.
"$nuvotrex" 'old/*' new >out.txt 2>err.txt
status=$?
[ "$status" -eq 1 ] || fail "exit status $status, expected 1"
expected_out='OLD/AMP.NET -> NEW/AMP.CIR
OLD/BAD.NET -> NEW/BAD.CIR
OLD/NEG.NET -> NEW/NEG.CIR
OLD/SHORT.NET -> NEW/SHORT.CIR'
[ "$(cat out.txt)" = "$expected_out" ] || fail "progress lines: $(cat out.txt)"
expected_err="Can't read file OLD/BAD.NET: malformed number \"2X0\" at line 3
Can't read file OLD/NEG.NET: negative component count -1 at line 1
Can't read file OLD/SHORT.NET: premature end of file at line 2"
[ "$(cat err.txt)" = "$expected_err" ] || fail "messages: $(cat err.txt)"
cmp -s new/AMP.CIR "$golden/MIXED.CIR" || fail "AMP.CIR differs from the golden file"
[ ! -e new/BAD.CIR ] || fail "BAD.CIR written"
[ ! -e new/NEG.CIR ] || fail "NEG.CIR written"

# One good circuit: exit 0, destination given with a separator.
rm new/AMP.CIR
"$nuvotrex" old/AMP.NET new/ >out.txt 2>err.txt || fail "single circuit failed: $(cat err.txt)"
[ "$(cat out.txt)" = "OLD/AMP.NET -> NEW/AMP.CIR" ] || fail "single progress: $(cat out.txt)"
cmp -s new/AMP.CIR "$golden/MIXED.CIR" || fail "single AMP.CIR differs"

# No match: the three usage lines, exit 1.
"$nuvotrex" 'old/NONE*' new >out.txt 2>err.txt
[ $? -eq 1 ] || fail "no match status"
expected_usage='No files found
Command line:
    [data drive:][\path\...\]name|*  [data drive:][\path\...]'
[ "$(cat err.txt)" = "$expected_usage" ] || fail "no match: $(cat err.txt)"

# An unquoted pattern that the shell expanded: exit 2, nothing written.
rm -f new/*.CIR
"$nuvotrex" old/AMP.NET old/BAD.NET new >out.txt 2>err.txt
[ $? -eq 2 ] || fail "argument count status"
head -1 err.txt | grep -q "nuvotrex 'old/\*' new" || fail "quote hint: $(cat err.txt)"
[ -z "$(ls new/*.CIR 2>/dev/null)" ] || fail "files written after the argument error"

"$nuvotrex" --version | grep -q '^nuvotrex ' || fail "--version"
"$nuvotrex" --help >/dev/null || fail "--help"

# Missing settings file: the message, where it was looked for and the hint.
rm QLX.DAT
"$nuvotrex" 'old/*' new >out.txt 2>err.txt
status=$?
expected_err="Can't read file QLX.DAT
nuvotrex: $work/QLX.DAT: No such file or directory
nuvotrex: QLX.DAT is read from the working directory; use -C DIR to work in an installation's directory"
[ "$status" -eq 1 ] && [ "$(cat err.txt)" = "$expected_err" ] || fail "missing QLX.DAT: $(cat err.txt)"
echo "nuvotrex end to end: all checks passed"
