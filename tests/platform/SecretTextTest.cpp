/*
 * Checks that the secret types behave like ordinary text or bytes yet leave no old content in the
 * memory they own. The tests keep the address of the block and look at its whole capacity, because
 * the size alone would hide what lies behind a shorter value.
 */
#include "base/SecretText.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

// The whole storage of a secret, what it holds now and what lies beyond.
std::string_view Storage(const SecretString& secret) {
    return {secret.data(), secret.capacity()};
}

bool AllZero(std::string_view bytes) {
    return bytes.find_first_not_of('\0') == std::string_view::npos;
}

TEST(SecretString, HoldsTextLikeAString) {
    SecretString text = "12";
    text += "34";
    text += '5';
    EXPECT_EQ(text, "12345");
    EXPECT_EQ(text.size(), 5u);
    EXPECT_STREQ(text.c_str(), "12345");
    // The argument points into the block that may have to grow, so its bytes must be read before
    // that block is given up.
    text += text.view();  // its own bytes
    EXPECT_EQ(text.view(), "1234512345");
    text = std::string("9");
    EXPECT_EQ(text, "9");
    const SecretString copy = text;
    EXPECT_EQ(copy, text);
    EXPECT_STREQ(SecretString().c_str(), "");
    EXPECT_TRUE(SecretString("").empty());
}

TEST(SecretString, ClearAndShorterValuesLeaveNothingOfTheOldOneEvenWhenShort) {
    SecretString pin = "1234";
    const char* storage = pin.data();
    pin.clear();
    EXPECT_TRUE(pin.empty());
    // The block is the same one as before, so the next check looks at the very bytes that held the
    // digits.
    EXPECT_EQ(pin.data(), storage);
    EXPECT_TRUE(AllZero(Storage(pin))) << "a short text is on the heap, wiped on clear";

    SecretString password = "long enough to need a block of its own";
    password = "ab";
    EXPECT_EQ(password, "ab");
    // The length 3 is given explicitly to include the terminator; from offset 3 on, everything
    // must be zero.
    EXPECT_EQ(Storage(password).substr(0, 3), std::string_view("ab\0", 3));
    EXPECT_TRUE(AllZero(Storage(password).substr(3))) << "the tail of the longer value";
}

TEST(SecretString, AMovedFromSecretIsEmptyAndTheMoveKeepsTheBlock) {
    SecretString from = "246810";
    const char* storage = from.data();
    SecretString to = std::move(from);
    EXPECT_EQ(to, "246810");
    EXPECT_EQ(to.data(), storage) << "no copy left behind";
    EXPECT_TRUE(from.empty());  // NOLINT(bugprone-use-after-move): what a move leaves
}

TEST(SecretBytes, WipedOnClear) {
    const std::uint8_t key[] = {1, 2, 3, 4, 5, 6, 7, 8};
    SecretBytes bytes(key);
    EXPECT_EQ(bytes.size(), 8u);
    const std::uint8_t* storage = bytes.data();
    bytes.clear();
    EXPECT_EQ(bytes.data(), storage);
    // The size is 0 after the clear, so the loop runs over the capacity.
    for (std::size_t i = 0; i < bytes.capacity(); ++i) {
        EXPECT_EQ(storage[i], 0) << i;
    }
}

}  // namespace
