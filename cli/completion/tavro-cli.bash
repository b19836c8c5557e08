# bash completion for tavro-cli, installed as share/bash-completion/completions/tavro-cli.
# Every option of tavro-cli's option table (cli/CCommandLine.cpp) must be offered here, and the
# options that take an argument must be known as such; a test in tests/cli/ checks both.
# Plain bash only (no helpers of the bash-completion package), so it also works when sourced alone.

_tavro_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    # bash splits "--sort=em" at the '=': complete the value of the option before it.
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    fi

    # After "--" every word is an input list.
    local i
    for ((i = 1; i < COMP_CWORD; i++)); do
        if [[ ${COMP_WORDS[i]} == -- ]]; then
            compopt -o filenames
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return
        fi
    done

    case $prev in
        -o | --output | --filter | --removed)
            compopt -o filenames
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return
            ;;
        -T | --temp-dir)
            compopt -o filenames
            mapfile -t COMPREPLY < <(compgen -d -- "$cur")
            return
            ;;
        --sort)
            mapfile -t COMPREPLY < <(compgen -W 'email domain' -- "$cur")
            return
            ;;
        --filter-match)
            mapfile -t COMPREPLY < <(compgen -W 'substring address domain user' -- "$cur")
            return
            ;;
        --filter-memory | --include | --every | --extract | --split-count | --split-size | --seed)
            COMPREPLY=()
            return
            ;;
    esac

    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '
            -o --output --replace
            --clean --lowercase
            --filter --filter-match --keep-matching --removed --filter-memory
            --sort --randomize --dedupe
            --include --every
            --extract
            --split-count --split-size
            --seed
            --report
            --merge
            -T --temp-dir
            --json
            -q --quiet
            --help --version' -- "$cur")
        return
    fi
    # An input list ('-', standard input, is typed as it is).
    compopt -o filenames
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}
complete -F _tavro_cli tavro-cli
