#include "GalleryStates.h"

#include <QImage>

#include "KeypadShowcase.h"
#include "bank/BankCardDialogs.h"
#include "postal/GiroToPassbookDialog.h"
#include "postal/GiroTransferDialog.h"
#include "postal/PassbookToBankDialog.h"
#include "postal/PassbookToGiroDialog.h"
#include "postal/PassbookTransferDialog.h"
#include "postal/PublicDonationDialog.h"
#include "prompt/CardInOut.h"
#include "qt/TrayNotifyIcon.h"
#include "resources/StringTable.h"
#include "resources/templates/TransferInputIds.h"
#include "session/ATMUtility.h"
#include "shell/AboutBox.h"
#include "toolkit/AlertBox.h"
#include "toolkit/MemoDialog.h"
#include "toolkit/TransferSummaryDialog.h"
#include "window/MessageLoop.h"

namespace gallery {

void GalleryShot::Capture() {
    platform::MessageLoop::Current().FlushAll();
    Write(newest_);
}

void GalleryShot::Shown(platform::WindowId id) {
    if (!armed_) {
        return;
    }
    armed_ = false;
    Write(id);
    platform::MessageLoop::Current().Queue()->RequestStop();
}

void GalleryShot::Write(platform::WindowId id) {
    const QImage image = host_->Grab(id);
    written_ = !image.isNull() && image.save(QString::fromStdString(file_.string()), "PNG");
}

namespace {

// The card prompt showing the picture of a state.
void CardPrompt(GalleryShot& shot, int state) {
    CCardInOutDlg prompt;
    if (!prompt.Create(191)) {
        return;
    }
    prompt.ShowWindow(SW_SHOW);
    prompt.state = state;
    prompt.DrawStateImage();
    shot.Capture();
    prompt.DestroyWindow();
}

// Shows the dialog as it first shows.
template <class Dialog>
void FirstShown(GalleryShot& shot, Dialog& dialog) {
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

void Remark(GalleryShot& shot, int captionId, int labelId, const CString& remark) {
    CMemoDialog dialog;
    dialog.SetTexts(resources::LoadString(captionId), resources::LoadString(labelId));
    dialog.MemoText = remark;
    FirstShown(shot, dialog);
}

void AntiFraud(GalleryShot& shot) {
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

void Keypad(GalleryShot& shot) {
    KeypadShowcase dialog;
    FirstShown(shot, dialog);
}

// A keypad transfer input dialog, driven through its handlers into a state.
enum class TransferState { Open, Filled, PinPad, EmptyLists, CardAccounts };

// A transferee account of the dialog's rule.
std::string_view GoodAccount(const TransferVariant& row) {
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
    for (int item = 0; item < combo.GetCount(); ++item) {
        if (combo.GetLBText(item).Left(text.GetLength()) == text) {
            return item;
        }
    }
    return 0;
}

template <class Dialog>
void TransferInput(GalleryShot& shot, TransferState state) {
    using namespace transfer_input;
    transactionForm form;
    form.IssuerId = "70000010";
    form.IssuerAccount = "0000012345678908";
    form.DADAAccount = "87654321";
    form.readerType = state == TransferState::PinPad ? "2" : "1";
    Dialog dialog;
    const bool bankCard = dialog.variant.sourceAccount == SourceAccount::CardAccounts;
    std::vector<std::string> agreed = {"12345690000001$\xA4\xFD\xA4\x70\xA9\xFA"};
    if (bankCard) {
        form.IssuerId = "81200000";
        agreed = {"812000010001234567890123", "700000011234569000000"};
        CTransFBankSetFromAccounts(dialog, {"0001234567890123", "0009876543210987"});
    }
    std::vector<std::string> common = {"70012345678$\xA9\xD0\xAA\x46"};
    if (state == TransferState::EmptyLists) {
        agreed.clear();
        common.clear();
    }
    CATMUtility lists;
    lists.LoadBankList();
    dialog.bankListText = lists.BankListText;
    dialog.SetData(&form, agreed, common);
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
        if (dialog.variant.bankCodes != nullptr) {
            dialog.bankCodeCombo.SetCurSel(ItemBeginning(dialog.bankCodeCombo, u"812"));
            dialog.OnSelChangeBankCode();
        }
        dialog.OnCommand(kAccountDisplay, STN_CLICKED);
        press(GoodAccount(dialog.variant));
        dialog.OnCommand(kAmountDisplay, STN_CLICKED);
        press("1000");
        dialog.OnCommand(kPinDisplay, STN_CLICKED);
        press("123456");
        dialog.OnSetFocusVerifyCode();
        press(dialog.verifyCodeImage.VerifyCode.ToUtf8());
        if (dialog.variant.remarkToYourself) {
            dialog.remarkSelfEdit.SetWindowText(u"午餐");
        }
        if (dialog.variant.remarkToOtherParty) {
            dialog.remarkOtherEdit.SetWindowText(u"房租");
        }
    }
    if (state == TransferState::CardAccounts) {
        dialog.fromAccountCombo.SetCurSel(1);
        dialog.OnSelChangeFromAccount();
    }
    shot.Capture();
    dialog.DestroyWindow();
}

// The three states every transfer input template has.
template <class Dialog>
void AddTransferStates(std::vector<GalleryState>& states, int templateId) {
    const std::pair<const char*, TransferState> shown[] = {
        {"open", TransferState::Open},
        {"filled", TransferState::Filled},
        {"pin-pad", TransferState::PinPad},
    };
    for (const auto& [name, kind] : shown) {
        const TransferState state = kind;
        states.push_back(
            {templateId, name, [state](GalleryShot& shot) { TransferInput<Dialog>(shot, state); }});
    }
}

// The version window as the tray menu shows it.
void VersionWindow(GalleryShot& shot) {
    CTrayNotifyIcon tray;
    AboutBox box(tray, [] {});
    if (!box.Create(AboutBox::kTemplateId)) {
        return;
    }
    box.OnCommand(AboutBox::kShowVersion, BN_CLICKED);
    shot.Capture();
    box.DestroyWindow();
}

}  // namespace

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
        AddTransferStates<CTransFPOST2DADA>(table, 194);
        AddTransferStates<CTransFPOST2DADATransfer>(table, 195);
        AddTransferStates<CTransFPOSTTRANSFER2DADA>(table, 196);
        AddTransferStates<CTransFPT2PT>(table, 197);
        AddTransferStates<CTransFPUBLICDONATION>(table, 199);
        AddTransferStates<CTransFPOST2BANK>(table, 198);
        AddTransferStates<CTransFBANK2BANK>(table, 202);
        AddTransferStates<CTransFBANK2DADA>(table, 203);
        AddTransferStates<CTransFBANK2DADATrans>(table, 205);
        table.push_back({202, "card-accounts", [](GalleryShot& shot) {
                             TransferInput<CTransFBANK2BANK>(shot, TransferState::CardAccounts);
                         }});
        return table;
    }();
    return states;
}

bool HasStates(int templateId) {
    for (const GalleryState& state : GalleryStates()) {
        if (state.templateId == templateId) {
            return true;
        }
    }
    return false;
}

}  // namespace gallery
