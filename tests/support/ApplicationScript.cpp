/*
 * Builds encrypted application requests and plays the customer who answers their dialog. Both work
 * from a row of the command table: Request takes its command and whether a customer id is sent,
 * TypePassword its password and the picture to click. Typing reads the live dialog for the keypad
 * layout and the verification code.
 */
#include "support/ApplicationScript.h"

#include <string_view>

#include "resources/templates/PasswordInputIds.h"
#include "services/PasswordInputDialog.h"
#include "support/DevelopmentPeer.h"
#include "support/LiveDialog.h"

namespace application_script {

namespace {

constexpr const char* kTerminalBlock =
    "ATM000428765432100000001"
    "20240102030405";

void Press(platform::ScriptedWindow& window, const PasswordInputDialog& dialog,
           std::string_view digits) {
    for (const char digit : digits) {
        for (int k = 0; k < CVKB::kPositions; ++k) {
            // Looks each digit up in the layout on show: if position 3 shows '7', typing 7 clicks
            // kFirstKey + 3.
            if (dialog.keypad.shown[std::size_t(k)] == digit) {
                window.Click(transfer_input::kFirstKey + k);
            }
        }
    }
}

}  // namespace

std::string Request(const Row& row, const RequestValues& values) {
    const BankPeer& peer = DevelopmentPeer();
    // Only the IV field can be overridden; the values stay encrypted under kRequestIv, so a test
    // can send an IV that does not match them.
    const std::string iv =
        values.ivParameter.empty() ? peer.EncryptIvParameter(kRequestIv) : values.ivParameter;
    std::string request = std::string(row.command) + "||" + iv;
    const auto add = [&](const std::string& value) {
        request += "||" + peer.EncryptValue(kRequestIv, value);
    };
    add(values.readerType + values.issuerId + values.account + values.readerName);
    add("S0001");
    add(kTerminalBlock);
    add(values.pCode);
    add(values.tacId);
    if (row.bonding) {
        add(values.customerId);
    }
    return request + "||" + values.text;
}

void TypePassword(platform::ScriptedWindow& window, const Row& row, const std::string& pin) {
    const auto& dialog = LiveDialog<PasswordInputDialog>(window);
    Press(window, dialog, row.password);
    // Moves the input to the second password field, so the same digits are typed again as the
    // confirmation.
    window.Click(row.confirmPicture);
    Press(window, dialog, row.password);
    if (!pin.empty()) {
        window.Click(transfer_input::kPinDisplay);
        Press(window, dialog, pin);
    }
    window.Click(transfer_input::kVerifyCodeEdit);
    Press(window, dialog, dialog.verifyCodeImage.VerifyCode.ToUtf8());
    window.Click(transfer_input::kConfirm);
}

}  // namespace application_script
