// The RSA-encrypted PIN blocks of the bank's service applications.
#include <stdexcept>

#include "crypto/Base64Text.h"
#include "crypto/CryptUtil.h"
#include "crypto/HexText.h"
#include "crypto/RsaPublicKey.h"

namespace {

constexpr std::size_t kBlockSize = 8;
constexpr std::size_t kMaxPin = 12;
constexpr std::size_t kMaxIdPin = 6;
constexpr std::size_t kAccountDigits = 12;
constexpr std::size_t kMaxIdentity = 10;

using Field = std::optional<SecretString>;

// The 8 bytes of a field from the hexadecimal digits of a text, after the given head bytes.
Field FieldOf(std::string_view head, std::string_view digits) {
    const Field bytes = HexStringToSecret(digits);
    if (!bytes) {
        return std::nullopt;
    }
    SecretString field = head;
    field += *bytes;
    return field;
}

// Length of the PIN, then the PIN and "F" digits: 14 digits in all.
Field PinField(std::string_view pin) {
    SecretString digits = pin;
    while (digits.size() < 16) {
        digits += 'F';
    }
    const char length = static_cast<char>(pin.size());
    return FieldOf(std::string_view(&length, 1), digits.view().substr(0, 14));
}

Field AccountField(std::string_view account) {
    if (account.size() < kAccountDigits) {
        return std::nullopt;
    }
    return FieldOf(std::string_view("\0\0", 2), account.substr(0, kAccountDigits));
}

// The identity number padded with "0" to 16 characters: the letter's place in the alphabet, a
// second letter's place when there is one, then the digits.
Field IdentityField(std::string_view identity) {
    if (identity.size() < 2) {
        throw std::out_of_range("identity number shorter than 2 characters");
    }
    std::string padded(identity);
    padded.resize(16, '0');
    const auto place = [](char c) { return static_cast<char>(c - 0x40); };
    const bool secondLetter =
        (padded[1] >= 'A' && padded[1] <= 'Z') || (padded[1] >= 'a' && padded[1] <= 'z');
    const std::string head{place(padded[0]), place(padded[1])};
    if (secondLetter) {
        return FieldOf(head, std::string_view(padded).substr(2, 12));
    }
    return FieldOf(std::string_view(head).substr(0, 1), std::string_view(padded).substr(1, 14));
}

// The XOR of the PIN field and the other field, sealed for the bank; empty without both fields.
std::string SealBlock(const CCryptUtil& crypt, const Field& pinField, const Field& otherField) {
    if (!pinField || !otherField) {
        return {};
    }
    SecretString block;
    for (std::size_t i = 0; i < kBlockSize; ++i) {
        block += static_cast<char>((*pinField)[i] ^ (*otherField)[i]);
    }
    return crypt.HsmRsaEncrypt(block);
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
    const Field identityField = IdentityField(identity);  // may throw: before the PIN field
    return SealBlock(*this, PinField(pin), identityField);
}
