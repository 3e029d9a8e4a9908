/*
 * Opens the card for a command and makes sure it is the one the request names. OpenCardSession
 * connects the reader, then the card, reads the accounts, the primary account and the issuer id,
 * and compares the last two with the named card. The first failing step ends the sequence with its
 * code. No early return disconnects anything, so the caller must close the card after a failure as
 * well.
 */
#include "commands/CardSession.h"

#include "base/Clock.h"
#include "base/MessageBox.h"
#include "commands/CommandHandlers.h"
#include "protocol/ExceptionTrace.h"
#include "reader/FiscCard.h"
#include "session/ResultCodes.h"
#include "session/TextHelpers.h"

namespace {

constexpr const char* kReaderFailed = "讀卡機連線失敗，請確認讀卡機是否已安裝妥當!";
constexpr const char* kCardFailed = "晶片卡連線失敗，請檢查晶片卡是否已依正確方向插入讀卡機!";
constexpr const char* kOtherCard = "登入所使用的卡片與現行卡片不符，請插入正確的卡片。";
constexpr std::uint32_t kPauseAfterReaderMs = 100;

// The two texts differ in encoding: the message is UTF-8, the caption code page 950. Swapping them
// would garble the box.
void Warn(const char* text, const std::string& caption) {
    MessageBox(CString::FromUtf8(text), Big5ToCString(caption), MB_OK | MB_ICONWARNING);
}

}  // namespace

namespace commands {

const std::string& TransferCaption() {
    // Converted once, on the first call; the returned reference stays valid afterwards.
    static const std::string caption = Utf8ToBig5("轉帳交易");
    return caption;
}

NamedCard NamedBy(const transactionForm& form) {
    return {form.IssuerId, form.OutAccount};
}

std::int32_t OpenCardSession(CATMUtility& session, const std::string& caption,
                             const NamedCard& named, TextList& accounts,
                             std::vector<int>* records) {
    if (ConnectReader(session) != rc::kOk) {
        Warn(kReaderFailed, TransferCaption());
        return rc::kCancelled;
    }
    Sleep(kPauseAfterReaderMs);
    if (ConnectCard(session, session.Form.readerName) != rc::kOk) {
        Warn(kCardFailed, TransferCaption());
        return rc::kCancelled;
    }
    if (const std::int32_t listed = CardAccountsChecked(session, caption, accounts, records);
        listed != rc::kOk) {
        return listed;
    }
    if (const std::int32_t account = IssuerAccount(session); account != rc::kOk) {
        return account;
    }
    std::string cardIssuer;
    if (const std::int32_t issuer = IssuerId(session, cardIssuer); issuer != rc::kOk) {
        return issuer;
    }
    // Both parts must match: the right issuer with another account still gives kOtherCard.
    if (named.issuerId != cardIssuer || named.account != session.PrimaryAccount) {
        Warn(kOtherCard, caption);
        return rc::kOtherCard;
    }
    return rc::kOk;
}

std::int32_t OpenCardSession(CATMUtility& session, const std::string& caption, TextList& accounts,
                             std::vector<int>* records) {
    // The form's IssuerId and OutAccount must be filled before this call.
    return OpenCardSession(session, caption, NamedBy(session.Form), accounts, records);
}

std::int32_t ReloadCardAccounts1002(CATMUtility& session) {
    TextList entries;
    try {
        const std::int32_t result = FISC_ListRecords1002(session.Ifd, entries);
        // An error code also replaces the old list, so entries of an earlier read do not remain.
        session.AgreedAccounts = std::move(entries);
        return result;
    } catch (...) {
        TraceCurrentException("ReloadCardAccounts1002");
        session.AgreedAccounts = std::move(entries);
        return rc::kException;
    }
}

}  // namespace commands
