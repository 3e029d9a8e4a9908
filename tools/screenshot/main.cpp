// screenshot: writes what the X screen shows to a PNG file.
//
//   DISPLAY=:N screenshot OUTPUT.png
#include <fcntl.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gdi/Picture.h"
#include "qt/GuiApplication.h"

namespace {

// Runs the call and hands back what it wrote to the standard error (a library's message), which
// goes no further.
template <typename Call>
std::string StandardErrorOf(Call call) {
    std::array<int, 2> ends{-1, -1};
    const int error = dup(STDERR_FILENO);
    if (error < 0 || pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        if (error >= 0) {
            close(error);
        }
        call();
        return {};
    }
    dup2(ends[1], STDERR_FILENO);
    close(ends[1]);
    call();
    dup2(error, STDERR_FILENO);
    close(error);
    std::array<char, 512> text{};
    const ssize_t n = read(ends[0], text.data(), text.size());
    close(ends[0]);
    std::string written(text.data(), n > 0 ? static_cast<std::size_t>(n) : 0);
    while (!written.empty() && (written.back() == '\n' || written.back() == '\0')) {
        written.pop_back();
    }
    return written;
}

// Whether the X display of DISPLAY takes a client (with XAUTHORITY's cookie), as Qt's would; when
// not, the server's reason (which the X library writes to the standard error) goes to `reason`.
bool DisplayOpens(std::string& reason) {
    bool opens = false;
    reason = StandardErrorOf([&opens] {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        opens = xcb_connection_has_error(connection) == 0;
        xcb_disconnect(connection);
    });
    return opens;
}

// Qt looks for the session's runtime folder and warns when XDG_RUNTIME_DIR names none: without
// one, a fresh folder of the user's stands in while the tool runs.
class RuntimeFolder {
public:
    RuntimeFolder() {
        if (std::getenv("XDG_RUNTIME_DIR") != nullptr) {
            return;
        }
        std::error_code error;
        std::string path =
            (std::filesystem::temp_directory_path(error) / "screenshot.XXXXXX").string();
        if (!error && mkdtemp(path.data()) != nullptr) {
            path_ = path;
            setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
        }
    }
    ~RuntimeFolder() {
        if (!path_.empty()) {
            std::error_code error;
            std::filesystem::remove_all(path_, error);
        }
    }
    RuntimeFolder(const RuntimeFolder&) = delete;
    RuntimeFolder& operator=(const RuntimeFolder&) = delete;

private:
    std::string path_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenshot OUTPUT.png (the screen of $DISPLAY)\n");
        return 2;
    }
    std::string reason;
    if (!DisplayOpens(reason)) {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') {
            std::fprintf(stderr,
                         "screenshot: could not connect to a display: DISPLAY is not set\n");
        } else {
            std::fprintf(stderr, "screenshot: could not connect to display %s%s%s\n", display,
                         reason.empty() ? "" : ": ", reason.c_str());
        }
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    const RuntimeFolder runtime;
    int guiArgc = 1;
    platform::GuiApplication application(guiArgc, argv, platform::StopSignals::Leave);
    if (!platform::SavePng(application.GrabScreen(), argv[1])) {
        std::fprintf(stderr, "screenshot: could not grab the screen to %s\n", argv[1]);
        return 1;
    }
    return 0;
}
