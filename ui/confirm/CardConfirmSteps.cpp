/*
 * Carries out the card work of a confirm press for the dialogs that call it. ReinsertCard prompts
 * for the card, then connects the reader and the card in that order; CheckSameCard then reads the
 * card over that connection and compares it with the values the caller saved. Both show their own
 * message boxes, but neither ends the dialog: the caller decides that from the result.
 */
#include "confirm/CardConfirmSteps.h"

#include "base/ApplicationName.h"
#include "base/DebugOutput.h"
#include "prompt/CardInOut.h"
#include "reader/FiscCard.h"
#include "reader/IfdReader.h"
#include "session/ResultCodes.h"
#include "window/Wnd.h"

namespace {

constexpr std::uint32_t kStatusOk = 0x9000;
// Counts the terminating zero, so a field has at most 63 characters of text.
constexpr std::size_t kCardFieldBytes = 64;

void Trace(std::u16string_view first, std::u16string_view who) {
    const std::u16string text = std::u16string(first) + std::u16string(who) + u"\n";
    OutputDebugStringW(text.c_str());
}

void ShowConnectionFailed(CWnd& dialog) {
    dialog.MessageBox(u"連線晶片卡失敗，請重新操作", platform::ApplicationName(),
                      MB_OK | MB_ICONWARNING);
}

// A card field as the zeroed buffer of the check holds it.
std::string Field(std::string text) {
    // Both sides of a comparison go through this cut, so a long value still matches its shortened
    // copy: 70 characters become 63, while 63 stay as they are.
    if (text.size() >= kCardFieldBytes) {
        text.resize(kCardFieldBytes - 1);
    }
    return text;
}

}  // namespace

ReinsertOutcome ReinsertCard(CWnd& dialog, IfdContext& card, int budget,
                             std::string_view readerName, std::u16string_view who) {
    const std::int32_t prompt = InnerCardInOut(card, budget);
    if (prompt == rc::kCardInOutFailed) {
        dialog.MessageBox(u"您未依指示抽拔晶片卡，請按下畫面之確認鍵，依指示重新操作",
                          platform::ApplicationName(), MB_OK | MB_ICONWARNING);
        return ReinsertOutcome::NotInTime;
    }
    // Failures other than kCardInOutFailed show no box here; the caller only gets Failed.
    if (prompt != rc::kOk) {
        return ReinsertOutcome::Failed;
    }
    OutputDebugStringW(u"CardInOut successful\n");
    const std::int32_t reader = IFD_ConnectReader(card);
    // Traced before the result is tested, so the line appears for a failed call too.
    Trace(u"after calling IFD_ConnectReader in ", who);
    if (reader != 0) {
        ShowConnectionFailed(dialog);
        return ReinsertOutcome::Failed;
    }
    const std::int32_t connected = IFD_ConnectCard(card, readerName);
    Trace(u"after calling IFD_ConnectCard in ", who);
    if (connected != 0) {
        ShowConnectionFailed(dialog);
        return ReinsertOutcome::Failed;
    }
    return ReinsertOutcome::Reconnected;
}

bool CheckSameCard(CWnd& dialog, IfdContext& card, const std::string& issuerId,
                   const std::string& account) {
    std::string cardAccount;
    std::string cardIssuer;
    const std::int32_t read = FISC_ReadIssuerAndAccount(card, cardAccount, cardIssuer);
    // The order matters: the fields are compared only after the read returned 0 with status word
    // 9000. Without those tests, empty strings left by a failed read could match empty saved
    // values.
    const bool same = read == 0 && card.lastSW == kStatusOk &&
                      Field(cardIssuer) == Field(issuerId) && Field(cardAccount) == Field(account);
    if (!same) {
        dialog.MessageBox(u"登入所使用的卡片與現行卡片不符，請插入正確的卡片", u"轉帳交易",
                          MB_OK | MB_ICONWARNING);
    }
    return same;
}
