# Bash completion for kolv: its switches, its own words (a word that begins
# with "--": --trash, --help ...), the names of the current directory in
# the form kolv takes them (8.3 names, '\' between directories), and host
# paths (a word holding '/') as the shell completes any file. The names and
# the words come from `kolv --complete WORD`, so they are the ones kolv itself
# will look up. A name is put on the line quoted for the shell, so its
# backslashes reach kolv as they stand.

# The shell word the cursor ends, as typed.
_kolv_word() {
  local line=${COMP_LINE:0:COMP_POINT} c open= i start=0
  for ((i = 0; i < ${#line}; i++)); do
    c=${line:i:1}
    if [[ $open == '"' && $c == '\' ]]; then
      ((i++))
    elif [[ -n $open ]]; then
      [[ $c == "$open" ]] && open=
    elif [[ $c == [\'\"] ]]; then
      open=$c
    elif [[ $c == '\' ]]; then
      ((i++))
    elif [[ $c == [[:space:]\;\|\&\<\>\(\)] ]]; then
      start=$((i + 1))
    fi
  done
  REPLY=${line:start}
}

# REPLY: what a shell word stands for, quotes and escapes taken off;
# _kolv_open: the quote still open at its end, if any.
_kolv_dequote() {
  local word=$1 c i
  REPLY= _kolv_open=
  for ((i = 0; i < ${#word}; i++)); do
    c=${word:i:1}
    if [[ $_kolv_open == "'" ]]; then
      [[ $c == "'" ]] && _kolv_open= || REPLY+=$c
    elif [[ $_kolv_open == '"' ]]; then
      if [[ $c == '"' ]]; then
        _kolv_open=
      elif [[ $c == '\' && ${word:i+1:1} == [\"\\\$\`] ]]; then
        REPLY+=${word:i+1:1}
        ((i++))
      else
        REPLY+=$c
      fi
    elif [[ $c == [\'\"] ]]; then
      _kolv_open=$c
    elif [[ $c == '\' ]]; then
      REPLY+=${word:i+1:1}
      ((i++))
    else
      REPLY+=$c
    fi
  done
}

# Whether the rest of a name after the prefix reads back as itself outside
# quotes: a '~' or a '#' at the start of a word would not.
_kolv_plain() {
  [[ $1 != *[^A-Za-z0-9._~%@^#{}=-]* && ! ( -z $prefix && $1 == [~#]* ) ]]
}

_kolv() {
  local word typed lead prefix open name rest common quote=
  local -a names=()
  COMPREPLY=()
  # Readline replaces only the end of the word ($2: after an open quote or a
  # ':'); the rest stays on the line as typed.
  _kolv_word
  word=$REPLY typed=$2
  [[ $word == *"$typed" ]] || word=$typed
  lead=${word:0:${#word}-${#typed}}
  _kolv_dequote "$lead"
  prefix=$REPLY open=$_kolv_open
  _kolv_dequote "$word"

  if [[ $REPLY == /* && $REPLY != /*/* ]]; then
    for name in /S /R /I /N /H; do
      [[ $name == "${REPLY^^}"* ]] && COMPREPLY+=("$name")
    done
    ((${#COMPREPLY[@]})) && return 0
  fi
  # A host path is the shell's to complete, as any file name: its names,
  # its quotes and its globs as the shell itself reads them.
  if [[ $REPLY == */* ]]; then
    compopt -o default 2>/dev/null
    return 0
  fi

  mapfile -t names < <(command "${1:-kolv}" --complete "$REPLY" 2>/dev/null)
  # Outside quotes, every name is quoted when one needs it, so that their
  # common start can be put on the line.
  if [[ -z $open ]]; then
    for name in "${names[@]}"; do
      _kolv_plain "${name:${#prefix}}" || quote=1
    done
    # Several names whose common start needs no quote go as they are:
    # readline puts only that start on the line, and the next TAB lists
    # them as they are, as with its own completions; a quote put there
    # would count as progress and cost a TAB. Not for menu-complete (37)
    # and insert-completions (42), which put whole names on the line.
    if [[ -n $quote && ${#names[@]} -gt 1 ]] && ((COMP_TYPE != 37 && COMP_TYPE != 42)); then
      common=${names[0]:${#prefix}}
      for name in "${names[@]}"; do
        rest=${name:${#prefix}}
        while [[ $rest != "$common"* ]]; do common=${common%?}; done
      done
      _kolv_plain "$common" && quote=
    fi
  fi
  for name in "${names[@]}"; do
    rest=${name:${#prefix}}
    case $open in
      "'") rest=${rest//\'/\'\\\'\'} ;;
      '"')
        rest=${rest//\\/\\\\}
        rest=${rest//\$/\\\$}
        # No escape keeps '!' from history expansion inside double quotes:
        # it goes in single quotes between them.
        rest=${rest//!/\"\'!\'\"}
        # Readline takes a reply's first '"' for the open quote right before
        # it, so one that closes that quote at once needs a second.
        [[ $rest == '"'* && $lead == *'"' ]] && rest=\"$rest
        ;;
      *) [[ -n $quote ]] && rest="'${rest//\'/\'\\\'\'}'" ;;
    esac
    COMPREPLY+=("$rest")
  done
  # A directory is completed inside, not ended with a blank; so is a word of
  # Kolv's that takes its number after its '='.
  [[ ${#names[@]} == 1 && ${names[0]} == *[\\=] ]] && compopt -o nospace 2>/dev/null
  return 0
}

complete -F _kolv kolv
