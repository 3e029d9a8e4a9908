// The frequent transferee accounts: the page's list edited in the list dialog, or one account it
// proposes in the editor; the result sealed for the bank host. No card is used.
#include <cstdlib>
#include <string_view>

#include "base/DebugOutput.h"
#include "commands/CommandHandlers.h"
#include "commands/TransferActivity.h"
#include "crypto/CryptUtil.h"
#include "protocol/ExceptionTrace.h"
#include "services/FrequentAccountEditor.h"
#include "services/FrequentAccountList.h"
#include "services/FrequentAccountTexts.h"
#include "session/ResultCodes.h"
#include "session/TextHelpers.h"

namespace {

constexpr std::size_t kBankCodeLength = 3;
constexpr std::size_t kMaxAccountLength = 16;

// Request values 2 (the IV), 1 (the bank-list updates), 3 (the list or entry), 4 (the maximum).
std::int32_t Decrypt(CATMUtility& session, const CommandValues& values) {
    if (values.size() < 4) {
        return rc::kIncorrectParameters;
    }
    const RequestRecord::AccountListPieces pieces{values[1], values[0], values[2], values[3]};
    return session.Request.DecryptAccountList(pieces);
}

// BankListUpdates and BankListText for the dialog; true when there are updates to hand it.
bool TakeBankLists(CATMUtility& session) {
    session.BankListUpdates = session.Request.BankUpdates;
    session.LoadBankList();
    return !session.BankListUpdates.empty();
}

// A dialog's cancel is the command's.
std::int32_t DialogResult(INT_PTR result) {
    return result == rc::kDialogCancelled ? rc::kCancelled : static_cast<std::int32_t>(result);
}

// The text sealed for the bank host into the output; 99, with nothing in it, when it cannot be.
std::int32_t Seal(const std::string& text, std::string& output) {
    std::string sealed = CCryptUtil().EncryptEnvelope(text);
    if (sealed.empty()) {
        return rc::kException;
    }
    output = std::move(sealed);
    return rc::kOk;
}

bool IsDigits(std::string_view text) {
    return text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool IsNullEmail(const CString& email) {
    return EqualsIgnoreCase(email.ToUtf8(), "null#");
}

std::int32_t EditList(CATMUtility& session, const CommandValues& values, std::string& output) {
    CCommACCTSet dialog;
    const std::int32_t decrypted = Decrypt(session, values);
    if (decrypted != rc::kOk) {
        return decrypted;
    }
    const TextList entries = session.Request.CommonList;
    if (TakeBankLists(session)) {
        dialog.SetBankUpdates(session.BankListUpdates);
        dialog.hasBankUpdates = 1;
    } else {
        dialog.hasBankUpdates = 0;
    }
    dialog.SetEntriesAndLimit(entries, session.Request.MaxCount);
    dialog.bankListText = session.BankListText;
    const INT_PTR result = dialog.DoModal();
    if (result != rc::kOk) {
        return DialogResult(result);
    }
    const std::int32_t sealed = Seal(CStringToBig5(dialog.resultText), output);
    if (sealed == rc::kOk) {
        OutputDebugStringA(output.c_str());
    }
    return sealed;
}

// The bank code and account of a proposed entry: 3 digits and 1 to 16 digits, else none.
bool CheckedAccount(const AccountEntryColumns& entry) {
    const std::string bank = CStringToBig5(entry.bank);
    const std::string account = CStringToBig5(entry.account);
    if (bank.size() != kBankCodeLength || !IsDigits(bank)) {
        OutputDebugStringA("CommACCT_Add: the entry's bank code is not 3 digits\n");
        return false;
    }
    if (account.empty() || account.size() > kMaxAccountLength || !IsDigits(account)) {
        OutputDebugStringA("CommACCT_Add: the entry's account is not 1 to 16 digits\n");
        return false;
    }
    return true;
}

std::string RecordText(const CCommACCTMDFY& editor) {
    return CStringToBig5(FrequentAccountRecordText(editor.bankCode, editor.GetAccountDigits(),
                                                   editor.comment, editor.email));
}

std::int32_t AddAccount(CATMUtility& session, const CommandValues& values, std::string& output) {
    transfer_activity::ResetForm(session);
    CCommACCTMDFY editor;
    const std::int32_t decrypted = Decrypt(session, values);
    if (decrypted != rc::kOk) {
        return decrypted;
    }
    const std::string entryText = session.Request.AccountListText;
    if (TakeBankLists(session)) {
        editor.SetBankUpdates(session.BankListUpdates);
        editor.hasBankUpdates = 1;
    } else {
        editor.hasBankUpdates = 0;
    }
    editor.bankListText = session.BankListText;
    if (entryText.empty()) {
        OutputDebugStringA("CommACCT_Add: no entry\n");
        return rc::kException;
    }
    const AccountEntryColumns entry = EntryColumns(Big5ToCString(entryText));
    if (!CheckedAccount(entry)) {
        return rc::kException;
    }
    editor.bankCode = entry.bank;
    editor.SetAccountDigits(entry.account);
    editor.comment = entry.comment;
    editor.email = IsNullEmail(entry.email) ? CString() : entry.email;
    editor.bankNumber = std::atoi(CStringToBig5(entry.bank).c_str());
    editor.addFromPage = 1;
    const INT_PTR result = editor.DoModal();
    if (result != rc::kOk) {
        return DialogResult(result);
    }
    return Seal(RecordText(editor), output);
}

// The whole command: an exception is 99; whatever the result, the card is disconnected with a
// reset and the reader released.
template <typename Body>
std::int32_t Closing(CATMUtility& session, std::string_view command, Body body) {
    std::int32_t result = rc::kException;
    try {
        result = body();
    } catch (...) {
        TraceCurrentException(command);
        result = rc::kException;
    }
    commands::DisConnectCard(session, 1);
    commands::DisConnectReader(session);
    return result;
}

}  // namespace

namespace commands {

std::int32_t CommACCT_Set(CATMUtility& session, const CommandValues& values, std::string& output) {
    return Closing(session, "CommACCT_Set", [&] { return EditList(session, values, output); });
}

std::int32_t CommACCT_Add(CATMUtility& session, const CommandValues& values, std::string& output) {
    return Closing(session, "CommACCT_Add", [&] { return AddAccount(session, values, output); });
}

}  // namespace commands
