# Fish completion for kolv: its switches, its own words (a word that begins
# with "--": --trash, --help ...), the names of the current directory in
# the form kolv takes them (8.3 names, '\' between directories), and host
# paths (a word holding '/') as the shell completes any file. The names and
# the words come from `kolv --complete WORD`, so they are the ones kolv itself
# will look up; fish escapes each for the quote the token is in, so the shell
# reads back exactly the name.

function __kolv_names
    set -l token (commandline -ct)
    # The names come one a line: a word holding a line end has none to give.
    test (count $token) -le 1; or return
    set -l word (string unescape -- "$token")
    test (count $word) -eq 1; or return

    if string match -q -- '/*' $word; and not string match -q -- '/*/*' $word
        set -l typed (string upper -- $word)
        set -l switches
        for switch in /S /R /I /N /H
            string match -q -- "$typed*" $switch; and set -a switches $switch
        end
        if set -q switches[1]
            printf '%s\n' $switches
            return
        end
    end
    # A host path is the shell's to complete, as any file name.
    if string match -q -- '*/*' $word
        __fish_complete_path $word
        return
    end

    set -l names (command kolv --complete $word 2>/dev/null)
    # Fish ends a lone match with a blank, and a directory is completed
    # inside: its entries go with it, so what goes on the line is their
    # common start, the directory and its backslash.
    if test (count $names) -eq 1; and test (string sub -s -1 -- $names[1]) = '\\'
        set -a names (command kolv --complete $names[1] 2>/dev/null)
    end
    printf '%s\n' $names
end

complete -c kolv -f -a '(__kolv_names)'
