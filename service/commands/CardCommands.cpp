// The card-control commands: the page drives the reader and the card step by step.
#include <cstdio>
#include <exception>

#include "base/DebugOutput.h"
#include "base/MessageBox.h"
#include "commands/CommandHandlers.h"
#include "crypto/CryptUtil.h"
#include "prompt/CardInOut.h"
#include "protocol/ExceptionTrace.h"
#include "protocol/ReplyText.h"
#include "reader/FiscCard.h"
#include "reader/IfdReader.h"
#include "session/ATMUtility.h"
#include "session/ResultCodes.h"
#include "session/TextHelpers.h"

namespace {

// A reader name the page hands over is held in 128 bytes: at most 127 of code page 950 text.
constexpr std::size_t kMaxReaderNameBytes = 127;
// Polls the customer has to pull the card out and insert it again.
constexpr int kCardInOutPolls = 600;

// Runs the body of the handler of a command; an exception is traced and becomes 99.
template <typename Body>
std::int32_t Guarded(std::string_view command, Body body) {
    // Bodies are lambdas without a stated return type, so all returns within one body must have
    // the same type, std::int32_t here.
    try {
        return body();
    } catch (...) {
        TraceCurrentException(command);
        return rc::kException;
    }
}

// Any number other than 0, 1 and 2 ejects, negative ones included: both 3 and -1 give Eject.
CardDisposition ToDisposition(std::int16_t disposition) {
    switch (disposition) {
        case 0:
            return CardDisposition::Leave;
        case 1:
            return CardDisposition::Reset;
        case 2:
            return CardDisposition::Unpower;
        default:
            return CardDisposition::Eject;
    }
}

// The result of a command that answers the card's status word: the reader's code when the
// exchange failed, else that of the status word.
std::int32_t StatusResult(std::int32_t transmit, std::uint32_t sw) {
    // The reader's code has to be looked at first: after a failed exchange the status word may be
    // left at its starting value and says nothing about the card.
    return transmit != rc::kOk ? transmit : rc::CardStatusResult(sw);
}

// Records a failed PIN check or change in MessageText and the debug output (no PIN in it).
void ReportPinFailure(std::array<char, CATMUtility::kTextSize>& messageText, const char* format,
                      std::int32_t result) {
    // The whole buffer is zeroed first so that nothing of a longer earlier message remains. The
    // format must hold exactly one %d: the result 5 gives "Verify PIN failed, return code is [5]".
    messageText.fill('\0');
    std::snprintf(messageText.data(), messageText.size(), format, result);
    OutputDebugStringA(messageText.data());
}

// The card's accounts, and the record of each when asked.
std::int32_t ListCardAccounts(CATMUtility& session, TextList& accounts, std::vector<int>* records) {
    // Both lists are emptied before the card is read, so a failure can't leave the accounts of an
    // earlier card. Records may be null when the caller doesn't want them.
    accounts.clear();
    if (records != nullptr) {
        records->clear();
    }
    const std::int32_t result = FISC_ListAccounts(session.Ifd, accounts, records);
    // No account and a last record without a usable answer: the card's answer was malformed.
    if (result == rc::kOk && accounts.empty() && session.Ifd.lastSW == 0) {
        // With a status word other than 0 the empty list is passed on as a success: the card
        // answered but holds no account.
        return rc::kMalformedCardAnswer;
    }
    return result;
}

}  // namespace

namespace commands {

std::int32_t ConnectReader(CATMUtility& session) {
    return Guarded("ConnectReader", [&] { return IFD_ConnectReader(session.Ifd); });
}

std::int32_t DisConnectReader(CATMUtility& session) {
    return Guarded("DisConnectReader", [&] {
        // The command answers 0 whatever state the reader was in; only an exception changes that.
        IFD_DisConnectReader(session.Ifd);
        return rc::kOk;
    });
}

std::int32_t ListReaders(CATMUtility& session, const std::string& challenge, std::string& answer,
                         TextList& readers) {
    return Guarded("ListReaders", [&] {
        // The challenge comes before the readers: if it gives no answer, the error text is
        // recorded, the readers aren't listed and the caller's list is left as it was. Once
        // answered, the answer stays set even when the listing fails.
        answer = CCryptUtil().challengeAES(challenge);
        if (answer.empty()) {
            FormatLastError(session, "Decrypt challenge data failed");
            return rc::kChallengeNotDecrypted;
        }
        return IFD_ListReaders(session.Ifd, readers);
    });
}

std::int32_t CheckCardInsert(CATMUtility& session, const std::string& readerName, int& state) {
    return Guarded("CheckCardInsert", [&] {
        // The length is counted in bytes and not in characters: 127 bytes pass, 128 are refused as
        // an unknown reader without a call to the reader.
        if (readerName.size() > kMaxReaderNameBytes) {
            return platform::pcsc::kUnknownReader;
        }
        return IFD_CheckCardInsert(session.Ifd, readerName, state);
    });
}

std::int32_t ReConnectCard(CATMUtility& session, const std::string& readerName,
                           std::int16_t initialization) {
    return Guarded("ReConnectCard", [&] {
        if (readerName.size() > kMaxReaderNameBytes) {
            return platform::pcsc::kUnknownReader;
        }
        // IFD_ReConnectCard takes a pointer, so the name is copied into a local that lives through
        // the call. An empty name is passed as null, which means that no reader is named.
        std::string name = readerName;
        return IFD_ReConnectCard(session.Ifd, initialization, name.empty() ? nullptr : &name);
    });
}

std::int32_t ConnectCard(CATMUtility& session, const std::string& readerName) {
    return Guarded("ConnectCard", [&] { return IFD_ConnectCard(session.Ifd, readerName); });
}

std::int32_t DisConnectCard(CATMUtility& session, std::int16_t disposition) {
    return Guarded("DisConnectCard", [&] {
        IFD_DisConnectCard(session.Ifd, ToDisposition(disposition));
        return rc::kOk;
    });
}

std::int32_t CheckCardInOut(CATMUtility& session, const std::string& readerName) {
    return Guarded("CheckCardInOut", [&] {
        const std::int32_t reset = IFD_ResetConnection(session.Ifd, readerName);
        // The wait for the card to be pulled and inserted starts only after the connection was
        // reset; a failed reset is returned at once.
        return reset != rc::kOk ? reset : InnerCardInOut(session.Ifd, kCardInOutPolls);
    });
}

std::int32_t VerifyPIN(CATMUtility& session, const std::string& pin) {
    return Guarded("VerifyPIN", [&] {
        // An empty PIN, or the literal text "null", is a request to forget: both stored PINs are
        // cleared and 0 is returned without a call to the card, so this 0 doesn't mean that a PIN
        // was verified.
        if (pin.empty() || pin == "null") {
            session.CachedPinBlock.clear();
            session.Form.PIN.clear();
            return rc::kOk;
        }
        std::uint32_t sw = 0;
        const std::int32_t transmit = IFD_VerifyPIN(session.Ifd, pin, sw);
        const std::int32_t result = StatusResult(transmit, sw);
        // Cleared before the result is tested, so a refused PIN also removes the one cached
        // earlier. After this call the cache holds either the PIN just accepted or nothing.
        session.CachedPinBlock.clear();
        if (result == rc::kOk) {
            session.CachedPinBlock = pin;
            return rc::kOk;
        }
        ReportPinFailure(session.MessageText, "Verify PIN failed, return code is [%d]", result);
        return result;
    });
}

std::int32_t ChangePassword(CATMUtility& session, const std::string& newPin) {
    return Guarded("ChangePassword", [&] {
        OutputDebugStringW(u"In CATMUtility::ChangePassword\n");
        std::uint32_t sw = 0;
        // Only the new PIN is handed over here. The status word starts at 0 and is judged by
        // StatusResult together with the reader's code, as in VerifyPIN.
        const std::int32_t transmit = IFD_ChangePIN(session.Ifd, newPin, sw);
        const std::int32_t result = StatusResult(transmit, sw);
        // A failed change drops the cached PIN as well, so a PIN that may no longer match the card
        // isn't kept.
        session.CachedPinBlock.clear();
        if (result == rc::kOk) {
            session.CachedPinBlock = newPin;
            return rc::kOk;
        }
        ReportPinFailure(session.MessageText, "Change PIN failed, return code is [%d]", result);
        return result;
    });
}

std::int32_t IssuerId(CATMUtility& session, std::string& issuerId) {
    return Guarded("IssuerId", [&] {
        // The caller's text is emptied first and the record is read into a local, so a failure
        // leaves the output empty and the form's IssuerId unchanged.
        issuerId.clear();
        std::string issuer;
        const std::int32_t read = FISC_ReadIssuerRecord(session.Ifd, issuer);
        // The status word is the one the read left in the session's card context, so it must be
        // judged before another exchange replaces it.
        const std::int32_t result = StatusResult(read, session.Ifd.lastSW);
        if (result != rc::kOk) {
            return result;
        }
        issuerId = issuer;
        session.Form.IssuerId = issuer;
        return rc::kOk;
    });
}

std::int32_t IssuerAccount(CATMUtility& session) {
    return Guarded("IssuerAccount", [&] {
        std::string account;
        const std::int32_t read = FISC_ReadPrimaryAccount(session.Ifd, account);
        const std::int32_t result = StatusResult(read, session.Ifd.lastSW);
        if (result != rc::kOk) {
            return result;
        }
        // The account has no output parameter: callers find it in the session and in the form.
        // Both are set together and only on success, so after a failure they still hold the
        // earlier account.
        session.PrimaryAccount = account;
        session.Form.IssuerAccount = account;
        return rc::kOk;
    });
}

std::int32_t CardAccounts(CATMUtility& session, TextList& accounts) {
    // No message box here: an empty list comes back with 0, and the caller has to check for it.
    return Guarded("CardAccounts", [&] { return ListCardAccounts(session, accounts, nullptr); });
}

std::int32_t CardAccountsChecked(CATMUtility& session, const std::string& title, TextList& accounts,
                                 std::vector<int>* records) {
    return Guarded("CardAccountsChecked", [&] {
        const std::int32_t result = ListCardAccounts(session, accounts, records);
        // Stays null when the accounts are usable. A failed read and an empty list get different
        // messages but end in the same code, so the detailed result of the read is lost to the
        // caller.
        const char* problem = nullptr;
        if (result != rc::kOk) {
            problem = "卡片資料讀取錯誤，請檢查讀卡機與晶片卡是否有問題。";
        } else if (accounts.empty()) {
            problem = "卡片中無任何帳號資料!。";
        }
        if (problem == nullptr) {
            return rc::kOk;
        }
        // The two texts need different conversions: the message is a UTF-8 literal of this source,
        // while the title arrives in Big5. The box is modal, so the command doesn't return until
        // the customer closes it.
        MessageBox(CString::FromUtf8(problem), Big5ToCString(title), MB_OK | MB_ICONWARNING);
        return rc::kAccountListUnreadable;
    });
}

}  // namespace commands
