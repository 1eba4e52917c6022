/*
 * Covers the two messaging events, tokens and messages, and the permission request. Each is
 * triggered by a call and takes effect on a later frame, so the tests check that nothing has
 * happened yet, run a frame and look again. A token needs both an initialised FirebaseApp and
 * registration switched on, in either order.
 */
#include "platform/firebase/FirebaseMessaging.hpp"

#include "platform/firebase/FirebaseApp.hpp"
#include "support/EngineTest.hpp"

#include <thread>

namespace {

using Firebase::FirebaseApp;
using Firebase::Messaging::FirebaseMessage;
using Firebase::Messaging::FirebaseMessaging;
using Firebase::Messaging::MessageReceivedEventArgs;
using Firebase::Messaging::TokenReceivedEventArgs;

FirebaseMessage MessageFrom(std::string from) {
    FirebaseMessage message;
    message.From = std::move(from);
    return message;
}

class FirebaseMessagingTest : public testing_support::EngineTest {
protected:
    // Subscribes before the test body runs, so a token raised by the first frame is not missed.
    FirebaseMessagingTest() {
        FirebaseMessaging::TokenReceived.AddListener(
            [this](const void*, const TokenReceivedEventArgs& e) { tokens.push_back(e.Token); });
    }

    std::vector<std::string> tokens;
};

TEST_F(FirebaseMessagingTest, OneTokenArrivesOnALaterFrameOnceTheAppExistsWithRegistrationOn) {
    FirebaseMessaging::SetTokenRegistrationOnInitEnabled(true);
    RunFrames(3);
    EXPECT_TRUE(tokens.empty()) << "no token before the application is initialised";

    FirebaseApp::DefaultInstance();
    EXPECT_TRUE(tokens.empty());
    RunFrames(1);
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_FALSE(tokens[0].empty());
    // Asking for the instance again must not start a second registration; ten more frames still
    // leave one token.
    FirebaseApp::DefaultInstance();
    RunFrames(10);
    EXPECT_EQ(tokens.size(), 1u);
}

TEST_F(FirebaseMessagingTest, RegistrationDecidesWhetherTheTokenComes) {
    FirebaseApp::DefaultInstance();
    RunFrames(3);
    EXPECT_TRUE(tokens.empty()) << "registration is off until turned on";

    FirebaseMessaging::SetTokenRegistrationOnInitEnabled(true);
    // On and off again with no frame between them leaves no trace, so the switch is judged when a
    // frame runs and not when it is set.
    FirebaseMessaging::SetTokenRegistrationOnInitEnabled(false);
    RunFrames(3);
    EXPECT_TRUE(tokens.empty()) << "turned off again before the registration went through";

    FirebaseMessaging::SetTokenRegistrationOnInitEnabled(true);
    // The app has existed since the start of the test, so switching registration on late still
    // brings the token.
    RunFrames(1);
    EXPECT_EQ(tokens.size(), 1u);
}

TEST_F(FirebaseMessagingTest, InjectedMessagesReachListenersInOrderOnTheMainThread) {
    std::vector<MessageReceivedEventArgs> received;
    std::vector<std::thread::id> threads;
    std::vector<const void*> senders;
    FirebaseMessaging::MessageReceived.AddListener(
        [&](const void* sender, const MessageReceivedEventArgs& e) {
            received.push_back(e);
            threads.push_back(std::this_thread::get_id());
            senders.push_back(sender);
        });
    std::thread worker([] {
        // Injected from another thread to show that the listener runs on the thread that runs the
        // frames, not on the injecting one.
        FirebaseMessage promo;
        promo.From = "/topics/promo";
        promo.Data = {{"offer", "gems"}};
        promo.Notification = {{"Oferta", "Gemas em dobro"}};
        FirebaseMessaging::InjectMessage(promo);
        FirebaseMessaging::InjectMessage(MessageFrom("123456"));
    });
    // Joining first means both messages are queued before the check and the frame, so the result
    // does not depend on timing.
    worker.join();
    EXPECT_TRUE(received.empty());

    RunFrames(1);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].Message.From, "/topics/promo");
    EXPECT_EQ(received[0].Message.Data.at("offer"), "gems");
    ASSERT_TRUE(received[0].Message.Notification);
    EXPECT_EQ(received[0].Message.Notification->Body, "Gemas em dobro");
    EXPECT_EQ(received[1].Message.From, "123456");
    EXPECT_EQ(threads, std::vector<std::thread::id>(2, std::this_thread::get_id()));
    // Listeners get a null sender, so they must not dereference it.
    EXPECT_EQ(senders, std::vector<const void*>(2, nullptr));
}

TEST_F(FirebaseMessagingTest, PermissionRequestCompletesOnTheNextFrame) {
    EXPECT_FALSE(FirebaseMessaging::IsPermissionRequested());
    const auto task = FirebaseMessaging::RequestPermissionAsync();
    // The request counts as made at once, while its task stays pending until the next frame.
    EXPECT_TRUE(FirebaseMessaging::IsPermissionRequested());
    EXPECT_FALSE(task.IsCompleted());
    RunFrames(1);
    EXPECT_TRUE(task.IsCompleted());
    EXPECT_NO_THROW(task.Result());
}

} // namespace
