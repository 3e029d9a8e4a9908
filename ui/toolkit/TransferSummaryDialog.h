#pragma once

#include "base/CString.h"
#include "resources/templates/Template190.h"
#include "window/Dialog.h"

// The summary of a plain transfer before the card writes it (template 190): transferring account,
// transferee account and amount in read-only edits. Button 1 is captioned "取消 (N)" and button 2
// "確定 (Y)".
//
// DoModal: kConfirmed only when "確定 (Y)" is pressed; kRefused for "取消 (N)", Enter, Esc,
// closing and a stop that ends the open dialog; IDCANCEL when a stop was requested before it
// opened; -1 when it cannot be shown. The transfer goes on only on kConfirmed.
class CATM_Trans_Dlg : public CDialog {
public:
    static constexpr UINT kTemplateId = template190::kId;
    static constexpr int kFromId = template190::kFrom;
    static constexpr int kAmountId = template190::kAmount;
    static constexpr int kToId = template190::kTo;
    static constexpr int kRefused = IDOK;     // the result of button 1, "取消 (N)"
    static constexpr int kConfirmed = IDYES;  // a value no other way of ending gives

    CATM_Trans_Dlg();
    ~CATM_Trans_Dlg() override;

    CString FromText;
    CString ToText;
    CString AmountText;

    void OnCancel() override;
    void OnClose() override;
    BOOL PreTranslateMessage(MSG* message) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void OnBnClickedOk();
    void OnBnClickedConfirm();
};
