# Fish completion for kolv: its switches, its own words (a word that begins
# with "--": --trash, --help ...), the names of the current directory in
# the form kolv takes them (8.3 names, '\' between directories), and host
# paths (a word holding '/') as the shell completes any file. The names and
# the words come from `kolv --complete WORD described`, so they are the ones
# kolv itself will look up, a tail name with the host name it stands for
# after a tab, which fish shows as its description; fish escapes each for the
# quote the token is in, so the shell reads back exactly the name.

# The description of a switch or of a word of Kolv's.
function __kolv_meaning
    switch $argv[1]
        case /S
            echo 'search subdirectories too'
        case /R
            echo 'start at the root directory, with /S'
        case /I
            echo 'ask for each file'
        case /N
            echo 'delete without asking, be careful'
        case /H '/?'
            echo 'the usage screen'
        case --help
            echo "the usage text and kolv's own words"
        case --version
            echo 'the version'
        case --read-ahead=
            echo 'threads reading directories ahead'
        case --trash
            echo 'move the files to the trash, not delete them'
        case --dry-run
            echo 'list what would be deleted, delete nothing'
        case --
            echo 'every word after it is a file, none a switch'
    end
end

function __kolv_names
    set -l token (commandline -ct)
    # The names come one a line: a word holding a line end has none to give.
    test (count $token) -le 1; or return
    set -l word (string unescape -- "$token")
    test (count $word) -eq 1; or return

    if string match -q -- '/*' $word; and not string match -q -- '/*/*' $word
        set -l typed (string upper -- $word)
        set -l switches
        for switch in /S /R /I /N /H '/?'
            string match -q -- "$typed*" $switch; and set -a switches $switch\t(__kolv_meaning $switch)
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

    set -l names (command kolv --complete $word described 2>/dev/null)
    # Fish ends a lone match with a blank, and a directory is completed
    # inside: its entries go with it, so what goes on the line is their
    # common start, the directory and its backslash.
    if test (count $names) -eq 1
        set -l lone (string split -m 1 \t -- $names[1])[1]
        if test (string sub -s -1 -- $lone) = '\\'
            set -a names (command kolv --complete $lone described 2>/dev/null)
        end
    end
    for name in $names
        # Kolv's words are described here; a name by the host name kolv gives.
        if string match -q -- '-*' $name
            set -l meaning (__kolv_meaning $name)
            set -q meaning[1]; and set name $name\t$meaning
        end
        printf '%s\n' $name
    end
end

complete -c kolv -f -a '(__kolv_names)'
