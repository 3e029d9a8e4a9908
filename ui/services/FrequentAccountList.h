#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/CString.h"
#include "gdi/GdiObjects.h"
#include "services/FrequentAccountEditor.h"
#include "toolkit/ColorStatic.h"
#include "toolkit/Countdown.h"
#include "window/Controls.h"
#include "window/Dialog.h"

// The list of the card owner's frequent transferee accounts, as the page sent them, in which the
// user adds, changes and deletes accounts up to a maximum; adding and changing go through the
// embedded editor, which keeps one keypad layout for the list's life. One countdown runs across
// the list and its editor.
//
// Before DoModal the caller sets the entries and the maximum (SetEntriesAndLimit), bankListText,
// and the updates (SetBankUpdates) with hasBankUpdates. DoModal returns 0 (resultText holds the
// list text), 2 (button 2 or Esc) or 9950 (the countdown ran out, also inside the editor).
class CCommACCTSet : public CDialog {
public:
    static constexpr int kBankColumn = 0;
    static constexpr int kAccountColumn = 1;
    static constexpr int kCommentColumn = 2;
    static constexpr int kEmailColumn = 3;

    CCommACCTSet();
    ~CCommACCTSet() override;

    // Appends the code page 950 update entries to bankUpdates; the caller sets hasBankUpdates.
    void SetBankUpdates(const std::vector<std::string>& updates);
    // Appends the code page 950 entry texts to entries; maximumCount becomes the leading decimal
    // number of the code page 950 maximum text, 0 when it has none.
    void SetEntriesAndLimit(const std::vector<std::string>& entryTexts, std::string_view maximum);

    void OnTimer(UINT_PTR id) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT ctlColor) override;

    // The handlers of the message map.
    void OnBnClickedOk();
    void OnBnClickedBtnAdd();
    void OnBnClickedBtnModify();
    void OnBnClickedBtnDelete();

    void FillList();
    void ListToEntries();
    // -1 when an entry has the comment (exactly), else 0.
    int IsCommentUsed(const CString& candidate) const;

    CListCtrl listControl;
    CCommACCTMDFY editor;
    CStringArray entries;
    int maximumCount = 0;
    CString resultText;
    CStringArray bankUpdates;
    int hasBankUpdates = 0;
    CString bankListText;
    int countdown = dialog_countdown::kStart;
    CBrush dialogBrush;
    CColorStatic countdownLabel;
    CColorStatic countLabel;
    CColorStatic limitLabel;
    CColorStatic remainingLabel;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

private:
    // Runs the editor with the list's banks and seconds; its result.
    int RunEditor();
    // A box with an empty caption and the warning icon.
    void Warn(const CString& text);
    void ShowCounts(int rows);
    void SetRow(int row, const CCommACCTMDFY& values);
};
