/*
 * Makes a uniquely named folder for a test and deletes it when the object goes.
 */
#include "support/TemporaryFolder.h"

#include <stdlib.h>

#include <stdexcept>
#include <vector>

TemporaryFolder::TemporaryFolder() {
    const std::string pattern =
        (std::filesystem::temp_directory_path() / "atm-test-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    path_ = std::string(name.data());
}

TemporaryFolder::~TemporaryFolder() {
    // With an error code, a failed removal does not throw from the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}
