/*
 * Builds the sealed envelope and the challenge answer with keys unpacked from the build settings.
 * The constructor copies the settings and deciphers the key table into hexadecimal key members,
 * which the const operations turn back into bytes on use. An envelope passes through MacWithKey, a
 * fresh session key, DesEncryptBase64 and RsaEncryptChunks; a challenge is decrypted, its head is
 * MACed and the answer leaves in the same kind of RSA chunks. A key that did not load stays empty,
 * and the operations that need it give an empty text.
 */
#include "crypto/CryptUtil.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "base/DebugOutput.h"
#include "base/MessageBox.h"
#include "crypto/Base64Text.h"
#include "crypto/BlockCiphers.h"
#include "crypto/CryptoBytes.h"
#include "crypto/Digests.h"
#include "crypto/HexText.h"
#include "crypto/RandomSource.h"
#include "crypto/RsaPublicKey.h"

namespace {

constexpr std::size_t kKeySize = 32;
constexpr std::size_t kSessionKeySize = 16;
constexpr std::size_t kMacStart = 32;
constexpr std::size_t kMacCount = 30;
constexpr std::size_t kMacLimit = 31;
constexpr std::size_t kChallengeMacCount = 10;
// PKCS #1 v1.5 padding needs at least 11 bytes, so the modulus must have at least 107 bytes to
// take a full chunk.
constexpr std::size_t kRsaChunk = 96;

void ShowCryptoError(const char16_t* text) {
    MessageBox(text, u"Vextal", MB_ICONERROR);
}

// The bytes of a key member, or none when it is not a whole key.
std::optional<SecretString> KeyBytes(std::string_view keyHex) {
    auto key = HexStringToSecret(keyHex);
    // An empty member converts to zero bytes, not to none, so it is the size test that rejects a
    // key that was not loaded.
    if (!key || key->size() != kKeySize) {
        return std::nullopt;
    }
    return key;
}

}  // namespace

int DecodeKeyValue(std::string_view value, std::string_view tableKey, SecretString& keyHex) {
    auto enciphered = HexStringToBytes(value);
    if (!enciphered || enciphered->size() != kKeySize) {
        return 1;
    }
    std::string key;
    const int result = AesEcbDecryptKey(tableKey, *enciphered, key);
    // The target is written only on success; both outcomes reach the wipe.
    if (result == 0) {
        keyHex = BytesToSecretHex(key);
    }
    crypto::Wipe(key);  // as the cipher wrote it
    return result;
}

std::optional<SecretString> MakeSessionKey() {
    static constexpr std::string_view kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Wide draws keep the remainder in the loop nearly even: 2^32 leaves 4 when divided by 36, so
    // the first four characters have 119304648 draws each and the others 119304647. Single bytes
    // would give 8 against 7.
    std::array<std::uint32_t, kSessionKeySize> draws{};
    if (!crypto::RandomBytes({reinterpret_cast<unsigned char*>(draws.data()), sizeof(draws)})) {
        return std::nullopt;
    }
    SecretString key;
    for (const std::uint32_t draw : draws) {
        key += kAlphabet[draw % kAlphabet.size()];
    }
    // The draws determine the key, so they are cleared too, with a call the compiler does not
    // drop.
    OPENSSL_cleanse(draws.data(), sizeof(draws));
    return key;
}

CCryptUtil::CCryptUtil(const BuildSettings& settings)
    : RsaKeyText(settings.BankPublicKeyText),
      HsmKeyText(settings.BankPublicKeyText),
      settings_{settings.KeyTableText, settings.KeyTableKey,    settings.FixedAesIV,
                settings.EnvelopeIV,   settings.ChallengeToken, settings.ChallengeSuffix} {
    // Runs in the body because it reads settings_ and writes the key members, which must all be
    // constructed by then.
    LoadKeyTable();
}

CCryptUtil::~CCryptUtil() = default;

int CCryptUtil::LoadKeyTable() {
    static constexpr std::array<std::pair<std::string_view, SecretString CCryptUtil::*>, 4> kTags{{
        {"NEWAES:", &CCryptUtil::NEWAES},
        {"NEWCR:", &CCryptUtil::NEWCR},
        {"NEWBHO:", &CCryptUtil::NEWBHO},
        {"NEWMAC:", &CCryptUtil::NEWMAC},
    }};
    // A table key that is not hexadecimal becomes empty, and the cipher then refuses it for its
    // length with result 1.
    const SecretString tableKey = HexStringToSecret(settings_.KeyTableKey).value_or(SecretString());
    const std::string_view table = settings_.KeyTableText;
    int result = 0;
    // The last entry ends at table.size(), which moves from one past it and stops the loop: "a;b"
    // has entries at 0 and 2, then from is 4. Empty entries, as after a closing ";", are skipped.
    for (std::size_t from = 0; from <= table.size() && result == 0;) {
        const std::size_t end = std::min(table.find(';', from), table.size());
        const std::string_view entry = table.substr(from, end - from);
        from = end + 1;
        if (entry.empty()) {
            continue;
        }
        // The tag may stand anywhere in the entry; text before it is ignored, and the first match
        // in the order of kTags wins.
        const auto* tag = std::find_if(kTags.begin(), kTags.end(), [&](const auto& candidate) {
            return entry.find(candidate.first) != std::string_view::npos;
        });
        if (tag == kTags.end()) {
            result = 2;
            break;
        }
        const std::size_t at = entry.find(tag->first) + tag->first.size();
        // Deciphers straight into the member the tag points to, so a later entry with the same tag
        // replaces the earlier key.
        result = DecodeKeyValue(entry.substr(at), tableKey, this->*tag->second);
    }
    return result;
}

std::string CCryptUtil::MacBase64(std::string_view message, std::string_view key) const {
    const std::string_view covered = crypto::UpToFirstZero(message.substr(0, kMacLimit));
    const auto digest = MacMsg(covered, key);
    if (!digest) {
        return {};
    }
    // A 20-byte digest gives 28 Base64 characters, 29 with the line feed; an empty result
    // therefore means failure.
    return Base64Encode(*digest) + '\n';
}

std::string CCryptUtil::MacWithKey(std::string_view message, std::string_view keyHex) const {
    const SecretString key = KeyBytes(keyHex).value_or(SecretString());
    return key.empty() ? std::string() : MacBase64(message, key);
}

std::string CCryptUtil::DesEncryptBase64(std::string_view text, std::string_view key) const {
    const auto ciphertext =
        TripleDesCbcEncrypt(key, settings_.EnvelopeIV, crypto::UpToFirstZero(text));
    if (!ciphertext) {
        return {};
    }
    std::string encoded = Base64Encode(*ciphertext);
    if (encoded.empty()) {
        ShowCryptoError(u"base64Encode error");
    }
    return encoded;
}

std::string CCryptUtil::RsaEncryptBase64(std::string_view keyText, std::string_view block) const {
    const crypto::PublicKey key = ReadRSAPublicKey(keyText);
    if (!key) {
        return {};
    }
    const auto ciphertext = RsaEncryptPkcs1(*key, block);
    return ciphertext ? Base64Encode(*ciphertext) : std::string();
}

std::string CCryptUtil::RsaEncryptChunks(std::string_view text) const {
    text = crypto::UpToFirstZero(text);
    std::string chunks;
    // A text of 200 bytes goes out as chunks of 96, 96 and 8. One failed chunk discards those
    // already made.
    for (std::size_t at = 0; at < text.size(); at += kRsaChunk) {
        const std::string chunk = RsaEncryptBase64(RsaKeyText, text.substr(at, kRsaChunk));
        if (chunk.empty()) {
            return {};
        }
        // "%" is not a Base64 character, so it marks the end of a chunk without ambiguity.
        chunks += chunk + '%';
    }
    return chunks;
}

std::string CCryptUtil::EncryptEnvelope(std::string_view text) const {
    // The cut must come before the MAC line is appended: DesEncryptBase64 stops at the first zero
    // byte, and one inside the text would drop the MAC line.
    text = crypto::UpToFirstZero(text);
    // A text of 50 bytes has bytes 32 to 49 covered. One of 32 bytes or fewer gets the MAC of an
    // empty message, and the size test keeps substr from throwing.
    const std::string_view covered =
        text.size() > kMacStart ? text.substr(kMacStart, kMacCount) : std::string_view{};
    const std::string macLine = MacWithKey(covered, NEWMAC);
    if (macLine.empty()) {
        return {};
    }
    const SecretString sessionKey = MakeSessionKey().value_or(SecretString());
    SecretString plaintext = text;
    plaintext += macLine;
    const std::string sealed =
        sessionKey.empty() ? std::string() : DesEncryptBase64(plaintext, sessionKey);
    if (sealed.empty()) {
        ShowCryptoError(u"Error DES");
        return {};
    }
    // The 16 characters fit one chunk, so this is one Base64 text and its closing "%".
    const std::string keyPart = RsaEncryptChunks(sessionKey);
    if (keyPart.empty()) {
        ShowCryptoError(u"Error RSA");
        return {};
    }
    return sealed + '%' + keyPart;
}

std::string CCryptUtil::DecryptChallenge(std::string_view challenge) const {
    auto key = KeyBytes(NEWAES);
    const auto ciphertext = Base64Decode(challenge);
    if (!key || !ciphertext) {
        return {};
    }
    return AesCbcDecrypt(*key, *ciphertext, settings_.FixedAesIV).value_or("");
}

std::string CCryptUtil::challengeAES(std::string_view challenge) const {
    std::string decrypted = DecryptChallenge(challenge);
    if (decrypted.empty()) {
        return {};
    }
    const std::string macLine =
        MacWithKey(std::string_view(decrypted).substr(0, kChallengeMacCount), NEWCR);
    // Wiped before the MAC is checked, so that both ways out leave no plaintext behind.
    crypto::Wipe(decrypted);
    if (macLine.empty()) {
        return {};
    }
    std::string answer =
        RsaEncryptChunks(macLine + settings_.ChallengeToken + settings_.ChallengeSuffix);
    OutputDebugStringA("Call challengeAES, input AES encrypted value");
    // The copy supplies the closing zero byte, which a string_view need not have.
    OutputDebugStringA(std::string(challenge).c_str());
    return answer;
}
