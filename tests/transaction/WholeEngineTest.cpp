// The nineteen operations of the engine in one table on the in-process fake: the record each has
// the card sign, the message it seals, the commands it sends and the form fields it writes.
#include <gtest/gtest.h>

#include <set>

#include "OperationTest.h"
#include "support/FreedMemoryWatch.h"
#include "transaction/MessageLayouts.h"

namespace {

using Slots = record::SlotValues (*)(const transactionForm&);
using Operation = std::int32_t (*)(CTransaction&, transactionForm&, std::string&);
using Prepare = void (*)(transactionForm&);

// The commands of an operation's steps, by their first three bytes.
enum class Step { PinCheck, CardRead, AccountList, Refresh, Write };

// Turns a row's steps into the flat list of command heads, in sending order, that the test
// compares with everything the fake reader received. The comparison is exact, so an extra, missing
// or reordered command fails the row. For example {PinCheck, Write} becomes 00A404, 002000,
// 00E210.
std::vector<std::string> Heads(const std::vector<Step>& steps) {
    std::vector<std::string> heads;
    for (const Step step : steps) {
        switch (step) {
            case Step::PinCheck:
                heads.insert(heads.end(), {"00A404", "002000"});
                break;
            case Step::CardRead:
                // The head 00B203 stands here twice because two commands of the card read share
                // their first three bytes. The list is a sequence, not a set, so dropping the
                // repeat would fail every row that reads the card.
                heads.insert(heads.end(), {"00A402", "00B201", "00B202", "00B203", "00B203"});
                break;
            case Step::AccountList:
                // One select, then eight reads with the third byte running from 03 to 0A in
                // hexadecimal, so 09 is followed by 0A and not by 10.
                heads.insert(heads.end(), {"00A402", "00B203", "00B204", "00B205", "00B206",
                                           "00B207", "00B208", "00B209", "00B20A"});
                break;
            case Step::Refresh:
                // The same head as the first command of PinCheck but without 002000 after it. A
                // row with Refresh and PinCheck therefore expects 00A404 twice.
                heads.emplace_back("00A404");
                break;
            case Step::Write:
                heads.emplace_back("00E210");
                break;
        }
    }
    return heads;
}

// Binds a member function at compile time, so that each instance is an ordinary function of the
// type Operation and fits the table. Operations with further arguments, or with output before form
// as in BankCodeTransfer, need a lambda in their row instead.
template <std::int32_t (CTransaction::*operation)(transactionForm&, std::string&)>
std::int32_t Plain(CTransaction& engine, transactionForm& form, std::string& output) {
    return (engine.*operation)(form, output);
}

// The text searched for in freed memory and in the debug output. Keep it different from every
// other value in the forms, or a harmless match would fail the test.
constexpr const char* kServicePassword = "975312";

const std::set<std::string> kIdentity{"IssuerId", "IssuerAccount", "OutAccount", "IssuerRemark"};

// Joins the common identity fields, the row's own fields and the two card results into the set of
// fields that may change. Identity({"TXCode"}) gives seven names. A name listed twice does no
// harm, since the set keeps one.
std::set<std::string> Identity(std::initializer_list<std::string> more) {
    std::set<std::string> fields = kIdentity;
    fields.insert(more);
    fields.insert({"SNUM", "TSAC"});
    return fields;
}

class WholeEngine : public OperationTest {};

TEST_F(WholeEngine, EveryOperationByItsTables) {
    using F = transactionForm;
    using S = record::SlotValues;
    // The order of these letters in a row matters: {P, R, W} and {R, P, W} send the same commands
    // in a different order, and the test tells them apart.
    const Step P = Step::PinCheck;
    const Step R = Step::CardRead;
    const Step W = Step::Write;
    // The function members are plain pointers, so the lambdas in the rows must not capture
    // anything. What a row needs has to come from its parameters or from constants.
    const struct {
        const char* name;
        Operation run;
        Prepare prepare;
        // A reference to the layout, not a copy, so a row must name an object that outlives the
        // table.
        const record::Layout& layout;
        Slots slots;  // over the form as the card signed it
        SecretString (*builder)(const transactionForm&);
        std::vector<Step> steps;
        // The fields the operation is allowed to change. It is a permission, not a duty: a listed
        // field that stays the same passes.
        std::set<std::string> written;
    } cases[] = {
        {"Inquiry",
         Plain<&CTransaction::Inquiry>,
         [](F& f) {
             // This row spells out its written fields instead of calling Identity, because
             // IssuerId, IssuerAccount and OutAccount set here must come back unchanged.
             f.TAC_ID = "25";
             f.IssuerId = "70000010";
             f.IssuerAccount = "0000012345678908";
             f.OutAccount = "0000000012345678";
         },
         record::InquiryRecord28,
         [](const F& f) { return S{.code = "2500", .debitAccount = f.OutAccount}; },
         BuildInquiryXml,
         {P, R, Step::AccountList, W},
         {"IssuerRemark", "SNUM", "TSAC", "TXCode", "TAC_ID"}},
        {"DadaInquiryTransfer",
         Plain<&CTransaction::DadaInquiryTransfer>,
         [](F& f) { f.TAC_ID = "P611A1"; },
         record::EbcdicRecord64,
         [](const F& f) { return S{.amount = "0000000000000000", .debitAccount = f.OutAccount}; },
         BuildInquiryXml,
         {P, R, W},
         Identity({"TXCode"})},
        {"Transfer",
         [](CTransaction& e, F& f, std::string& o) { return e.Transfer(f, o, 1); },
         [](F& f) { f.TAC_ID = "P014A1"; },
         record::PackedRecord64,
         [](const F& f) {
             // TXCode, transAmount and DepositAccount are all on this row's written list, so the
             // slots take them as the operation left them, not as the page sent them.
             return S{.code = f.TXCode,
                      .amount = f.transAmount,
                      .counterAccount = f.DepositAccount,
                      .debitAccount = f.OutAccount};
         },
         BuildTransferXml,
         {R, P, W},
         Identity({"TXCode", "transAmount", "DepositAccount"})},
        {"BankCodeTransfer",
         [](CTransaction& e, F& f, std::string& o) { return e.BankCodeTransfer(o, f, 1); },
         [](F& f) { f.transAmount = "00000000100000"; },
         record::AsciiRecord80,
         [](const F& f) { return S{.code = f.TAC_ID, .debitAccount = f.OutAccount}; },
         BuildTransferXml,
         {R, P, W},
         Identity({"TAC_ID", "DepositAccount", "TXCode"})},
        {"TransferPhone",
         Plain<&CTransaction::TransferPhone>,
         [](F& f) {
             // DepositAccount starts as ten digits and may be replaced, as may DepositBank. P_CODE
             // and mobileBank are input only and fail the row if they change.
             f.P_CODE = "YEBB11";
             f.mobileBank = "812";
             f.DepositAccount = "0912345678";
             f.transAmount = "00000000100000";
         },
         record::AsciiRecord80,
         [](const F& f) { return S{.code = f.TXCode, .debitAccount = f.OutAccount}; },
         BuildTransferXml,
         {R, P, W},
         Identity({"TAC_ID", "TXCode", "DepositAccount", "DepositBank"})},
        {"DadaPayment",
         Plain<&CTransaction::DadaPayment>,
         [](F& f) {
             // PowerFeeNumber and PowerFeeCheckCode must stay as set. The record's counter account
             // comes from CancelNumber instead, which the operation may write.
             f.TAC_ID = "P014A6";
             f.PowerFeeNumber = "1234567890123";
             f.PowerFeeCheckCode = "9";
         },
         record::PackedRecord64,
         [](const F& f) {
             return S{.code = f.TXCode,
                      .amount = f.transAmount,
                      .counterAccount = f.CancelNumber,
                      .debitAccount = f.OutAccount};
         },
         BuildDadaPaymentXml,
         {P, R, W},
         Identity({"transAmount", "TXCode", "CancelNumber"})},
        {"WideFee",
         Plain<&CTransaction::WideFee>,
         [](F& f) { f.transAmount = "00000000100000"; },
         record::AsciiRecord64,
         [](const F& f) { return S{.code = f.TAC_ID, .debitAccount = f.OutAccount}; },
         BuildWideFeeXml,
         {P, R, W},
         Identity({"TAC_ID", "TXCode"})},
        {"TaxTransfer",
         Plain<&CTransaction::TaxTransfer>,
         [](F& f) {
             // Of these inputs only CancelNumber may be changed by the operation. The amount,
             // TaxType and TaxUnit must come back as they went in.
             f.transAmount = "00000000100000";
             f.TaxType = "15050";
             f.TaxUnit = "331";
             f.CancelNumber = "A123456789";
         },
         record::TaxRecord85,
         [](const F& f) { return S{.code = f.TAC_ID, .debitAccount = f.OutAccount}; },
         BuildTaxXml,
         {P, R, W},
         Identity({"TAC_ID", "TXCode", "CancelNumber"})},
        {"VisaRenewal",
         Plain<&CTransaction::VisaRenewal>,
         [](F& f) {
             f.TAC_ID = "P014A1";
             f.TXCode = "2581";
             f.transAmount = "00000000000000";
         },
         record::PackedRecord64,
         [](const F& f) {
             // Counter account and debit account are both OutAccount, so the expected record
             // carries the same account in both slots.
             return S{.code = f.TXCode,
                      .amount = f.transAmount,
                      .counterAccount = f.OutAccount,
                      .debitAccount = f.OutAccount};
         },
         BuildVisaRenewalXml,
         {P, R, W},
         Identity({})},
        {"TransOLMAR",
         [](CTransaction& e, F& f, std::string& o) { return e.TransOLMAR(f, o, "Y", "0"); },
         [](F& f) {
             // None of these three values is on the written list, so the operation has to work
             // with the caller's codes and account and leave them alone.
             f.TAC_ID = "P014A1";
             f.TXCode = "2580";
             f.DepositAccount = "0000000087654321";
         },
         record::PackedRecord64,
         [](const F& f) {
             return S{.code = f.TXCode,
                      .amount = f.transAmount,
                      .counterAccount = f.DepositAccount,
                      .debitAccount = f.OutAccount};
         },
         BuildBasicXml,
         {Step::Refresh, R, P, W},
         Identity({"transAmount"})},
        {"TransMAC",
         Plain<&CTransaction::TransMAC>,
         [](F& f) {
             // The slots of this row leave the code unset, so TXCode does not reach the expected
             // record. It is still checked, because it must come back unchanged.
             f.TAC_ID = "P611A1";
             f.TXCode = "2590";
         },
         record::EbcdicRecord64,
         [](const F& f) { return S{.amount = f.transAmount, .debitAccount = f.OutAccount}; },
         BuildBasicXml,
         {Step::Refresh, R, P, W},
         Identity({"transAmount"})},
        {"VisaActivate",
         Plain<&CTransaction::VisaActivate>,
         [](F& f) {
             f.TAC_ID = "P014A1";
             f.TXCode = "2581";
             f.transAmount = "00000000000000";
             f.DepositBank = "70000000";
         },
         record::PackedRecord64,
         [](const F& f) {
             return S{.code = f.TXCode,
                      .amount = f.transAmount,
                      .counterAccount = f.OutAccount,
                      .debitAccount = f.OutAccount};
         },
         BuildReasonXml,
         {P, R, W},
         Identity({})},
        {"DadaAccount",
         Plain<&CTransaction::DadaAccount>,
         [](F& f) {
             // UserDefine holds three parts divided by semicolons. It is not on the written list,
             // so splitting it must not alter the form's own text.
             f.TAC_ID = "D38713";
             f.transAmount = "00000000000000";
             f.UserDefine = "0223456789;Taipei;someone@example.com";
         },
         record::PackedRecord64,
         [](const F& f) {
             return S{.code = f.TXCode,
                      .amount = "00000000000000",
                      .counterAccount = f.OutAccount,
                      .debitAccount = f.OutAccount};
         },
         BuildDadaAccountXml,
         {P, R, W},
         Identity({"TXCode"})},
        {"AccountSetting",
         Plain<&CTransaction::AccountSetting>,
         [](F& f) {
             f.TAC_ID = "P116A5";
             f.transAmount = "00000000000000";
         },
         record::PackedRecord64,
         [](const F& f) {
             return S{.code = f.TXCode,
                      .amount = "00000000000000",
                      .counterAccount = f.OutAccount,
                      .debitAccount = f.OutAccount};
         },
         BuildAccountSettingXml,
         {P, R, W},
         Identity({"TXCode"})},
        {"OlmarAppCert",
         Plain<&CTransaction::OlmarAppCert>,
         [](F& f) {
             // DADAAccount gets the four letters "null" as text, not a null pointer. UserDefine is
             // not on this row's written list, so here the password has to remain in the form,
             // unlike in the two rows that follow.
             f.TAC_ID = "P116A9";
             f.TXCode = "2581";
             f.DADAAccount = "null";
             f.UserDefine = kServicePassword;
         },
         record::PackedRecord64,
         [](const F& f) {
             // The debit account is IssuerAccount here, where the rows above use OutAccount.
             // CardLess and BondingDevice below do the same.
             return S{.code = f.TXCode,
                      .amount = f.transAmount,
                      .counterAccount = f.DepositAccount,
                      .debitAccount = f.IssuerAccount};
         },
         BuildReasonXml,
         {P, R, W},
         Identity({"DepositBank", "DepositAccount"})},
        {"CardLess",
         Plain<&CTransaction::CardLess>,
         [](F& f) {
             // UserDefine is on the written list here, which turns on the check at the end of the
             // loop that the password was replaced.
             f.TAC_ID = "P116A9";
             f.TXCode = "2581";
             f.UserDefine = kServicePassword;
         },
         record::PackedRecord64,
         [](const F& f) {
             return S{.code = f.TXCode,
                      .amount = f.transAmount,
                      .counterAccount = f.DepositAccount,
                      .debitAccount = f.IssuerAccount};
         },
         BuildReasonXml,
         {P, R, W},
         Identity({"DepositBank", "DepositAccount", "UserDefine"})},
        {"BondingDevice",
         Plain<&CTransaction::BondingDevice>,
         [](F& f) {
             f.TAC_ID = "P116A9";
             f.TXCode = "2581";
             f.CustomerId = "A123456789";
             f.UserDefine = kServicePassword;
         },
         record::PackedRecord64,
         [](const F& f) {
             return S{.code = f.TXCode,
                      .amount = f.transAmount,
                      .counterAccount = f.DepositAccount,
                      .debitAccount = f.IssuerAccount};
         },
         BuildReasonXml,
         {P, R, W},
         Identity({"DepositBank", "DepositAccount", "UserDefine"})},
        {"FidoVerify",
         Plain<&CTransaction::FidoVerify>,
         [](F& f) {
             // TAC_ID may change in this row, and does so after the card has signed. The record is
             // therefore compared with the value set here, the message with the later one.
             f.OutAccount = "0000012345678908";
             f.TAC_ID = "P611A1";
             f.TXCode = "2590";
             f.transAmount = "0000000000000000";
         },
         record::EbcdicRecord64,
         [](const F& f) { return S{.amount = f.transAmount, .debitAccount = f.OutAccount}; },
         BuildBasicXml,
         {P, R, W},
         Identity({"TAC_ID"})},
        {"FidoVerifyOB",
         Plain<&CTransaction::FidoVerifyOB>,
         [](F& f) {
             // The steps of this row have no PinCheck, so a 002000 command would fail it. The
             // single 00A404 it expects belongs to Refresh.
             f.PIN = "";
             f.TXCode = "2566";
             f.TAC_ID = "2566";
             f.transAmount = "00000000000000";
             f.FidoOBCode1 = "01";
             f.FidoOBCode2 = "02";
             f.CustomerId = "A123456789";
         },
         record::FidoRecord90,
         [](const F& f) { return S{.debitAccount = f.OutAccount}; },
         BuildBasicXml,
         {Step::Refresh, R, W},
         Identity({})},
    };
    // Gathers the trace of every row, so that the searches after the loop cover all operations at
    // once.
    std::string debugOutput;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseCard(Postal());
        // Kept untouched beside the form the engine works on, so that the fields can be compared
        // one by one after the run.
        transactionForm before = PageForm();
        c.prepare(before);
        transactionForm form = before;
        // Has to be read before the run: Opened needs the serial that was next when the operation
        // started.
        const std::uint32_t serial = Card().NextSerial();
        std::string output;
        std::size_t passwordBlocks = 0;
        {
            // Created before the engine so that it sees all memory freed during the run. The count
            // is copied out because the watch ends with this scope, while the check comes after
            // it.
            const FreedMemoryWatch watch(kServicePassword);
            CTransaction engine(&ifd);
            // A result other than 0 ends the whole test, so later rows do not run. The trace scope
            // above names the row that failed.
            ASSERT_EQ(c.run(engine, form, output), 0);
            passwordBlocks = watch.Blocks();
        }
        EXPECT_EQ(passwordBlocks, 0u) << "memory handed back with the service password in it";

        std::vector<std::string> heads;
        for (const std::string& command : Sent()) {
            heads.push_back(command.substr(0, 6));
        }
        EXPECT_EQ(heads, Heads(c.steps));
        const std::string record = WrittenRecord();
        // The record is hexadecimal text, two characters for each byte: a layout of 64 bytes must
        // give 128 characters.
        EXPECT_EQ(record.size(), 2 * c.layout.length) << c.layout.name;
        // The heads cover only three bytes of the write, so the fourth byte and the length are
        // checked here. A length of 64 gives 00E2108040. The cast to one byte requires layouts of
        // at most 255 bytes.
        EXPECT_TRUE(SentStartingWith(
            "00E21080" +
            HexOf(std::vector<std::uint8_t>{static_cast<std::uint8_t>(c.layout.length)})));
        // The form as the card signed it: FidoVerify names its kind anew only after the write.
        transactionForm signedForm = form;
        // The other rows must keep the final TAC_ID, since some of them, such as BankCodeTransfer,
        // write it before signing and use it as the code slot. The string_view makes this a
        // comparison of text rather than of pointers.
        signedForm.TAC_ID = std::string_view(c.name) == "FidoVerify" ? before.TAC_ID : form.TAC_ID;
        const auto expected = record::LayOut(c.layout, signedForm, c.slots(signedForm));
        ASSERT_TRUE(expected.has_value());
        EXPECT_EQ(record, HexOf(*expected)) << c.layout.name;

        // The builder gets the final form, not signedForm, because the message carries the values
        // the operation left behind, including FidoVerify's later TAC_ID.
        EXPECT_EQ(Opened(output, form, serial), c.builder(form).view());
        for (const FormField& field : FormFields()) {
            if (FieldText(before, field) != FieldText(form, field)) {
                EXPECT_EQ(c.written.count(std::string(field.name)), 1u)
                    << field.name << " is not the operation's to write";
            }
        }
        // The field loop accepts a listed field that did not change, so this separate check
        // demands that SNUM really was written.
        EXPECT_NE(form.SNUM, before.SNUM);
        debugOutput += trace.Text();
        // Holds for CardLess and BondingDevice. OlmarAppCert also starts with the password but may
        // not write UserDefine, so it is passed over.
        if (before.UserDefine == kServicePassword && c.written.count("UserDefine") != 0) {
            EXPECT_NE(form.UserDefine, kServicePassword) << "the block, not the password";
        }
    }
    EXPECT_EQ(debugOutput.find(kPostalPin), std::string::npos);
    EXPECT_EQ(debugOutput.find(kServicePassword), std::string::npos);
    // Shows that the trace was recorded at all. With an empty trace the two searches above would
    // pass without testing anything.
    EXPECT_NE(debugOutput.find("CTransaction->FidoVerifyOB\n"), std::string::npos);
}

}  // namespace
