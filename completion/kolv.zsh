#compdef kolv
# Zsh completion for kolv: its switches, its own words (a word that begins
# with "--": --trash, --help ...), the names of the current directory in
# the form kolv takes them (8.3 names, '\' between directories), and host
# paths (a word holding '/') as the shell completes any file. The names and
# the words come from `kolv --complete WORD described`, so they are the ones
# kolv itself will look up, a tail name with the host name it stands for;
# compadd quotes each for the quote the word is in, so the shell reads back
# exactly the name, and the list shows them as they are.

local word line name width
local -a names directories files switches
local -A meanings
meanings=(
  /S 'search subdirectories too'
  /R 'start at the root directory, with /S'
  /I 'ask for each file'
  /N 'delete without asking, be careful'
  /H 'the usage screen'
  '/?' 'the usage screen'
  --help 'the usage text and kolv'\''s own words'
  --version 'the version'
  --read-ahead= 'threads reading directories ahead'
  --trash 'move the files to the trash, not delete them'
  --dry-run 'list what would be deleted, delete nothing'
  -- 'every word after it is a file, none a switch'
)

# The widest of the names that have a description (a tab after the name),
# for their descriptions to stand in one column.
_kolv_width() {
  local entry
  width=0
  for entry in "$@"; do
    [[ $entry == *$'\t'* ]] && (( ${#entry%%$'\t'*} > width )) && width=${#entry%%$'\t'*}
  done
}

# Adds the names of the array named by $1, each shown as it is, its
# description in the column after $width, one a line when any has a
# description; the rest of the arguments go to compadd.
_kolv_add() {
  local -a matches shown
  local entry
  for entry in "${(@P)1}"; do
    matches+=("${entry%%$'\t'*}")
    if [[ $entry == *$'\t'* ]]; then
      shown+=("${(r:width:)entry%%$'\t'*} -- ${entry#*$'\t'}")
    else
      shown+=("${entry%%$'\t'*}")
    fi
  done
  shift
  (( width )) && set -- -l "$@"
  compadd -d shown "$@" -- "${matches[@]}"
}

# PREFIX is the word up to the cursor, written for the quote still open.
case $compstate[quote] in
  \') word=${(Q)${:-\'$PREFIX\'}} ;;
  \") word=${(Q)${:-\"$PREFIX\"}} ;;
  \$\') word=${(Q)${:-\$\'$PREFIX\'}} ;;
  *) word=${(Q)PREFIX} ;;
esac

if [[ $word == /* && $word != /*/* ]]; then
  for name in /S /R /I /N /H /\?; do switches+=("$name"$'\t'$meanings[$name]); done
  _kolv_width $switches
  _kolv_add switches -M 'm:{a-z}={A-Z}' && return
fi
# A host path is the shell's to complete, as any file name.
if [[ $word == */* ]]; then
  _files
  return
fi
# The names come one a line: a word holding a line end has none to give.
[[ $word == *$'\n'* ]] && return 1

for line in ${(f)"$(command kolv --complete "$word" described 2>/dev/null)"}; do
  # Kolv's words are described here; a name by the host name kolv gives.
  [[ $line == -* && -n $meanings[$line] ]] && line+=$'\t'$meanings[$line]
  names+=("$line")
done
_kolv_width $names
# kolv has matched them in either case: each replaces the word whole.
directories=(${(M)names:#*[\\=](|$'\t'*)})
files=(${names:#*[\\=](|$'\t'*)})
# A directory is completed inside, not ended with a blank; so is a word of
# Kolv's that takes its number after its '='.
_kolv_add directories -U -S ''
_kolv_add files -U
