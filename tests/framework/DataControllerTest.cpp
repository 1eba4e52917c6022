/*
 * Checks a store that keeps at most one value per type, keyed by typeid and reached through static
 * calls. Add overwrites the value of its own type, Get hands back a copy or a default-constructed
 * value, and Remove empties one slot. GetAll exposes the live map, so the tests use it both to
 * count entries and to tamper with one.
 */
#include "framework/core/DataController.hpp"

#include "framework/core/DataTestBehaviour.hpp"

#include <gtest/gtest.h>
#include <string>

namespace {

using Vantrel::DataController;

struct Record {
    int number = 0;
    std::string text;
};

struct Other {
    int value = 0;
};

TEST(DataController, MissingRecordReadsAsDefaultAndIsNotCreated) {
    const Record record = DataController::Get<Record>();
    EXPECT_EQ(record.number, 0);
    EXPECT_TRUE(record.text.empty());
    // Get must not insert the default it returned, as operator[] on a map would.
    EXPECT_FALSE(DataController::GetAll().contains(typeid(Record)));
}

TEST(DataController, AddReplacesAndGetDoesNotConsume) {
    DataController::Add(Record{1, "first"});
    DataController::Add(Record{2, "second"});
    EXPECT_EQ(DataController::Get<Record>().text, "second");
    EXPECT_EQ(DataController::Get<Record>().number, 2);
    EXPECT_EQ(DataController::GetAll().size(), 1u);
}

TEST(DataController, RemoveEmptiesTheSlotAndToleratesAnEmptyOne) {
    DataController::Remove<Record>();
    DataController::Add(Record{5, "x"});
    DataController::Remove<Record>();
    EXPECT_EQ(DataController::Get<Record>().number, 0);
    // Holds only while no other type is stored, since the whole map is checked and not just the
    // Record slot.
    EXPECT_TRUE(DataController::GetAll().empty());
}

TEST(DataController, TypesNeverDisturbEachOther) {
    DataController::Add(Record{7, "kept"});
    DataController::Add(Other{9});
    DataController::Remove<Other>();
    EXPECT_EQ(DataController::Get<Record>().number, 7);
}

TEST(DataController, StoredValuesAreIndependentCopies) {
    Record original{1, "original"};
    DataController::Add(original);
    original.text = "changed by the caller";
    Record copy = DataController::Get<Record>();
    copy.text = "changed on the copy";
    EXPECT_EQ(DataController::Get<Record>().text, "original");
}

TEST(DataController, EntryReplacedThroughTheLiveMapByAnotherTypeFailsToRead) {
    DataController::Add(Record{1, "a"});
    // The key still says Record but the held value is now an Other, so the cast inside Get throws
    // instead of falling back to a default Record.
    DataController::GetAll()[typeid(Record)] = Other{3};
    EXPECT_THROW(DataController::Get<Record>(), std::bad_any_cast);
}

TEST(DataController, TestBehaviourLeavesItsTwoRecords) {
    struct Exposed : Vantrel::DataTestBehaviour {
        using DataTestBehaviour::Start;
    } behaviour;
    behaviour.Start();
    EXPECT_EQ(DataController::Get<Vantrel::DataTestBehaviour::x>().xx, 1);
    EXPECT_EQ(DataController::Get<Vantrel::DataTestBehaviour::y>().yy, 2);
}

} // namespace
