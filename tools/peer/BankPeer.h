#pragma once

#include <openssl/evp.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/CHandle.h"
#include "resources/settings/BuildSettings.h"

// The other end of the service's message security: what the bank's page does to encrypt a
// request and what the bank host does to open a sealed message or a challenge answer. It works
// from the build settings and, for the host's side, the bank's RSA private key. It is written on
// OpenSSL directly, apart from the service's code, so that tests can check the service against it.
class BankPeer {
public:
    // The four keys of the key table, deciphered (32 bytes each; empty when the table is bad).
    struct Keys {
        std::string NEWAES;
        std::string NEWCR;
        std::string NEWMAC;
        std::string NEWBHO;
    };

    struct Envelope {
        std::string text;        // the sealed text
        std::string macLine;     // the MAC line that followed it
        std::string sessionKey;  // the one-time triple-DES key
        bool macRight = false;   // the MAC line is the one the text must carry
    };

    explicit BankPeer(const BuildSettings& settings = GetBuildSettings());

    // Loads the bank's private key (PEM file, unencrypted); false when it cannot be read.
    bool LoadPrivateKey(const std::string& path);

    const Keys& DecipheredKeys() const { return keys_; }

    // The page: hexadecimal request values and the Base64 challenge of "ListReaders". Empty when
    // the keys did not load.
    std::string EncryptIvParameter(std::string_view requestIv) const;
    std::string EncryptValue(std::string_view requestIv, std::string_view text) const;
    std::string EncryptChallenge(std::string_view challenge) const;
    // The plaintext of a reply value the service encrypted under the request IV.
    std::optional<std::string> DecryptValue(std::string_view requestIv, std::string_view hex) const;

    // The host: the RSA chunks ("<Base64>%" each) decrypted and joined; an envelope opened.
    std::optional<std::string> DecryptChunks(std::string_view chunks) const;
    std::optional<Envelope> OpenEnvelope(std::string_view sealed) const;

    // The MAC line the host expects after a text: Base64 of HMAC-SHA1 under NEWMAC over the
    // text's bytes 32 to 61, and a line feed.
    std::string ExpectedMacLine(std::string_view text) const;
    // The MAC line of a challenge answer: the same under NEWCR over the first 10 bytes.
    std::string ExpectedChallengeMac(std::string_view challenge) const;

private:
    BuildSettings settings_;
    Keys keys_;
    platform::CHandle<EVP_PKEY, &EVP_PKEY_free> privateKey_;
};
