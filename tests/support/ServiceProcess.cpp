/*
 * Installs the service in a folder of its own and runs it as a child process that tests watch
 * through files. ProgramFolder places the executable and certificates, and Ready tells whether
 * that worked. ServiceProcess then starts the program with its output and trace going to two files
 * in the session folder, and WaitForPort polls the output for the port.
 */
#include "support/ServiceProcess.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace {

// A file that does not exist yet reads as empty text, so output can be asked for before the
// service has written any.
std::string FileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Files are named after the session's folder and a counter, so runs never share them.
std::filesystem::path RunFile(const std::filesystem::path& session, const char* kind) {
    // The counter rises with each file, not each run: the first service gets run-1.out and
    // run-2.trace.
    static int counter = 0;
    return session / ("run-" + std::to_string(++counter) + "." + kind);
}

}  // namespace

std::filesystem::path ProgramFolder::BuiltExecutable() {
    return ATM_COMPANION_EXECUTABLE;
}

ProgramFolder::ProgramFolder() {
    std::error_code error;
    std::filesystem::create_hard_link(BuiltExecutable(), Executable(), error);
    // A hard link cannot cross file systems, so a copy is the fallback. If that fails too, ready_
    // stays false.
    if (error) {
        error.clear();
        std::filesystem::copy_file(BuiltExecutable(), Executable(), error);
    }
    if (error) {
        return;
    }
    CopySharedCertificates(Path());
    ready_ = std::filesystem::exists(Path() / "prikey.pem");
}

void ProgramFolder::SetCertificateScript(const std::string& body) const {
    const std::filesystem::path script = Path() / "AddCA" / "addcerts.sh";
    std::filesystem::create_directories(script.parent_path());
    // The unnamed stream is closed at the end of this statement, so the script is complete on disk
    // before it is made executable.
    std::ofstream(script) << "#!/bin/sh\n" << body;
    chmod(script.c_str(), 0755);
}

void ProgramFolder::UseShippedCertificateScript() const {
    const std::filesystem::path script = Path() / "AddCA" / "addcerts.sh";
    std::filesystem::create_directories(script.parent_path());
    std::filesystem::copy_file(ATM_SHIPPED_ADDCERTS, script,
                               std::filesystem::copy_options::overwrite_existing);
    chmod(script.c_str(), 0755);
}

ServiceProcess::ServiceProcess(const ProgramFolder& program, const std::string& display,
                               const std::filesystem::path& session,
                               const std::map<std::string, std::optional<std::string>>& environment)
    : output_(RunFile(session, "out")), trace_(RunFile(session, "trace")) {
    ChildProcess::Options options;
    options.output = output_;
    options.environment = {
        {"DISPLAY", display},
        {"QT_QPA_PLATFORM", "xcb"},
        {"XDG_RUNTIME_DIR", session.string()},
        // The certificate script works on the browser stores of this home, never the user's.
        {"HOME", session.string()},
        {"ATM_DEBUG_OUTPUT", trace_.string()},
        // The desktop's own tray (over the session bus) must not take the icon.
        {"DBUS_SESSION_BUS_ADDRESS", std::nullopt},
        // The server library's errors and warnings, not its few hundred lines a request.
        {"ATM_SERVER_LOG_LEVEL", "3"},
        {"WAYLAND_DISPLAY", std::nullopt},
    };
    // Applied after the defaults, so a caller's value replaces the one above, and an empty
    // optional replaces it too.
    for (const auto& [name, value] : environment) {
        options.environment[name] = value;
    }
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{program.Executable().string()}, options);
}

// Rereads the whole output about every 10 ms. The text is searched before the process is checked,
// so a port already read is returned even if the service has since ended.
int ServiceProcess::WaitForPort(std::chrono::milliseconds patience) {
    static const std::regex serving("serving 127\\.0\\.0\\.1:([0-9]+)");
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
        std::smatch match;
        const std::string output = Output();
        if (std::regex_search(output, match, serving)) {
            return std::stoi(match[1].str());
        }
        if (!process_->Running()) {
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

std::string ServiceProcess::Output() const {
    return FileText(output_);
}

std::string ServiceProcess::Trace() const {
    return FileText(trace_);
}
