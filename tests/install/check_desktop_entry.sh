#!/usr/bin/env bash
# The desktop entry: valid, starts the installed program with the chosen files, is offered for
# the types the program reads, and speaks German and Russian.
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

report=$(desktop-file-validate "$desktop_entry" 2>&1) || fail "desktop-file-validate: $report"
[[ -z $report ]] || fail "desktop-file-validate: $report"

key() { sed -n "s/^$1=//p" "$desktop_entry"; }
[[ $(key Exec) == 'kelvrik %F' ]] || fail "Exec=$(key Exec), not the program with its files"
[[ $(key Icon) == "$app_id" ]] || fail "Icon=$(key Icon), not the installed icon $app_id"
[[ $(key Categories) == 'Office;Finance;' ]] || fail "Categories=$(key Categories)"

# What the program reads: PDF and the types of our MIME file, but IIF, which it writes.
reads=$({
    echo application/pdf
    grep -o '<mime-type type="[^"]*"' "$mime_file" | cut -d'"' -f2 | grep -vx application/x-iif
} | sort)
diff <(echo "$reads") <(desktop_mime_types) ||
    fail "MimeType= differs from the types the program reads (<: missing, >: not read)"

for language in de ru; do
    for name in Name GenericName Comment Keywords; do
        [[ -n $(key "${name}\[${language}\]") ]] || fail "no ${name}[${language}]"
    done
done
echo "desktop entry valid; MimeType=$(desktop_mime_types | paste -sd ' ')"
