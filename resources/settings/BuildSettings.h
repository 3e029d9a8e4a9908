#pragma once

#include <string>

// Settings compiled into the executable from the settings file of the build. They are secrets:
// nothing writes them to the debug output. Every member is a text of the file as it stands;
// binary values are hexadecimal there. EnvelopeIV and ChallengeToken lie in the program only in
// pieces, joined when the settings are first read.
struct BuildSettings {
    std::string PrivateKeyPassword;  // password of the request server's private key

    // Key material shared with the bank host and its pages.
    std::string BankPublicKeyText;  // RSA-2048 DER SubjectPublicKeyInfo, Base64 on one line
    std::string KeyTableText;       // "NEWAES:<64 hex>;NEWCR:...;NEWMAC:...;NEWBHO:..." enciphered
    std::string KeyTableKey;        // 64 hexadecimal digits: the AES-256 key of the key table
    std::string FixedAesIV;         // 16 characters
    std::string EnvelopeIV;         // 8 characters
    std::string ChallengeToken;     // 8 characters
    std::string ChallengeSuffix;    // 36 characters

    // The origins of the bank's pages, separated by spaces ("https://ebank.example ..."): a
    // request or WebSocket handshake that carries an Origin header is served only from these.
    std::string AllowedOrigins;
};

const BuildSettings& GetBuildSettings();
