/*
 * Converts text between UTF-16 and either a code page or UTF-8. The code page directions run iconv
 * through a Converter made for each call: Step converts up to the first sequence it cannot handle,
 * the caller writes "?", skips that input, resets the descriptor and goes on. The UTF-8 directions
 * are written out by hand and put U+FFFD for malformed input. Bad text therefore never fails a
 * conversion; only a code page pair unknown to iconv throws.
 */
#include "base/CodePage.h"

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace platform {
namespace {

// Names the byte order of char16_t in memory, so units and bytes can be copied as they are and
// iconv adds no byte order mark.
constexpr const char* kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
constexpr char16_t kReplacement = u'\uFFFD';

const char* IconvName(CodePage codePage) {
    switch (codePage) {
        case CodePage::Cp950:
            return "CP950";
        case CodePage::Ibm1047:
            return "IBM1047";
    }
    return "CP950";
}

// One iconv conversion descriptor; iconv_t is not shared between calls, so this is thread-safe.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        // Throwing from the constructor means the destructor does not run, so iconv_close never
        // gets the invalid descriptor.
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {  // NOLINT(performance-no-int-to-ptr)
            throw std::runtime_error(std::string("no conversion from ") + from + " to " + to);
        }
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much as it can; returns the errno that stopped it, or 0 at the end of the input.
    int Step(const char*& in, std::size_t& inLeft, std::string& out) {
        char buffer[4096];
        while (inLeft > 0) {
            char* outPtr = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t rc = iconv(cd_, const_cast<char**>(&in), &inLeft, &outPtr, &outLeft);
            // Saved at once, because the append below may allocate and change errno.
            const int error = errno;
            // Output produced before a stop is kept, also when the call failed.
            out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
            if (rc != static_cast<std::size_t>(-1)) {
                continue;
            }
            // E2BIG only means that the buffer is full; iconv has moved in and inLeft on, so the
            // loop continues with an empty buffer.
            if (error != E2BIG) {
                return error;
            }
        }
        return 0;
    }

    void Reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t cd_;
};

// Copies bytes instead of casting the pointer, which avoids any question of alignment; an odd last
// byte would be dropped.
void AppendUnits(std::u16string& out, const std::string& bytes) {
    const std::size_t start = out.size();
    out.resize(start + bytes.size() / 2);
    std::memcpy(out.data() + start, bytes.data(), (bytes.size() / 2) * 2);
}

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

std::u16string MultiByteToWide(CodePage codePage, std::string_view text) {
    Converter converter(kUtf16, IconvName(codePage));
    std::u16string result;
    std::string bytes;
    const char* in = text.data();
    std::size_t inLeft = text.size();
    while (inLeft > 0) {
        bytes.clear();
        const int stop = converter.Step(in, inLeft, bytes);
        AppendUnits(result, bytes);
        if (stop == 0) {
            break;
        }
        // An undefined or incomplete sequence: one replacement, then resynchronise on the next
        // byte.
        result.push_back(u'?');
        // Skips one byte only, so the second byte of an undefined pair is read again as a start of
        // its own. "A" followed by a lone lead byte 0xA4 gives "A?". Each round uses up at least
        // one byte, so the loop ends.
        ++in;
        --inLeft;
        converter.Reset();
    }
    return result;
}

std::string WideToMultiByte(CodePage codePage, std::u16string_view text) {
    Converter converter(IconvName(codePage), kUtf16);
    std::string result;
    std::size_t index = 0;
    while (index < text.size()) {
        const char* in = reinterpret_cast<const char*>(text.data() + index);
        std::size_t inLeft = (text.size() - index) * 2;
        const int stop = converter.Step(in, inLeft, result);
        // Turns the bytes left back into a position: with 5 units and 4 bytes left, the conversion
        // stopped at unit 3. After an error some input is left, so text[index] below exists.
        index = text.size() - inLeft / 2;
        if (stop == 0) {
            break;
        }
        // A character the code page cannot hold: one "?" for the whole code point.
        result.push_back('?');
        const bool pair = IsHighSurrogate(text[index]) && index + 1 < text.size() &&
                          IsLowSurrogate(text[index + 1]);
        index += pair ? 2 : 1;
        converter.Reset();
    }
    return result;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // No byte yields more than one unit (four bytes give two), so this is always enough.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t cp = 0;
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        // 0xC0 and 0xC1 could only start overlong forms, and bytes above 0xF4 only values past
        // U+10FFFF. They and stray continuation bytes keep length 0 and become one U+FFFD each.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            cp = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            cp = lead & 0x07;
        }
        int taken = 1;
        while (length > 0 && taken < length && i + taken < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + taken]);
            // The byte that breaks the sequence is not consumed: E4 B8 41 gives U+FFFD and then
            // "A".
            if ((next & 0xC0) != 0x80) {
                break;
            }
            cp = (cp << 6) | (next & 0x3F);
            ++taken;
        }
        const bool complete = length > 0 && taken == length;
        // Rejects values written with more bytes than they need, such as E0 80 AF for "/".
        // Two-byte forms need no test, as a lead of 0xC2 or more already gives at least 0x80.
        const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
        const bool invalid = (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF;
        i += taken;
        if (!complete || overlong || invalid) {
            out.push_back(kReplacement);
        } else if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600: the upper ten bits 0x3D give D83D, the lower ten 0x200 give
            // DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            // The reverse of the split in Utf8ToUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) {
            // A surrogate without its partner has no valid UTF-8 form.
            cp = kReplacement;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            // Four, six and six bits: U+4E2D becomes E4 B8 AD.
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace platform
