#!/usr/bin/env bash
# The bash completion of the three programs, called as bash calls it (COMP_WORDS,
# COMP_CWORD) in a directory of circuits, old circuits, old libraries and other files.
# Usage: completion_test.sh COMPLETION_FILE
set -uo pipefail
source "$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir OLD DATA
touch AMP.CIR rc.cir notes.txt X.NET old.net LIBRARY.STD library.x LIBRARY OLD/DIV.NET OLD/LIBRARY.ABC
failed=0

# check EXPECTED FUNCTION WORD... : completes the last word; EXPECTED is the sorted
# candidates, one blank between them.
check() {
  local expected=$1 function=$2
  shift 2
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  "$function"
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ' | sed 's/ *$//')
  if [ "$got" != "$expected" ]; then
    echo "FAILED: ${*@Q}: got '$got', expected '$expected'"
    failed=1
  fi
}

# veldrix: circuits (any case) and directories, then letters, then dialects.
check "AMP.CIR DATA OLD rc.cir"                _qlx_veldrix veldrix ""
check "AMP.CIR"                                _qlx_veldrix veldrix A
check "T TA TD TDA"                            _qlx_veldrix veldrix AMP.CIR T
check "A AD D T TA TD TDA"                     _qlx_veldrix veldrix AMP.CIR ""
check "1 2 3 berkeley ngspice pspice spice"    _qlx_veldrix veldrix AMP TDA ""
check "ngspice"                                _qlx_veldrix veldrix AMP TDA N
check "pspice"                                 _qlx_veldrix veldrix AMP TDA P
check ""                                       _qlx_veldrix veldrix AMP TDA 2 ""
check "-- --help --version -C -V -h -o"         _qlx_veldrix veldrix -
check "-- --help --version"                    _qlx_veldrix veldrix --
check "DATA OLD"                               _qlx_veldrix veldrix -C ""
check "AMP.CIR DATA OLD rc.cir"                _qlx_veldrix veldrix -C OLD ""
check "T TA TD TDA"                            _qlx_veldrix veldrix -o out.cir AMP t
check "AMP.CIR DATA LIBRARY LIBRARY.STD OLD X.NET library.x notes.txt old.net rc.cir" \
                                               _qlx_veldrix veldrix -o ""
check ""                                       _qlx_veldrix veldrix -- -
# nuvotrex: old circuits and directories, then directories.
check "DATA OLD X.NET old.net"                 _qlx_nuvotrex nuvotrex ""
check "OLD/DIV.NET"                            _qlx_nuvotrex nuvotrex OLD/
check "DATA OLD"                               _qlx_nuvotrex nuvotrex X.NET ""
check "-- --help --version -C -V -h"            _qlx_nuvotrex nuvotrex -
# lombarix: old libraries (LIBRARY.name, any case) and directories, then directories.
check "DATA LIBRARY.STD OLD library.x"         _qlx_lombarix lombarix ""
check "OLD/LIBRARY.ABC"                        _qlx_lombarix lombarix OLD/L
check "DATA OLD"                               _qlx_lombarix lombarix -C DATA LIBRARY.STD ""
check "-- --help --version -C -V -h"            _qlx_lombarix lombarix -

[ $failed -eq 0 ] && echo "bash completion: every case as expected"
exit $failed
