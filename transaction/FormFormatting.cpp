/*
 * Edits form texts in place so that they have the width and characters a record or bill number
 * needs. The two functions that add cents must run once per form, since a second call would append
 * "00" again.
 */
#include "transaction/FormFormatting.h"

#include <array>
#include <string_view>

#include "base/DebugOutput.h"

namespace {

// The number of zeros put in front.
std::size_t PadLeft(std::string& text, std::size_t width) {
    // Also guards the unsigned subtraction below, which would wrap for a longer text.
    if (text.size() >= width) {
        return 0;
    }
    const std::size_t zeros = width - text.size();
    text.insert(0, zeros, '0');
    return zeros;
}

// The two digits of each letter A to Z.
constexpr std::array<std::string_view, 26> kLetterCodes{
    "10", "11", "12", "13", "14", "15", "16", "17", "34", "18", "19", "20", "21",
    "22", "35", "23", "24", "25", "26", "27", "28", "29", "32", "30", "31", "33",
};

}  // namespace

void PadAmountTo14(transactionForm& form) {
    PadLeft(form.transAmount, 14);
}

void AmountWithCentsTo14(transactionForm& form) {
    // The cents go on before the padding: "1500" becomes "150000" and then "00000000150000".
    form.transAmount += "00";
    PadLeft(form.transAmount, 14);
}

void AmountWithCentsTo16(transactionForm& form) {
    form.transAmount += "00";
    PadLeft(form.transAmount, 16);
}

void PadTransfereeAccountTo16(transactionForm& form) {
    const std::size_t zeros = PadLeft(form.DepositAccount, 16);
    if (zeros > 0) {
        OutputDebugStringA(std::string(zeros, '0').c_str());
    }
}

void ConvertIdLeadingLetter(std::string& text) {
    if (text.empty()) {
        return;
    }
    char first = text[0];
    if (first >= 'a' && first <= 'z') {
        first = static_cast<char>(first - 'a' + 'A');
    }
    if (first < 'A' || first > 'Z') {
        return;
    }
    // The text grows by one character: "A123456789" becomes "10123456789", and a leading "i" is
    // looked up as "I" and gives "34".
    text.replace(0, 1, kLetterCodes[static_cast<std::size_t>(first - 'A')]);
}
