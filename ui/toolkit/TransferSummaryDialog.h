#pragma once

#include "base/CString.h"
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
    static constexpr UINT kTemplateId = 190;
    static constexpr int kFromId = 1016;
    static constexpr int kAmountId = 1017;
    static constexpr int kToId = 1018;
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
