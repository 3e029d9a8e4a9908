/*
 * Runs the version window as a hidden modal dialog that keeps the application going until it is
 * cancelled. DoModal adds the tray icon before the dialog exists, and OnInitDialog then prepares
 * the version text and starts the server. Menu commands from the icon are posted to the queue of
 * the thread that built the box, and reach the handlers mapped in the constructor through
 * OnCommand.
 */
#include "shell/AboutBox.h"

#include <string_view>

#include "base/ApplicationName.h"
#include "protocol/VersionInfo.h"
#include "qt/TrayNotifyIcon.h"
#include "resources/ResourceData.h"
#include "resources/ShellResources.h"
#include "resources/StringTable.h"
#include "window/MessageLoop.h"

namespace {

constexpr UINT SC_MINIMIZE = 0xF020;

CString ShellString(int id) {
    return CString(resources::LoadString(id));
}

std::string_view IconImage() {
    return resources::FindResourceData("ICON", resources::kTrayIcon).value_or(std::string_view());
}

platform::TrayMenu TrayMenuOf(const resources::MenuResource& resource) {
    platform::TrayMenu menu;
    menu.title = CString(resource.popup);
    for (const resources::MenuItemResource& item : resource.items) {
        menu.items.push_back({item.id, CString(item.text)});
    }
    menu.defaultItem = 0;
    return menu;
}

}  // namespace

AboutBox::AboutBox(CTrayNotifyIcon& trayIcon, std::function<void()> startServer)
    : CDialog(kTemplateId),
      trayIcon_(trayIcon),
      startServer_(std::move(startServer)),
      queue_(platform::MessageLoop::Current().Queue()),
      self_(std::make_shared<AboutBox*>(this)) {
    MapCommand(kShowVersion, &AboutBox::OnShowVersion);
    MapCommand(kOkButton, &AboutBox::OnBnClickedOk);
    MapCommand(kCloseComponent, &AboutBox::OnCloseComponent);
}

// The icon outlives this box and its handler captures `this`, so the handler is dropped here.
AboutBox::~AboutBox() {
    trayIcon_.SetCommandHandler({});
}

INT_PTR AboutBox::DoModal() {
    if (queue_->StopRequested()) {
        return IDCANCEL;
    }
    if (OnCreate() == -1) {
        return -1;
    }
    return CDialog::DoModal();
}

int AboutBox::OnCreate() {
    const CString tooltip = ShellString(resources::kTooltipString);
    // The pause follows the last failure too: with 3 attempts of 5000 ms, the error box appears
    // after about 15 seconds, during which this thread handles no events.
    for (int attempt = 0; attempt < kTrayAttempts; ++attempt) {
        if (CreateTrayIcon(tooltip) != FALSE) {
            trayIcon_.SetIcon(IconImage());
            trayIcon_.SetTooltipText(tooltip);
            return 0;
        }
        Sleep(kTrayRetryMs);
    }
    ::MessageBox(u"產生元件Tray icon失敗，請重新啟動", nullptr, MB_OK | MB_ICONERROR);
    return -1;
}

BOOL AboutBox::CreateTrayIcon(const CString& tooltip) {
    const resources::MenuResource* menu = resources::FindMenuResource(resources::kTrayMenu);
    if (menu == nullptr) {
        return FALSE;
    }
    return trayIcon_.Create(TrayMenuOf(*menu), tooltip, IconImage(),
                            [this](UINT command) { OnTrayNotification(command); });
}

void AboutBox::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kVersionLabel, versionLabel_);
}

BOOL AboutBox::OnInitDialog() {
    CDialog::OnInitDialog();
    // The window shows itself once initialised; the minimise posted here hides it again before
    // anything is drawn.
    ShowWindow(SW_HIDE);
    Post([this] { OnSysCommand(SC_MINIMIZE); });
    ShowWindow(SW_HIDE);

    char fileVersion[256];
    // A result of 0 means the version was read; otherwise the buffer is not used and the text is
    // built from nullopt.
    const bool known = GetModuleFileVersionA(fileVersion, sizeof fileVersion) == 0;
    versionText_ = CString::FromUtf8(
        VersionWindowText(known ? std::optional<std::string_view>(fileVersion) : std::nullopt));
    ShowVersionText();

    startServer_();
    return TRUE;
}

void AboutBox::OnSysCommand(UINT id) {
    // The low four bits of a system command are reserved for the system, so they are masked off:
    // 0xF023 counts as 0xF020.
    if ((id & 0xFFF0) == SC_MINIMIZE) {
        ShowWindow(SW_HIDE);
    }
}

void AboutBox::OnTrayNotification(UINT command) {
    Post([this, command] { OnCommand(command, BN_CLICKED); });
}

void AboutBox::OnShowVersion() {
    ShowVersionText();
    ShowWindow(SW_SHOW);
    SetForegroundWindow();
}

// Hides without ending the modal loop, so the server and the tray icon carry on.
void AboutBox::OnBnClickedOk() {
    ShowWindow(SW_HIDE);
}

void AboutBox::OnCloseComponent() {
    OnCancel();
}

void AboutBox::ShowVersionText() {
    versionLabel_.SetWindowText(ShellString(resources::kVersionLabelString) + versionText_);
}

// The box alone owns `self_`, so once it is destroyed the lock fails and the `this` captured in
// `call` is never used. The lock does not keep the box itself alive, so the box must be destroyed
// on the thread that runs this queue. The handle check drops calls that arrive when the box exists
// but its window does not.
void AboutBox::Post(std::function<void()> call) {
    queue_->PostCall([self = std::weak_ptr<AboutBox*>(self_), call = std::move(call)] {
        const std::shared_ptr<AboutBox*> box = self.lock();
        if (box && (*box)->GetSafeHwnd() != nullptr) {
            call();
        }
    });
}
