#include "ui/RemoteTexture.hpp"

#include "engine/WebRequest.hpp"

#include <exception>

std::shared_ptr<RemoteTexture> RemoteTexture::Start(engine::Component* owner, std::string url) {
    auto result = std::make_shared<RemoteTexture>();
    result->m_url = std::move(url);
    if (!owner || !owner->StartCoroutine(result->Download())) {
        if (!result->IsDone()) {
            result->m_result = engine::Failure{"no component to download with"};
            result->Finish();
        }
    }
    return result;
}

std::shared_ptr<engine::WebRequest> RemoteTexture::Send() {
    try {
        auto request = engine::WebRequest::Get(m_url);
        request->SetDownloadHandler(std::make_unique<engine::DownloadHandlerTexture>());
        request->Send();
        return request;
    } catch (const std::exception& failure) {
        m_result = engine::Failure{failure.what()};
        return nullptr;
    }
}

void RemoteTexture::Collect(const engine::WebRequest& request) {
    try {
        const auto* handler =
            static_cast<const engine::DownloadHandlerTexture*>(request.GetDownloadHandler());
        // A body that is not a picture ends the request with an error too.
        if (request.GetResult() != engine::WebRequest::Result::Success) {
            m_result = engine::Failure{request.GetError()};
        } else {
            m_result = handler->GetTexture();
        }
    } catch (const std::exception& failure) {
        m_result = engine::Failure{failure.what()};
    }
}

// A failure thrown on the way goes to whoever awaits the result, as the result's failure. A member
// routine without parameters: clang 14 cannot compile a free or static routine with parameters
// under the fuzzers' instrumentation.
engine::Routine RemoteTexture::Download() {
    const auto self = shared_from_this(); // the routine keeps its result alive
    if (const auto request = Send()) {
        while (!request->IsDone()) {
            co_await engine::WaitForSecondsRealtime(POLL_SECONDS);
        }
        Collect(*request);
    }
    Finish();
}
