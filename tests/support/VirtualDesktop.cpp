/*
 * Runs a private X server for a test and reads back over xcb what is on its screen. The
 * constructor starts Xvfb, takes the display number from a pipe, opens a Connection to that
 * display and then, if asked, starts the trayer tray host; a step that fails leaves its reason in
 * problem_. The queries go through Connection, which walks the window tree and matches windows to
 * a process by their _NET_WM_PID property. Without a connection they answer with false, zero or an
 * empty list. Shutdown goes the other way: tray host, connection, server.
 */
#include "support/VirtualDesktop.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include "base/CHandle.h"

namespace {

// Reads the display number Xvfb writes once it is ready.
std::string ReadDisplayNumber(int fd, std::chrono::milliseconds patience) {
    // Gathers the characters up to the newline, which marks the number as complete. Digits that
    // are not followed by a newline are dropped and the result is empty, so a caller does not take
    // "1" for a "12" cut short.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd readable{fd, POLLIN, 0};
        // The time left is worked out again for each character, so the patience bounds the whole
        // read. It must be positive before it reaches poll, where a negative time-out means
        // waiting for ever.
        if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) != 1) {
            return {};
        }
        char ch = 0;
        // A read of 0 bytes is the end of the pipe: its last write end was closed, as when the
        // server exits before it is ready.
        if (read(fd, &ch, 1) != 1) {
            return {};
        }
        if (ch == '\n') {
            return number;
        }
        number += ch;
    }
}

// xcb's replies, released as the library wants.
void FreeReply(void* reply) {
    std::free(reply);  // NOLINT(cppcoreguidelines-no-malloc): xcb allocates them so
}
// Owns one xcb reply. It is null when the request failed or the connection broke, so the methods
// below test it before they use it.
template <class T>
using Reply = platform::CHandle<T, &FreeReply>;

}  // namespace

// A client connection of the test to the X server, for what the screen shows.
class VirtualDesktop::Connection {
public:
    explicit Connection(const std::string& display)
        : connection_(xcb_connect(display.c_str(), nullptr)) {
        // xcb_connect returns an object even when it fails, and that object still has to be
        // disconnected, as the destructor does. Leaving here keeps root_ at 0, which is what
        // Usable tests.
        if (xcb_connection_has_error(connection_) != 0) {
            return;
        }
        // The root of the first screen. The server is started with screen 0 alone, the one the
        // "_S0" of the tray selection refers to.
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        tray_ = Atom("_NET_SYSTEM_TRAY_S0");
        pid_ = Atom("_NET_WM_PID");
        embedInfo_ = Atom("_XEMBED_INFO");
        name_ = Atom("_NET_WM_NAME");
        utf8_ = Atom("UTF8_STRING");
    }
    ~Connection() { xcb_disconnect(connection_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool Usable() const { return root_ != 0; }

    // A tray host announces itself by owning the screen's tray selection, so a selection without
    // an owner means that no host is running.
    bool TrayTaken() const {
        const Reply<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(
            connection_, xcb_get_selection_owner(connection_, tray_), nullptr));
        return reply && reply->owner != XCB_WINDOW_NONE;
    }

    // An icon counts as docked once its window sits inside another window instead of directly
    // under the root, names the process, carries _XEMBED_INFO and is viewable. An icon window that
    // no host has taken in is still a child of the root and is not counted.
    int DockedIcons(pid_t pid) const {
        int count = 0;
        Walk(root_, root_, [&](xcb_window_t window, xcb_window_t parent) {
            if (parent != root_ && Cardinal(window, pid_) == static_cast<std::uint32_t>(pid) &&
                HasProperty(window, embedInfo_) && Viewable(window)) {
                ++count;
            }
        });
        return count;
    }

    std::vector<std::string> ShownWindows(pid_t pid, bool resizableOnly) const {
        std::vector<std::string> titles;
        Walk(root_, root_, [&](xcb_window_t window, xcb_window_t parent) {
            // Only direct children of the root count as top-level here. A window manager that put
            // frames around windows would move them a level down, and they would no longer be
            // found.
            if (parent == root_ && Cardinal(window, pid_) == static_cast<std::uint32_t>(pid) &&
                Viewable(window) && (!resizableOnly || Resizable(window))) {
                titles.push_back(Text(window, name_, utf8_));
            }
        });
        return titles;
    }

    // The top-level windows in stacking order, lowest first.
    std::vector<std::uint32_t> Stacking() const {
        const Reply<xcb_query_tree_reply_t> reply(
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
        if (!reply) {
            return {};
        }
        const xcb_window_t* children = xcb_query_tree_children(reply.get());
        return {children, children + xcb_query_tree_children_length(reply.get())};
    }

private:
    // The 0 asks the server to create the atom if it does not exist yet, so an atom fetched before
    // a tray host runs is the same one the host uses later.
    xcb_atom_t Atom(const char* name) const {
        const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr));
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    // Visits the windows below the given one depth first, a parent before its children, and hands
    // each its direct parent. The root itself is not visited.
    void Walk(xcb_window_t window, xcb_window_t parent,
              const std::function<void(xcb_window_t, xcb_window_t)>& visit) const {
        if (window != root_) {
            visit(window, parent);
        }
        const Reply<xcb_query_tree_reply_t> reply(
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
        // A window may be destroyed while the walk is under way; its query then has no reply and
        // the walk goes on with the next sibling.
        if (!reply) {
            return;
        }
        const xcb_window_t* children = xcb_query_tree_children(reply.get());
        const std::vector<xcb_window_t> copy(
            children, children + xcb_query_tree_children_length(reply.get()));
        for (const xcb_window_t child : copy) {
            Walk(child, window, visit);
        }
    }

    // Reads at most 1024 units of 4 bytes, so a value is cut at 4096 bytes. When the property
    // exists with another type than the one asked for, the reply has that type and no value bytes.
    Reply<xcb_get_property_reply_t> Property(xcb_window_t window, xcb_atom_t property,
                                             xcb_atom_t type) const {
        return Reply<xcb_get_property_reply_t>(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, property, type, 0, 1024),
            nullptr));
    }

    // Gives 0 for a property that is missing, of another type or too short. No ordinary process
    // has pid 0, so windows without a pid match none.
    std::uint32_t Cardinal(xcb_window_t window, xcb_atom_t property) const {
        const auto reply = Property(window, property, XCB_ATOM_CARDINAL);
        if (!reply || xcb_get_property_value_length(reply.get()) < 4) {
            return 0;
        }
        return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    }

    bool HasProperty(xcb_window_t window, xcb_atom_t property) const {
        const auto reply = Property(window, property, XCB_GET_PROPERTY_TYPE_ANY);
        return reply && reply->type != XCB_ATOM_NONE;
    }

    std::string Text(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const {
        const auto reply = Property(window, property, type);
        if (!reply) {
            return {};
        }
        return {static_cast<const char*>(xcb_get_property_value(reply.get())),
                static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
    }

    // False when the window's size hints give it a minimum size equal to its maximum.
    bool Resizable(xcb_window_t window) const {
        const auto reply = Property(window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS);
        // The value is read as 32-bit words: word 0 the flags, 5 and 6 the minimum width and
        // height, 7 and 8 the maximum. Nine words make 36 bytes; with fewer there is no fixed size
        // to compare and the window counts as resizable.
        constexpr int kFields = 9;  // flags, 4 obsolete, the minimum and the maximum size
        if (!reply || xcb_get_property_value_length(reply.get()) < kFields * 4) {
            return true;
        }
        const auto* hints = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
        // Bits 4 and 5 of the flags say that the minimum and the maximum size are set. Without
        // both, the numbers in those words mean nothing.
        constexpr std::uint32_t kMinimumAndMaximum = (1U << 4) | (1U << 5);
        return (hints[0] & kMinimumAndMaximum) != kMinimumAndMaximum || hints[5] != hints[7] ||
               hints[6] != hints[8];
    }

    // Viewable is stricter than mapped: the window's ancestors must be mapped too.
    bool Viewable(xcb_window_t window) const {
        const Reply<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, window), nullptr));
        return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    xcb_atom_t tray_ = XCB_ATOM_NONE;
    xcb_atom_t pid_ = XCB_ATOM_NONE;
    xcb_atom_t embedInfo_ = XCB_ATOM_NONE;
    xcb_atom_t name_ = XCB_ATOM_NONE;
    xcb_atom_t utf8_ = XCB_ATOM_NONE;
};

VirtualDesktop::VirtualDesktop(bool trayHost) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        problem_ = "no pipe for the X server";
        return;
    }
    ChildProcess::Options options;
    options.passFd = ready[1];
    options.output = "/dev/null";
    server_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", std::to_string(ready[1]), "-screen",
                                 "0", "1024x768x24", "-nolisten", "tcp", "-noreset"},
        options);
    // The parent has to give up its own write end. While it is open, a server that dies early
    // causes no end of file, and the read lasts the full 60 seconds.
    close(ready[1]);
    // The machine's pace, however loaded: only a server that does not start runs out of it.
    const std::string number = ReadDisplayNumber(ready[0], std::chrono::seconds(60));
    close(ready[0]);
    if (!server_->Started() || number.empty()) {
        problem_ = "Xvfb did not start (package xvfb)";
        return;
    }
    display_ = ":" + number;
    connection_ = std::make_unique<Connection>(display_);
    if (!connection_->Usable()) {
        problem_ = "no connection to the X server on " + display_;
        return;
    }
    if (trayHost && !StartTrayHost()) {
        problem_ = "trayer did not take the tray (package trayer)";
    }
}

VirtualDesktop::~VirtualDesktop() {
    // The tray host goes first, while the connection can still show that the selection was
    // released and the server is still there for it.
    StopTrayHost();
    connection_.reset();
    server_.reset();
}

bool VirtualDesktop::StartTrayHost() {
    ChildProcess::Options options;
    options.environment["DISPLAY"] = display_;
    options.output = "/dev/null";
    trayHost_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/trayer", "--edge", "top", "--align", "right",
                                 "--widthtype", "request", "--height", "24"},
        options);
    // A started process is not yet a tray. Returning only once the selection is taken lets a test
    // dock icons at once.
    return trayHost_->Started() && WaitFor([this] { return TrayTaken(); });
}

void VirtualDesktop::StopTrayHost() {
    trayHost_.reset();
    // Waits for the server to notice that the host is gone, so that a following StartTrayHost does
    // not mistake the old owner for the new one.
    if (connection_) {
        WaitFor([this] { return !TrayTaken(); });
    }
}

bool VirtualDesktop::TrayTaken() const {
    return connection_ && connection_->TrayTaken();
}

int VirtualDesktop::DockedIcons(pid_t pid) const {
    return connection_ ? connection_->DockedIcons(pid) : 0;
}

std::vector<std::string> VirtualDesktop::ShownWindows(pid_t pid) const {
    return connection_ ? connection_->ShownWindows(pid, false) : std::vector<std::string>{};
}

std::vector<std::string> VirtualDesktop::ResizableWindows(pid_t pid) const {
    return connection_ ? connection_->ShownWindows(pid, true) : std::vector<std::string>{};
}

std::vector<std::uint32_t> VirtualDesktop::Stacking() const {
    return connection_ ? connection_->Stacking() : std::vector<std::uint32_t>{};
}

void VirtualDesktop::Pause() {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}
