// drive: works the windows of a service built with the test hooks, through the socket that
// ATM_DRIVER_SOCKET names (the service's own variable).
//
//   drive wait TEMPLATE [SECONDS]      a window of the template is shown (10 s by default)
//   drive shown                        the templates of the windows shown, one a line
//   drive text TEMPLATE CONTROL        a control's text
//   drive visible TEMPLATE CONTROL     1 or 0
//   drive click TEMPLATE CONTROL       a left-button click on the control
//   drive key TEMPLATE KEY             a key to the window ("Return", "Esc", "Tab", "Back",
//                                      "Space", a digit or a letter)
//   drive choose TEMPLATE CONTROL ITEM a combo box item, as the user picks it
//   drive keypad TEMPLATE DIGITS       clicks the on-screen keys whose faces show the digits
//   drive code TEMPLATE PICTURE        the digits of a verification-code picture
//   drive close TEMPLATE               the window's close request
//   drive boxes                        each box shown so far: caption, a tab, its text
//   drive wait-box [SECONDS]           a box is open
//   drive answer BUTTON                presses a button of the open box (ok, cancel, yes, no,
//                                      retry, or its number)
//
// Prints what the command answers; exit status 0 when it did what was asked, 1 when not, 2 when
// the service cannot be reached.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

int Connect(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: drive COMMAND [ARGUMENT]... (ATM_DRIVER_SOCKET names the socket)\n";
        return 2;
    }
    const char* path = std::getenv("ATM_DRIVER_SOCKET");
    if (path == nullptr || *path == '\0') {
        std::cerr
            << "drive: ATM_DRIVER_SOCKET is not set: it names the socket of a service started "
               "with it\n";
        return 2;
    }
    const int fd = Connect(path);
    if (fd < 0) {
        std::cerr << "drive: no service on the socket that ATM_DRIVER_SOCKET names\n";
        return 2;
    }
    std::string line;
    for (int i = 1; i < argc; ++i) {
        line += (i > 1 ? " " : "") + std::string(argv[i]);
    }
    line += '\n';
    if (send(fd, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) {
        close(fd);
        return 2;
    }
    std::string reply;
    char buffer[4096];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) {
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    if (reply.rfind("ok\n", 0) == 0) {
        std::cout << reply.substr(3);
        return 0;
    }
    std::cerr << (reply.empty() ? "drive: no answer\n" : reply);
    return reply.empty() ? 2 : 1;
}
