#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

// The card page (card-page.html) in headless Chromium, driven over the DevTools protocol by
// page-driver.js: served on a loopback origin of its own, it sends each step's request to the
// service over the step's transport. The browser runs with HOME set to `home`, so it trusts the
// authorities of that home's NSS store and nothing else.
class BrowserPage {
public:
    struct Step {
        std::string transport;  // "https", "http", "preflight" or "websocket"
        std::string request;
    };
    // What a step got: the HTTP status ("200") and the body; "message" and the reply on the
    // WebSocket; "open", the protocol and the extensions, or "refused" and the close code, when
    // the WebSocket opens; "failed" and why when the browser kept the answer from the page.
    struct Outcome {
        std::string transport;
        std::string status;
        std::vector<std::string> text;
        std::string Text() const { return text.empty() ? std::string() : text.front(); }
    };
    struct Request {
        std::string method;
        std::string url;
    };

    // Empty when node, Chromium and certutil are there; otherwise what is missing.
    static std::string Unavailable();
    // Makes the empty NSS store a browser's first start leaves in `home` (~/.pki/nssdb).
    static bool MakeBrowserStore(const std::filesystem::path& home);
    // The nicknames of the certificates in that store.
    static std::string StoreListing(const std::filesystem::path& home);

    BrowserPage(std::filesystem::path home, std::string origin);

    // While the steps run, a page of `origin` is open in a tab of its own, with two preconnect
    // hints to the service's HTTPS port for each of `hosts` (one anonymous, one credentialed).
    void HoldHintsPage(std::string origin, std::vector<std::string> hosts);

    // The longest Run() takes: the driver's bounds of the browser's start with the page's load
    // and of the steps, with time to end.
    static constexpr std::chrono::seconds kRunPatience{300};

    // Loads the page and runs the steps against the service on `port`; false when the browser or
    // the page could not be driven (Problem() says why).
    bool Run(int port, const std::vector<Step>& steps);

    const std::vector<Outcome>& Outcomes() const { return outcomes_; }
    // The requests the browser sent, preflights included, and the URLs of the answers it got
    // with their status ("204 https://127.0.0.1:39021/").
    const std::vector<Request>& Requests() const { return requests_; }
    const std::vector<std::string>& Responses() const { return responses_; }
    // How long the page took for the steps.
    std::chrono::milliseconds StepsTook() const { return stepsTook_; }
    const std::string& Problem() const { return problem_; }

private:
    std::filesystem::path home_;
    std::string origin_;
    std::string hintsOrigin_;
    std::vector<std::string> hintHosts_;
    std::vector<Outcome> outcomes_;
    std::vector<Request> requests_;
    std::vector<std::string> responses_;
    std::chrono::milliseconds stepsTook_{};
    std::string problem_;
};
