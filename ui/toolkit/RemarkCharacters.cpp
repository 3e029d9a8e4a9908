/*
 * Judges the characters of a remark in two ways: against a set with one bit for each 16-bit code
 * unit, and by a round trip through code page 950.
 */
#include "toolkit/RemarkCharacters.h"

#include <bitset>
#include <string>

#include "base/CodePage.h"

namespace {

using CharacterSet = std::bitset<0x10000>;

// Adds the 95 printable ASCII characters less the 62 letters and digits, which leaves 33.
void AddAsciiSymbols(CharacterSet& set) {
    for (char16_t c = 0x20; c <= 0x7E; ++c) {
        const bool letterOrDigit =
            (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
        if (!letterOrDigit) {
            set.set(c);
        }
    }
}

// Every double-byte character of code page 950 from 0xA140 to 0xA24F, in code order.
void AddCodePageSymbols(CharacterSet& set) {
    std::string bytes;
    for (int lead = 0xA1; lead <= 0xA2; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            // Bytes 0x7F to 0xA0 are no second bytes in this code page. Lead 0xA1 thus gives 63 +
            // 94 = 157 pairs and lead 0xA2 the 16 from 0x40 to 0x4F.
            const bool validTrail = trail <= 0x7E || trail >= 0xA1;
            if (!validTrail || (lead == 0xA2 && trail > 0x4F)) {
                continue;
            }
            bytes.push_back(static_cast<char>(lead));
            bytes.push_back(static_cast<char>(trail));
        }
    }
    for (const char16_t c : platform::MultiByteToWide(platform::CodePage::Cp950, bytes)) {
        set.set(c);
    }
}

const CharacterSet& ForbiddenSet() {
    // Built once, on first use; C++ makes the initialisation of a local static thread-safe.
    static const CharacterSet set = [] {
        CharacterSet built;
        AddAsciiSymbols(built);
        AddCodePageSymbols(built);
        for (const char16_t c : {u'\uFF3B', u'\uFF3D', u'\uFF02'}) {
            built.set(c);
        }
        return built;
    }();
    return set;
}

}  // namespace

bool ContainsForbiddenChar(std::u16string_view text) {
    const CharacterSet& set = ForbiddenSet();
    for (const char16_t c : text) {
        // The set has 0x10000 bits, so each char16_t is a valid index and test cannot throw.
        if (set.test(c)) {
            return true;
        }
    }
    return false;
}

int ForbiddenCharCount() {
    return static_cast<int>(ForbiddenSet().count());
}

bool FitsCodePage950(std::u16string_view text) {
    using platform::CodePage;
    // A character the code page lacks does not come back as itself, so the comparison fails. An
    // empty text passes.
    const std::string bytes = platform::WideToMultiByte(CodePage::Cp950, text);
    return platform::MultiByteToWide(CodePage::Cp950, bytes) == text;
}
