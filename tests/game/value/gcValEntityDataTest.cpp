// The entity's variables (and the other numbers of its kinds), timers,
// time-since stamps and its template's constants.
#include "game/entity/gcEntityTemplate.h"
#include "game/value/gcValEntityConstant.h"
#include "game/value/gcValEntityTimeSince.h"
#include "game/value/gcValEntityTimer.h"
#include "game/value/gcValEntityVariable.h"
#include "tests/game/value/EntityValueFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
class EntityDataValues : public EntityValueFixture
{
protected:
    // An entry reference naming value explicitly, moved by offset when one
    // is given.
    static Body Entry(const cEnumerationValue& value, const Body& offset = nullptr)
    {
        return [guid = value.Get()->GetGUID(), sub = static_cast<uint32_t>(value.GetSubHandle()), offset](W& w) {
            RefWriter::Entry e;
            e.source = 1;
            e.enumeration = guid;
            e.sub = sub;
            e.offset = offset;
            RefWriter::EntryBlock(w, e);
        };
    }
    static Body Number(float v)
    {
        return [v](W& w) { ValueWriter::NumberNode(w, v); };
    }
    // A variable value of the entry (none when null) and kind.
    gcValEntityVariable* Variable(const Body& entry, int kind = 0)
    {
        const Body none = [](W& w) { RefWriter::EntryBlock(w, RefWriter::Entry{}); };
        return Stored<gcValEntityVariable>(
            [&](W& w) { ValueWriter::EntityVariableNode(w, FirstObject(), entry ? entry : none, kind); });
    }
    gcValEntityTimer* Timer(const cEnumerationValue& value)
    {
        return Stored<gcValEntityTimer>([&](W& w) { ValueWriter::EntityTimerNode(w, FirstObject(), Entry(value)); });
    }
    gcValEntityTimeSince* TimeSince(const cEnumerationValue& value)
    {
        return Stored<gcValEntityTimeSince>(
            [&](W& w) { ValueWriter::EntityTimeSinceNode(w, FirstObject(), Entry(value)); });
    }
    // Entity updates of one sixtieth of a second (10 ticks) each.
    static void Run(int updates)
    {
        for (int i = 0; i < updates; ++i)
            gcEntity::UpdateAll(cTimeValue(10));
    }
};

// Variables by entry, with an index expression, and the replicated entry on
// a peer that does not control the entity.
TEST_F(EntityDataValues, Variables)
{
    gcEntity& walker = world.Walker();
    auto* first = Variable(Entry(world.variables[0]));
    auto* third = Variable(Entry(world.variables[0], Number(2.0f)));
    auto* past = Variable(Entry(world.variables[1], Number(2.0f)));
    auto* undeclared = Variable(Entry(world.undeclared[0]));
    world.With(&walker, [&] {
        first->Set(4.5f);
        third->Set(-2.0f);
        past->Set(9.0f);
        undeclared->Set(3.0f);
        EXPECT_EQ(walker.GetVariable(world.variables[0]), 4.5f);
        EXPECT_EQ(walker.GetVariable(world.variables[2]), -2.0f) << "two entries on";
        EXPECT_EQ(walker.GetVariable(world.variables[1]), 0.0f) << "past the end writes nothing";
        EXPECT_EQ(first->Evaluate(), 4.5f);
        EXPECT_EQ(third->Evaluate(), -2.0f);
        EXPECT_EQ(past->Evaluate(), 0.0f);
        EXPECT_EQ(undeclared->Evaluate(), 0.0f);
    });

    // Another peer drives it: the replicated entry (2) stays, the others may
    // still be set here.
    EntityValueScene::MakeRemote(walker);
    auto* replicated = Variable(Entry(world.variables[2]));
    auto* plain = Variable(Entry(world.variables[1]));
    world.With(&walker, [&] {
        replicated->Set(8.0f);
        plain->Set(7.0f);
        EXPECT_EQ(replicated->Evaluate(), -2.0f);
        EXPECT_EQ(plain->Evaluate(), 7.0f);
    });
    world.With(nullptr, [&] { EXPECT_EQ(first->Evaluate(), 0.0f); });
}

// The player kinds, the model's sets (only sets the skin has) and the
// animation kind without animation.
TEST_F(EntityDataValues, OtherKinds)
{
    gcEntity& parent = world.Walker();
    gcEntity& child = world.Walker();
    world.scene.Attach(child, parent);
    gcEntity& loner = world.Walker();
    loner.SetPlayerIndex(3);
    struct Row
    {
        const char* what;
        gcEntity* entity;
        int kind;
        float expected;
    };
    const Row before[] = {
        {"no player", &child, 1, 0.0f},  {"no player number", &child, 7, -1.0f},
        {"no ancestor player", &child, 6, 0.0f}, {"no ancestor player number", &child, 8, -1.0f},
        {"its own player", &loner, 1, 1.0f}, {"its own player number", &loner, 7, 3.0f},
        // The search starts at the parent.
        {"unattached, player-controlled", &loner, 8, -1.0f}, {"unattached", &loner, 6, 0.0f},
        {"no layer", &loner, 5, 0.0f}, {"kind 9", &loner, 9, 0.0f},
    };
    for (const Row& row : before)
        EXPECT_EQ(Evaluate(Variable(nullptr, row.kind), row.entity), row.expected) << row.what;
    parent.SetPlayerIndex(5);
    EXPECT_EQ(Evaluate(Variable(nullptr, 6), &child), 1.0f);
    EXPECT_EQ(Evaluate(Variable(nullptr, 8), &child), 5.0f);
    EXPECT_EQ(Evaluate(Variable(nullptr, 7), &child), -1.0f);

    world.GiveSkin(loner);
    for (int kind : {2, 3, 4})
    {
        SCOPED_TRACE(kind);
        auto* set = Variable(nullptr, kind);
        world.With(&loner, [&] {
            EXPECT_EQ(set->Evaluate(), 0.0f);
            set->Set(2.7f);
            EXPECT_EQ(set->Evaluate(), 2.0f);
            // Numbers that name no set of the skin change nothing (the
            // model's setters would clear the set).
            for (float bad : {1e9f, -1.0f, 3.0f, std::numeric_limits<float>::quiet_NaN()})
            {
                set->Set(bad);
                EXPECT_EQ(set->Evaluate(), 2.0f) << bad;
            }
            set->Set(1.0f);
            EXPECT_EQ(set->Evaluate(), 1.0f);
        });
    }
    EntityValueScene::MakeRemote(loner);
    auto* material = Variable(nullptr, 2);
    world.With(&loner, [&] {
        material->Set(0.0f);
        EXPECT_EQ(material->Evaluate(), 1.0f) << "another peer drives it";
    });
}

// Timers count down with the entity's updates and fire once; a positive
// time always runs a tick; 0 or less leaves the timer stopped.
TEST_F(EntityDataValues, Timers)
{
    gcEntity& walker = world.Walker();
    auto* shortest = Timer(world.timers[0]);
    auto* longer = Timer(world.timers[1]);
    world.With(&walker, [&] {
        shortest->Set(0.001f);
        EXPECT_EQ(static_cast<int>(walker.GetTimer(world.timers[0])), 1);
        longer->Set(2.5f);
        EXPECT_FLOAT_EQ(longer->Evaluate(), 2.5f);
    });
    Run(1);
    world.With(&walker, [&] { EXPECT_EQ(shortest->Evaluate(), 0.0f) << "fired on the next update"; });
    Run(29);
    world.With(&walker, [&] { EXPECT_NEAR(longer->Evaluate(), 2.0f, 0.002f); });
    Run(150);
    world.With(&walker, [&] {
        EXPECT_EQ(longer->Evaluate(), 0.0f);
        // Stopped timers.
        for (float stop : {0.0f, -1.0f})
        {
            longer->Set(stop);
            EXPECT_LE(static_cast<int>(walker.GetTimer(world.timers[1])), 0) << stop;
        }
    });
    // Another peer drives it: no timer is set.
    EntityValueScene::MakeRemote(walker);
    world.With(&walker, [&] {
        longer->Set(5.0f);
        EXPECT_LE(longer->Evaluate(), 0.0f);
    });
}

// A NaN names no time: a timer and a time-since stamp keep what they held.
// A stamp or a time since it beyond 32 bits of ticks from the clock is held
// at the limit instead of overflowing.
TEST_F(EntityDataValues, TimesRefuseNaNAndStampsSaturate)
{
    gcEntity& walker = world.Walker();
    auto* timer = Timer(world.timers[1]);
    auto* since = TimeSince(world.timeSince[1]);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    world.With(&walker, [&] {
        timer->Set(2.5f);
        timer->Set(nan);
        EXPECT_EQ(static_cast<int>(walker.GetTimer(world.timers[1])), 1500);
        since->Set(4.0f);
        since->Set(nan);
        EXPECT_NEAR(since->Evaluate(), 4.0f, 1e-4f);
    });

    const cTimeValue clock = gcEntity::s_updateTime;
    const cEnumerationValue stamp = world.timeSince[1];
    gcEntity::s_updateTime = 1000;
    walker.SetTimeSince(stamp, cTimeValue(std::numeric_limits<int32_t>::min()));
    EXPECT_EQ(static_cast<int>(walker.GetTimeSince(stamp)), std::numeric_limits<int32_t>::min() + 1001)
        << "the stamp held at the largest tick count";
    gcEntity::s_updateTime = -1000;
    walker.SetTimeSince(stamp, cTimeValue(std::numeric_limits<int32_t>::max()));
    EXPECT_EQ(static_cast<int>(walker.GetTimeSince(stamp)), std::numeric_limits<int32_t>::max() - 999)
        << "the stamp held at the smallest tick count";
    gcEntity::s_updateTime = clock;
}

// Time-since stamps read x now and grow with the entity clock.
TEST_F(EntityDataValues, TimeSinceAndConstants)
{
    gcEntity& walker = world.Walker();
    auto* since = TimeSince(world.timeSince[1]);
    world.With(&walker, [&] {
        since->Set(0.0f);
        EXPECT_EQ(since->Evaluate(), 0.0f);
    });
    Run(60);
    world.With(&walker, [&] {
        EXPECT_NEAR(since->Evaluate(), 1.0f, 1e-4f);
        since->Set(0.001f);
        EXPECT_EQ(since->Evaluate(), 0.0f) << "no minimum";
        since->Set(4.0f);
        EXPECT_NEAR(since->Evaluate(), 4.0f, 1e-4f);
    });
    EntityValueScene::MakeRemote(walker);
    world.With(&walker, [&] {
        since->Set(0.0f);
        EXPECT_NEAR(since->Evaluate(), 4.0f, 1e-4f) << "another peer drives it";
    });

    // Constants: through a template reference (version 3) and through the
    // old entity reference (version 2).
    auto templateRef = [this](W& w) {
        RefWriter::EntityTemplate t;
        t.object = {world.walkerTemplate->GetType()->GetTypeId(), world.walkerTemplate->GetGUID()};
        RefWriter::EntityTemplateBlock(w, t);
    };
    auto* direct = Stored<gcValEntityConstant>(
        [&](W& w) { ValueWriter::EntityConstantNode(w, templateRef, Entry(world.constants[1])); });
    auto* old = Stored<gcValEntityConstant>(
        [&](W& w) { ValueWriter::EntityConstantNode(w, FirstObject(), Entry(world.constants[0]), 2); });
    auto* none = Stored<gcValEntityConstant>(
        [&](W& w) { ValueWriter::EntityConstantNode(w, FirstObject(), Entry(world.variables[0]), 2); });
    EXPECT_EQ(Evaluate(direct, nullptr), -4.0f);
    EXPECT_EQ(Evaluate(old, &walker), 1.5f);
    EXPECT_EQ(Evaluate(old, nullptr), 0.0f);
    EXPECT_EQ(Evaluate(none, &walker), 0.0f);
    ASSERT_NE(old->GetTemplate().GetEntity(), nullptr);
}
} // namespace
