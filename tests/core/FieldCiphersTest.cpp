/*
 * Checks the ciphers and digests applied to single fields: AES values in hexadecimal, RSA-sealed
 * PIN blocks, one-block triple DES, MD5 and digits packed through EBCDIC. Round trips through the
 * client's own functions are backed by a development peer that opens what CCryptUtil seals and
 * seals what it must open. PIN blocks are compared after the peer has opened them, because their
 * RSA padding is random. Refusals differ by function: an empty string, nullopt, a numeric code or
 * an exception.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/CodePage.h"
#include "crypto/BlockCiphers.h"
#include "crypto/CryptUtil.h"
#include "crypto/Digests.h"
#include "crypto/EbcdicPacking.h"
#include "crypto/HexText.h"
#include "crypto/RsaPublicKey.h"
#include "support/DevelopmentPeer.h"

namespace {

const std::string kIv = "0123456789abcdef";
const std::string kOtherIv = "fedcba9876543210";

// The 8-byte block inside an RSA-encrypted PIN block, as hexadecimal.
std::string OpenPinBlock(const std::string& sealed) {
    const auto block = DevelopmentPeer().DecryptChunks(sealed + "%");
    return block ? BytesToHex(*block) : "none";
}

}  // namespace

TEST(FieldCiphers, ReplyValuesRoundTripUnderTheRequestIv) {
    const CCryptUtil crypt;
    // The lengths lie around block borders, since padding always adds at least one byte: 15
    // characters give one block of 32 digits, while 16 already need a second, 64 digits.
    for (const std::size_t length : {0, 1, 15, 16, 31, 32, 100}) {
        const std::string text(length, 'v');
        const std::string hex = crypt.AesEncryptHexB(text, kIv);
        EXPECT_EQ(hex.size(), (length / 16 + 1) * 32) << length;
        EXPECT_EQ(crypt.AesDecryptHexB(hex, kIv), text);
        EXPECT_EQ(DevelopmentPeer().DecryptValue(kIv, hex), text);
    }
    // Another IV changes only the first block.
    const std::string text = "0123456789ABCDEF-second-block";
    // CBC mixes the IV into the first plaintext block only. With 29 characters the padding lies in
    // the second block, so decryption still succeeds; in a text under 16 characters the other IV
    // would damage the padding itself.
    const std::string other = crypt.AesDecryptHexB(crypt.AesEncryptHexB(text, kIv), kOtherIv);
    ASSERT_EQ(other.size(), text.size());
    EXPECT_NE(other.substr(0, 16), text.substr(0, 16));
    EXPECT_EQ(other.substr(16), text.substr(16));
    // The text ends at its first zero byte.
    EXPECT_EQ(crypt.AesEncryptHexB(std::string("ab\0cd", 5), kIv), crypt.AesEncryptHexB("ab", kIv));
}

TEST(FieldCiphers, IvValuesDecryptUnderNewAesAndTheFixedIv) {
    const CCryptUtil crypt;
    const std::string hex = DevelopmentPeer().EncryptIvParameter(kIv);
    EXPECT_EQ(crypt.AesDecryptHexA(hex, GetBuildSettings().FixedAesIV), kIv);
    EXPECT_EQ(crypt.AesDecryptHexB(hex, GetBuildSettings().FixedAesIV), "");
}

// AesDecryptHexB reports failure as an empty string, which is also what an encrypted empty text
// gives back. The nullopt of AesDecryptHexA keeps the two apart.
TEST(FieldCiphers, MalformedOrForeignCiphertextDoesNotDecrypt) {
    const CCryptUtil crypt;
    const std::string good = crypt.AesEncryptHexB("a value of the page", kIv);
    std::string badDigit = good;
    badDigit[5] = 'G';
    std::string badPadding = good;
    // Altering the last ciphertext byte scrambles the whole last plaintext block, padding
    // included. The choice of '0' or '1' makes sure the digit really changes.
    badPadding[good.size() - 1] = badPadding[good.size() - 1] == '0' ? '1' : '0';
    const std::string cases[] = {
        "",
        "ABC",
        std::string(32, 'Z'),
        badDigit,
        good.substr(0, good.size() - 1),
        good.substr(0, good.size() - 2),
        badPadding,
        "null",
    };
    for (const std::string& hex : cases) {
        EXPECT_EQ(crypt.AesDecryptHexB(hex, kIv), "") << hex;
        EXPECT_EQ(crypt.AesDecryptHexA(hex, kIv), std::nullopt) << hex;
    }
    EXPECT_EQ(crypt.AesDecryptHexA(good, kIv), std::nullopt) << "NEWBHO text under NEWAES";
    EXPECT_EQ(crypt.AesDecryptHexB(good, "short iv"), "");

    BuildSettings noKeys = GetBuildSettings();
    noKeys.KeyTableText.clear();
    const CCryptUtil empty(noKeys);
    EXPECT_EQ(empty.AesEncryptHexB("x", kIv), "");
    EXPECT_EQ(empty.AesDecryptHexB(good, kIv), "");
}

// Byte by byte for the first case: 34 xor 12 is 26, FF xor 34 is CB, FF xor 56 is A9. The account
// field starts with two zero bytes, so the length and the first two PIN digits stay readable.
TEST(PinBlocks, FormatZeroBlockIsPinFieldXorAccountField) {
    const CCryptUtil crypt;
    // PIN field 04 12 34 FF FF FF FF FF; account field 00 00 12 34 56 78 90 12.
    EXPECT_EQ(OpenPinBlock(crypt.EncryptPinBlock("1234", "123456789012")), "041226CBA9876FED");
    // 12 digits: 0C, the digits, then "FF".
    EXPECT_EQ(OpenPinBlock(crypt.EncryptPinBlock("123456789012", "000000000000")),
              "0C123456789012FF");
    const std::string sealed = crypt.EncryptPinBlock("1234", "123456789012");
    EXPECT_EQ(sealed.size(), 344u);
    EXPECT_NE(sealed, crypt.EncryptPinBlock("1234", "123456789012")) << "PKCS #1 v1.5 is random";
}

// A letter becomes one byte holding its place in the alphabet, so Z, the 26th, is 1A; the digits
// follow two to a byte and zeros fill the rest. The block is again an XOR: for "Z1", 06 xor 1A is
// 1C and 12 xor 10 is 02.
TEST(PinBlocks, IdentityBlockTakesOneOrTwoLetters) {
    const CCryptUtil crypt;
    // PIN field 04 12 34 FF FF FF FF FF.
    // "A123456789": 01 12 34 56 78 90 00 00.
    EXPECT_EQ(OpenPinBlock(crypt.EncryptIdPinBlock("1234", "A123456789")), "050000A9876FFFFF");
    // "AB12345678": 01 02 12 34 56 78 00 00.
    EXPECT_EQ(OpenPinBlock(crypt.EncryptIdPinBlock("1234", "AB12345678")), "051026CBA987FFFF");
    // "Z1": 1A 10 00 00 00 00 00 00 and a PIN of 6 digits: 06 12 34 56 FF FF FF FF.
    EXPECT_EQ(OpenPinBlock(crypt.EncryptIdPinBlock("123456", "Z1")), "1C023456FFFFFFFF");
    // An identity of one character throws, while the other unusable identities below come back as
    // an empty string.
    EXPECT_THROW(crypt.EncryptIdPinBlock("1234", "A"), std::out_of_range);
}

TEST(PinBlocks, InputThatCannotMakeABlockGivesNone) {
    const CCryptUtil crypt;
    // The account must have exactly 12 digits, whereas 12 is an upper limit for the PIN: the test
    // above seals one of 4.
    const std::pair<std::string, std::string> formatZero[] = {
        {"1234567890123", "123456789012"},  // PIN of 13 characters
        {"1234", "1234567890123"},          // account of 13
        {"1234", "12345678901"},            // account of 11: no 12 digits to bind
        {"12a$", "123456789012"},           // PIN not hexadecimal
        {"1234", "1234567890X2"},           // account not hexadecimal
    };
    for (const auto& [pin, account] : formatZero) {
        EXPECT_EQ(crypt.EncryptPinBlock(pin, account), "") << pin << " " << account;
    }
    const std::pair<std::string, std::string> identity[] = {
        {"1234567", "A123456789"},  // PIN of 7
        {"1234", "A1234567890"},    // identity of 11
        {"1234", "A12345678X"},     // identity digits not hexadecimal
    };
    for (const auto& [pin, id] : identity) {
        EXPECT_EQ(crypt.EncryptIdPinBlock(pin, id), "") << pin << " " << id;
    }
    EXPECT_EQ(crypt.HsmRsaEncrypt("7 bytes"), "");
}

// The functions take one 8-byte block with a 16-byte key and an 8-byte IV. They neither add nor
// strip padding: the four 04 bytes come from the caller and come back with the text.
TEST(TripleDesBlocks, RoundTripAndRefuseOtherSizes) {
    const std::string key = "0123456789ABCDEF";
    const std::string iv = "ivivivi!";
    const auto sealed = TripleDesEncryptBlock(key, iv, "1234\x04\x04\x04\x04");
    ASSERT_TRUE(sealed);
    EXPECT_EQ(TripleDesDecryptBlock(key, iv, *sealed), "1234\x04\x04\x04\x04");
    EXPECT_EQ(TripleDesEncryptBlock(key, iv, "1234567"), std::nullopt);
    EXPECT_EQ(TripleDesEncryptBlock(key.substr(0, 15), iv, "12345678"), std::nullopt);
    EXPECT_EQ(TripleDesEncryptBlock(key, "iv", "12345678"), std::nullopt);
}

// The size is the room on entry and the digest length on success. Code 1 stands for missing data,
// which includes a length of 0 with a valid pointer, and 2 for an output that is null or under 16
// bytes; a refusal for room leaves the size alone.
TEST(Md5Digest, RefusesMissingDataAndSmallOutputAndTakesAnyLength) {
    std::string output(16, '\0');
    auto* out = reinterpret_cast<unsigned char*>(output.data());
    std::size_t size = 15;
    EXPECT_EQ(Md5Digest(size, out, "abc", 3), 2);
    EXPECT_EQ(size, 15u);
    size = 16;
    EXPECT_EQ(Md5Digest(size, out, "abc", 0), 1);
    EXPECT_EQ(Md5Digest(size, out, nullptr, 3), 1);
    EXPECT_EQ(Md5Digest(size, nullptr, "abc", 3), 2);
    // 70,000 bytes: past any 16-bit length.
    const std::string large(70000, 'a');
    // A length cut to 16 bits would hash only 70,000 - 65,536 = 4,464 bytes and give another
    // digest.
    size = 32;
    ASSERT_EQ(Md5Digest(size, out, large.data(), large.size()), 0);
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(BytesToHex(output), "0B21388E04A856F824A29C58D71C8D40");
}

TEST(EbcdicPacking, TableIsCodePage1047WithEightOverrides) {
    const std::pair<unsigned, unsigned> overrides[] = {
        {0x0A, 0x15}, {0x85, 0x04}, {0x87, 0x08}, {0x8F, 0x14},
        {0x92, 0x25}, {0x97, 0x17}, {0x9C, 0x1A}, {0x9D, 0x1B},
    };
    bool seen[256] = {};
    for (unsigned byte = 0; byte < 256; ++byte) {
        const unsigned code = ToEbcdic(static_cast<unsigned char>(byte));
        seen[code] = true;
        const auto* override = std::find_if(std::begin(overrides), std::end(overrides),
                                            [&](const auto& o) { return o.first == byte; });
        if (override != std::end(overrides)) {
            EXPECT_EQ(code, override->second) << byte;
        } else if (byte != 0) {
            // Bytes 01 to FF equal their Unicode code points, so each can be converted as one
            // character; zero is checked on its own below.
            const std::string expected = platform::WideToMultiByte(
                platform::CodePage::Ibm1047, std::u16string(1, static_cast<char16_t>(byte)));
            ASSERT_EQ(expected.size(), 1u) << byte;
            EXPECT_EQ(code, static_cast<unsigned char>(expected[0])) << byte;
        }
    }
    EXPECT_EQ(ToEbcdic(0), 0);
    EXPECT_EQ(std::count(std::begin(seen), std::end(seen), true), 256) << "not one-to-one";
}

// Only the low half of each EBCDIC code is kept. 'A' is C1 and 'J' is D1, hence 11; 'S' is E2 and
// a blank is 40, hence 20. Letters therefore pack without an error, and an odd last character is
// dropped.
TEST(EbcdicPacking, PacksLowHalvesTwoCharactersAByte) {
    const std::pair<std::string, std::string> cases[] = {
        {"1234", "1234"},
        {"12345", "1234"},
        {"AJ", "11"},
        {"S ", "20"},
        {"", ""},
        {"9", ""},
        {"20240131235959", "20240131235959"},
    };
    for (const auto& [text, packed] : cases) {
        EXPECT_EQ(BytesToHex(PackDigitsEbcdic(text)), packed) << text;
    }
}
