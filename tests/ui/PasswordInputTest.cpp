/*
 * Operates three service password dialogs like a user, through clicks and key presses, against a
 * fake card reader, and checks the result of DoModal, the message boxes, the form and the card
 * connection. A table holds what differs between the dialogs, and several tests loop over it. A
 * test opens a dialog on the fixture's form and reader session, registers a script for the
 * template id with a headless host, and lets DoModal run that script. Input is handled after the
 * script step that sends it, so checks on its effect sit in a later step or after DoModal. The
 * reader session and the form outlive a single dialog, so loops reset or reconnect them where a
 * pass may have changed them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "crypto/RandomSource.h"
#include "resources/templates/PasswordInputIds.h"
#include "services/PasswordRules.h"
#include "services/ServicePasswordDialogs.h"
#include "support/FakeReaderTest.h"
#include "support/QtTestApplication.h"
#include "window/HeadlessHost.h"
#include "window/MessageLoop.h"

namespace {

using namespace std::chrono_literals;
using namespace transfer_input;
using Window = platform::ScriptedWindow;
using Field = PasswordInputDialog;

// The simulated card's PIN: one no other value holds (the demo card's own, 123456, stands in the
// accounts here), so a trace that held it would show.
constexpr const char* kPin = "907153";
// The box for input from the real keyboard. It has the plain MB_OK type, unlike the warnings for a
// full field.
constexpr const char16_t* kKeypadOnly = u"為避免交易資料遭竄改，\n請使用畫面上的數字鍵盤";

// Returns the base type for any dialog class, so that the instances share one signature and fit
// the function pointer in Row.
template <class Dialog>
std::unique_ptr<PasswordInputDialog> Make() {
    return std::make_unique<Dialog>();
}

// The boxes of the refusals that differ between the dialogs.
struct Refusals {
    const char16_t* passwordFull;  // a key pressed with the password full
    const char16_t* confirmFull;   // the same in the confirmation
    const char16_t* lengthWrong;   // at confirm
    const char16_t* mismatch;      // at confirm
};

// What sets one dialog apart from the others. A new dialog needs an entry in kRows and its own set
// of refusals; the looping tests then cover it.
struct Row {
    const char* name;
    int templateId;
    std::unique_ptr<PasswordInputDialog> (*make)();
    int passwordPicture;
    int confirmPicture;
    // Also the number of blanks that an empty password or confirmation field shows.
    int maxDigits;
    // The caption expected on message boxes, which may be empty. The window's own caption is a
    // single blank in all rows.
    const char16_t* caption;
    const char* password;  // one the row accepts
    // A reference, so the object must live as long as the row; the constants below have static
    // lifetime.
    const Refusals& refusals;
};

constexpr Refusals kCardLessRefusals{u"無卡提款密碼長度需為6至12位", u"無卡提款密碼長度需為6至12位",
                                     u"無卡提款密碼需為6 至 12碼，請重新輸入",
                                     u"無卡提款密碼確認有誤，請重新輸入"};
constexpr Refusals kCertificateRefusals{
    u"轉入憑證下載密碼長度不得大於6位", u"憑證下載密碼長度不得大於6位",
    u"憑證下載密碼不足6碼，請重新輸入", u"憑證下載密碼確認有誤，請重新輸入"};
constexpr Refusals kBindingRefusals{
    u"輸入設備綁定密碼長度不得大於6位", u"設備綁定密碼長度不得大於6位",
    u"設備綁定密碼不足6碼，請重新輸入", u"設備綁定密碼確認有誤，請重新輸入"};

const Row kRows[] = {
    {"CardLessApply", 209, Make<CardLessApply>, 1070, 1071, 12, u"無卡提款服務申請", "135790",
     kCardLessRefusals},
    {"COLMARAppCert", 206, Make<COLMARAppCert>, 1065, 1066, 6, u"憑證申請", "246802",
     kCertificateRefusals},
    {"BondingMobileDevice", 210, Make<BondingMobileDevice>, 1065, 1066, 6, u"", "975318",
     kBindingRefusals},
};

// Types by position, as a user would: it looks up where the keypad shows a digit and clicks that
// key. With '7' at position 3 it clicks kFirstKey + 3. A character the keypad does not show
// produces no click, so an input with a wrong character is silently shorter.
void Press(Window& window, const PasswordInputDialog& dialog, std::string_view digits) {
    for (const char digit : digits) {
        for (int k = 0; k < CVKB::kPositions; ++k) {
            if (dialog.keypad.shown[std::size_t(k)] == digit) {
                window.Click(kFirstKey + k);
            }
        }
    }
}

// What a script types before it presses the confirm button.
struct Input {
    // Not explicit, so that a braced list with just the password is enough in calls and tables.
    // For the confirmation and the code, nullopt and "" differ: the first types the matching
    // value, the second types nothing.
    Input(std::string typedPassword, std::optional<std::string> typedConfirmation = std::nullopt,
          std::string typedPin = kPin, std::optional<std::string> typedCode = std::nullopt)
        : password(std::move(typedPassword)),
          confirmation(std::move(typedConfirmation)),
          pin(std::move(typedPin)),
          code(std::move(typedCode)) {}

    std::string password;
    std::optional<std::string> confirmation;  // none: the password
    // When empty, the PIN field is not even selected.
    std::string pin;
    std::optional<std::string> code;  // none: the code shown
};

// Goes through the fields in a fixed order and leaves the verification code active, which matters
// because some refusals empty the active field.
void Fill(Window& window, const Row& row, const PasswordInputDialog& dialog, const Input& input) {
    Press(window, dialog, input.password);  // the password is active when the dialog opens
    window.Click(row.confirmPicture);
    Press(window, dialog, input.confirmation.value_or(input.password));
    // Skipping the click as well as the digits is needed for reader type "2", where the PIN field
    // is hidden.
    if (!input.pin.empty()) {
        window.Click(kPinDisplay);
        Press(window, dialog, input.pin);
    }
    window.Click(kVerifyCodeEdit);
    // The code is drawn anew for each dialog, so it is read from the image control while the
    // script runs.
    Press(window, dialog, input.code.value_or(dialog.verifyCodeImage.VerifyCode.ToUtf8()));
}

// Runs each step once the input of the one before, and any box it opened, has been handled.
using Step = std::function<void(Window&)>;
void Chain(Window& window, std::vector<Step> steps) {
    if (steps.empty()) {
        return;
    }
    // A copy, because the erase below destroys the element in the vector.
    const Step first = steps.front();
    steps.erase(steps.begin());
    first(window);
    // The remaining steps are captured by value: this call and its vector are gone when the
    // callback runs. Each callback shortens the list by one until the empty list ends the chain.
    window.After(0ms, [steps](Window& next) { Chain(next, steps); });
}

// Keeps the order in which the boxes were recorded, so a test can compare the whole sequence at
// once.
std::vector<CString> Texts(const std::vector<platform::ShownMessageBox>& boxes) {
    std::vector<CString> texts;
    texts.reserve(boxes.size());
    for (const platform::ShownMessageBox& box : boxes) {
        texts.push_back(box.request.text);
    }
    return texts;
}

TEST(PasswordRules, RunsAndRepeatsOfTheWholePassword) {
    struct Case {
        const char* digits;
        bool same;
        bool ascending;
        bool descending;
    };
    // Runs wrap around between 9 and 0: "890123" ascends through 9 to 0 and "109876" descends
    // through 0 to 9. "135790" climbs in steps of two and is no run. The empty text satisfies all
    // three rules, so a caller has to check the length separately.
    const Case cases[] = {
        {"111111", true, false, false},  {"123456", false, true, false},
        {"890123", false, true, false},  {"654321", false, false, true},
        {"109876", false, false, true},  {"123456789012", false, true, false},
        {"123457", false, false, false}, {"121212", false, false, false},
        {"135790", false, false, false}, {"", true, true, true},
        {"12345a", false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(password_rules::IsAllSameDigit(c.digits), c.same) << c.digits;
        EXPECT_EQ(password_rules::IsAscendingRun(c.digits), c.ascending) << c.digits;
        EXPECT_EQ(password_rules::IsDescendingRun(c.digits), c.descending) << c.digits;
    }
}

// Gives each test a fake reader holding a card with kPin, a connected session and a form of reader
// type "1", for which the dialogs ask for the PIN.
class PasswordInput : public FakeReaderTest {
protected:
    PasswordInput() : FakeReaderTest(PostalCardWithPin(kPin)) {}
    void SetUp() override {
        Connect();
        form.readerType = "1";
        form.readerName = kReaderName;
        form.transAmount = "1000";
    }
    // A stop request stays on the queue until it is cleared, so one left behind would end the
    // dialogs of a following test.
    void TearDown() override { platform::MessageLoop::Current().Queue()->ClearStop(); }

    // The dialog gets pointers to the fixture's session and form, so it must not outlive the test.
    // It is returned before it is shown, which leaves room to change it, for example to take the
    // session away.
    std::unique_ptr<PasswordInputDialog> Open(const Row& row) {
        auto dialog = row.make();
        dialog->ifd = &ifd;
        PasswordDialogSetData(*dialog, &form);
        return dialog;
    }

    // The digits are copied out of the SecretString into a plain string for the comparisons.
    std::string PasswordOf(const PasswordInputDialog& dialog) {
        SecretString digits;
        PasswordDialogGetPasswordDigits(dialog, digits);
        return std::string(digits.view());
    }

    transactionForm form;
};

TEST_F(PasswordInput, AcceptedPasswordsAndWhatTheCommandReads) {
    for (const Row& row : kRows) {
        for (const char* readerType : {"1", "2", "3"}) {
            form = {};
            form.readerType = readerType;
            form.readerName = kReaderName;
            // A leftover value: after a pass with reader type "2", which asks for no PIN, the form
            // must hold an empty one and not this.
            form.PIN = "stale";
            auto dialog = Open(row);
            // A new host for each dialog starts with no recorded boxes and no earlier script.
            platform::HeadlessHost scripted;
            bool pinShown = false;
            scripted.OnShow(row.templateId, [&](Window& window) {
                // Read inside the script because visibility has to be checked while the window is
                // open, then compared after DoModal.
                pinShown = window.IsVisible(kPinDisplay) && window.IsVisible(kPinLabel);
                Fill(window, row, *dialog,
                     {row.password, std::nullopt, readerType == std::string("2") ? "" : kPin});
                window.Click(kConfirm);
            });
            const std::string name = std::string(row.name) + " readerType " + readerType;
            EXPECT_EQ(dialog->DoModal(), 0) << name;
            EXPECT_TRUE(scripted.MessageBoxes().empty()) << name;
            EXPECT_EQ(PasswordOf(*dialog), row.password) << name;
            // The form was reset to empty above, so these zeros were written on the way through
            // the dialog.
            EXPECT_EQ(form.transAmount, "00000000000000") << name;
            const bool asked = readerType != std::string("2");
            EXPECT_EQ(pinShown, asked) << name;
            EXPECT_EQ(form.PIN, asked ? kPin : "") << name;
            // The loop does not reconnect between passes. A count of exactly one after all nine
            // therefore also shows that resetting the connection does not leave an old card open.
            EXPECT_EQ(fake.OpenCards(), 1u) << name << ": the card stays connected";
            EXPECT_EQ(trace.Text().find(row.password), std::string::npos) << trace.Text();
            EXPECT_EQ(trace.Text().find(kPin), std::string::npos) << trace.Text();
        }
    }
}

TEST_F(PasswordInput, EveryWayOfEnding) {
    // Ways to leave without an accepted password. Whatever the way, the result is 2 and the form's
    // PIN is emptied.
    struct Ending {
        const char* name;
        // Runs after the dialog has its data and before it is shown.
        std::function<void(PasswordInputDialog&)> prepare;
        std::function<void(Window&, const Row&, PasswordInputDialog&)> act;
    };
    const auto nothing = [](PasswordInputDialog&) {};
    const auto fill = [](Window& w, const Row& row, PasswordInputDialog& d) {
        Fill(w, row, d, {row.password});
        w.Click(kConfirm);
    };
    const Ending endings[] = {
        {"main menu", nothing,
         [](Window& w, const Row&, PasswordInputDialog&) { w.Click(IDCANCEL); }},
        {"Enter and Esc do nothing", nothing,
         [](Window& w, const Row&, PasswordInputDialog&) {
             // The first three inputs must leave the dialog open, otherwise the last click would
             // not be what ends it. Chaining lets a box opened by one key be handled before the
             // next key is sent.
             Chain(w, {[](Window& k) { k.Key(VK_RETURN); }, [](Window& k) { k.Key(VK_ESCAPE); },
                       [](Window& k) { k.Click(IDOK); }, [](Window& k) { k.Click(IDCANCEL); }});
         }},
        {"a stop", nothing,
         [](Window&, const Row&, PasswordInputDialog&) {
             // Ends the dialog through the message queue, without input to the window.
             platform::MessageLoop::Current().Queue()->RequestStop();
         }},
        {"no card session", [](PasswordInputDialog& d) { d.ifd = nullptr; }, fill},
        {"the reset fails",
         [this](PasswordInputDialog&) {
             // The failure waits for the next EstablishContext call, which comes when confirming
             // resets the connection. The fields must therefore be filled correctly to get that
             // far.
             fake.FailNext(FakePcsc::Call::EstablishContext, platform::pcsc::kNoService);
         },
         fill},
    };
    for (const Row& row : kRows) {
        for (const Ending& ending : endings) {
            // The "a stop" ending leaves its request on the queue; without this the endings after
            // it would stop at once and still return the expected 2.
            platform::MessageLoop::Current().Queue()->ClearStop();
            form.PIN = "stale";
            auto dialog = Open(row);
            ending.prepare(*dialog);
            platform::HeadlessHost scripted;
            scripted.OnShow(row.templateId,
                            [&](Window& window) { ending.act(window, row, *dialog); });
            const std::string name = std::string(row.name) + " " + ending.name;
            EXPECT_EQ(dialog->DoModal(), 2) << name;
            EXPECT_EQ(form.PIN, "") << name;
            for (const platform::ShownMessageBox& box : scripted.MessageBoxes()) {
                EXPECT_EQ(box.request.text, kKeypadOnly) << name;
                EXPECT_EQ(box.request.caption, row.caption) << name;
                EXPECT_EQ(box.request.type, unsigned(MB_OK)) << name;
            }
            // The first letter of the name selects the Enter and Esc entry, the one ending that
            // opens boxes. Another name starting with a capital E would be expected to open two as
            // well.
            EXPECT_EQ(scripted.MessageBoxes().size(), ending.name[0] == 'E' ? 2u : 0u) << name;
            // Some endings drop the card and others may keep it, so the session is closed and
            // opened again to give the next pass the same start.
            IFD_DisConnectCard(ifd);
            Connect();
        }
    }
}

// The virtual clock makes the nine minutes pass without waiting. The script sends no input, so the
// countdown alone closes the dialog.
TEST_F(PasswordInput, TheCountdownEndsTheDialogAfterFiveHundredFortyTwoSeconds) {
    for (const Row& row : kRows) {
        auto dialog = Open(row);
        platform::HeadlessHost scripted;
        std::vector<CString> shown;
        scripted.OnShow(row.templateId, [&shown](Window& window) {
            shown.push_back(window.Text(kCountdownLabel));
            EXPECT_EQ(window.Control(kCountdownLabel).colours.text, RGB(255, 0, 0));
            // The label is empty at opening and shows 540 after one second. Counting down by one a
            // second, it would reach 0 at 541 seconds, and the dialog ends one second later.
            window.After(1000ms, [&shown](Window& w) { shown.push_back(w.Text(kCountdownLabel)); });
        });
        const platform::Milliseconds start = clock.Now();
        EXPECT_EQ(dialog->DoModal(), 9950) << row.name;
        // Measured as a difference because the clock is shared by all rows and keeps running from
        // one to the next.
        EXPECT_EQ(clock.Now() - start, 542000ms) << row.name;
        EXPECT_EQ(shown, (std::vector<CString>{u"", u"540"})) << row.name;
    }
}

TEST_F(PasswordInput, HowEachDialogOpens) {
    for (const Row& row : kRows) {
        auto dialog = Open(row);
        platform::HeadlessHost scripted;
        scripted.OnShow(row.templateId, [&](Window& window) {
            EXPECT_EQ(window.Window().caption, u" ") << row.name;
            EXPECT_EQ(window.Text(kPinCountLabel), u"0") << row.name;
            EXPECT_EQ(window.Text(kVerifyCodeEdit), u"") << row.name;
            // An empty field is drawn as blanks, one for each digit it can take: 12 or 6 here
            // depending on the row, and 12 for the PIN below in all rows.
            EXPECT_EQ(dialog->passwordDisplay.ShownText, CString(u' ', row.maxDigits)) << row.name;
            EXPECT_EQ(dialog->confirmDisplay.ShownText, CString(u' ', row.maxDigits)) << row.name;
            EXPECT_EQ(dialog->pinDisplay.ShownText, CString(u' ', 12)) << row.name;
            EXPECT_EQ(dialog->activeField, Field::kPasswordField) << row.name;
            window.Click(IDCANCEL);
        });
        EXPECT_EQ(dialog->DoModal(), 2) << row.name;
    }
}

TEST_F(PasswordInput, KeypadAndKeyboardRefusals) {
    for (const Row& row : kRows) {
        auto dialog = Open(row);
        platform::HeadlessHost scripted;
        // One digit more than fits: 13 for the card-less row and 7 for the others. The last press
        // alone is refused.
        const std::string tooLong(std::size_t(row.maxDigits) + 1, '1');
        std::vector<int> counts;
        scripted.OnShow(row.templateId, [&](Window& window) {
            const PasswordInputDialog& d = *dialog;
            // Each overfilled field opens a box, so the next field is selected in a separate step,
            // after that box has been handled.
            Chain(window, {
                              [&](Window& w) { Press(w, d, tooLong); },
                              [&](Window& w) {
                                  w.Click(row.confirmPicture);
                                  Press(w, d, tooLong);
                              },
                              [&](Window& w) {
                                  w.Click(kPinDisplay);
                                  Press(w, d, "1234567890123");
                              },
                              [](Window& w) { w.Key('A'); },
                              [](Window& w) { w.Key('X', true); },  // Alt keys pass
                              [&](Window& w) {
                                  // Taken after all refusals, to show that the surplus digit was
                                  // dropped and the fields are still exactly full.
                                  counts = {d.passwordTokens.Count(), d.confirmTokens.Count(),
                                            d.pinTokens.Count()};
                                  EXPECT_EQ(w.Text(kPinCountLabel), u"12") << row.name;
                                  w.Click(IDCANCEL);
                              },
                          });
        });
        EXPECT_EQ(dialog->DoModal(), 2) << row.name;
        EXPECT_EQ(counts, (std::vector<int>{row.maxDigits, row.maxDigits, 12})) << row.name;
        const std::vector<CString> expected = {
            CString(row.refusals.passwordFull),
            CString(row.refusals.confirmFull),
            u"晶片卡密碼長度不得大於12位",
            kKeypadOnly,
        };
        EXPECT_EQ(Texts(scripted.MessageBoxes()), expected) << row.name;
        for (std::size_t i = 0; i < scripted.MessageBoxes().size(); ++i) {
            const auto& box = scripted.MessageBoxes()[i].request;
            EXPECT_EQ(box.caption, row.caption) << row.name;
            // The first three boxes report full fields and carry the warning icon; the fourth, for
            // the keyboard, does not.
            EXPECT_EQ(box.type, i < 3 ? MB_OK | MB_ICONWARNING : MB_OK) << row.name << " " << i;
        }
    }
}

TEST_F(PasswordInput, BackAndClearWorkOnTheActiveField) {
    const Row& row = kRows[0];
    auto dialog = Open(row);
    platform::HeadlessHost scripted;
    scripted.OnShow(row.templateId, [&](Window& window) {
        const PasswordInputDialog& d = *dialog;
        // Each step checks the effect of the one before and then sends new input, moving through
        // password, confirmation, PIN and code.
        Chain(window, {
                          [&](Window& w) {
                              Press(w, d, "1357");
                              w.Click(kBack);
                          },
                          [&](Window& w) {
                              // The mask has one star for each digit, so three remain of "1357"
                              // after one is taken back. The digits themselves are decoded from
                              // the tokens.
                              EXPECT_EQ(d.passwordTokens.mask, u"***");
                              EXPECT_EQ(PasswordOf(d), "135");
                              w.Click(row.confirmPicture);
                              Press(w, d, "24");
                              w.Click(kClear);
                          },
                          [&](Window& w) {
                              // Clear empties the stored tokens and redraws the field as 12
                              // blanks; both are checked, as either could be left behind.
                              EXPECT_TRUE(d.confirmTokens.IsEmpty());
                              EXPECT_EQ(d.confirmDisplay.ShownText, CString(u' ', 12));
                              w.Click(kPinDisplay);
                              Press(w, d, "1234");
                              w.Click(kBack);
                          },
                          [&](Window& w) {
                              EXPECT_EQ(w.Text(kPinCountLabel), u"3");
                              w.Click(kClear);
                          },
                          [&](Window& w) {
                              EXPECT_EQ(w.Text(kPinCountLabel), u"0");
                              w.Click(kVerifyCodeEdit);
                              Press(w, d, "987");
                              w.Click(kBack);
                          },
                          [&](Window& w) {
                              EXPECT_EQ(w.Text(kVerifyCodeEdit), u"98");
                              w.Click(kClear);
                          },
                          [&](Window& w) {
                              EXPECT_EQ(w.Text(kVerifyCodeEdit), u"");
                              EXPECT_EQ(PasswordOf(d), "135") << "other fields are left";
                              w.Click(IDCANCEL);
                          },
                      });
    });
    EXPECT_EQ(dialog->DoModal(), 2);
}

// Confirms one faulty input at a time and checks which box appears and which field is emptied. The
// dialog must stay open after each refusal.
TEST_F(PasswordInput, RefusalsAtConfirmation) {
    // Pointers to members, so that a case can name the kind of refusal and take the text from its
    // own row.
    constexpr auto kLengthWrong = &Refusals::lengthWrong;
    constexpr auto kMismatch = &Refusals::mismatch;
    struct Case {
        const char* name;
        const Row& row;
        Input input;
        bool codeActive;      // the verification code field is active at the press
        const char16_t* box;  // null: the row's text that rowText names
        // Used only when box is null, so a case must set one of the two.
        const char16_t* Refusals::*rowText;
        // Dereferenced without a check below, as is confirmAfter, so all cases have to give both
        // values.
        std::optional<std::string> passwordAfter;
        std::optional<std::string> confirmAfter;
        bool codeEmptied;
    };
    // A mismatch empties the active field: the code if that is active, otherwise the confirmation.
    // A wrong length or a run leaves even the active confirmation as typed, and a missing or short
    // PIN leaves the code. The mismatch case without a PIN also fixes an order: the mismatch is
    // reported, not the missing PIN. The wrong code "0" has one digit, so it cannot equal a
    // six-digit code by chance.
    const Case cases[] = {
        {"5 digits", kRows[0], {"13579"}, false, nullptr, kLengthWrong, "13579", "13579", false},
        {"5 digits", kRows[1], {"24680"}, false, nullptr, kLengthWrong, "24680", "24680", false},
        {"5 digits", kRows[2], {"97531"}, false, nullptr, kLengthWrong, "97531", "97531", false},
        {"a run",
         kRows[0],
         {"123456"},
         false,
         u"無卡提款密碼不得為相同數字或連續數字，請重新輸入",
         nullptr,
         "123456",
         "123456",
         false},
        {"all the same",
         kRows[0],
         {"777777"},
         false,
         u"無卡提款密碼不得為相同數字或連續數字，請重新輸入",
         nullptr,
         "777777",
         "777777",
         false},
        {"mismatch, the code active",
         kRows[0],
         {"135790", "135791"},
         true,
         nullptr,
         kMismatch,
         "135790",
         "135791",
         true},
        {"mismatch, the code active",
         kRows[1],
         {"246802", "246803"},
         true,
         nullptr,
         kMismatch,
         "246802",
         "246803",
         true},
        {"mismatch, the code active",
         kRows[2],
         {"975318", "975310"},
         true,
         nullptr,
         kMismatch,
         "975318",
         "975310",
         true},
        {"mismatch, the confirmation active",
         kRows[2],
         {"975318", "975310", ""},
         false,
         nullptr,
         kMismatch,
         "975318",
         "",
         false},
        {"a wrong code",
         kRows[1],
         {"246802", std::nullopt, kPin, "0"},
         true,
         u"交易驗證碼錯誤，請重新輸入",
         nullptr,
         "246802",
         "246802",
         true},
        {"no code",
         kRows[1],
         {"246802", std::nullopt, kPin, ""},
         true,
         u"請輸入交易驗證碼",
         nullptr,
         "246802",
         "246802",
         true},
        {"no PIN",
         kRows[2],
         {"975318", std::nullopt, ""},
         true,
         u"請輸入晶片卡密碼",
         nullptr,
         "975318",
         "975318",
         false},
        {"a short PIN",
         kRows[2],
         {"975318", std::nullopt, "12345"},
         true,
         u"請輸入6至12位晶片卡密碼",
         nullptr,
         "975318",
         "975318",
         false},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.row.name) + " " + c.name;
        form.PIN.clear();
        auto dialog = Open(c.row);
        platform::HeadlessHost scripted;
        CString codeAfter;
        scripted.OnShow(c.row.templateId, [&](Window& window) {
            Fill(window, c.row, *dialog, c.input);
            // Fill ends with the code active; this click moves the activity to the confirmation
            // without changing its digits.
            if (!c.codeActive) {
                window.Click(c.row.confirmPicture);
            }
            window.Click(kConfirm);
            // Runs after the refusal has been handled. The code is read while the window exists,
            // and the cancel then gives the result 2 expected for all cases.
            window.After(0ms, [&](Window& refused) {
                codeAfter = refused.Text(kVerifyCodeEdit);
                refused.Click(IDCANCEL);
            });
        });
        EXPECT_EQ(dialog->DoModal(), 2) << name;
        const CString expected(c.box != nullptr ? c.box : c.row.refusals.*c.rowText);
        // Fatal on purpose: the lines below index the first box.
        ASSERT_EQ(scripted.MessageBoxes().size(), 1u) << name;
        EXPECT_EQ(scripted.MessageBoxes()[0].request.text, expected) << name;
        EXPECT_EQ(scripted.MessageBoxes()[0].request.caption, c.row.caption) << name;
        EXPECT_EQ(PasswordOf(*dialog), *c.passwordAfter) << name;
        // The tokens do not hold plain digits; the dialog's keypad is needed to turn them back.
        EXPECT_EQ(dialog->confirmTokens.Digits(dialog->keypad), *c.confirmAfter) << name;
        EXPECT_EQ(codeAfter.IsEmpty(), c.codeEmptied) << name;
    }
}

// The same "123456" is refused by the card-less dialog as a run, so this pins down that the rule
// does not apply to the other two.
TEST_F(PasswordInput, SixAscendingDigitsPassTheSixDigitRows) {
    for (const Row& row : {kRows[1], kRows[2]}) {
        auto dialog = Open(row);
        platform::HeadlessHost scripted;
        scripted.OnShow(row.templateId, [&](Window& window) {
            Fill(window, row, *dialog, {"123456"});
            window.Click(kConfirm);
        });
        EXPECT_EQ(dialog->DoModal(), 0) << row.name;
        EXPECT_EQ(PasswordOf(*dialog), "123456") << row.name;
        // An accepted password leaves the card connected, so the session is renewed before the
        // next row.
        IFD_DisConnectCard(ifd);
        Connect();
    }
}

TEST_F(PasswordInput, PinCheckOutcomes) {
    struct Case {
        const char* name;
        // Prepares the reader's answer to the next command starting with 0020, the VERIFY command
        // that carries the PIN. The first case injects nothing and lets the simulated card check
        // it.
        std::function<void(FakePcsc&)> inject;
        // Status words that end the dialog come back as their own number, such as 0x6983. An
        // answer of one byte is too short for a status word and gives 8900.
        int result;
        std::size_t boxes;
    };
    const Case cases[] = {
        {"9000", [](FakePcsc&) {}, 0, 0},
        {"6608", [](FakePcsc& f) { f.AnswerNext(HexBytes("0020"), HexBytes("6608")); }, 2, 1},
        {"6620", [](FakePcsc& f) { f.AnswerNext(HexBytes("0020"), HexBytes("6620")); }, 0x6620, 0},
        {"another status word",
         [](FakePcsc& f) { f.AnswerNext(HexBytes("0020"), HexBytes("6983")); }, 0x6983, 0},
        {"a short answer", [](FakePcsc& f) { f.AnswerNext(HexBytes("0020"), HexBytes("90")); },
         8900, 0},
    };
    for (const Case& c : cases) {
        form.PIN.clear();
        auto dialog = Open(kRows[0]);
        c.inject(fake);
        platform::HeadlessHost scripted;
        scripted.OnShow(209, [&](Window& window) {
            Fill(window, kRows[0], *dialog, {"135790"});
            window.Click(kConfirm);
            window.After(0ms, [&](Window& after) {
                // Reached with 6608, which opens a box and keeps the dialog open with the PIN
                // emptied and its field active again. The cancel below then turns that case into
                // 2.
                EXPECT_EQ(dialog->activeField, Field::kPinField) << c.name;
                EXPECT_EQ(after.Text(kPinCountLabel), u"0") << c.name;
                after.Click(IDCANCEL);
            });
        });
        EXPECT_EQ(dialog->DoModal(), c.result) << c.name;
        EXPECT_EQ(scripted.MessageBoxes().size(), c.boxes) << c.name;
        EXPECT_EQ(form.PIN, c.result == 0 ? kPin : "") << c.name;
        // The connection count must match the result: one open card after success, none after all
        // the other outcomes, including the cancelled one.
        EXPECT_EQ(fake.OpenCards(), c.result == 0 ? 1u : 0u)
            << c.name << ": only a verified PIN keeps the card";
        // The failed checks leave no open card, so the next case needs a new connection.
        IFD_DisConnectCard(ifd);
        Connect();
    }
}

TEST_F(PasswordInput, AKeypadThatCannotBeDrawnEndsWith99) {
    // Stays in force until DoModal has returned. No script is registered: the dialog has to end by
    // itself with 99, or the test would have nothing to close it.
    crypto::ScopedRandomSource failing([](std::span<unsigned char>) { return false; });
    auto dialog = Open(kRows[0]);
    platform::HeadlessHost scripted;
    EXPECT_EQ(dialog->DoModal(), 99);
}

}  // namespace
