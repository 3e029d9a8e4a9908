// The engine through the real card stack: transact on a virtual reader served by the card
// simulator, and the sealed text opened with the bank's tool.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "cardsim/FinancialCard.h"
#include "session/TransactionForm.h"
#include "support/CardRig.h"
#include "support/CardStackTest.h"
#include "support/DevelopmentPeer.h"
#include "support/HexBytes.h"
#include "support/TemporaryFolder.h"
#include "transaction/CardRecords.h"
#include "transaction/MessageLayouts.h"

namespace {

using card_rig::kReader0;

// The postal card's PIN here: one no other value holds (the demo card's own, 123456, stands in its
// accounts and in the page's session id and check code), so output that held it would show.
constexpr const char* kPostalPin = "907153";

// Runs the transact program as a separate process against a simulated card and checks everything
// it leaves behind: exit status, printed fields, debug output, the card's command log and the
// sealed message. Each card test starts a simulator, remembers how long its log is, runs an
// operation with the page's fields and then looks only at the log lines added since. Expected
// signatures come from a second card object computed in the test, and expected messages from the
// engine's own XML builders fed with a form of known values. Tables of cases drive the tests, with
// a shared checker for the operations that sign. The final test covers calls that the program
// rejects as wrong usage.
struct ToolRun {
    int status = -1;
    std::vector<std::string> lines;
};

// Makes one shell word of any text. Inside single quotes the shell takes every character as it is
// except the quote itself, so that one closes the word, adds an escaped quote and opens it again:
// it's becomes 'it'\''s'.
std::string Quoted(const std::string& argument) {
    std::string quoted = "'";
    for (const char c : argument) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Runs a command through the shell and collects its standard output by lines. Input, when given,
// is piped in by printf with %s, so percent signs and backslashes in it reach the program
// unchanged.
ToolRun Tool(const std::vector<std::string>& arguments, const std::string& input = {}) {
    std::string command = input.empty() ? "" : "printf %s " + Quoted(input) + " | ";
    for (const std::string& argument : arguments) {
        command += Quoted(argument) + " ";
    }
    // Standard error is dropped, so the lines hold what the program printed as its result and no
    // messages.
    command += "2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return {};
    }
    std::string output;
    char buffer[4096];
    // The output is read to its end before pclose, so a program that prints a lot can neither
    // block on a full pipe nor be cut off by an early close.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;) {
        output.append(buffer, n);
    }
    const int status = pclose(pipe);
    // pclose returns a wait status, not an exit code. An end by signal or a failed pclose becomes
    // -1, which differs from the 0, 1 and 2 that the tests expect.
    ToolRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, {}};
    std::istringstream stream(output);
    // A last line without a line break still counts, and no output at all gives an empty list.
    for (std::string line; std::getline(stream, line);) {
        run.lines.push_back(line);
    }
    return run;
}

class TransactStack : public ::testing::Test {
protected:
    void SetUp() override { CARD_RIG_NEEDS_STACK(); }

    // transact on the first virtual reader, its debug output kept in a file.
    ToolRun Transact(const std::string& operation, const std::map<std::string, std::string>& fields,
                     const std::vector<std::string>& options = {}) {
        // The debug file is named through env, so the variable holds for this one process and does
        // not leak into the test or into later runs. The options must come before the operation
        // and the name=value fields after it.
        std::vector<std::string> arguments{"env", "ATM_DEBUG_OUTPUT=" + debugFile_, ATM_TRANSACT,
                                           "--reader", kReader0.name};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(operation);
        for (const auto& [name, value] : fields) {
            arguments.push_back(name + "=" + value);
        }
        // Several cases share this path. Removing the file first means that DebugOutput cannot
        // return the text of an earlier case.
        std::remove(debugFile_.c_str());
        return Tool(arguments);
    }

    std::string DebugOutput() const {
        std::ifstream file(debugFile_);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    // The commands in the simulator's log after its first lines.
    static std::vector<std::string> Commands(const std::vector<std::string>& log,
                                             std::size_t from) {
        std::vector<std::string> commands;
        for (std::size_t i = from; i < log.size(); ++i) {
            // Only lines that open with "> " are commands sent to the card. The two characters are
            // cut off, so the rest compares directly with hexadecimal text.
            if (log[i].starts_with("> ")) {
                commands.push_back(log[i].substr(2));
            }
        }
        return commands;
    }

    // The values transact printed: "result", "sealed" and the changed fields.
    static std::map<std::string, std::string> Printed(const ToolRun& run) {
        std::map<std::string, std::string> printed;
        for (const std::string& line : run.lines) {
            // Splits at the first space or equals sign, so a line may take either form and its
            // value may hold further ones. A line with neither is passed over.
            const std::size_t split = line.find_first_of(" =");
            if (split != std::string::npos) {
                printed[line.substr(0, split)] = line.substr(split + 1);
            }
        }
        return printed;
    }

    const std::map<std::string, std::string> page_{
        {"sessionId", "SESSION-0123456789ABCDEF"},
        {"transTime", "20240102030405"},
        {"IFD_ID", "ATM00042"},
        {"IFDCheckCode", "12345678"},
        {"PIN", kPostalPin},
        {"AccountIndex", "01"},
    };

private:
    TemporaryFolder folder_;
    // Initialized from folder_, so it must stay declared after it: members are initialized in the
    // order of their declaration.
    std::string debugFile_ = folder_.File("transact-debug.txt");
};

// SELECT by name: 08 is the length of the name that follows, and the final 00 asks for the answer
// at its full length.
constexpr const char* kSelectApplication = "00A4040008A00000017295000100";
// The simulator's log shows stars where the PIN block stood. Comparing whole commands therefore
// also checks that the log keeps the PIN out.
constexpr const char* kVerify = "0020001008 ********";
// Selects file 1001 and reads records 1, 2 and 3. Record 3 is read twice; both reads belong to the
// expected sequence, so folding them into one would fail the comparison.
const std::vector<std::string> kCardRead{"00A40200021001", "00B2010400", "00B2020400", "00B2030400",
                                         "00B2030400"};
// Selects the same file again and reads records 3 to 10, written 03 to 0A: nine commands, which
// bring the 9 of a plain inquiry to 18.
const std::vector<std::string> kAccountList{"00A40200021001", "00B2030400", "00B2040400",
                                            "00B2050400",     "00B2060400", "00B2070400",
                                            "00B2080400",     "00B2090400", "00B20A0400"};

TEST_F(TransactStack, InquiriesSignTheirRecordAndSealTheirMessage) {
    const struct {
        const char* operation;
        std::map<std::string, std::string> fields;
        // For Inquiry this is the code 2500, the check code 12345678 and the account
        // 0000000012345678, all ASCII: 4 + 8 + 16 = 28 bytes. The longer one has a 16-digit
        // amount, and its TAC_ID, check code and time are in EBCDIC, which makes 64 bytes.
        const char* record;
        const char* txCode;
        // The form's value after the run: the 25 given to Inquiry comes back as 2500, while P611A1
        // is kept.
        const char* tacId;
        const char* outAccount;
        bool listsAccounts;
    } cases[] = {
        {"DadaInquiryTransfer",
         {{"TAC_ID", "P611A1"}},
         "3235393030303030303030303030303030303030D7F6F1F1C1F1F1F2F3F4F5F6F7F8F2F0F2F4F0F1F0F2F0"
         "F3F0F4F0F530303030303132333435363738393038",
         "2590",
         "P611A1",
         "0000012345678908",
         false},
        {"Inquiry",
         {{"TAC_ID", "25"},
          {"IssuerId", "70000010"},
          {"IssuerAccount", "0000012345678908"},
          {"OutAccount", "0000000012345678"}},
         "32353030313233343536373830303030303030303132333435363738",
         "2500",
         "2500",
         "0000000012345678",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        card_rig::CardSimulator simulator(kReader0, "postal", {}, true, kPostalPin);
        ASSERT_TRUE(simulator.Inserted());
        // Taken once the card is in, so whatever was logged up to then stays out of the
        // comparison.
        const std::size_t logged = simulator.Log().size();
        std::map<std::string, std::string> fields = page_;
        fields.insert(c.fields.begin(), c.fields.end());
        const ToolRun run = Transact(c.operation, fields);
        ASSERT_EQ(run.status, 0);
        const auto printed = Printed(run);
        EXPECT_EQ(printed.at("result"), "0");
        EXPECT_EQ(printed.count("PIN"), 0u);

        // The card's log: the connection's SELECT and the operation's sequence, nothing more.
        const std::vector<std::string> commands = Commands(simulator.Log(), logged);
        std::vector<std::string> expected{kSelectApplication, kSelectApplication, kVerify};
        expected.insert(expected.end(), kCardRead.begin(), kCardRead.end());
        if (c.listsAccounts) {
            expected.insert(expected.end(), kAccountList.begin(), kAccountList.end());
        }
        const std::string record = c.record;
        // The length byte counts bytes, half the hexadecimal digits: 56 digits give 28, written
        // 1C.
        const std::string lc =
            HexOf(std::vector<std::uint8_t>{static_cast<std::uint8_t>(record.size() / 2)});
        expected.push_back("00E21080" + lc + record + "00");
        EXPECT_EQ(commands, expected);
        EXPECT_EQ(commands.size(), c.listsAccounts ? 18u : 9u);

        // The TAC is the card's over that record, under its first serial number.
        const cardsim::FinancialCard card(cardsim::PostalCard());
        // This card has the profile's own PIN, not the one given to the simulator. The TAC must
        // match all the same, so it has to follow from the serial number and the record alone.
        const std::string tsac = HexOf(card.ComputeTac(1001, HexBytes(record)));
        EXPECT_EQ(printed.at("SNUM"), "00001001");
        EXPECT_EQ(printed.at("TSAC"), tsac);

        // Filled from literals and the page's values, not from what transact printed, so a wrong
        // value in the message cannot confirm itself. The TAC was computed above.
        transactionForm golden;
        golden.TXCode = c.txCode;
        golden.sessionId = page_.at("sessionId");
        golden.IssuerId = "70000010";
        golden.IssuerAccount = "0000012345678908";
        golden.IssuerRemark = "1112131415161718191A1B1C1D1E1F202122232425262728292A2B2C2D2E";
        golden.transTime = page_.at("transTime");
        golden.IFD_ID = page_.at("IFD_ID");
        golden.IFDCheckCode = page_.at("IFDCheckCode");
        golden.TAC_ID = c.tacId;
        golden.OutAccount = c.outAccount;
        golden.SNUM = "00001001";
        golden.TSAC = tsac;
        const ToolRun opened =
            Tool({ATM_OPEN_ENVELOPE, ATM_TEST_PRIVATE_KEY, printed.at("sealed")});
        ASSERT_EQ(opened.status, 0);
        // One line for the message and one for the verdict on its MAC. Stopping here on any other
        // count keeps the indexing below within the list.
        ASSERT_EQ(opened.lines.size(), 2u);
        EXPECT_EQ(opened.lines[0], BuildInquiryXml(golden).view());
        EXPECT_EQ(opened.lines[1], "MAC line: right");
        EXPECT_EQ(DebugOutput().find(kPostalPin), std::string::npos);
    }
}

TEST_F(TransactStack, FaultsEndWithTheirCodeAndNothingHalfWritten) {
    const struct {
        const char* name;
        const char* operation;
        // Given to the simulator as it starts. An entry such as answer=00B202:6A82 names the start
        // of a command and the answer it gets.
        std::vector<std::string> faults;
        std::map<std::string, std::string> fields;
        // A refused read comes back as the card's status word in decimal: 6A82 is 27266. The ways
        // a write can fail, from a refusal to a signature of the wrong length, share the code
        // 8900.
        const char* result;
        // True also where the write failed: the command reached the card and stands in its log,
        // although no signature came of it.
        bool writeSent;
    } cases[] = {
        {"write refused", "DadaInquiryTransfer", {"refuse-write"}, {}, "8900", true},
        {"malformed answer", "DadaInquiryTransfer", {"malformed-write"}, {}, "8900", true},
        {"TAC of 32 bytes", "DadaInquiryTransfer", {"tac-length=32"}, {}, "8900", true},
        {"card pulled on the write", "DadaInquiryTransfer", {"pull-on=00E2"}, {}, "8900", true},
        {"write answered 9000 alone",
         "DadaInquiryTransfer",
         {"answer=00E2:9000"},
         {},
         "8900",
         true},
        {"wrong PIN", "DadaInquiryTransfer", {}, {{"PIN", "999999"}}, "26120", false},
        {"record 2 refused", "DadaInquiryTransfer", {"answer=00B202:6A82"}, {}, "27266", false},
        {"page account not on the card",
         "Inquiry",
         {},
         {{"IssuerId", "70000010"},
          {"IssuerAccount", "0000012345678908"},
          {"OutAccount", "0000000012345679"}},
         "9940",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        card_rig::CardSimulator simulator(kReader0, "postal", c.faults, true, kPostalPin);
        ASSERT_TRUE(simulator.Inserted());
        const std::size_t logged = simulator.Log().size();
        std::map<std::string, std::string> fields = page_;
        fields["TAC_ID"] = "P611A1";
        for (const auto& [name, value] : c.fields) {
            // Assignment, not insert, because the wrong PIN case has to replace a value that page_
            // already set.
            fields[name] = value;
        }
        const ToolRun run = Transact(c.operation, fields);
        // The size is tested first, since most cases have no fault and faults[0] would then not
        // exist. Only the case that pulls the card calls Reconnect, before the log is read.
        if (c.faults.size() == 1 && c.faults[0].starts_with("pull-")) {
            EXPECT_TRUE(simulator.Reconnect());
        }
        EXPECT_EQ(run.status, 1);
        const auto printed = Printed(run);
        EXPECT_EQ(printed.at("result"), c.result);
        // A failed operation must print neither the message nor half a signature: no serial number
        // and no TAC, even when the card had already been asked to write.
        EXPECT_EQ(printed.count("sealed"), 0u);
        EXPECT_EQ(printed.count("SNUM"), 0u);
        EXPECT_EQ(printed.count("TSAC"), 0u);
        bool written = false;
        for (const std::string& command : Commands(simulator.Log(), logged)) {
            written = written || command.starts_with("00E2");
        }
        EXPECT_EQ(written, c.writeSent);
        EXPECT_EQ(DebugOutput().find(kPostalPin), std::string::npos);
        EXPECT_EQ(DebugOutput().find("999999"), std::string::npos);
    }
}

TEST_F(TransactStack, AnotherCardSwappedInIsNotThePagesCard) {
    card_rig::CardSimulator simulator(kReader0, "postal", {}, true);
    ASSERT_TRUE(simulator.Inserted());
    // The bank card goes in only if the removal worked. The log length is taken after the swap, so
    // the commands checked below belong to the run alone.
    ASSERT_TRUE(simulator.Remove() && simulator.InsertProfile("bank"));
    const std::size_t logged = simulator.Log().size();
    std::map<std::string, std::string> fields = page_;
    for (const auto& [name, value] :
         std::map<std::string, std::string>{{"PIN", "246810"},
                                            {"TAC_ID", "25"},
                                            {"IssuerId", "70000010"},
                                            {"IssuerAccount", "0000012345678908"},
                                            {"OutAccount", "0000000012345678"}}) {
        fields[name] = value;
    }
    const ToolRun run = Transact("Inquiry", fields);
    EXPECT_EQ(run.status, 1);
    // The fields hold the postal card's issuer and accounts. The code is 9940, as for an account
    // that is not on the card, and not the 26120 of a wrong PIN.
    EXPECT_EQ(Printed(run).at("result"), "9940");
    for (const std::string& command : Commands(simulator.Log(), logged)) {
        EXPECT_FALSE(command.starts_with("00E2"));
    }
}

using Fields = std::map<std::string, std::string>;

// The commands of an operation after the connection's SELECT: a PIN check, a card read, a
// reader refresh, the write.
enum class Step { PinCheck, CardRead, Refresh, Write };

// Turns the steps of a case into the exact list of commands expected in the log. The record
// matters only for a Write step, so cases that stop earlier pass an empty one.
std::vector<std::string> Sequence(const std::vector<Step>& steps, const std::string& record) {
    std::vector<std::string> commands{kSelectApplication};
    for (const Step step : steps) {
        switch (step) {
            case Step::PinCheck:
                // A PIN check selects the application again first, even directly after the
                // connection's own SELECT, so two equal selections in a row are expected.
                commands.insert(commands.end(), {kSelectApplication, kVerify});
                break;
            case Step::CardRead:
                commands.insert(commands.end(), kCardRead.begin(), kCardRead.end());
                break;
            case Step::Refresh:
                commands.push_back(kSelectApplication);
                break;
            case Step::Write:
                // The length is one byte, so this form holds for records of up to 255 bytes. A
                // record of 64 bytes gives 40.
                commands.push_back(
                    "00E21080" +
                    HexOf(std::vector<std::uint8_t>{static_cast<std::uint8_t>(record.size() / 2)}) +
                    record + "00");
                break;
        }
    }
    return commands;
}

void Assign(transactionForm& form, const Fields& fields) {
    // Goes through the fields the form knows, so a name that is no form field is passed over and a
    // field without a value keeps what it had. A second call with other values therefore lays them
    // over the first.
    for (const FormField& field : FormFields()) {
        if (const auto value = fields.find(std::string(field.name)); value != fields.end()) {
            SetFieldText(form, field, value->second);
        }
    }
}

// The card's identity as the card read leaves it in the form (AccountIndex 01).
Fields IdentityOf(const cardsim::CardProfile& profile) {
    // AccountIndex counts from one, so 01 is accounts[0]. The same account serves as the issuer's
    // account and as the account paid from.
    return {{"IssuerId", profile.issuerId},
            {"IssuerAccount", profile.accounts[0]},
            {"OutAccount", profile.accounts[0]},
            {"IssuerRemark", HexOf(profile.issuerInfo)}};
}

// Both orders have the same commands and the same number of them. The log is compared as a list,
// so an operation that checks the PIN at the wrong moment fails although nothing is missing.
const std::vector<Step> kReadFirst{Step::CardRead, Step::PinCheck, Step::Write};
const std::vector<Step> kPinFirst{Step::PinCheck, Step::CardRead, Step::Write};

// An operation that signs through transact: its values, what it changes besides the card's
// identity, SNUM and TSAC, its message, its commands and its record.
struct Signing {
    const char* name;
    const char* operation;
    bool bankCard;
    std::vector<std::string> options;
    // Laid over page_ and the card's PIN, so an entry here wins. An empty PIN in it makes the run
    // one without a PIN.
    Fields fields;
    // Must not name a field of the card's identity: ExpectSigned adds these with insert, which
    // keeps the identity's value when a name occurs twice.
    Fields changed;
    // Called with the expected form; its text must equal the opened message character for
    // character.
    SecretString (*builder)(const transactionForm&);
    std::vector<Step> steps;
    // Compared exactly, as hexadecimal. Many of these records pack TAC_ID, check code and time as
    // one digit per half byte, a letter giving the low half of its EBCDIC code: P014A1 becomes
    // 701411, P014AL becomes 701413 and the check code A1B2C3D5 becomes 11223345. Others carry the
    // same values as full characters.
    const char* record;
    // The block the message carries as its reason, opened, in hexadecimal; null: no block.
    const char* pinBlock = nullptr;
};

class TransactSigning : public TransactStack {
protected:
    // Runs the operation on a fresh card of its profile and checks the card's log, the fields
    // transact printed, the sealed message and the debug output.
    void ExpectSigned(const Signing& c) {
        // The bank card's own PIN stands in no other value; the postal card's does.
        cardsim::CardProfile profile = c.bankCard ? cardsim::BankCard() : cardsim::PostalCard();
        // The card and the page must have the same PIN, so it is changed in the profile, from
        // which both the simulator and the PIN field below take it.
        if (!c.bankCard) {
            profile.pin = kPostalPin;
        }
        card_rig::CardSimulator simulator(kReader0, profile.name, {}, true, profile.pin);
        // An ASSERT leaves only this function. The loop in the calling test goes on, so one broken
        // case does not hide the others.
        ASSERT_TRUE(simulator.Inserted());
        const std::size_t logged = simulator.Log().size();
        Fields fields = page_;
        fields["PIN"] = profile.pin;
        for (const auto& [name, value] : c.fields) {
            fields[name] = value;
        }
        const ToolRun run = Transact(c.operation, fields, c.options);
        ASSERT_EQ(run.status, 0);
        const auto printed = Printed(run);
        EXPECT_EQ(printed.at("result"), "0");
        EXPECT_EQ(printed.count("PIN"), 0u);

        EXPECT_EQ(Commands(simulator.Log(), logged), Sequence(c.steps, c.record));

        const cardsim::FinancialCard card(profile);
        // The card is fresh for each case, so its first serial number signs the only write.
        const std::string tsac = HexOf(card.ComputeTac(profile.firstSerial, HexBytes(c.record)));
        // Starts from the identity, adds the case's own changes and sets the signature last.
        // Together these are all the differences allowed between the form sent and the form
        // returned.
        Fields changed = IdentityOf(profile);
        changed.insert(c.changed.begin(), c.changed.end());
        changed["SNUM"] = cardsim::FinancialCard::SerialText(profile.firstSerial);
        changed["TSAC"] = tsac;
        for (const auto& [name, value] : changed) {
            // A value that differs from the one sent must be printed. One that was sent with the
            // same text already, such as an OutAccount equal to the card's, may be left out.
            if (fields.count(name) == 0 || fields.at(name) != value) {
                EXPECT_EQ(printed.count(name) ? printed.at(name) : "(not printed)", value) << name;
            }
        }
        transactionForm golden;
        // The order counts: the values sent first, then the changes over them, which gives the
        // form as it should stand after the operation.
        Assign(golden, fields);
        Assign(golden, changed);
        // The other direction of the check above: whatever form field was printed must hold the
        // expected value, so an unexpected change is caught as well. Lines such as result and
        // sealed are no form fields and are not looked at.
        for (const FormField& field : FormFields()) {
            if (const auto value = printed.find(std::string(field.name)); value != printed.end()) {
                EXPECT_EQ(value->second, FieldText(golden, field)) << "no other field changed";
            }
        }
        const ToolRun opened =
            Tool({ATM_OPEN_ENVELOPE, ATM_TEST_PRIVATE_KEY, printed.at("sealed")});
        ASSERT_EQ(opened.status, 0);
        ASSERT_EQ(opened.lines.size(), 2u);
        if (c.pinBlock != nullptr) {
            // The reason is the block sealed for the bank: opened, then taken as it came.
            const std::string reason = Element(opened.lines[0], "reason");
            // The decryption expects a percent sign after the chunk, which the reason element does
            // not carry, so it is added here. A reason that cannot be opened compares as "none"
            // and fails with a readable text.
            const auto block = DevelopmentPeer().DecryptChunks(reason + "%");
            EXPECT_EQ(
                block ? HexOf(std::vector<std::uint8_t>(block->begin(), block->end())) : "none",
                c.pinBlock);
            // Must come after the comparison of printed fields and before the builder runs: the
            // sealed text stands in the message, while the form keeps the password that was typed.
            golden.UserDefine = reason;
        }
        EXPECT_EQ(opened.lines[0], c.builder(golden).view());
        EXPECT_EQ(opened.lines[1], "MAC line: right");
        // The PIN and UserDefine (a password) stand in no other value, so output that held one
        // would show.
        const std::string password = fields.count("UserDefine") ? fields.at("UserDefine") : "";
        // Checks the test's own data, not the program. If the PIN also occurred in an account or a
        // time, a debug output that rightly shows that value would look like a leaked PIN.
        for (const Fields* values : {&fields, &changed}) {
            for (const auto& [name, value] : *values) {
                if (name != "PIN" && name != "UserDefine") {
                    EXPECT_EQ(value.find(profile.pin), std::string::npos) << name;
                    // Searching for an empty text succeeds at position 0, so cases without a
                    // password must be let through before the search.
                    EXPECT_TRUE(password.empty() || value.find(password) == std::string::npos)
                        << name;
                }
            }
        }
        const std::string debug = DebugOutput();
        EXPECT_EQ(debug.find(profile.pin), std::string::npos);
        EXPECT_TRUE(password.empty() || debug.find(password) == std::string::npos)
            << "the service password";
    }

    // The text between the two tags of an element of a message.
    static std::string Element(const std::string& message, const std::string& tag) {
        // Takes the first opening and the first closing tag, which suits elements that occur once.
        // The 2 used below stands for the angle brackets: in <reason>AB</reason> the content
        // starts at 0 + 6 + 2 = 8 and is 10 - 0 - 6 - 2 = 2 long.
        const std::size_t start = message.find("<" + tag + ">");
        const std::size_t end = message.find("</" + tag + ">");
        if (start == std::string::npos || end == std::string::npos) {
            return "(none)";
        }
        return message.substr(start + tag.size() + 2, end - start - tag.size() - 2);
    }
};

TEST_F(TransactSigning, TransfersAndPaymentsSignTheirRecordAndSealTheirMessage) {
    // Shared by cases that differ in what they do with the deposit account: BankCodeTransfer fills
    // it to 16 digits and signs it, while WideFee leaves it as given and has no place for it in
    // its record.
    const Fields transfer{{"transAmount", "00000000100000"},
                          {"DepositBank", "81200000"},
                          {"DepositAccount", "12345678901234"}};
    // The cases also show how values are completed. Transfer turns the amount 100000 into
    // 00000000100000 and adds no decimals, whereas DadaPayment turns 1000 into the same text.
    // TransferPhone fills the bank 700 with zeros at the end, to 70000000, and the account
    // 0912345678 at the front, to 0000000912345678. The kind of card decides codes such as 2521
    // and 2522.
    const Signing cases[] = {
        {"Transfer",
         "Transfer",
         false,
         {},
         {{"TAC_ID", "P014A1"},
          {"transAmount", "100000"},
          {"DepositBank", "81200000"},
          {"DepositAccount", "12345678901234"}},
         {{"TXCode", "2580"},
          {"transAmount", "00000000100000"},
          {"DepositAccount", "0012345678901234"}},
         BuildTransferXml,
         kReadFirst,
         "32353830303030303030303031303030303030303132333435363738393031323334701411123456782024"
         "010203040530303030303132333435363738393038"},
        {"BankCodeTransfer, postal card",
         "BankCodeTransfer",
         false,
         {},
         transfer,
         {{"TAC_ID", "2521"}, {"TXCode", "MSG2521U"}, {"DepositAccount", "0012345678901234"}},
         BuildTransferXml,
         kReadFirst,
         "32353231303030303030303031303030303041544D30303034323132333435363738323032343031303230"
         "33303430353030313233343536373839303132333430303030303132333435363738393038"},
        {"BankCodeTransfer, bank card",
         "BankCodeTransfer",
         true,
         {},
         {{"transAmount", "00000000100000"},
          {"DepositBank", "70000000"},
          {"DepositAccount", "12345678901234"}},
         {{"TAC_ID", "2522"}, {"TXCode", "YEBB01"}, {"DepositAccount", "0012345678901234"}},
         BuildTransferXml,
         kReadFirst,
         "32353232303030303030303031303030303041544D30303034323132333435363738323032343031303230"
         "33303430353030313233343536373839303132333430303030313233343536373839303132"},
        {"TransferPhone",
         "TransferPhone",
         false,
         {},
         {{"P_CODE", "P014AL"},
          {"transAmount", "00000000100000"},
          {"mobileBank", "700"},
          {"DepositAccount", "0912345678"}},
         {{"TAC_ID", "P014AL"},
          {"TXCode", "2581"},
          {"DepositAccount", "0000000912345678"},
          {"DepositBank", "70000000"}},
         BuildTransferXml,
         kReadFirst,
         "32353831303030303030303031303030303030303030303030393132333435363738701413123456782024"
         "010203040530303030303132333435363738393038"},
        {"DadaPayment",
         "DadaPayment",
         false,
         {},
         {{"TAC_ID", "P014A9"}, {"transAmount", "1000"}, {"CancelNumber", "BILL0001"}},
         {{"TXCode", "2580"}, {"transAmount", "00000000100000"}},
         BuildDadaPaymentXml,
         kPinFirst,
         "32353830303030303030303031303030303042494C4C303030310000000000000000701419123456782024"
         "010203040530303030303132333435363738393038"},
        {"WideFee, postal card",
         "WideFee",
         false,
         {},
         transfer,
         {{"TAC_ID", "2561"}, {"TXCode", "MSG2561U"}},
         BuildWideFeeXml,
         kPinFirst,
         "32353631303030303030303031303030303041544D30303034323132333435363738323032343031303230"
         "333034303530303030303132333435363738393038"},
        {"WideFee, bank card",
         "WideFee",
         true,
         {},
         {{"transAmount", "00000000100000"}, {"DepositBank", "70000000"}},
         {{"TAC_ID", "2562"}, {"TXCode", "MSG2562U"}},
         BuildWideFeeXml,
         kPinFirst,
         "32353632303030303030303031303030303041544D30303034323132333435363738323032343031303230"
         "333034303530303030313233343536373839303132"},
        {"TaxTransfer",
         "TaxTransfer",
         false,
         {},
         {{"transAmount", "00000000100000"},
          {"TaxType", "15050"},
          {"TaxUnit", "331"},
          {"CancelNumber", "A123456789"}},
         {{"TAC_ID", "2532"}, {"TXCode", "MSG2532U"}, {"CancelNumber", "33110123456789  "}},
         BuildTaxXml,
         kPinFirst,
         "32353332303030303030303031303030303041544D30303034323132333435363738323032343031303230"
         "333034303531353035303030303030313233343536373839303833333131303132333435363738392020"},
        {"VisaRenewal",
         "VisaRenewal",
         false,
         {},
         {{"TAC_ID", "P014A1"}, {"TXCode", "2581"}, {"transAmount", "00000000000000"}},
         {},
         BuildVisaRenewalXml,
         kPinFirst,
         "32353831303030303030303030303030303030303030303132333435363738393038701411123456782024"
         "010203040530303030303132333435363738393038"},
        {"VisaActivate",
         "VisaActivate",
         false,
         {},
         {{"TAC_ID", "P014A1"},
          {"TXCode", "2581"},
          {"transAmount", "00000000000000"},
          {"DepositBank", "70000000"},
          {"DepositAccount", "0000012345678908"}},
         {},
         BuildReasonXml,
         kPinFirst,
         "32353831303030303030303030303030303030303030303132333435363738393038701411123456782024"
         "010203040530303030303132333435363738393038"},
        {"VisaActivate, check code with letters",
         "VisaActivate",
         false,
         {},
         {{"TAC_ID", "P014A1"},
          {"TXCode", "2581"},
          {"transAmount", "00000000000000"},
          {"IFDCheckCode", "A1B2C3D5"},
          {"DepositBank", "70000000"},
          {"DepositAccount", "0000012345678908"}},
         {},
         BuildReasonXml,
         kPinFirst,
         "32353831303030303030303030303030303030303030303132333435363738393038701411112233452024"
         "010203040530303030303132333435363738393038"},
        {"TransOLMAR, restart",
         "TransOLMAR",
         false,
         {"--confirm", "Y", "--reinsert", "0"},
         {{"TAC_ID", "P014A1"},
          {"TXCode", "2580"},
          {"transAmount", "1000"},
          {"DepositAccount", "0000000087654321"}},
         {{"transAmount", "00000000100000"}},
         BuildBasicXml,
         {Step::Refresh, Step::CardRead, Step::PinCheck, Step::Write},
         "32353830303030303030303031303030303030303030303030303837363534333231701411123456782024"
         "010203040530303030303132333435363738393038"},
        {"TransMAC",
         "TransMAC",
         false,
         {},
         {{"TAC_ID", "P611A1"}, {"TXCode", "2590"}, {"transAmount", "1000"}},
         {{"transAmount", "0000000000100000"}},
         BuildBasicXml,
         {Step::Refresh, Step::CardRead, Step::PinCheck, Step::Write},
         "3235393030303030303030303030313030303030D7F6F1F1C1F1F1F2F3F4F5F6F7F8F2F0F2F4F0F1F0F2F0"
         "F3F0F4F0F530303030303132333435363738393038"},
        {"TransMAC without a PIN",
         "TransMAC",
         false,
         {},
         {{"TAC_ID", "P611A1"}, {"TXCode", "2590"}, {"transAmount", "1000"}, {"PIN", ""}},
         {{"transAmount", "0000000000100000"}},
         BuildBasicXml,
         {Step::Refresh, Step::CardRead, Step::Refresh, Step::Write},
         "3235393030303030303030303030313030303030D7F6F1F1C1F1F1F2F3F4F5F6F7F8F2F0F2F4F0F1F0F2F0"
         "F3F0F4F0F530303030303132333435363738393038"},
    };
    for (const Signing& c : cases) {
        // Names the case in every failure that ExpectSigned reports, since the checks are the same
        // lines for all of them.
        SCOPED_TRACE(c.name);
        ExpectSigned(c);
    }
}

TEST_F(TransactSigning, AccountApplicationAndFidoOperationsSignTheirRecordAndSealTheirMessage) {
    // The issuer given here is 700, not the card's full number. The card read replaces it, so the
    // message must carry the card's value. The accounts are the card's own, which the operation
    // requires.
    const Fields fidoVerify{{"IssuerId", "700"},
                            {"OutAccount", "0000012345678908"},
                            {"DepositAccount", "0000012345678908"},
                            {"DepositBank", "70000000"},
                            {"TXCode", "2590"},
                            {"TAC_ID", "P611A1"},
                            {"transAmount", "0000000000000000"}};
    // Takes the fields by value, so the shared set keeps its state and the case with a PIN is not
    // affected. The PIN is sent as an empty field and not left out, because page_ would otherwise
    // supply one.
    const auto withoutPin = [](Fields fields) {
        fields["PIN"] = "";
        return fields;
    };
    // FidoVerify signs P611A1, seen as D7F6F1F1C1F1 in its record, but leaves 2590 in the form for
    // the message. OlmarAppCert and CardLess fall back to the card's own account when DADAAccount
    // is null or absent, while BondingDevice uses the one given. CardLess and BondingDevice seal
    // their password as a block; for 1357 it opens with the length 04 and those digits.
    // FidoVerifyOB fills the customer number up with zero bytes.
    const Signing cases[] = {
        {"DadaAccount",
         "DadaAccount",
         false,
         {},
         {{"TAC_ID", "D38713"},
          {"TXCode", "2599"},
          {"transAmount", "00000000000000"},
          {"AgencyNumber", "7000001"},
          {"UserDefine", "0223456789;Taipei;someone@example.com"}},
         {{"TXCode", "2584"}},
         BuildDadaAccountXml,
         kPinFirst,
         "32353834303030303030303030303030303030303030303132333435363738393038438713123456782024"
         "010203040530303030303132333435363738393038"},
        {"AccountSetting",
         "AccountSetting",
         false,
         {},
         {{"TAC_ID", "P116A3"},
          {"transAmount", "00000000000000"},
          {"DepositBank", "70000000"},
          {"DepositAccount", "0000000012345678"}},
         {{"TXCode", "2581"}},
         BuildAccountSettingXml,
         kPinFirst,
         "32353831303030303030303030303030303030303030303132333435363738393038711613123456782024"
         "010203040530303030303132333435363738393038"},
        {"OlmarAppCert",
         "OlmarAppCert",
         false,
         {},
         {{"TAC_ID", "P116A9"},
          {"TXCode", "2581"},
          {"transAmount", "00000000000000"},
          {"DADAAccount", "null"},
          {"UserDefine", "1357"}},
         {{"DepositBank", "70000000"}, {"DepositAccount", "0000012345678908"}},
         BuildReasonXml,
         kPinFirst,
         "32353831303030303030303030303030303030303030303132333435363738393038711619123456782024"
         "010203040530303030303132333435363738393038"},
        {"CardLess",
         "CardLess",
         false,
         {},
         {{"TAC_ID", "P116A9"},
          {"TXCode", "2581"},
          {"transAmount", "00000000000000"},
          {"UserDefine", "1357"}},
         {{"DepositBank", "70000000"}, {"DepositAccount", "0000012345678908"}},
         BuildReasonXml,
         kPinFirst,
         "32353831303030303030303030303030303030303030303132333435363738393038711619123456782024"
         "010203040530303030303132333435363738393038",
         "041357FEDCA9876F"},
        {"BondingDevice",
         "BondingDevice",
         false,
         {},
         {{"TAC_ID", "P116A9"},
          {"TXCode", "2581"},
          {"transAmount", "00000000000000"},
          {"DADAAccount", "0000000012345678"},
          {"CustomerId", "A123456789"},
          {"UserDefine", "135790"}},
         {{"DepositBank", "70000000"}, {"DepositAccount", "0000000012345678"}},
         BuildReasonXml,
         kPinFirst,
         "32353831303030303030303030303030303030303030303030303132333435363738711619123456782024"
         "010203040530303030303132333435363738393038",
         "070163C6876FFFFF"},
        {"FidoVerify, restart",
         "FidoVerify",
         false,
         {},
         fidoVerify,
         {{"TAC_ID", "2590"}},
         BuildBasicXml,
         kPinFirst,
         "3235393030303030303030303030303030303030D7F6F1F1C1F1F1F2F3F4F5F6F7F8F2F0F2F4F0F1F0F2F0"
         "F3F0F4F0F530303030303132333435363738393038"},
        {"FidoVerify without a PIN",
         "FidoVerify",
         false,
         {},
         withoutPin(fidoVerify),
         {{"TAC_ID", "2590"}},
         BuildBasicXml,
         {Step::Refresh, Step::CardRead, Step::Write},
         "3235393030303030303030303030303030303030D7F6F1F1C1F1F1F2F3F4F5F6F7F8F2F0F2F4F0F1F0F2F0"
         "F3F0F4F0F530303030303132333435363738393038"},
        {"FidoVerifyOB without a PIN",
         "FidoVerifyOB",
         false,
         {},
         {{"IssuerId", "700"},
          {"OutAccount", "0000012345678908"},
          {"DepositAccount", "0000012345678908"},
          {"DepositBank", "70000000"},
          {"TXCode", "2566"},
          {"TAC_ID", "2566"},
          {"transAmount", "00000000000000"},
          {"FidoOBCode1", "01"},
          {"FidoOBCode2", "02"},
          {"CustomerId", "A123456789"},
          {"PIN", ""}},
         {},
         BuildBasicXml,
         {Step::Refresh, Step::CardRead, Step::Write},
         "32353636303030303030303030303030303030303030303132333435363738393038313233343536373832"
         "30323430313032303330343035303130324131323334353637383900000000000000000000000000000000"
         "00000000"},
    };
    for (const Signing& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSigned(c);
    }
}

TEST_F(TransactStack, PathsThatEndBeforeTheWrite) {
    const struct {
        const char* name;
        const char* operation;
        // These choose the branch: TransOLMAR ends at its prompt with --reinsert 1, while the same
        // operation with 0 runs through to the write in the signing test.
        std::vector<std::string> options;
        Fields fields;
        // 8990 marks an operation that stopped to show a summary or prompt. The others are
        // refusals: 8600 for a missing bill number, 8700 for a kind AccountSetting does not
        // accept, 99 for an account of 14 digits and 9940 for an account of another card.
        const char* result;
        // Shows how far each path gets, with no Write in any of them. An empty list means that the
        // connection's SELECT is all the card sees, so the prompt comes before the PIN is sent.
        std::vector<Step> steps;
    } cases[] = {
        {"DadaPayment without a bill number",
         "DadaPayment",
         {},
         {{"TAC_ID", "P014A9"}, {"transAmount", "1000"}},
         "8600",
         {Step::PinCheck, Step::CardRead}},
        {"Transfer with its summary",
         "Transfer",
         {"--flag", "0"},
         {{"TAC_ID", "P014A1"}, {"transAmount", "100000"}},
         "8990",
         {Step::CardRead}},
        {"AccountSetting of another kind",
         "AccountSetting",
         {},
         {{"TAC_ID", "P116A2"}, {"transAmount", "00000000000000"}},
         "8700",
         {Step::PinCheck, Step::CardRead}},
        {"CardLess with a short account",
         "CardLess",
         {},
         {{"TAC_ID", "P116A9"},
          {"TXCode", "2581"},
          {"DADAAccount", "12345678901234"},
          {"UserDefine", "1357"}},
         "99",
         {Step::PinCheck, Step::CardRead}},
        {"FidoVerify with its prompt",
         "FidoVerify",
         {},
         {{"TAC_ID", "P611AD"}, {"TXCode", "2590"}, {"transAmount", "0000000000000000"}},
         "8990",
         {}},
        {"FidoVerifyOB with its prompt",
         "FidoVerifyOB",
         {},
         {{"TAC_ID", "2566"}, {"TXCode", "2566"}, {"transAmount", "00000000000000"}},
         "8990",
         {}},
        {"FidoVerify with another card's account",
         "FidoVerify",
         {},
         {{"TAC_ID", "P611A1"},
          {"TXCode", "2590"},
          {"transAmount", "0000000000000000"},
          {"OutAccount", "0000076543210985"}},
         "9940",
         {Step::PinCheck, Step::CardRead}},
        {"TransOLMAR with its prompt",
         "TransOLMAR",
         {"--confirm", "Y", "--reinsert", "1"},
         {{"TAC_ID", "P014A1"}, {"TXCode", "2580"}, {"transAmount", "1000"}},
         "8990",
         {Step::Refresh, Step::CardRead}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        card_rig::CardSimulator simulator(kReader0, "postal", {}, true, kPostalPin);
        ASSERT_TRUE(simulator.Inserted());
        const std::size_t logged = simulator.Log().size();
        Fields fields = page_;
        for (const auto& [name, value] : c.fields) {
            fields[name] = value;
        }
        const ToolRun run = Transact(c.operation, fields, c.options);
        // A prompt ends with the same exit status as a refusal, so only the printed result tells
        // them apart.
        EXPECT_EQ(run.status, 1);
        const auto printed = Printed(run);
        EXPECT_EQ(printed.at("result"), c.result);
        EXPECT_EQ(printed.count("sealed"), 0u);
        // Equality with a sequence that has no Write step proves that nothing was signed, and also
        // that no step was skipped or repeated on the way out.
        EXPECT_EQ(Commands(simulator.Log(), logged), Sequence(c.steps, ""));
        EXPECT_EQ(DebugOutput().find(kPostalPin), std::string::npos);
    }
}

TEST_F(TransactStack, UsageErrorsEndWithTwo) {
    // An unknown field, an unknown operation and a missing reader. They go to Tool directly
    // because Transact would always add the reader, and no simulator is started because no card is
    // needed.
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {ATM_TRANSACT, "--reader", kReader0.name, "Inquiry", "NoSuchField=1"},
             {ATM_TRANSACT, "--reader", kReader0.name, "Teleport"},
             {ATM_TRANSACT, "Inquiry"},
         }) {
        SCOPED_TRACE(arguments.back());
        const ToolRun run = Tool(arguments);
        // Usage errors have a status of their own, apart from the 1 of an operation that ran and
        // failed. Nothing is on standard output, not even a result line, so a caller cannot take
        // the call for a finished operation.
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.lines.empty());
    }
}

}  // namespace
