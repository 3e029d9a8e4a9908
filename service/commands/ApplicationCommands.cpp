// The service applications: the customer's card checked, a service password chosen on a keypad
// dialog, the application confirmed, then signed by the card.
#include <array>
#include <string_view>

#include "base/DebugOutput.h"
#include "base/SecretText.h"
#include "commands/CardSession.h"
#include "commands/CommandHandlers.h"
#include "commands/TransferActivity.h"
#include "confirm/OlmarAppConfirm.h"
#include "crypto/HexText.h"
#include "protocol/ExceptionTrace.h"
#include "services/ServicePasswordDialogs.h"
#include "session/ResultCodes.h"
#include "session/TextHelpers.h"
#include "transaction/Transaction.h"

namespace {

using Operation = std::int32_t (CTransaction::*)(transactionForm&, std::string&);
using PasswordStep = std::int32_t (*)(CATMUtility&);

// What one application command is; the sequence is the same for all.
struct Application {
    // The key by which Find picks the row; it must equal the word that the command's handler
    // passes.
    std::string_view command;
    std::string_view title;  // UTF-8: the caption of the card check's boxes
    // True empties the session's form through ResetForm before the request is decrypted into it.
    bool resetsForm;
    bool bonding;     // the identity number is value 7 and the confirmation text value 8
    bool tracesText;  // the confirmation text traced, as received and in hexadecimal
    // Runs after the card check and before the confirmation; any result but 0 ends the command.
    PasswordStep choosePassword;
    std::u16string_view accountLabel;
    // The member function that Apply calls on its CTransaction once the customer has confirmed.
    Operation operation;
};

// The two overloads give ChoosePassword one way to hand over the form: dialogs that convert to
// PasswordInputDialog use this one, BondingMobileDevice its own.
void SetPasswordData(PasswordInputDialog& dialog, transactionForm* form) {
    PasswordDialogSetData(dialog, form);
}
void SetPasswordData(BondingMobileDevice& dialog, transactionForm* form) {
    dialog.SetData(form);
}

// The password dialog on the card; after 0 the password is in the form's UserDefine.
template <class Dialog>
std::int32_t ChoosePassword(CATMUtility& session) {
    Dialog dialog;
    dialog.ifd = &session.Ifd;
    SetPasswordData(dialog, &session.Form);
    const auto result = static_cast<std::int32_t>(dialog.DoModal());
    // The dialog's code goes back unchanged; Apply turns a cancel into the command's code.
    if (result != rc::kOk) {
        return result;
    }
    SecretString digits;
    PasswordDialogGetPasswordDigits(dialog, digits);
    // The password stays in the form because the confirmation and the card operation are both
    // given that form. RunApplication clears it at the end.
    session.Form.UserDefine = digits;
    return rc::kOk;
}

constexpr std::u16string_view kPostalAccountLabel = u"雲岫驛站帳號 \n\rOlmar A/C";

// The first row is also what Find falls back to, so the order of the rows matters. The two
// CardLess rows differ only in their word and title: dialog, label and operation are the same.
constexpr std::array kApplications{
    Application{"OlmarAppCert", "補發瀚岳行動憑證", false, false, false,
                &ChoosePassword<COLMARAppCert>, kPostalAccountLabel, &CTransaction::OlmarAppCert},
    Application{"CardLess_Reset", "無卡提款密碼重設", true, false, true,
                &ChoosePassword<CardLessApply>, kPostalAccountLabel, &CTransaction::CardLess},
    Application{"CardLess_Apply", "無卡提款服務申請", true, false, true,
                &ChoosePassword<CardLessApply>, kPostalAccountLabel, &CTransaction::CardLess},
    Application{"BondingDevice_Apply", "申請設備綁定密碼", true, true, false,
                &ChoosePassword<BondingMobileDevice>, u"晶片金融卡卡號",
                &CTransaction::BondingDevice},
};

const Application& Find(std::string_view command) {
    for (const Application& application : kApplications) {
        if (application.command == command) {
            return application;
        }
    }
    // Reached only by a word without a row. The handlers below all pass words from the table; a
    // new handler needs its row first, or it would run as the first application.
    return kApplications.front();
}

// A dialog's cancel is the command's.
std::int32_t DialogResult(std::int32_t result) {
    return result == rc::kDialogCancelled ? rc::kCancelled : result;
}

std::int32_t Decrypt(CATMUtility& session, const Application& application,
                     const CommandValues& values) {
    // Bonding hands over seven pieces, the last being the identity number; the other applications
    // hand over six. The confirmation text follows them and is not part of the decryption.
    if (application.bonding) {
        const RequestRecord::BondingPieces pieces{values[0], values[1], values[2], values[3],
                                                  values[4], values[5], values[6]};
        return session.Request.DecryptBonding(pieces, session.Form);
    }
    const RequestRecord::ApplicationPieces pieces{values[0], values[1], values[2],
                                                  values[3], values[4], values[5]};
    return session.Request.DecryptApplication(pieces, session.Form);
}

void TraceConfirmationText(const std::string& text) {
    OutputDebugStringA("message title is :\n");
    OutputDebugStringA(text.c_str());
    OutputDebugStringA(BytesToHex(text).c_str());
}

// Runs the steps in order and returns at the first that fails: decryption, card check, password,
// confirmation, card operation. It leaves the card, the reader and the secrets in the form to
// RunApplication, so it must not be called on its own.
std::int32_t Apply(CATMUtility& session, const Application& application,
                   const CommandValues& values, std::string& output) {
    const std::size_t textIndex = application.bonding ? 7 : 6;
    // Guards the indexing here and in Decrypt, which does no check of its own. Bonding has the
    // text at index 7 and needs 8 values: with 7 values, 7 <= 7 is true and the command is refused
    // before the form is touched.
    if (values.size() <= textIndex) {
        return rc::kIncorrectParameters;
    }
    transactionForm& form = session.Form;
    if (application.resetsForm) {
        transfer_activity::ResetForm(session);
    }
    const std::int32_t decrypted = Decrypt(session, application, values);
    if (decrypted != rc::kOk) {
        return decrypted;
    }
    // The order matters: TAC_ID must be saved in TXCode before P_CODE overwrites it. With TAC_ID
    // "A" and P_CODE "B", the form ends with TXCode "A" and TAC_ID "B".
    form.TXCode = form.TAC_ID;
    form.TAC_ID = form.P_CODE;
    DumpTransactionForm(form);
    const std::string text(values[textIndex].view());
    if (application.tracesText) {
        TraceConfirmationText(text);
    }

    TextList accounts;
    // The card check comes before the password dialog, so a customer without a usable card is not
    // asked to choose a password.
    const std::int32_t checked =
        commands::OpenCardSession(session, Utf8ToBig5(application.title), accounts);
    if (checked != rc::kOk) {
        return checked;
    }
    const std::int32_t chosen = application.choosePassword(session);
    if (chosen != rc::kOk) {
        return DialogResult(chosen);
    }

    COLMARAppConfirm confirm;
    // The dialog gets pointers to the session's card context and form and not copies of its own,
    // so both must stay in place until DoModal returns.
    confirm.CardContext = &session.Ifd;
    confirm.SetData(&form);
    confirm.ActivityText = Utf8ToCString(text);
    confirm.AccountLabelText = CString(application.accountLabel);
    const auto confirmed = static_cast<std::int32_t>(confirm.DoModal());
    if (confirmed != rc::kOk) {
        return DialogResult(confirmed);
    }

    CTransaction transaction(&session.Ifd);
    // The parentheses are needed: .* binds more weakly than a call.
    return (transaction.*application.operation)(form, output);
}

// The whole command: whatever the result, the card disconnected with a reset, the reader
// released, and no password or PIN left in the form.
std::int32_t RunApplication(CATMUtility& session, std::string_view command,
                            const CommandValues& values, std::string& output) {
    const Application& application = Find(command);
    std::int32_t result = rc::kException;
    try {
        result = Apply(session, application, values, output);
    } catch (...) {
        // Has to be called inside the catch block, where the exception is still the current one.
        TraceCurrentException(command);
        result = rc::kException;
    }
    // Disposition 1 resets the card. The card goes before the reader it sits in, and both results
    // are ignored so that the command's own result is returned. Both calls turn their exceptions
    // into codes, so the clearing below is still reached.
    commands::DisConnectCard(session, 1);
    commands::DisConnectReader(session);
    session.Form.UserDefine.clear();
    session.Form.PIN.clear();
    return result;
}

}  // namespace

namespace commands {

// Needs at least seven values: six for the decryption and the confirmation text.
std::int32_t OlmarAppCert(CATMUtility& session, const CommandValues& values, std::string& output) {
    return RunApplication(session, "OlmarAppCert", values, output);
}

std::int32_t CardLess_Reset(CATMUtility& session, const CommandValues& values,
                            std::string& output) {
    return RunApplication(session, "CardLess_Reset", values, output);
}

std::int32_t CardLess_Apply(CATMUtility& session, const CommandValues& values,
                            std::string& output) {
    return RunApplication(session, "CardLess_Apply", values, output);
}

// Needs at least eight values, one more than the other applications, because of the identity
// number.
std::int32_t BondingDevice_Apply(CATMUtility& session, const CommandValues& values,
                                 std::string& output) {
    return RunApplication(session, "BondingDevice_Apply", values, output);
}

}  // namespace commands
