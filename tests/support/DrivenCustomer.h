#pragma once

#include <filesystem>
#include <string>

#include "support/ApplicationScript.h"

// A customer at the service's real windows, worked with tools/drive (support/DriveTool.h) through
// the driver hook's socket as a person works them. Each runs its steps in order and stops at the
// first that does not do what it asks: the result is empty when all did, else that step and what
// the tool said.
namespace driven_customer {

// A passbook transfer in its input dialog (194), the PIN on the reader: the transferee's account,
// the amount and the verification code typed on the keypad; then the anti-fraud notice (222)
// taken and the confirmation (214) confirmed.
std::string ConfirmPassbookTransfer(const std::filesystem::path& socket, const std::string& account,
                                    const std::string& amount);

// A service application's password typed twice on the keypad of its password dialog with the
// verification code, the PIN on the reader; then its confirmation (207) confirmed.
std::string ConfirmApplication(const std::filesystem::path& socket,
                               const application_script::Row& row);

}  // namespace driven_customer
