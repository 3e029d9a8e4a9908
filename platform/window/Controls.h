#pragma once

#include <functional>
#include <vector>

#include "window/Wnd.h"

// The controls of a dialog, with the operations their kinds have.

class CStatic : public CWnd {
public:
    // Shows the picture; a picture control takes its size (unless CentreImage). Returns the
    // picture shown before.
    HBITMAP SetBitmap(HBITMAP bitmap);
    HBITMAP GetBitmap() const;
};

class CButton : public CWnd {
public:
    int GetCheck() const;
    void SetCheck(int check);
};

class CEdit : public CWnd {
public:
    // 0: no limit of the dialog's own.
    void SetLimitText(UINT limit);
    void LimitText(int limit = 0) { SetLimitText(static_cast<UINT>(limit)); }
    UINT GetLimitText() const;
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    // -1 as start: no selection.
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    void ReplaceSel(const CString& text, BOOL canUndo = FALSE);
    void Clear() { ReplaceSel(CString()); }
};

class CComboBox : public CWnd {
public:
    // Adds at the end, or at the item's place in the order when the combo is sorted.
    int AddString(const CString& text);
    // Inserts at the index (-1: at the end), also in a sorted combo.
    int InsertString(int index, const CString& text);
    // Returns the number of items left, or CB_ERR.
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    // -1 clears the selection. Returns the index, or CB_ERR.
    int SetCurSel(int index);
    void GetLBText(int index, CString& text) const;
    CString GetLBText(int index) const;
    int GetLBTextLen(int index) const;
    // The first item after `start` (-1: from the top) that begins with the text, ignoring case,
    // searching round to the top; CB_ERR when none does.
    int FindString(int start, const CString& text) const;
    int FindStringExact(int start, const CString& text) const;
    int SelectString(int start, const CString& text);

private:
    int FindItem(int start, const std::function<bool(const CString&)>& matches) const;
};

class CListCtrl : public CWnd {
public:
    int InsertColumn(int column, const CString& heading, int format = LVCFMT_LEFT, int width = -1);
    int InsertItem(int item, const CString& text);
    BOOL SetItemText(int item, int subItem, const CString& text);
    CString GetItemText(int item, int subItem) const;
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    // The next selected row after `start` (-1: from the top) for LVNI_SELECTED, else the next row.
    int GetNextItem(int start, UINT flags) const;
    int GetSelectionMark() const;
    BOOL SetItemState(int item, UINT state, UINT mask);
    // Full-row selection and grid lines, as the host draws them; returns the styles before.
    DWORD SetExtendedStyle(DWORD style);
    DWORD GetExtendedStyle() const;
};
