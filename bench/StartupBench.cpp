// Start-up of the service as a whole process: from starting the executable to its first port
// taking connections, on a virtual desktop with a tray host (Xvfb, trayer), from a program folder
// with the development certificates and the certificate script the project ships, in a fresh
// session each run whose home has a browser certificate store for the script to fill (when
// certutil is installed). Also the stop: from SIGTERM to the process's end.
// Usage: startup_bench [runs, default 10]
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "support/CertificateFolder.h"
#include "support/ChildProcess.h"
#include "support/LoopbackPorts.h"
#include "support/ServiceProcess.h"
#include "support/VirtualDesktop.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFirstPort = 39021;

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

bool Listening(int port) {
    const int socket = ConnectToLoopback(port);
    if (socket < 0) {
        return false;
    }
    close(socket);
    return true;
}

// An empty NSS database where Chromium-based browsers keep theirs, under the home given.
void MakeBrowserStore(const std::filesystem::path& home) {
    const std::filesystem::path store = home / ".pki" / "nssdb";
    std::filesystem::create_directories(store);
    ChildProcess::Options options;
    options.output = "/dev/null";
    ChildProcess certutil(
        {"/usr/bin/certutil", "-N", "--empty-password", "-d", "sql:" + store.string()}, options);
    certutil.Wait(std::chrono::seconds(10));
}

void Print(const char* name, std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::printf("%-32s %9.1f %9.1f %9.1f\n", name, values.front(), values[values.size() / 2],
                values.back());
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    if (Listening(kFirstPort)) {
        std::fprintf(stderr, "startup_bench: port %d is taken; stop the service first\n",
                     kFirstPort);
        return 1;
    }
    const VirtualDesktop desktop(true);
    if (!desktop.Problem().empty()) {
        std::fprintf(stderr, "startup_bench: %s\n", desktop.Problem().c_str());
        return 1;
    }
    const ProgramFolder program;
    if (!program.Ready()) {
        std::fprintf(stderr, "startup_bench: no program folder\n");
        return 1;
    }
    program.UseShippedCertificateScript();

    std::vector<double> startUps;
    std::vector<double> stops;
    for (int run = 0; run < runs; ++run) {
        const TemporaryFolder session;
        MakeBrowserStore(session.Path());
        const Clock::time_point started = Clock::now();
        ServiceProcess service(program, desktop.Display(), session.Path());
        while (!Listening(kFirstPort)) {
            if (!service.Process().Running() || Clock::now() - started > std::chrono::seconds(30)) {
                std::fprintf(stderr, "startup_bench: the service did not serve:\n%s\n",
                             service.Output().c_str());
                return 1;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        startUps.push_back(Milliseconds(Clock::now() - started));
        const Clock::time_point stopping = Clock::now();
        service.Process().Signal(SIGTERM);
        if (service.Process().Wait(std::chrono::seconds(30)) != 0) {
            std::fprintf(stderr, "startup_bench: the service did not end cleanly\n");
            return 1;
        }
        stops.push_back(Milliseconds(Clock::now() - stopping));
    }
    std::printf("%d runs, milliseconds                min    median       max\n", runs);
    Print("start to a listening port", startUps);
    Print("SIGTERM to the process's end", stops);
    return 0;
}
