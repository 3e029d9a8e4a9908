/*
 * Runs AES-256 and two-key triple-DES through OpenSSL's EVP interface with one shared routine,
 * Run, which sets up a context, feeds it the whole input in a single update and finishes. The
 * public functions differ in the algorithm, direction and padding they put into a Cipher.
 * AesEcbDecryptKey turns the step at which Run stopped into a number; the others go through
 * RunOrNone, which folds a failure at any step into none. No state outlives a call.
 */
#include "crypto/BlockCiphers.h"

#include <climits>

#include "crypto/CryptoBytes.h"
#include "crypto/HexText.h"
#include "crypto/OpensslHandles.h"

namespace {

// The numbers are those EVP_CipherInit_ex expects for its direction argument, because Run casts
// them straight to int.
enum class Direction { Decrypt = 0, Encrypt = 1 };
enum class Padding { Off = 0, On = 1 };
enum class Step { Done, SetUp, Update, Final };

struct Cipher {
    const EVP_CIPHER* algorithm;
    Direction direction;
    Padding padding;
};

// Runs the cipher over the whole input; output holds the result only when it returns Done.
Step Run(const Cipher& cipher, std::string_view key, std::string_view iv, std::string_view input,
         std::string& output) {
    // Asked of the algorithm, so one check serves each cipher: AES-256-CBC gives 32, 16 and 16,
    // AES-256-ECB has an IV length of 0, and EVP_des_ede_cbc gives 16, 8 and 8.
    const auto keyLength = static_cast<std::size_t>(EVP_CIPHER_get_key_length(cipher.algorithm));
    const auto ivLength = static_cast<std::size_t>(EVP_CIPHER_get_iv_length(cipher.algorithm));
    const auto blockSize = static_cast<std::size_t>(EVP_CIPHER_get_block_size(cipher.algorithm));
    // OpenSSL takes bare pointers and reads as many key and IV bytes as the algorithm needs, so a
    // shorter view would be read past its end. The last test keeps the input plus one block within
    // int, the type of EVP lengths.
    if (key.size() != keyLength || iv.size() != ivLength || input.size() > INT_MAX - blockSize) {
        return Step::SetUp;
    }
    const crypto::CipherContext context(EVP_CIPHER_CTX_new());
    if (!context ||
        EVP_CipherInit_ex(context.get(), cipher.algorithm, nullptr, crypto::AsBytes(key),
                          ivLength > 0 ? crypto::AsBytes(iv) : nullptr,
                          static_cast<int>(cipher.direction)) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), static_cast<int>(cipher.padding)) != 1) {
        return Step::SetUp;
    }
    // The spare block is for padding, which adds 1 to blockSize bytes: 16 bytes of AES input
    // become 32.
    std::string buffer(input.size() + blockSize, '\0');
    int updated = 0;
    if (EVP_CipherUpdate(context.get(), crypto::AsBytes(buffer), &updated, crypto::AsBytes(input),
                         static_cast<int>(input.size())) != 1) {
        // A decryption that fails may have left plaintext here already.
        crypto::Wipe(buffer);
        return Step::Update;
    }
    int finished = 0;
    // Writes behind the updated bytes. When decrypting with padding, the last block is held back
    // until this step: a 32-byte AES ciphertext of 20 bytes gives updated 16 and finished 4.
    if (EVP_CipherFinal_ex(context.get(), crypto::AsBytes(buffer) + updated, &finished) != 1) {
        crypto::Wipe(buffer);
        return Step::Final;
    }
    buffer.resize(static_cast<std::size_t>(updated) + static_cast<std::size_t>(finished));
    output = std::move(buffer);
    return Step::Done;
}

std::optional<std::string> RunOrNone(const Cipher& cipher, std::string_view key,
                                     std::string_view iv, std::string_view input) {
    std::string output;
    if (Run(cipher, key, iv, input, output) != Step::Done) {
        return std::nullopt;
    }
    return output;
}

std::optional<std::string> TripleDesBlock(Direction direction, std::string_view key,
                                          std::string_view iv, std::string_view block) {
    // Without padding Run would also take several whole blocks, 16 bytes for example; this holds
    // the block forms to one.
    if (block.size() != 8) {
        return std::nullopt;
    }
    return RunOrNone({EVP_des_ede_cbc(), direction, Padding::Off}, key, iv, block);
}

}  // namespace

int AesEcbDecryptKey(std::string_view key, std::string_view input, std::string& output) {
    switch (Run({EVP_aes_256_ecb(), Direction::Decrypt, Padding::Off}, key, {}, input, output)) {
        case Step::Done:
            return 0;
        case Step::SetUp:
            return 1;
        case Step::Update:
            return 2;
        case Step::Final:
            return 3;
    }
    return 1;
}

std::optional<std::string> AesCbcDecrypt(std::string_view key, std::string_view ciphertext,
                                         std::string_view iv) {
    auto plaintext =
        RunOrNone({EVP_aes_256_cbc(), Direction::Decrypt, Padding::On}, key, iv, ciphertext);
    // A ciphertext that holds nothing but padding deciphers to an empty text, which counts as a
    // failure here.
    if (!plaintext || plaintext->empty()) {
        return std::nullopt;
    }
    return plaintext;
}

std::optional<std::string> AesCbcEncrypt(std::string_view key, std::string_view iv,
                                         std::string_view plaintext) {
    return RunOrNone({EVP_aes_256_cbc(), Direction::Encrypt, Padding::On}, key, iv, plaintext);
}

std::string AesCbcEncryptHex(std::string_view key, std::string_view iv, std::string_view text) {
    const auto ciphertext = AesCbcEncrypt(key, iv, crypto::UpToFirstZero(text));
    // Even an empty text is padded to one block and gives 32 digits, so an empty result can only
    // mean failure.
    return ciphertext ? BytesToHex(*ciphertext) : std::string();
}

std::optional<std::string> TripleDesCbcEncrypt(std::string_view key, std::string_view iv,
                                               std::string_view plaintext) {
    return RunOrNone({EVP_des_ede_cbc(), Direction::Encrypt, Padding::On}, key, iv, plaintext);
}

std::optional<std::string> TripleDesEncryptBlock(std::string_view key, std::string_view iv,
                                                 std::string_view block) {
    return TripleDesBlock(Direction::Encrypt, key, iv, block);
}

std::optional<std::string> TripleDesDecryptBlock(std::string_view key, std::string_view iv,
                                                 std::string_view block) {
    return TripleDesBlock(Direction::Decrypt, key, iv, block);
}
