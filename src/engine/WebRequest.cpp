#include "engine/WebRequest.hpp"

#include "engine/Log.hpp"
#include "engine/Runtime.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <curl/curl.h>
#include <fstream>
#include <mutex>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <unistd.h>

namespace engine {
namespace {

// On the simulated clock, the longest a frame waits for transfers in flight.
constexpr auto SIMULATED_FRAME_WAIT = std::chrono::milliseconds(100);
constexpr long MAX_REDIRECTS = 8;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The certificates to trust when an extra CA file is set: the system's bundle followed by the
// extra file, written once into a private file. libcurl keeps the parsed store of a CA file
// in its multi handle, so a new connection costs a handshake, not a re-read of the bundle.
struct ExtraCa {
    std::filesystem::path file;     // as set
    std::filesystem::path combined; // what transfers use; empty when no extra file is set
    bool holdsSystemBundle = false; // the system's certificates are in `combined` too

    ~ExtraCa() { Forget(); }
    void Forget() {
        if (!combined.empty()) {
            std::error_code ignored;
            std::filesystem::remove(combined, ignored);
            combined.clear();
        }
    }
};

ExtraCa& TheExtraCa() {
    static ExtraCa extra;
    return extra;
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

// The number of PEM certificates in `text` that OpenSSL can read.
int CountCertificates(const std::string& text) {
    std::unique_ptr<BIO, int (*)(BIO*)> bio(
        BIO_new_mem_buf(text.data(), static_cast<int>(text.size())), BIO_free);
    int count = 0;
    while (X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
        X509_free(certificate);
        ++count;
    }
    return count;
}

} // namespace

// The libcurl multi handle of one runtime, polled in step 3 of every frame.
class WebTransport {
public:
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
        char error[CURL_ERROR_SIZE] = {};
    };

    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user);
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user);

    void Poll();
    bool Collect(); // finishes completed transfers; true if any finished
    void Complete(Transfer& transfer, CURLcode code);
    static void Release(Transfer& transfer) {
        curl_easy_cleanup(transfer.easy);
        curl_slist_free_all(transfer.headers);
    }

    Runtime& m_runtime;
    CURLM* m_multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> m_transfers;
    std::vector<std::shared_ptr<WebRequest>> m_aborted;
};

std::size_t WebTransport::OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* request = static_cast<WebRequest*>(user);
    const std::size_t bytes = size * count;
    if (!request->m_handler) {
        return bytes;
    }
    if (!request->m_handler->Append(data, bytes)) {
        request->m_overflow = true;
        return 0; // makes libcurl stop the transfer
    }
    return bytes;
}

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
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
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
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(request->m_timeoutSeconds));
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
    }
    for (const auto& [name, value] : request->m_headers) {
        transfer->headers = curl_slist_append(transfer->headers, (name + ": " + value).c_str());
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
    curl_multi_add_handle(m_multi, easy);
    m_transfers.push_back(std::move(transfer));
}

void WebTransport::Abort(const std::shared_ptr<WebRequest>& request) {
    for (auto it = m_transfers.begin(); it != m_transfers.end(); ++it) {
        if ((*it)->request == request) {
            curl_multi_remove_handle(m_multi, (*it)->easy);
            Release(**it);
            m_transfers.erase(it);
            request->m_result = WebRequest::Result::ConnectionError;
            request->m_error = "Request aborted";
            m_aborted.push_back(request);
            return;
        }
    }
}

void WebTransport::Poll() {
    for (auto& request : std::exchange(m_aborted, {})) {
        request->Finish();
    }
    if (m_transfers.empty()) {
        return;
    }
    int running = 0;
    curl_multi_perform(m_multi, &running);
    bool finished = Collect();
    if (!m_runtime.GetClock().IsSimulated()) {
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + SIMULATED_FRAME_WAIT;
    while (!finished && !m_transfers.empty()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        curl_multi_poll(m_multi, nullptr, 0, static_cast<int>(left.count()), nullptr);
        curl_multi_perform(m_multi, &running);
        finished = Collect();
    }
}

bool WebTransport::Collect() {
    std::vector<std::pair<std::unique_ptr<Transfer>, CURLcode>> done;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &queued)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        auto it = std::find_if(m_transfers.begin(), m_transfers.end(), [&](const auto& transfer) {
            return transfer->easy == message->easy_handle;
        });
        if (it != m_transfers.end()) {
            done.emplace_back(std::move(*it), message->data.result);
            m_transfers.erase(it);
        }
    }
    // Completions run after the bookkeeping, since a completion may start new requests.
    for (auto& [transfer, code] : done) {
        curl_multi_remove_handle(m_multi, transfer->easy);
        Complete(*transfer, code);
        Release(*transfer);
        transfer->request->Finish();
    }
    return !done.empty();
}

void WebTransport::Complete(Transfer& transfer, CURLcode code) {
    WebRequest& request = *transfer.request;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &request.m_responseCode);
    if (code == CURLE_OK) {
        if (request.m_responseCode >= 400) {
            request.m_result = WebRequest::Result::ProtocolError;
            request.m_error = "HTTP " + std::to_string(request.m_responseCode);
        } else if (Status finished = request.m_handler ? request.m_handler->Finish() : Status();
                   !finished) {
            request.m_result = WebRequest::Result::DataProcessingError;
            request.m_error = finished.Error();
        } else {
            request.m_result = WebRequest::Result::Success;
        }
    } else if (request.m_overflow) {
        request.m_result = WebRequest::Result::DataProcessingError;
        request.m_error =
            "response larger than " + std::to_string(request.m_handler->MaxBytes) + " bytes";
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        request.m_result = WebRequest::Result::ConnectionError;
        request.m_error = "Request timeout";
    } else {
        request.m_result = WebRequest::Result::ConnectionError;
        request.m_error = transfer.error[0] ? transfer.error : curl_easy_strerror(code);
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
    auto request = Get(std::move(url));
    request->m_method = "POST";
    request->m_body = std::move(body);
    request->SetRequestHeader("Content-Type", std::move(contentType));
    return request;
}

void WebRequest::SetRequestHeader(std::string name, std::string value) {
    if (name.find_first_of(":\r\n") != std::string::npos ||
        value.find_first_of("\r\n") != std::string::npos) {
        Log::Error("WebRequest: a header name or value with line breaks or a colon was refused");
        return;
    }
    m_headers.emplace_back(std::move(name), std::move(value));
}

std::shared_ptr<WebRequest> WebRequest::Send() {
    auto self = shared_from_this();
    if (!m_sent) {
        m_sent = true;
        Runtime::Current().GetService<WebTransport>().Start(self);
    }
    return self;
}

void WebRequest::Abort() {
    if (m_sent && m_result == Result::InProgress) {
        Runtime::Current().GetService<WebTransport>().Abort(shared_from_this());
    }
}

std::string WebRequest::GetResponseHeader(const std::string& name) const {
    auto found = m_responseHeaders.find(Lower(name));
    return found == m_responseHeaders.end() ? std::string() : found->second;
}

const std::string& WebRequest::GetText() const {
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
    std::string pattern = (std::filesystem::temp_directory_path() / "shell-ca-XXXXXX").string();
    const int descriptor = mkstemp(pattern.data()); // readable by this user only
    if (descriptor < 0) {
        Log::Error("WebRequest: cannot write the combined CA file for " + extra.file.string());
        return;
    }
    const bool written =
        write(descriptor, bundle.data(), bundle.size()) == static_cast<ssize_t>(bundle.size());
    close(descriptor);
    extra.combined = pattern;
    if (!written) {
        Log::Error("WebRequest: cannot write the combined CA file for " + extra.file.string());
        extra.Forget();
    }
}

const std::filesystem::path& WebRequest::ExtraCaFile() {
    return TheExtraCa().file;
}

} // namespace engine
