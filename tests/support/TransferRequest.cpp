/*
 * Builds a transfer command as the page would send it: the command name, then nine values and an
 * optional tenth, joined by "||". Text asks Value for each position, and most are encrypted under
 * the request's iv.
 */
#include "support/TransferRequest.h"

#include "support/DevelopmentPeer.h"

namespace {

bool IsPhone(const TransferRequest& request) {
    return request.command == "TransferPhone";
}

}  // namespace

std::string TransferRequest::Value(int number) const {
    const BankPeer& peer = DevelopmentPeer();
    const auto encrypted = [&](const std::string& text) { return peer.EncryptValue(iv, text); };
    // The literal text "null" is sent in clear; other text is encrypted.
    const auto listed = [&](const std::string& text) {
        return text == "null" ? text : encrypted(text);
    };
    switch (number) {
        case 1:
            return encrypted(bankUpdates);
        case 2:
            return encrypted(readerType + issuerId + account + readerName);
        case 3:
            return encrypted(sessionId);
        case 4:
            return encrypted(terminal);
        case 5:
            return encrypted(pCode);
        case 6:
            return peer.EncryptIvParameter(iv);
        // From here the order depends on the command: TransferPhone sends limits, mobileBlock,
        // preferential; others send agreed, common, limits.
        case 7:
            return listed(IsPhone(*this) ? limits : agreed);
        case 8:
            return IsPhone(*this) ? encrypted(mobileBlock) : listed(common);
        default:
            return IsPhone(*this) ? listed(preferential) : listed(limits);
    }
}

std::string TransferRequest::Text() const {
    std::string text = command;
    for (int number = 1; number <= 9; ++number) {
        text += "||" + Value(number);
    }
    // The tenth value is appended unencrypted, and only when set.
    if (fraudWatch) {
        text += "||" + *fraudWatch;
    }
    return text;
}
