// A picture downloaded from an address as a texture, as an asynchronous result: the owner's timed
// routine sends the request and looks at it every 33 ms, without blocking, until it has ended.
// Await it in a routine (`co_await download;`) or watch `Completed`, then read `GetResult`.
//
// Main thread only. The routine belongs to the owner given to `Start`: if the owner goes first,
// the request is dropped and the result never finishes. Nothing is logged.
#pragma once

#include "engine/AsyncOperation.hpp"
#include "engine/Component.hpp"
#include "engine/Result.hpp"
#include "engine/Texture.hpp"
#include "engine/WebRequest.hpp"

#include <memory>
#include <string>

class RemoteTexture final : public engine::AsyncOperation,
                            public std::enable_shared_from_this<RemoteTexture> {
public:
    static constexpr double POLL_SECONDS = 0.033;

    // A null owner, or one that cannot run routines, gives a result finished with a failure.
    static std::shared_ptr<RemoteTexture> Start(engine::Component* owner, std::string url);

    // The texture; a failure when the request met a network error or an error status, when the
    // body was not a picture, or before the result has finished.
    const engine::Result<std::shared_ptr<engine::Texture>>& GetResult() const { return m_result; }

private:
    engine::Routine Download();
    // Null, with the failure kept, when the request could not be made.
    std::shared_ptr<engine::WebRequest> Send();
    void Collect(const engine::WebRequest& request);

    std::string m_url;
    engine::Result<std::shared_ptr<engine::Texture>> m_result = engine::Failure{"not finished"};
};
