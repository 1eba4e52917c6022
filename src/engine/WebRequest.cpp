#include "engine/WebRequest.hpp"

#include "engine/Log.hpp"
#include "engine/Runtime.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <curl/curl.h>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <mutex>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <optional>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr long HTTP_REDIRECTION_FIRST = 300;
constexpr long HTTP_REDIRECTION_LAST = 399;

// The `unsigned char` parameter matters: `std::tolower` is undefined for negative values other
// than EOF.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Refuses, with a line in the log, what would end the header line early or start another.
bool IsHeaderSafe(const std::string& name, const std::string& value) {
    if (name.find_first_of(":\r\n") != std::string::npos ||
        value.find_first_of("\r\n") != std::string::npos) {
        Log::Error("WebRequest: a header name or value with line breaks or a colon was refused");
        return false;
    }
    return true;
}

bool IsPlainHttp(const std::string& url) {
    return Lower(url.substr(0, 7)) == "http://";
}

// The certificates to trust when an extra CA file is set: the system's bundle followed by the
// extra file, written once into a private file. libcurl keeps the parsed store of a CA file
// in its multi handle, so a new connection costs a handshake, not a re-read of the bundle.
// The file is locked while it is in use, so that a later run removes it should this one be killed.
struct ExtraCa {
    std::filesystem::path file;     // as set
    std::filesystem::path combined; // what transfers use; empty when no extra file is set
    int descriptor = -1;            // of `combined`, holding its lock
    bool holdsSystemBundle = false; // the system's certificates are in `combined` too
    std::string advice;             // how to trust a server's certificate, for the log

    ~ExtraCa() { Forget(); }
    void Forget() {
        if (!combined.empty()) {
            std::error_code ignored;
            std::filesystem::remove(combined, ignored);
            combined.clear();
        }
        if (descriptor >= 0) {
            close(descriptor);
            descriptor = -1;
        }
    }
};

constexpr std::string_view COMBINED_CA_PREFIX = "shell-ca-";

// Removes the combined CA files in `folder` that no run holds a lock on: those of runs that were
// killed or crashed.
void RemoveAbandonedCaFiles(const std::filesystem::path& folder) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::filesystem::path& path = it->path();
        if (!path.filename().string().starts_with(COMBINED_CA_PREFIX)) {
            continue;
        }
        const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (descriptor < 0) {
            continue;
        }
        if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
            unlink(path.c_str());
        }
        close(descriptor);
    }
}

// A new private file in `folder` for the combined CA file, locked; -1 when none can be made.
int MakeLockedCaFile(const std::filesystem::path& folder, std::filesystem::path& made) {
    // Another run's clean-up may lock and remove the file between its making and its lock: then
    // it is made again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::string pattern = (folder / COMBINED_CA_PREFIX).string() + "XXXXXX";
        const int descriptor = mkostemp(pattern.data(), O_CLOEXEC); // readable by this user only
        if (descriptor < 0) {
            return -1;
        }
        struct stat status {};
        if (flock(descriptor, LOCK_EX) == 0 && fstat(descriptor, &status) == 0 &&
            status.st_nlink > 0) {
            made = pattern;
            return descriptor;
        }
        close(descriptor);
    }
    return -1;
}

// Built on first use and destroyed at normal program exit, which also removes the combined file.
ExtraCa& TheExtraCa() {
    static ExtraCa extra;
    return extra;
}

// An unreadable file and an empty one both give an empty string.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

// The number of PEM certificates in `text` that OpenSSL can read.
int CountCertificates(const std::string& text) {
    std::unique_ptr<BIO, int (*)(BIO*)> bio(
        BIO_new_mem_buf(text.data(), static_cast<int>(text.size())), BIO_free);
    int count = 0;
    // Stops at the end of the text or at the first certificate that does not parse, so later ones
    // are not counted. The callers only ask whether there is at least one.
    while (X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
        X509_free(certificate);
        ++count;
    }
    return count;
}

} // namespace

// On the simulated clock, the longest a frame waits on the wall clock for an answer due in it:
// far longer than a local server takes on a loaded machine, short enough that a server holding
// its answer back does not hold the run up for long. A request with a time-out waits at most a
// quarter of it, since the engine's clock stands still meanwhile and its time-out would come
// that much later on the wall clock.
constexpr std::chrono::milliseconds LONGEST_WAIT{500};

struct AnswerPlan {
    WebRequest::AnswerDelay delay;
    WebRequest::AnswerWatch watch;
};

AnswerPlan& TheAnswerPlan() {
    static AnswerPlan plan;
    return plan;
}

// The libcurl multi handle of one runtime, polled in step 3 of every frame.
class WebTransport {
public:
    // libcurl's global set-up runs once per process, however many transports are made. The frame
    // hook captures `this`, so the runtime must not run it after the transport is gone.
    explicit WebTransport(Runtime& runtime) : m_runtime(runtime) {
        static std::once_flag global;
        std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        m_multi = curl_multi_init();
        runtime.AddFrameHook([this] { Poll(); });
    }

    ~WebTransport() {
        for (auto& transfer : m_transfers) {
            curl_multi_remove_handle(m_multi, transfer->easy);
            Release(*transfer);
        }
        for (auto& [transfer, code] : m_done) {
            Release(*transfer);
        }
        curl_multi_cleanup(m_multi);
    }

    WebTransport(const WebTransport&) = delete;
    WebTransport& operator=(const WebTransport&) = delete;

    void Start(const std::shared_ptr<WebRequest>& request);
    void Abort(const std::shared_ptr<WebRequest>& request);

private:
    struct Transfer {
        std::shared_ptr<WebRequest> request;
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        long redirectLimit = 0;
        // On the engine's clock (RealtimeSinceStartup); infinite without a time-out.
        double deadline = std::numeric_limits<double>::infinity();
        char error[CURL_ERROR_SIZE] = {};
        // On the simulated clock: the frame whose poll hands the answer over, and how long the
        // wall clock waits for it from the first poll of that frame (until `waitUntil`); an
        // answer later than that comes when it comes.
        std::uint64_t sequence = 0;
        std::uint64_t sentFrame = 0;
        std::uint64_t answerFrame = 0;
        std::chrono::milliseconds wait{0};
        std::optional<SteadyClock::time_point> waitUntil;
        bool late = false;
    };
    using Finished = std::vector<std::pair<std::unique_ptr<Transfer>, CURLcode>>;

    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user);
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user);

    void Poll();
    // Lets libcurl work, then moves the transfers done or past their deadline to m_done.
    void Advance();
    // Waits on the wall clock for the answers due in this frame, up to each one's wait.
    void AwaitDue();
    // Hands over what is done: all of it on the real clock, on the simulated one what is due by
    // this frame, in the order the requests were sent.
    void Finish();
    static void Complete(Transfer& transfer, CURLcode code);
    static std::string TransportError(const Transfer& transfer, CURLcode code);
    static void Release(Transfer& transfer) {
        curl_easy_cleanup(transfer.easy);
        curl_slist_free_all(transfer.headers);
    }

    Runtime& m_runtime;
    CURLM* m_multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> m_transfers;
    Finished m_done; // done, not yet handed over
    std::vector<std::shared_ptr<WebRequest>> m_aborted;
    std::uint64_t m_sent = 0;
    // Where the previous frame's poll ended on the wall clock: with answers still out, a
    // simulated frame lasts until a clock step after it, unless one comes sooner, so that the
    // engine's time keeps pace with a late answer instead of running ahead of it.
    SteadyClock::time_point m_lastPoll = SteadyClock::now();
};

std::size_t WebTransport::OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* request = static_cast<WebRequest*>(user);
    const std::size_t bytes = size * count;
    // Without a handler the body is read and thrown away, so the request can still succeed.
    if (!request->m_handler) {
        return bytes;
    }
    if (!request->m_handler->Append(data, bytes)) {
        // libcurl reports the stop as a write error; this flag is how `Complete` knows that the
        // size limit was the cause.
        request->m_overflow = true;
        return 0; // makes libcurl stop the transfer
    }
    return bytes;
}

// Gets one header line at a time, not null-terminated. "Content-Type: text/html" is stored as
// "content-type" with "text/html"; a header that repeats keeps its last value.
std::size_t WebTransport::OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* request = static_cast<WebRequest*>(user);
    const std::string line(data, size * count);
    const auto colon = line.find(':');
    if (line.rfind("HTTP/", 0) == 0) {
        request->m_responseHeaders.clear(); // a new response after a redirect
    } else if (colon != std::string::npos) {
        std::string value = line.substr(colon + 1);
        const auto first = value.find_first_not_of(" \t");
        const auto last = value.find_last_not_of(" \t\r\n");
        // A value of blanks alone becomes empty; without this case `first` would be out of range
        // for `substr`.
        value = first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
        request->m_responseHeaders[Lower(line.substr(0, colon))] = value;
    }
    return size * count;
}

void WebTransport::Start(const std::shared_ptr<WebRequest>& request) {
    auto transfer = std::make_unique<Transfer>();
    transfer->request = request;
    CURL* easy = curl_easy_init();
    transfer->easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, request->m_url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // libcurl sends every custom header to each address it is redirected to (only
    // Authorization and Cookie stay with the first host), so a request with headers of its
    // own is not redirected at all.
    transfer->redirectLimit = request->m_headers.empty() ? request->m_redirectLimit : 0;
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, transfer->redirectLimit);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR,
                     IsPlainHttp(request->m_url) ? "http,https" : "https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!TheExtraCa().combined.empty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, TheExtraCa().combined.c_str());
        // libcurl keeps a parsed store only when no CA folder is set besides the file; the
        // folder is not needed when the file holds the system's certificates already.
        if (TheExtraCa().holdsSystemBundle) {
            curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
        }
    }
    transfer->sequence = m_sent++;
    transfer->sentFrame = m_runtime.FrameCount();
    const auto& delay = TheAnswerPlan().delay;
    transfer->answerFrame =
        transfer->sentFrame +
        static_cast<std::uint64_t>(delay ? std::max(1, delay(*request, transfer->sequence)) : 1);
    transfer->wait =
        request->m_timeoutSeconds > 0
            ? std::min<std::chrono::milliseconds>(
                  std::chrono::milliseconds(request->m_timeoutSeconds * 1000 / 4), LONGEST_WAIT)
            : LONGEST_WAIT;
    if (request->m_timeoutSeconds > 0) {
        transfer->deadline = m_runtime.RealtimeSinceStartup() + request->m_timeoutSeconds;
        // On the real clock the engine's time is the wall clock's, and libcurl keeps the same
        // limit between frames; on the simulated clock only the engine's time counts.
        if (!m_runtime.GetClock().IsSimulated()) {
            curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(request->m_timeoutSeconds));
        }
    }
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, request.get());
    if (request->m_method == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request->m_body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request->m_body.size()));
        // No "Expect: 100-continue" round trip for larger bodies.
        transfer->headers = curl_slist_append(transfer->headers, "Expect:");
        if (!request->m_contentType.empty()) {
            transfer->headers = curl_slist_append(
                transfer->headers, ("Content-Type: " + request->m_contentType).c_str());
        }
    }
    for (const auto& [name, value] : request->m_headers) {
        transfer->headers = curl_slist_append(transfer->headers, (name + ": " + value).c_str());
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
    curl_multi_add_handle(m_multi, easy);
    m_transfers.push_back(std::move(transfer));
}

void WebTransport::Abort(const std::shared_ptr<WebRequest>& request) {
    const auto aborted = [&] {
        request->m_result = WebRequest::Result::ConnectionError;
        request->m_error = "Request aborted";
        m_aborted.push_back(request);
    };
    for (auto it = m_transfers.begin(); it != m_transfers.end(); ++it) {
        if ((*it)->request == request) {
            curl_multi_remove_handle(m_multi, (*it)->easy);
            Release(**it);
            m_transfers.erase(it);
            aborted();
            return;
        }
    }
    // Done but not yet handed over: the abort wins, as it would have a frame sooner.
    for (auto it = m_done.begin(); it != m_done.end(); ++it) {
        if (it->first->request == request) {
            Release(*it->first);
            m_done.erase(it);
            aborted();
            return;
        }
    }
}

void WebTransport::Poll() {
    for (auto& request : std::exchange(m_aborted, {})) {
        request->Finish();
    }
    if (m_transfers.empty() && m_done.empty()) {
        return;
    }
    Advance();
    if (m_runtime.GetClock().IsSimulated()) {
        AwaitDue();
        const auto step =
            m_lastPoll + std::chrono::duration_cast<SteadyClock::duration>(
                             std::chrono::duration<double>(m_runtime.UnscaledDeltaTime()));
        for (std::size_t done = m_done.size(); !m_transfers.empty() && m_done.size() == done;) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(step - SteadyClock::now());
            if (left.count() <= 0) {
                break;
            }
            curl_multi_poll(m_multi, nullptr, 0, static_cast<int>(left.count()), nullptr);
            Advance();
        }
        m_lastPoll = SteadyClock::now();
    }
    Finish();
}

void WebTransport::Advance() {
    int running = 0;
    curl_multi_perform(m_multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &queued)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        auto it = std::find_if(m_transfers.begin(), m_transfers.end(), [&](const auto& transfer) {
            return transfer->easy == message->easy_handle;
        });
        if (it != m_transfers.end()) {
            curl_multi_remove_handle(m_multi, (*it)->easy);
            m_done.emplace_back(std::move(*it), message->data.result);
            m_transfers.erase(it);
        }
    }
    const double now = m_runtime.RealtimeSinceStartup();
    for (auto it = m_transfers.begin(); it != m_transfers.end();) {
        if ((*it)->deadline <= now) {
            // A time-out is told in the frame it happens, however late the answer was due.
            (*it)->answerFrame = std::min((*it)->answerFrame, m_runtime.FrameCount());
            curl_multi_remove_handle(m_multi, (*it)->easy);
            m_done.emplace_back(std::move(*it), CURLE_OPERATION_TIMEDOUT);
            it = m_transfers.erase(it);
        } else {
            ++it;
        }
    }
    // On the simulated clock an answer that came in time but is held back for a frame past the
    // deadline is a time-out all the same.
    for (auto& [transfer, code] : m_done) {
        if (m_runtime.GetClock().IsSimulated() && transfer->deadline <= now &&
            transfer->answerFrame > m_runtime.FrameCount()) {
            transfer->answerFrame = m_runtime.FrameCount();
            code = CURLE_OPERATION_TIMEDOUT;
        }
    }
}

void WebTransport::AwaitDue() {
    const std::uint64_t frame = m_runtime.FrameCount();
    for (;;) {
        // The soonest wait among the answers due now and still out.
        std::optional<SteadyClock::time_point> until;
        const auto now = SteadyClock::now();
        for (const auto& transfer : m_transfers) {
            if (transfer->late || transfer->answerFrame > frame) {
                continue;
            }
            if (!transfer->waitUntil) {
                transfer->waitUntil = now + transfer->wait;
            }
            if (*transfer->waitUntil <= now) {
                transfer->late = true;
                continue;
            }
            until = until ? std::min(*until, *transfer->waitUntil) : *transfer->waitUntil;
        }
        if (!until) {
            return;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - now);
        curl_multi_poll(m_multi, nullptr, 0, static_cast<int>(std::max<long long>(1, left.count())),
                        nullptr);
        Advance();
    }
}

// Completions run after the bookkeeping, since a completion may start new requests.
void WebTransport::Finish() {
    Finished ready;
    const std::uint64_t frame = m_runtime.FrameCount();
    if (m_runtime.GetClock().IsSimulated()) {
        for (auto it = m_done.begin(); it != m_done.end();) {
            if (it->first->answerFrame <= frame) {
                ready.push_back(std::move(*it));
                it = m_done.erase(it);
            } else {
                ++it;
            }
        }
        std::sort(ready.begin(), ready.end(), [](const auto& a, const auto& b) {
            return a.first->sequence < b.first->sequence;
        });
    } else {
        ready = std::exchange(m_done, {});
    }
    for (auto& [transfer, code] : ready) {
        Complete(*transfer, code);
        Release(*transfer);
        if (const auto& watch = TheAnswerPlan().watch) {
            watch(*transfer->request, transfer->sequence, transfer->sentFrame, frame);
        }
        transfer->request->Finish();
    }
}

// Settles the outcome in order: a failed transfer, then a status of 400 or more, then the body
// handler's verdict. The handler's `Finish` is thus called only for a complete response below 400;
// a 404 keeps its "HTTP 404" error whatever its body holds.
void WebTransport::Complete(Transfer& transfer, CURLcode code) {
    WebRequest& request = *transfer.request;
    // Stays 0 when no response was received.
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &request.m_responseCode);
    if (code != CURLE_OK) {
        request.m_result = request.m_overflow ? WebRequest::Result::DataProcessingError
                                              : WebRequest::Result::ConnectionError;
        request.m_error = TransportError(transfer, code);
        request.m_untrustedCertificate = code == CURLE_PEER_FAILED_VERIFICATION;
    } else if (request.m_responseCode >= 400) {
        request.m_result = WebRequest::Result::ProtocolError;
        // A request without a handler has nothing left to check and uses a default `Status`.
        request.m_error = "HTTP " + std::to_string(request.m_responseCode);
    } else if (Status finished = request.m_handler ? request.m_handler->Finish() : Status();
               !finished) {
        request.m_result = WebRequest::Result::DataProcessingError;
        request.m_error = finished.Error();
    } else {
        request.m_result = WebRequest::Result::Success;
    }
}

// Relies on `Complete` having stored the response code already.
std::string WebTransport::TransportError(const Transfer& transfer, CURLcode code) {
    const WebRequest& request = *transfer.request;
    const long status = request.m_responseCode;
    const bool redirected = status >= HTTP_REDIRECTION_FIRST && status <= HTTP_REDIRECTION_LAST;
    // libcurl does not fill the buffer for every error; its general text for the code stands in
    // then.
    const std::string detail = transfer.error[0] ? transfer.error : curl_easy_strerror(code);
    // Checked before the code, which would only say that writing failed.
    if (request.m_overflow) {
        return "response larger than " + std::to_string(request.m_handler->MaxBytes) + " bytes";
    }
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return WebRequest::TIMEOUT_ERROR;
    case CURLE_TOO_MANY_REDIRECTS:
        return transfer.redirectLimit == 0
                   ? "redirect not followed (HTTP " + std::to_string(status) + ")"
                   : "more than " + std::to_string(transfer.redirectLimit) + " redirects";
    case CURLE_UNSUPPORTED_PROTOCOL:
        // The same code is given for an unsupported first address; a 3xx status shows that a
        // redirect led there.
        if (redirected) {
            return IsPlainHttp(request.m_url)
                       ? "redirect refused: only http and https addresses are followed"
                       : "redirect refused: only https addresses are followed";
        }
        return detail;
    case CURLE_PEER_FAILED_VERIFICATION:
        return "certificate not trusted: " + detail;
    default: {
        // Adds the system's reason, such as a refused connection, when libcurl recorded one.
        long osError = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_OS_ERRNO, &osError);
        return osError != 0 ? detail + " (" + std::strerror(static_cast<int>(osError)) + ")"
                            : detail;
    }
    }
}

// ---- WebRequest -----------------------------------------------------------------------------

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    auto request = std::shared_ptr<WebRequest>(new WebRequest());
    request->m_url = std::move(url);
    return request;
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string body,
                                             std::string contentType) {
    // Starts as a GET request and is then changed, so both kinds share one set-up.
    auto request = Get(std::move(url));
    request->m_method = "POST";
    request->m_body = std::move(body);
    // A refused content type does not stop the request; the given value is just not used.
    if (IsHeaderSafe("Content-Type", contentType)) {
        request->m_contentType = std::move(contentType);
    }
    return request;
}

// Setting a name twice sends two lines, since nothing is replaced. Adding even one header also
// turns redirects off for this request (see `WebTransport::Start`).
void WebRequest::SetRequestHeader(std::string name, std::string value) {
    if (IsHeaderSafe(name, value)) {
        m_headers.emplace_back(std::move(name), std::move(value));
    }
}

std::shared_ptr<WebRequest> WebRequest::Send() {
    auto self = shared_from_this();
    // Sending again starts nothing new and returns the same request.
    if (!m_sent) {
        m_sent = true;
        Runtime::Current().GetService<WebTransport>().Start(self);
    }
    return self;
}

void WebRequest::Abort() {
    // Does nothing before `Send` or once a result is set, so a finished outcome is not
    // overwritten.
    if (m_sent && m_result == Result::InProgress) {
        Runtime::Current().GetService<WebTransport>().Abort(shared_from_this());
    }
}

std::string WebRequest::GetResponseHeader(const std::string& name) const {
    // Names are stored in lower case by `OnHeader`, so the lookup ignores case. A missing header
    // and an empty one look the same to the caller.
    auto found = m_responseHeaders.find(Lower(name));
    return found == m_responseHeaders.end() ? std::string() : found->second;
}

std::string WebRequest::GetErrorForLog() const {
    const std::string& advice = TheExtraCa().advice;
    return m_untrustedCertificate && !advice.empty() ? m_error + "; " + advice : m_error;
}

const std::string& WebRequest::GetText() const {
    // Static because a reference is returned.
    static const std::string empty;
    return m_handler ? m_handler->GetText() : empty;
}

void WebRequest::SetExtraCaFile(std::filesystem::path file) {
    ExtraCa& extra = TheExtraCa();
    extra.Forget();
    extra.file = std::move(file);
    if (extra.file.empty()) {
        return;
    }
    const std::string text = ReadFile(extra.file);
    if (CountCertificates(text) == 0) {
        Log::Error("WebRequest: no certificate could be read from the CA file " +
                   extra.file.string());
        return;
    }
    const curl_version_info_data* curl = curl_version_info(CURLVERSION_NOW);
    std::string bundle = curl->cainfo ? ReadFile(curl->cainfo) : std::string();
    extra.holdsSystemBundle = CountCertificates(bundle) > 0;
    bundle += "\n" + text;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (!error) {
        RemoveAbandonedCaFiles(folder);
        extra.descriptor = MakeLockedCaFile(folder, extra.combined);
    }
    if (extra.descriptor < 0) {
        Log::Error("WebRequest: cannot write the combined CA file for " + extra.file.string());
        return;
    }
    const bool written = write(extra.descriptor, bundle.data(), bundle.size()) ==
                         static_cast<ssize_t>(bundle.size());
    if (!written) {
        Log::Error("WebRequest: cannot write the combined CA file for " + extra.file.string());
        extra.Forget();
    }
}

const std::filesystem::path& WebRequest::ExtraCaFile() {
    return TheExtraCa().file;
}

// Independent of the extra file: `GetErrorForLog` appends it whenever a certificate was not
// trusted.
void WebRequest::SetCertificateAdvice(std::string advice) {
    TheExtraCa().advice = std::move(advice);
}

void WebRequest::SetAnswerDelay(AnswerDelay delay) {
    TheAnswerPlan().delay = std::move(delay);
}

void WebRequest::SetAnswerWatch(AnswerWatch watch) {
    TheAnswerPlan().watch = std::move(watch);
}

} // namespace engine
