#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// The real card stack of the tests: a pcscd with the project's virtual readers in a rig of the
// test's own (tests/support/rig-run.sh: a network, a /run/pcscd and processes of its own), and
// card simulators (the cardsim program) in those readers. Tests that use it are declared with
// atm_test(... PCSCD), which runs each of them in a fresh rig, side by side with the others.
namespace card_rig {

struct VirtualReader {
    const char* name;
    std::uint16_t port;
};

inline constexpr VirtualReader kReader0{"ATM Virtual Reader 00 00", 35963};
inline constexpr VirtualReader kReader1{"ATM Virtual Reader 00 01", 35964};

// Empty when the rig's pcscd serves; otherwise why not, for GTEST_SKIP.
std::string Unavailable();

// Whether the tests run under CI (CI=true), where a test that cannot get what it needs fails
// instead of skipping.
bool UnderCi();

// The network the test was started from, which the rig's network (this process's) must not be,
// as a namespace link ("net:[4026531840]"); empty outside a rig.
std::string MachineNetwork();

// Waits until the reader reports a card (present) or none, asking pcsc-lite directly.
bool WaitForCard(const VirtualReader& reader, bool present,
                 std::chrono::milliseconds patience = std::chrono::seconds(10));

// One cardsim program serving a profile in a reader; the card is in the reader once the
// constructor returns (Inserted() tells whether it got there) and is taken out when it ends.
// With `log`, the simulator also reports the power events and every command it is sent. A `pin`
// replaces the profile's PIN on every card it inserts.
class CardSimulator {
public:
    CardSimulator(const VirtualReader& reader, const std::string& profile,
                  const std::vector<std::string>& faults = {}, bool log = false,
                  const std::string& pin = {});
    ~CardSimulator();
    CardSimulator(const CardSimulator&) = delete;
    CardSimulator& operator=(const CardSimulator&) = delete;

    bool Inserted() const { return inserted_; }
    // Takes the card out (or puts it back) and waits until the reader reports it.
    bool Remove();
    bool Insert();
    // Connects the card's link again without waiting for the reader to report the card. After a
    // card vanished in the middle of a command, vpcd takes the next link as the same card and
    // pcscd notices the removal only when that link ends: a test reconnects, then ends the
    // simulator, so that the reader is found empty and sound by what follows.
    bool Reconnect();
    // Puts a card of another profile into the reader (the one in it, if any, goes out first).
    bool InsertProfile(const std::string& profile);
    // The simulator's own account: "status inserted serial=1001 tries=3".
    std::string Status();
    // What the simulator has logged so far, one line each: "power on", "> <command in hex>",
    // "< <answer in hex>" (the data of a PIN command shown as "********").
    std::vector<std::string> Log();

private:
    bool Command(const std::string& command, const std::string& acknowledgement);
    // The next line that starts with `prefix`; the log lines before it are kept in log_.
    std::string ReadReply(const std::string& prefix, std::chrono::milliseconds patience);
    std::string ReadLine(std::chrono::milliseconds patience);

    VirtualReader reader_;
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string pending_;
    std::vector<std::string> log_;
    bool inserted_ = false;
};

}  // namespace card_rig
