#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The file version of the service ("1.2603.30.1" for this build), blanks removed.
std::string GetFileVersionString();

// Copies the file version of the service into the buffer (at most size - 1 characters and a
// terminating zero): 0, or -1 when there is none.
int GetModuleFileVersionA(char* buffer, std::size_t size);

// The version text of the version window: the file version followed by "@20260330:1100", or
// "1, 2603, 30, 1" when there is no file version.
std::string VersionWindowText(std::optional<std::string_view> fileVersion);

// "Microsoft Windows [major.minor.build.revision]" for the version of the running system, in the
// form the bank's page reads; empty when the version cannot be read. On Linux the four numbers
// are the leading numbers of the kernel release ("6.1.0-28-amd64" gives 6.1.0.28).
void GetWindowsVersionText(std::string& output);

// The four numbers of a kernel release text, or an empty text when it starts with no number.
std::string KernelVersionNumbers(const std::string& release);
