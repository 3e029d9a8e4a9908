#pragma once

#include "base/CString.h"
#include "resources/templates/Template212.h"
#include "window/Controls.h"
#include "window/Dialog.h"

// The remark editor (template 212). The caller sets the caption and the label (SetTexts, with
// the string table's texts) and the remark so far (MemoText), runs DoModal and, on 1 only, takes
// MemoText as the new remark.
//
// The remark takes at most 15 characters. OK refuses a remark that holds a forbidden character
// (see RemarkCharacters.h) or a character that code page 950 cannot hold, with a warning box, and
// stays open; an empty remark is accepted.
//
// DoModal: 1 (IDOK) for an accepted OK (button 1 or Enter); 2 (IDCANCEL) for button 2, Esc or
// closing; -1 when it cannot be shown.
class CMemoDialog : public CDialog {
public:
    static constexpr UINT kTemplateId = template212::kId;
    static constexpr int kEditId = template212::kEdit;
    static constexpr int kLabelId = template212::kLabel;
    static constexpr int kMaxCharacters = 15;

    CMemoDialog();
    ~CMemoDialog() override;

    void SetTexts(const CString& caption, const CString& label);

    CString CaptionText;
    CString LabelText;
    CEdit MemoEdit;
    CString MemoText;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

private:
    void OnBnClickedOk();
};
