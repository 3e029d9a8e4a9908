// cardreaders, as a person runs it, on the real card stack: a card another program holds, then
// the same card free.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "reader/IfdReader.h"
#include "support/CardRig.h"
#include "support/CardStackTest.h"

namespace {

using card_rig::kReader0;
using ::testing::HasSubstr;

// What cardreaders prints on its standard output.
std::string CardReadersOutput() {
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(ATM_CARDREADERS, "r"), pclose);
    std::string output;
    if (!pipe) {
        return output;
    }
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) {
        output.append(buffer, n);
    }
    return output;
}

class CardReadersTool : public card_rig::StackTest<> {};

TEST_F(CardReadersTool, TellsAHeldCardFromAFreeOne) {
    const card_rig::CardSimulator bank(kReader0, "bank");
    ASSERT_TRUE(bank.Inserted());
    const std::string present = std::string(kReader0.name) + ": card present\n";
    {
        IfdContext holder;
        ASSERT_EQ(IFD_ConnectCard(holder, kReader0.name), 0);
        EXPECT_THAT(CardReadersOutput(),
                    HasSubstr(present + "  the card is in use (held by another program)\n"));
    }
    EXPECT_THAT(
        CardReadersOutput(),
        HasSubstr(present + "  issuer 81200123, accounts: 0000123456789012 0000987654321098\n"));
}

}  // namespace
