#pragma once

#include <string>

#include "base/CString.h"
#include "gdi/GdiObjects.h"
#include "session/IfdContext.h"
#include "session/TransactionForm.h"
#include "toolkit/ColorStatic.h"
#include "toolkit/PictureControl.h"
#include "window/Dialog.h"

// The confirmation of an application for a service (template 207): the postal account as a
// picture, the service's name, a countdown of 540 seconds from its opening and no keyboard. Its
// confirm button (1019) resets the card connection (after having the card pulled out and put
// back when the PIN was typed on the screen) and checks that the card is the one the
// application began with.
//
// DoModal: 0 confirmed; 2 no card context, the connection not reset or not re-established, the
// card prompt not shown, the window closed or a stop; 8990 button 1020; 9950 the countdown ran
// out; -1 not shown.
class COLMARAppConfirm : public CDialog {
public:
    static constexpr UINT kTemplateId = 207;

    COLMARAppConfirm();
    ~COLMARAppConfirm() override;

    void SetData(transactionForm* form);

    IfdContext* CardContext = nullptr;
    transactionForm* Form = nullptr;
    int RemainingSeconds = 0;  // set to 540 when the dialog opens
    std::string ReaderType;
    std::string ReaderName;
    std::string CardIssuerId;
    std::string CardAccount;
    CString AccountText;
    CString ActivityText;
    CString AccountLabelText;

    BOOL PreTranslateMessage(MSG* message) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR id) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT ctlColor) override;

private:
    void OnBnClickedBtnConfirm();
    void End(int result);

    GRD_image accountPicture_;
    CColorStatic countdown_;
    CColorStatic cardHint_;
    CBrush dialogBrush_;
    bool ended_ = false;
};
