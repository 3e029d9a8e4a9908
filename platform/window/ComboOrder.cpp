/*
 * Compares two texts character by character through two-part sort keys, class first and place
 * within the class second. The first differing pair of keys decides, and the length decides if
 * there is none.
 */
#include "window/ComboOrder.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/CodePage.h"

namespace platform {
namespace {

// The sort key of one character: its class, then its place within the class.
std::pair<int, unsigned> SortKey(char16_t ch) {
    if (ch < 0x80) {
        if (ch >= u'0' && ch <= u'9') {
            return {1, ch};
        }
        if (ch >= u'a' && ch <= u'z') {
            // Small letters take the key of their capitals, so "ab" and "AB" compare as equal.
            return {2, static_cast<unsigned>(ch - u'a' + u'A')};
        }
        if (ch >= u'A' && ch <= u'Z') {
            return {2, ch};
        }
        return {0, ch};
    }
    const std::string bytes = WideToMultiByte(CodePage::Cp950, std::u16string(1, ch));
    if (bytes.size() == 2 && bytes != "??") {
        // The two bytes form one number, lead byte first: 0xA4 0x40 becomes 0xA440.
        return {3, (static_cast<unsigned>(static_cast<unsigned char>(bytes[0])) << 8) |
                       static_cast<unsigned char>(bytes[1])};
    }
    // Characters without a two-byte code come last, by their UTF-16 value.
    return {4, ch};
}

}  // namespace

int CompareComboText(const CString& a, const CString& b) {
    const std::u16string& left = a.Str();
    const std::u16string& right = b.Str();
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (left[i] == right[i]) {
            continue;
        }
        const auto keyLeft = SortKey(left[i]);
        const auto keyRight = SortKey(right[i]);
        if (keyLeft != keyRight) {
            return keyLeft < keyRight ? -1 : 1;
        }
    }
    if (left.size() != right.size()) {
        return left.size() < right.size() ? -1 : 1;
    }
    return 0;
}

}  // namespace platform
