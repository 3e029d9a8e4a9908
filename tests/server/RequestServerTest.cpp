// Starting and stopping the request server: ports, TLS files, the listening address.
#include "server/RequestServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "base/DebugOutput.h"
#include "resources/settings/BuildSettings.h"
#include "session/ATMUtility.h"
#include "support/CertificateFolder.h"
#include "support/CurlClient.h"
#include "support/LoopbackPorts.h"
#include "support/ServerFixture.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Returns only the body, so a failed connection shows up in the caller as text other than
// "XHR_ECHO_OK" and not as an error of its own.
std::string Echo(int port) {
    CurlClient client(RunningServer::CaFile());
    return client.Post("https://127.0.0.1:" + std::to_string(port) + "/", "Echo_Echo").body;
}

// Builds the trace a test expects; the format carries one %d, which takes the port.
std::string Message(const char* format, int port) {
    return FormatServerMessage(format, port);
}

TEST(RequestServer, ListensOnLoopbackOnly) {
    RunningServer server;
    ASSERT_GT(server.Port(), 0);
    // ElementsAre with one entry asks for exactly this address, so a further listener on another
    // address would fail the test too.
    EXPECT_THAT(ListeningAddresses(server.Port()), ElementsAre("127.0.0.1"));
}

TEST(RequestServer, ServesOnTheNextPortWhenTheFirstIsTaken) {
    // The capture starts before the server does, because the traces checked below are written
    // while it looks for a port.
    platform::DebugCapture capture;
    ServerOptions options = TestServerOptions();
    const PortHolder taken(options.ports[0]);
    // Without this check the first port might be free after all, and the test would say nothing
    // about moving on to the second.
    ASSERT_TRUE(taken.Holding());

    RunningServer server(options);
    EXPECT_EQ(server.Port(), options.ports[1]);
    EXPECT_EQ(Echo(server.Port()), "XHR_ECHO_OK");
    const std::string traces = capture.Text();
    EXPECT_THAT(traces, HasSubstr(Message("libwebsocket init failed, maybe port[%d] is occupied, "
                                          "try another port.",
                                          options.ports[0])));
    EXPECT_THAT(traces, HasSubstr(Message("Binding port[%d] successfully.", options.ports[1])));
}

TEST(RequestServer, NoServerWhenEveryPortIsTaken) {
    platform::DebugCapture capture;
    const ServerOptions options = TestServerOptions();
    // The holders live to the end of the test, so all three ports stay taken during the whole
    // start. The server has to run through the list and give up with -1.
    const PortHolder first(options.ports[0]), second(options.ports[1]), third(options.ports[2]);

    RunningServer server(options);
    EXPECT_EQ(server.Port(), -1);
    EXPECT_EQ(server.Server().ExitCode(), -1);
    const std::string traces = capture.Text();
    EXPECT_THAT(traces, HasSubstr(Message("maybe port[%d] is occupied, try another port.",
                                          options.ports[1])));
    // The last port has no successor, so its message ends in "stopping server." where the ones
    // before it say "try another port."
    EXPECT_THAT(traces, HasSubstr(Message("libwebsocket init failed, maybe port[%d] is occupied, "
                                          "stopping server.",
                                          options.ports[2])));
    EXPECT_THAT(traces, Not(HasSubstr("successfully")));
}

// The TLS files spoiled one way per case: the server does not start, and the same object serves
// once the files are sound again.
TEST(RequestServer, NoServerWithoutUsableTlsFiles) {
    // Returns a spoiler for the named file. The inner lambda copies the pointer, which stays valid
    // because the names passed in are string literals.
    const auto removeFile = [](const char* name) {
        return
            [name](const std::filesystem::path& folder) { std::filesystem::remove(folder / name); };
    };
    // Replaces the set with one made under a password other than the one in the build settings, so
    // the key cannot be opened with the configured password.
    const auto otherPassword = [](const std::filesystem::path& folder) {
        ASSERT_TRUE(MakeCertificateSet(folder, "not-the-password"));
    };
    // The foreign key is made with the configured password, so it can be opened and the mismatch
    // with the certificate is the only fault left. Overwriting must be asked for, since copy_file
    // fails by default when the target exists.
    const auto otherKey = [](const std::filesystem::path& folder) {
        const TemporaryFolder other;
        ASSERT_TRUE(MakeCertificateSet(other.Path(), GetBuildSettings().PrivateKeyPassword));
        std::filesystem::copy_file(other.Path() / "prikey.pem", folder / "prikey.pem",
                                   std::filesystem::copy_options::overwrite_existing);
    };
    const std::vector<std::pair<std::string, std::function<void(const std::filesystem::path&)>>>
        cases = {
            {"certificate missing", removeFile("cert.pem")},
            {"key missing", removeFile("prikey.pem")},
            {"key under another password", otherPassword},
            {"key of another certificate", otherKey},
        };
    // One server object goes through every case and the final start, so anything a failed start
    // left behind would show up in a later one. The state is declared first because the server is
    // built on it and must be destroyed before it.
    CATMUtility state;
    RequestServer server(state);
    for (const auto& [name, spoil] : cases) {
        // Each case gets a fresh folder with a sound set of files, so one case's damage does not
        // carry over to the next.
        const TemporaryFolder folder;
        CopySharedCertificates(folder.Path());
        spoil(folder.Path());
        ServerOptions options = TestServerOptions();
        options.certificateFolder = folder.Path();
        EXPECT_EQ(server.Start(options), -1) << name;
        EXPECT_EQ(server.ExitCode(), -1) << name;
    }
    const int port = server.Start(TestServerOptions());
    ASSERT_GT(port, 0);
    EXPECT_EQ(Echo(port), "XHR_ECHO_OK");
}

TEST(RequestServer, StopEndsAnIdleServerAndFreesItsPort) {
    platform::DebugCapture capture;
    CATMUtility state;
    RequestServer server(state);
    server.Stop();  // nothing started: nothing to do
    const ServerOptions options = TestServerOptions();
    const int port = server.Start(options);
    ASSERT_GT(port, 0);
    // The refused second start must leave the running server alone: the exit code is still 0 after
    // the stop below.
    EXPECT_EQ(server.Start(options), -1);  // already serving

    server.Stop();
    // Stopping again must do no harm; the exit code stays that of the first stop.
    server.Stop();
    EXPECT_EQ(server.ExitCode(), 0);
    EXPECT_THAT(capture.Text(), HasSubstr("libwebsockets-test-server exited cleanly\n"));
    // The holder is a temporary that takes the port only for this expression and lets go of it at
    // the semicolon, so the restart below can use the same list of ports.
    EXPECT_TRUE(PortHolder(port).Holding());

    // The new port is not compared with the old one; the echo goes to whichever port this start
    // returned.
    const int again = server.Start(options);
    ASSERT_GT(again, 0);
    EXPECT_EQ(Echo(again), "XHR_ECHO_OK");
}

}  // namespace
