// The reader layer through the real stack: pcsc-lite, pcscd with the vpcd driver, and the card
// simulator connected to it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/DebugOutput.h"
#include "cardsim/FinancialCard.h"
#include "reader/FiscCard.h"
#include "reader/IfdReader.h"
#include "support/CardRig.h"

namespace {

namespace pcsc = platform::pcsc;
using card_rig::CardSimulator;
using card_rig::kReader0;
using card_rig::kReader1;

// A skip raised in SetUp keeps the test body from running, so a machine without the reader stack
// reports skipped tests instead of failed ones. The text from Unavailable() is the reason shown;
// an empty one lets the test go on.
class ReaderStack : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string unavailable = card_rig::Unavailable();
        if (!unavailable.empty()) {
            GTEST_SKIP() << unavailable;
        }
    }
};

// Gives 64 bytes that repeat the digits 0 to 9, so the last one, at index 63, is '3'. The content
// is the same on each call, which lets a TAC be computed again for comparison.
std::vector<std::uint8_t> SampleRecord() {
    std::vector<std::uint8_t> record(64);
    for (std::size_t i = 0; i < record.size(); ++i) {
        record[i] = static_cast<std::uint8_t>('0' + i % 10);
    }
    return record;
}

// One card session from listing to writing. The steps depend on each other: the PIN changed
// halfway is the one used later, and the writes need the session left by the last correct PIN.
TEST_F(ReaderStack, ListsConnectsReadsAndWorksThePin) {
    CardSimulator postal(kReader0, "postal");
    ASSERT_TRUE(postal.Inserted());
    IfdContext ifd;

    std::vector<std::string> readers;
    EXPECT_EQ(IFD_ListReaders(ifd, readers), 0) << "listed without a context";
    // A superset is enough, since the machine may have further readers.
    EXPECT_THAT(readers, testing::IsSupersetOf({kReader0.name, kReader1.name}));

    ASSERT_EQ(IFD_ConnectCard(ifd, kReader0.name), 0);
    EXPECT_EQ(ifd.activeProtocol, pcsc::kProtocolT1);
    // The length is asserted first because std::equal reads as many bytes from ifd.atr as the
    // expected ATR has.
    ASSERT_EQ(ifd.atrLength, cardsim::FinancialCard::Atr().size());
    EXPECT_TRUE(std::equal(cardsim::FinancialCard::Atr().begin(),
                           cardsim::FinancialCard::Atr().end(), ifd.atr.begin()));
    EXPECT_EQ(IFD_IsReaderPresent(ifd), 1);

    std::string primary, selected, issuerId, issuerInfo;
    EXPECT_EQ(FISC_ReadCardInfo(ifd, primary, selected, issuerId, issuerInfo, 2), 0);
    EXPECT_EQ(issuerId, "70000010");
    EXPECT_EQ(issuerInfo.size(), 60u);
    EXPECT_EQ(primary, "0000012345678908");
    EXPECT_EQ(selected, "0000000012345678");
    std::vector<std::string> accounts;
    EXPECT_EQ(FISC_ListAccounts(ifd, accounts), 0);
    EXPECT_EQ(accounts, (std::vector<std::string>{"0000012345678908", "0000000012345678"}));
    std::vector<std::string> agreed;
    // A card without agreed accounts is no error: the call returns 0 with an empty list, and the
    // card's answer 6A82, "file not found" in ISO 7816-4, stays readable in lastSW.
    EXPECT_EQ(FISC_ListRecords1002(ifd, agreed), 0);
    EXPECT_TRUE(agreed.empty());
    EXPECT_EQ(ifd.lastSW, 0x6A82u);

    std::uint32_t sw = 0;
    // The return value tells that the exchange with the card worked, and sw tells what the card
    // decided. A wrong PIN therefore returns 0, and a caller has to look at sw as well.
    EXPECT_EQ(IFD_VerifyPIN(ifd, "111111", sw), 0);
    EXPECT_EQ(sw, 0x6608u);
    std::string issuer;
    EXPECT_LT(FISC_ReadIssuerRecord(ifd, issuer), 0) << "a wrong PIN leaves the card disconnected";

    // The wrong PIN dropped the connection, yet this call succeeds without an IFD_ConnectCard in
    // between.
    EXPECT_EQ(IFD_VerifyPIN(ifd, "123456", sw), 0);
    EXPECT_EQ(sw, 0x9000u);
    // Just the new PIN is passed, directly after the old one was verified.
    EXPECT_EQ(IFD_ChangePIN(ifd, "13572468", sw), 0);
    EXPECT_EQ(sw, 0x9000u);
    EXPECT_EQ(IFD_VerifyPIN(ifd, "13572468", sw), 0);
    EXPECT_EQ(sw, 0x9000u);
    EXPECT_EQ(IFD_VerifyPIN(ifd, "123456", sw), 0);
    EXPECT_EQ(sw, 0x6608u) << "the old PIN is gone";
    // Ends on a correct PIN, because the wrong one just before would leave the card disconnected
    // for the writes below.
    EXPECT_EQ(IFD_VerifyPIN(ifd, "13572468", sw), 0);
    EXPECT_EQ(sw, 0x9000u);

    // A second card object with the same data works out the expected TAC locally, independent of
    // the answer that came through the reader.
    const cardsim::FinancialCard sameCard(cardsim::PostalCard());
    const std::vector<std::uint8_t> record = SampleRecord();
    // Each accepted write uses up one serial number, so two writes give 1001 and 1002, and the
    // status at the end shows 1003 as the next.
    for (const std::uint32_t serial : {1001u, 1002u}) {
        std::vector<std::uint8_t> response;
        EXPECT_EQ(FISC_WriteRecordWithSNUMTAC(ifd, 0x10, 0x80, record, response, sw), 0);
        EXPECT_EQ(sw, 0x9000u);
        // The 19 bytes are indexed below: the serial text is at 1 to 8 and the TAC at 11 to 18.
        // The bytes at 0, 9 and 10 are not compared.
        ASSERT_EQ(response.size(), 19u);
        EXPECT_EQ(std::string(response.begin() + 1, response.begin() + 9),
                  cardsim::FinancialCard::SerialText(serial));
        EXPECT_EQ(std::vector<std::uint8_t>(response.begin() + 11, response.end()),
                  sameCard.ComputeTac(serial, record));
    }
    EXPECT_EQ(postal.Status(), "status inserted serial=1003 tries=3");
}

// Follows one context through removal and reinsertion of its card. State 0 means a card is in the
// reader and 1 means it is gone.
TEST_F(ReaderStack, CardRemovedAndInsertedAgain) {
    CardSimulator postal(kReader0, "postal");
    ASSERT_TRUE(postal.Inserted());
    IfdContext ifd;
    ASSERT_EQ(IFD_ConnectCard(ifd, kReader0.name), 0);
    // Starts at a value that is neither 0 nor 1, so a call that leaves it unset cannot pass.
    int state = -1;
    EXPECT_EQ(IFD_CheckCardInsert(ifd, "", state), 0);
    EXPECT_EQ(state, 0);

    ASSERT_TRUE(postal.Remove());
    EXPECT_EQ(IFD_CheckCardInsert(ifd, "", state), 0);
    EXPECT_EQ(state, 1);
    std::uint32_t sw = 0;
    EXPECT_LT(FISC_SelectFile(ifd, kIssuerFile, sw), 0);
    EXPECT_EQ(IFD_IsReaderPresent(ifd), 1) << "the reader stays";

    ASSERT_TRUE(postal.Insert());
    EXPECT_EQ(IFD_CheckCardInsert(ifd, "", state), 0);
    EXPECT_EQ(state, 0);
    // The new card session needs a new connect. Without a reader name the call goes back to the
    // reader that the context used before.
    EXPECT_EQ(IFD_ConnectCard(ifd), 0);
    std::string issuer;
    EXPECT_EQ(FISC_ReadIssuerRecord(ifd, issuer), 0);
    EXPECT_EQ(issuer, "70000010");
    std::string name;
    EXPECT_EQ(IFD_ReConnectCard(ifd, 1, &name), 0);
    EXPECT_EQ(name, kReader0.name);
}

// Two ways for a connect to fail: no card in the reader, and a card that another context holds.
TEST_F(ReaderStack, EmptyReaderAndACardHeldElsewhere) {
    CardSimulator postal(kReader0, "postal");
    ASSERT_TRUE(postal.Inserted());
    IfdContext ifd;
    // No simulator is attached to the second reader here. The number is 0x8010000C read as a
    // signed 32-bit value, SCARD_E_NO_SMARTCARD.
    EXPECT_EQ(IFD_ConnectCard(ifd, kReader1.name), -2146435060) << "no smart card";

    // The holder has to stay connected until the second connect has been tried, or there would be
    // no sharing conflict.
    IfdContext holder;
    ASSERT_EQ(IFD_ConnectCard(holder, kReader0.name), 0);
    // Created before the failing call, so that the trace line of that call is caught.
    platform::DebugCapture trace;
    EXPECT_EQ(IFD_ConnectCard(ifd, kReader0.name), pcsc::kSharingViolation);
    EXPECT_THAT(trace.Text(),
                testing::HasSubstr("Call SCardConnect return SCARD_E_SHARING_VIOLATION\n"));
}

// The counterpart to the postal card: here the agreed list has entries, each of 24 digits.
TEST_F(ReaderStack, BankCardWithAgreedAccounts) {
    CardSimulator bank(kReader1, "bank");
    ASSERT_TRUE(bank.Inserted());
    IfdContext ifd;
    ASSERT_EQ(IFD_ConnectCard(ifd, kReader1.name), 0);
    std::vector<std::string> agreed;
    EXPECT_EQ(FISC_ListRecords1002(ifd, agreed), 0);
    EXPECT_EQ(agreed,
              (std::vector<std::string>{"700000120000012345678908", "812003450000555566667777"}));
    std::string account, issuer;
    // The account comes out first and the issuer second, the reverse of the function's name order
    // for neither string to be mixed up when calling it.
    EXPECT_EQ(FISC_ReadIssuerAndAccount(ifd, account, issuer), 0);
    EXPECT_EQ(issuer, "81200123");
    EXPECT_EQ(account, "0000123456789012");
}

TEST_F(ReaderStack, RefusedWriteAndShortAnswersAsTheCardSendsThem) {
    CardSimulator faulty(kReader0, "postal", {"refuse-write", "short-answer=B2"});
    ASSERT_TRUE(faulty.Inserted());
    IfdContext ifd;
    ASSERT_EQ(IFD_ConnectCard(ifd, kReader0.name), 0);
    std::uint32_t sw = 0;
    // Filled beforehand, so the empty result below shows that a refused write clears what the
    // caller passed in.
    std::vector<std::uint8_t> response{1};
    // A refusal by the card is still a completed exchange: 0 is returned and 6985 arrives in sw.
    EXPECT_EQ(FISC_WriteRecordWithSNUMTAC(ifd, 0x10, 0x80, SampleRecord(), response, sw), 0);
    EXPECT_EQ(sw, 0x6985u);
    EXPECT_TRUE(response.empty());

    std::vector<std::string> accounts;
    // B2 is READ RECORD in ISO 7816-4. The cut-off answer ends the listing with no accounts and
    // without an error code.
    EXPECT_EQ(FISC_ListAccounts(ifd, accounts), 0);
    EXPECT_TRUE(accounts.empty());
    EXPECT_EQ(ifd.lastSW, 0u) << "a one-byte answer has no status word";
}

}  // namespace
