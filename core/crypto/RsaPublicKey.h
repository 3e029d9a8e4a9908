#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "crypto/OpensslHandles.h"

// The bank's RSA public key from its Base64 DER SubjectPublicKeyInfo (at most 1,024 characters).
// None, with "read RSA pub key failed!!\n" on the debug output, when it cannot be read.
crypto::PublicKey ReadRSAPublicKey(std::string_view keyText);

// RSA public-key encryption with PKCS #1 v1.5 padding of up to 245 bytes (for a 2048-bit key):
// 256 bytes, or none.
std::optional<std::string> RsaEncryptPkcs1(EVP_PKEY& key, std::string_view block);
