#pragma once

#include <openssl/evp.h>

#include "base/CHandle.h"

// Owners of the OpenSSL objects the service's cryptography uses; each frees its object.
namespace crypto {

using CipherContext = platform::CHandle<EVP_CIPHER_CTX, &EVP_CIPHER_CTX_free>;
using DigestContext = platform::CHandle<EVP_MD_CTX, &EVP_MD_CTX_free>;
using PublicKey = platform::CHandle<EVP_PKEY, &EVP_PKEY_free>;
using KeyContext = platform::CHandle<EVP_PKEY_CTX, &EVP_PKEY_CTX_free>;

}  // namespace crypto
