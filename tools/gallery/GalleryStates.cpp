/*
 * Builds the table of dialog states that the gallery can picture, and writes the picture of each.
 * A row holds a template id, a state name and a function that fills a dialog with sample data,
 * opens it and has the GalleryShot save it. Modal dialogs are pictured from inside DoModal: the
 * shot is armed first, and Shown writes the file and stops the loop. The others are created,
 * driven through their own handlers, pictured with Capture and then destroyed, in that order,
 * because Capture needs the window still open.
 */
#include "GalleryStates.h"

#include <QImage>
#include <memory>

#include "KeypadShowcase.h"
#include "bank/BankCardDialogs.h"
#include "bank/BankPhoneTransferDialog.h"
#include "confirm/OlmarAppConfirm.h"
#include "confirm/OlmarFConfirm.h"
#include "confirm/TransferConfirmVariants.h"
#include "postal/GiroToPassbookDialog.h"
#include "postal/GiroTransferDialog.h"
#include "postal/PassbookToBankDialog.h"
#include "postal/PassbookToGiroDialog.h"
#include "postal/PassbookTransferDialog.h"
#include "postal/PhoneTransferDialog.h"
#include "postal/PublicDonationDialog.h"
#include "prompt/CardInOut.h"
#include "qt/TrayNotifyIcon.h"
#include "resources/StringTable.h"
#include "resources/templates/TransferInputIds.h"
#include "services/FrequentAccountList.h"
#include "services/ServicePasswordDialogs.h"
#include "session/ATMUtility.h"
#include "session/TextHelpers.h"
#include "shell/AboutBox.h"
#include "toolkit/AlertBox.h"
#include "toolkit/MemoDialog.h"
#include "toolkit/TransferSummaryDialog.h"
#include "window/MessageLoop.h"

namespace gallery {

// Flushes the message loop first, so that work queued by the handlers just called can reach the
// window before it is grabbed.
void GalleryShot::Capture() {
    platform::MessageLoop::Current().FlushAll();
    Write(newest_);
}

// Called with the id of a window that has been shown. Clearing armed_ before writing makes one
// arming give one picture, so a further window shown later is ignored. The stop request is what
// lets a modal dialog end without a user.
void GalleryShot::Shown(platform::WindowId id) {
    if (!armed_) {
        return;
    }
    armed_ = false;
    Write(id);
    platform::MessageLoop::Current().Queue()->RequestStop();
}

// written_ holds the outcome of the latest write: false when the grab gave no image or the PNG
// could not be saved.
void GalleryShot::Write(platform::WindowId id) {
    const QImage image = host_->Grab(id);
    written_ = !image.isNull() && image.save(QString::fromStdString(file_.string()), "PNG");
}

namespace {

// The card prompt showing the picture of a state.
void CardPrompt(GalleryShot& shot, int state) {
    // When creation fails the function returns without a capture, so no file is written. The
    // functions below that call Create follow the same rule.
    CCardInOutDlg prompt;
    if (!prompt.Create(191)) {
        return;
    }
    prompt.ShowWindow(SW_SHOW);
    // The state is set before DrawStateImage, which has to find it in place to draw the matching
    // picture.
    prompt.state = state;
    prompt.DrawStateImage();
    shot.Capture();
    prompt.DestroyWindow();
}

// Shows the dialog as it first shows.
template <class Dialog>
void FirstShown(GalleryShot& shot, Dialog& dialog) {
    // Arming has to come before DoModal, since the picture is taken while that call is still
    // running. Texts and data must also be set by then, as the caller gets no turn between opening
    // and capture.
    shot.CaptureNextShown();
    dialog.DoModal();
}

void TransferSummary(GalleryShot& shot) {
    CATM_Trans_Dlg dialog;
    dialog.FromText = u"00012345678901";
    dialog.ToText = u"700/00098765432109";
    dialog.AmountText = u"1,000";
    FirstShown(shot, dialog);
}

// The caption id comes before the label id; the table passes 104 and 103 for the other party's
// remark, 106 and 105 for one's own. An empty remark pictures the dialog with nothing filled in.
void Remark(GalleryShot& shot, int captionId, int labelId, const CString& remark) {
    CMemoDialog dialog;
    dialog.SetTexts(resources::LoadString(captionId), resources::LoadString(labelId));
    dialog.MemoText = remark;
    FirstShown(shot, dialog);
}

void AntiFraud(GalleryShot& shot) {
    // No text is set here, so the picture shows the box with its own default wording.
    AlertBox dialog;
    FirstShown(shot, dialog);
}

void WatchTextWarning(GalleryShot& shot) {
    AlertBox dialog;
    dialog.SetTitle(u"提示訊息");
    dialog.SetMessage(
        u"請注意!如您正聽從他人指示操作，可能遭受詐騙，請先洽165反詐騙專線諮詢，以免受騙。");
    dialog.SetOkText(u"繼續交易");
    dialog.SetCancelText(u"取消交易");
    FirstShown(shot, dialog);
}

// A transfer with real texts in every field: a 16-digit account, both remarks at their longest,
// a long account name.
transactionForm SampleForm(const char* readerType) {
    // Returned by value. The confirmation dialogs receive a pointer to the form, so each caller
    // keeps its copy in a local that outlives the dialog.
    transactionForm form;
    form.IssuerId = "70000010";
    form.IssuerAccount = "0000012345678908";
    form.OutAccount = "0001234567890123";
    form.DADAAccount = "0009876543210987";
    form.P_CODE = "G004A4";
    form.readerType = readerType;
    form.DepositBank = "8120001";
    form.DepositAccount = "1234567890123456";
    form.DepositAccountName =
        "\xE8\x87\xBA\xE7\x81\xA3\xE5\x9C\x8B\xE9\x9A\x9B\xE8\xB2\xBF\xE6\x98\x93"
        "\xE8\x82\xA1\xE4\xBB\xBD\xE6\x9C\x89\xE9\x99\x90\xE5\x85\xAC\xE5\x8F\xB8";
    form.transAmount = "1234567";
    form.RemarksToYourself = "\xA9\xD0\xAF\xB2\xA4\xBB\xA4\xEB\xA5\xF7";  // Big5
    form.RemarksToOtherParty = "Thanks for lunch";
    form.mobileBank = "700";
    form.mobileNo = "0912345678";
    form.mobileName = "\xA4\xFD\xA4\x70\xA9\xFA";
    return form;
}

// A transfer confirmation with the PIN typed on the reader ("2") or on the screen ("1").
void TransferConfirm(GalleryShot& shot, UINT templateId, const char* readerType) {
    transactionForm form = SampleForm(readerType);
    IfdContext card;
    // Declared after form and card, so it is destroyed before the two objects it is given pointers
    // to.
    std::unique_ptr<CTransferConfirm> dialog;
    // The order of the tests matters. 193 and 223 are matched exactly, then 224 and up take the
    // NameEx class, then what is left from 218 up takes the Phone class, and the rest, such as
    // 214, falls to the Ex class. Were the 218 test moved to the top, it would also catch 223 to
    // 226.
    if (templateId == 193) {
        dialog = std::make_unique<CTransFConfirm>();
    } else if (templateId == 223) {
        dialog = std::make_unique<CTransFConfirmName>();
    } else if (templateId >= 224) {
        dialog = std::make_unique<CTransFConfirmNameEx>(templateId);
    } else if (templateId >= 218) {
        dialog = std::make_unique<CTransFConfirmPhone>(templateId);
    } else {
        dialog = std::make_unique<CTransFConfirmEx>(templateId);
    }
    dialog->SetData(&form);
    dialog->CardContext = &card;
    FirstShown(shot, *dialog);
}

// Differs from the transfer confirmations in that the activity and the account label are texts
// supplied by the caller, set before the dialog opens.
void ApplicationConfirm(GalleryShot& shot, const char* readerType) {
    transactionForm form = SampleForm(readerType);
    IfdContext card;
    COLMARAppConfirm dialog;
    dialog.SetData(&form);
    dialog.CardContext = &card;
    dialog.ActivityText = u"無卡提款服務申請";
    dialog.AccountLabelText = u"雲岫驛站帳號 \n\rOlmar A/C";
    FirstShown(shot, dialog);
}

// Pictured with reader type "2" only, which is why its row is named "initial" rather than after a
// PIN state.
void OlmarConfirm(GalleryShot& shot) {
    transactionForm form = SampleForm("2");
    IfdContext card;
    COLMARFConfirm dialog;
    dialog.SetData(&form);
    dialog.CardContext = &card;
    FirstShown(shot, dialog);
}

// Both reader-type states of each confirmation template.
void AddConfirmStates(std::vector<GalleryState>& states) {
    // Ten templates in two reader types give 20 rows; the two for 207 and the one for 208 make 23.
    // The id is captured by value because the functions run after this loop has ended.
    for (const UINT id : {193U, 214U, 215U, 216U, 218U, 219U, 223U, 224U, 225U, 226U}) {
        states.push_back({static_cast<int>(id), "pin-on-reader",
                          [id](GalleryShot& shot) { TransferConfirm(shot, id, "2"); }});
        states.push_back({static_cast<int>(id), "pin-on-screen",
                          [id](GalleryShot& shot) { TransferConfirm(shot, id, "1"); }});
    }
    states.push_back(
        {207, "pin-on-reader", [](GalleryShot& shot) { ApplicationConfirm(shot, "2"); }});
    states.push_back(
        {207, "pin-on-screen", [](GalleryShot& shot) { ApplicationConfirm(shot, "1"); }});
    states.push_back({208, "initial", OlmarConfirm});
}

// Takes no sample data: the showcase is pictured just as it opens.
void Keypad(GalleryShot& shot) {
    KeypadShowcase dialog;
    FirstShown(shot, dialog);
}

// A keypad transfer input dialog, driven through its handlers into a state.
enum class TransferState { Open, Filled, PinPad, EmptyLists, CardAccounts };

// A transferee account of the dialog's rule.
std::string_view GoodAccount(const TransferVariant& row) {
    // Picks a sample with as many digits as the variant asks for: 14, 15 or 16. Any other value
    // gets the 8-digit one, so a variant with a new length needs its own case here.
    switch (row.accountDigits) {
        case 14:
            return "12345690000001";
        case 15:
            return "700001012345678";
        case 16:
            return "0123456789012345";
        default:
            return "12345678";
    }
}

// Chooses the first item of a combo that begins with the text, as the customer would.
int ItemBeginning(const CComboBox& combo, const CString& text) {
    // Only the index is returned; the caller makes the selection. Without a match the result is 0,
    // so the first item is chosen and the picture shows another bank instead of failing.
    for (int item = 0; item < combo.GetCount(); ++item) {
        if (combo.GetLBText(item).Left(text.GetLength()) == text) {
            return item;
        }
    }
    return 0;
}

// Serves every keypad transfer dialog in the table through the members they share. The dialog's
// variant decides which sample data and which steps apply, so a new dialog needs the same
// handlers, displays and variant fields. Open and PinPad add no step after the window is shown;
// they differ only in the reader type.
template <class Dialog>
void TransferInput(GalleryShot& shot, TransferState state) {
    using namespace transfer_input;
    transactionForm form;
    form.IssuerId = "70000010";
    form.IssuerAccount = "0000012345678908";
    form.DADAAccount = "87654321";
    form.readerType = state == TransferState::PinPad ? "2" : "1";
    Dialog dialog;
    // A variant whose source is the card's accounts gets another issuer, agreed accounts without
    // the "$" part, and two accounts to send from.
    const bool bankCard = dialog.variant.sourceAccount == SourceAccount::CardAccounts;
    std::vector<std::string> agreed = {"12345690000001$\xA4\xFD\xA4\x70\xA9\xFA"};
    if (bankCard) {
        form.IssuerId = "81200000";
        agreed = {"812000010001234567890123", "700000011234569000000"};
        CTransFBankSetFromAccounts(dialog, {"0001234567890123", "0009876543210987"});
    }
    std::vector<std::string> common = {"70012345678$\xA9\xD0\xAA\x46"};
    // Cleared after the samples are chosen, so this state has empty lists whichever kind of card
    // the variant uses.
    if (state == TransferState::EmptyLists) {
        agreed.clear();
        common.clear();
    }
    // Used only to load the bank list, whose text is handed to the dialog before Create.
    CATMUtility lists;
    lists.LoadBankList();
    dialog.bankListText = lists.BankListText;
    dialog.SetData(&form, agreed, common);
    if (!dialog.Create()) {
        return;
    }
    dialog.ShowWindow(SW_SHOW);
    if (state == TransferState::Filled) {
        // Types digits by looking up where the keypad shows each one and sending that key's click.
        // If position 3 shows '7', typing "7" sends kFirstKey + 3. The digit itself can't serve as
        // the key number, because shown decides which face sits where.
        const auto press = [&dialog](std::string_view digits) {
            for (const char digit : digits) {
                for (int k = 0; k < CVKB::kPositions; ++k) {
                    if (dialog.keypad.shown[std::size_t(k)] == digit) {
                        dialog.OnCommand(UINT(kFirstKey + k), BN_CLICKED);
                    }
                }
            }
        };
        // Only variants with a bank code list have a bank to choose. The change handler is called
        // by hand, since selecting an item in code does not count as a user's choice.
        if (dialog.variant.bankCodes != nullptr) {
            dialog.bankCodeCombo.SetCurSel(ItemBeginning(dialog.bankCodeCombo, u"812"));
            dialog.OnSelChangeBankCode();
        }
        // Digits go to the field chosen last, so each display is clicked before its digits are
        // typed. Leaving out a click would send the next digits into the previous field.
        dialog.OnCommand(kAccountDisplay, STN_CLICKED);
        press(GoodAccount(dialog.variant));
        dialog.OnCommand(kAmountDisplay, STN_CLICKED);
        press("1000");
        dialog.OnCommand(kPinDisplay, STN_CLICKED);
        press("123456");
        dialog.OnSetFocusVerifyCode();
        // The code is read back from the dialog's own picture, so the digits typed match the ones
        // shown, whatever they are.
        press(dialog.verifyCodeImage.VerifyCode.ToUtf8());
        if (dialog.variant.remarkToYourself) {
            dialog.remarkSelfEdit.SetWindowText(u"午餐");
        }
        if (dialog.variant.remarkToOtherParty) {
            dialog.remarkOtherEdit.SetWindowText(u"房租");
        }
    }
    if (state == TransferState::CardAccounts) {
        // Index 1 is the second of the two sample accounts, so the picture shows a choice that
        // differs from the first entry. The table uses this state for template 202 only.
        dialog.fromAccountCombo.SetCurSel(1);
        dialog.OnSelChangeFromAccount();
    }
    shot.Capture();
    dialog.DestroyWindow();
}

// A service password dialog, driven through its handlers into a state.
template <class Dialog>
void PasswordInput(GalleryShot& shot, TransferState state) {
    transactionForm form;
    // Only the PinPad state uses reader type "2"; the others use "1", with the PIN typed on the
    // screen.
    form.readerType = state == TransferState::PinPad ? "2" : "1";
    Dialog dialog;
    PasswordDialogSetData(dialog, &form);
    if (!dialog.Create()) {
        return;
    }
    dialog.ShowWindow(SW_SHOW);
    if (state == TransferState::Filled) {
        // Works like the typing helper of the transfer dialogs, except that these dialogs take the
        // key's position directly through OnKeypadDigit.
        const auto press = [&dialog](std::string_view digits) {
            for (const char digit : digits) {
                for (int k = 0; k < CVKB::kPositions; ++k) {
                    if (dialog.keypad.shown[std::size_t(k)] == digit) {
                        dialog.OnKeypadDigit(k);
                    }
                }
            }
        };
        // No field is selected first, so these digits go to the field that is active when the
        // dialog opens. The same six digits are then typed as the confirmation, so that the two
        // entries agree.
        press("135790");
        dialog.OnSelectConfirmPasswordField();
        press("135790");
        dialog.OnSelectPinField();
        press("123456");
        dialog.OnSetFocusVerifyCode();
        press(dialog.verifyCodeImage.VerifyCode.ToUtf8());
    }
    shot.Capture();
    dialog.DestroyWindow();
}

// A mobile-number transfer input dialog, driven through its handlers into a state.
template <class Dialog>
void PhoneInput(GalleryShot& shot, TransferState state) {
    using namespace transfer_input;
    transactionForm form;
    form.IssuerId = "81200010";
    form.IssuerAccount = "0000012345678908";
    form.readerType = state == TransferState::PinPad ? "2" : "1";
    form.mobileBank = "812";
    form.mobileNo = "0912345678";
    form.mobileName = "\xA4\xFD\xA4\x70\xA9\xFA";
    form.PreferentialTimes = "3";
    Dialog dialog;
    dialog.SetData(&form);
    // Decided at compile time: a dialog that has SetFromAccounts is given two accounts to send
    // from, and for one that lacks it the call is not compiled at all. That lets one template
    // serve both phone dialogs.
    if constexpr (requires { dialog.SetFromAccounts({}); }) {
        dialog.SetFromAccounts({"00112233445566", "00998877665544"});
    }
    CATMUtility utility;
    utility.LoadBankList();
    dialog.bankListText = utility.BankListText;
    if (!dialog.Create()) {
        return;
    }
    dialog.ShowWindow(SW_SHOW);
    if (state == TransferState::Filled) {
        const auto press = [&dialog](std::string_view digits) {
            for (const char digit : digits) {
                for (int k = 0; k < CVKB::kPositions; ++k) {
                    if (dialog.keypad.shown[std::size_t(k)] == digit) {
                        dialog.OnCommand(UINT(kFirstKey + k), BN_CLICKED);
                    }
                }
            }
        };
        // The amount is typed without clicking a display, so it relies on the dialog opening with
        // that field active. The PIN and the verification code select their fields first.
        press("1000");
        dialog.OnCommand(kPinDisplay, STN_CLICKED);
        press("123456");
        dialog.OnSetFocusVerifyCode();
        press(dialog.verifyCodeImage.VerifyCode.ToUtf8());
        // One's own remark depends on the variant, while the remark to the other party is filled
        // in for both phone dialogs.
        if (dialog.variant.remarkToYourself) {
            dialog.remarkSelfEdit.SetWindowText(u"午餐");
        }
        dialog.remarkOtherEdit.SetWindowText(u"房租");
    }
    shot.Capture();
    dialog.DestroyWindow();
}

// The three states every keypad input template has.
void AddStates(std::vector<GalleryState>& states, int templateId,
               void (*shoot)(GalleryShot&, TransferState)) {
    // EmptyLists and CardAccounts are left out here, as they apply to single templates and have
    // rows of their own in the table.
    const std::pair<const char*, TransferState> shown[] = {
        {"open", TransferState::Open},
        {"filled", TransferState::Filled},
        {"pin-pad", TransferState::PinPad},
    };
    for (const auto& [name, kind] : shown) {
        // The lambda keeps copies of the state and the function pointer. The array is local and
        // gone by the time a row is run.
        const TransferState state = kind;
        states.push_back(
            {templateId, name, [state, shoot](GalleryShot& shot) { shoot(shot, state); }});
    }
}

// The frequent-account editor: a new account (the placeholder, a blank account), or one being
// changed (bank 812 chosen, its account in clear, a comment, an e-mail).
void AccountEditor(GalleryShot& shot, bool change) {
    // Supplies the bank list text, which the editor needs in both modes and receives before
    // Create.
    CATMUtility utility;
    utility.LoadBankList();
    CCommACCTMDFY editor;
    editor.bankListText = utility.BankListText;
    // The code is set both as text and as a number, and the two must name the same bank. A new
    // account sets none of these fields, only addFromList.
    if (change) {
        editor.bankCode = u"812";
        editor.bankNumber = 812;
        editor.SetAccountDigits(u"0012345678901234");
        editor.comment = u"房租";
        editor.email = u"landlord@example.com.tw";
    } else {
        editor.addFromList = 1;
    }
    if (!editor.Create()) {
        return;
    }
    editor.ShowWindow(SW_SHOW);
    shot.Capture();
    editor.DestroyWindow();
}

// The frequent-account list: three entries from the page (one with "null" parts, one without
// comment and e-mail) under a maximum of 60, or none.
void AccountList(GalleryShot& shot, bool withEntries) {
    CCommACCTSet list;
    std::vector<std::string> entries;
    if (withEntries) {
        // An entry is account, comment and e-mail, parted by line breaks. The first goes through
        // CStringToBig5 because its comment is not plain ASCII; the other two can be written as
        // they are.
        entries = {CStringToBig5(u"8120012345678901234\n房租\nlandlord@example.com.tw"),
                   "70012345678\nnull\nnull", "004123456789012"};
    }
    // The limit is passed as text, and is the same 60 for the empty list.
    list.SetEntriesAndLimit(entries, "60");
    if (!list.Create()) {
        return;
    }
    list.ShowWindow(SW_SHOW);
    shot.Capture();
    list.DestroyWindow();
}

// The version window as the tray menu shows it.
void VersionWindow(GalleryShot& shot) {
    // Declared before the box that is built on it, so it is destroyed after it. The empty function
    // stands for the callback the box asks for, as nothing is to happen here.
    CTrayNotifyIcon tray;
    AboutBox box(tray, [] {});
    if (!box.Create(AboutBox::kTemplateId)) {
        return;
    }
    // Sends the version command straight to the handler, so no tray menu has to be opened.
    box.OnCommand(AboutBox::kShowVersion, BN_CLICKED);
    shot.Capture();
    box.DestroyWindow();
}

}  // namespace

// The table is built on the first call and kept for the rest of the program, so the reference and
// the rows stay valid. Building it opens no window; a dialog appears only when a row's function is
// run. A template may have several rows, told apart by their state names.
const std::vector<GalleryState>& GalleryStates() {
    // One row a state: {template id, state name, a function that opens and captures it}.
    static const std::vector<GalleryState> states = [] {
        std::vector<GalleryState> table = {
            {191, "pull-out", [](GalleryShot& shot) { CardPrompt(shot, CCardInOutDlg::PullOut); }},
            {191, "insert", [](GalleryShot& shot) { CardPrompt(shot, CCardInOutDlg::Insert); }},
            {190, "initial", TransferSummary},
            {212, "other-party", [](GalleryShot& shot) { Remark(shot, 104, 103, u"房租"); }},
            {212, "yourself", [](GalleryShot& shot) { Remark(shot, 106, 105, CString()); }},
            {222, "default", AntiFraud},
            {222, "watch-text", WatchTextWarning},
            {KeypadShowcase::kTemplateId, "keypad", Keypad},
            {211, "version", VersionWindow},
            {194, "empty-lists",
             [](GalleryShot& shot) {
                 TransferInput<CTransFPOST2DADA>(shot, TransferState::EmptyLists);
             }},
        };
        // Each call adds "open", "filled" and "pin-pad" for one template. The id and the dialog
        // type must belong together, since nothing here checks that the dialog really uses that
        // template.
        AddStates(table, 194, TransferInput<CTransFPOST2DADA>);
        AddStates(table, 195, TransferInput<CTransFPOST2DADATransfer>);
        AddStates(table, 196, TransferInput<CTransFPOSTTRANSFER2DADA>);
        AddStates(table, 197, TransferInput<CTransFPT2PT>);
        AddStates(table, 198, TransferInput<CTransFPOST2BANK>);
        AddStates(table, 199, TransferInput<CTransFPUBLICDONATION>);
        AddStates(table, 202, TransferInput<CTransFBANK2BANK>);
        AddStates(table, 203, TransferInput<CTransFBANK2DADA>);
        AddStates(table, 205, TransferInput<CTransFBANK2DADATrans>);
        // This extra row suits 202 because its dialog is handled as a bank card, with two accounts
        // to choose from.
        table.push_back({202, "card-accounts", [](GalleryShot& shot) {
                             TransferInput<CTransFBANK2BANK>(shot, TransferState::CardAccounts);
                         }});
        AddStates(table, 206, PasswordInput<COLMARAppCert>);
        AddStates(table, 209, PasswordInput<CardLessApply>);
        AddStates(table, 210, PasswordInput<BondingMobileDevice>);
        AddStates(table, 220, PhoneInput<CTransFBANK2PHONE>);
        AddStates(table, 221, PhoneInput<CTransFPOST2PHONE>);
        table.push_back({200, "entries", [](GalleryShot& shot) { AccountList(shot, true); }});
        table.push_back({200, "empty", [](GalleryShot& shot) { AccountList(shot, false); }});
        table.push_back({201, "add", [](GalleryShot& shot) { AccountEditor(shot, false); }});
        table.push_back({201, "change", [](GalleryShot& shot) { AccountEditor(shot, true); }});
        AddConfirmStates(table);
        return table;
    }();
    return states;
}

// A plain scan that stops at the first row of the template. It may build the table, but it opens
// no dialog.
bool HasStates(int templateId) {
    for (const GalleryState& state : GalleryStates()) {
        if (state.templateId == templateId) {
            return true;
        }
    }
    return false;
}

}  // namespace gallery
