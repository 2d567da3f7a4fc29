#!/usr/bin/env bash
# Bash completion: options as "kelvrik --help" lists them, values by what each option takes, and
# files otherwise. A stand-in program with other options shows that it follows the help text.
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"
# shellcheck source=../../resources/completion/kelvrik.bash
source "$completion"

[[ $(complete -p kelvrik) == *'-F _kelvrik'* ]] || fail "the script completes nothing for kelvrik"

complete_for() { # PROGRAM WORD... : the completions of the last word, sorted, one per line
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _kelvrik
    ((${#COMPREPLY[@]} == 0)) || printf '%s\n' "${COMPREPLY[@]}" | sort
}
expect() { # EXPECTED WORD... : the completions, space-separated, of kelvrik WORD...
    local expected=$1 got
    shift
    got=$(complete_for "$program" "$@" | paste -sd ' ')
    [[ $got == "$expected" ]] || fail "kelvrik $* completes to \"$got\", not \"$expected\""
}

cd "$scratch" || exit
mkdir folder
touch a.pdf B.PDF c.qfx
expect "$(help_options | paste -sd ' ')" --
expect --overlay --ov
expect 'B.PDF a.pdf c.qfx folder' ''
expect 'B.PDF a.pdf c.qfx folder' a.pdf ''
expect folder --overlay ''
expect 'B.PDF a.pdf folder' --dump-elements ''
expect 'B.PDF a.pdf c.qfx folder' --trace ''
expect 'MuPDF Poppler' --pdf-engine ''
expect Poppler --pdf-engine P
expect '' --year ''

# Another program's help: new options complete without a change to the script.
cat >stand-in <<'HELP'
#!/bin/sh
cat <<'TEXT'
Usage: stand-in [OPTION]...
  --colour WHEN     colour the output (always, never or auto)
  --archive DIR     keep copies in DIR
  --quiet           say nothing
TEXT
HELP
chmod +x stand-in
got=$(complete_for "$scratch/stand-in" -- | paste -sd ' ')
[[ $got == '--archive --colour --quiet' ]] || fail "the stand-in's options complete to \"$got\""
got=$(complete_for "$scratch/stand-in" --colour '' | paste -sd ' ')
[[ $got == 'always auto never' ]] || fail "the stand-in's --colour completes to \"$got\""
got=$(complete_for "$scratch/stand-in" --archive '' | paste -sd ' ')
[[ $got == folder ]] || fail "the stand-in's --archive completes to \"$got\""
echo "completes: $(help_options | paste -sd ' ')"
