// The checked down-cast: the object itself for its own class and the
// classes it derives from, null for null and for any other class.
#include "core/dcast.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

TEST(DCast, AnswersTheObjectOnlyForAClassItDerivesFrom)
{
    cTestOtherThing other(nullptr);
    cTestThing thing(nullptr);
    cTestLeaf leaf(nullptr);
    cBase* asBase = &other;
    EXPECT_EQ(dcast<cTestOtherThing*>(asBase), &other);
    EXPECT_EQ(dcast<cTestThing*>(asBase), &other);
    EXPECT_EQ(dcast<cObject*>(asBase), &other);
    EXPECT_EQ(dcast<cTestOtherThing*>(static_cast<cBase*>(&thing)), nullptr) << "a base is not the derived class";
    EXPECT_EQ(dcast<cTestShortThing*>(asBase), nullptr) << "a sibling class";
    EXPECT_EQ(dcast<cTestThing*>(static_cast<cBase*>(&leaf)), nullptr);
    EXPECT_EQ(dcast<cTestThing*>(static_cast<cBase*>(nullptr)), nullptr);

    const cBase* constant = &other;
    EXPECT_EQ(dcast<const cTestThing*>(constant), &other);
    EXPECT_EQ(dcast<const cTestShortThing*>(constant), nullptr);
    EXPECT_EQ(dcast<const cTestThing*>(static_cast<const cBase*>(nullptr)), nullptr);
}
