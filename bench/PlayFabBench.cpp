/*
 * Times PlayFab calls to a local backend in two ways, so that the cost of the client can be read
 * against a bare libcurl exchange. Configure fills the process-wide settings first, because both
 * the login and the plain POSTs' URLs depend on them. The client side signs in, then makes one
 * call at a time and runs frames until its callback has run. The plain side signs in the same way,
 * keeps only the session ticket and posts bodies serialised from the same requests. KindOf picks
 * the operation for both, so a mixed run has the same sequence on each side.
 */
#include "BenchBackend.hpp"
#include "engine/Clock.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/SystemInfo.hpp"
#include "engine/WebRequest.hpp"
#include "platform/playfab/PlayFabClientAPI.hpp"
#include "platform/playfab/PlayFabHttp.hpp"
#include "platform/playfab/PlayFabSettings.hpp"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <curl/curl.h>
#include <filesystem>
#include <fmt/format.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using PlayFab::PlayFabClientAPI;
using PlayFab::PlayFabError;
using PlayFab::PlayFabSettings;
using namespace PlayFab::ClientModels;

// The calls the start-up makes once signed in; Mix takes them in turn.
enum class Kind { AddUserVirtualCurrency, GetPlayerCombinedInfo, GetUserInventory, Mix };
// Counts the real calls, without Mix. KindOf and the array of plain calls rely on those three
// having the values 0 to 2, with Mix after them.
constexpr int CALL_KINDS = 3;

// A fixed id, so each login in this file asks for the same account.
constexpr const char* DEVICE_ID = "bench-device-0001";

// Points the client at the backend, as the start-up's settings would point it at the service.
bool Configure(benchmark::State& state) {
    // Without a server there is no address or certificate to set, so the benchmark is skipped and
    // the caller must not go on to log in.
    BenchBackend& backend = BenchBackend::Get();
    if (!backend.Server()) {
        state.SkipWithError(("the local backend did not start: " + backend.Error()).c_str());
        return false;
    }
    // Needed before the first request, since the transfers verify TLS and the backend's
    // certificate comes from this file.
    engine::WebRequest::SetExtraCaFile(backend.Server()->CertificatePath());
    engine::SystemInfo::SetDeviceUniqueIdentifier(DEVICE_ID);
    PlayFabSettings::TitleId = backend.TitleId();
    PlayFabSettings::BaseAddress = backend.Server()->Address();
    return true;
}

// Runs frames until the callback of the call just made has run; false when it failed.
bool AwaitCallback(engine::Runtime& runtime, const bool& done, const bool& failed) {
    // Both flags are references to the caller's locals, which the callbacks change while frames
    // run. If the callback has already run, no frame is run at all. There is no frame limit, so
    // each call must end in one of its two callbacks.
    while (!done) {
        runtime.RunFrame();
    }
    return !failed;
}

// The login of the start-up; its ticket goes with the plain POSTs too. Nullopt on failure.
std::optional<std::string> LogIn(engine::Runtime& runtime) {
    LoginWithCustomIDRequest request;
    request.CustomId = engine::SystemInfo::DeviceUniqueIdentifier();
    // Lets the login succeed on a backend that does not know this id yet.
    request.CreateAccount = true;
    bool done = false;
    bool failed = false;
    std::string ticket;
    PlayFabClientAPI::LoginWithCustomID(
        request,
        [&](const LoginResult& result) {
            // A missing ticket becomes an empty one, which the check below treats as a failed
            // login, as the plain POSTs could not be authorised without it.
            ticket = result.SessionTicket.value_or("");
            done = true;
        },
        [&](const PlayFabError&) { failed = done = true; });
    if (!AwaitCallback(runtime, done, failed) || ticket.empty()) {
        return std::nullopt;
    }
    return ticket;
}

// Both benchmarks build their request here, so they send the same content. The amount of 1 is what
// the balance check in the client benchmark counts on.
AddUserVirtualCurrencyRequest AddCurrencyRequest() {
    AddUserVirtualCurrencyRequest request;
    request.VirtualCurrency = "GC";
    request.Amount = 1;
    return request;
}

// Asks for the account information because the client benchmark checks that this part of the
// payload arrived.
GetPlayerCombinedInfoRequest CombinedInfoRequest() {
    GetPlayerCombinedInfoRequest request;
    request.InfoRequestParameters.GetUserAccountInfo = true;
    return request;
}

// Mix turns the call number into a kind by its remainder: calls 0, 1, 2, 3 give
// AddUserVirtualCurrency, GetPlayerCombinedInfo, GetUserInventory and AddUserVirtualCurrency
// again. The result is therefore never Mix and can index an array of CALL_KINDS entries.
Kind KindOf(Kind kind, std::int64_t call) {
    return kind == Kind::Mix ? static_cast<Kind>(call % CALL_KINDS) : kind;
}

// The client's whole path: serialising the request, the engine's transfer polled by the frame
// loop, reading the envelope and the result model, then the callback.
void BM_PlayFabClientCall(benchmark::State& state, Kind kind) {
    // Discards log lines so that writing them is not part of the timing. The runtime lives in the
    // inner block, so its teardown is silenced too before the old sink returns.
    auto previousSink = engine::Log::SetSink([](engine::LogLevel, double, std::string_view) {});
    if (Configure(state)) {
        engine::Runtime runtime(std::make_unique<engine::SimulatedClock>());
        // The login also opens the connection the timed calls reuse.
        const bool loggedIn = LogIn(runtime).has_value();
        if (!loggedIn) {
            state.SkipWithError("the login failed");
        }
        // Built once outside the loop, so filling in these two requests is not timed, while
        // serialising them is.
        const AddUserVirtualCurrencyRequest addCurrency = AddCurrencyRequest();
        const GetPlayerCombinedInfoRequest combinedInfo = CombinedInfoRequest();
        // Negative means that no balance has been seen yet, so the first answer is accepted
        // whatever the account already holds.
        std::int32_t lastBalance = -1;
        // Once false it stays false, so one bad answer among many still fails the run after the
        // loop.
        bool resultsRead = true;
        std::int64_t call = 0;
        // Taken after the login, so the frames spent on signing in do not count towards
        // frames_per_call.
        const std::uint64_t firstFrame = runtime.FrameCount();
        for (auto _ : state) {
            if (!loggedIn) {
                break;
            }
            bool done = false;
            bool failed = false;
            // The callbacks hold references to this iteration's done and failed, which is why the
            // call is awaited before the iteration ends.
            auto onError = [&](const PlayFabError&) { failed = done = true; };
            switch (KindOf(kind, call++)) {
            case Kind::AddUserVirtualCurrency:
                PlayFabClientAPI::AddUserVirtualCurrency(
                    addCurrency,
                    [&](const ModifyUserVirtualCurrencyResult& result) {
                        // Each call adds 1, so a stale or unread answer shows here.
                        resultsRead &= lastBalance < 0 || result.Balance == lastBalance + 1;
                        lastBalance = result.Balance;
                        done = true;
                    },
                    onError);
                break;
            case Kind::GetPlayerCombinedInfo:
                PlayFabClientAPI::GetPlayerCombinedInfo(
                    combinedInfo,
                    [&](const GetPlayerCombinedInfoResult& result) {
                        // The payload is tested first, since reading through an empty optional
                        // would be undefined.
                        resultsRead &= result.InfoResultPayload.has_value() &&
                                       result.InfoResultPayload->AccountInfo.has_value();
                        done = true;
                    },
                    onError);
                break;
            case Kind::GetUserInventory:
            // KindOf never returns Mix; the label only completes the switch over the enumeration.
            case Kind::Mix:
                PlayFabClientAPI::GetUserInventory(
                    GetUserInventoryRequest{},
                    [&](const GetUserInventoryResult& result) {
                        resultsRead &= result.VirtualCurrency.contains("GC");
                        done = true;
                    },
                    onError);
                break;
            }
            // Waiting here keeps a single call in flight, so an iteration measures one full round
            // trip and not overlapping ones.
            if (!AwaitCallback(runtime, done, failed)) {
                state.SkipWithError("a call failed");
                break;
            }
        }
        if (!resultsRead) {
            state.SkipWithError("a result did not hold what the call should have returned");
        }
        // More than one frame per call would mean the frame loop, not the transfer, sets the pace.
        state.counters["frames_per_call"] =
            benchmark::Counter(static_cast<double>(runtime.FrameCount() - firstFrame),
                               benchmark::Counter::kAvgIterations);
        PlayFabClientAPI::ForgetAllCredentials();
    }
    engine::Log::SetSink(std::move(previousSink));
}

// The write callback of libcurl, which may run several times for one answer, so it appends.
// Returning any other number than the bytes received would make libcurl abort the transfer.
std::size_t Append(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// One POST as PlayFabHttp sends it: its URL, headers and body, prepared once.
struct PlainCall {
    std::string url;
    std::string body;
    // Owned by this object and freed in its destructor. libcurl keeps only the pointer, so the
    // object must outlive the transfers that use it.
    curl_slist* headers = nullptr;

    PlainCall(const char* operation, std::string json, const std::string& ticket)
        : url(PlayFabSettings::OperationUrl(operation)), body(std::move(json)) {
        // "Expect:" with no value removes the header libcurl may add by itself, which would make
        // it wait for an interim answer before sending a larger body.
        for (const std::string& header :
             {std::string("Expect:"), std::string("Content-Type: application/json; charset=utf-8"),
              std::string("Accept: application/json"),
              std::string("X-PlayFabSDK: ") + PlayFab::PlayFabHttp::SDK_NAME,
              std::string("X-ReportErrorAsSuccess: true"), "X-Authorization: " + ticket}) {
            // The append copies the text, so the temporary strings may go, and returns the head of
            // the list, which is null before the first header.
            headers = curl_slist_append(headers, header.c_str());
        }
    }
    ~PlainCall() { curl_slist_free_all(headers); }
    // A copy would share the header list and free it twice.
    PlainCall(const PlainCall&) = delete;
    PlainCall& operator=(const PlainCall&) = delete;
};

// The floor for the same exchange: one reused libcurl easy handle, so one reused connection,
// posting the same bytes with the same TLS verification and keeping the answer as text.
void BM_PlayFabPlainCurlCall(benchmark::State& state, Kind kind) {
    auto previousSink = engine::Log::SetSink([](engine::LogLevel, double, std::string_view) {});
    if (Configure(state)) {
        std::optional<std::string> ticket;
        {
            // The runtime exists for the login only; the POSTs below run without a frame loop.
            engine::Runtime runtime(std::make_unique<engine::SimulatedClock>());
            ticket = LogIn(runtime);
        }
        PlayFabClientAPI::ForgetAllCredentials();
        // This path returns early, so it has to restore the log sink itself.
        if (!ticket) {
            state.SkipWithError("the login failed");
            engine::Log::SetSink(std::move(previousSink));
            return;
        }
        // The order must follow the values of Kind, which index this array. URLs, headers and
        // bodies are all built here, outside the timed loop.
        const PlainCall calls[CALL_KINDS] = {
            {"AddUserVirtualCurrency", nlohmann::ordered_json(AddCurrencyRequest()).dump(),
             *ticket},
            {"GetPlayerCombinedInfo", nlohmann::ordered_json(CombinedInfoRequest()).dump(),
             *ticket},
            {"GetUserInventory", nlohmann::ordered_json(GetUserInventoryRequest{}).dump(), *ticket},
        };
        const std::string certificate = BenchBackend::Get().Server()->CertificatePath().string();
        std::string answer;
        std::int64_t newConnections = 0;
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_CAINFO, certificate.c_str());
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Append);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
        auto post = [&](const PlainCall& call) {
            // Leftover text would pile up and could satisfy the search for the success code with
            // an earlier answer.
            answer.clear();
            curl_easy_setopt(easy, CURLOPT_URL, call.url.c_str());
            // libcurl does not copy the body but reads it during the transfer; calls outlives each
            // POST. The explicit size spares it from measuring the text.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, call.body.data());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(call.body.size()));
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, call.headers);
            long status = 0;
            long connects = 0;
            const bool done = curl_easy_perform(easy) == CURLE_OK;
            // Zero when the transfer reused the open connection, so the sum counts the
            // reconnections.
            curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &connects);
            newConnections += connects;
            // Success needs a finished transfer, HTTP status 200 and the code 200 inside the
            // answer's text. The search is for exact characters, so a space after the colon would
            // not match.
            return done && curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK &&
                   status == 200 && answer.find("\"code\":200") != std::string::npos;
        };
        // Opens the connection, as the login does for the client.
        bool ok = post(calls[static_cast<int>(KindOf(kind, 0))]);
        // Drops the connection opened by the POST above, leaving only those made during the timed
        // calls.
        newConnections = 0;
        std::int64_t call = 0;
        for (auto _ : state) {
            if (!ok) {
                break;
            }
            ok = post(calls[static_cast<int>(KindOf(kind, call++))]);
        }
        // Also catches a failure in the last iteration, after which the check at the top of the
        // loop does not run again.
        if (!ok) {
            state.SkipWithError("a POST failed");
        }
        // The backend closes a connection after a few requests; both sides pay the reconnections.
        state.counters["connections_per_call"] = benchmark::Counter(
            static_cast<double>(newConnections), benchmark::Counter::kAvgIterations);
        curl_easy_cleanup(easy);
    }
    engine::Log::SetSink(std::move(previousSink));
}

// Wall time is used because a call mostly waits for the backend, which this thread's CPU time
// would hardly show. Each client call is registered next to its plain counterpart so that the two
// can be compared.
BENCHMARK_CAPTURE(BM_PlayFabClientCall, AddUserVirtualCurrency, Kind::AddUserVirtualCurrency)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PlayFabPlainCurlCall, AddUserVirtualCurrency, Kind::AddUserVirtualCurrency)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PlayFabClientCall, GetPlayerCombinedInfo, Kind::GetPlayerCombinedInfo)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PlayFabPlainCurlCall, GetPlayerCombinedInfo, Kind::GetPlayerCombinedInfo)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PlayFabClientCall, GetUserInventory, Kind::GetUserInventory)->UseRealTime();
BENCHMARK_CAPTURE(BM_PlayFabPlainCurlCall, GetUserInventory, Kind::GetUserInventory)->UseRealTime();
BENCHMARK_CAPTURE(BM_PlayFabClientCall, Mix, Kind::Mix)->UseRealTime();
BENCHMARK_CAPTURE(BM_PlayFabPlainCurlCall, Mix, Kind::Mix)->UseRealTime();

} // namespace
