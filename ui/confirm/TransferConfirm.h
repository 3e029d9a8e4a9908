#pragma once

#include <cstdint>
#include <string>

#include "base/CString.h"
#include "confirm/TransferCommit.h"
#include "gdi/GdiObjects.h"
#include "session/IfdContext.h"
#include "session/TransactionForm.h"
#include "toolkit/ColorStatic.h"
#include "toolkit/PictureControl.h"
#include "window/Dialog.h"

// What a transfer confirmation shows and how it names itself in its traces.
struct TransferConfirmVariant {
    UINT templateId;
    int remarkMask;    // bit 0: the remark to oneself (1051), bit 1: to the other party (1052)
    bool accountName;  // the transferee's account name in 1087
    bool phone;        // a transfer to a mobile number: payee 1083, remark edits, TransferPhone
    const char16_t* initTrace;
    const char16_t* confirmTrace;
    const char16_t* reconnectTrace;  // the name in the traces of the reconnection
};

// The confirmation of a transfer after its input dialog: the summary as noisy pictures, a
// countdown, no keyboard, and a confirm button (1019) that reconnects the card (after having it
// pulled out and put back when the PIN was typed on the screen), checks that it is the card the
// transfer began with and commits the transfer.
//
// DoModal: 0 committed (SealedResult holds the sealed message); 2 no card context, the card not
// connected or reconnected, the card prompt not shown, the window closed or a stop; 8990 button
// 1020; 9950 the countdown ran out; -1 not shown; any other value the commit's own result (not
// 8900, which keeps the dialog open). The form's amount is left as SetData found it unless the
// transfer was committed.
class CTransferConfirm : public CDialog {
public:
    explicit CTransferConfirm(const TransferConfirmVariant& variant);
    ~CTransferConfirm() override;

    // Keeps the form and builds the texts; once, before DoModal.
    void SetData(transactionForm* form);
    INT_PTR DoModal() override;

    IfdContext* CardContext = nullptr;
    transactionForm* Form = nullptr;
    int RemainingSeconds = 540;
    std::string ReaderType;
    std::string ReaderName;
    std::string CardIssuerId;
    std::string CardAccount;
    CString FromText;
    CString ToText;
    CString AmountText;
    CString RemarkSelfText;
    CString RemarkOtherText;
    CString AccountNameText;
    CString PayeeNameText;
    std::string SealedResult;
    // The commit of the confirm press; the transaction engine's unless a caller sets another.
    TransferCommit Commit = EngineTransferCommit();

    BOOL PreTranslateMessage(MSG* message) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR id) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT ctlColor) override;

    void BtnConfirm();

private:
    bool DrawPictures();
    void WriteTexts();
    bool Reconnect();
    void PrepareAmount();
    std::int32_t RunCommit();
    void End(int result);

    const TransferConfirmVariant& variant_;
    GRD_image fromPicture_;
    GRD_image toPicture_;
    GRD_image amountPicture_;
    CColorStatic countdown_;
    CColorStatic cardHint_;
    CBrush dialogBrush_;
    std::string foundAmount_;  // the form's amount as SetData found it
    bool amountConverted_ = false;
    bool ended_ = false;
};
