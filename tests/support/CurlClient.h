#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

// An HTTP client on libcurl: one handle, so consecutive requests share a keep-alive connection.
// HTTPS is verified against the CA file given.
class CurlClient {
public:
    struct Response {
        long status = 0;
        std::vector<std::pair<std::string, std::string>> headers;  // in the order received
        std::string body;
        long newConnections = 0;  // connections opened for this request
        long httpVersion = 0;     // CURL_HTTP_VERSION_1_1, CURL_HTTP_VERSION_2_0, ...
        CURLcode error = CURLE_OK;

        // The value of the first header with that name (any case); empty when there is none.
        std::string Header(const std::string& name) const;
    };

    // Offers HTTP/2 over TLS when asked; HTTP/1.1 only otherwise.
    explicit CurlClient(std::string caFile = {}, bool offerHttp2 = false);

    // A request with the given method; a POST carries `body` with a text/plain content type.
    Response Send(const std::string& method, const std::string& url, const std::string& body = {},
                  const std::vector<std::string>& extraHeaders = {}, long timeoutMs = 5000);
    Response Post(const std::string& url, const std::string& body) {
        return Send("POST", url, body);
    }

private:
    struct CurlFree {
        void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
    };
    std::unique_ptr<CURL, CurlFree> handle_;
    std::string caFile_;
    bool offerHttp2_;
};
