// Published known-answer vectors for the primitives of the service's cryptography.
#include <gtest/gtest.h>

#include "crypto/BlockCiphers.h"
#include "crypto/CryptUtil.h"
#include "crypto/Digests.h"
#include "crypto/HexText.h"

namespace {

// A hex text that cannot be converted makes value() throw, and gtest reports the test as failed
// before a cipher runs on the wrong input.
std::string Bytes(std::string_view hex) {
    return HexStringToBytes(hex).value();
}

}  // namespace

// RFC 2202, test cases 1 and 2 (HMAC-SHA1).
TEST(KnownAnswer, HmacSha1) {
    // MacMsg takes the message first and the key second, here the byte 0x0B twenty times. Swapping
    // the two would still compile and give another digest.
    EXPECT_EQ(BytesToHex(MacMsg("Hi There", std::string(20, '\x0b')).value()),
              "B617318655057264E28BC0B6FB378C8EF146BE00");
    EXPECT_EQ(BytesToHex(MacMsg("what do ya want for nothing?", "Jefe").value()),
              "EFFCDF6AE5EB2FA2D27416D5F184DF9C259A7C79");
    // The Base64 form covers the same digest as the hex check above: its first bytes EF FC DF
    // become "7/zf". The 20 bytes give 28 characters, and the expected text also ends in a line
    // feed.
    const CCryptUtil crypt;
    EXPECT_EQ(crypt.MacBase64("what do ya want for nothing?", "Jefe"),
              "7/zfauXrL6LSdBbV8YTfnCWafHk=\n");
}

// NIST CAVP TDES Multiblock Message Test, TCBCMMT2.rsp (two-key, CBC), the first encrypt and
// decrypt vectors, worked one block at a time.
TEST(KnownAnswer, TwoKeyTripleDesCbc) {
    // Two-key form: 16 bytes, so the first 8 serve again as the third DES key.
    const std::string key = Bytes("70A88FA1DFB9942FA77F40157FFEF2AD");
    const std::string iv = Bytes("ECE08CE2FDC6CE80");
    const auto first = TripleDesEncryptBlock(key, iv, Bytes("BC225304D5A3A5C9"));
    // Stops the test before *first is read, here and again as the chaining value of the next
    // block.
    ASSERT_TRUE(first);
    EXPECT_EQ(BytesToHex(*first), "27F67DC87AF7DDB4");
    // CBC by hand: the ciphertext of the first block takes the place of the IV for the second.
    EXPECT_EQ(BytesToHex(TripleDesEncryptBlock(key, *first, Bytes("918FC5006CBC40CC")).value()),
              "B68F63FA7C2D454A");
    // The whole-message call must match the two chained single-block calls. substr cuts bytes
    // before the hex conversion, so 16 bytes (two blocks) are compared and anything after them is
    // left out.
    EXPECT_EQ(BytesToHex(TripleDesCbcEncrypt(key, iv, Bytes("BC225304D5A3A5C9918FC5006CBC40CC"))
                             .value()
                             .substr(0, 16)),
              "27F67DC87AF7DDB4B68F63FA7C2D454A");

    const std::string decryptKey = Bytes("464092CDBF736D38FB1FE6A12A94AE0E");
    EXPECT_EQ(BytesToHex(TripleDesDecryptBlock(decryptKey, Bytes("5423455F00023B01"),
                                               Bytes("3F6050B74ED64416"))
                             .value()),
              "9CBE7D1B5CDD1864");
    // In decryption the chaining value is the previous ciphertext block, 3F60..., and not the
    // plaintext just recovered from it.
    EXPECT_EQ(BytesToHex(TripleDesDecryptBlock(decryptKey, Bytes("3F6050B74ED64416"),
                                               Bytes("BC23D53B0469ED7A"))
                             .value()),
              "C3095BA810575960");
}

// NIST SP 800-38A, F.2.5 (CBC-AES256.Encrypt); the padding block follows the four given blocks.
TEST(KnownAnswer, Aes256Cbc) {
    const std::string key =
        Bytes("603DEB1015CA71BE2B73AEF0857D77811F352C073B6108D72D9810A30914DFF4");
    const std::string iv = Bytes("000102030405060708090A0B0C0D0E0F");
    const std::string plaintext = Bytes(
        "6BC1BEE22E409F96E93D7E117393172AAE2D8A571E03AC9C9EB76FAC45AF8E51"
        "30C81C46A35CE411E5FBC1191A0A52EFF69F2445DF4F9B17AD2B417BE66C3710");
    const std::string ciphertext =
        "F58C4C04D6E5F1BA779EABFB5F7BFBD69CFC4E967EDB808D679F777BC6702C7D"
        "39F23369A9D9BACFA530E26304231461B2EB05E2C39BE9FCDA6C19078C6A9D1B";
    const std::string sealed = AesCbcEncryptHex(key, iv, plaintext);
    // The 64 plaintext bytes already fill four 16-byte blocks, so padding adds a whole fifth
    // block: 128 hex digits plus 32 make 160. The length is asserted before the text is cut.
    ASSERT_EQ(sealed.size(), ciphertext.size() + 32);
    // The padding block is left out because the published vector ends after four blocks.
    EXPECT_EQ(sealed.substr(0, ciphertext.size()), ciphertext);
    // Decryption takes bytes where encryption returned hex, and its IV comes last instead of
    // second. Getting exactly 64 bytes back shows that the padding was removed.
    EXPECT_EQ(AesCbcDecrypt(key, Bytes(sealed), iv), plaintext);
}

// RFC 1321, appendix A.5 (the test suite).
TEST(KnownAnswer, Md5) {
    // The last text has 80 characters, more than MD5's 64-byte block, so it also covers a message
    // hashed over several blocks.
    const std::pair<std::string, const char*> vectors[] = {
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& [text, digest] : vectors) {
        std::string output(16, '\0');
        // The size goes in as the room in the output buffer and is checked afterwards as the
        // digest length, so it has to be set anew for each text.
        std::size_t size = output.size();
        ASSERT_EQ(Md5Digest(size, reinterpret_cast<unsigned char*>(output.data()), text.data(),
                            text.size()),
                  0);
        EXPECT_EQ(size, 16u);
        EXPECT_EQ(BytesToHex(output), digest) << text;
    }
}
