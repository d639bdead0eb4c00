#compdef kolv
# Zsh completion for kolv: its switches, its own words (a word that begins
# with "--": --trash, --help ...), the names of the current directory in
# the form kolv takes them (8.3 names, '\' between directories), and host
# paths (a word holding '/') as the shell completes any file. The names and
# the words come from `kolv --complete WORD`, so they are the ones kolv itself
# will look up; compadd quotes each for the quote the word is in, so the shell
# reads back exactly the name.

local word
local -a names directories files
# PREFIX is the word up to the cursor, written for the quote still open.
case $compstate[quote] in
  \') word=${(Q)${:-\'$PREFIX\'}} ;;
  \") word=${(Q)${:-\"$PREFIX\"}} ;;
  \$\') word=${(Q)${:-\$\'$PREFIX\'}} ;;
  *) word=${(Q)PREFIX} ;;
esac

if [[ $word == /* && $word != /*/* ]]; then
  compadd -M 'm:{a-z}={A-Z}' -- /S /R /I /N /H && return
fi
# A host path is the shell's to complete, as any file name.
if [[ $word == */* ]]; then
  _files
  return
fi
# The names come one a line: a word holding a line end has none to give.
[[ $word == *$'\n'* ]] && return 1

names=(${(f)"$(command kolv --complete "$word" 2>/dev/null)"})
# kolv has matched them in either case: each replaces the word whole.
directories=(${(M)names:#*[\\=]})
files=(${names:#*[\\=]})
# A directory is completed inside, not ended with a blank; so is a word of
# Kolv's that takes its number after its '='.
compadd -U -S '' -- $directories
compadd -U -- $files
