/*
 * Carries the keypad's current layout into captions and typed text. The captions and
 * TypeShownDigit read the same `shown` array, so the captions must be refreshed after each layout
 * change for the typed digit to match the key.
 */
#include "toolkit/KeypadEntry.h"

namespace keypad_entry {

void ShowKeyCaptions(const CVKB& keypad, std::span<ImgBtn> keys) {
    // Stops at the shorter of the two, so neither is read past its end.
    for (std::size_t k = 0; k < keys.size() && k < keypad.shown.size(); ++k) {
        keys[k].Caption = CString(char16_t(keypad.shown[k]), 1);
        keys[k].Invalidate();
    }
}

void ShowCount(CColorStatic& label, int count) {
    CString text;
    text.Format("%01d", count);
    label.SetWindowText(text);
    label.RedrawWindow();
}

void TypeShownDigit(CEdit& edit, const CVKB& keypad, int position) {
    // The position indexes `shown` directly, so the caller must pass one that lies within the
    // layout.
    edit.SetWindowText(edit.GetWindowText() +
                       char16_t(keypad.shown[static_cast<std::size_t>(position)]));
}

void DropLastCharacter(CEdit& edit) {
    CString text = edit.GetWindowText();
    if (!text.IsEmpty()) {
        text.Delete(text.GetLength() - 1);
        edit.SetWindowText(text);
    }
}

}  // namespace keypad_entry
