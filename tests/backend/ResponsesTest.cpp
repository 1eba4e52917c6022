#include "backend/NetworkEvents.hpp"
#include "framework/core/DataEvent.hpp"

#include <gtest/gtest.h>

namespace {

using namespace Kavrik::Backend;

TEST(Responses, ConstructorsSetFlagCodeAndMessage) {
    const LoginResponse empty;
    EXPECT_FALSE(empty.HasError());
    EXPECT_EQ(empty.ErrorCode(), BackendErrors::None);
    EXPECT_EQ(static_cast<int>(empty.ErrorCode()), 0);

    const LoginResponse success("ABCDEF0123456789");
    EXPECT_FALSE(success.HasError());
    EXPECT_EQ(success.ErrorCode(), BackendErrors::None);
    EXPECT_TRUE(success.ErrorMessage().empty());
    EXPECT_EQ(success.UserID(), "ABCDEF0123456789");

    for (const std::string message : {"Servidor indisponível", ""}) {
        const LoginResponse failure(BackendErrors::Network, message);
        EXPECT_TRUE(failure.HasError()) << "even with an empty message";
        EXPECT_EQ(failure.ErrorCode(), BackendErrors::Network);
        EXPECT_EQ(static_cast<int>(failure.ErrorCode()), 1);
        EXPECT_EQ(failure.ErrorMessage(), message);
        EXPECT_TRUE(failure.UserID().empty());
        EXPECT_TRUE(failure.UserName().empty());
    }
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
    EXPECT_EQ(first.seen, response);
    EXPECT_EQ(second.seen, response);
}

} // namespace
