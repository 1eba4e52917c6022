/*
 * Turns a script's fault text into a backend answer and a number of frames, then answers the
 * transport's question of how many frames each request waits. ParseFault only converts and checks;
 * SetFault stores the lateness under the operation's name, and FramesFor finds it again through
 * the name in the request's address. Install ties an instance to the transport, whose callback
 * shares ownership of it with the caller.
 */
#include "app/AnswerLatency.hpp"

#include "engine/WebRequest.hpp"

#include <charconv>
#include <fmt/format.h>

namespace app {
namespace {

// Where the PlayFab client's addresses name the operation: https://HOST/Client/OPERATION.
constexpr std::string_view CLIENT_PATH = "/Client/";

std::string_view OperationOf(const std::string& url) {
    const auto at = url.find(CLIENT_PATH);
    if (at == std::string::npos) {
        return {};
    }
    const std::string_view rest = std::string_view(url).substr(at + CLIENT_PATH.size());
    return rest.substr(0, rest.find_first_of("?#/"));
}

} // namespace

engine::Result<AnswerLatency::Fault> AnswerLatency::ParseFault(std::string_view text,
                                                               bool simulatedClock) {
    // `frames=N` goes to the backend's reader as the delay it stands for, so that the reader
    // checks everything else, the count included.
    const auto colon = text.find(':');
    // Starts as "OPERATION:" and gains the items one by one below. Text without a colon goes to
    // the reader whole, which then judges it.
    std::string backendText(
        text.substr(0, colon == std::string_view::npos ? text.size() : colon + 1));
    std::optional<int> frames;
    bool delayGiven = false;
    std::string_view rest =
        colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
    std::string_view separator;
    while (!rest.empty()) {
        std::string_view item = rest;
        rest = {};
        // A message runs to the end of the text, commas included: "frames=30,message=a,b" splits
        // into "frames=30" and "message=a,b".
        if (!item.starts_with("message=")) {
            const auto comma = item.find(',');
            if (comma != std::string_view::npos) {
                rest = item.substr(comma + 1);
                item = item.substr(0, comma);
            }
        }
        std::string converted;
        if (item.starts_with("frames=")) {
            const std::string_view number = item.substr(7);
            int value = 0;
            const auto [end, failure] =
                std::from_chars(number.data(), number.data() + number.size(), value);
            // from_chars stops at the first character that is no digit, so the end check is what
            // refuses "12x"; a number too large for an int comes back as a failure code.
            if (number.empty() || failure != std::errc() || end != number.data() + number.size() ||
                value < 1 || value > MAX_FAULT_FRAMES) {
                return engine::Failure{fmt::format(
                    "fault \"{}\": frames=N needs a whole number of frames from 1 to {}", text,
                    MAX_FAULT_FRAMES)};
            }
            frames = value;
            // Whole milliseconds, rounded down: 90 frames become delay=1500 and 1 frame becomes
            // delay=16.
            converted = fmt::format("delay={}", value * 1000 / FRAMES_PER_SECOND);
            // `item` now views `converted`, which is declared outside this branch so that it still
            // exists at the append below.
            item = converted;
        } else {
            delayGiven = delayGiven || item.starts_with("delay=");
        }
        backendText.append(separator).append(item);
        separator = ",";
    }
    if (frames && delayGiven) {
        return engine::Failure{
            fmt::format("fault \"{}\": give delay=MS or frames=N, not both", text)};
    }
    std::string error;
    auto parsed = local_backend::Faults::FromOption(backendText, error);
    if (!parsed) {
        // The reader names the text it was given; the user wrote frames.
        const std::string quoted = fmt::format("\"{}\"", backendText);
        if (const auto at = error.find(quoted); at != std::string::npos) {
            error.replace(at, quoted.size(), fmt::format("\"{}\"", text));
        }
        return engine::Failure{error};
    }
    local_backend::Fault backend = parsed->second;
    Fault fault;
    fault.operation = parsed->first;
    fault.count = backend.remaining;
    // On the real clock the backend does the waiting, so its delay stays in place and `frames`
    // stays 0.
    if (!simulatedClock) {
        fault.backend = backend;
        return fault;
    }
    if (backend.delay.count() > 0) {
        // A count the user gave is used as it is. A delay is rounded up, so that even delay=1
        // holds the answer for (60 + 999) / 1000 = 1 frame; delay=100 gives 6.
        fault.frames = frames.value_or(
            static_cast<int>((backend.delay.count() * FRAMES_PER_SECOND + 999) / 1000));
        // The frames now carry the lateness; a delay left here would add wall-clock waiting to it.
        backend.delay = {};
    }
    if (backend.error || backend.drop) {
        fault.backend = backend;
    }
    return fault;
}

std::shared_ptr<AnswerLatency> AnswerLatency::Install(std::optional<int> maxFrames,
                                                      std::uint32_t seed) {
    auto latency = std::make_shared<AnswerLatency>(maxFrames, seed);
    // The callback's copy of the pointer keeps the instance alive even if the caller drops the one
    // returned.
    engine::WebRequest::SetAnswerDelay([latency](const engine::WebRequest& request, std::uint64_t) {
        return latency->FramesFor(request);
    });
    return latency;
}

void AnswerLatency::SetFault(const Fault& fault) {
    // A fault without frames removes the earlier lateness of its operation, so the newest fault
    // replaces the older one in both cases.
    if (fault.frames > 0) {
        m_faults[fault.operation] = {fault.frames, fault.count};
    } else {
        m_faults.erase(fault.operation);
    }
}

int AnswerLatency::FramesFor(const engine::WebRequest& request) {
    // Drawn for every request, so that a fault leaves the later requests' latencies as they were.
    const int drawn =
        m_maxFrames ? 1 + static_cast<int>(m_random() % static_cast<unsigned>(*m_maxFrames)) : 1;
    const auto late = m_faults.find(std::string(OperationOf(request.GetUrl())));
    if (late == m_faults.end()) {
        return drawn;
    }
    // Copied first, because the erase below invalidates `late`. With a count of 2, the first call
    // leaves 1 and the second reaches 0 and removes the entry; without a count the entry stays.
    const int frames = late->second.frames;
    if (late->second.remaining && --*late->second.remaining == 0) {
        m_faults.erase(late);
    }
    return frames;
}

} // namespace app
