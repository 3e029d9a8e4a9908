// The card rig keeps its card link off the machine's network.
#include "support/CardRig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/CardStackTest.h"
#include "support/LoopbackPorts.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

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
// not; that network is the rig's own, whose only interface is the loopback one.
class CardRig : public card_rig::StackTest<> {};

TEST_F(CardRig, NothingOfItListensBeyondLoopback) {
    const card_rig::CardSimulator card(card_rig::kReader0, "postal");
    ASSERT_TRUE(card.Inserted());
    const std::string network = card_rig::RigNetwork();
    ASSERT_FALSE(network.empty());
    const std::string procNet = network.substr(0, network.rfind("/ns/net")) + "/net";
    EXPECT_THAT(Interfaces(procNet), ElementsAre("lo"));
    for (const card_rig::VirtualReader& reader : {card_rig::kReader0, card_rig::kReader1}) {
        EXPECT_THAT(ListeningAddresses(reader.port), IsEmpty()) << reader.name;
        EXPECT_FALSE(ListeningAddresses(reader.port, procNet).empty()) << reader.name;
    }
}

}  // namespace
