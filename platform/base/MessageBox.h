#pragma once

#include <cstddef>
#include <functional>

#include "base/CString.h"

// Buttons and icons of a message box, and its results, with the values the dialogs compare.
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_RETRYCANCEL = 0x5;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDRETRY = 4;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Shows a modal message box on behalf of the calling thread and returns the button chosen.
int MessageBox(const CString& text, const CString& caption, unsigned type);
// The same without a caption: the box shows the application's name.
int MessageBox(const CString& text, std::nullptr_t caption, unsigned type);

namespace platform {

struct MessageBoxRequest {
    CString text;
    CString caption;
    unsigned type;
};

using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;

// Installs who shows the boxes (the window layer's host, or a test's script) and returns the one
// it replaces. Without a handler a box is answered IDOK at once.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace platform
