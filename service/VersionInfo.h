#pragma once

#include <string>

// The file version of the service ("1.2603.30.1" for this build), blanks removed.
std::string GetFileVersionString();

// "Microsoft Windows [major.minor.build.revision]" for the version of the running system, in the
// form the bank's page reads; empty when the version cannot be read. On Linux the four numbers
// are the leading numbers of the kernel release ("6.1.0-28-amd64" gives 6.1.0.28).
void GetWindowsVersionText(std::string& output);

// The four numbers of a kernel release text, or an empty text when it starts with no number.
std::string KernelVersionNumbers(const std::string& release);
