# bash completion for veldrix, nuvotrex and lombarix: their options, the directory
# after -C, a file after -o, and for each argument what it takes: veldrix a circuit
# NAME.CIR, the analysis letters and the dialect; nuvotrex old circuits NAME.NET and the
# directory to write to; lombarix an old library LIBRARY.name and the directory to
# write to. File names are matched ignoring case, as the programs match them.
# Installed once per program under bash-completion's completions directory.

# Directories, and the files whose upper-case base name matches the pattern glob.
_qlx_files() {
  local cur=$1 glob=$2 name base
  local IFS=$'\n'
  compopt -o filenames 2>/dev/null
  COMPREPLY=($(compgen -d -- "$cur"))
  for name in $(compgen -f -- "$cur"); do
    base=${name##*/}
    [[ -f $name && ${base^^} == $glob ]] && COMPREPLY+=("$name")
  done
}

# The arguments before the one being completed that are not options or their
# values; sets _qlx_position to the number of that argument (1 for the first) and
# _qlx_options_ended when "--" came before it.
_qlx_scan() {
  local i word
  _qlx_position=1
  _qlx_options_ended=
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if [[ -z $_qlx_options_ended ]]; then
      case $word in
        --) _qlx_options_ended=1; continue ;;
        -C|-o) ((i++)); continue ;;
        -*) continue ;;
      esac
    fi
    ((_qlx_position++))
  done
}

# The options every program takes (veldrix also -o); true when it completed one of
# them or the value of -C or -o.
_qlx_options() {
  local cur=$1 prev=$2 options=$3
  case $prev in
    -C) compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -d -- "$cur")); return 0 ;;
    -o) compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -f -- "$cur")); return 0 ;;
  esac
  if [[ -z $_qlx_options_ended && $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    return 0
  fi
  return 1
}

_qlx_veldrix() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
  _qlx_scan
  _qlx_options "$cur" "$prev" "-h --help -V --version -C -o --" && return
  case $_qlx_position in
    1) _qlx_files "$cur" '*.CIR' ;;
    2) COMPREPLY=($(compgen -W "T A D TA AD TD TDA" -- "${cur^^}")) ;;
    3) COMPREPLY=($(compgen -W "1 spice berkeley 2 pspice 3 ngspice" -- "${cur,,}")) ;;
    *) COMPREPLY=() ;;
  esac
}

# nuvotrex and lombarix: what they convert (files matching glob), then the directory
# to write to.
_qlx_converter() {
  local glob=$1 cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
  _qlx_scan
  _qlx_options "$cur" "$prev" "-h --help -V --version -C --" && return
  case $_qlx_position in
    1) _qlx_files "$cur" "$glob" ;;
    2) compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -d -- "$cur")) ;;
    *) COMPREPLY=() ;;
  esac
}

_qlx_nuvotrex() { _qlx_converter '*.NET'; }
_qlx_lombarix() { _qlx_converter 'LIBRARY.*'; }

complete -F _qlx_veldrix veldrix
complete -F _qlx_nuvotrex nuvotrex
complete -F _qlx_lombarix lombarix
