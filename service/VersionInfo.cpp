/*
 * Produces the version texts of the service and of the running system. The system's text is built
 * in two steps: the kernel release is read, then reduced to four numbers and put into the fixed
 * frame. A failure in either step is traced and leaves the output empty.
 */
#include "VersionInfo.h"

#include <cctype>
#include <vector>

#include "BuildVersion.h"
#include "DebugOutput.h"
#include "ReplyText.h"
#include "SystemInfo.h"

std::string GetFileVersionString() {
    std::string version = kFileVersion;
    RemoveSpaces(version);
    // The stand-by value has four parts, so the caller gets a version-shaped text even when none
    // is set.
    return version.empty() ? "0,0,0,0" : version;
}

std::string KernelVersionNumbers(const std::string& release) {
    std::vector<std::string> numbers;
    std::size_t i = 0;
    // Each round skips one separator or takes one whole run of digits, and a fourth number ends
    // the loop. A release that starts with a non-digit gives an empty text.
    while (numbers.size() < 4 && i < release.size()) {
        if (std::isdigit(static_cast<unsigned char>(release[i])) == 0) {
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
    // Pads short releases: "5.4" gives 5.4.0.0.
    numbers.resize(4, "0");
    return numbers[0] + "." + numbers[1] + "." + numbers[2] + "." + numbers[3];
}

void GetWindowsVersionText(std::string& output) {
    // Cleared first, so both early returns leave an empty text and not the caller's old one.
    output.clear();
    const auto release = platform::KernelRelease();
    if (!release) {
        OutputDebugStringW(u"CRegKey::Open failed in Method");
        return;
    }
    const std::string numbers = KernelVersionNumbers(*release);
    if (numbers.empty()) {
        OutputDebugStringW(u"CRegKey::QueryValue Failed in Method");
        return;
    }
    output = "Microsoft Windows [" + numbers + "]";
}
