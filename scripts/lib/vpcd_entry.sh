# The vpcd package's reader entry. The package registers its virtual reader with the machine's
# own pcscd, which then listens on every interface for a card; pcscd reads every file in
# /etc/reader.conf.d, whatever its name. So the entry is set aside with dpkg-divert, out of that
# folder: dpkg then unpacks it there, also when the package is installed later. An entry an
# earlier version of these scripts set aside in the folder under another name is moved out.
# Source it after common.sh.

VPCD_PACKAGE=vsmartcard-vpcd
VPCD_ENTRY=/etc/reader.conf.d/vpcd
VPCD_SET_ASIDE=/etc/vpcd.set-aside
VPCD_SET_ASIDE_BEFORE=/etc/reader.conf.d/vpcd.disabled

# Where dpkg puts the package's entry: the diversion's target, else the entry itself.
vpcd_entry_target() {
    dpkg-divert --truename "$VPCD_ENTRY" 2>/dev/null || echo "$VPCD_ENTRY"
}

# Succeeds when the entry is to be set aside: it is in /etc/reader.conf.d, or diverted there.
vpcd_entry_in_folder() {
    case "$(vpcd_entry_target)" in
        "$VPCD_SET_ASIDE") return 1 ;;
        "$VPCD_SET_ASIDE_BEFORE") return 0 ;;
        *) [ -e "$VPCD_ENTRY" ] ;;
    esac
}

# The one command that sets the entry aside, as a person types it.
vpcd_set_aside_command() {
    local add="dpkg-divert --local --rename --divert $VPCD_SET_ASIDE --add $VPCD_ENTRY"
    if [ "$(vpcd_entry_target)" = "$VPCD_SET_ASIDE_BEFORE" ]; then
        echo "sudo sh -c 'dpkg-divert --local --rename --remove $VPCD_ENTRY && $add'"
    else
        echo "sudo $add"
    fi
}

# As root: sets the entry aside, present or still to be installed.
set_aside_vpcd_entry() {
    local target
    target="$(vpcd_entry_target)"
    [ "$target" != "$VPCD_SET_ASIDE" ] || return 0
    if [ "$target" = "$VPCD_SET_ASIDE_BEFORE" ]; then
        log "moving the set-aside $VPCD_SET_ASIDE_BEFORE out of /etc/reader.conf.d"
        dpkg-divert --local --rename --remove "$VPCD_ENTRY" >/dev/null || return 1
    fi
    log "setting $VPCD_ENTRY aside, to $VPCD_SET_ASIDE"
    dpkg-divert --local --rename --divert "$VPCD_SET_ASIDE" --add "$VPCD_ENTRY" >/dev/null
}
