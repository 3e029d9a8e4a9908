/*
 * Drives the frequent-account list window and the editor it opens by script, with a virtual clock
 * in place of real waiting. A test fills the list with entries and calls Run, which blocks in
 * DoModal while steps click and type; each opening of the editor takes the next script from
 * editorRuns. An editor script ends by handing the list's next step to Then, so control swings
 * between the two windows until one step closes the list. The tests then compare the modal result,
 * the message boxes and the text or entries the list leaves behind.
 */
#include "services/FrequentAccountList.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "resources/templates/Template200.h"
#include "resources/templates/Template201.h"
#include "session/TextHelpers.h"
#include "window/HeadlessHost.h"

// Shows a text as UTF-8 in failure messages.
static void PrintTo(const CString& text, std::ostream* out) {
    *out << '"' << text.ToUtf8() << '"';
}

namespace {

using namespace std::chrono_literals;
using namespace template200;
using Window = platform::ScriptedWindow;
using Step = std::function<void(Window&)>;

// Each bank ends with "#" and carries a carriage return that stays in the combo item. The editor
// puts a prompt item before them, so item 1 is 700, item 2 is 812 and item 3 is 004; the tests
// that add an account pass 2 and expect bank 812.
constexpr const char16_t* kBanks = u"700中華郵政\r#812台新銀行\r#004臺灣銀行\r#";
constexpr const char16_t* kCommentUsed = u"備註/別名欄位資料重複！";
constexpr const char16_t* kAskAdd = u"是否確定新增此筆常用轉入帳號資料";
constexpr const char16_t* kAskChange = u"是否確定修改此筆常用轉入帳號資料";
constexpr const char16_t* kAskDelete = u"是否確定刪除以上勾選１筆資料";

// Three entries as the page sends them (code page 950): one with "null" parts, one without line
// feeds.
const std::vector<std::string> kPageEntries = {
    CStringToBig5(u"8121234567\n房租\na@b.c"),
    "7001234567\nnull\nNULL",
    "004999",
};

// Gives the text a bank combo item is expected to have: the bank padded with 60 blanks, which must
// be part of any comparison with the combo's items.
CString Item(const char16_t* text) {
    return CString(text) + CString(u' ', 60);
}

// Finds the key for each digit by what the keypad shows at that moment, so no test depends on
// where a digit sits. A digit that is on no key clicks nothing and raises no failure here; it
// would show up later as a wrong account.
void Press(Window& window, const CCommACCTMDFY& editor, std::string_view digits) {
    for (const char digit : digits) {
        for (int k = 0; k < CVKB::kPositions; ++k) {
            if (editor.keypad.shown[std::size_t(k)] == digit) {
                window.Click(template201::kFirstKey + k);
            }
        }
    }
}

// Fixture that owns the clock, the host and the list for one test. The clock is declared before
// useClock, which is built on it, so it is also destroyed after it. Unqualified control ids belong
// to template200, the list's window; those of the editor are written with template201.
class FrequentAccountList : public ::testing::Test {
protected:
    platform::VirtualClock clock;
    platform::ScopedClock useClock{clock};
    platform::HeadlessHost host;
    CCommACCTSet list;
    // Empty until the list opens, because only then is there a window to copy. Then dereferences
    // it, so it may be used only from steps that run after that.
    std::optional<Window> listWindow;
    std::vector<Step> editorRuns;  // one script a run of the editor, in order
    // Index of the next script. Run does not set it back, so a second Run in the same test would
    // start past the scripts already used.
    std::size_t editorRun = 0;

    void SetUp() override {
        list.bankListText = kBanks;
        // Registered once for every opening of the editor. The index moves on before the script is
        // called, so whatever the script sets off finds the next one in place. A failed ASSERT_LT
        // returns from this lambda alone: the test is marked as failed, but the editor stays open
        // without a script.
        host.OnShow(template201::kId, [this](Window& w) {
            ASSERT_LT(editorRun, editorRuns.size()) << "an editor run more than scripted";
            editorRuns[editorRun++](w);
        });
    }

    // Runs the list: `first` when it opens; each editor run gets the next of `runs`.
    int Run(Step first, std::vector<Step> runs = {}) {
        editorRuns = std::move(runs);
        // The window is stored before `first` runs, so `first` itself may already use Then.
        // `first` is captured by value because the host keeps the handler beyond this statement.
        host.OnShow(kId, [this, first](Window& w) {
            listWindow.emplace(w);
            first(w);
        });
        return static_cast<int>(list.DoModal());
    }

    // The list's next step, once what was given before (an editor run included) is done.
    void Then(Step step) { listWindow->After(0ms, std::move(step)); }

    // An editor run that gives a new account and confirms; then the list's next step.
    Step Adds(int bankItem, std::string digits, std::u16string comment, std::u16string email,
              Step next) {
        // Everything is captured by copy, since the step runs inside DoModal, long after the call
        // to Adds has returned and its parameters are gone.
        return [=, this](Window& e) {
            e.Choose(template201::kBankCombo, bankItem);
            e.Click(template201::kAccountDisplay);
            Press(e, list.editor, digits);
            e.Type(template201::kCommentEdit, comment);
            e.Type(template201::kEmailEdit, email);
            // Confirming is a separate step, queued behind the input above. `next` is handed over
            // whether or not the account is accepted, which lets a test go on after a refused add.
            e.After(0ms, [=, this](Window& typed) {
                typed.Click(template201::kConfirm);
                Then(next);
            });
        };
    }

    // An editor run that replaces the comment and confirms.
    Step ChangesComment(std::u16string comment, Step next) {
        return [=, this](Window& e) {
            e.Focus(template201::kCommentEdit);
            e.Click(template201::kClear);
            e.Type(template201::kCommentEdit, comment);
            e.After(0ms, [=, this](Window& typed) {
                typed.Click(template201::kConfirm);
                Then(next);
            });
        };
    }

    // An editor run left with Esc.
    Step Leaves(Step next) {
        return [=, this](Window& e) {
            e.Key(VK_ESCAPE);
            Then(next);
        };
    }

    // Collects the texts in the order the boxes appeared, so one comparison checks both which
    // questions were asked and their sequence.
    std::vector<CString> Boxes() const {
        std::vector<CString> texts;
        for (const platform::ShownMessageBox& box : host.MessageBoxes()) {
            texts.push_back(box.request.text);
        }
        return texts;
    }
};

const Step kConfirm = [](Window& w) { w.Click(IDOK); };

TEST_F(FrequentAccountList, OpensWithTheEntriesColumnsAndCounts) {
    list.SetEntriesAndLimit(kPageEntries, "5");
    // Copies taken while the window is open; the checks after Run need them because the list has
    // closed by then.
    platform::ControlState shown;
    CString count, remaining, limit;
    EXPECT_EQ(Run([&](Window& w) {
                  shown = w.Control(kList);
                  count = w.Text(kCountLabel);
                  remaining = w.Text(kRemainingLabel);
                  limit = w.Text(kLimitLabel);
                  EXPECT_EQ(w.Control(kCountdownLabel).colours.text, RGB(255, 0, 0));
                  EXPECT_EQ(w.Control(kCountLabel).colours.text, RGB(255, 0, 0));
                  EXPECT_EQ(w.Control(kRemainingLabel).colours.text, RGB(255, 0, 0));
                  EXPECT_EQ(w.Control(kLimitLabel).colours.textBackground, RGB(234, 235, 235));
                  w.Click(IDCANCEL);
              }),
              2);
    // An ASSERT rather than an EXPECT, as the loop below indexes four columns and would read out
    // of range if there were fewer.
    ASSERT_EQ(shown.columns.size(), 4u);
    const std::vector<std::pair<CString, int>> columns{{u"轉入行庫 Transferee BankID", 210},
                                                       {u"轉入帳號 Transferee A/C", 200},
                                                       {u"備註/別名 Comment/Alias", 200},
                                                       {u"Email", 200}};
    for (std::size_t i = 0; i < columns.size(); ++i) {
        EXPECT_EQ(shown.columns[i].heading, columns[i].first);
        EXPECT_EQ(shown.columns[i].width, columns[i].second);
        EXPECT_EQ(shown.columns[i].format, LVCFMT_LEFT);
    }
    // The first three characters of an entry are the bank and the rest of its first line is the
    // account, so 8121234567 becomes 812 and 1234567. "null" in either case and a part that is not
    // there both give an empty cell.
    const std::vector<std::vector<CString>> rows{
        {u"812", u"1234567", u"房租", u"a@b.c"},
        {u"700", u"1234567", u"", u""},
        {u"004", u"999", u"", u""},
    };
    EXPECT_EQ(shown.rows, rows);
    EXPECT_EQ(shown.selectedRow, -1);
    EXPECT_EQ(shown.extendedStyle, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    EXPECT_EQ(count, u"3");
    EXPECT_EQ(remaining, u"2");
    EXPECT_EQ(limit,
              u"每一晶片金融卡最多得設定5戶，如該晶片金融卡於2年內未登入VEXTAL，將全部刪除。");
}

TEST_F(FrequentAccountList, MaximumTextAndNegativeRemainder) {
    struct Case {
        const char* maximum;
        int count;
    };
    // The number is read from the front: blanks are skipped, reading stops at the first character
    // that is no digit ("12x" gives 12), and a text without a leading number gives 0.
    for (const Case c :
         {Case{"60", 60}, Case{"12x", 12}, Case{"", 0}, Case{"null", 0}, Case{" 7", 7}}) {
        CCommACCTSet fresh;
        fresh.SetEntriesAndLimit({}, c.maximum);
        EXPECT_EQ(fresh.maximumCount, c.count) << c.maximum;
    }
    // Three entries against a maximum of 2 leave 2 - 3 = -1, which is shown as it is and not
    // raised to zero.
    list.SetEntriesAndLimit(kPageEntries, "2");
    CString remaining;
    EXPECT_EQ(Run([&](Window& w) {
                  remaining = w.Text(kRemainingLabel);
                  w.Key(VK_ESCAPE);
              }),
              2);
    EXPECT_EQ(remaining, u"-1");
}

TEST_F(FrequentAccountList, EveryEnding) {
    struct Ending {
        const char* name;
        Step act;
        int result;
    };
    // Both ways to confirm return 0 and build the result text; both ways to cancel return 2, the
    // value of IDCANCEL. The countdown case has an empty script, so nothing closes the window and
    // virtual time runs until the list ends by itself with 9950.
    const Ending endings[] = {
        {"OK", [](Window& w) { w.Click(IDOK); }, 0},
        {"Enter", [](Window& w) { w.Key(VK_RETURN); }, 0},
        {"cancel", [](Window& w) { w.Click(IDCANCEL); }, 2},
        {"Esc", [](Window& w) { w.Key(VK_ESCAPE); }, 2},
        {"countdown", [](Window&) {}, 9950},
    };
    for (const Ending& ending : endings) {
        CCommACCTSet fresh;
        fresh.SetEntriesAndLimit(kPageEntries, "5");
        // A host and a list of their own for each ending keep the handler and the state of one
        // case out of the next.
        platform::HeadlessHost own;
        own.OnShow(kId, ending.act);
        const platform::Milliseconds opened = clock.Now();
        EXPECT_EQ(fresh.DoModal(), ending.result) << ending.name;
        if (ending.result == 0) {
            // The record for 004 has no comment or email element, because its entry has no line
            // feeds. The one for 700 has both, empty, because its parts are there but say "null".
            EXPECT_EQ(fresh.resultText,
                      u"<Darvelox><rec><bank>812</bank><acc>1234567</acc><comment>房租</comment>"
                      u"<email>a@b.c</email></rec><rec><bank>700</bank><acc>1234567</acc>"
                      u"<comment></comment><email></email></rec><rec><bank>004</bank><acc>999"
                      u"</acc></rec></Darvelox>")
                << ending.name;
        }
        // The label counts from 540 down to 000, which takes 541 ticks of one second, and the
        // "000" stays for one second more: 542 in all.
        if (ending.result == 9950) {
            EXPECT_EQ(clock.Now() - opened, 542s);
        }
    }
}

TEST_F(FrequentAccountList, EmptyListConfirmed) {
    list.SetEntriesAndLimit({}, "3");
    EXPECT_EQ(Run(kConfirm), 0);
    EXPECT_EQ(list.resultText, u"<Darvelox></Darvelox>");
}

TEST_F(FrequentAccountList, AddChangeAndDeleteRebuildTheEntries) {
    list.SetEntriesAndLimit(kPageEntries, "5");
    // The steps are declared last to first because each is passed to the editor run before it.
    // Control goes add, changeFirst, deleteThird, confirm. Row 2 is still the page's 004999 when
    // it is deleted, as the added account went to the end as row 3.
    const Step deleteThird = [](Window& w) {
        w.SelectRow(kList, 2);
        w.Click(kDelete);
        w.After(0ms, kConfirm);
    };
    const Step changeFirst = [&](Window& w) {
        w.SelectRow(kList, 0);
        w.Click(kModify);
    };
    const Step add = [](Window& w) { w.Click(kAdd); };
    // No message box handler is set, and the three questions still go through as agreed to, so the
    // host's own answer counts as consent.
    EXPECT_EQ(
        Run(add, {Adds(2, "55", u"新", u"", changeFirst), ChangesComment(u"改", deleteThird)}), 0);
    EXPECT_EQ(Boxes(), (std::vector<CString>{kAskAdd, kAskChange, kAskDelete}));
    const CString expected =
        u"<Darvelox><rec><bank>812</bank><acc>1234567</acc><comment>改</comment><email>a@b.c"
        u"</email></rec><rec><bank>700</bank><acc>1234567</acc><comment></comment><email></email>"
        u"</rec><rec><bank>812</bank><acc>55</acc><comment>新</comment><email></email></rec>"
        u"</Darvelox>";
    // The result has to survive code page 950. A character the code page lacks would typically
    // turn into "?", so the search for one and the way back to CString both show that nothing was
    // lost.
    const std::string bytes = CStringToBig5(list.resultText);
    EXPECT_EQ(bytes, CStringToBig5(expected));
    EXPECT_EQ(bytes.find('?'), std::string::npos);
    EXPECT_EQ(Big5ToCString(bytes), expected);
    // The entries are written anew from the columns, so the page's "NULL" comes back as "null" and
    // an e-mail left blank is stored as "null" too.
    EXPECT_EQ(list.entries, (CStringArray{u"8121234567\n改\na@b.c", u"7001234567\nnull\nnull",
                                          u"81255\n新\nnull"}));
}

TEST_F(FrequentAccountList, PageEntriesKeepTheirElementsAcrossAChange) {
    // Only the first entry is changed, yet the second is rebuilt with it: 004999 gains two "null"
    // parts and its record therefore has empty comment and email elements, which an untouched
    // 004999 does not get.
    list.SetEntriesAndLimit({"812123\nnull\nnull", "004999"}, "5");
    const Step changeFirst = [](Window& w) {
        w.SelectRow(kList, 0);
        w.Click(kModify);
    };
    CString counts;
    EXPECT_EQ(Run(changeFirst, {ChangesComment(u"租",
                                               [&](Window& w) {
                                                   counts = w.Text(kCountLabel) + u"/" +
                                                            w.Text(kRemainingLabel);
                                                   w.Click(IDOK);
                                               })}),
              0);
    EXPECT_EQ(list.resultText,
              u"<Darvelox><rec><bank>812</bank><acc>123</acc><comment>租</comment><email></email>"
              u"</rec><rec><bank>004</bank><acc>999</acc><comment></comment><email></email></rec>"
              u"</Darvelox>");
    // A change replaces an entry and adds none: 2 entries, and 5 - 2 = 3 remaining.
    EXPECT_EQ(counts, u"2/3");
}

TEST_F(FrequentAccountList, FullListRefusesEveryAdd) {
    // A maximum of "null" counts as 0, so three entries are already over it. The message prints
    // the maximum with two digits, hence "00".
    list.SetEntriesAndLimit(kPageEntries, "null");
    EXPECT_EQ(Run([](Window& w) {
                  w.Click(kAdd);
                  w.After(0ms, [](Window& later) { later.Click(IDCANCEL); });
              }),
              2);
    EXPECT_EQ(Boxes(), std::vector<CString>{u"已達系統允許資料筆數值(最大筆數為:00)"});
    EXPECT_EQ(host.MessageBoxes().at(0).request.type, MB_OK | MB_ICONWARNING);
    EXPECT_EQ(host.MessageBoxes().at(0).request.caption, u"");
    // The list's template alone was shown: the refusal comes before the editor opens.
    EXPECT_EQ(host.ShownTemplates(), std::vector<int>{kId});
}

TEST_F(FrequentAccountList, DuplicateComments) {
    list.SetEntriesAndLimit(kPageEntries, "9");
    const Step keepOwn = [](Window& w) {
        w.SelectRow(kList, 0);
        w.Click(kModify);
    };
    const Step takeOthers = [](Window& w) {
        w.SelectRow(kList, 2);
        w.Click(kModify);
    };
    const Step add = [](Window& w) { w.Click(kAdd); };
    const Step ok = [](Window& w) { w.Click(IDOK); };
    // All three runs give the comment of the first row. The add and the change of the third row
    // are refused, while the first row may keep what is its own, so the comparison has to leave
    // out the row being changed.
    EXPECT_EQ(Run(add, {Adds(2, "1", u"房租", u"", keepOwn), ChangesComment(u"房租", takeOthers),
                        ChangesComment(u"房租", ok)}),
              0);
    // Each refusal follows its question: the user is asked to confirm first, and the comment is
    // compared with the other rows afterwards.
    EXPECT_EQ(Boxes(),
              (std::vector<CString>{kAskAdd, kCommentUsed, kAskChange, kAskChange, kCommentUsed}));
    // The refused add added nothing, the first row kept its own comment (and the entries were
    // rebuilt), the third none.
    EXPECT_EQ(list.resultText,
              u"<Darvelox><rec><bank>812</bank><acc>1234567</acc><comment>房租</comment>"
              u"<email>a@b.c</email></rec><rec><bank>700</bank><acc>1234567</acc>"
              u"<comment></comment><email></email></rec><rec><bank>004</bank><acc>999</acc>"
              u"<comment></comment><email></email></rec></Darvelox>");
}

TEST_F(FrequentAccountList, NoSelectionAndDeleteCancelled) {
    list.SetEntriesAndLimit(kPageEntries, "5");
    // Cancels the delete question alone; every other box is answered with OK.
    host.OnMessageBox([](const platform::ScriptedBox& box) {
        box.Answer(box.Request().text == kAskDelete ? IDCANCEL : IDOK);
    });
    // Each click waits for a step of its own, so that the box raised by one is done with before
    // the next. The first two clicks find no row selected and give two texts that differ in their
    // blanks and line feed.
    EXPECT_EQ(Run([](Window& w) {
                  w.Click(kModify);
                  w.After(0ms, [](Window& a) {
                      a.Click(kDelete);
                      a.After(0ms, [](Window& b) {
                          b.SelectRow(kList, 1);
                          b.Click(kDelete);
                          b.After(0ms, kConfirm);
                      });
                  });
              }),
              0);
    EXPECT_EQ(Boxes(),
              (std::vector<CString>{u" 請選擇一個項目 \n", u"請選擇一個項目", kAskDelete}));
    EXPECT_EQ(host.MessageBoxes().at(2).request.type, MB_OKCANCEL | MB_ICONQUESTION);
    // A cancelled delete must neither remove the row nor rebuild the entries; the capital "NULL"
    // checked below would be "null" after a rebuild.
    EXPECT_EQ(list.entries.size(), 3u);
    EXPECT_EQ(list.entries[1], u"7001234567\nnull\nNULL");  // as the page sent it
}

TEST_F(FrequentAccountList, AccountTheKeypadCannotHoldIsNotChanged) {
    // After the bank code the first account has 17 digits and the second contains letters. Both
    // are turned down before the editor opens, as the list of shown templates confirms.
    list.SetEntriesAndLimit({"81212345678901234567\nx\nnull", "812ab12\nnull\nnull"}, "5");
    EXPECT_EQ(Run([](Window& w) {
                  w.SelectRow(kList, 0);
                  w.Click(kModify);
                  w.After(0ms, [](Window& a) {
                      a.SelectRow(kList, 1);
                      a.Click(kModify);
                      a.After(0ms, [](Window& b) {
                          // No row is selected here: the delete relies on row 1 still being
                          // selected after its refused change.
                          b.Click(kDelete);
                          b.After(0ms, kConfirm);
                      });
                  });
              }),
              0);
    EXPECT_EQ(Boxes(), (std::vector<CString>{u"您輸入的帳號資料錯誤，請查明後再做！",
                                             u"您輸入的帳號資料錯誤，請查明後再做！", kAskDelete}));
    EXPECT_EQ(host.ShownTemplates(), std::vector<int>{kId});
    EXPECT_EQ(list.resultText,
              u"<Darvelox><rec><bank>812</bank><acc>12345678901234567</acc>"
              u"<comment>x</comment><email></email></rec></Darvelox>");
}

TEST_F(FrequentAccountList, CountdownRunsOnInTheEditorAndBack) {
    list.SetEntriesAndLimit({}, "5");
    int editorStart = 0;
    CString editorFirst;
    CString listAfter;
    EXPECT_EQ(
        Run([](Window& w) { w.After(440s + 500ms, [](Window& later) { later.Click(kAdd); }); },
            {[&](Window& e) {
                // The click comes at 440.5 s, halfway between two ticks, so it cannot coincide
                // with one. By then 440 ticks have taken the countdown from 540 to 100.
                editorStart = list.editor.countdown;
                // One millisecond past the second, so the label is read after the tick has written
                // it. A tick shows the value and then lowers it, which is why the first one in the
                // editor still shows 100.
                e.After(1s + 1ms, [&](Window& later) {
                    editorFirst = later.Text(template201::kCountdownLabel);
                    // Nine more seconds make ten ticks in the editor, showing 100 to 091. The list
                    // takes over the remaining 90, and its next tick shows 090.
                    later.After(9s, [&](Window& last) {
                        last.Key(VK_ESCAPE);
                        Then([&](Window& w) {
                            w.After(1s + 1ms, [&](Window& l) {
                                listAfter = l.Text(kCountdownLabel);
                                l.Click(IDCANCEL);
                            });
                        });
                    });
                });
            }}),
        2);
    EXPECT_EQ(editorStart, 100);
    EXPECT_EQ(editorFirst, u"100");
    EXPECT_EQ(listAfter, u"090");
}

TEST_F(FrequentAccountList, EditorThatRanOutEndsTheList) {
    list.SetEntriesAndLimit({}, "5");
    const platform::Milliseconds opened = clock.Now();
    // The editor's empty script lets it run out. The list takes back a countdown of 0 and ends
    // with the same 9950, without any further input.
    EXPECT_EQ(Run([](Window& w) { w.Click(kAdd); }, {[](Window&) {}}), 9950);
    EXPECT_EQ(list.countdown, 0);
    // The editor's 541 ticks and its "000" second, then the list's next tick and its "000" second.
    EXPECT_EQ(clock.Now() - opened, 544s);
}

TEST_F(FrequentAccountList, EachOpeningOfTheEditorAppliesTheUpdatesOnce) {
    list.SetEntriesAndLimit({}, "5");
    // An update is a bank code, a letter and, for "A", a name: "013Aone" adds 013one at the end
    // and "812D" removes bank 812.
    list.SetBankUpdates({"013Aone", "812D"});
    list.hasBankUpdates = 1;
    std::vector<std::vector<CString>> items;
    // Builds an editor script that copies the combo's items before Esc closes the window, then
    // passes `next` to the list.
    const auto record = [&](Step next) {
        return [&, next](Window& e) {
            items.push_back(e.Control(template201::kBankCombo).items);
            e.Key(VK_ESCAPE);
            Then(next);
        };
    };
    const Step add = [](Window& w) { w.Click(kAdd); };
    EXPECT_EQ(Run(add, {record(add), record([](Window& w) { w.Click(IDCANCEL); })}), 2);
    // The added bank has no carriage return, since that comes with the bank list text and not with
    // the update.
    const std::vector<CString> expected{Item(u"==選擇銀行代號=="), Item(u"700中華郵政\r"),
                                        Item(u"004臺灣銀行\r"), Item(u"013one")};
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], expected);
    // Equal to the first opening: had the updates been applied on top of the earlier result,
    // 013one would be there twice. The updates themselves are still stored afterwards.
    EXPECT_EQ(items[1], expected);
    EXPECT_EQ(list.editor.bankUpdates, (CStringArray{u"013Aone", u"812D"}));
}

}  // namespace
