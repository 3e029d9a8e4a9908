/*
 * Builds functions that send one request to the server and return its reply as text, over HTTPS or
 * over a WebSocket. Failures come back as text too, such as "HTTP 500" or "no reply", so a
 * comparison with the expected reply shows them.
 */
#include "support/PageExchange.h"

#include <chrono>
#include <memory>

#include "support/CurlClient.h"
#include "support/WebSocketClient.h"

namespace {

// How long a page waits for a reply: a command may wait for the customer at its dialogs.
constexpr long kPatienceMs = 60000;

}  // namespace

Exchange OverHttps(RunningServer& server) {
    auto client = std::make_shared<CurlClient>(RunningServer::CaFile());
    const std::string url = server.Url("https", "/service");
    // The lambda shares ownership of the client, so copies of the Exchange use the same one and
    // keep it alive.
    return [client, url](const std::string& request) {
        const CurlClient::Response response = client->Send("POST", url, request, {}, kPatienceMs);
        return response.status == 200 ? response.body : "HTTP " + std::to_string(response.status);
    };
}

Exchange OverWebSocket(RunningServer& server) {
    std::shared_ptr<WebSocketClient> client =
        WebSocketClient::Open(server.Port(), LoopbackStream::Transport::Tls,
                              RunningServer::CaFile(), "RUZO-Security-protocol", true);
    return [client](const std::string& request) -> std::string {
        // A failed Open is not reported until the first request, which lands here with a null
        // client.
        if (!client || !client->SendText(request)) {
            return "no connection";
        }
        const auto reply = client->Receive(std::chrono::milliseconds(kPatienceMs));
        return reply ? reply->payload : "no reply";
    };
}
