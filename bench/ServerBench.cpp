// Round trips per second through the request server, beside the same measure against a bare
// libwebsockets server that answers a fixed text: "Echo_Echo" and "GetAPIVersion", each over one
// keep-alive HTTP connection and over one WebSocket, plain and over TLS. Prints both rates and
// the median ratio of measures taken one after the other.
// Usage: server_bench [seconds per measure, default 0.2] [library log level, default the
// service's] [only the cases whose name holds this text]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BareServer.h"
#include "resources/settings/BuildSettings.h"
#include "server/RequestServer.h"
#include "session/ATMUtility.h"
#include "support/CertificateFolder.h"
#include "support/LoopbackPorts.h"
#include "support/RawHttp.h"
#include "support/WebSocketClient.h"

namespace {

using Clock = std::chrono::steady_clock;
using Transport = LoopbackStream::Transport;

// An odd number gives the median a true middle value, here index 7 of the sorted 15.
constexpr int kRounds = 15;  // alternating measures of each server; medians count
constexpr int kWarmUp = 200;

// One round trip on an open connection: false when it failed.
using RoundTrip = std::function<bool()>;
// Opens a connection to the port and returns its round trip, or nothing.
using Connector = std::function<RoundTrip(int port)>;

struct Case {
    const char* name;
    Connector connect;
};

// Returns a connector that opens the stream when it is called with a port. The round trip it hands
// back shares ownership of that stream, so the connection stays open as long as any copy of the
// function lives, and each call reuses it.
Connector HttpConnector(const std::string& request, Transport transport,
                        const std::string& caFile) {
    return [=](int port) -> RoundTrip {
        std::shared_ptr<LoopbackStream> stream = LoopbackStream::Connect(port, transport, caFile);
        if (!stream) {
            return {};
        }
        const std::string post = PostRequest(request);
        return [stream, post] {
            // The whole response is read before the next request goes out, so there is never more
            // than one request under way on the connection.
            const auto response = stream->Send(post) ? ReadResponse(*stream) : std::nullopt;
            return response && response->status == 200;
        };
    };
}

// Works like HttpConnector, but the handshake is done once on opening, and each round trip is one
// text message and the one message received after it. A reply of another opcode counts as a
// failure.
Connector WebSocketConnector(const std::string& request, Transport transport,
                             const std::string& caFile) {
    return [=](int port) -> RoundTrip {
        std::shared_ptr<WebSocketClient> client =
            WebSocketClient::Open(port, transport, caFile, "RUZO-Security-protocol", false);
        if (!client) {
            return {};
        }
        return [client, request] {
            const auto reply = client->SendText(request) ? client->Receive() : std::nullopt;
            return reply && reply->opcode == WebSocketClient::kText;
        };
    };
}

// Round trips per second over `seconds`; 0 when one failed.
double Rate(const RoundTrip& roundTrip, double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    long count = 0;
    const auto start = Clock::now();
    // The time is checked only between round trips, so the last one may finish after the end.
    // Dividing by the time really elapsed corrects for this: 1000 trips that took 0.25 s give 4000
    // per second, even when 0.2 s was asked for.
    while (Clock::now() < end) {
        if (!roundTrip()) {
            return 0;
        }
        ++count;
    }
    return static_cast<double>(count) / std::chrono::duration<double>(Clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's values in the order of the rounds. The values must
// not be empty; for an even count the upper of the two middle values is returned.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// These untimed trips come before the first measure, so that costs of a connection's first
// requests stay out of the rates. They also show that the connection answers at all.
bool WarmUp(const RoundTrip& roundTrip) {
    for (int i = 0; i < kWarmUp; ++i) {
        if (!roundTrip()) {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 0.2;
    const int logLevel = argc > 2 ? std::atoi(argv[2]) : ServerOptions().logLevel;
    const std::string only = argc > 3 ? argv[3] : "";

    // Declared ahead of both servers, so the folder is destroyed after them and its files exist
    // for as long as they run.
    const TemporaryFolder certificates;
    if (!MakeCertificateSet(certificates.Path(), GetBuildSettings().PrivateKeyPassword)) {
        std::fprintf(stderr, "server_bench: no certificate set\n");
        return 1;
    }
    const std::vector<int> ports = FreeLoopbackPorts(2);
    CATMUtility state;
    RequestServer service(state);
    ServerOptions options;
    options.ports = {ports[0]};
    options.certificateFolder = certificates.Path();
    options.logLevel = logLevel;
    BareServer bare;
    // The service reports the port it listens on, and anything but the requested one counts as a
    // failed start. The bare server is not started then.
    if (service.Start(options) != ports[0] ||
        !bare.Start(ports[1], certificates.Path(), logLevel)) {
        std::fprintf(stderr, "server_bench: a server did not start\n");
        return 1;
    }

    const std::string ca = certificates.File("cacert.pem");
    const std::vector<Case> cases = {
        {"Echo_Echo      HTTP", HttpConnector("Echo_Echo", Transport::Plain, ca)},
        {"GetAPIVersion  HTTP", HttpConnector("GetAPIVersion", Transport::Plain, ca)},
        {"Echo_Echo      WebSocket", WebSocketConnector("Echo_Echo", Transport::Plain, ca)},
        {"GetAPIVersion  WebSocket", WebSocketConnector("GetAPIVersion", Transport::Plain, ca)},
        {"Echo_Echo      HTTPS", HttpConnector("Echo_Echo", Transport::Tls, ca)},
        {"GetAPIVersion  HTTPS", HttpConnector("GetAPIVersion", Transport::Tls, ca)},
        {"Echo_Echo      WebSocket/TLS", WebSocketConnector("Echo_Echo", Transport::Tls, ca)},
        {"GetAPIVersion  WebSocket/TLS", WebSocketConnector("GetAPIVersion", Transport::Tls, ca)},
    };

    std::printf("library log level %d, %d measures of %.2f s each per server and case\n", logLevel,
                kRounds, seconds);
    std::printf("%-30s %14s %14s %7s\n", "round trips per second", "service", "bare server",
                "ratio");
    int status = 0;
    for (const Case& entry : cases) {
        // The match is a case-sensitive substring search: "HTTP" also selects the HTTPS cases,
        // four in all, while "TLS" selects two.
        if (std::string(entry.name).find(only) == std::string::npos) {
            continue;
        }
        // Both connections are opened before any measuring and serve all the rounds, so connecting
        // and the TLS handshake are not part of the rates.
        const RoundTrip toService = entry.connect(ports[0]);
        const RoundTrip toBare = entry.connect(ports[1]);
        if (!toService || !toBare || !WarmUp(toService) || !WarmUp(toBare)) {
            std::printf("%-30s failed to connect\n", entry.name);
            // A case that cannot connect does not end the run; the others are still measured, and
            // the exit status tells of it.
            status = 1;
            continue;
        }
        std::vector<double> serviceRates;
        std::vector<double> bareRates;
        std::vector<double> ratios;
        // The two servers are measured in turn within each round, so a slow change in the
        // machine's load touches both sides of a ratio about equally.
        for (int round = 0; round < kRounds; ++round) {
            serviceRates.push_back(Rate(toService, seconds));
            bareRates.push_back(Rate(toBare, seconds));
            // A bare rate of 0 gives the ratio 0 instead of a division by zero.
            ratios.push_back(bareRates.back() > 0 ? serviceRates.back() / bareRates.back() : 0);
        }
        // The last column is the median of the per-round ratios, not the quotient of the two
        // medians. With service rates 100, 200, 300 and bare rates 100, 400, 300 the ratios are 1,
        // 0.5 and 1, so it shows 1, though the medians are 200 and 300.
        std::printf("%-30s %14.0f %14.0f %7.3f\n", entry.name, Median(serviceRates),
                    Median(bareRates), Median(ratios));
        // Shows each row as soon as it is measured, even when the output goes to a pipe or a file.
        std::fflush(stdout);
    }
    bare.Stop();
    service.Stop();
    return status;
}
