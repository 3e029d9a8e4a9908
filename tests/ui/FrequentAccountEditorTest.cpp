/*
 * Runs the editor of a frequent transfer account as a modal dialog on a headless host and a
 * virtual clock, with a scripted user. A script gets the window when it is shown and queues input;
 * nested After(0ms) callbacks look at the window once that input is handled. DoModal then gives 0
 * for confirmed, 2 for left, 99 for a dialog that cannot be drawn and 9950 for a countdown run
 * out, and the tests compare the editor's members and the boxes the host recorded. Tests that loop
 * over a table of cases give each row its own editor and host, so no state passes between rows.
 */
#include "services/FrequentAccountEditor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/Clock.h"
#include "crypto/RandomSource.h"
#include "resources/templates/Template201.h"
#include "support/QtTestApplication.h"
#include "window/DialogTemplate.h"
#include "window/HeadlessHost.h"
#include "window/MessageLoop.h"
#include "window/TemplateSource.h"

// Shows a text as UTF-8 in failure messages.
static void PrintTo(const CString& text, std::ostream* out) {
    *out << '"' << text.ToUtf8() << '"';
}

namespace {

using namespace std::chrono_literals;
using namespace template201;
using Window = platform::ScriptedWindow;
using Box = platform::ScriptedBox;

// Entries end with "\r#" and begin with a three-digit code. Behind the placeholder at 0 the combo
// holds 700 at 1, 812 at 2 and 004 at 3, the numbers the scripts choose by. "05ab" has no
// three-digit code and gets no item.
constexpr const char16_t* kBanks = u"700中華郵政\r#812台新銀行\r#004臺灣銀行\r#05ab\r#";
constexpr const char16_t* kAccountInvalid = u"您輸入的帳號資料錯誤，請查明後再做！";
constexpr const char16_t* kAskAdd = u"是否確定新增此筆常用轉入帳號資料";
constexpr const char16_t* kAskChange = u"是否確定修改此筆常用轉入帳號資料";
constexpr const char16_t* kCommentRefused =
    u"「備註/別名」欄位：\n一、須正體中文或英文字母。\n二、不得含有;+--=等特殊符號，或程式語法";
constexpr const char16_t* kEmailMalformed = u"Email格式錯誤，請重新輸入";
constexpr const char16_t* kEmailRefused = u"「Email」欄位不得含有:+--=等特殊符號，或程式語法";

// A combo item is its text followed by 60 blanks, so the blanks belong to the comparison.
CString Item(const char16_t* text) {
    return CString(text) + CString(u' ', 60);
}

// The digits' places on the keypad are not fixed, so each digit is looked up in the editor's
// layout: with '5' at shown[3] the click goes to kFirstKey + 3. Pass the editor whose window it
// is; another one's layout would enter other digits.
void Press(Window& window, const CCommACCTMDFY& editor, std::string_view digits) {
    for (const char digit : digits) {
        for (int k = 0; k < CVKB::kPositions; ++k) {
            if (editor.keypad.shown[std::size_t(k)] == digit) {
                window.Click(kFirstKey + k);
            }
        }
    }
}

class FrequentAccountEditor : public ::testing::Test {
protected:
    platform::VirtualClock clock;
    platform::ScopedClock useClock{clock};
    platform::HeadlessHost host;
    CCommACCTMDFY editor;

    void SetUp() override { editor.bankListText = kBanks; }

    // A new account: bank, account digits, comment and e-mail as the user gives them.
    static void Add(Window& window, const CCommACCTMDFY& editor, int bankItem,
                    std::string_view digits, std::u16string_view comment,
                    std::u16string_view email = u"") {
        window.Choose(kBankCombo, bankItem);
        // The keys enter digits only while the account is the active field, so this click has to
        // come before them.
        window.Click(kAccountDisplay);
        Press(window, editor, digits);
        window.Type(kCommentEdit, comment);
        window.Type(kEmailEdit, email);
        // The confirm waits for a callback, so the typed texts have arrived in the controls before
        // they are checked.
        window.After(0ms, [](Window& typed) { typed.Click(kConfirm); });
    }

    // Runs the editor with the script; the boxes are answered OK unless `answer` says otherwise.
    int Run(std::function<void(Window&)> script) {
        // The script must be registered first, because the window is shown inside DoModal. Scripts
        // may refer to the test's locals, as the window is gone when DoModal returns.
        host.OnShow(kId, std::move(script));
        return static_cast<int>(editor.DoModal());
    }

    std::vector<CString> Boxes() const {
        std::vector<CString> texts;
        for (const platform::ShownMessageBox& box : host.MessageBoxes()) {
            texts.push_back(box.request.text);
        }
        return texts;
    }
};

TEST_F(FrequentAccountEditor, OpensWithThePlaceholderTheBanksAndTheUpdates) {
    editor.addFromList = 1;
    editor.hasBankUpdates = 1;
    // The letter behind the code says what to do: A adds a bank and D takes one out. So 013
    // appears, 004 is missing from the expected items, and the U for 999, which is not in the
    // list, adds nothing.
    editor.SetBankUpdates({"013A\xb0\xea\xa5\xc1", "004D", "999U"});  // 013A國民
    std::vector<CString> items;
    // Neither an item number nor the -1 of an empty selection, so a script that did not run is
    // noticed.
    int selection = -2;
    bool blankAccount = false;
    EXPECT_EQ(Run([&](Window& w) {
                  items = w.Control(kBankCombo).items;
                  selection = w.Selection(kBankCombo);
                  blankAccount = !w.Control(kAccountDisplay).image.IsNull();
                  EXPECT_EQ(w.Control(kCountdownLabel).colours.text, RGB(255, 0, 0));
                  EXPECT_EQ(w.Control(kCountdownLabel).colours.textBackground, RGB(234, 235, 235));
                  EXPECT_EQ(w.Control(IDC_STATIC).colours.textBackground, RGB(234, 235, 235));
                  w.Key(VK_ESCAPE);
              }),
              2);
    // Items from the bank list keep their "\r", the added bank has none.
    const std::vector<CString> expected{Item(u"==選擇銀行代號=="), Item(u"700中華郵政\r"),
                                        Item(u"812台新銀行\r"), Item(u"013國民")};
    EXPECT_EQ(items, expected);
    EXPECT_EQ(selection, 0);
    EXPECT_TRUE(blankAccount);
    // An account without digits is shown as sixteen blanks, the full width of the longest account,
    // and is still drawn as an image.
    EXPECT_EQ(editor.accountDisplay.ShownText, CString(u' ', 16));
    for (int k = 0; k < CVKB::kPositions; ++k) {
        // The captions must follow the layout that turns a key into a digit; otherwise the user
        // would press one digit and enter another.
        EXPECT_EQ(editor.keys[std::size_t(k)].Caption,
                  CString(char16_t(editor.keypad.shown[k]), 1));
    }
}

TEST(FrequentAccountEditorTemplate, LabelsInPlaceAndNoControlCoversAnother) {
    const platform::DialogTemplate* dialog = platform::FindDialogTemplate(kId);
    ASSERT_NE(dialog, nullptr);
    const auto at = [&](std::u16string_view text) {
        for (const platform::ControlTemplate& control : dialog->controls) {
            if (control.text == text) {
                return std::pair{control.x, control.y};
            }
        }
        // No control lies at this place in the expectations, so a missing or reworded label fails
        // the comparison.
        return std::pair{-1, -1};
    };
    EXPECT_EQ(at(u"請輸入轉入帳號(限16位)\nTransferee A/C"), std::pair(0, 33));
    EXPECT_EQ(at(u"請選擇轉入銀行\nTransferee BankID"), std::pair(20, 11));
    // A taller label must not paint over its neighbour. A combo's height is its drop-down list's.
    std::vector<CRect> shown;
    for (const platform::ControlTemplate& control : dialog->controls) {
        if ((control.style & platform::dlg::Hidden) == 0 &&
            control.kind != platform::ControlKind::ComboBox) {
            shown.push_back(
                {control.x, control.y, control.x + control.width, control.y + control.height});
        }
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // Starting behind i tests each pair once and no control against itself.
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            const CRect& a = shown[i];
            const CRect& b = shown[j];
            // The comparisons are strict, so controls that only touch pass: one from 0 to 20 and
            // its neighbour from 20 to 40 do not overlap.
            EXPECT_FALSE(a.left < b.right && b.left < a.right && a.top < b.bottom &&
                         b.top < a.bottom)
                << "controls " << i << " and " << j;
        }
    }
}

TEST_F(FrequentAccountEditor, EveryEnding) {
    // Confirmed with the values the caller reads.
    editor.addFromList = 1;
    // The comment is given with a blank at both ends and comes back without them. The e-mail field
    // holds two addresses parted by a semicolon and comes back unchanged.
    EXPECT_EQ(Run([&](Window& w) { Add(w, editor, 2, "12345678", u" 房租 ", u"a@b.c;x.y@z.w"); }),
              0);
    EXPECT_EQ(editor.bankCode, u"812");
    EXPECT_EQ(editor.GetAccountDigits(), u"12345678");
    EXPECT_EQ(editor.comment, u"房租");
    EXPECT_EQ(editor.email, u"a@b.c;x.y@z.w");
    EXPECT_EQ(Boxes(), std::vector<CString>{kAskAdd});
    EXPECT_EQ(host.MessageBoxes().at(0).request.type, MB_OKCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(host.MessageBoxes().at(0).request.caption, u"");

    struct Ending {
        const char* name;
        std::function<void(Window&)> act;
        int result;
    };
    // Endings without a confirm. None of them may ask a question, so the host must have recorded
    // no box.
    const Ending endings[] = {
        {"main menu", [](Window& w) { w.Click(IDCANCEL); }, 2},
        {"Esc", [](Window& w) { w.Key(VK_ESCAPE); }, 2},
        {"Enter does nothing",
         [](Window& w) {
             // The window must still be open after Enter. Esc then ends the run with 2, since
             // otherwise it would last until the countdown ends with 9950.
             w.Key(VK_RETURN);
             w.After(0ms, [](Window& later) {
                 EXPECT_TRUE(later.IsOpen());
                 later.Key(VK_ESCAPE);
             });
         },
         2},
        {"countdown", [](Window&) {}, 9950},
    };
    for (const Ending& ending : endings) {
        CCommACCTMDFY fresh;
        platform::HeadlessHost own;
        own.OnShow(kId, ending.act);
        EXPECT_EQ(fresh.DoModal(), ending.result) << ending.name;
        EXPECT_TRUE(own.MessageBoxes().empty()) << ending.name;
    }
}

// Random bytes are needed at two moments, for the keypad when the editor is made and for the
// account's image when it opens. Each half of the test lets one of them fail. No script is
// registered, so the dialog has to end by itself.
TEST(FrequentAccountEditorDrawing, AKeypadOrDisplayThatCannotBeDrawnEndsWith99) {
    platform::VirtualClock clock;
    platform::ScopedClock useClock{clock};
    platform::HeadlessHost host;
    std::unique_ptr<CCommACCTMDFY> unkeyed;
    {
        // The failing source covers the constructor alone. DoModal runs with a working source
        // again and must still give 99, so the editor remembers that its keypad could not be made.
        crypto::ScopedRandomSource failing([](std::span<unsigned char>) { return false; });
        unkeyed = std::make_unique<CCommACCTMDFY>();
    }
    EXPECT_EQ(unkeyed->DoModal(), 99);
    CCommACCTMDFY editor;
    editor.addFromList = 1;
    // This editor already has its keypad, so the failure meets only the drawing at opening.
    crypto::ScopedRandomSource failing([](std::span<unsigned char>) { return false; });
    EXPECT_EQ(editor.DoModal(), 99);  // the blank account's noise
    EXPECT_TRUE(host.MessageBoxes().empty());
}

// A count of 2 takes four seconds: "002" after the first tick, "001" after the second, "000" after
// the third, and the end with the fourth.
TEST_F(FrequentAccountEditor, CountdownContinuesFromTheCountGivenAndEndsWith9950) {
    editor.countdown = 2;
    const platform::Milliseconds opened = clock.Now();
    std::vector<CString> labels;
    EXPECT_EQ(Run([&](Window& w) {
                  for (int tick = 1; tick <= 3; ++tick) {
                      // One millisecond past the full second puts the look behind that second's
                      // tick. The look planned for 3001 ms adds no label, which is why two are
                      // expected from three callbacks.
                      w.After(std::chrono::milliseconds(1000 * tick) + 1ms, [&](Window& later) {
                          labels.push_back(later.Text(kCountdownLabel));
                      });
                  }
              }),
              9950);
    EXPECT_EQ(labels, (std::vector<CString>{u"002", u"001"}));  // then "000" for a second
    EXPECT_EQ(editor.countdown, 0);
    EXPECT_EQ(clock.Now() - opened, 4000ms);
}

// With neither add flag set the editor changes an existing account, so it asks the question for a
// change. Typed text reaches the members only after that question is answered OK; here it is
// cancelled, the window stays open and the old comment stands.
TEST_F(FrequentAccountEditor, QuestionCancelledChangesNothing) {
    // The bank is given twice, as a number and as a three-digit text; the tests that preset a bank
    // set both.
    editor.bankNumber = 812;
    editor.bankCode = u"812";
    editor.SetAccountDigits(u"123");
    editor.comment = u"old";
    host.OnMessageBox([](const Box& box) { box.Answer(IDCANCEL); });
    EXPECT_EQ(Run([&](Window& w) {
                  w.Type(kCommentEdit, u"new");
                  w.After(0ms, [](Window& typed) {
                      typed.Click(kConfirm);
                      typed.After(0ms, [](Window& later) {
                          EXPECT_TRUE(later.IsOpen());
                          later.Click(IDCANCEL);
                      });
                  });
              }),
              2);
    EXPECT_EQ(Boxes(), std::vector<CString>{kAskChange});
    EXPECT_EQ(editor.comment, u"old");
    EXPECT_EQ(editor.GetAccountDigits(), u"123");
}

TEST_F(FrequentAccountEditor, BankChoiceAndPresetCode) {
    // The placeholder chosen refuses even a preset code.
    editor.bankCode = u"812";
    editor.bankNumber = 812;
    editor.SetAccountDigits(u"123");
    editor.comment = u"c";
    int shownSelection = -2;
    EXPECT_EQ(Run([&](Window& w) {
                  shownSelection = w.Selection(kBankCombo);
                  // Choosing the placeholder counts as having no bank, although bankCode still
                  // says 812. The refusal leaves that member as it was.
                  w.Choose(kBankCombo, 0);
                  w.Click(kConfirm);
                  w.After(0ms, [](Window& later) { later.Click(IDCANCEL); });
              }),
              2);
    EXPECT_EQ(shownSelection, 2);
    // The question comes before the checks, so even a refused confirm shows two boxes.
    EXPECT_EQ(Boxes(), (std::vector<CString>{kAskChange, u"請輸入轉入銀行代號"}));
    EXPECT_EQ(editor.bankCode, u"812");

    // A code the combo does not hold: no selection, and the preset code stands.
    CCommACCTMDFY other;
    other.bankListText = kBanks;
    other.bankCode = u"013";
    other.bankNumber = 13;
    other.SetAccountDigits(u"9");
    other.comment = u"c";
    platform::HeadlessHost own;
    own.OnShow(kId, [&](Window& w) {
        shownSelection = w.Selection(kBankCombo);
        // Nothing is chosen here, and the confirm goes through with the caller's 013 although the
        // combo cannot show it.
        w.Click(kConfirm);
    });
    EXPECT_EQ(other.DoModal(), 0);
    EXPECT_EQ(shownSelection, -1);
    EXPECT_EQ(other.bankCode, u"013");
}

// One window, confirmed three times with one more field filled each time. The fields are checked
// in the order bank, account, comment, and a confirm reports only the first one missing.
TEST_F(FrequentAccountEditor, MissingBankAccountAndComment) {
    editor.addFromList = 1;
    EXPECT_EQ(Run([&](Window& w) {
                  w.Click(kConfirm);  // the placeholder
                  w.After(0ms, [&](Window& a) {
                      a.Choose(kBankCombo, 2);
                      a.Click(kConfirm);  // no account
                      a.After(0ms, [&](Window& b) {
                          b.Click(kAccountDisplay);
                          Press(b, editor, "5");
                          // The ideographic space counts as a blank too, so this comment is
                          // treated as missing.
                          b.Type(kCommentEdit, u"  \u3000 ");
                          b.After(0ms, [](Window& c) {
                              c.Click(kConfirm);  // blanks only
                              c.After(0ms, [](Window& d) { d.Click(IDCANCEL); });
                          });
                      });
                  });
              }),
              2);
    EXPECT_EQ(Boxes(), (std::vector<CString>{kAskAdd, u"請輸入轉入銀行代號", kAskAdd,
                                             u"請輸入轉入帳號", kAskAdd, u"請輸入備註/別名"}));
    for (const platform::ShownMessageBox& box : host.MessageBoxes()) {
        if (box.request.text != kAskAdd) {
            EXPECT_EQ(box.request.type, MB_OK | MB_ICONWARNING);
            EXPECT_EQ(box.request.caption, u"");
        }
    }
}

TEST_F(FrequentAccountEditor, AccountsOfBank700) {
    struct Case {
        const char* digits;
        bool passes;
    };
    // Accounts of 8, 14 or 15 digits can pass; 1, 9 and 16 digits are refused for this bank. The
    // refused numbers of a permitted length differ from a passing one in a single digit:
    // 700001012345678 passes, but not with 8 as its first digit or 9 as its last.
    const Case cases[] = {
        {"12345678", true},        {"12345679", false},  // the check digit
        {"12345690000001", true},  {"12345600000001", false},   {"12345690000002", false},
        {"700001012345678", true}, {"800001012345678", false},  {"700001012345679", false},
        {"123456789", false},      {"1234567890123456", false}, {"1", false},
    };
    for (const Case& c : cases) {
        CCommACCTMDFY fresh;
        fresh.bankListText = kBanks;
        fresh.addFromList = 1;
        platform::HeadlessHost own;
        int field = 0;
        CString shown;
        own.OnShow(kId, [&](Window& w) {
            w.Choose(kBankCombo, 1);
            w.Click(kAccountDisplay);
            Press(w, fresh, c.digits);
            w.Type(kCommentEdit, u"租金");
            // Moves the active field away from the account, so finding it there after the refusal
            // shows that the editor moved it back.
            w.Focus(kBankCombo);
            w.After(0ms, [&](Window& typed) {
                typed.Click(kConfirm);
                typed.After(0ms, [&](Window& later) {
                    // Read while the window is still open, after the refusal has emptied the
                    // account and before the cancel.
                    field = fresh.activeField;
                    shown = fresh.accountDisplay.ShownText;
                    later.Click(IDCANCEL);
                });
            });
        });
        const int result = static_cast<int>(fresh.DoModal());
        if (c.passes) {
            EXPECT_EQ(result, 0) << c.digits;
            EXPECT_EQ(fresh.GetAccountDigits(), CString::FromUtf8(c.digits)) << c.digits;
            continue;
        }
        EXPECT_EQ(result, 2) << c.digits;
        // A fatal check, because the next line reads the second box: the question is the first,
        // the refusal the second.
        ASSERT_EQ(own.MessageBoxes().size(), 2u) << c.digits;
        EXPECT_EQ(own.MessageBoxes()[1].request.text, kAccountInvalid) << c.digits;
        EXPECT_EQ(fresh.accountTokens, "") << c.digits;
        EXPECT_EQ(field, CCommACCTMDFY::kAccountField) << c.digits;
        EXPECT_EQ(shown, CString(u' ', 16)) << c.digits;
    }
}

TEST_F(FrequentAccountEditor, OtherBanksTakeOneToSixteenDigits) {
    // The shortest and the longest account. Neither has to pass the tests of bank 700; sixteen
    // digits would be refused there.
    for (const char* digits : {"1", "0000000000000000"}) {
        CCommACCTMDFY fresh;
        fresh.bankListText = kBanks;
        fresh.addFromList = 1;
        platform::HeadlessHost own;
        own.OnShow(kId, [&](Window& w) { Add(w, fresh, 2, digits, u"租金"); });
        EXPECT_EQ(fresh.DoModal(), 0) << digits;
        EXPECT_EQ(fresh.GetAccountDigits(), CString::FromUtf8(digits));
    }
    editor.addFromList = 1;
    EXPECT_EQ(Run([&](Window& w) {
                  w.Choose(kBankCombo, 2);
                  w.Click(kAccountDisplay);
                  // The seventeenth digit, 7, is turned away with a message while it is entered,
                  // without a confirm. The sixteen before it stay.
                  Press(w, editor, "12345678901234567");
                  w.After(0ms, [](Window& later) { later.Click(IDCANCEL); });
              }),
              2);
    EXPECT_EQ(Boxes(), std::vector<CString>{u"轉入帳號長度不得大於16位"});
    EXPECT_EQ(editor.GetAccountDigits(), u"1234567890123456");
    EXPECT_EQ(editor.accountDisplay.ShownText, u"1234567890123456");  // in clear
}

// Keys pressed while the combo, the comment or the e-mail has the focus are dropped: 1, 2 and 3
// reach no field, and only the 4 pressed after the click on the account counts.
TEST_F(FrequentAccountEditor, KeysActOnlyOnTheAccount) {
    editor.addFromList = 1;
    EXPECT_EQ(Run([&](Window& w) {
                  w.Focus(kBankCombo);
                  Press(w, editor, "1");
                  w.Focus(kCommentEdit);
                  Press(w, editor, "2");
                  w.Focus(kEmailEdit);
                  Press(w, editor, "3");
                  w.Click(kAccountDisplay);
                  Press(w, editor, "4");
                  w.After(0ms, [](Window& later) {
                      EXPECT_EQ(later.Text(kCommentEdit), u"");
                      EXPECT_EQ(later.Text(kEmailEdit), u"");
                      later.Click(IDCANCEL);
                  });
              }),
              2);
    EXPECT_EQ(editor.GetAccountDigits(), u"4");
    EXPECT_TRUE(host.MessageBoxes().empty());
}

// Clear empties the field that was last active and leaves the others alone. The account keeps 123
// through three clears and loses it only after a click on its display.
TEST_F(FrequentAccountEditor, ClearActsOnTheActiveField) {
    editor.bankCode = u"812";
    editor.bankNumber = 812;
    editor.SetAccountDigits(u"123");
    editor.comment = u"租金";
    editor.email = u"a@b.c";
    EXPECT_EQ(Run([&](Window& w) {
                  w.Focus(kEmailEdit);
                  w.Click(kClear);
                  w.Focus(kCommentEdit);
                  w.Click(kClear);
                  w.Focus(kBankCombo);
                  w.Click(kClear);
                  w.After(0ms, [&](Window& later) {
                      EXPECT_EQ(later.Text(kEmailEdit), u"");
                      EXPECT_EQ(later.Text(kCommentEdit), u"");
                      EXPECT_EQ(later.Selection(kBankCombo), 0);
                      EXPECT_EQ(editor.GetAccountDigits(), u"123");
                      later.Click(kAccountDisplay);
                      later.Click(kClear);
                      later.After(0ms, [](Window& last) { last.Click(IDCANCEL); });
                  });
              }),
              2);
    // The combo goes back to the placeholder, but the member changes only with a confirmed choice.
    // The other three fields are emptied in the members at once, so leaving with 2 does not bring
    // them back.
    EXPECT_EQ(editor.bankCode, u"812");  // kept by the clear of the combo
    EXPECT_EQ(editor.comment, u"");
    EXPECT_EQ(editor.email, u"");
    EXPECT_EQ(editor.accountTokens, "");
}

TEST_F(FrequentAccountEditor, CommentKeepsTenCharacters) {
    // Twelve characters, of which the field shows the first ten. Typing into the full field then
    // adds nothing.
    editor.comment = u"一二三四五六七八九十壹貳";
    CString opened;
    EXPECT_EQ(Run([&](Window& w) {
                  opened = w.Text(kCommentEdit);
                  w.Type(kCommentEdit, u"ab");
                  w.After(0ms, [](Window& later) {
                      EXPECT_EQ(later.Text(kCommentEdit), u"一二三四五六七八九十");
                      later.Click(IDCANCEL);
                  });
              }),
              2);
    EXPECT_EQ(opened, u"一二三四五六七八九十");

    // A page's comment of any length.
    editor.comment = CString(u'長', 100000);
    platform::HeadlessHost third;
    third.OnShow(kId, [](Window& w) {
        EXPECT_EQ(w.Text(kCommentEdit), CString(u'長', 10));
        w.Click(IDCANCEL);
    });
    EXPECT_EQ(editor.DoModal(), 2);

    // Twelve characters pasted at once, as an input method commits them too.
    editor.comment.Empty();
    platform::HeadlessHost second;
    second.OnShow(kId, [](Window& w) {
        // A paste brings all twelve characters in one step, past any test made key by key, and
        // must end at the same ten.
        w.Paste(kCommentEdit, u"甲乙丙丁戊己庚辛壬癸子丑");
        w.After(0ms, [](Window& later) {
            EXPECT_EQ(later.Text(kCommentEdit), u"甲乙丙丁戊己庚辛壬癸");
            EXPECT_EQ(later.Control(kCommentEdit).limit, 10);
            later.Click(IDCANCEL);
        });
    });
    EXPECT_EQ(editor.DoModal(), 2);
}

TEST_F(FrequentAccountEditor, CommentFilterWhenAddingAndRecordCharactersAlways) {
    struct Case {
        int addFromList;
        int addFromPage;
        const char16_t* comment;
        bool refused;
    };
    // The columns are the two add flags, the comment and whether it is refused. Either flag turns
    // on the filter for words and signs, so "DrOp" fails when adding, whatever its case, and
    // passes in a change. The signs < > & and characters outside the code page are refused with
    // both flags at 0 too.
    const Case cases[] = {
        {1, 0, u"DrOp", true},  {0, 1, u"a_b", true},     {1, 0, u"a.b", true},
        {0, 0, u"DrOp", false}, {0, 0, u"a_b.", false},   {0, 0, u"a<b>", true},
        {0, 0, u"R&D", true},   {1, 0, u"王小明", false}, {0, 1, u"Alice", false},
        {1, 0, u"ok😀", true},   {0, 0, u"ok😀", true},  // code page 950 holds no emoji
    };
    for (const Case& c : cases) {
        CCommACCTMDFY fresh;
        fresh.bankListText = kBanks;
        fresh.bankCode = u"812";
        fresh.bankNumber = 812;
        fresh.SetAccountDigits(u"1");
        fresh.comment = c.comment;
        fresh.addFromList = c.addFromList;
        fresh.addFromPage = c.addFromPage;
        platform::HeadlessHost own;
        own.OnShow(kId, [](Window& w) {
            // An added account opens on the placeholder and would be refused for its bank before
            // the comment is looked at.
            w.Choose(kBankCombo, 2);
            w.Click(kConfirm);
            // Reached only if the confirm was refused and the window is still open, so a refusal
            // ends with 2 and an accepted comment with 0.
            w.After(0ms, [](Window& later) { later.Click(IDCANCEL); });
        });
        const std::string name = CString(c.comment).ToUtf8();
        EXPECT_EQ(fresh.DoModal(), c.refused ? 2 : 0) << name;
        if (c.refused) {
            ASSERT_EQ(own.MessageBoxes().size(), 2u) << name;
            EXPECT_EQ(own.MessageBoxes()[1].request.text, kCommentRefused) << name;
        } else {
            EXPECT_EQ(fresh.comment, c.comment) << name;
        }
    }
}

TEST_F(FrequentAccountEditor, EmailAddressesEachPassBothTests) {
    struct Case {
        const char16_t* email;
        const char16_t* refusal;  // null: accepted
        int addFromList = 0;
    };
    const Case cases[] = {
        {u"a@b.c", nullptr},
        {u"a.b@c.d", nullptr},
        {u"a@b.c.", nullptr},
        {u"a@b.c;d@e.f", nullptr},
        {u"a@b.c;", kEmailMalformed},  // the empty last address
        {u"a@b.c;d@ef", kEmailMalformed},
        {u"a@b-c.d", kEmailRefused},
        {u"王@b.c", kEmailMalformed},
        {u"drop@b.c;x", kEmailRefused},  // the first failing address decides
        // Code page 950 has no "é": the text is refused before its addresses are tested.
        {u"café@b.c", kEmailMalformed},
        {u"café@b.c", kEmailMalformed, 1},
        {u"drop@b.c;café@b.c", kEmailMalformed},
    };
    for (const Case& c : cases) {
        CCommACCTMDFY fresh;
        fresh.bankListText = kBanks;
        fresh.bankCode = u"812";
        fresh.bankNumber = 812;
        fresh.SetAccountDigits(u"1");
        fresh.comment = u"租金";
        fresh.email = c.email;
        fresh.addFromList = c.addFromList;
        platform::HeadlessHost own;
        own.OnShow(kId, [](Window& w) {
            w.Choose(kBankCombo, 2);  // an added account opens on the placeholder
            w.Click(kConfirm);
            w.After(0ms, [](Window& later) { later.Click(IDCANCEL); });
        });
        const std::string name = CString(c.email).ToUtf8();
        EXPECT_EQ(fresh.DoModal(), c.refusal == nullptr ? 0 : 2) << name;
        if (c.refusal != nullptr) {
            ASSERT_EQ(own.MessageBoxes().size(), 2u) << name;
            EXPECT_EQ(own.MessageBoxes()[1].request.text, c.refusal) << name;
        } else {
            EXPECT_EQ(fresh.email, c.email) << name;
        }
    }
}

TEST_F(FrequentAccountEditor, AccountDigitsFromTheCaller) {
    // Sixteen digits are the most accepted, and the leading zero comes back.
    EXPECT_TRUE(editor.SetAccountDigits(u"0123456789012345"));
    EXPECT_EQ(editor.GetAccountDigits(), u"0123456789012345");
    // Refused are an empty text, seventeen digits, a letter, full-width digits and a leading
    // blank.
    for (const char16_t* refused : {u"", u"12345678901234567", u"12a4", u"１２", u" 12"}) {
        // A valid account is set before each refused one, so the empty result shows that a refusal
        // also drops the account held before.
        EXPECT_TRUE(editor.SetAccountDigits(u"99"));
        EXPECT_FALSE(editor.SetAccountDigits(refused)) << CString(refused).ToUtf8();
        EXPECT_EQ(editor.accountTokens, "");
        EXPECT_EQ(editor.GetAccountDigits(), u"");
    }
}

// The same editor is opened twice. What belongs to the object lasts, that is the keypad's layout
// and the bank updates; what belongs to the window starts anew, that is the combo's items and the
// active field.
TEST_F(FrequentAccountEditor, SecondRunKeepsLayoutAndMembers) {
    editor.addFromList = 1;
    editor.hasBankUpdates = 1;
    editor.SetBankUpdates({"013Aone"});
    // Copied before the first run, so a layout drawn anew at either opening would be noticed.
    const auto rows = editor.keypad.rows;
    const auto shown = editor.keypad.shown;
    std::vector<CString> captions;
    int fieldAtSecondOpening = 0;
    EXPECT_EQ(Run([&](Window& w) {
                  w.Choose(kBankCombo, 2);
                  w.Click(kAccountDisplay);  // the account field is active when it ends
                  w.After(0ms, [](Window& later) { later.Key(VK_ESCAPE); });
              }),
              2);
    EXPECT_EQ(editor.activeField, CCommACCTMDFY::kAccountField);
    editor.SetBankUpdates({"014Atwo"});
    // A second call adds to the updates and does not replace them.
    EXPECT_EQ(editor.bankUpdates, (CStringArray{u"013Aone", u"014Atwo"}));
    platform::HeadlessHost second;
    std::vector<CString> items;
    second.OnShow(kId, [&](Window& w) {
        // If the items of the first run were kept, 013 would be there twice and the count would be
        // seven.
        items = w.Control(kBankCombo).items;
        // The first run ended in the account field, so finding the bank field here shows that
        // opening sets the active field again.
        fieldAtSecondOpening = editor.activeField;
        w.Key(VK_ESCAPE);
    });
    EXPECT_EQ(editor.DoModal(), 2);
    EXPECT_EQ(editor.keypad.rows, rows);
    EXPECT_EQ(editor.keypad.shown, shown);
    EXPECT_EQ(items.size(), 6u);  // placeholder, 700, 812, 004, and each update once
    // The update's letter is taken out of the item: "013Aone" is shown as "013one".
    EXPECT_EQ(items.at(4), Item(u"013one"));
    EXPECT_EQ(items.at(5), Item(u"014two"));
    // The opening's focus goes to the bank combo, the first field.
    EXPECT_EQ(fieldAtSecondOpening, CCommACCTMDFY::kBankField);
}

}  // namespace
