# Shared by scripts/test and scripts/run. Source it; do not run it.

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# Debian packages each kind of work needs.
BUILD_PACKAGES=(cmake ninja-build g++ lld pkg-config libssl-dev)
# The reader layer and the card simulator.
BUILD_PACKAGES+=(libpcsclite-dev)
TEST_PACKAGES=(googletest libgtest-dev libgmock-dev clang libclang-rt-14-dev)
# The source checks: formatting and clang-tidy (run-clang-tidy comes with clang-tidy).
TEST_PACKAGES+=(clang-format clang-tidy)
# The real card stack: pcscd with the virtual reader driver.
TEST_PACKAGES+=(pcscd vsmartcard-vpcd)
# The demo of scripts/run: pcscd, and the virtual reader when the machine has no pcscd of its own.
RUN_PACKAGES=(pcscd vsmartcard-vpcd)
# The demo card's rig, whose folder the user's id alone may pass (setfacl), and its tests.
RUN_PACKAGES+=(acl)
TEST_PACKAGES+=(acl)

# The window layer: Qt Widgets (with its offscreen platform plugin) and the fonts it draws with.
BUILD_PACKAGES+=(qt6-base-dev)
TEST_PACKAGES+=(qt6-qpa-plugins fonts-arphic-uming fonts-liberation2)
RUN_PACKAGES+=(qt6-qpa-plugins fonts-arphic-uming fonts-liberation2)
# The request server, its tests (real clients, development certificates) and scripts/run.
BUILD_PACKAGES+=(libwebsockets-dev zlib1g-dev)
TEST_PACKAGES+=(libcurl4-openssl-dev openssl)
RUN_PACKAGES+=(openssl)
# The application shell: its tests run it on a virtual desktop (Xvfb with the trayer tray host,
# read through xcb) and check the browser certificate stores its script fills (certutil);
# scripts/run starts that desktop where there is no display.
TEST_PACKAGES+=(xvfb xauth trayer libxcb1-dev libnss3-tools)
RUN_PACKAGES+=(xvfb xauth trayer)
# The tests of scripts/run as a user whose sudo asks a password, typed in a terminal of tmux; the
# test of a card that is in its reader before pcscd first looks (strace slows pcscd down).
TEST_PACKAGES+=(sudo tmux strace)
# The browser test: a page in headless Chromium, driven over the DevTools protocol by node.
TEST_PACKAGES+=(chromium nodejs)
# The Debian package: its dependencies from the libraries it links, its checks, and its test.
PACKAGE_PACKAGES=(dpkg-dev lintian curl)

# A line for the person at the terminal; one that can no longer be written (a closed terminal)
# is dropped.
log() { printf '\033[1m==> %s\033[0m\n' "$*" >&2 2>/dev/null || true; }

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        log "need root to run: $*"
        return 1
    fi
}

# Prints those of the packages named that are not installed, one a line.
missing_packages() {
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$' ||
            echo "$package"
    done
}

# The private-key password of the settings a configured build folder $1 was made with.
settings_key_password() {
    local settings
    settings="$(sed -n 's/^ATM_BUILD_SETTINGS:[A-Z]*=//p' "$1/CMakeCache.txt")"
    sed -n 's/^[[:space:]]*PrivateKeyPassword=//p' "$settings" | tail -n 1
}

# Configures and builds one preset.
build_preset() {
    local preset="$1"
    log "building ($preset)"
    cmake --preset "$preset" -S "$ROOT" >/dev/null
    cmake --build --preset "$preset" --parallel "$(nproc)"
}
