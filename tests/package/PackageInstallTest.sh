#!/usr/bin/env bash
# The Debian package as a machine gets it: its contents, then an install with apt-get, the
# installed service started on a virtual desktop with a development certificate set where a
# deployment puts its own, "GetAPIVersion" over HTTPS, the stop, and the purge, after which
# nothing of the package is left. Needs root (or sudo); it installs and removes the package.
# It removes nothing it did not make: on a machine that has the package (in any state dpkg keeps
# a record of), a deployment's files in its folder, or a hand install (cmake --install) it touches
# nothing and skips, saying why; under CI (CI=true) it fails.
# Usage: PackageInstallTest.sh PACKAGE.deb PRIVATE_KEY_PASSWORD
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/common.sh"
source "$ROOT/scripts/lib/desktop.sh"

name=atm-companion
folder="/usr/libexec/$name"
certificates=(cert.pem prikey.pem cacert.pem)
# What a hand install into /usr/local puts in place that the package's files would clash with or
# stand beside: the autostart entry (the same file as the package's), the command's link and the
# service's folder.
hand_installed=(/etc/xdg/autostart/"$name".desktop /usr/local/bin/"$name" /usr/local/libexec/"$name")
hand_install_mark="of a hand install"

# What of an installation the machine has already, one line each: the package in any state dpkg
# records, the deployment's files, or else the folder they go in, and what a hand install left
# that no package owns.
installation_found() {
    local state file found=""
    while read -r state; do
        [ -z "$state" ] || [ "$state" = not-installed ] && continue
        echo "the package $name ($state)"
        found=yes
    done < <(dpkg-query -W -f='${db:Status-Status}\n' "$name" 2>/dev/null || true)
    for file in "${certificates[@]}"; do
        [ -e "$folder/$file" ] || [ -L "$folder/$file" ] || continue
        echo "$folder/$file"
        found=yes
    done
    if [ -z "$found" ] && { [ -e "$folder" ] || [ -L "$folder" ]; }; then
        echo "the folder $folder"
    fi
    local present=() owned
    for file in "${hand_installed[@]}"; do
        [ -e "$file" ] || [ -L "$file" ] && present+=("$file")
    done
    [ "${#present[@]}" -gt 0 ] || return 0
    # One look at dpkg's file lists ("PACKAGE[, PACKAGE]: PATH" for each path a package owns).
    owned="$(dpkg-query -S "${present[@]}" 2>/dev/null | sed -n 's/^[^:]*: //p' || true)"
    for file in "${present[@]}"; do
        grep -qxF "$file" <<<"$owned" || echo "$file $hand_install_mark"
    done
}

# What to do to have the test run, for what installation_found printed (on the standard input).
advice() {
    local found
    found="$(cat)"
    echo "  The package test installs and purges $name and puts its own certificate files in"
    echo "  $folder; it removes nothing it did not make, and so has touched nothing."
    if grep -qv "$hand_install_mark\$" <<<"$found"; then
        echo "  To have it run: move the deployment's files aside (sudo mv $folder/*.pem DIR),"
        echo "  remove the package (sudo apt-get purge $name) and the folder, then run scripts/test again."
    fi
    grep -q "$hand_install_mark\$" <<<"$found" || return 0
    cat <<ADVICE
  To have it run: undo the hand install, as the README's "Installing" says, in the checkout it
  was installed from:
    sudo xargs -d '\n' rm -f < build/release/install_manifest.txt
    sudo rm -f /usr/local/bin/$name
    sudo rmdir /usr/local/libexec/$name/AddCA /usr/local/libexec/$name /usr/local/share/doc/$name
    sudo rmdir --ignore-fail-on-non-empty /usr/local/libexec /usr/local/share/{doc,man/man1,icons/hicolor/64x64/apps,icons/hicolor/64x64,icons/hicolor,icons}
  then run scripts/test again.
ADVICE
}

mapfile -t existing < <(installation_found)
if [ "${#existing[@]}" -gt 0 ]; then
    reason="$(printf '%s; ' "${existing[@]}")"
    reason="over this machine's installation: ${reason%; }"
    if [ "${CI:-}" = true ]; then
        echo "FAILED: the package test cannot run $reason" >&2
    else
        echo "skipped: the package test, $reason"
    fi
    printf '%s\n' "${existing[@]}" | advice
    [ "${CI:-}" != true ] || exit 1
    exit 0
fi

deb="$(realpath "$1")"
password="$2"
work="$(mktemp -d)"
service_pid=""
# What this run made, and so removes: the package it installs, the certificate files it puts.
installed=""
placed=""
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

cleanup() {
    if [ -n "$service_pid" ] && kill -0 "$service_pid" 2>/dev/null; then
        kill -KILL "$service_pid" 2>/dev/null || true
    fi
    stop_virtual_desktop "$work/desktop"
    if [ -n "$placed" ]; then
        as_root rm -f "${certificates[@]/#/$folder/}"
    fi
    if [ -n "$installed" ] && dpkg-query -W "$name" >/dev/null 2>&1; then
        as_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q "$name" >/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# What it holds: the service, its script, the command's link, the icon, the autostart entry, the
# manual page and the package's documents; no test program, no key, nothing of the tests.
dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sort >"$work/files"
cat >"$work/expected" <<LIST
./etc/xdg/autostart/$name.desktop
./usr/bin/$name
./usr/libexec/$name/AddCA/addcerts.sh
./usr/libexec/$name/$name
./usr/share/doc/$name/changelog.gz
./usr/share/doc/$name/copyright
./usr/share/icons/hicolor/64x64/apps/$name.png
./usr/share/man/man1/$name.1.gz
LIST
diff -u "$work/expected" "$work/files" || fail "the package holds other files"
dpkg-deb -x "$deb" "$work/contents"
if grep -aqE 'ATM_TEST|gtest|BEGIN [A-Z ]*PRIVATE KEY' -r "$work/contents"; then
    fail "the package carries test code or a private key"
fi

# The package installed as a person installs it.
installed=yes
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt-get install failed"; exit 1; }
version="$(dpkg-query -W -f='${Version}' "$name")"

# The deployment's three certificate files beside the installed service, its key readable by the
# group of the user who runs the service (this test's), as a deployment gives it.
ATM_PRIVATE_KEY_PASSWORD="$password" "$ROOT/scripts/lib/dev-certs.sh" "$work/certs"
placed=yes
as_root install -m 644 "$work/certs/cacert.pem" "$work/certs/cert.pem" "$folder/"
as_root install -m 640 -g "$(id -g)" "$work/certs/prikey.pem" "$folder/"

start_virtual_desktop "$work/desktop" >/dev/null 2>&1 || { fail "no virtual desktop"; exit 1; }
mkdir -p "$work/session"
chmod 700 "$work/session"
env -u DBUS_SESSION_BUS_ADDRESS -u WAYLAND_DISPLAY HOME="$work/session" \
    XDG_RUNTIME_DIR="$work/session" QT_QPA_PLATFORM=xcb "/usr/bin/$name" >"$work/service.out" 2>&1 &
service_pid=$!
port=""
for _ in $(seq 300); do
    port="$(sed -n 's/.*serving 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/service.out" | head -n 1)"
    [ -n "$port" ] || ! kill -0 "$service_pid" 2>/dev/null && break
    sleep 0.1
done
if [ -z "$port" ]; then
    cat "$work/service.out"
    fail "the installed service does not serve"
    exit 1
fi
reply="$(curl -s --max-time 10 --cacert "$folder/cacert.pem" --data GetAPIVersion \
    "https://127.0.0.1:$port/")"
# The version of the package, then the system's version numbers.
expected="^GetAPIVersion\\|\\|0\\|\\|${version//./\\.}\\|\\|Microsoft Windows \\[[0-9.]+\\]$"
[[ "$reply" =~ $expected ]] || fail "GetAPIVersion answered \"$reply\""

kill -TERM "$service_pid"
status=0
wait "$service_pid" || status=$?
service_pid=""
[ "$status" -eq 0 ] || fail "the service ended with $status after SIGTERM"
stop_virtual_desktop "$work/desktop"

# The purge leaves nothing of the package, once the deployment's files are taken away.
as_root rm -f "${certificates[@]/#/$folder/}"
as_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q "$name" >>"$work/apt.log" 2>&1 ||
    fail "apt-get purge failed"
dpkg-query -W "$name" >/dev/null 2>&1 && fail "the package is still known to dpkg"
while read -r file; do
    [ -e "${file#.}" ] || [ -L "${file#.}" ] && fail "${file#.} is left behind"
done <"$work/files"
for dir in "$folder" "/usr/share/doc/$name"; do
    [ -e "$dir" ] && fail "$dir is left behind"
done

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "the package installs, serves GetAPIVersion over HTTPS, stops and purges cleanly"
