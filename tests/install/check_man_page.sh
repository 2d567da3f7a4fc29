#!/usr/bin/env bash
# The manual page: man formats it without a warning, whatis can index it, and it describes every
# option the installed program lists in --help.
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

warnings=$(MANWIDTH=80 man -l --warnings -E UTF-8 "$man_page" 2>&1 >/dev/null) || true
[[ -z $warnings ]] || fail "man reports: $warnings"

name_line=$(lexgrog "$man_page") || fail "lexgrog finds no NAME section: $name_line"
[[ $name_line == *'"kelvrik - '?* ]] || fail "the NAME section reads: $name_line"
echo "$name_line"

text=$(MANWIDTH=80 man -l -E UTF-8 "$man_page" 2>/dev/null | sed 's/.\x08//g')
[[ $text == *"Kelvrik $version"* ]] || fail "the page is not of version $version"
while read -r option; do
    grep -q -e "^ *$option\b" <<<"$text" || fail "the page does not describe $option"
done < <(help_options)
echo "describes: $(help_options | paste -sd ' ')"
