// The card rig keeps its card link off the machine's network, and its /tmp off the machine's.
#include "support/CardRig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/CardStackTest.h"
#include "support/LoopbackPorts.h"

using ::testing::ElementsAre;

namespace {

// The names of the network interfaces in the /proc/PID/net folder given.
std::vector<std::string> Interfaces(const std::string& procNet) {
    std::ifstream file(procNet + "/dev");
    std::vector<std::string> names;
    std::string line;
    for (int header = 0; header < 2 && std::getline(file, line); ++header) {
    }
    while (std::getline(file, line)) {
        const std::size_t begin = line.find_first_not_of(' ');
        const std::size_t colon = line.find(':');
        if (begin != std::string::npos && colon != std::string::npos && begin < colon) {
            names.push_back(line.substr(begin, colon - begin));
        }
    }
    return names;
}

// The readers' driver listens on every interface of its network, with a card in the reader or
// not; that network is the rig's own, not the machine's, and its only interface is the loopback
// one.
class CardRig : public card_rig::StackTest<> {};

TEST_F(CardRig, NothingOfItListensBeyondLoopback) {
    const card_rig::CardSimulator card(card_rig::kReader0, "postal");
    ASSERT_TRUE(card.Inserted());
    ASSERT_FALSE(card_rig::MachineNetwork().empty());
    EXPECT_NE(std::filesystem::read_symlink("/proc/self/ns/net").string(),
              card_rig::MachineNetwork());
    EXPECT_THAT(Interfaces("/proc/self/net"), ElementsAre("lo"));
    for (const card_rig::VirtualReader& reader : {card_rig::kReader0, card_rig::kReader1}) {
        EXPECT_FALSE(ListeningAddresses(reader.port).empty()) << reader.name;
    }
}

// The rig's /tmp is a fresh one: all it holds at the start are the folders bound in from the
// machine's /tmp when the checkout lies there (each on a file system other than the fresh /tmp).
TEST_F(CardRig, ItsTmpIsItsOwn) {
    struct stat tmp {};
    ASSERT_EQ(stat("/tmp", &tmp), 0);
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator("/tmp")) {
        struct stat status {};
        ASSERT_EQ(stat(entry.path().c_str(), &status), 0);
        EXPECT_NE(status.st_dev, tmp.st_dev) << entry.path() << ": the machine's /tmp";
    }
}

}  // namespace
