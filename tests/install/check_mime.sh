#!/usr/bin/env bash
# The MIME types: the installed file builds a database, and with it beside the system's, files
# are known by name whatever its letter case, and by content when the name says nothing.
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

xmllint --noout "$mime_file" || fail "$mime_file is not well-formed"

# A database of the installed file, in a copy, as update-mime-database builds it on a desktop.
export XDG_DATA_HOME=$scratch/home XDG_DATA_DIRS=$scratch/share:/usr/share
mkdir -p "$XDG_DATA_HOME" "$scratch/share/mime/packages"
cp "$mime_file" "$scratch/share/mime/packages/"
report=$(update-mime-database "$scratch/share/mime" 2>&1) || fail "update-mime-database: $report"
[[ -z $report ]] || fail "update-mime-database: $report"

type_of() { gio info --attributes=standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'; }
samples=$scratch/samples
mkdir "$samples"
expect() { # SAMPLE-NAME TYPE: the type the sample must be taken for
    local taken
    taken=$(type_of "$samples/$1")
    [[ $taken == "$2" ]] || fail "$1 is taken for ${taken:-nothing}, not $2"
    echo "$1: $taken"
}
from() { cp "$KELVRIK_TEST_DATA_DIR/$1" "$samples/$2"; }

# By name
from cli/savings.ofx savings.ofx && expect savings.ofx application/x-ofx
from cli/checking.qfx CHECKING.QFX && expect CHECKING.QFX application/vnd.intu.qfx
from cli/card.qbo Card.Qbo && expect Card.Qbo application/vnd.intu.qbo
from cli/household.qif household.qif && expect household.qif application/x-qw
from cli/checking.expected.iif CHECKING.IIF && expect CHECKING.IIF application/x-iif

# By content: OFX 1 (SGML header), OFX 2 (XML with an OFX instruction), QIF, the IIF we write
from cli/savings.ofx ofx1 && expect ofx1 application/x-ofx
from cli/card.qbo ofx2 && expect ofx2 application/x-ofx
printf '<OFX>\n<SIGNONMSGSRSV1>\n' >"$samples/bare-ofx" && expect bare-ofx application/x-ofx
from cli/household.qif qif && expect qif application/x-qw
printf '\xef\xbb\xbf!Account\nNChecking\n^\n' >"$samples/qif-bom" && expect qif-bom application/x-qw
from cli/checking.expected.iif iif && expect iif application/x-iif
printf '!ACCNT\tNAME\tACCNTTYPE\r\n' >"$samples/accounts" && expect accounts application/x-iif

# Text that merely mentions the formats stays text.
printf 'Notes on OFX, QIF and IIF files\n' >"$samples/notes" && expect notes text/plain
