/*
 * Sends one request at a time on a reused libcurl handle and gathers the answer in a Response.
 * Send sets all the options afresh, and the two callbacks fill the body and headers while
 * curl_easy_perform runs. A transfer that fails is reported in Response::error, not thrown.
 */
#include "support/CurlClient.h"

#include <algorithm>
#include <cctype>

#include "base/CHandle.h"

namespace {

// Header lines end in CR LF, which goes here with the blanks around the value: " text/plain\r\n"
// becomes "text/plain".
std::string Trimmed(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0) {
        text.pop_back();
    }
    const auto first = std::find_if(text.begin(), text.end(), [](char c) {
        return std::isspace(static_cast<unsigned char>(c)) == 0;
    });
    return std::string(first, text.end());
}

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// libcurl may deliver a body in several pieces, hence the append. Returning any other number than
// the bytes received would abort the transfer.
std::size_t CollectBody(char* data, std::size_t size, std::size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

std::size_t CollectHeader(char* data, std::size_t size, std::size_t count, void* target) {
    auto& headers = *static_cast<std::vector<std::pair<std::string, std::string>>*>(target);
    const std::string line(data, size * count);
    const std::size_t colon = line.find(':');
    if (line.starts_with("HTTP/")) {
        headers.clear();  // a new response (after an interim one)
    } else if (colon != std::string::npos) {
        // Splitting at the first colon keeps later ones in the value, as in "Host: localhost:80".
        // The blank line that ends the headers has no colon and is passed over.
        headers.emplace_back(line.substr(0, colon), Trimmed(line.substr(colon + 1)));
    }
    return size * count;
}

}  // namespace

std::string CurlClient::Response::Header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (SameName(key, name)) {
            return value;
        }
    }
    return {};
}

CurlClient::CurlClient(std::string caFile, bool offerHttp2)
    : handle_(curl_easy_init()), caFile_(std::move(caFile)), offerHttp2_(offerHttp2) {}

CurlClient::Response CurlClient::Send(const std::string& method, const std::string& url,
                                      const std::string& body,
                                      const std::vector<std::string>& extraHeaders,
                                      long timeoutMs) {
    Response response;
    CURL* curl = handle_.get();
    // The reset drops the options of the last request, such as its method and body, but keeps open
    // connections for reuse.
    curl_easy_reset(curl);
    platform::CHandle<curl_slist, &curl_slist_free_all> headers;
    for (const std::string& header : extraHeaders) {
        // curl_slist_append returns the head of the list, so ownership is given up for the call
        // and taken back with its result.
        headers.reset(curl_slist_append(headers.release(), header.c_str()));
    }
    if (method == "POST") {
        headers.reset(curl_slist_append(headers.release(), "Content-Type: text/plain"));
        // libcurl does not copy the body, which must stay alive until the transfer ends; setting
        // it also makes the request a POST.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        // The explicit size lets a body contain zero bytes, which would otherwise end it early.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    } else {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION,
                     offerHttp2_ ? CURL_HTTP_VERSION_2TLS : CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    // Timeouts must work without signals, which could disturb other threads of the test process.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (!caFile_.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile_.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, CollectHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &response.headers);
    response.error = curl_easy_perform(curl);
    // Without any response the status stays 0, so `error` tells what happened.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &response.newConnections);
    curl_easy_getinfo(curl, CURLINFO_HTTP_VERSION, &response.httpVersion);
    return response;
}
