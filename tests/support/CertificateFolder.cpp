/*
 * Builds certificate sets by running a shell script and checking for the files it should leave.
 * SharedCertificates does this once per process, and CopySharedCertificates hands out copies that
 * a test may change.
 */
#include "support/CertificateFolder.h"

#include <stdlib.h>

#include <cstdlib>
#include <stdexcept>

#include "resources/settings/BuildSettings.h"

namespace {

constexpr const char* kCertificateFiles[] = {"cacert.pem", "cert.pem", "prikey.pem"};

// Makes one shell word of any text by closing the quotes around each apostrophe: it's becomes
// 'it'\''s'.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

}  // namespace

bool MakeCertificateSet(const std::filesystem::path& folder, const std::string& password,
                        const std::vector<std::string>& names) {
    // The password reaches the script through its environment, never its command line.
    setenv("ATM_PRIVATE_KEY_PASSWORD", password.c_str(), 1);
    std::string command = "bash " + Quoted(ATM_DEV_CERTS_SCRIPT) + " " + Quoted(folder.string());
    for (const std::string& name : names) {
        command += " " + Quoted(name);
    }
    // The script's standard output goes to standard error, which keeps it out of the test's own
    // output.
    command += " >&2";
    const int status = std::system(command.c_str());
    unsetenv("ATM_PRIVATE_KEY_PASSWORD");
    if (status != 0) {
        return false;
    }
    for (const char* name : kCertificateFiles) {
        if (!std::filesystem::is_regular_file(folder / name)) {
            return false;
        }
    }
    return true;
}

// Both statics are set on the first call, the folder before the set made in it. A failed attempt
// is not repeated: every later call throws as well.
const TemporaryFolder& SharedCertificates() {
    static const TemporaryFolder folder;
    static const bool made =
        MakeCertificateSet(folder.Path(), GetBuildSettings().PrivateKeyPassword);
    if (!made) {
        throw std::runtime_error("the development certificate set could not be made");
    }
    return folder;
}

// Existing files are overwritten, so a second call restores a spoiled folder.
void CopySharedCertificates(const std::filesystem::path& folder) {
    for (const char* name : kCertificateFiles) {
        std::filesystem::copy_file(SharedCertificates().Path() / name, folder / name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
}
