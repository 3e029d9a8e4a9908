// The frequent-account commands through the dispatcher: the list dialog and the editor on the
// headless host, scripted, a virtual clock, and the sealed texts opened as the bank host does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/DebugOutput.h"
#include "crypto/RandomSource.h"
#include "protocol/CommandDispatcher.h"
#include "resources/templates/Template200.h"
#include "resources/templates/Template201.h"
#include "services/FrequentAccountEditor.h"
#include "services/FrequentAccountList.h"
#include "services/FrequentAccountTexts.h"
#include "session/ATMUtility.h"
#include "session/TextHelpers.h"
#include "support/DevelopmentPeer.h"
#include "support/FakeCardStack.h"
#include "support/LiveDialog.h"
#include "window/HeadlessHost.h"

using ::testing::StartsWith;

namespace {

using Window = platform::ScriptedWindow;

constexpr const char* kRequestIv = "Req-IV-16-bytes!";
constexpr const char* kUpdate = "812A\xa5\x78\xb7\x73";  // 812A台新, code page 950

// The request as the page sends it: each value encrypted, "null" as it stands.
std::string Request(const std::string& command, const std::vector<std::string>& values,
                    std::string iv = {}) {
    // The IV goes in second place, after the first value and before the rest:
    // "CommACCT_Add||updates||iv||entry". At least one value is needed, since at(0) throws on an
    // empty list.
    const BankPeer& peer = DevelopmentPeer();
    // An empty iv asks for the proper one, made from the same kRequestIv the values are encrypted
    // with. A case that wants a bad IV passes its own.
    if (iv.empty()) {
        iv = peer.EncryptIvParameter(kRequestIv);
    }
    const auto value = [&](const std::string& text) {
        return text == "null" ? text : peer.EncryptValue(kRequestIv, text);
    };
    std::string request = command + "||" + value(values.at(0)) + "||" + iv;
    for (std::size_t i = 1; i < values.size(); ++i) {
        request += "||" + value(values[i]);
    }
    return request;
}

// With the word and the IV this makes the five pieces that CommACCT_Set takes. The values are
// given in plain text and encrypted by Request.
std::string SetRequest(const std::string& updates, const std::string& list,
                       const std::string& maximum) {
    return Request("CommACCT_Set", {updates, list, maximum});
}

std::string AddRequest(const std::string& updates, const std::string& entry) {
    return Request("CommACCT_Add", {updates, entry});
}

// The text sealed in a reply of result 0, opened with the development key; "not sealed" else.
std::string Opened(const std::string& reply, const std::string& command) {
    const std::string prefix = command + "||0||";
    // Trouble is returned as a text rather than raised, so the caller's comparison fails and
    // prints the reply that came instead.
    if (!reply.starts_with(prefix)) {
        return "not sealed: " + reply;
    }
    const auto envelope = DevelopmentPeer().OpenEnvelope(reply.substr(prefix.size()));
    // An envelope that opens but whose MAC is wrong counts as a failure too.
    if (!envelope || !envelope->macRight) {
        return "not sealed right";
    }
    return envelope->text;
}

class FrequentAccountCommands : public ::testing::Test {
protected:
    std::string Dispatch(const std::string& request) { return DispatchCommand(state, request); }

    // Gives each case a host of its own, so scripts, shown templates and message boxes of the case
    // before are gone. The reference holds only until the next call of Fresh.
    platform::HeadlessHost& Fresh() {
        host.reset();
        return host.emplace();
    }

    // Checks that no card and no context is left open, however the command ended. The name tells
    // which case failed.
    void ExpectClosed(const std::string& name) {
        EXPECT_EQ(fake.OpenCards(), 0u) << name;
        EXPECT_EQ(fake.OpenContexts(), 0u) << name;
    }

    FakeCardStack stack;
    // Refers into stack, so stack must be declared before it.
    FakePcsc& fake = stack.fake;
    platform::VirtualClock clock;
    // Declared after clock, so it is destroyed first and never outlives the clock it uses.
    platform::ScopedClock useClock{clock};
    std::optional<platform::HeadlessHost> host;
    platform::DebugCapture trace;
    CATMUtility state;
};

TEST_F(FrequentAccountCommands, SetOpensThePagesListAndSealsTheConfirmedOne) {
    // An entry has three lines: bank code with account, comment and email. The bytes are code page
    // 950, and "#" joins the entries of a list.
    const std::vector<std::string> entries{CStringToBig5(u"8121234567\n房租\na@b.c"),
                                           "70012345678\nnull\nnull"};
    struct Case {
        const char* name;
        std::string updates;
        std::string list;
        std::string maximum;
        std::size_t rows;
        int limit;
        std::vector<CString> updatesHanded;
    };
    // "null" for the updates and the list means none of either. A maximum that is no number gives
    // a limit of 0, as "abc" shows.
    const Case cases[] = {
        {"no list", "null", "null", "8", 0, 8, {}},
        {"two entries",
         kUpdate,
         entries[0] + "#" + entries[1],
         "abc",
         2,
         0,
         {Big5ToCString(kUpdate)}},
    };
    for (const Case& c : cases) {
        platform::HeadlessHost& scripted = Fresh();
        // The starting values 99 and -1 are ones no case expects, so a dialog that never opens
        // fails the checks below.
        std::size_t rows = 99;
        int limit = -1;
        int hasUpdates = -1;
        CStringArray handed;
        CString bankList;
        CString listText;
        // Runs while the dialog is open. The fields are copied out before the click on OK, which
        // ends the dialog, and the checks follow after the dispatch.
        scripted.OnShow(template200::kId, [&](Window& w) {
            const auto& dialog = LiveDialog<CCommACCTSet>(w);
            rows = w.Control(template200::kList).rows.size();
            limit = dialog.maximumCount;
            hasUpdates = dialog.hasBankUpdates;
            handed = dialog.bankUpdates;
            bankList = dialog.bankListText;
            w.Click(IDOK);
        });
        trace.Clear();
        const std::string reply = Dispatch(SetRequest(c.updates, c.list, c.maximum));
        EXPECT_EQ(rows, c.rows) << c.name;
        EXPECT_EQ(limit, c.limit) << c.name;
        EXPECT_EQ(hasUpdates, c.updatesHanded.empty() ? 0 : 1) << c.name;
        EXPECT_EQ(handed, c.updatesHanded) << c.name;
        // The dialog gets the very list text held in the state, and it is filled even when the
        // page sends no updates.
        EXPECT_EQ(bankList, state.BankListText) << c.name;
        EXPECT_FALSE(bankList.IsEmpty()) << c.name;

        // OK was clicked without a change, so the sealed list must be the page's own entries, or
        // an empty list when it sent none.
        CStringArray shown;
        if (c.rows > 0) {
            shown = {Big5ToCString(entries[0]), Big5ToCString(entries[1])};
        }
        EXPECT_EQ(Opened(reply, "CommACCT_Set"), CStringToBig5(FrequentAccountListText(shown)))
            << c.name;
        // "CommACCT_Set||0||" is 12 + 2 + 1 + 2 = 17 characters long, so the rest of the reply is
        // the sealed text.
        EXPECT_THAT(trace.Text(), testing::HasSubstr(reply.substr(17))) << "the sealed text";
        ExpectClosed(c.name);
    }
}

TEST_F(FrequentAccountCommands, SetEndings) {
    struct Case {
        const char* name;
        std::string iv;
        std::function<void(Window&)> act;  // none: the list is never shown
        std::string reply;
    };
    // The countdown case does nothing in the dialog, which then ends by itself on the virtual
    // clock with 9950. The last case encrypts the IV as if it were a value, so it is refused with
    // 9815 before a dialog is shown.
    const Case cases[] = {
        {"cancelled", "", [](Window& w) { w.Click(IDCANCEL); }, "CommACCT_Set||8990||"},
        {"countdown", "", [](Window&) {}, "CommACCT_Set||9950||"},
        {"IV that does not decrypt", DevelopmentPeer().EncryptValue(kRequestIv, kRequestIv),
         nullptr, "CommACCT_Set||9815||"},
    };
    for (const Case& c : cases) {
        platform::HeadlessHost& scripted = Fresh();
        if (c.act) {
            scripted.OnShow(template200::kId, c.act);
        }
        EXPECT_EQ(Dispatch(Request("CommACCT_Set", {"null", "null", "5"}, c.iv)), c.reply)
            << c.name;
        // The dialog must have been shown exactly in those cases that script it.
        EXPECT_EQ(scripted.ShownTemplates().empty(), !c.act) << c.name;
        ExpectClosed(c.name);
    }
}

TEST_F(FrequentAccountCommands, ASealThatFailsIsAFailure) {
    platform::HeadlessHost& scripted = Fresh();
    crypto::RandomSource system;
    scripted.OnShow(template200::kId, [&](Window& w) {
        // The random source is exchanged only once the dialog is open, when the request has
        // already been built and read, so the failure hits the sealing that follows OK.
        system = crypto::ExchangeRandomSource([](std::span<unsigned char>) { return false; });
        w.Click(IDOK);
    });
    const std::string reply = Dispatch(SetRequest("null", "null", "5"));
    // Put back before the check, so later tests do not run with the failing source.
    crypto::ExchangeRandomSource(system);
    EXPECT_EQ(reply, "CommACCT_Set||99||");
}

TEST_F(FrequentAccountCommands, AddOpensTheEditorWithThePagesEntry) {
    struct Case {
        const char* name;
        std::string entry;
        bool opens;
        int bankNumber = 0;
        CString account = {};
        CString comment = {};
        CString email = {};
    };
    // The first three digits are the bank and the rest is the account: "8121234567" gives 812 and
    // 1234567. "null", "NULL", an empty part and a missing part all give an empty text, and a "#"
    // at the end is ignored. The last five entries are refused; the longest has 17 account digits.
    const Case cases[] = {
        {"null parts", "70012345678\nnull\nnull#", true, 700, u"12345678", u"", u""},
        {"one part", "70012345678", true, 700, u"12345678", u"", u""},
        {"NULL comment", "70012345678\nNULL\nx@y", true, 700, u"12345678", u"", u"x@y"},
        {"empty comment", "8121234567\n\nx@y", true, 812, u"1234567", u"", u"x@y"},
        {"no entry", "null", false},
        {"account not digits", "8121234A67\nrent\nx@y", false},
        {"bank code of two digits", "81\nrent\nx@y", false},
        {"account too long", "81212345678901234567\nrent", false},
    };
    for (const Case& c : cases) {
        platform::HeadlessHost& scripted = Fresh();
        int bankNumber = -1;
        int addMode = -1;
        CString bank, account, comment, email;
        scripted.OnShow(template201::kId, [&](Window& w) {
            const auto& editor = LiveDialog<CCommACCTMDFY>(w);
            bankNumber = editor.bankNumber;
            addMode = editor.addFromPage;
            bank = editor.bankCode;
            account = editor.GetAccountDigits();
            comment = editor.comment;
            email = editor.email;
            w.Key(VK_ESCAPE);
        });
        // Left over on purpose: the form must be emptied even when the entry is refused, so this
        // is checked before the cases part ways.
        state.Form.PIN = "stale";
        const std::string reply = Dispatch(AddRequest("null", c.entry));
        EXPECT_TRUE(state.Form.PIN.empty()) << c.name << ": the form is reset";
        ExpectClosed(c.name);
        // A refused entry answers 99 without opening a window.
        if (!c.opens) {
            EXPECT_EQ(reply, "CommACCT_Add||99||") << c.name;
            EXPECT_TRUE(scripted.ShownTemplates().empty()) << c.name;
            continue;
        }
        // Escape closes the editor as a cancel, with the same 8990 as the list dialog.
        EXPECT_EQ(reply, "CommACCT_Add||8990||") << c.name;
        EXPECT_EQ(bankNumber, c.bankNumber) << c.name;
        EXPECT_EQ(bank, CString::FromUtf8(c.entry.substr(0, 3))) << c.name;
        EXPECT_EQ(addMode, 1) << c.name;
        EXPECT_EQ(account, c.account) << c.name;
        EXPECT_EQ(comment, c.comment) << c.name;
        EXPECT_EQ(email, c.email) << c.name;
    }
}

TEST_F(FrequentAccountCommands, AddConfirmedUnchangedSealsTheExactRecord) {
    struct Case {
        std::string entry;
        std::string record;
    };
    // The account is kept as text, so the zeros in "0001234" survive. An email of "null" becomes
    // an empty element rather than a missing one. The record is compared byte by byte in code page
    // 950.
    const Case cases[] = {
        {"8121234567890\nrent\nx@y.com",
         "<Darvelox><rec><bank>812</bank><acc>1234567890</acc><comment>rent</comment>"
         "<email>x@y.com</email></rec></Darvelox>"},
        {CStringToBig5(u"8120001234\n房租\nnull"),
         CStringToBig5(u"<Darvelox><rec><bank>812</bank><acc>0001234</acc><comment>房租"
                       u"</comment><email></email></rec></Darvelox>")},
    };
    for (const Case& c : cases) {
        platform::HeadlessHost& scripted = Fresh();
        int hasUpdates = -1;
        scripted.OnShow(template201::kId, [&](Window& w) {
            hasUpdates = LiveDialog<CCommACCTMDFY>(w).hasBankUpdates;
            w.Click(template201::kConfirm);
        });
        const std::string reply = Dispatch(AddRequest(kUpdate, c.entry));
        EXPECT_EQ(Opened(reply, "CommACCT_Add"), c.record);
        EXPECT_EQ(hasUpdates, 1);
        // Both cases share one state and still find a single update, so each request replaces the
        // stored updates instead of adding to them. They are kept as the raw bytes that came in.
        EXPECT_EQ(state.BankListUpdates, std::vector<std::string>{kUpdate});
        // The editor asks once before it seals. No answer is scripted here, so the headless host's
        // own answer lets the record through.
        ASSERT_EQ(scripted.MessageBoxes().size(), 1u);
        EXPECT_EQ(scripted.MessageBoxes()[0].request.text, u"是否確定新增此筆常用轉入帳號資料");
    }

    // Left alone, the editor ends by its countdown with 9950, and nothing is sealed.
    Fresh().OnShow(template201::kId, [](Window&) {});
    EXPECT_EQ(Dispatch(AddRequest("null", "8121234567890\nrent\nx@y.com")), "CommACCT_Add||9950||");
}

}  // namespace
