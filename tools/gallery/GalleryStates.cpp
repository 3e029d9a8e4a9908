#include "GalleryStates.h"

#include <QImage>

#include "AboutBox.h"
#include "CardInOut.h"
#include "MessageLoop.h"
#include "TrayNotifyIcon.h"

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
        {211, "version", VersionWindow},
    };
    return states;
}

}  // namespace gallery
