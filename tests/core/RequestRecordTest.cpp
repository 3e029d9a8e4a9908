/*
 * Plays the page's side of a request: plain values are encrypted, handed to RequestRecord as a row
 * of views, and the decoded form, lists and return code are checked. The IV value comes first
 * because the other values are decrypted under it and the reply is encrypted under it later. A
 * request passes through three stages, namely the IV, the fixed-width blocks and the copy into the
 * caller's form, and a failure in the first two leaves that form as it was. Many tests reuse one
 * record on purpose, to show that a new request replaces what the last one left.
 */
#include "session/RequestRecord.h"

#include <gtest/gtest.h>

#include "session/ATMUtility.h"
#include "session/ResultCodes.h"
#include "support/DevelopmentPeer.h"

namespace {

const std::string kRequestIv = "Req-IV-16-bytes!";
// Fixed positions without separators: the reader type at 0, the issuer at 1 to 8, the account at 9
// to 24, and the reader name from 25 to the end.
const std::string kReaderBlock =
    "1"
    "00500001"
    "0001234567890123"
    "Virtual Reader 0";
// Also cut by position: three fields of 8 characters, then 14 for the time from offset 24 and 8
// for the account from offset 38, 46 in all.
const std::string kTerminalBlock =
    "IFD00001"
    "CHK00001"
    "AGN00001"
    "20240131235959"
    "70012345";

// A request's values as the page sends them: each encrypted under the request IV, "null" as it
// stands, and the IV value first.
template <std::size_t N>
struct Pieces {
    // Takes N-1 values because slot 0 belongs to the IV. The default encrypts the usual IV; tests
    // of a bad IV pass their own text, which is stored as it is.
    explicit Pieces(const std::array<std::string, N - 1>& values,
                    const std::string& iv = DevelopmentPeer().EncryptIvParameter(kRequestIv)) {
        texts[0] = iv;
        for (std::size_t i = 0; i < values.size(); ++i) {
            // The word "null" travels unencrypted, while an empty value is encrypted like other
            // text. The decoder therefore meets two different forms of "nothing".
            texts[i + 1] = values[i] == "null"
                               ? values[i]
                               : DevelopmentPeer().EncryptValue(kRequestIv, values[i]);
        }
        // The views point into this object's own strings, so they are taken after the texts are
        // final. A copied object would keep views into the source; FullTransfer() works because
        // its result is built in place.
        for (std::size_t i = 0; i < N; ++i) {
            views[i] = texts[i];
        }
    }
    std::array<std::string, N> texts;
    std::array<std::string_view, N> views;
};

using TransferPieces = Pieces<9>;

// The order is that of a transfer: bank updates, reader block, session, terminal block, P_CODE,
// agreed list, common list, amount limits.
TransferPieces FullTransfer() {
    return TransferPieces({"700A Dada Bank#812U Other Bank", kReaderBlock, "session-1",
                           kTerminalBlock, "P014A1", "70000001#70000002", "80000001",
                           "1000$2000##"});
}

// The form of a command before decoding: the fields the copy leaves alone are set.
transactionForm CommandForm() {
    transactionForm form;
    form.upCODE = "up";
    form.DepositAccountName = "name";
    form.RemarksToYourself = "remark";
    form.FidoOBCode1 = "fido";
    form.actId = "act";
    form.actTime = 42;
    // From here on come fields that a decoded request empties or overwrites. They are filled so
    // that a copy that forgets one shows up.
    form.PIN = "9999";
    form.transAmount = "100";
    form.DADAAccount = "old";
    form.PreferentialTimes = "old";
    return form;
}

}  // namespace

TEST(RequestRecord, TransferFillsTheSessionFormAndLists) {
    CATMUtility state;
    state.Form = CommandForm();
    const TransferPieces pieces = FullTransfer();
    ASSERT_EQ(state.Request.DecryptTransfer(pieces.views, state.Form), rc::kOk);
    const transactionForm& form = state.Form;
    EXPECT_EQ(form.readerType, "1");
    EXPECT_EQ(form.IssuerId, "00500001");
    EXPECT_EQ(form.OutAccount, "0001234567890123");
    EXPECT_EQ(form.readerName, "Virtual Reader 0");
    EXPECT_EQ(form.sessionId, "session-1");
    EXPECT_EQ(form.IFD_ID, "IFD00001");
    EXPECT_EQ(form.IFDCheckCode, "CHK00001");
    EXPECT_EQ(form.AgencyNumber, "AGN00001");
    EXPECT_EQ(form.transTime, "20240131235959");
    EXPECT_EQ(form.DADAAccount, "70012345");
    EXPECT_EQ(form.P_CODE, "P014A1");
    // "1000$2000##" is split at the dollar sign, and the trailing # signs are dropped.
    EXPECT_EQ(form.AGSELFAMT, "1000");
    EXPECT_EQ(form.NAGSELFAMT, "2000");
    // The copy empties what no request value sets and leaves the rest alone.
    EXPECT_EQ(form.PIN, "");
    EXPECT_EQ(form.transAmount, "");
    EXPECT_EQ(form.PreferentialTimes, "");
    EXPECT_EQ(form.upCODE, "up");
    EXPECT_EQ(form.DepositAccountName, "name");
    EXPECT_EQ(form.RemarksToYourself, "remark");
    EXPECT_EQ(form.FidoOBCode1, "fido");
    EXPECT_EQ(form.actId, "act");
    EXPECT_EQ(form.actTime, 42);

    const RequestRecord& record = state.Request;
    // A # ends an entry, and the spaces inside an entry stay.
    EXPECT_EQ(record.BankUpdates, (std::vector<std::string>{"700A Dada Bank", "812U Other Bank"}));
    EXPECT_EQ(record.AgreedList, (std::vector<std::string>{"70000001", "70000002"}));
    EXPECT_EQ(record.CommonList, (std::vector<std::string>{"80000001"}));
    EXPECT_EQ(record.requestIV, kRequestIv);
}

// After P_CODE this variant has other values than a transfer: the limits, the mobile block and the
// preferential count.
TEST(RequestRecord, PhoneTransferTakesLimitsMobileBlockAndPreferentialCount) {
    RequestRecord record;
    // A count of "null" becomes "0" and not an empty text. As both rounds share the record, a "3"
    // left from the first would be noticed.
    for (const auto& [piece, count] : {std::pair{"3", "3"}, std::pair{"null", "0"}}) {
        transactionForm form = CommandForm();
        const TransferPieces pieces({"", kReaderBlock, "s", kTerminalBlock, "P0PHON", "0$500",
                                     "812#0912345678#Receiver", piece});
        ASSERT_EQ(record.DecryptPhoneTransfer(pieces.views, form), rc::kOk);
        EXPECT_EQ(form.AGSELFAMT, "0");
        EXPECT_EQ(form.NAGSELFAMT, "500");
        EXPECT_EQ(form.mobileBank, "812");
        EXPECT_EQ(form.mobileNo, "0912345678");
        EXPECT_EQ(form.mobileName, "Receiver");
        EXPECT_EQ(form.PreferentialTimes, count);
        EXPECT_TRUE(record.BankUpdates.empty());
    }
}

// This variant takes no form argument, and the record's own Form must stay empty too.
TEST(RequestRecord, AccountListFillsTheListsAndTouchesNoForm) {
    RequestRecord record;
    const Pieces<4> pieces({"700A Dada Bank", "7000#123#c#e", "10"});
    ASSERT_EQ(record.DecryptAccountList(pieces.views), rc::kOk);
    EXPECT_EQ(record.BankUpdates, (std::vector<std::string>{"700A Dada Bank"}));
    EXPECT_EQ(record.CommonList, (std::vector<std::string>{"7000", "123", "c", "e"}));
    // The unsplit text is kept beside the list made from it.
    EXPECT_EQ(record.AccountListText, "7000#123#c#e");
    EXPECT_EQ(record.MaxCount, "10");
    EXPECT_EQ(record.Form.readerName, "");

    // Same record again: "null" has to clear both the text and the list that the first call
    // filled.
    const Pieces<4> none({"", "null", "10"});
    ASSERT_EQ(record.DecryptAccountList(none.views), rc::kOk);
    EXPECT_EQ(record.AccountListText, "");
    EXPECT_TRUE(record.CommonList.empty());
    EXPECT_TRUE(record.BankUpdates.empty());
}

TEST(RequestRecord, ApplicationAndBondingSetTacIdAndCustomerId) {
    RequestRecord record;
    transactionForm form = CommandForm();
    // An application carries no customer id, so the copy must empty this one in spite of its text.
    form.CustomerId = "kept by reset";
    const Pieces<6> application({kReaderBlock, "s", kTerminalBlock, "P611AD", "TAC-1"});
    ASSERT_EQ(record.DecryptApplication(application.views, form), rc::kOk);
    EXPECT_EQ(form.TAC_ID, "TAC-1");
    EXPECT_EQ(form.P_CODE, "P611AD");
    EXPECT_EQ(form.OutAccount, "0001234567890123");
    EXPECT_EQ(form.CustomerId, "");

    // Bonding adds the customer id as its last value. The form still holds "TAC-1" from the
    // application, which "null" has to clear.
    const Pieces<7> bonding({kReaderBlock, "s", kTerminalBlock, "P611AD", "null", "A123456789"});
    ASSERT_EQ(record.DecryptBonding(bonding.views, form), rc::kOk);
    EXPECT_EQ(form.TAC_ID, "");
    EXPECT_EQ(form.CustomerId, "A123456789");
}

TEST(RequestRecord, IvValueThatDoesNotDecryptEndsWith9815InEveryVariant) {
    RequestRecord record;
    // Properly encrypted, but as an ordinary value. The IV parameter has an encryption of its own,
    // so this must be refused like the two malformed texts.
    const std::string foreign = DevelopmentPeer().EncryptValue(kRequestIv, kRequestIv);
    for (const std::string& iv : {std::string("null"), std::string("ABC"), foreign}) {
        transactionForm earlier;
        // Fills the record with a good request in each round. Otherwise the empty lists and the
        // missing IV below would prove nothing about clearing.
        ASSERT_EQ(record.DecryptTransfer(FullTransfer().views, earlier), rc::kOk);
        transactionForm form = CommandForm();
        const transactionForm before = form;
        const TransferPieces transfer({"", kReaderBlock, "s", kTerminalBlock, "P", "", "", ""}, iv);
        // An unusable IV ends the call before the blocks are examined, so the variants below can
        // pass empty values and still get the same code.
        EXPECT_EQ(record.DecryptTransfer(transfer.views, form), rc::kIvNotDecrypted);
        EXPECT_EQ(record.DecryptPhoneTransfer(transfer.views, form), rc::kIvNotDecrypted);
        EXPECT_EQ(record.DecryptAccountList(Pieces<4>({"", "", ""}, iv).views),
                  rc::kIvNotDecrypted);
        EXPECT_EQ(record.DecryptApplication(Pieces<6>({"", "", "", "", ""}, iv).views, form),
                  rc::kIvNotDecrypted);
        EXPECT_EQ(record.DecryptBonding(Pieces<7>({"", "", "", "", "", ""}, iv).views, form),
                  rc::kIvNotDecrypted);
        EXPECT_EQ(form.readerName, before.readerName);
        EXPECT_EQ(form.PIN, before.PIN);
        EXPECT_EQ(form.DADAAccount, before.DADAAccount);
        // The IV of the earlier request is gone as well, which is why EncryptReplyField returns an
        // empty text instead of encrypting under an old IV.
        EXPECT_FALSE(record.requestIV);
        EXPECT_TRUE(record.BankUpdates.empty() && record.AgreedList.empty());
        EXPECT_EQ(record.Form.P_CODE, "");
        EXPECT_EQ(record.EncryptReplyField("P0"), "");
    }
}

TEST(RequestRecord, BlockTooShortFailsAndLeavesTheFormAlone) {
    RequestRecord record;
    // One character short of the 25 that the type, issuer and account need.
    const std::string shortReader = kReaderBlock.substr(0, 24);
    // One character short of the 24 that the first three terminal fields need.
    const std::string shortTerminal = kTerminalBlock.substr(0, 23);
    // Each pair spoils one block and leaves the other whole, so both length checks are exercised.
    for (const auto& [reader, terminal] :
         {std::pair{shortReader, kTerminalBlock}, std::pair{kReaderBlock, shortTerminal}}) {
        transactionForm form = CommandForm();
        const TransferPieces transfer({"", reader, "s", terminal, "P", "", "", ""});
        EXPECT_EQ(record.DecryptTransfer(transfer.views, form), rc::kDecryptFailure);
        EXPECT_EQ(record.DecryptPhoneTransfer(transfer.views, form), rc::kDecryptFailure);
        EXPECT_EQ(
            record.DecryptApplication(Pieces<6>({reader, "s", terminal, "P", ""}).views, form),
            rc::kDecryptFailure);
        EXPECT_EQ(
            record.DecryptBonding(Pieces<7>({reader, "s", terminal, "P", "", "A1"}).views, form),
            rc::kDecryptFailure);
        // The session value decrypts well, yet it is not in the form either: the lengths are
        // checked before anything is copied.
        EXPECT_EQ(form.PIN, "9999");
        EXPECT_EQ(form.readerName, "");
        EXPECT_EQ(form.sessionId, "");
    }
}

TEST(RequestRecord, BlockLengthsDecideTheFieldsTheyFill) {
    struct Case {
        std::string reader, terminal;
        std::string readerName, transTime, dadaAccount;
    };
    // Past the required part a block may stop anywhere, and the open field takes what is there. A
    // terminal block of 30 characters leaves 30 - 24 = 6 for the time, "202401"; one of 39 leaves
    // a single account digit. Characters after position 46 are ignored, as the "extra" case shows.
    const Case cases[] = {
        {kReaderBlock.substr(0, 25), kTerminalBlock.substr(0, 24), "", "", ""},
        {kReaderBlock.substr(0, 40), kTerminalBlock.substr(0, 30), "Virtual Reader ", "202401", ""},
        {kReaderBlock, kTerminalBlock.substr(0, 38), "Virtual Reader 0", "20240131235959", ""},
        {kReaderBlock, kTerminalBlock.substr(0, 39), "Virtual Reader 0", "20240131235959", "7"},
        {kReaderBlock, kTerminalBlock + "extra", "Virtual Reader 0", "20240131235959", "70012345"},
    };
    RequestRecord record;
    for (const Case& c : cases) {
        // The command form starts with "old" in DADAAccount, so the empty results show that a
        // missing part overwrites the field.
        transactionForm form = CommandForm();
        const TransferPieces pieces({"", c.reader, "", c.terminal, "", "", "", ""});
        ASSERT_EQ(record.DecryptTransfer(pieces.views, form), rc::kOk) << c.reader << c.terminal;
        EXPECT_EQ(form.readerName, c.readerName);
        EXPECT_EQ(form.transTime, c.transTime);
        EXPECT_EQ(form.DADAAccount, c.dadaAccount);
    }
}

TEST(RequestRecord, AmountLimitsAndMobileBlocks) {
    // Trailing # signs go first, then the text is split at the first dollar sign, so "1$2$3" gives
    // "1" and "2$3". Without a dollar sign the first limit is "0" and the whole text is the
    // second; "###" shrinks to nothing and follows that rule. For "null" both stay empty.
    const std::tuple<std::string, std::string, std::string> limits[] = {
        {"100$200", "100", "200"}, {"100$200###", "100", "200"},
        {"5000", "0", "5000"},     {"$", "", ""},
        {"1$2$3", "1", "2$3"},     {"###", "0", ""},
        {"null", "", ""},
    };
    RequestRecord record;
    for (const auto& [text, self, other] : limits) {
        transactionForm form;
        // Empty reader and terminal blocks are accepted, unlike blocks that are present but too
        // short.
        const TransferPieces pieces({"", "", "", "", "", "", "", text});
        ASSERT_EQ(record.DecryptTransfer(pieces.views, form), rc::kOk);
        EXPECT_EQ(form.AGSELFAMT, self) << text;
        EXPECT_EQ(form.NAGSELFAMT, other) << text;
    }
    // The block counts if exactly three parts remain once empty ones are dropped. Two parts or
    // four fill none of the fields, while "812##0912#Name" loses its empty part and is taken.
    for (const std::string mobile : {"812#0912345678", "812#09#Name#more", "812##0912#Name"}) {
        transactionForm form;
        const TransferPieces pieces({"", "", "", "", "", "", mobile, ""});
        ASSERT_EQ(record.DecryptPhoneTransfer(pieces.views, form), rc::kOk);
        EXPECT_EQ(form.mobileBank + form.mobileNo + form.mobileName,
                  mobile == "812##0912#Name" ? "8120912Name" : "")
            << mobile;
    }
}

TEST(RequestRecord, NothingOfAnEarlierRequestReachesTheNext) {
    CATMUtility state;
    ASSERT_EQ(state.Request.DecryptTransfer(FullTransfer().views, state.Form), rc::kOk);
    // Bonding sets the customer id and the TAC id, which a transfer does not carry, so the record
    // has something that could leak into the next request.
    const Pieces<7> bonding({kReaderBlock, "s", kTerminalBlock, "P", "TAC", "A123456789"});
    ASSERT_EQ(state.Request.DecryptBonding(bonding.views, state.Form), rc::kOk);

    // The same bank-list updates again; the other values "null" or not decrypting.
    ResetTransactionForm(state.Form);
    TransferPieces second(
        {"700A Dada Bank#812U Other Bank", "", "null", "", "null", "null", "null", "null"});
    // Not hex at all, in place of the reader block.
    second.views[2] = "ZZ";
    // Valid hex, but two bytes are no whole cipher block. It stands in for the terminal block.
    second.views[4] = "0A0B";
    // A value other than the IV that fails to decrypt counts as empty and does not fail the
    // request.
    ASSERT_EQ(state.Request.DecryptTransfer(second.views, state.Form), rc::kOk);
    // Walks the field table instead of naming fields, and checks the caller's form as well as the
    // record's own.
    for (const FormField& field : FormFields()) {
        EXPECT_EQ(FieldText(state.Form, field), "") << field.name;
        EXPECT_EQ(FieldText(state.Request.Form, field), "") << field.name;
    }
    // Two and not four: the list is replaced even when the same updates arrive again.
    EXPECT_EQ(state.Request.BankUpdates.size(), 2u);
    EXPECT_TRUE(state.Request.AgreedList.empty());
    EXPECT_TRUE(state.Request.CommonList.empty());
    EXPECT_EQ(state.Request.CustomerIdText, "");
    EXPECT_EQ(state.Request.TacIdText, "");
}

TEST(RequestRecord, ReplyValuesAreEncryptedUnderTheRequestIv) {
    RequestRecord record;
    // Without a decoded request there is no IV, and the reply value is empty.
    EXPECT_EQ(record.EncryptReplyField("P0"), "");
    transactionForm form;
    ASSERT_EQ(record.DecryptTransfer(FullTransfer().views, form), rc::kOk);
    const std::string choice = record.EncryptReplyField("P1");
    // Decrypting on the peer's side with the request's IV shows that the page can read the reply.
    EXPECT_EQ(DevelopmentPeer().DecryptValue(kRequestIv, choice), "P1");
    // An empty text still gives one block of padding, 16 bytes or 32 hex digits, so it differs
    // from the empty result without an IV.
    EXPECT_EQ(record.EncryptReplyField("").size(), 32u);
}
