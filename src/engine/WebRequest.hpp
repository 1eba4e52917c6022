// Web requests: GET and POST with headers, a time-out in whole seconds, and a download handler
// for the body. Transfers run inside libcurl; the frame loop polls them, so completion (the done
// flag, `Completed`, a waiting routine) always comes on the main thread in step 3 of a frame,
// never inside `Send`.
//
// Main thread only. TLS peer and host verification are always on; `SetExtraCaFile` adds one
// PEM file of certificates to trust besides the system's. No header or body ever reaches the
// log. On the simulated clock a frame waits (up to a tenth of a second) for transfers in flight
// to make progress, so that simulated time does not run ahead of the network.
#pragma once

#include "engine/AsyncOperation.hpp"
#include "engine/DownloadHandler.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class WebTransport;

class WebRequest final : public AsyncOperation, public std::enable_shared_from_this<WebRequest> {
public:
    enum class Result { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

    static std::shared_ptr<WebRequest> Get(std::string url);
    static std::shared_ptr<WebRequest> Post(std::string url, std::string body,
                                            std::string contentType = "application/json");

    void SetRequestHeader(std::string name, std::string value);
    // Whole seconds for the whole transfer; 0, the default, means none.
    void SetTimeout(int seconds) { m_timeoutSeconds = seconds > 0 ? seconds : 0; }
    // The default keeps the body as text; null discards it.
    void SetDownloadHandler(std::unique_ptr<DownloadHandler> handler) {
        m_handler = std::move(handler);
    }

    // Starts the transfer; returns this request, to await or to watch. A second call does
    // nothing.
    std::shared_ptr<WebRequest> Send();
    void Abort();

    const std::string& GetUrl() const { return m_url; }
    Result GetResult() const { return m_result; }
    long GetResponseCode() const { return m_responseCode; }
    // Empty on success; "Request timeout", the transport's message, or "HTTP 404" otherwise.
    const std::string& GetError() const { return m_error; }
    // Header names match case-insensitively; empty when absent.
    std::string GetResponseHeader(const std::string& name) const;
    DownloadHandler* GetDownloadHandler() const { return m_handler.get(); }
    // The body as text (empty without a handler).
    const std::string& GetText() const;

    // Certificates in this PEM file are trusted in addition to the system's; empty clears it.
    static void SetExtraCaFile(std::filesystem::path file);
    static const std::filesystem::path& ExtraCaFile();

private:
    friend class WebTransport;
    WebRequest() = default;

    std::string m_url;
    std::string m_method = "GET";
    std::string m_body;
    std::vector<std::pair<std::string, std::string>> m_headers;
    int m_timeoutSeconds = 0;
    std::unique_ptr<DownloadHandler> m_handler = std::make_unique<DownloadHandlerBuffer>();
    bool m_sent = false;
    Result m_result = Result::InProgress;
    long m_responseCode = 0;
    std::string m_error;
    std::map<std::string, std::string> m_responseHeaders; // lower-case names
    bool m_overflow = false;
};

} // namespace engine
