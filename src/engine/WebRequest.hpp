// Web requests: GET and POST with headers, a time-out in whole seconds, redirects within limits,
// and a download handler for the body. Transfers run inside libcurl; the frame loop polls them,
// so completion (the done flag, `Completed`, a waiting routine) always comes on the main thread
// in step 3 of a frame, never inside `Send`.
//
// Main thread only. TLS peer and host verification are always on; `SetExtraCaFile` adds one
// PEM file of certificates to trust besides the system's. No header or body ever reaches the
// log or an error text. Time-outs are kept on the engine's clock (real time, unscaled), so
// they mean the same on the simulated clock as on the real one. On the simulated clock a request
// is answered in the frame after the one it was sent in, whatever the machine's speed: that
// frame waits on the wall clock for the answer (half a second at most, a quarter of the
// request's time-out at most), and the frame's answers are handed over in the order their
// requests were sent; an answer later than that comes in the first frame after it arrives, the
// frames lasting their clock step on the wall clock meanwhile, so that the engine's time keeps
// pace with it. A run may answer later than the next frame (`SetAnswerDelay`) and watch when
// each answer is handed over (`SetAnswerWatch`), to draw latencies from its seed or to replay a
// recorded run. Not supported: methods other than GET and POST, uploads from a handler, cookies.
#pragma once

#include "engine/AsyncOperation.hpp"
#include "engine/DownloadHandler.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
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

    static constexpr int DEFAULT_REDIRECT_LIMIT = 3;

    static std::shared_ptr<WebRequest> Get(std::string url);
    static std::shared_ptr<WebRequest> Post(std::string url, std::string body,
                                            std::string contentType = "application/json");

    // A header of this request's own. It goes to the request's address only: a request that
    // has one follows no redirect, since libcurl would pass it on to the new address.
    void SetRequestHeader(std::string name, std::string value);
    // Whole seconds of the engine's clock from `Send` to the end, redirects included; 0, the
    // default, means none. Ends the request with TIMEOUT_ERROR.
    void SetTimeout(int seconds) { m_timeoutSeconds = seconds > 0 ? seconds : 0; }
    // The most redirects followed, each to an https address, or an http one as well when this
    // request's own address is http; 0 follows none. A redirect not followed ends the request
    // with a connection error.
    void SetRedirectLimit(int redirects) { m_redirectLimit = redirects > 0 ? redirects : 0; }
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
    // What GetError says when the time-out of SetTimeout ended the request.
    static constexpr const char* TIMEOUT_ERROR = "Request timeout";
    // Empty on success; otherwise one line saying why: TIMEOUT_ERROR, "Request aborted",
    // "HTTP 404", "certificate not trusted: ...", the transport's message (with the system's
    // reason, such as "Connection refused", where there is one), a refused redirect, or why the
    // body could not be used.
    const std::string& GetError() const { return m_error; }
    // GetError and, when the server's certificate is not trusted, the advice given to
    // SetCertificateAdvice: for a line in the log rather than for the player.
    std::string GetErrorForLog() const;
    // Header names match case-insensitively; empty when absent.
    std::string GetResponseHeader(const std::string& name) const;
    DownloadHandler* GetDownloadHandler() const { return m_handler.get(); }
    // The body as text (empty without a handler).
    const std::string& GetText() const;

    // Certificates in this PEM file are trusted in addition to the system's; empty clears it.
    // They are combined with the system's in a file of the temporary folder, removed when the
    // process ends or by a later call in any process should this one be killed.
    static void SetExtraCaFile(std::filesystem::path file);
    static const std::filesystem::path& ExtraCaFile();
    // How the program is told to trust a server's certificate (its option for an extra CA file,
    // say), for GetErrorForLog. Empty by default.
    static void SetCertificateAdvice(std::string advice);

    // On the simulated clock, how many frames after the one it was sent in a request is
    // answered: given the request and its number in the order the runtime sent them (0 first).
    // Less than 1 counts as 1; no function, the default, is 1. The real clock ignores it.
    using AnswerDelay = std::function<int(const WebRequest&, std::uint64_t sequence)>;
    static void SetAnswerDelay(AnswerDelay delay);
    // Told of every answer as it is handed over, on either clock, before the request's own
    // completion: its number, the frame it was sent in and the frame it is answered in.
    using AnswerWatch = std::function<void(const WebRequest&, std::uint64_t sequence,
                                           std::uint64_t sentFrame, std::uint64_t answerFrame)>;
    static void SetAnswerWatch(AnswerWatch watch);

private:
    friend class WebTransport;
    WebRequest() = default;

    std::string m_url;
    std::string m_method = "GET";
    std::string m_body;
    std::string m_contentType; // POST only
    std::vector<std::pair<std::string, std::string>> m_headers;
    int m_timeoutSeconds = 0;
    int m_redirectLimit = DEFAULT_REDIRECT_LIMIT;
    std::unique_ptr<DownloadHandler> m_handler = std::make_unique<DownloadHandlerBuffer>();
    bool m_sent = false;
    Result m_result = Result::InProgress;
    long m_responseCode = 0;
    std::string m_error;
    std::map<std::string, std::string> m_responseHeaders; // lower-case names
    bool m_overflow = false;
    bool m_untrustedCertificate = false;
};

} // namespace engine
