/*
 * Pins down how a typed publish/subscribe bus delivers records. Observers are registered per
 * record type; Notify walks that type's list by position before it returns, reading the list as it
 * stands at each step and not a snapshot, so observers that join or leave during delivery change
 * who is reached. The observers write to a journal owned by the test, and its order is what gets
 * compared. Later tests combine self-removal, nested Notify and exceptions, where the list has to
 * outlive the walk that is using it.
 */
#include "framework/core/DataEvent.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Vantrel::DataEvent::DataEvent;
using Vantrel::DataEvent::Observer;

struct Score {
    int points = 0;
};

struct Message {
    std::string text;
};

// Every delivery, in the order it happened: "<receiver>:<points>".
using Journal = std::vector<std::string>;

// Holds only a pointer to the journal, so the journal has to outlive the deliveries made to it.
// The two handlers take Score by value and by const reference, and the "/other" in the second
// one's output tells them apart.
struct Listener {
    Listener(std::string tag, Journal* journal) : tag(std::move(tag)), journal(journal) {}

    void OnScore(Score score) { journal->push_back(tag + ":" + std::to_string(score.points)); }
    void OnOtherScore(const Score& score) {
        journal->push_back(tag + "/other:" + std::to_string(score.points));
    }

    std::string tag;
    Journal* journal;
};

// Leaves the bus on its first delivery.
struct OneShot {
    OneShot(std::string tag, Journal* journal) : tag(std::move(tag)), journal(journal) {}

    void OnScore(Score score) {
        journal->push_back(tag + ":" + std::to_string(score.points));
        // Runs while the bus is still calling this handler, so the entry being visited disappears
        // from under the walk.
        DataEvent::Unregister<Score>(this, &OneShot::OnScore);
    }

    std::string tag;
    Journal* journal;
};

TEST(DataEvent, NotifyWithoutObserversDoesNothing) {
    DataEvent::Notify(Score{1});
    Journal journal;
    Listener a("a", &journal);
    DataEvent::Unregister<Score>(&a, &Listener::OnScore);
    DataEvent::Notify(Score{2});
    EXPECT_THAT(journal, IsEmpty());
}

TEST(DataEvent, DeliversSynchronouslyInRegistrationOrderAndOnlyToItsOwnType) {
    Journal journal;
    Listener a("a", &journal), b("b", &journal), c("c", &journal);
    DataEvent::Register<Score>(&b, &Listener::OnScore);
    DataEvent::Register<Score>(&a, &Listener::OnScore);
    DataEvent::Register<Score>(&c, &Listener::OnScore);
    DataEvent::Register<Message>(Observer<Message>::FromFunction(
        [&](Message message) { journal.push_back("message:" + message.text); }));

    DataEvent::Notify(Score{7});
    EXPECT_THAT(journal, ElementsAre("b:7", "a:7", "c:7")) << "delivered before Notify returns";
    journal.clear();
    DataEvent::Notify(Message{"hi"});
    EXPECT_THAT(journal, ElementsAre("message:hi"));
}

TEST(DataEvent, NoDuplicateCheckAndUnregisterRemovesOneCopy) {
    Journal journal;
    Listener a("a", &journal);
    DataEvent::Register<Score>(&a, &Listener::OnScore);
    DataEvent::Register<Score>(&a, &Listener::OnScore);
    DataEvent::Notify(Score{1});
    EXPECT_THAT(journal, ElementsAre("a:1", "a:1"));

    journal.clear();
    // One call takes out one of the two equal entries, so a receiver registered twice needs two
    // Unregister calls to fall silent.
    DataEvent::Unregister<Score>(&a, &Listener::OnScore);
    DataEvent::Notify(Score{2});
    EXPECT_THAT(journal, ElementsAre("a:2"));
}

TEST(DataEvent, UnregisterMatchesSameHandlerOnSameReceiverOnly) {
    Journal journal;
    Listener a("a", &journal), b("b", &journal), stranger("x", &journal);
    DataEvent::Register<Score>(&a, &Listener::OnScore);
    DataEvent::Register<Score>(&a, &Listener::OnOtherScore);
    DataEvent::Register<Score>(&b, &Listener::OnScore);

    // Neither registered: another receiver, and a handler of the right receiver on no list.
    DataEvent::Unregister(Observer<Score>(&stranger, &Listener::OnScore));
    DataEvent::Unregister<Message>(Observer<Message>::FromFunction([](Message) {}));
    DataEvent::Notify(Score{1});
    EXPECT_THAT(journal, ElementsAre("a:1", "a/other:1", "b:1"));

    journal.clear();
    // Takes only the pair of a and OnScore: a stays on the list through OnOtherScore, and b
    // through the same handler on another object.
    DataEvent::Unregister(Observer<Score>(&a, &Listener::OnScore));
    DataEvent::Notify(Score{2});
    EXPECT_THAT(journal, ElementsAre("a/other:2", "b:2"));
}

TEST(DataEvent, FunctionObserversAreEqualOnlyToTheirCopies) {
    Journal journal;
    auto record = [&](Score score) { journal.push_back(std::to_string(score.points)); };
    // Lambdas cannot be compared, so equality comes from the FromFunction call: first and second
    // wrap the same lambda yet count as different observers. Code that wants to unregister a
    // function has to keep the Observer it registered, or a copy.
    const auto first = Observer<Score>::FromFunction(record);
    const auto second = Observer<Score>::FromFunction(record);
    DataEvent::Register(first);
    DataEvent::Register(second);
    DataEvent::Unregister(first);
    // first is already gone, so this must not fall back to second; one delivery of 3 remains.
    DataEvent::Unregister(first);
    DataEvent::Notify(Score{3});
    EXPECT_THAT(journal, ElementsAre("3"));
}

TEST(DataEvent, EmptyObserverIsSkippedAndCanBeUnregistered) {
    Journal journal;
    Listener a("a", &journal), b("b", &journal);
    DataEvent::Register<Score>(&a, &Listener::OnScore);
    DataEvent::Register(Observer<Score>());
    DataEvent::Register<Score>(&b, &Listener::OnScore);
    DataEvent::Notify(Score{1});
    EXPECT_THAT(journal, ElementsAre("a:1", "b:1"));

    // With the real ones gone, the empty one is all that is left; removing it must not leave a
    // half-dead entry behind.
    DataEvent::Unregister<Score>(&a, &Listener::OnScore);
    DataEvent::Unregister<Score>(&b, &Listener::OnScore);
    // Two default-constructed observers compare equal, so a fresh one is enough to find the
    // registered one.
    DataEvent::Unregister(Observer<Score>());
    DataEvent::Register<Score>(&a, &Listener::OnScore);
    journal.clear();
    DataEvent::Notify(Score{2});
    EXPECT_THAT(journal, ElementsAre("a:2"));
}

// With the list a, b, c, d, b removes itself at index 1 and the list becomes a, c, d. The walk
// then goes on to index 2, which is now d, so c misses record 1. For record 2 nobody leaves, and
// a, c and d are all reached.
TEST(DataEvent, SelfUnregisteringObserverMakesTheNextOneMissThatRecord) {
    Journal journal;
    Listener a("a", &journal), c("c", &journal), d("d", &journal);
    OneShot b("b", &journal);
    DataEvent::Register<Score>(&a, &Listener::OnScore);
    DataEvent::Register<Score>(&b, &OneShot::OnScore);
    DataEvent::Register<Score>(&c, &Listener::OnScore);
    DataEvent::Register<Score>(&d, &Listener::OnScore);

    DataEvent::Notify(Score{1});
    EXPECT_THAT(journal, ElementsAre("a:1", "b:1", "d:1")) << "c slid into b's place";
    journal.clear();
    DataEvent::Notify(Score{2});
    EXPECT_THAT(journal, ElementsAre("a:2", "c:2", "d:2"));
}

TEST(DataEvent, ObserverRegisteredDuringDeliveryGetsTheRecordBeingDelivered) {
    Journal journal;
    Listener late("late", &journal);
    bool added = false;
    DataEvent::Register(Observer<Score>::FromFunction([&](Score score) {
        journal.push_back("first:" + std::to_string(score.points));
        // The bus has no duplicate check, so without this flag each record would add late once
        // more.
        if (!added) {
            added = true;
            DataEvent::Register<Score>(&late, &Listener::OnScore);
        }
    }));
    DataEvent::Notify(Score{1});
    // The list grew from one entry to two while index 0 was running, and the walk reads the new
    // length, so late gets record 1 too.
    EXPECT_THAT(journal, ElementsAre("first:1", "late:1"));
    journal.clear();
    DataEvent::Notify(Score{2});
    EXPECT_THAT(journal, ElementsAre("first:2", "late:2"));
}

TEST(DataEvent, WalkEndsWhenTheListEmptiesAndTheTypeCanBeUsedAgain) {
    Journal journal;
    Listener behind("behind", &journal);
    // Declared before the lambda and captured by reference, so that by the time it runs it names
    // the registered observer; a copy captured here would still be empty.
    Observer<Score> clearer;
    // Removes everything, itself included, while it is running.
    clearer = Observer<Score>::FromFunction([&](Score score) {
        journal.push_back("clearer:" + std::to_string(score.points));
        DataEvent::Unregister(clearer);
        DataEvent::Unregister<Score>(&behind, &Listener::OnScore);
    });
    DataEvent::Register(clearer);
    DataEvent::Register<Score>(&behind, &Listener::OnScore);
    DataEvent::Notify(Score{1});
    DataEvent::Notify(Score{2});
    EXPECT_THAT(journal, ElementsAre("clearer:1"));

    DataEvent::Register<Score>(&behind, &Listener::OnScore);
    DataEvent::Notify(Score{3});
    EXPECT_THAT(journal, ElementsAre("clearer:1", "behind:3"));
}

TEST(DataEvent, LastObserverLeavingDuringDeliveryEndsTheWalkSafely) {
    Journal journal;
    OneShot only("only", &journal);
    DataEvent::Register<Score>(&only, &OneShot::OnScore);
    DataEvent::Notify(Score{1});
    DataEvent::Notify(Score{2});
    EXPECT_THAT(journal, ElementsAre("only:1"));

    DataEvent::Register<Score>(&only, &OneShot::OnScore);
    DataEvent::Notify(Score{3});
    EXPECT_THAT(journal, ElementsAre("only:1", "only:3"));
}

TEST(DataEvent, NestedNotifyWhileObserversLeave) {
    // An observer that leaves, publishes the same type again (in which the one behind it leaves
    // too, emptying the list) and only then uses its own captured state: both the running
    // callable and the outer walk's list must still be alive.
    Journal journal;
    OneShot tail("tail", &journal);
    Observer<Score> head;
    head = Observer<Score>::FromFunction([&](Score score) {
        DataEvent::Unregister(head);
        if (score.points == 1) {
            DataEvent::Notify(Score{2});
        }
        journal.push_back("head:" + std::to_string(score.points));
    });
    DataEvent::Register(head);
    DataEvent::Register<Score>(&tail, &OneShot::OnScore);
    // Record 1 reaches head, which leaves and publishes record 2 to the list that now holds only
    // tail. tail journals tail:2 and leaves, the nested walk ends, and head then writes head:1.
    // Back in the outer walk nothing is left, so tail does not see record 1.
    DataEvent::Notify(Score{1});
    EXPECT_THAT(journal, ElementsAre("tail:2", "head:1"));
    DataEvent::Notify(Score{3});
    EXPECT_THAT(journal, ElementsAre("tail:2", "head:1"));
}

TEST(DataEvent, ThrowingObserverEndsThatDeliveryOnlyAndReachesTheCaller) {
    Journal journal;
    Listener a("a", &journal), c("c", &journal);
    int calls = 0;
    DataEvent::Register<Score>(&a, &Listener::OnScore);
    DataEvent::Register(Observer<Score>::FromFunction([&](Score score) {
        journal.push_back("thrower:" + std::to_string(score.points));
        if (++calls == 1) {
            throw std::runtime_error("bad record");
        }
    }));
    DataEvent::Register<Score>(&c, &Listener::OnScore);

    EXPECT_THROW(DataEvent::Notify(Score{1}), std::runtime_error);
    EXPECT_THAT(journal, ElementsAre("a:1", "thrower:1"));

    journal.clear();
    DataEvent::Notify(Score{2});
    EXPECT_THAT(journal, ElementsAre("a:2", "thrower:2", "c:2"));

    // The aborted delivery must not leave the list marked as in use: a removal now must take
    // effect and leave the rest intact.
    journal.clear();
    DataEvent::Unregister<Score>(&a, &Listener::OnScore);
    DataEvent::Notify(Score{3});
    EXPECT_THAT(journal, ElementsAre("thrower:3", "c:3"));
}

// Both handlers note the text they received and then empty or alter their parameter. ByRvalue is
// the stricter probe, since moving from the reference empties whatever object the bus passed in,
// while ByValue has a parameter of its own.
struct Thief {
    void ByValue(Message message) {
        seen.push_back(message.text);
        std::string stolen = std::move(message.text);
        message.text = "changed";
    }
    void ByRvalue(Message&& message) {
        seen.push_back(message.text);
        std::string stolen = std::move(message.text);
    }
    std::vector<std::string> seen;
};

TEST(DataEvent, EachObserverGetsItsOwnCopyOfTheRecord) {
    Thief thief;
    DataEvent::Register<Message>(&thief, &Thief::ByValue);
    DataEvent::Register<Message>(&thief, &Thief::ByRvalue);
    DataEvent::Register<Message>(&thief, &Thief::ByValue);
    Message original{"a long enough text to live on the heap"};
    DataEvent::Notify(original);
    EXPECT_THAT(thief.seen, ElementsAre(original.text, original.text, original.text));
}

} // namespace
