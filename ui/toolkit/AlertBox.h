#pragma once

#include "base/CString.h"
#include "resources/templates/Template222.h"
#include "toolkit/ColorStatic.h"
#include "window/Controls.h"
#include "window/Dialog.h"

// The anti-fraud warning (template 222): a red title over a message, and two buttons. Set the
// texts before DoModal; without setters it shows the closing anti-fraud question.
//
// DoModal: 1 (IDOK) for button 1 or Enter; 2 (IDCANCEL) for button 2, Esc or closing; -1 when it
// cannot be shown. Go on only on 1.
class AlertBox : public CDialog {
public:
    static constexpr UINT kTemplateId = template222::kId;
    static constexpr int kMessageId = template222::kMessage;
    static constexpr int kTitleId = template222::kTitle;

    AlertBox();
    ~AlertBox() override;

    void SetMessage(const CString& message) { AlertMessage = message; }
    void SetTitle(const CString& title) { AlertTitle = title; }
    void SetOkText(const CString& text) { OkCaption = text; }
    void SetCancelText(const CString& text) { CancelCaption = text; }

    CString AlertMessage;
    CString AlertTitle;
    CString OkCaption;
    CString CancelCaption;

    CColorStatic MessageStatic;
    CColorStatic TitleStatic;
    CButton OkButton;
    CButton CancelButton;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

private:
    void OnBnClickedOk();
};
