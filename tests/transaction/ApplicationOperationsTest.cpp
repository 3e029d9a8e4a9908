// The service applications on the in-process fake: the account the card signs for, the PIN blocks
// opened with the bank's key, and what happens to the password.
#include <gtest/gtest.h>

#include "OperationTest.h"
#include "crypto/HexText.h"

namespace {

// Selects the engine method in Run, and with it the form the password takes in the message: clear
// for Certificate, a sealed PIN block for the other two.
enum class Application { Certificate, CardLess, Binding };

// The card's first account. It is the one signed for and debited, even when the form selects
// another.
constexpr const char* kPrimaryAccount = "0000012345678908";
constexpr const char* kGiroAccount = "0000000012345678";
// Passwords that no other text of a case holds.
constexpr const char* kWithdrawalPassword = "1357";
// Six digits, where the other applications use four; seven are refused for Binding.
constexpr const char* kBindingPassword = "135790";

// Runs the three applications through one entry point, so that a table of cases can vary the
// application like any other value. Besides the record and the message, its helpers check the
// content of the sealed block and that the clear password has not spread.
class ApplicationOperations : public OperationTest {
protected:
    // The form an application command leaves after its dialogs: the selected account is the
    // card's giro account, not its primary one.
    static transactionForm ApplicationForm(Application application, const char* dadaAccount) {
        transactionForm form = PageForm();
        form.AccountIndex = "02";
        form.TAC_ID = "P116A9";
        form.TXCode = "2581";
        form.transAmount = "00000000000000";
        form.DADAAccount = dadaAccount;
        form.CustomerId = "A123456789";
        // UserDefine brings the password in, and after a successful CardLess or Binding run it
        // holds the sealed block instead.
        form.UserDefine =
            application == Application::Binding ? kBindingPassword : kWithdrawalPassword;
        return form;
    }

    std::int32_t Run(Application application, transactionForm& form, std::string& output) {
        CTransaction engine(&ifd);
        switch (application) {
            case Application::Certificate:
                return engine.OlmarAppCert(form, output);
            case Application::CardLess:
                return engine.CardLess(form, output);
            case Application::Binding:
                return engine.BondingDevice(form, output);
        }
        // Reached only by a value outside the enumeration; no case expects -1, so it would fail
        // the test.
        return -1;
    }

    // The 8 bytes of a PIN block sealed for the bank, as hexadecimal.
    static std::string OpenedBlock(std::string_view sealed) {
        // The sealed text comes without the closing % that is added here for decryption. A block
        // that cannot be opened becomes "none", which matches no expected block.
        const auto block = DevelopmentPeer().DecryptChunks(std::string(sealed) + "%");
        return block ? BytesToHex(*block) : "none";
    }

    // Whether the password stands in the debug output or in a form field other than UserDefine.
    bool PasswordWrittenElsewhere(const transactionForm& form, std::string_view password) const {
        // Walks the table of form fields, so a field is covered once the table lists it. The
        // password must not be empty, since an empty text is found in any string.
        for (const FormField& field : FormFields()) {
            if (field.name != "UserDefine" &&
                FieldText(form, field).find(password) != std::string_view::npos) {
                return true;
            }
        }
        return trace.Text().find(password) != std::string::npos;
    }
};

TEST_F(ApplicationOperations, CardSignsForItsPrimaryAccountWithTheReason) {
    // A CardLess block is 04, the password and F filling, XORed with four zeros and the account
    // digits at positions 2 to 7 and 9 to 14, counted from 0. For 0123456789012345 that is
    // 041357FFFFFFFFFF with 0000234567901234, giving 041374BA986FEDCB. A Binding block uses the
    // identity and not the account: A123456789 becomes 0112345678900000, and with 06135790FFFFFFFF
    // gives 070163C6876FFFFF, the same in its three cases.
    const struct {
        Application application;
        const char* dadaAccount;
        const char* depositAccount;
        const char* reason;  // the clear password, or the opened block
    } cases[] = {
        {Application::Certificate, "", kPrimaryAccount, kWithdrawalPassword},
        {Application::Certificate, "null", kPrimaryAccount, kWithdrawalPassword},
        {Application::Certificate, "0123456789012345", "0123456789012345", kWithdrawalPassword},
        {Application::CardLess, "", kPrimaryAccount, "041357FEDCA9876F"},
        {Application::CardLess, "null", kPrimaryAccount, "041357FEDCA9876F"},
        {Application::CardLess, "0123456789012345", "0123456789012345", "041374BA986FEDCB"},
        {Application::Binding, "", kPrimaryAccount, "070163C6876FFFFF"},
        {Application::Binding, "null", kPrimaryAccount, "070163C6876FFFFF"},
        {Application::Binding, "0123456789012345", "0123456789012345", "070163C6876FFFFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.application)) + " with DADAAccount \"" +
                     c.dadaAccount + "\"");
        Forget();
        transactionForm form = ApplicationForm(c.application, c.dadaAccount);
        // Copied before the run, because the run may replace UserDefine with the sealed block and
        // the search below needs the clear text.
        const std::string password(form.UserDefine.view());
        const std::uint32_t serial = Card().NextSerial();
        std::string output;
        ASSERT_EQ(Run(c.application, form, output), 0);
        EXPECT_EQ(Sent().size(), 8u);
        EXPECT_EQ(form.DepositBank, "70000000");
        // An empty DADAAccount and the text "null" both mean the card's primary account; another
        // value is taken as it stands.
        EXPECT_EQ(form.DepositAccount, c.depositAccount);
        // The form keeps the selected giro account here, while the record and the message name the
        // primary account as the debited one.
        EXPECT_EQ(form.OutAccount, kGiroAccount);
        const std::string record = WrittenRecord();
        EXPECT_EQ(RecordText(record, 0, 18), "258100000000000000");
        EXPECT_EQ(RecordText(record, 18, 16), c.depositAccount);
        EXPECT_EQ(RecordText(record, 48, 16), kPrimaryAccount);
        const std::string message = Opened(output, form, serial);
        EXPECT_EQ(Element(message, "trns_in_bank"), "70000000");
        EXPECT_EQ(Element(message, "trns_in_account"), c.depositAccount);
        EXPECT_EQ(Element(message, "trns_out_account"), kPrimaryAccount);
        const std::string reason = Element(message, "reason");
        // The message and the form carry the same text, so the form no longer holds the clear
        // password once a block has been sealed.
        EXPECT_EQ(reason, form.UserDefine.view());
        if (c.application == Application::Certificate) {
            EXPECT_EQ(reason, c.reason);
        } else {
            EXPECT_EQ(reason.size(), 344u);
            // The block is compared after opening, which checks the password and the account or
            // identity inside it and not just its length.
            EXPECT_EQ(OpenedBlock(reason), c.reason);
        }
        EXPECT_FALSE(PasswordWrittenElsewhere(form, password));
        EXPECT_FALSE(TraceHoldsPin());
    }
}

TEST_F(ApplicationOperations, ABlockThatCannotBeMadeEndsBeforeTheWrite) {
    // The CardLess block uses account digits up to position 14, so 15 characters are enough and 14
    // are not. That one accepted case also has no identity: only Binding asks for it.
    const struct {
        const char* name;
        Application application;
        const char* dadaAccount;
        const char* password;
        const char* customerId;
        std::int32_t result;
    } cases[] = {
        {"account of 14 characters", Application::CardLess, "12345678901234", "1357", "", 99},
        {"account of 15 characters", Application::CardLess, "123456789012345", "1357", "", 0},
        {"password of 13 characters", Application::CardLess, "", "1357913579135", "", 99},
        {"password not digits", Application::CardLess, "", "13x7", "", 99},
        {"identity of 1 character", Application::Binding, "", "135790", "A", 99},
        {"identity of 11 characters", Application::Binding, "", "135790", "A1234567890", 99},
        {"no identity", Application::Binding, "", "135790", "", 99},
        {"password of 7 digits", Application::Binding, "", "1357913", "A123456789", 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Forget();
        transactionForm form = ApplicationForm(c.application, c.dadaAccount);
        form.UserDefine = c.password;
        form.CustomerId = c.customerId;
        form.SNUM = "old-snum";
        std::string output = "earlier output";
        EXPECT_EQ(Run(c.application, form, output), c.result);
        // The block is made before the card signs, so a failure here leaves no signed record
        // behind.
        EXPECT_EQ(WriteSent(), c.result == 0);
        if (c.result == 0) {
            continue;
        }
        EXPECT_EQ(form.SNUM, "old-snum");
        EXPECT_EQ(output, "earlier output");
        // The engine leaves the password in place when it fails; clearing it is left to the
        // calling command.
        EXPECT_EQ(form.UserDefine, c.password) << "the command empties it";
        EXPECT_FALSE(PasswordWrittenElsewhere(form, c.password));
        EXPECT_FALSE(TraceHoldsPin());
    }
}

TEST_F(ApplicationOperations, NoRecordForAnEmptyPrimaryAccount) {
    // Both fillings count as no account. The zero bytes need the count constructor, because a
    // literal would end at the first of them.
    for (const std::string& primary : {std::string(16, '\0'), std::string(16, ' ')}) {
        SCOPED_TRACE(primary[0] == ' ' ? "blank" : "zero bytes");
        cardsim::CardProfile profile = Postal();
        // Only the first account is emptied. The form still selects account 02 and names a valid
        // DADAAccount, so the 8800 can come from nothing but the primary account.
        profile.accounts[0] = primary;
        UseCard(profile);
        for (const Application application :
             {Application::Certificate, Application::CardLess, Application::Binding}) {
            Forget();
            transactionForm form = ApplicationForm(application, "0123456789012345");
            std::string output = "earlier output";
            EXPECT_EQ(Run(application, form, output), 8800);
            EXPECT_FALSE(WriteSent());
            EXPECT_EQ(output, "earlier output");
        }
    }
}

TEST_F(ApplicationOperations, ValuesThatDoNotFitTheRecordAreRefused) {
    // 17 characters for a place of 16 in the record: the service refuses with 99 and does not cut
    // the value.
    transactionForm form = ApplicationForm(Application::Certificate, "01234567890123456");
    std::string output = "earlier output";
    EXPECT_EQ(Run(Application::Certificate, form, output), 99);
    EXPECT_FALSE(WriteSent());
    EXPECT_EQ(output, "earlier output");
}

}  // namespace
