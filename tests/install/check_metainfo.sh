#!/usr/bin/env bash
# The AppStream metadata: valid, valid together with the desktop entry and icon it points to, and
# in step with the program (id, version, binary, the types its desktop entry opens).
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

# Errors and warnings fail the validators; hints ("I:") fail here too. Pedantic notes ("P:") do
# not: one only objects to the capitals of the reverse-domain id.
validate() {
    local report
    report=$(appstreamcli "$@" --no-net 2>&1) || fail "appstreamcli $1: $report"
    ! grep -E '^[EWI]: ' <<<"$report" || fail "appstreamcli $1 has hints"
    echo "$report"
}
validate validate "$metainfo"
validate validate-tree "$prefix"

value() { xmllint --xpath "string($1)" "$metainfo"; }
[[ $(value /component/id) == "$app_id" ]] || fail "the id is $(value /component/id), not $app_id"
[[ $(value "/component/launchable[@type='desktop-id']") == "$app_id.desktop" ]] ||
    fail "it launches $(value /component/launchable), not $app_id.desktop"
[[ $(value /component/releases/release[1]/@version) == "$version" ]] ||
    fail "the latest release is $(value /component/releases/release[1]/@version), not $version"
[[ $(value /component/releases/release[1]/@date) =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] ||
    fail "the latest release has no date"
[[ $(value /component/provides/binary) == kelvrik ]] || fail "it provides no binary kelvrik"
[[ $(value /component/project_license) == AGPL-3.0-or-later ]] ||
    fail "the project licence is $(value /component/project_license)"
grep -q 'GNU Affero General Public License' "$(dirname "$0")/../../LICENSE" ||
    fail "LICENSE is no longer the AGPL the metadata names"
[[ $(value "/component/screenshots/screenshot[@type='default']/image") == https://* ]] ||
    fail "the default screenshot has no https address"

count=$(xmllint --xpath 'count(/component/provides/mediatype)' "$metainfo")
mediatypes=$(for ((i = 1; i <= count; ++i)); do
    value "/component/provides/mediatype[$i]"
    echo
done | sed '/^$/d' | sort)
diff <(echo "$mediatypes") <(desktop_mime_types) ||
    fail "the mediatypes differ from the desktop entry's MimeType= (<: metadata, >: desktop entry)"
