#pragma once

#include "base/CString.h"
#include "gdi/GdiObjects.h"
#include "session/IfdContext.h"
#include "session/TransactionForm.h"
#include "window/Dialog.h"

// The transfer of a "TransOLMAR" shown before it runs (template 208): from, to and amount in
// read-only edits, buttons "確定 (Y)" (1) and "取消 (N)" (2), no countdown, no keyboard.
//
// DoModal: 0 for "確定 (Y)"; 8990 for "取消 (N)", the window's close request or a stop; 2 when
// no card context was given; -1 when it cannot be shown.
class COLMARFConfirm : public CDialog {
public:
    static constexpr UINT kTemplateId = 208;

    COLMARFConfirm();
    ~COLMARFConfirm() override;

    void SetData(transactionForm* form);

    IfdContext* CardContext = nullptr;
    transactionForm* Form = nullptr;
    CString FromText;
    CString ToText;
    CString AmountText;

    BOOL PreTranslateMessage(MSG* message) override;
    void OnCancel() override;

protected:
    BOOL OnInitDialog() override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT ctlColor) override;

private:
    void OnBnClickedOk();

    CBrush dialogBrush_;
};
