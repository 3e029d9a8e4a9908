/*
 * Lays out the on-screen keypad at random and translates between key positions, encrypted hex
 * tokens and digits. InitKey must come first, since Generate encrypts each key's column of four
 * digits with that key and IV. Of the four rows only the one chosen by mode is shown, and
 * DecodeTokens picks the same row again. Tokens therefore belong to the layout, key and IV they
 * were made with, and must be decoded before these change.
 */
#include "toolkit/VirtualKeypad.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "crypto/BlockCiphers.h"
#include "crypto/CryptoBytes.h"
#include "crypto/HexText.h"
#include "crypto/RandomSource.h"

namespace {

constexpr std::size_t kKeyLength = 16;
constexpr std::size_t kIvLength = 8;
// Four digits and four bytes of this value fill one 8-byte cipher block; the value is also the
// number of bytes to cut off again.
constexpr char kPad = 4;
// Draws of one entry before a generator that keeps repeating itself counts as failing.
constexpr int kMaxDrawsPerEntry = 1000;

// All or nothing: a failed draw leaves bytes empty, not partly filled.
bool DrawBytes(SecretString& bytes, std::size_t count) {
    bytes.clear();
    for (std::size_t i = 0; i < count; ++i) {
        const auto byte = RandomByte();
        if (!byte) {
            bytes.clear();
            return false;
        }
        bytes.push_back(static_cast<char>(*byte));
    }
    return true;
}

// A permutation of the digits 0 to 9 by rejection: each entry is drawn until it differs from
// the entries before it.
bool DrawRow(std::array<char, CVKB::kPositions>& row) {
    for (int i = 0; i < CVKB::kPositions; ++i) {
        int draws = 0;
        for (;;) {
            const auto byte = RandomByte();
            if (!byte || ++draws > kMaxDrawsPerEntry) {
                return false;
            }
            // A byte of 137 gives "7"; if the row already holds a 7, the next byte is drawn.
            const char digit = static_cast<char>('0' + *byte % 10);
            bool taken = false;
            for (int j = 0; j < i && !taken; ++j) {
                taken = row[j] == digit;
            }
            if (!taken) {
                row[i] = digit;
                break;
            }
        }
    }
    return true;
}

}  // namespace

CVKB::~CVKB() = default;

int CVKB::InitKey() {
    if (!DrawBytes(iv, kIvLength) || !DrawBytes(key, kKeyLength)) {
        // Emptied when either draw fails, so a fresh IV never stays beside a missing key.
        iv.clear();
        return -1;
    }
    return 0;
}

int CVKB::Generate() {
    const auto modeByte = RandomByte();
    if (!modeByte) {
        return -1;
    }
    // The new layout is built in locals and stored only once every step has succeeded, so a
    // failure leaves the previous layout intact.
    std::array<std::array<char, kPositions>, kRows> newRows{};
    for (auto& row : newRows) {
        if (!DrawRow(row)) {
            return -1;
        }
    }
    std::array<std::string, kPositions> newTokens;
    for (int k = 0; k < kPositions; ++k) {
        // With 3, 8, 0 and 5 in the four rows at this position the column is "3805"; in mode 2 the
        // key shows 0 and its token decodes to 0.
        const std::string column{newRows[0][k], newRows[1][k], newRows[2][k], newRows[3][k]};
        std::string block;
        if (EncryptBlock(column, block, key, iv) != 0) {
            return -1;
        }
        newTokens[k] = BytesToHex(block);
    }
    mode = *modeByte % kRows;
    rows = newRows;
    tokens = newTokens;
    shown = rows[mode];
    return 0;
}

int CVKB::GetKeyToken(int position, SecretString& token) const {
    if (position < 0 || position >= kPositions) {
        return -1;
    }
    token = tokens[position];
    return 0;
}

int CVKB::DecodeTokens(SecretString& digits, std::string_view text) const {
    // A token is 16 hex characters, one 8-byte block. An incomplete token at the end is ignored:
    // 40 characters count as two tokens.
    const std::size_t count = text.size() / kTokenLength;
    std::string bytes;
    if (count > kMaxDigits || HexToBytesStrict(count * kTokenLength, text, bytes) != 0) {
        return -1;
    }
    SecretString decoded;
    SecretString block;
    for (std::size_t i = 0; i < count; ++i) {
        const bool readable =
            DecryptBlock(block, iv, key, std::string_view(bytes).substr(i * 8, 8)) == 0 &&
            block.size() > static_cast<std::size_t>(mode) && block[mode] != '\0';
        if (!readable) {
            // Decoding stops at the first unreadable block but still returns 0 with the digits
            // before it, so a caller must compare the number of digits with the number of tokens.
            break;
        }
        decoded.push_back(block[mode]);
    }
    crypto::Wipe(bytes);
    digits = std::move(decoded);
    return 0;
}

// Finds the key that shows each digit and appends its token, so an account not typed on the keypad
// gets the same form as a typed one. On failure text stays unchanged; no digits give an empty text
// and 0.
int CVKB::EncodeDigits(std::string_view digits, KeypadTokens& text) const {
    if (digits.size() > kMaxDigits) {
        return -1;
    }
    KeypadTokens encoded;
    for (const char c : digits) {
        if (std::isdigit(static_cast<unsigned char>(c)) == 0) {
            return -1;
        }
        int position = 0;
        while (position < kPositions && shown[position] != c) {
            ++position;
        }
        if (position == kPositions) {
            return -1;  // no layout yet
        }
        encoded += tokens[position];
    }
    text = std::move(encoded);
    return 0;
}

int CVKB::EncryptBlock(std::string_view digits, std::string& output, std::string_view key,
                       std::string_view iv) {
    if (digits.size() != kRows) {
        return -1;
    }
    SecretString block = digits;
    for (std::size_t i = 0; i < kRows; ++i) {
        block += kPad;
    }
    const auto encrypted = TripleDesEncryptBlock(key, iv, block);
    if (!encrypted) {
        return -1;
    }
    output = *encrypted;
    return 0;
}

// Takes the IV before the key, the reverse of EncryptBlock; both are string views, so the compiler
// does not notice a swap.
int CVKB::DecryptBlock(SecretString& output, std::string_view iv, std::string_view key,
                       std::string_view block) {
    auto decrypted = TripleDesDecryptBlock(key, iv, block);
    if (!decrypted || decrypted->size() != 8) {
        return -1;
    }
    const auto pad = static_cast<unsigned char>(decrypted->back());
    // The last byte says how many bytes to cut: 4 leaves the four digits, 8 leaves nothing, and
    // more than the block length is refused.
    if (pad >= 9) {
        crypto::Wipe(*decrypted);
        return -2;
    }
    output = std::string_view(*decrypted).substr(0, 8 - pad);
    crypto::Wipe(*decrypted);
    return 0;
}

// Returns 0 for yes and -1 for no, so the result must not be used as a bool. Only the first count
// characters are tested.
int IsHexString(std::size_t count, std::string_view text) {
    if (count > text.size()) {
        return -1;
    }
    const std::string_view digits = text.substr(0, count);
    return std::all_of(digits.begin(), digits.end(), [](char c) { return HexDigitValue(c) >= 0; })
               ? 0
               : -1;
}

// Two characters make a byte, so an odd count is refused; characters after count are ignored.
int HexToBytesStrict(std::size_t count, std::string_view hex, std::string& bytes) {
    if (count % 2 != 0 || count > hex.size()) {
        return -1;
    }
    return HexToBytes(hex.substr(0, count), bytes);
}

std::optional<std::uint8_t> RandomByte() {
    std::array<unsigned char, 16> draw{};
    if (!crypto::RandomBytes(draw)) {
        return std::nullopt;
    }
    // Only the last of the 16 bytes drawn is used; the buffer is then cleared.
    const std::uint8_t byte = draw.back();
    draw.fill(0);
    return byte;
}
