#pragma once

#include <string>
#include <string_view>

namespace platform {

// Code pages of the service's byte texts.
enum class CodePage {
    Cp950,    // traditional Chinese (Big5 with the Windows extensions)
    Ibm1047,  // EBCDIC of the card records
};

// Byte text to UTF-16. A byte sequence the code page does not define becomes "?".
std::u16string MultiByteToWide(CodePage codePage, std::string_view text);

// UTF-16 to byte text. A character the code page cannot hold becomes "?".
std::string WideToMultiByte(CodePage codePage, std::u16string_view text);

// UTF-8 and UTF-16; malformed input becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace platform
