#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/SecretText.h"
#include "resources/settings/BuildSettings.h"

// The cryptography of the service. Each use builds one on its stack: construction deciphers the
// key table of the build settings. Texts are byte strings; an operation that fails gives an empty
// text (or none), never part of a result.
class CCryptUtil {
public:
    explicit CCryptUtil(const BuildSettings& settings = GetBuildSettings());
    virtual ~CCryptUtil();
    CCryptUtil(const CCryptUtil&) = delete;
    CCryptUtil& operator=(const CCryptUtil&) = delete;

    // Deciphers the four keys of KeyTableText into NEWAES, NEWCR, NEWMAC and NEWBHO. 0 all keys
    // loaded; 2 an entry carries no known tag; 1, 2 or 3 from DecodeKeyValue. Keys loaded before
    // a failure keep their value, the others stay empty.
    int LoadKeyTable();

    // The sealed envelope of the text (up to its first zero byte): Base64 of the triple-DES
    // ciphertext of the text and its MAC line, "%", the one-time key RSA-encrypted in Base64, "%".
    // Empty, after an error box, when any part cannot be made.
    std::string EncryptEnvelope(std::string_view text) const;

    // The MAC line: Base64 of HMAC-SHA1 over at most the first 31 bytes of the message (up to a
    // zero byte), and a line feed. MacWithKey takes the key as 64 hexadecimal digits and gives an
    // empty text for a key that is not.
    std::string MacWithKey(std::string_view message, std::string_view keyHex) const;
    std::string MacBase64(std::string_view message, std::string_view key) const;

    // Base64 of the two-key triple-DES-CBC ciphertext (EnvelopeIV, PKCS #5 padding) of the text up
    // to its first zero byte, under the 16 characters of the key.
    std::string DesEncryptBase64(std::string_view text, std::string_view key) const;

    // The text (up to its first zero byte) in chunks of 96 bytes, each RSA-encrypted for the bank,
    // Base64 encoded and followed by "%". Empty for an empty text.
    std::string RsaEncryptChunks(std::string_view text) const;

    // The page's challenge (Base64 of AES-256-CBC under NEWAES and FixedAesIV), decrypted.
    std::string DecryptChallenge(std::string_view challenge) const;

    // The answer of "ListReaders" to a challenge: the MAC line of its first 10 bytes under NEWCR,
    // ChallengeToken and ChallengeSuffix, in RSA chunks. Empty when the challenge does not decrypt.
    // NOLINTNEXTLINE(readability-identifier-naming): the operation's established name
    std::string challengeAES(std::string_view challenge) const;

    // Field ciphers of encrypted requests: AES-256-CBC of hexadecimal text under NEWAES (A) or
    // NEWBHO (B) and a 16-byte IV. Malformed hexadecimal, a wrong key or padding gives none.
    std::optional<std::string> AesDecryptHexA(std::string_view hex, std::string_view iv) const;
    std::string AesDecryptHexB(std::string_view hex, std::string_view iv) const;
    // Uppercase hexadecimal of the ciphertext of the text (up to its first zero byte) under NEWBHO.
    std::string AesEncryptHexB(std::string_view text, std::string_view iv) const;

    // Base64 of the RSA-encrypted ISO 9564 format-0 PIN block of a PIN of at most 12 hexadecimal
    // digits and the first 12 digits of the account. Empty for a text too long, too short or not
    // hexadecimal.
    std::string EncryptPinBlock(std::string_view pin, std::string_view account) const;
    // The same for the block of a PIN of at most 6 digits and an identity number of 2 to 10
    // characters. Throws std::out_of_range for an identity number shorter than 2 characters.
    std::string EncryptIdPinBlock(std::string_view pin, std::string_view identity) const;
    // Base64 of the RSA PKCS #1 v1.5 encryption of an 8-byte block under HsmKeyText.
    std::string HsmRsaEncrypt(std::string_view block) const;

    std::string RsaKeyText;  // the bank's public key for the envelope and the challenge answer
    std::string HsmKeyText;  // the bank's public key for the PIN blocks
    SecretString NEWMAC;     // each key: 64 uppercase hexadecimal digits, or empty
    SecretString NEWCR;
    SecretString NEWAES;
    SecretString NEWBHO;

private:
    std::string RsaEncryptBase64(std::string_view keyText, std::string_view block) const;

    // What the operations take from the build settings; the server's key password stays there.
    struct Settings {
        std::string KeyTableText;
        SecretString KeyTableKey;
        std::string FixedAesIV;
        std::string EnvelopeIV;
        std::string ChallengeToken;
        std::string ChallengeSuffix;
    };
    Settings settings_;
};

// Deciphers one value of the key table (64 hexadecimal digits) with the 32-byte table key into
// 64 uppercase hexadecimal digits. 0, or the error of AesEcbDecryptKey; 1 for a value that is not
// 64 hexadecimal digits.
int DecodeKeyValue(std::string_view value, std::string_view tableKey, SecretString& keyHex);

// A one-time key of 16 characters from 0 to 9 and A to Z; none when the random source fails.
std::optional<SecretString> MakeSessionKey();
