#pragma once

#include <thread>
#include <vector>

#include "window/Dialog.h"
#include "window/DialogTemplate.h"

// A small dialog on its own template that exercises the window layer the way the service's
// dialogs use it: a countdown, a key filter, a combo box, an edit, a picture that reports clicks,
// an owner-drawn button and a question box.
namespace test_dialog {

inline constexpr int kTemplateId = 9001;
inline constexpr int kConfirm = 1019;
inline constexpr int kAsk = 1020;
inline constexpr int kPicture = 1022;
inline constexpr int kCombo = 1026;
inline constexpr int kEdit = 1030;
inline constexpr int kKey = 1032;
inline constexpr int kCountdown = 1046;
inline constexpr int kMaxChars = 5;

extern const platform::DialogTemplate kTemplate;

// An owner-drawn key: white, red while pressed.
class KeyButton : public CButton {
public:
    void DrawItem(LPDRAWITEMSTRUCT item) override;
};

class TestDialog : public CDialog {
public:
    TestDialog();

    // Set before DoModal.
    bool refuseKeys = false;
    int countdown = 540;  // below 0: no timer
    int confirmResult = 0;

    // What the handlers saw.
    std::vector<int> commands;
    std::vector<int> choices;
    std::vector<MSG> keys;
    std::vector<int> focusChanges;
    std::vector<CString> editChanges;
    int maxTextCount = 0;
    int pictureClicks = 0;
    int askAnswer = 0;
    bool endedDuringAsk = false;
    std::thread::id commandThread;
    CString editText;

    CStatic countdownLabel;
    KeyButton key;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* message) override;
    void OnTimer(UINT_PTR id) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT ctlColor) override;

private:
    void OnConfirm();
    void OnAsk();

    CBrush dialogBrush_;
};

}  // namespace test_dialog
