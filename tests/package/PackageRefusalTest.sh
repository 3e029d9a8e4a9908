#!/usr/bin/env bash
# The package test on a machine with an installation it did not make: it refuses before it looks
# at its package (a skip saying why, outside CI; a failure under CI), and the deployment's files,
# dpkg's record of the package and what a hand install left are as they were. Each case runs in a
# private mount namespace over overlays of /usr/libexec, /usr/local, /etc and of dpkg's and apt's
# state, so that whatever the package test does stays there. Needs root or sudo without a
# password; without, it skips (under CI it fails).
# Usage: PackageRefusalTest.sh PACKAGE_TEST
set -uo pipefail

name=atm-companion
folder="/usr/libexec/$name"
# What a hand install into /usr/local leaves: the autostart entry, the command's link, the folder.
declare -A hand_path=(
    [entry]="/etc/xdg/autostart/$name.desktop"
    [link]="/usr/local/bin/$name"
    [folder]="/usr/local/libexec/$name"
)
# Where the package test and apt would write, and where a case puts a hand install.
overlaid=(/usr/libexec /usr/local /etc /var/lib/dpkg /var/lib/apt /var/cache/apt /var/log)

# The cases: what the machine has, each with CI unset and with CI=true.
# case name | the package's dpkg status ("" for none) | its folder: "key" (a deployment's private
# key in it), "empty", or "" (as the machine has it) | what a hand install left, of "entry link
# folder" (the link alone dangles) | of those, what the package's file list holds
cases=(
    "key||key||"
    "folder||empty||"
    "installed|install ok installed|||"
    "config-files|deinstall ok config-files|||"
    "hand-install|||entry link folder|"
    "hand-link-alone|||link|"
    "installed-with-its-entry|install ok installed||entry|entry"
)

set_up_failed() {
    echo "cannot set up the case: $*" >&2
    exit 1
}

failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

# dpkg's record of the package, and every file of its folder and of a hand install with its mode,
# size, link target and checksum.
installation() {
    dpkg-query -W -f='${Package} ${db:Status-Abbrev} ${Version}\n' "$name" 2>&1
    local path
    for path in "$folder" "${hand_path[@]}"; do
        if [ -e "$path" ] || [ -L "$path" ]; then
            find "$path" -printf '%p %m %s %l\n' | sort
            find "$path" -type f -exec sha256sum {} + | sort
        else
            echo "no $path"
        fi
    done
}

# Lays out the pieces of a hand install named ($1: keys of hand_path) as cmake --install puts
# them, and gives the package the file list of those $2 names.
hand_install() {
    local pieces=" $1 " owned="$2" piece
    if [[ "$pieces" == *" entry "* ]]; then
        mkdir -p "$(dirname "${hand_path[entry]}")" || set_up_failed "no autostart folder"
        printf '[Desktop Entry]\nType=Application\nName=%s\nExec=%s/%s\n' "$name" \
            "${hand_path[folder]}" "$name" >"${hand_path[entry]}" || set_up_failed "no entry"
    fi
    if [[ "$pieces" == *" folder "* ]]; then
        mkdir -p "${hand_path[folder]}/AddCA" || set_up_failed "no ${hand_path[folder]}"
        printf '#!/bin/sh\n' >"${hand_path[folder]}/$name"
        printf '#!/bin/sh\n' >"${hand_path[folder]}/AddCA/addcerts.sh"
        chmod 755 "${hand_path[folder]}/$name" "${hand_path[folder]}/AddCA/addcerts.sh"
    fi
    if [[ "$pieces" == *" link "* ]]; then
        mkdir -p "$(dirname "${hand_path[link]}")" || set_up_failed "no bin folder"
        ln -s "../libexec/$name/$name" "${hand_path[link]}" || set_up_failed "no link"
    fi
    [ -n "$owned" ] || return 0
    for piece in $owned; do
        echo "${hand_path[$piece]}"
    done >"/var/lib/dpkg/info/$name.list"
    dpkg-query -S "${hand_path[${owned%% *}]}" >/dev/null 2>&1 ||
        set_up_failed "dpkg-query does not see the package own ${hand_path[${owned%% *}]}"
}

# Inside a namespace of its own: the case set up over the overlays, the package test run, checked.
run_case() {
    local scratch="$1" package_test="$2" status="$3" contents="$4" hand="$5" owned="$6" ci="$7"
    local dir layer
    mount -t tmpfs tmpfs "$scratch" || set_up_failed "no tmpfs at $scratch"
    for dir in "${overlaid[@]}"; do
        layer="$scratch/layers${dir//\//_}"
        mkdir -p "$layer/upper" "$layer/work"
        mount -t overlay -o "lowerdir=$dir,upperdir=$layer/upper,workdir=$layer/work" overlay \
            "$dir" || set_up_failed "no overlay over $dir"
        [ "$(stat -f -c %T "$dir")" = overlayfs ] || set_up_failed "$dir is not overlaid"
    done

    # dpkg's status with the case's record of the package alone.
    awk -v RS= -v ORS='\n\n' -v package="$name" '$0 !~ "^Package: " package "\n"' \
        /var/lib/dpkg/status >"$scratch/status"
    if [ -n "$status" ]; then
        cat >>"$scratch/status" <<STANZA
Package: $name
Status: $status
Priority: optional
Section: misc
Installed-Size: 1
Maintainer: Package Refusal Test <refusal@example.invalid>
Architecture: all
Version: 0.0.1-refusal
Description: a stand-in for an installed package

STANZA
    fi
    cat "$scratch/status" >/var/lib/dpkg/status
    local recorded
    recorded="$(dpkg-query -W -f='${Status}' "$name" 2>/dev/null)"
    [ "$recorded" = "$status" ] || set_up_failed "dpkg-query reports \"$recorded\", not \"$status\""

    if [ -n "$contents" ]; then
        [ -d "$folder" ] || mkdir "$folder" || set_up_failed "no $folder in the overlay"
        mount -t tmpfs -o mode=0755 tmpfs "$folder" || set_up_failed "no tmpfs at $folder"
    fi
    if [ "$contents" = key ]; then
        local unique
        unique="$(date +%s%N) $(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
        cat >"$folder/prikey.pem" <<KEY
-----BEGIN ENCRYPTED PRIVATE KEY-----
$unique
-----END ENCRYPTED PRIVATE KEY-----
KEY
        chmod 600 "$folder/prikey.pem"
    fi
    hand_install "$hand" "$owned"

    local environment=(env -u CI) before after output code=0
    [ -z "$ci" ] || environment+=("CI=$ci")
    before="$(installation)"
    # No package to look at: the test refuses before it would.
    output="$("${environment[@]}" timeout 60 bash "$package_test" "$scratch/absent.deb" password \
        2>&1)" || code=$?
    after="$(installation)"

    # What the refusal names: each thing found, and a hand install's pieces that no package owns.
    local causes=() cause piece
    [ -z "$status" ] || causes+=("the package $name")
    [ "$contents" != key ] || causes+=("$folder/prikey.pem")
    [ "$contents" != empty ] || causes+=("the folder $folder")
    for piece in $hand; do
        [[ " $owned " == *" $piece "* ]] || causes+=("${hand_path[$piece]} of a hand install")
    done
    [ -z "$ci" ] || [ "$code" -ne 0 ] || fail "exit status 0 under CI"
    [ -n "$ci" ] || [ "$code" -eq 0 ] || fail "exit status $code, not 0"
    for cause in "${causes[@]}"; do
        if [ -z "$ci" ]; then
            grep -q "^skipped: .*$cause" <<<"$output" || fail "no \"skipped:\" line naming $cause"
        else
            grep -q "$cause" <<<"$output" || fail "no word of $cause"
        fi
    done
    if [[ "${causes[*]}" == *"of a hand install"* ]]; then
        grep -q "undo the hand install" <<<"$output" || fail "no advice to undo the hand install"
    elif grep -q "hand install" <<<"$output"; then
        fail "a hand install is named where there is none"
    fi
    if [ "$contents" = key ] && ! [ -e "$folder/prikey.pem" ]; then
        fail "the deployment's prikey.pem was deleted"
    fi
    local now
    now="$(dpkg-query -W -f='${Status}' "$name" 2>/dev/null)"
    if [ -n "$status" ] && [ "$now" != "$status" ]; then
        fail "the package is no longer \"$status\" but \"${now:-unknown to dpkg}\" (purged)"
    fi
    if [ "$before" != "$after" ]; then
        fail "the installation changed"
        diff -u <(echo "$before") <(echo "$after") >&2
    fi
    if [ "$failures" -gt 0 ]; then
        echo "the package test said:" >&2
        echo "    ${output//$'\n'/$'\n'    }" >&2
        return 1
    fi
    return 0
}

if [ "${1:-}" = --inside ]; then
    shift
    run_case "$@"
    exit
fi

source "$(dirname "$(realpath -e "$0")")/../support/unavailable.sh"

package_test="$(realpath -e "$1")" || exit 1
if [ "$(id -u)" -eq 0 ]; then
    as=()
elif sudo -n true 2>/dev/null; then
    as=(sudo -n --preserve-env)
else
    unavailable "a private mount namespace needs root or sudo without a password"
fi
namespace=("${as[@]}" unshare --mount --propagation private --)
"${namespace[@]}" true 2>/dev/null || unavailable "no private mount namespace (unshare failed)"

scratch="$(mktemp -d)"
trap 'rmdir "$scratch"' EXIT
failed=0
for entry in "${cases[@]}"; do
    IFS='|' read -r case status contents hand owned <<<"$entry"
    for ci in "" true; do
        label="$case, CI=${ci:-(unset)}"
        if "${namespace[@]}" bash "$0" --inside "$scratch" "$package_test" "$status" "$contents" \
            "$hand" "$owned" "$ci"; then
            echo "ok: $label"
        else
            echo "FAILED: $label" >&2
            failed=$((failed + 1))
        fi
    done
done
[ "$failed" -eq 0 ] || { echo "$failed case(s) failed" >&2; exit 1; }
echo "the package test refuses to run over an installation and leaves it as it was"
