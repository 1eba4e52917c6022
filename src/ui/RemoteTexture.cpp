#include "ui/RemoteTexture.hpp"

#include "engine/WebRequest.hpp"

#include <exception>

std::shared_ptr<RemoteTexture> RemoteTexture::Start(engine::Component* owner, std::string url) {
    auto result = std::make_shared<RemoteTexture>();
    if (!owner || !owner->StartCoroutine(Download(std::move(url), result))) {
        if (!result->IsDone()) {
            result->m_result = engine::Failure{"no component to download with"};
            result->Finish();
        }
    }
    return result;
}

engine::Routine RemoteTexture::Download(std::string url, std::shared_ptr<RemoteTexture> result) {
    // A failure thrown on the way goes to whoever awaits the result, as the result's failure.
    try {
        auto request = engine::WebRequest::Get(std::move(url));
        request->SetDownloadHandler(std::make_unique<engine::DownloadHandlerTexture>());
        request->Send();
        while (!request->IsDone()) {
            co_await engine::WaitForSecondsRealtime(POLL_SECONDS);
        }
        const auto* handler =
            static_cast<engine::DownloadHandlerTexture*>(request->GetDownloadHandler());
        // A body that is not a picture ends the request with an error too.
        if (request->GetResult() != engine::WebRequest::Result::Success) {
            result->m_result = engine::Failure{request->GetError()};
        } else {
            result->m_result = handler->GetTexture();
        }
    } catch (const std::exception& failure) {
        result->m_result = engine::Failure{failure.what()};
    }
    result->Finish();
}
