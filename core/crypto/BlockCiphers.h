#pragma once

#include <optional>
#include <string>
#include <string_view>

// The block ciphers of the service over byte strings. Keys and IVs must have the cipher's exact
// lengths; a wrong length, a failing cipher step or a final block whose padding is wrong gives
// none (or a failure code), never part of a result.

// AES-256-ECB decryption without padding of a value of the key table. 0 done; 1 the cipher could
// not be set up (also for a key that is not 32 bytes); 2 the update step failed; 3 the final step
// failed (also for input that is not whole blocks).
int AesEcbDecryptKey(std::string_view key, std::string_view input, std::string& output);

// AES-256-CBC with PKCS #7 padding. Decryption gives none when no byte comes out.
std::optional<std::string> AesCbcDecrypt(std::string_view key, std::string_view ciphertext,
                                         std::string_view iv);
std::optional<std::string> AesCbcEncrypt(std::string_view key, std::string_view iv,
                                         std::string_view plaintext);

// Uppercase hexadecimal of the AES-256-CBC ciphertext (PKCS #7 padding) of the text up to its
// first zero byte; empty when it cannot be made.
std::string AesCbcEncryptHex(std::string_view key, std::string_view iv, std::string_view text);

// Two-key triple-DES (EDE) in CBC mode: a 16-byte key (the first and second DES keys) and an
// 8-byte IV. The padded form uses PKCS #5; the block forms take and give exactly 8 bytes.
std::optional<std::string> TripleDesCbcEncrypt(std::string_view key, std::string_view iv,
                                               std::string_view plaintext);
std::optional<std::string> TripleDesEncryptBlock(std::string_view key, std::string_view iv,
                                                 std::string_view block);
std::optional<std::string> TripleDesDecryptBlock(std::string_view key, std::string_view iv,
                                                 std::string_view block);
