/*
 * Exercises a keypad whose keys give out encrypted tokens instead of digits. A layout has four
 * rows of ten digits, and mode selects the row on display. The token of a position is the hex of
 * its whole four-digit column, encrypted under the keypad's key and IV; decoding decrypts the
 * column and takes the digit at index mode. InitKey must precede Generate, and a token is tied to
 * its key but not to the mode. Some tests fix this state by hand for exact values, others use
 * random layouts and check what must hold for each of them.
 */
#include "toolkit/VirtualKeypad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "crypto/BlockCiphers.h"
#include "crypto/HexText.h"
#include "crypto/RandomSource.h"

namespace {

std::string Bytes(std::string_view hex) {
    std::string bytes;
    HexToBytes(hex, bytes);
    return bytes;
}

// Sorting ten distinct digits can give only "0123456789", so a repeated or foreign character shows
// up as a difference.
bool IsPermutation(const std::array<char, CVKB::kPositions>& row) {
    std::string sorted(row.begin(), row.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted == "0123456789";
}

// A keypad with a fixed key and IV and a layout of the test's choosing.
void FixKeypad(CVKB& keypad, int mode) {
    keypad.key = Bytes("00112233445566778899AABBCCDDEEFF");
    keypad.iv = Bytes("0001020304050607");
    // Column 0 reads 1, 2, 3, 4 from top to bottom, so the digit decoded from position 0 tells
    // which row was used.
    keypad.rows = {{{'1', '0', '2', '3', '4', '5', '6', '7', '8', '9'},
                    {'2', '1', '0', '3', '4', '5', '6', '7', '8', '9'},
                    {'3', '1', '2', '0', '4', '5', '6', '7', '8', '9'},
                    {'4', '1', '2', '3', '0', '5', '6', '7', '8', '9'}}};
    keypad.mode = mode;
    // shown and tokens are derived from rows, mode, key and IV. They are set here by hand and must
    // follow any change to those, or display and decoding would disagree.
    keypad.shown = keypad.rows[mode];
    for (int k = 0; k < CVKB::kPositions; ++k) {
        std::string block;
        CVKB::EncryptBlock(
            std::string{keypad.rows[0][k], keypad.rows[1][k], keypad.rows[2][k], keypad.rows[3][k]},
            block, keypad.key, keypad.iv);
        keypad.tokens[k] = BytesToHex(block);
    }
}

void Ready(CVKB& keypad) {
    // A failed ASSERT returns from this helper only; the calling test is marked failed but runs
    // on.
    ASSERT_EQ(keypad.InitKey(), 0);
    ASSERT_EQ(keypad.Generate(), 0);
}

}  // namespace

TEST(VirtualKeypad, TokenOfAFixedKeyAndColumn) {
    // Position 0 holds the column "1234": 3DES-EDE-CBC of 31 32 33 34 04 04 04 04.
    for (int mode = 0; mode < CVKB::kRows; ++mode) {
        CVKB keypad;
        FixKeypad(keypad, mode);
        SecretString token;
        ASSERT_EQ(keypad.GetKeyToken(0, token), 0);
        // The expected token is the same in all four modes, because the mode is not part of the
        // encrypted block.
        EXPECT_EQ(token, "98273994A5D33262");
        SecretString digits;
        ASSERT_EQ(keypad.DecodeTokens(digits, token), 0);
        // Mode 2, for example, picks the third byte of "1234", giving '3'.
        EXPECT_EQ(digits, std::string(1, static_cast<char>('1' + mode)));
    }
}

TEST(VirtualKeypad, LayoutIsAPermutationInEveryRowWithDistinctTokens) {
    // Layouts are random, so several are drawn to make a rare bad one more likely to show.
    for (int round = 0; round < 20; ++round) {
        CVKB keypad;
        Ready(keypad);
        for (const auto& row : keypad.rows) {
            EXPECT_TRUE(IsPermutation(row));
        }
        EXPECT_TRUE(IsPermutation(keypad.shown));
        EXPECT_EQ(keypad.shown, keypad.rows[keypad.mode]);
        const std::set<std::string> distinct(keypad.tokens.begin(), keypad.tokens.end());
        // Row 0 has no repeats, so no two columns are equal, and under one key and IV different
        // blocks encrypt differently.
        EXPECT_EQ(distinct.size(), 10u);
        for (const std::string& token : keypad.tokens) {
            EXPECT_EQ(token.size(), 16u);
            EXPECT_EQ(IsHexString(16, token), 0);
            EXPECT_TRUE(std::none_of(token.begin(), token.end(), ::islower));
        }
    }
}

TEST(VirtualKeypad, PressedPositionsDecodeToTheDigitsTheyShowed) {
    CVKB keypad;
    Ready(keypad);
    KeypadTokens field;
    std::string expected;
    // Position 3 is pressed twice to show that repeated keys are kept and decode in order.
    for (const int position : {3, 3, 9, 0, 5}) {
        SecretString token;
        ASSERT_EQ(keypad.GetKeyToken(position, token), 0);
        field += token;
        expected += keypad.shown[position];
    }
    SecretString digits;
    // Five tokens make 80 characters; the two added ones do not fill a sixth group of 16.
    ASSERT_EQ(keypad.DecodeTokens(digits, std::string(field.view()) + "AB"),
              0);  // a partial token is ignored
    EXPECT_EQ(digits, expected);
}

TEST(VirtualKeypad, EncodeThenDecodeGivesTheDigitsBack) {
    CVKB keypad;
    Ready(keypad);
    // Leading zeros must survive, so digits are handled as text and not as a number. 16 digits is
    // the longest input accepted, and an empty one succeeds with an empty field.
    for (const std::string digits : {"0123456789", "0001234567890123", "7", ""}) {
        KeypadTokens field;
        ASSERT_EQ(keypad.EncodeDigits(digits, field), 0) << digits;
        EXPECT_EQ(field.size(), digits.size() * 16);
        SecretString decoded;
        ASSERT_EQ(keypad.DecodeTokens(decoded, field), 0);
        EXPECT_EQ(decoded, digits);
    }
}

TEST(VirtualKeypad, EncodeRefusesWhatIsNotUpTo16DecimalDigits) {
    CVKB keypad;
    Ready(keypad);
    // The last text has 17 digits, one over the limit. A refusal must leave the caller's field as
    // it was.
    for (const std::string text : {"12A4", "12 4", "-1", "00012345678901234"}) {
        KeypadTokens field = "untouched";
        EXPECT_EQ(keypad.EncodeDigits(text, field), -1) << text;
        EXPECT_EQ(field, "untouched");
    }
}

TEST(VirtualKeypad, TokensTakenBeforeANewLayoutReadUnderTheNewMode) {
    CVKB keypad;
    Ready(keypad);
    SecretString token;
    keypad.GetKeyToken(4, token);
    // Copied before Generate replaces the rows. The key stays the same, which is why the old token
    // can still be decrypted.
    const auto oldRows = keypad.rows;
    ASSERT_EQ(keypad.Generate(), 0);
    SecretString digits;
    ASSERT_EQ(keypad.DecodeTokens(digits, token), 0);
    // The token carries the old column of position 4; the new mode picks its row.
    EXPECT_EQ(digits, std::string(1, oldRows[keypad.mode][4]));
}

TEST(VirtualKeypad, ForeignOrMalformedTokensDecodeToNothingUsable) {
    CVKB keypad;
    CVKB other;
    Ready(keypad);
    Ready(other);
    SecretString token;
    other.GetKeyToken(1, token);
    SecretString digits = "stale";
    // A well-formed token that cannot be read is not an error: the call returns 0, and the old
    // content of digits must be gone.
    EXPECT_EQ(keypad.DecodeTokens(digits, token), 0);
    // A token of another keypad fails the pad check (or, rarely, passes it as garbage).
    EXPECT_LE(digits.size(), 1u);
    // The two literals join into 16 characters, a full token, so the refusal is due to the letters
    // Z and not to the length.
    EXPECT_EQ(keypad.DecodeTokens(digits,
                                  "ZZ27399"
                                  "4A5D33262"),
              -1);
    // Valid hex, but 17 tokens, where at most 16 are accepted.
    EXPECT_EQ(keypad.DecodeTokens(digits, std::string(17 * 16, 'A')), -1);
    EXPECT_EQ(keypad.GetKeyToken(10, token), -1);
    EXPECT_EQ(keypad.GetKeyToken(-1, token), -1);
}

TEST(VirtualKeypad, AShortBlockDecodesTheDigitsItHolds) {
    // Five pad bytes leave three digit bytes: modes 0 to 2 read theirs, mode 3 finds none.
    for (int mode = 0; mode < CVKB::kRows; ++mode) {
        CVKB keypad;
        FixKeypad(keypad, mode);
        std::string plain = "123";
        // Three digits and five pad bytes fill the 8-byte block exactly. Index 3 then lies past
        // the digits, so mode 3 succeeds with an empty result.
        plain.append(5, '\x05');
        const std::string token = BytesToHex(*TripleDesEncryptBlock(keypad.key, keypad.iv, plain));
        SecretString digits = "stale";
        ASSERT_EQ(keypad.DecodeTokens(digits, token), 0);
        EXPECT_EQ(digits, mode < 3 ? std::string(1, static_cast<char>('1' + mode)) : "") << mode;
    }
}

TEST(VirtualKeypad, DecryptBlockPadRule) {
    const std::string key = Bytes("00112233445566778899AABBCCDDEEFF");
    const std::string iv = Bytes("0001020304050607");
    struct Case {
        unsigned char pad;
        int result;
        std::size_t length;
    };
    // The last byte says how many bytes to drop, from 0 to 8. With 4, "ABCD" remains although the
    // bytes before the last are letters: only the last one is examined. With 0 all eight stay,
    // including the zero byte, and 9 exceeds the block.
    for (const Case c : {Case{0, 0, 8}, Case{4, 0, 4}, Case{8, 0, 0}, Case{9, -2, 0}}) {
        std::string plain = "ABCDEFG";
        plain.push_back(static_cast<char>(c.pad));
        const std::string block = *TripleDesEncryptBlock(key, iv, plain);
        SecretString out = "untouched";
        // DecryptBlock takes the IV before the key, the reverse of the encrypting calls; swapping
        // two strings would still compile.
        EXPECT_EQ(CVKB::DecryptBlock(out, iv, key, block), c.result) << int(c.pad);
        EXPECT_EQ(out, c.result == 0 ? plain.substr(0, c.length) : "untouched");
    }
}

TEST(VirtualKeypad, HexHelpers) {
    std::string bytes = "untouched";
    // Only the first n characters are examined, so the trailing "zz" matters at 5 but not at 4. A
    // count beyond the text is refused.
    EXPECT_EQ(IsHexString(4, "0aF9zz"), 0);
    EXPECT_EQ(IsHexString(5, "0aF9zz"), -1);
    EXPECT_EQ(IsHexString(9, "0aF9"), -1);
    // An odd count cannot form whole bytes. Both refusals leave the output alone.
    EXPECT_EQ(HexToBytesStrict(3, "0aF", bytes), -1);
    EXPECT_EQ(HexToBytesStrict(4, "0aGF", bytes), -1);
    EXPECT_EQ(bytes, "untouched");
    EXPECT_EQ(HexToBytesStrict(4, "0aF9zz", bytes), 0);
    EXPECT_EQ(bytes, "\x0a\xf9");
}

TEST(VirtualKeypad, AFailingRandomSourceIsAnErrorNotAZeroKeyOrAHang) {
    {
        // The replacement lasts until the end of the block, so the keypad set up after it draws
        // from the normal source again.
        const crypto::ScopedRandomSource failing([](std::span<unsigned char>) { return false; });
        CVKB keypad;
        EXPECT_EQ(keypad.InitKey(), -1);
        EXPECT_TRUE(keypad.key.empty());
        EXPECT_EQ(keypad.Generate(), -1);
        EXPECT_FALSE(RandomByte().has_value());
    }
    CVKB keypad;
    Ready(keypad);
    const auto layout = keypad.rows;
    {
        // A generator stuck on one value can never finish a row: refused, the layout kept.
        const crypto::ScopedRandomSource stuck([](std::span<unsigned char> bytes) {
            // With 7 each time, a row gets one digit and then only repeats, so Generate has to
            // give up instead of drawing forever.
            std::fill(bytes.begin(), bytes.end(), 7);
            return true;
        });
        EXPECT_EQ(keypad.Generate(), -1);
    }
    EXPECT_EQ(keypad.rows, layout);
}
