/*
 * Checks a sealed message against the card simulator's log. ExpectSealedByTheCard opens the
 * envelope with the development peer, takes the serial number and TAC from the log through
 * WriteOf, and compares them with the elements Element finds in the opened text. The PIN helpers
 * stand apart: one opens a sealed block, the other computes the block to expect, both as
 * hexadecimal text.
 */
#include "support/SealedMessage.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "support/DevelopmentPeer.h"
#include "support/HexBytes.h"

namespace {

// Each pair of digits becomes one character, so "3132" gives "12"; an odd last digit is dropped.
std::string Ascii(const std::string& hex) {
    std::string text;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        text += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return text;
}

}  // namespace

std::string Element(const std::string& text, const std::string& name) {
    const std::string open = "<" + name + ">";
    const std::size_t start = text.find(open);
    if (start == std::string::npos) {
        return "(no " + name + ")";
    }
    const std::size_t end = text.find("</" + name + ">", start);
    return text.substr(start + open.size(), end - start - open.size());
}

CardWrite WriteOf(const std::vector<std::string>& log) {
    CardWrite write;
    // A write counts only when the very next log line is an answer, so a command that ends the log
    // is not counted.
    for (std::size_t i = 0; i + 1 < log.size(); ++i) {
        if (log[i].rfind("> 00E2", 0) != 0 || log[i + 1].rfind("< ", 0) != 0) {
            continue;
        }
        ++write.writes;
        const std::string answer = log[i + 1].substr(2);
        // A short answer still counts as a write, but leaves the serial number and TAC of any
        // earlier one in place.
        if (answer.size() < 26) {
            continue;
        }
        write.snum = Ascii(answer.substr(2, 16));
        // The TAC's length comes as two bytes of one hexadecimal digit each.
        const int length = std::stoi(answer.substr(18, 2), nullptr, 16) * 16 +
                           std::stoi(answer.substr(20, 2), nullptr, 16);
        // Two hexadecimal digits stand for each byte: length bytes "00" and "08" give 8, so 16
        // digits are taken from position 22.
        write.tac = answer.substr(22, std::size_t(length) * 2);
    }
    return write;
}

std::string ExpectSealedByTheCard(const std::string& sealed, const std::vector<std::string>& log) {
    const auto envelope = DevelopmentPeer().OpenEnvelope(sealed);
    EXPECT_TRUE(envelope.has_value()) << "not sealed for the development key: " << sealed;
    // EXPECT_TRUE lets the test go on after a failure, so this return keeps the empty envelope
    // from being dereferenced below.
    if (!envelope) {
        return {};
    }
    EXPECT_TRUE(envelope->macRight) << envelope->text;
    const CardWrite write = WriteOf(log);
    EXPECT_EQ(write.writes, 1);
    EXPECT_EQ(Element(envelope->text, "icc_no"), write.snum);
    EXPECT_EQ(Element(envelope->text, "tsac"), write.tac);
    return envelope->text;
}

std::string OpenPinBlock(const std::string& sealed) {
    const auto block = DevelopmentPeer().DecryptChunks(sealed + "%");
    if (!block) {
        return "none";
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(block->data());
    return HexOf({bytes, block->size()});
}

// PIN "1234" gives 041234FFFFFFFFFF and account "123456789012" gives 0000123456789012; their XOR
// is 041226CBA9876FED. The account must have 12 digits, because the loop reads 8 bytes of both
// fields.
std::string FormatZeroBlock(const std::string& pin, const std::string& account) {
    std::string pinField = "0" + std::to_string(pin.size()) + pin;
    pinField.resize(16, 'F');
    const std::vector<std::uint8_t> a = HexBytes(pinField);
    const std::vector<std::uint8_t> b = HexBytes("0000" + account);
    std::vector<std::uint8_t> block;
    for (std::size_t i = 0; i < a.size(); ++i) {
        block.push_back(a[i] ^ b[i]);
    }
    return HexOf(block);
}
