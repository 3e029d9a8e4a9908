// The RSA-encrypted PIN blocks of the bank's service applications.
#include <stdexcept>

#include "crypto/Base64Text.h"
#include "crypto/CryptUtil.h"
#include "crypto/CryptoBytes.h"
#include "crypto/HexText.h"
#include "crypto/RsaPublicKey.h"

namespace {

constexpr std::size_t kBlockSize = 8;
constexpr std::size_t kMaxPin = 12;
constexpr std::size_t kMaxIdPin = 6;
constexpr std::size_t kAccountDigits = 12;
constexpr std::size_t kMaxIdentity = 10;

// The 8 bytes of a field from the hexadecimal digits of a text, after the given head bytes.
std::optional<std::string> Field(std::string head, std::string_view digits) {
    std::string bytes;
    if (HexToBytes(digits, bytes) != 0) {
        return std::nullopt;
    }
    head += bytes;
    crypto::Wipe(bytes);
    return head;
}

// Length of the PIN, then the PIN and "F" digits: 14 digits in all.
std::optional<std::string> PinField(std::string_view pin) {
    std::string digits(16, 'F');
    digits.replace(0, pin.size(), pin);
    auto field = Field(std::string(1, static_cast<char>(pin.size())),
                       std::string_view(digits).substr(0, 14));
    crypto::Wipe(digits);
    return field;
}

std::optional<std::string> AccountField(std::string_view account) {
    if (account.size() < kAccountDigits) {
        return std::nullopt;
    }
    return Field(std::string(2, '\0'), account.substr(0, kAccountDigits));
}

// The identity number padded with "0" to 16 characters: the letter's place in the alphabet, a
// second letter's place when there is one, then the digits.
std::optional<std::string> IdentityField(std::string_view identity) {
    if (identity.size() < 2) {
        throw std::out_of_range("identity number shorter than 2 characters");
    }
    std::string padded(identity);
    padded.resize(16, '0');
    const auto place = [](char c) { return static_cast<char>(c - 0x40); };
    const bool secondLetter =
        (padded[1] >= 'A' && padded[1] <= 'Z') || (padded[1] >= 'a' && padded[1] <= 'z');
    if (secondLetter) {
        return Field({place(padded[0]), place(padded[1])}, std::string_view(padded).substr(2, 12));
    }
    return Field({place(padded[0])}, std::string_view(padded).substr(1, 14));
}

// The XOR of the PIN field and the other field, sealed for the bank; empty without both fields.
std::string SealBlock(const CCryptUtil& crypt, std::optional<std::string> pinField,
                      const std::optional<std::string>& otherField) {
    if (!pinField || !otherField) {
        return {};
    }
    std::string block(kBlockSize, '\0');
    for (std::size_t i = 0; i < kBlockSize; ++i) {
        block[i] = static_cast<char>((*pinField)[i] ^ (*otherField)[i]);
    }
    crypto::Wipe(*pinField);
    std::string sealed = crypt.HsmRsaEncrypt(block);
    crypto::Wipe(block);
    return sealed;
}

}  // namespace

std::string CCryptUtil::HsmRsaEncrypt(std::string_view block) const {
    if (block.size() != kBlockSize) {
        return {};
    }
    return RsaEncryptBase64(HsmKeyText, block);
}

std::string CCryptUtil::EncryptPinBlock(std::string_view pin, std::string_view account) const {
    if (pin.size() > kMaxPin || account.size() > kAccountDigits) {
        return {};
    }
    return SealBlock(*this, PinField(pin), AccountField(account));
}

std::string CCryptUtil::EncryptIdPinBlock(std::string_view pin, std::string_view identity) const {
    if (pin.size() > kMaxIdPin || identity.size() > kMaxIdentity) {
        return {};
    }
    return SealBlock(*this, PinField(pin), IdentityField(identity));
}
