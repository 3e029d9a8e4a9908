#include "GalleryStates.h"

#include <QImage>

#include "KeypadShowcase.h"
#include "prompt/CardInOut.h"
#include "qt/TrayNotifyIcon.h"
#include "resources/StringTable.h"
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
    static const std::vector<GalleryState> states = {
        {191, "pull-out", [](GalleryShot& shot) { CardPrompt(shot, CCardInOutDlg::PullOut); }},
        {191, "insert", [](GalleryShot& shot) { CardPrompt(shot, CCardInOutDlg::Insert); }},
        {190, "initial", TransferSummary},
        {212, "other-party", [](GalleryShot& shot) { Remark(shot, 104, 103, u"房租"); }},
        {212, "yourself", [](GalleryShot& shot) { Remark(shot, 106, 105, CString()); }},
        {222, "default", AntiFraud},
        {222, "watch-text", WatchTextWarning},
        {KeypadShowcase::kTemplateId, "keypad", Keypad},
        {211, "version", VersionWindow},
    };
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
