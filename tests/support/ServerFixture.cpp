/*
 * Sets up a request server on free loopback ports with the shared test certificates, and builds
 * the addresses for reaching it.
 */
#include "support/ServerFixture.h"

#include "support/CertificateFolder.h"
#include "support/LoopbackPorts.h"

ServerOptions TestServerOptions() {
    ServerOptions options;
    options.ports = FreeLoopbackPorts(3);
    options.certificateFolder = SharedCertificates().Path();
    options.logLevel = 1 | 2;
    return options;
}

// Relies on the declaration order of the members: the state exists before the server that uses it,
// and Start runs last.
RunningServer::RunningServer(const ServerOptions& options)
    : server_(state_), port_(server_.Start(options)) {}

std::string RunningServer::Url(const std::string& scheme, const std::string& path) const {
    return scheme + "://127.0.0.1:" + std::to_string(port_) + path;
}

std::string RunningServer::CaFile() {
    return SharedCertificates().File("cacert.pem");
}
