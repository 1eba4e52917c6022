/*
 * Checks that an engine::Ref reaches its target while it lives, reads as null after Expire, and
 * logs and aborts when dereferenced with no live target.
 */
#include "engine/Object.hpp"

#include <gtest/gtest.h>

namespace {

// An object outside any scene, so that the test decides when its handles expire.
class Thing : public engine::Object {
public:
    Thing() : Object("thing") {}
    using Object::Expire;
    int value = 7;
};

TEST(RefTest, ReachesALiveTargetAndReadsAsEmptyOnceItIsGone) {
    Thing thing;
    const engine::Ref<Thing> ref = &thing;
    EXPECT_EQ(ref->value, 7);
    EXPECT_EQ(&*ref, &thing);

    thing.Expire();
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_TRUE(ref == nullptr);
}

TEST(RefDeathTest, DereferencingWithNoLiveTargetLogsWhichHandleAndAborts) {
    // The threadsafe style starts the test binary anew for a death check and reruns this test up
    // to that statement, instead of carrying on from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* expected = "error: Ref<.*Thing>: dereferenced with no live object";
    const engine::Ref<Thing> empty;
    EXPECT_DEATH((void)empty->value, expected);

    Thing thing;
    const engine::Ref<Thing> expired = &thing;
    thing.Expire();
    EXPECT_DEATH((void)expired->value, expected);
    EXPECT_DEATH((void)(*expired).value, expected);
}

} // namespace
