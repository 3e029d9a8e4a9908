/*
 * Implements the control classes as reads and writes of a ControlState record in the window model.
 * Methods fetch the record through ControlData and, when it is null, do nothing or return a
 * failure or default value. Those that alter the record call Changed afterwards, except
 * ReplaceSel, which passes its text through SetWindowText. Selections are kept as indexes, so
 * inserting or deleting entries also moves the selection to keep it on the same entry.
 */
#include "window/Controls.h"

#include <algorithm>
#include <utility>

#include "window/ComboOrder.h"
#include "window/WindowModel.h"

using platform::ControlKind;
using platform::ControlState;

namespace {

bool StartsWithNoCase(const CString& text, const CString& prefix) {
    if (prefix.GetLength() > text.GetLength()) {
        return false;
    }
    // MakeUpper changes the string it is called on, so copies are compared. An empty prefix
    // matches every text.
    CString head = text.Left(prefix.GetLength());
    CString wanted = prefix;
    return head.MakeUpper() == wanted.MakeUpper();
}

bool EqualNoCase(const CString& a, const CString& b) {
    CString left = a;
    CString right = b;
    return left.MakeUpper() == right.MakeUpper();
}

}  // namespace

HBITMAP CStatic::SetBitmap(HBITMAP bitmap) {
    ControlState* control = ControlData();
    if (control == nullptr) {
        return {};
    }
    // A picture control without CentreImage takes the size of its bitmap, its top left corner
    // staying put. With a border 2 is added each way: a 100 x 40 bitmap gives a 102 x 42 control.
    // A null bitmap leaves the size alone.
    if (control->kind == ControlKind::Picture && !bitmap.IsNull() &&
        (control->style & platform::dlg::CentreImage) == 0) {
        const int edge = (control->style & (platform::dlg::Sunken | platform::dlg::Raised |
                                            platform::dlg::Bordered)) != 0
                             ? 2
                             : 0;
        control->rect.right = control->rect.left + bitmap.Width() + edge;
        control->rect.bottom = control->rect.top + bitmap.Height() + edge;
    }
    HBITMAP previous = std::exchange(control->image, std::move(bitmap));
    Changed();
    return previous;
}

HBITMAP CStatic::GetBitmap() const {
    const ControlState* control = ControlData();
    return control != nullptr ? control->image : HBITMAP();
}

int CButton::GetCheck() const {
    const ControlState* control = ControlData();
    return control != nullptr ? control->check : BST_UNCHECKED;
}

void CButton::SetCheck(int check) {
    if (ControlState* control = ControlData()) {
        control->check = check;
        Changed();
    }
}

void CEdit::SetLimitText(UINT limit) {
    if (ControlState* control = ControlData()) {
        // ReplaceSel enforces the limit, and only when it is above 0. Text already in the control
        // is not cut here.
        control->limit = static_cast<int>(limit);
        Changed();
    }
}

UINT CEdit::GetLimitText() const {
    const ControlState* control = ControlData();
    return control != nullptr ? static_cast<UINT>(control->limit) : 0;
}

BOOL CEdit::SetReadOnly(BOOL readOnly) {
    ControlState* control = ControlData();
    if (control == nullptr) {
        return FALSE;
    }
    control->readOnly = readOnly != FALSE;
    Changed();
    return TRUE;
}

// A negative start stores -1 for both ends, meaning no selection; a negative end means the end of
// the text, so (0, -1) on "abcd" gives 0 to 4. An end before the start is stored as it is, and
// ReplaceSel swaps the two.
void CEdit::SetSel(int start, int end, BOOL /*noScroll*/) {
    ControlState* control = ControlData();
    if (control == nullptr) {
        return;
    }
    const int length = control->text.GetLength();
    if (start < 0) {
        control->selStart = control->selEnd = -1;
    } else {
        control->selStart = std::min(start, length);
        control->selEnd = end < 0 ? length : std::min(end, length);
    }
    Changed();
}

void CEdit::GetSel(int& start, int& end) const {
    const ControlState* control = ControlData();
    start = control != nullptr ? control->selStart : 0;
    end = control != nullptr ? control->selEnd : 0;
}

void CEdit::ReplaceSel(const CString& text, BOOL /*canUndo*/) {
    ControlState* control = ControlData();
    if (control == nullptr) {
        return;
    }
    const int length = control->text.GetLength();
    // Without a selection the text is appended. The stored positions are clamped again because the
    // text may have become shorter since they were set.
    int start = control->selStart < 0 ? length : std::min(control->selStart, length);
    int end = control->selStart < 0 ? length : std::min(control->selEnd, length);
    if (end < start) {
        std::swap(start, end);
    }
    CString replaced = control->text.Left(start) + text + control->text.Mid(end);
    // The limit cuts the tail of the whole result, not the inserted part. Putting "XYZ" over
    // positions 2 to 4 of "abcdef" gives "abXYZef" with the caret at 5; a limit of 4 leaves "abXY"
    // with the caret at 4.
    if (control->limit > 0 && replaced.GetLength() > control->limit) {
        replaced = replaced.Left(control->limit);
    }
    const int caret = std::min(start + text.GetLength(), replaced.GetLength());
    SetWindowText(replaced);
    // The record is looked up again instead of using the pointer from before SetWindowText. The
    // caret is set after that call so that it has the last word.
    if ((control = ControlData()) != nullptr) {
        control->selStart = control->selEnd = caret;
    }
}

int CComboBox::AddString(const CString& text) {
    ControlState* control = ControlData();
    if (control == nullptr) {
        return CB_ERR;
    }
    auto position = control->items.end();
    if ((control->style & platform::dlg::Sorted) != 0) {
        // An entry that compares equal to existing ones goes after them. The binary search needs
        // the items to be in order already, and InsertString does not keep that order.
        position = std::upper_bound(control->items.begin(), control->items.end(), text,
                                    [](const CString& a, const CString& b) {
                                        return platform::CompareComboText(a, b) < 0;
                                    });
    }
    // Taken before the insertion, which invalidates the iterator.
    const int index = static_cast<int>(position - control->items.begin());
    control->items.insert(position, text);
    // With entry 2 selected, an insertion at 1 moves the selection to 3. No selection is -1 and
    // never reaches an index, so it stays.
    if (control->selection >= index) {
        ++control->selection;
    }
    Changed();
    return index;
}

int CComboBox::InsertString(int index, const CString& text) {
    ControlState* control = ControlData();
    if (control == nullptr) {
        return CB_ERR;
    }
    const int count = static_cast<int>(control->items.size());
    // An index equal to the count appends, as a negative one does; a larger one fails.
    if (index > count) {
        return CB_ERR;
    }
    if (index < 0) {
        index = count;
    }
    control->items.insert(control->items.begin() + index, text);
    if (control->selection >= index) {
        ++control->selection;
    }
    Changed();
    return index;
}

// Returns how many entries are left. The index is unsigned, so a negative argument becomes a huge
// one and is refused. Deleting the selected entry leaves none selected.
int CComboBox::DeleteString(UINT index) {
    ControlState* control = ControlData();
    if (control == nullptr || index >= control->items.size()) {
        return CB_ERR;
    }
    control->items.erase(control->items.begin() + static_cast<std::ptrdiff_t>(index));
    const int removed = static_cast<int>(index);
    if (control->selection == removed) {
        control->selection = -1;
    } else if (control->selection > removed) {
        --control->selection;
    }
    Changed();
    return static_cast<int>(control->items.size());
}

void CComboBox::ResetContent() {
    if (ControlState* control = ControlData()) {
        control->items.clear();
        control->selection = -1;
        Changed();
    }
}

int CComboBox::GetCount() const {
    const ControlState* control = ControlData();
    return control != nullptr ? static_cast<int>(control->items.size()) : CB_ERR;
}

int CComboBox::GetCurSel() const {
    const ControlState* control = ControlData();
    return control != nullptr ? control->selection : CB_ERR;
}

// An index out of range clears the selection and returns CB_ERR, so passing -1 on purpose to clear
// it returns CB_ERR too.
int CComboBox::SetCurSel(int index) {
    ControlState* control = ControlData();
    if (control == nullptr) {
        return CB_ERR;
    }
    const bool valid = index >= 0 && index < static_cast<int>(control->items.size());
    control->selection = valid ? index : -1;
    Changed();
    return valid ? index : CB_ERR;
}

void CComboBox::GetLBText(int index, CString& text) const {
    text = GetLBText(index);
}

CString CComboBox::GetLBText(int index) const {
    const ControlState* control = ControlData();
    if (control == nullptr || index < 0 || index >= static_cast<int>(control->items.size())) {
        return {};
    }
    return control->items[static_cast<std::size_t>(index)];
}

int CComboBox::GetLBTextLen(int index) const {
    const ControlState* control = ControlData();
    if (control == nullptr || index < 0 || index >= static_cast<int>(control->items.size())) {
        return CB_ERR;
    }
    return control->items[static_cast<std::size_t>(index)].GetLength();
}

int CComboBox::FindString(int start, const CString& text) const {
    return FindItem(start, [&text](const CString& item) { return StartsWithNoCase(item, text); });
}

int CComboBox::FindStringExact(int start, const CString& text) const {
    return FindItem(start, [&text](const CString& item) { return EqualNoCase(item, text); });
}

// Searches from the entry after start, wraps round and tries start itself last: with 4 entries and
// start 2 the order is 3, 0, 1, 2. A negative start begins at entry 0. An empty list never enters
// the loop, so there is no division by zero.
int CComboBox::FindItem(int start, const std::function<bool(const CString&)>& matches) const {
    const ControlState* control = ControlData();
    if (control == nullptr) {
        return CB_ERR;
    }
    const int count = static_cast<int>(control->items.size());
    for (int step = 1; step <= count; ++step) {
        const int index = ((start < 0 ? -1 : start) + step) % count;
        if (matches(control->items[static_cast<std::size_t>(index)])) {
            return index;
        }
    }
    return CB_ERR;
}

// When nothing matches, SetCurSel is not called and the old selection stays.
int CComboBox::SelectString(int start, const CString& text) {
    const int index = FindString(start, text);
    return index != CB_ERR ? SetCurSel(index) : CB_ERR;
}

int CListCtrl::InsertColumn(int column, const CString& heading, int format, int width) {
    ControlState* control = ControlData();
    if (control == nullptr || column < 0) {
        return -1;
    }
    // A column number past the end appends.
    column = std::min(column, static_cast<int>(control->columns.size()));
    control->columns.insert(control->columns.begin() + column, {heading, width, format});
    for (auto& row : control->rows) {
        // Rows that reach this column get an empty cell, so their later texts stay under their
        // headings. Shorter rows are left as they are, since GetItemText reads a missing cell as
        // empty.
        if (static_cast<int>(row.size()) > column) {
            row.insert(row.begin() + column, CString());
        }
    }
    Changed();
    return column;
}

int CListCtrl::InsertItem(int item, const CString& text) {
    ControlState* control = ControlData();
    if (control == nullptr) {
        return -1;
    }
    const int count = static_cast<int>(control->rows.size());
    item = item < 0 || item > count ? count : item;
    // At least one cell, because row[0] is written even when there are no columns yet.
    std::vector<CString> row(std::max<std::size_t>(control->columns.size(), 1));
    row[0] = text;
    control->rows.insert(control->rows.begin() + item, std::move(row));
    if (control->selectedRow >= item) {
        ++control->selectedRow;
    }
    Changed();
    return item;
}

BOOL CListCtrl::SetItemText(int item, int subItem, const CString& text) {
    ControlState* control = ControlData();
    if (control == nullptr || item < 0 || item >= static_cast<int>(control->rows.size()) ||
        subItem < 0) {
        return FALSE;
    }
    auto& row = control->rows[static_cast<std::size_t>(item)];
    // The row grows on demand and is not checked against the number of columns: writing cell 3 of
    // a one-cell row makes four cells, with 1 and 2 empty.
    if (subItem >= static_cast<int>(row.size())) {
        row.resize(static_cast<std::size_t>(subItem) + 1);
    }
    row[static_cast<std::size_t>(subItem)] = text;
    Changed();
    return TRUE;
}

CString CListCtrl::GetItemText(int item, int subItem) const {
    const ControlState* control = ControlData();
    if (control == nullptr || item < 0 || item >= static_cast<int>(control->rows.size()) ||
        subItem < 0) {
        return {};
    }
    const auto& row = control->rows[static_cast<std::size_t>(item)];
    return subItem < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(subItem)]
                                                  : CString();
}

BOOL CListCtrl::DeleteItem(int item) {
    ControlState* control = ControlData();
    if (control == nullptr || item < 0 || item >= static_cast<int>(control->rows.size())) {
        return FALSE;
    }
    control->rows.erase(control->rows.begin() + item);
    // Deleting the selected row clears the selection; deleting one above it moves the index down
    // so that the same row stays selected.
    if (control->selectedRow == item) {
        control->selectedRow = -1;
    } else if (control->selectedRow > item) {
        --control->selectedRow;
    }
    Changed();
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
    ControlState* control = ControlData();
    if (control == nullptr) {
        return FALSE;
    }
    control->rows.clear();
    control->selectedRow = -1;
    Changed();
    return TRUE;
}

int CListCtrl::GetItemCount() const {
    const ControlState* control = ControlData();
    return control != nullptr ? static_cast<int>(control->rows.size()) : 0;
}

// Looks for a row after start, so -1 begins at the top. As only one row can be selected, asking
// again with the selected row returned gives -1, which ends a caller's loop.
int CListCtrl::GetNextItem(int start, UINT flags) const {
    const ControlState* control = ControlData();
    if (control == nullptr) {
        return -1;
    }
    if ((flags & LVNI_SELECTED) != 0) {
        return control->selectedRow > start ? control->selectedRow : -1;
    }
    return start + 1 < static_cast<int>(control->rows.size()) ? start + 1 : -1;
}

int CListCtrl::GetSelectionMark() const {
    const ControlState* control = ControlData();
    return control != nullptr ? control->selectedRow : -1;
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
    ControlState* control = ControlData();
    // Only the selection state is handled; a mask without LVIS_SELECTED returns FALSE.
    if (control == nullptr || (mask & LVIS_SELECTED) == 0 || item < 0 ||
        item >= static_cast<int>(control->rows.size())) {
        return FALSE;
    }
    if ((state & LVIS_SELECTED) != 0) {
        // Selecting a row replaces the earlier selection. Deselecting a row that is not selected
        // alters nothing but still returns TRUE.
        control->selectedRow = item;
    } else if (control->selectedRow == item) {
        control->selectedRow = -1;
    }
    Changed();
    return TRUE;
}

DWORD CListCtrl::SetExtendedStyle(DWORD style) {
    ControlState* control = ControlData();
    if (control == nullptr) {
        return 0;
    }
    // The new style replaces the old one entirely, so to add a flag a caller must combine it with
    // GetExtendedStyle first.
    const DWORD previous = std::exchange(control->extendedStyle, style);
    Changed();
    return previous;
}

DWORD CListCtrl::GetExtendedStyle() const {
    const ControlState* control = ControlData();
    return control != nullptr ? control->extendedStyle : 0;
}
