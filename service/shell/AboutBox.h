#pragma once

#include <functional>
#include <memory>

#include "resources/templates/Template211.h"
#include "window/Controls.h"
#include "window/Dialog.h"

class CTrayNotifyIcon;

namespace platform {
class MessageQueue;
}

// The version window (template 211). It runs modally on the GUI thread for the life of the
// application, hidden but when the tray menu shows it: it adds the tray icon as it is created,
// starts the server thread as it initialises, and ends (40003, Esc, or a stop of the thread's
// loop) when the application is to end.
class AboutBox : public CDialog {
public:
    static constexpr int kTemplateId = template211::kId;
    static constexpr UINT kShowVersion = 40001;
    static constexpr UINT kCloseComponent = 40003;
    static constexpr UINT kOkButton = template211::kOkButton;
    static constexpr int kVersionLabel = template211::kVersionLabel;
    static constexpr int kTrayAttempts = 3;
    static constexpr UINT kTrayRetryMs = 5000;

    AboutBox(CTrayNotifyIcon& trayIcon, std::function<void()> startServer);
    ~AboutBox() override;

    // Creates the tray icon first (OnCreate): when that fails the window is not created, the
    // server is not started, and the result is -1. IDCANCEL at once while a stop is requested.
    INT_PTR DoModal() override;

protected:
    // -1 after the tray icon could not be added in three attempts and the user was told.
    int OnCreate();
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnSysCommand(UINT id);
    // A command of the tray icon's menu (or its double-click), handled by the window's loop.
    void OnTrayNotification(UINT command);
    void OnShowVersion();
    void OnBnClickedOk();
    void OnCloseComponent();

private:
    BOOL CreateTrayIcon(const CString& tooltip);
    void ShowVersionText();
    // Runs the call on this window's loop, unless the window has gone by then.
    void Post(std::function<void()> call);

    CTrayNotifyIcon& trayIcon_;
    std::function<void()> startServer_;
    CStatic versionLabel_;
    CString versionText_;
    std::shared_ptr<platform::MessageQueue> queue_;
    std::shared_ptr<AboutBox*> self_;  // the posted calls reach the window through it
};
