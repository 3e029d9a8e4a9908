#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/CString.h"
#include "base/MessageBox.h"
#include "gdi/Bitmap.h"
#include "window/DialogTemplate.h"

namespace platform {

using WindowId = std::uint64_t;

enum class WindowKind { Dialog, MessageBox };

// Colours a control or window is drawn in; unset ones are the host's defaults.
struct Colours {
    std::optional<COLORREF> text;
    std::optional<COLORREF> textBackground;
    std::optional<COLORREF> background;
    friend bool operator==(const Colours&, const Colours&) = default;
};

struct ListColumn {
    CString heading;
    int width = 0;
    int format = 0;
};

// One control as the host shows it. Rectangles are pixels in the dialog's client area.
struct ControlState {
    int index = 0;  // position in the template
    int id = 0;
    ControlKind kind = ControlKind::Label;
    std::uint32_t style = 0;
    CRect rect;
    CString text;
    bool visible = true;
    bool enabled = true;
    bool readOnly = false;
    bool tabStop = false;
    int limit = 0;     // edits: the most characters, 0 for no limit of the dialog's own
    int selStart = 0;  // edits: the selection (-1: none)
    int selEnd = 0;
    std::uint64_t editSeq = 0;  // edits: the host's number of the last user edit taken
    int check = 0;
    std::vector<CString> items;  // combo boxes
    int selection = -1;
    std::vector<ListColumn> columns;  // list views
    std::vector<std::vector<CString>> rows;
    int selectedRow = -1;
    std::uint32_t extendedStyle = 0;  // list views: LVS_EX_FULLROWSELECT, LVS_EX_GRIDLINES
    Bitmap image;                     // pictures
    Bitmap face;                      // owner-drawn buttons: as drawn for the normal state
    Bitmap pressedFace;               // and while pressed
    Bitmap overlay;                   // what the code drew on the control's device context
    Colours colours;
    CString pictureText;  // test-hook builds: what the control shows only as a picture
};

// The window itself.
struct WindowState {
    WindowId id = 0;
    WindowKind kind = WindowKind::Dialog;
    WindowId owner = 0;
    int templateId = 0;
    CString caption;
    std::uint32_t style = 0;
    std::u16string fontFace;
    int fontPixels = 11;
    CSize clientSize;
    bool visible = false;
    bool modal = false;
    int focus = -1;  // index of the control with the focus
    Colours colours;
    Bitmap overlay;
    MessageBoxRequest box;  // message boxes
};

// What a host receives: the window, and the controls that changed (all of them on creation).
struct WindowUpdate {
    WindowState window;
    std::vector<ControlState> controls;
};

}  // namespace platform
