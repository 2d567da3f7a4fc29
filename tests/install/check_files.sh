#!/usr/bin/env bash
# Every file lands where desktops and tools look for it, and nothing else is installed.
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

sizes=(16 32 48 64 128 256)
modules=(kelvrik-pictures.so kelvrik-poppler.so kelvrik-window.so)
expected=(
    bin/kelvrik
    "share/applications/$app_id.desktop"
    share/bash-completion/completions/kelvrik
    "share/icons/hicolor/scalable/apps/$app_id.svg"
    share/man/man1/kelvrik.1.gz
    "share/metainfo/$app_id.metainfo.xml"
    "share/mime/packages/$app_id.xml"
)
for size in "${sizes[@]}"; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for module in "${modules[@]}"; do
    expected+=("lib/kelvrik/$module")
done

installed=$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort)
diff <(printf '%s\n' "${expected[@]}" | sort) <(echo "$installed") ||
    fail "the installed files differ from the expected ones (<: missing, >: not expected)"

[[ -x $program ]] || fail "$program is not executable"
said=$("$program" --version)
[[ $said == "Kelvrik $version" ]] || fail "kelvrik --version says \"$said\", not \"Kelvrik $version\""

# The installed program finds its modules in ../lib/kelvrik: Poppler gets as far as asking for
# the password of an encrypted file.
for module in "${modules[@]}"; do
    [[ $(od -An -c -N4 "$prefix/lib/kelvrik/$module" | tr -d ' ') == 177ELF ]] ||
        fail "lib/kelvrik/$module is not a shared object"
done
said=$(HOME=$scratch XDG_CONFIG_HOME=$scratch XDG_DATA_HOME=$scratch "$program" --pdf-engine Poppler \
    --dump-elements "${KELVRIK_TEST_DATA_DIR:?}/pdf/encrypted_aes256.pdf" 2>&1 </dev/null || true)
[[ $said == *"protected by a password"* && $said != *"cannot load"* ]] ||
    fail "the installed program does not read with its Poppler module: $said"

# A PNG file: its 8-byte signature, then the IHDR chunk's length and name, then the width and
# height as 4-byte big-endian numbers.
png_signature() { od -An -tx1 -N8 "$1" | tr -d ' \n'; }
png_size() {
    od -An -tu1 -j16 -N8 "$1" |
        awk '{ printf "%dx%d", (($1*256+$2)*256+$3)*256+$4, (($5*256+$6)*256+$7)*256+$8 }'
}
for size in "${sizes[@]}"; do
    png=$share/icons/hicolor/${size}x${size}/apps/$app_id.png
    [[ $(png_signature "$png") == 89504e470d0a1a0a ]] || fail "$png is not a PNG file"
    [[ $(png_size "$png") == "${size}x${size}" ]] ||
        fail "$png is $(png_size "$png") pixels, not ${size}x${size}"
done
xmllint --noout "$share/icons/hicolor/scalable/apps/$app_id.svg" ||
    fail "the SVG icon is not well-formed"
echo "installed: $(echo "$installed" | wc -l) files, as expected"
