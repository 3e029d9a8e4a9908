#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "server/ServerHost.h"

class CATMUtility;
struct lws_context;

struct ServerOptions {
    // Tried in order; the server serves on the first where its context can be created.
    std::vector<int> ports{39021, 39022, 39023};
    // The folder of "cert.pem", "prikey.pem" and "cacert.pem"; empty: that of the executable.
    std::filesystem::path certificateFolder;
    // The library's log levels (its LLL_ bits), written to the standard error stream; the
    // default is all of them: errors, warnings, notices (a line per request), information,
    // debugging and the parser's lines (one per character of each request header).
    int logLevel = 63;
    // How long after its headers a request's body must be whole; the connection is closed then,
    // so that slow bodies cannot hold the few header tables.
    std::chrono::milliseconds bodyDeadline{5000};
    // Called on the server thread: first when it starts, before it binds, and last before it
    // ends (also when no port was bound). The shell takes the thread's message queue in the first
    // and is woken by the second.
    std::function<void()> threadStarted;
    std::function<void()> threadEnded;
};

// The local request server: HTTPS, plain HTTP and WebSocket on one loopback port, serviced on a
// thread of its own, where every request is dispatched to the session state it was given. That
// state is used on the server thread only while the server runs. Start and Stop belong to one
// controlling thread; RequestStop may come from any thread.
class RequestServer {
public:
    explicit RequestServer(CATMUtility& state);
    ~RequestServer();
    RequestServer(const RequestServer&) = delete;
    RequestServer& operator=(const RequestServer&) = delete;

    // Starts the server thread and waits until it serves or has given up. Returns the port it
    // serves on, or -1 when no port could be bound (the thread has ended then). Does nothing and
    // returns -1 while a server thread runs.
    int Start(const ServerOptions& options);

    // Tells the service loop to end: sets ServerStopFlag and wakes the loop. Safe from any thread
    // (not from a signal handler); returns at once. The loop ends after the request in progress.
    void RequestStop();

    // Stops the server and waits for its thread to end. Safe to call at any time, more than once.
    void Stop();

    // The result of the last server thread: 0 after a normal stop, -1 when no port was bound.
    int ExitCode() const { return exitCode_; }

private:
    void ServerThreadProc(const ServerOptions& options, std::promise<int> bound);
    int WebSocketServiceMain(const ServerOptions& options, std::promise<int>& bound);
    void ServiceLoop(lws_context* context);

    ServerHost host_;
    std::thread thread_;
    std::atomic<bool> ServerStopFlag{false};
    std::mutex contextMutex_;
    lws_context* context_ = nullptr;  // the serviced context, under contextMutex_
    std::atomic<int> exitCode_{0};
};
