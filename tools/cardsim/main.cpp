// cardsim: serves one financial card on a vpcd reader.
//
//   cardsim --port PORT --profile NAME [--fault FAULT]... [--write-needs-pin] [--pin DIGITS]
//           [--log] [--patience-ms N]
//
// Connects to the vpcd driver on 127.0.0.1:PORT (the card is inserted) and answers the reader
// until it ends. Commands on the standard input, one a line: "remove", "insert", "insert PROFILE"
// (the card out, a fresh card of that profile in), "status", "quit". Each is acknowledged on the
// standard output ("removed", "inserted", "status ...", "bye"); a fault that takes the card out
// says "pulled". The end of the standard input ends it as "quit" does. "--pin" gives each card it
// inserts that PIN in place of its profile's. "--log" also prints the power events and the
// commands ("> ") and answers ("< "), PIN blocks masked.
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cardsim/CardProfile.h"
#include "cardsim/FinancialCard.h"
#include "cardsim/VpcdLink.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void OnStopSignal(int) {
    stopRequested = 1;
}

struct Options {
    int port = 0;
    std::string profile = "postal";
    std::vector<std::string> faults;
    bool writeNeedsPin = false;
    std::string pin;  // empty: the profile's
    bool log = false;
    int patienceMs = 10000;
};

int Usage() {
    std::cerr
        << "usage: cardsim --port PORT --profile postal|postal-other|bank [--fault FAULT]...\n"
           "               [--write-needs-pin] [--pin DIGITS] [--log] [--patience-ms N]\n"
           "faults: refuse-write[=SW] malformed-write short-answer=INS tac-length=N\n"
           "        answer=PREFIX:ANSWER pull-on=PREFIX pull-after=PREFIX (hexadecimal)\n";
    return 2;
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--log") {
            options.log = true;
        } else if (arg == "--write-needs-pin") {
            options.writeNeedsPin = true;
        } else if (arg == "--port" && hasValue) {
            options.port = std::atoi(argv[++i]);
        } else if (arg == "--profile" && hasValue) {
            options.profile = argv[++i];
        } else if (arg == "--pin" && hasValue) {
            options.pin = argv[++i];
        } else if (arg == "--fault" && hasValue) {
            options.faults.emplace_back(argv[++i]);
        } else if (arg == "--patience-ms" && hasValue) {
            options.patienceMs = std::atoi(argv[++i]);
        } else {
            return false;
        }
    }
    const bool digits = options.pin.find_first_not_of("0123456789") == std::string::npos;
    return options.port > 0 && options.port < 65536 && digits && options.pin.size() <= 16;
}

// The PIN rule and the PIN of the command line, on a card of a profile.
void ApplyPinOptions(const Options& options, cardsim::CardProfile& profile) {
    profile.writeNeedsPin = profile.writeNeedsPin || options.writeNeedsPin;
    if (!options.pin.empty()) {
        profile.pin = options.pin;
    }
}

std::string Hex(const cardsim::Bytes& bytes) {
    std::string text;
    char digits[3];
    for (const std::uint8_t byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", byte);
        text += digits;
    }
    return text;
}

// A command as logged: the data of VERIFY and of the PIN record write is not shown.
std::string LoggedCommand(const cardsim::Bytes& command) {
    const bool carriesPin = command.size() > 5 && (command[1] == 0x20 || command[1] == 0xD2);
    if (!carriesPin) {
        return Hex(command);
    }
    return Hex(cardsim::Bytes(command.begin(), command.begin() + 5)) + " ********";
}

void Say(const std::string& line) {
    std::cout << line << '\n' << std::flush;
}

class Simulator {
public:
    Simulator(const Options& options, cardsim::CardProfile profile)
        : options_(options),
          card_(std::move(profile)),
          link_(static_cast<std::uint16_t>(options.port)) {}

    bool Insert() {
        if (!link_.Connect(std::chrono::milliseconds(options_.patienceMs))) {
            Say("error: no vpcd reader on 127.0.0.1:" + std::to_string(options_.port));
            return false;
        }
        Say("inserted");
        return true;
    }

    void Remove() {
        link_.Close();
        Say("removed");
    }

    // Takes the card out (when it is in) and puts a fresh card of the profile into the reader,
    // with the faults, the PIN rule and the PIN of the command line.
    void InsertOther(const std::string& name) {
        std::optional<cardsim::CardProfile> profile = cardsim::ProfileNamed(name);
        if (!profile) {
            Say("error: no profile named " + name);
            return;
        }
        ApplyPinOptions(options_, *profile);
        for (const std::string& fault : options_.faults) {
            cardsim::ApplyFault(*profile, fault);
        }
        if (link_.Connected()) {
            // Long enough for the reader's polling to see the card gone before the next one.
            link_.Close();
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        card_ = cardsim::FinancialCard(std::move(*profile));
        Insert();
    }

    // Serves until a stop signal, "quit" or the end of the standard input; returns the exit status.
    int Run() {
        std::string pending;
        while (stopRequested == 0) {
            std::vector<pollfd> watched{{STDIN_FILENO, POLLIN, 0}};
            if (link_.Connected()) {
                watched.push_back({link_.Socket(), POLLIN, 0});
            }
            if (poll(watched.data(), watched.size(), -1) < 0) {
                continue;  // a signal
            }
            for (const pollfd& entry : watched) {
                if (entry.revents == 0) {
                    continue;
                }
                if (entry.fd == STDIN_FILENO) {
                    if (!ReadControl(pending)) {
                        return 0;  // whoever drove it is gone: take the card out with us
                    }
                    if (quit_) {
                        Say("bye");
                        return 0;
                    }
                } else {
                    Serve();
                }
            }
        }
        return 0;
    }

private:
    void Serve() {
        const bool served = link_.ServeOne(card_);
        bool pulled = false;
        for (const cardsim::CardEvent& event : card_.Events()) {
            pulled = pulled || event.kind == cardsim::CardEvent::Kind::Pulled;
            if (options_.log) {
                LogEvent(event);
            }
        }
        card_.ClearEvents();
        if (!served) {
            Say(pulled ? "pulled" : "removed: the reader closed the link");
        }
    }

    static void LogEvent(const cardsim::CardEvent& event) {
        using Kind = cardsim::CardEvent::Kind;
        switch (event.kind) {
            case Kind::PowerOn:
                Say("power on");
                break;
            case Kind::PowerOff:
                Say("power off");
                break;
            case Kind::Reset:
                Say("reset");
                break;
            case Kind::Command:
                Say("> " + LoggedCommand(event.command));
                Say("< " + Hex(event.answer));
                break;
            case Kind::Pulled:
                break;  // said once the link is closed
        }
    }

    // Reads what the standard input has; false once it has ended.
    bool ReadControl(std::string& pending) {
        char buffer[256];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            return false;
        }
        pending.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t end = pending.find('\n'); end != std::string::npos && !quit_;
             end = pending.find('\n')) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            Command(line);
        }
        return true;
    }

    void Command(const std::string& line) {
        if (line == "remove") {
            Remove();
        } else if (line == "insert") {
            Insert();
        } else if (line.starts_with("insert ")) {
            InsertOther(line.substr(7));
        } else if (line == "status") {
            Say("status " + std::string(link_.Connected() ? "inserted" : "removed") + " serial=" +
                std::to_string(card_.NextSerial()) + " tries=" + std::to_string(card_.TriesLeft()));
        } else if (line == "quit") {
            quit_ = true;
        } else if (!line.empty()) {
            Say("error: unknown command " + line);
        }
    }

    const Options& options_;
    cardsim::FinancialCard card_;
    cardsim::VpcdLink link_;
    bool quit_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        return Usage();
    }
    std::optional<cardsim::CardProfile> profile = cardsim::ProfileNamed(options.profile);
    if (!profile) {
        std::cerr << "cardsim: no profile named " << options.profile << '\n';
        return Usage();
    }
    ApplyPinOptions(options, *profile);
    for (const std::string& fault : options.faults) {
        if (!cardsim::ApplyFault(*profile, fault)) {
            std::cerr << "cardsim: no fault named " << fault << '\n';
            return Usage();
        }
    }
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    Simulator simulator(options, std::move(*profile));
    if (!simulator.Insert()) {
        return 1;
    }
    return simulator.Run();
}
