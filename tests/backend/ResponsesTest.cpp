/*
 * Sends login responses through the data event bus and checks what the listeners receive, with no
 * backend involved. One listener is a function that turns each response into text; the others are
 * member functions that keep the pointer they got.
 */
#include "backend/NetworkEvents.hpp"
#include "framework/core/DataEvent.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Kavrik::Backend;

// As the start-up's listeners read a login: by its flag, then its message or player.
std::string Outcome(const LoginResponse& response) {
    // The flag decides, so an empty message gives "failed: " and is not taken for a success with
    // an empty player.
    return response.HasError() ? "failed: " + response.ErrorMessage()
                               : "signed in as " + response.UserID();
}

TEST(Responses, ListenersTellAFailureByItsFlagEvenWithoutAMessage) {
    using Vantrel::DataEvent::DataEvent;
    std::vector<std::string> seen;
    auto listener = Vantrel::DataEvent::Observer<NetworkEvents::LoginEvent>::FromFunction(
        [&seen](NetworkEvents::LoginEvent event) { seen.push_back(Outcome(*event.Response())); });
    DataEvent::Register<NetworkEvents::LoginEvent>(listener);
    DataEvent::Notify(NetworkEvents::LoginEvent(std::make_shared<LoginResponse>("ABCDEF")));
    DataEvent::Notify(NetworkEvents::LoginEvent(
        std::make_shared<LoginResponse>(BackendErrors::Network, "Servidor indisponível")));
    DataEvent::Notify(
        NetworkEvents::LoginEvent(std::make_shared<LoginResponse>(BackendErrors::Network, "")));
    // The listener writes to the local vector, so it is taken off before that vector goes out of
    // scope.
    DataEvent::Unregister<NetworkEvents::LoginEvent>(listener);
    EXPECT_EQ(seen, (std::vector<std::string>{"signed in as ABCDEF",
                                              "failed: Servidor indisponível", "failed: "}));
}

struct Subscriber {
    std::shared_ptr<LoginResponse> seen;
    void OnLogin(NetworkEvents::LoginEvent event) { seen = event.Response(); }
};

TEST(Responses, OneLoginEventReachesEverySubscriberWithTheSameResponse) {
    using Vantrel::DataEvent::DataEvent;
    Subscriber first;
    Subscriber second;
    DataEvent::Register<NetworkEvents::LoginEvent>(&first, &Subscriber::OnLogin);
    DataEvent::Register<NetworkEvents::LoginEvent>(&second, &Subscriber::OnLogin);
    auto response = std::make_shared<LoginResponse>("ID");
    DataEvent::Notify(NetworkEvents::LoginEvent(response));
    // Comparing shared pointers compares addresses, so a copy with equal contents would fail here.
    EXPECT_EQ(first.seen, response);
    EXPECT_EQ(second.seen, response);
}

} // namespace
