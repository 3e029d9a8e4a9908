/*
 * Builds the version texts the service reports, from two sources: the built-in file version and
 * the kernel release of the running system. The release is cut into numbers, filled up to four and
 * wrapped in a Windows-style text. Both the blank-free file version and the system version are
 * worked out on first use and kept in function statics.
 */
#include "protocol/VersionInfo.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "base/DebugOutput.h"
#include "base/SystemInfo.h"
#include "protocol/ReplyText.h"
#include "resources/BuildVersion.h"

std::string GetFileVersionString() {
    static const std::string version = [] {
        std::string text = kFileVersion;
        RemoveSpaces(text);
        return text.empty() ? std::string("0,0,0,0") : text;
    }();
    return version;
}

int GetModuleFileVersionA(char* buffer, std::size_t size) {
    const std::string_view version = kFileVersion;
    if (buffer == nullptr || size == 0 || version.empty()) {
        return -1;
    }
    // One byte is kept for the zero. An 11-character version in a buffer of 8 is cut to 7
    // characters, and the result is still 0.
    const std::size_t length = std::min(version.size(), size - 1);
    version.copy(buffer, length);
    buffer[length] = '\0';
    return 0;
}

std::string VersionWindowText(std::optional<std::string_view> fileVersion) {
    if (!fileVersion) {
        return "1, 2603, 30, 1";
    }
    return std::string(*fileVersion) + "@20260330:1100";
}

// Takes runs of digits and skips whatever separates them, stopping at the fourth: "6.8-rc2" yields
// 6, 8 and 2, padded to 6.8.2.0.
std::string KernelVersionNumbers(const std::string& release) {
    std::vector<std::string> numbers;
    std::size_t i = 0;
    while (numbers.size() < 4 && i < release.size()) {
        if (std::isdigit(static_cast<unsigned char>(release[i])) == 0) {
            // Only a text that begins with a digit counts; later non-digits are mere separators.
            if (numbers.empty()) {
                return {};
            }
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < release.size() &&
               std::isdigit(static_cast<unsigned char>(release[end])) != 0) {
            ++end;
        }
        numbers.push_back(release.substr(i, end - i));
        i = end;
    }
    if (numbers.empty()) {
        return {};
    }
    numbers.resize(4, "0");
    return numbers[0] + "." + numbers[1] + "." + numbers[2] + "." + numbers[3];
}

namespace {

// The version text of the running system, or the trace of why there is none.
struct SystemVersion {
    std::string text;
    const char16_t* failure = nullptr;
};

SystemVersion ReadSystemVersion() {
    const auto release = platform::KernelRelease();
    if (!release) {
        return {{}, u"CRegKey::Open failed in Method"};
    }
    const std::string numbers = KernelVersionNumbers(*release);
    if (numbers.empty()) {
        return {{}, u"CRegKey::QueryValue Failed in Method"};
    }
    return {"Microsoft Windows [" + numbers + "]"};
}

}  // namespace

void GetWindowsVersionText(std::string& output) {
    // The kernel release stays the same while the process runs: it is read once.
    static const SystemVersion version = ReadSystemVersion();
    // A failed read is kept too: each call traces it again and hands back an empty text.
    if (version.failure != nullptr) {
        OutputDebugStringW(version.failure);
    }
    output = version.text;
}
