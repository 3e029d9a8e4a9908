// The steps of the operations that work the reader themselves: refresh, re-insert, restart.
#include "base/MessageBox.h"
#include "prompt/CardInOut.h"
#include "reader/IfdReader.h"
#include "session/ResultCodes.h"
#include "transaction/Transaction.h"

namespace {

constexpr int kCardPromptPolls = 600;
constexpr const char16_t* kCaption = u"瀚岳儲匯Vextal";
constexpr const char16_t* kReaderFailed = u"讀卡機連線失敗，請確認讀卡機是否已安裝妥當!";
constexpr const char16_t* kCardNotReinserted =
    u"您未依指示抽拔晶片卡，請按下畫面之確認鍵，依指示重新操作";

}  // namespace

// The customer has already seen the message when kCancelled is returned, so a caller needs no
// second one.
std::int32_t CTransaction::RefreshReader() {
    if (IFD_ResetConnection(*ifd) == 0) {
        return 0;
    }
    MessageBox(kReaderFailed, kCaption, MB_OK | MB_ICONWARNING);
    return rc::kCancelled;
}

std::int32_t CTransaction::PromptCardInOut() {
    const std::int32_t result = InnerCardInOut(*ifd, kCardPromptPolls);
    // Only this result brings up the message; other non-zero results also end as kCancelled, but
    // silently.
    if (result == RC_CARDINOUT_FAILED) {
        MessageBox(kCardNotReinserted, kCaption, MB_OK | MB_ICONWARNING);
    }
    return result == 0 ? 0 : rc::kCancelled;
}

void CTransaction::RestartConnection() {
    IFD_DisConnectCard(*ifd, CardDisposition::Reset);
    IFD_ConnectReader(*ifd);
}

// A missing PIN is tested first and outweighs prompt: the reader is then refreshed without asking
// for the card to be moved. With a PIN, prompt chooses between re-inserting the card and
// restarting the connection.
std::int32_t CTransaction::ReachFidoCard(const transactionForm& form, bool prompt) {
    if (!IsPinGiven(form.PIN)) {
        return RefreshReader();
    }
    if (prompt) {
        return PromptCardInOut();
    }
    RestartConnection();
    return 0;
}

std::int32_t CTransaction::CheckSameCard(const transactionForm& form) {
    // The card is read into a local identity so that the form keeps the issuer values it is
    // compared with.
    CardIdentity card;
    card.OutAccount = form.OutAccount;
    const std::int32_t read = ReadCardData(card, form.AccountIndex);
    if (read != 0) {
        return read;
    }
    const bool same = card.IssuerId == form.IssuerId && card.IssuerAccount == form.IssuerAccount;
    return same ? 0 : rc::kOtherCard;
}
