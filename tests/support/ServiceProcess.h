#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "support/CertificateFolder.h"
#include "support/ChildProcess.h"

// The service's executable, installed as a deployment installs it: a folder of its own with the
// executable (linked, or copied), the shared development certificates beside it, and the
// certificate script "AddCA/addcerts.sh" when one is given.
class ProgramFolder {
public:
    // The executable the build made.
    static std::filesystem::path BuiltExecutable();

    ProgramFolder();
    const std::filesystem::path& Path() const { return folder_.Path(); }
    std::filesystem::path Executable() const { return Path() / "atm-companion"; }
    bool Ready() const { return ready_; }
    // Writes the certificate script, executable, with the body given after its "#!/bin/sh" line.
    void SetCertificateScript(const std::string& body) const;
    // Places a copy of the script the project ships.
    void UseShippedCertificateScript() const;

private:
    TemporaryFolder folder_;
    bool ready_ = false;
};

// One run of the service from a program folder, on an X display, in a user session of its own
// (XDG_RUNTIME_DIR, which holds the instance lock, and HOME, where the certificate script finds
// the browser stores), with its output and its debug output in files. The server library logs
// its errors and warnings only, unless the environment given says otherwise.
class ServiceProcess {
public:
    // `environment`: further variables of the run (with no value: removed).
    ServiceProcess(const ProgramFolder& program, const std::string& display,
                   const std::filesystem::path& session,
                   const std::map<std::string, std::optional<std::string>>& environment = {});

    ChildProcess& Process() { return *process_; }
    // The port it says it serves, once it says so; -1 when it has not within the patience or it
    // ended.
    int WaitForPort(std::chrono::milliseconds patience = std::chrono::seconds(30));
    // What it wrote to its standard output and error, and to its debug output.
    std::string Output() const;
    std::string Trace() const;

private:
    std::filesystem::path output_;
    std::filesystem::path trace_;
    std::unique_ptr<ChildProcess> process_;
};
