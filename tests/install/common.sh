# shellcheck shell=bash disable=SC2034
# (the variables are used by the checks that source this file)
# Shared by the checks of the installed tree: the folders, and a way to fail with a reason.
# Each check is called with the installation prefix; the environment names the application id
# and the version.
set -euo pipefail

prefix=${1:?usage: $0 PREFIX}
app_id=${KELVRIK_APP_ID:?}
version=${KELVRIK_VERSION:?}
share=$prefix/share
program=$prefix/bin/kelvrik

desktop_entry=$share/applications/$app_id.desktop
mime_file=$share/mime/packages/$app_id.xml
metainfo=$share/metainfo/$app_id.metainfo.xml
man_page=$share/man/man1/kelvrik.1.gz
completion=$share/bash-completion/completions/kelvrik

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A scratch folder removed when the check ends.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The types a desktop entry's MimeType= lists, one per line, sorted.
desktop_mime_types() {
    sed -n 's/^MimeType=//p' "$desktop_entry" | tr ';' '\n' | sed '/^$/d' | sort
}

# The options "kelvrik --help" lists, one per line, sorted.
help_options() {
    "$program" --help | awk '$1 ~ /^--/ { print $1 }' | sort -u
}
