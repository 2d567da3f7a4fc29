# Bash completion for kelvrik.
#
# The options are read from "kelvrik --help" at every completion, so this file follows the
# program without edits: a help line whose first word starts with "--" names an option, and a
# second word in capitals names the value it takes: DIR (a folder), FILE (any file), FILE.pdf
# (files ending in .pdf), or another name such as NAME or YEAR, completed from the choices the
# line lists in parentheses, "(Poppler or MuPDF)", when it lists any.

# Prints one line per option: the option, the name of its value ("-" for none) and its choices.
_kelvrik_options() {
    local program=$1 option value rest choices
    local placeholder='^[A-Z][A-Z_]*(\.[A-Za-z0-9]+)?$'
    local listed='\(([A-Za-z0-9_-]+((,| or) [A-Za-z0-9_-]+)+)\)'
    while read -r option value rest; do
        [[ $option == --* ]] || continue
        choices=
        if [[ $value =~ $placeholder ]]; then
            if [[ $rest =~ $listed ]]; then
                choices=${BASH_REMATCH[1]//,/}
                choices=${choices// or / }
            fi
        else
            value=-
        fi
        printf '%s %s %s\n' "$option" "$value" "$choices"
    done < <("$program" --help 2>/dev/null)
}

# "pdf" -> "[pP][dD][fF]": a pattern for the extension in either case.
_kelvrik_any_case() {
    local text=$1 pattern='' c i
    for ((i = 0; i < ${#text}; i++)); do
        c=${text:i:1}
        if [[ $c == [[:alpha:]] ]]; then
            pattern+="[${c,,}${c^^}]"
        else
            pattern+=$c
        fi
    done
    printf '%s' "$pattern"
}

# Folders, and the files in them (only those ending in .$1 when an extension is given).
_kelvrik_files() {
    local cur=$1 extension=${2-}
    compopt -o filenames 2>/dev/null
    if [[ -z $extension ]]; then
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return
    fi
    mapfile -t COMPREPLY < <(
        compgen -d -- "$cur"
        compgen -f -X "!*.$(_kelvrik_any_case "$extension")" -- "$cur"
    )
}

_kelvrik_value() {
    local cur=$1 value=$2 choices=$3
    case $value in
    *DIR)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        ;;
    FILE.*) _kelvrik_files "$cur" "${value#FILE.}" ;;
    FILE) _kelvrik_files "$cur" ;;
    *)
        [[ -n $choices ]] && mapfile -t COMPREPLY < <(compgen -W "$choices" -- "$cur")
        ;;
    esac
}

_kelvrik() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    local program=${COMP_WORDS[0]/#\~/$HOME}
    [[ $program == */* ]] || program=$(type -P "$program") || return
    COMPREPLY=()

    local option value choices options=()
    while read -r option value choices; do
        options+=("$option")
        if [[ $prev == "$option" && $value != - ]]; then
            _kelvrik_value "$cur" "$value" "$choices"
            return
        fi
    done < <(_kelvrik_options "$program")

    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "${options[*]}" -- "$cur")
    else
        _kelvrik_files "$cur"
    fi
}

complete -F _kelvrik kelvrik
