/*
 * Runs the external programs behind the browser test and turns their output files into results.
 * Run writes the steps to a file, starts the page driver under node with the given home, waits for
 * it to end and then sorts its tab-separated output lines into outcomes, requests, responses and
 * the time taken. The certificate store helpers run certutil in the same way, on the store below
 * that home. Results stay in the object until the next Run replaces them.
 */
#include "support/BrowserPage.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <utility>

#include "support/ChildProcess.h"

namespace {

std::string FileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A field of the driver's output, its \t, \n, \r and \\ escapes undone.
std::string Unescaped(const std::string& field) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept. An unknown escape yields
        // the character after the backslash, which is also how a doubled backslash becomes one.
        if (field[i] != '\\' || i + 1 == field.size()) {
            text += field[i];
            continue;
        }
        const char escaped = field[++i];
        text += escaped == 't' ? '\t' : escaped == 'n' ? '\n' : escaped == 'r' ? '\r' : escaped;
    }
    return text;
}

// Splits at the real tabs first and undoes the escapes afterwards, so a tab inside a value, sent
// as \t, does not start a new field. An empty line gives one empty field, so the first field can
// be read without a check.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab = line.find('\t'); tab != std::string::npos;
         start = tab + 1, tab = line.find('\t', start)) {
        fields.push_back(Unescaped(line.substr(start, tab - start)));
    }
    fields.push_back(Unescaped(line.substr(start)));
    return fields;
}

// Runs a program to its end with its output in `output`; its exit status, or -1.
int RunToEnd(const std::vector<std::string>& arguments, const ChildProcess::Options& options,
             std::chrono::seconds patience) {
    ChildProcess program(arguments, options);
    if (!program.Started()) {
        return -1;
    }
    // A program still running when the patience is over gives -1 too, the same as one that did not
    // start.
    return program.Wait(patience).value_or(-1);
}

std::filesystem::path StoreFolder(const std::filesystem::path& home) {
    return home / ".pki" / "nssdb";
}

}  // namespace

std::string BrowserPage::Unavailable() {
    std::string missing;
    for (const char* program : {ATM_NODE, ATM_CHROMIUM, ATM_CERTUTIL}) {
        // A path can be an empty string when the build found no such program, so that is tested
        // before the file system is asked.
        if (*program == '\0' || !std::filesystem::exists(program)) {
            missing += missing.empty() ? "" : ", ";
            missing += *program == '\0' ? "a program the build did not find" : program;
        }
    }
    return missing.empty()
               ? std::string()
               : "the browser test needs node, chromium and certutil: " + missing + " missing";
}

bool BrowserPage::MakeBrowserStore(const std::filesystem::path& home) {
    std::filesystem::create_directories(StoreFolder(home));
    ChildProcess::Options options;
    options.output = home / "certutil.out";
    return RunToEnd(
               {ATM_CERTUTIL, "-N", "--empty-password", "-d", "sql:" + StoreFolder(home).string()},
               options, std::chrono::seconds(30)) == 0;
}

std::string BrowserPage::StoreListing(const std::filesystem::path& home) {
    ChildProcess::Options options;
    options.output = home / "certutil-list.out";
    // Removes the listing of an earlier call, so that if certutil does not start the result is
    // empty and not the old text.
    std::filesystem::remove(options.output);
    RunToEnd({ATM_CERTUTIL, "-L", "-d", "sql:" + StoreFolder(home).string()}, options,
             std::chrono::seconds(30));
    return FileText(options.output);
}

BrowserPage::BrowserPage(std::filesystem::path home, std::string origin)
    : home_(std::move(home)), origin_(std::move(origin)) {}

void BrowserPage::HoldHintsPage(std::string origin, std::vector<std::string> hosts) {
    hintsOrigin_ = std::move(origin);
    hintHosts_ = std::move(hosts);
}

bool BrowserPage::Run(int port, const std::vector<Step>& steps) {
    // Counts across all objects of the process, so two runs in one home get separate files and a
    // fresh browser profile each: browser-1, then browser-2.
    static int run = 0;
    const std::string name = "browser-" + std::to_string(++run);
    const std::filesystem::path stepsFile = home_ / (name + ".steps");
    {
        // The inner block closes the file, and so flushes it, before the driver starts to read it.
        // Each step takes one line, so a request must not contain a line break.
        std::ofstream file(stepsFile, std::ios::binary);
        for (const Step& step : steps) {
            file << step.transport << '\t' << step.request << '\n';
        }
    }
    const std::filesystem::path output = home_ / (name + ".out");
    const std::filesystem::path log = home_ / (name + ".log");
    ChildProcess::Options options;
    options.output = output;
    options.environment = {{"HOME", home_.string()}};
    std::vector<std::string> arguments{ATM_NODE,        ATM_PAGE_DRIVER,
                                       "--chromium",    ATM_CHROMIUM,
                                       "--profile",     (home_ / (name + "-profile")).string(),
                                       "--origin",      origin_,
                                       "--port",        std::to_string(port),
                                       "--steps",       stepsFile.string(),
                                       "--browser-log", log.string()};
    // The hint options are passed only after HoldHintsPage has named an origin; its hosts go as
    // one argument, joined by commas.
    if (!hintsOrigin_.empty()) {
        std::string hosts;
        for (const std::string& host : hintHosts_) {
            hosts += (hosts.empty() ? "" : ",") + host;
        }
        arguments.insert(arguments.end(), {"--hints-origin", hintsOrigin_, "--hint-hosts", hosts});
    }
    const int status = RunToEnd(arguments, options, kRunPatience);

    // Clears the last run's results first, then reads the output even when the driver failed, so
    // the steps it did complete can still be looked at.
    outcomes_.clear();
    stepsTook_ = {};
    requests_.clear();
    responses_.clear();
    std::istringstream lines(FileText(output));
    std::string other;
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields = Fields(line);
        if (fields[0] == "step" && fields.size() >= 3) {
            // The fields after the status become the text, none or several: "step", "https",
            // "200", "XHR_ECHO_OK" gives one text, while three fields leave it empty.
            outcomes_.push_back(Outcome{fields[1], fields[2], {fields.begin() + 3, fields.end()}});
        } else if (fields[0] == "request" && fields.size() >= 3) {
            requests_.push_back(Request{fields[1], fields[2]});
        } else if (fields[0] == "response" && fields.size() >= 3) {
            responses_.push_back(fields[1] + " " + fields[2]);
        } else if (fields[0] == "ran" && fields.size() >= 2) {
            stepsTook_ = std::chrono::milliseconds(std::stoll(fields[1]));
        } else {
            // Lines of no known kind, or with too few fields, are kept as they came and appear in
            // Problem() if the driver fails.
            other += line + "\n";
        }
    }
    problem_ = status == 0 ? std::string()
                           : "the page driver ended with " + std::to_string(status) + ":\n" + other;
    return status == 0;
}
