/*
 * Runs the libwebsockets server on a thread of its own. Start launches the thread and waits on a
 * promise for the bound port or -1; the thread then services events until ServerStopFlag is set or
 * the library reports an error. The context pointer is shared under contextMutex_ only while it
 * may be woken, so that other threads can interrupt the wait.
 */
#include "server/RequestServer.h"

#include <libwebsockets.h>

#include <utility>

#include "base/DebugOutput.h"
#include "base/ExecutableFolder.h"
#include "server/ServerContext.h"
#include "server/ServerLog.h"

namespace {

constexpr int kServiceWaitMs = 50;

struct BoundContext {
    LwsContext context;
    int port = -1;
};

void TraceBinding(int port, bool secondPort) {
    const char* format =
        secondPort ? "Binding port[%d] successfully." : "Binding port[%d] successfully.\n";
    TraceServerMessage(format, port);
}

void TraceFailure(int port, bool lastPort) {
    const char* format =
        lastPort ? "libwebsocket init failed, maybe port[%d] is occupied, stopping server."
                 : "libwebsocket init failed, maybe port[%d] is occupied, try another port.";
    TraceServerMessage(format, port);
}

BoundContext CreateOnFirstPort(const ServerOptions& options, ServerHost& host) {
    const std::filesystem::path folder = options.certificateFolder.empty()
                                             ? platform::ExecutableFolder()
                                             : options.certificateFolder;
    LwsContext context = CreateServerContext(host);
    for (std::size_t i = 0; i < options.ports.size(); ++i) {
        const int port = options.ports[i];
        if (context && AddServerListener(context.get(), port, folder)) {
            TraceBinding(port, i == 1);
            return {std::move(context), port};
        }
        TraceFailure(port, i + 1 == options.ports.size());
    }
    // Reached when no port took a listener or the list is empty; the caller tells this by the null
    // context.
    return {};
}

}  // namespace

RequestServer::RequestServer(CATMUtility& state) : host_{state} {}

// The thread uses host_ and the mutex, so it has to be joined before the members go.
RequestServer::~RequestServer() {
    Stop();
}

int RequestServer::Start(const ServerOptions& options) {
    // A thread that has ended by itself stays joinable, so a new start is refused until Stop has
    // joined it.
    if (thread_.joinable()) {
        return -1;
    }
    ServerStopFlag = false;
    std::promise<int> bound;
    std::future<int> port = bound.get_future();
    // The thread gets its own copy of the options; the caller's need not outlive this call.
    thread_ = std::thread(&RequestServer::ServerThreadProc, this, options, std::move(bound));
    const int result = port.get();
    // After a failed bind the thread is already on its way out, and joining it lets Start be tried
    // again.
    if (result < 0) {
        thread_.join();
    }
    return result;
}

void RequestServer::RequestStop() {
    // Set before the wake, or the loop could test the old flag and go back to waiting.
    ServerStopFlag = true;
    const std::lock_guard lock(contextMutex_);
    if (context_ != nullptr) {
        lws_cancel_service(context_);
    }
}

// Waits for the thread, so it must not run on the server thread itself; RequestStop does not wait.
void RequestServer::Stop() {
    RequestStop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void RequestServer::ServerThreadProc(const ServerOptions& options, std::promise<int> bound) {
    if (options.threadStarted) {
        options.threadStarted();
    }
    exitCode_ = WebSocketServiceMain(options, bound);
    OutputDebugStringW(u"RUZO WebSocket Service: Main: Exit");
    if (options.threadEnded) {
        options.threadEnded();
    }
}

int RequestServer::WebSocketServiceMain(const ServerOptions& options, std::promise<int>& bound) {
    OutputDebugStringW(u"RUZO WebSocket Service:\n");
    lws_set_log_level(options.logLevel, EmitServerLog);
    host_.bodyDeadline = options.bodyDeadline;
    BoundContext server = CreateOnFirstPort(options, host_);
    if (!server.context) {
        bound.set_value(-1);
        return -1;
    }
    {
        const std::lock_guard lock(contextMutex_);
        context_ = server.context.get();
    }
    // Told only after context_ is set, so that a stop requested once Start has returned finds a
    // context to wake.
    bound.set_value(server.port);
    ServiceLoop(server.context.get());
    {
        // Nothing may wake a context that is being destroyed.
        const std::lock_guard lock(contextMutex_);
        context_ = nullptr;
    }
    server.context.reset();
    OutputDebugStringW(u"libwebsockets-test-server exited cleanly\n");
    return 0;
}

void RequestServer::ServiceLoop(lws_context* context) {
    // The library waits for the next event whatever the time-out; RequestStop wakes it.
    while (!ServerStopFlag) {
        if (lws_service(context, kServiceWaitMs) < 0) {
            break;
        }
    }
}
