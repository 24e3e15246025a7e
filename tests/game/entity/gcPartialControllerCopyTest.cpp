// Partial controllers and their templates copied and walked: a copy takes
// its source's members one by one and shares nothing it owns (the state
// runtime's deferred change, the attack state); templates start with their
// defaults and report their state machine and name; the base group reads
// whole or not at all.
#include "core/cName.h"
#include "game/entity/gcIkController.h"
#include "game/entity/gcLookAtController.h"
#include "game/entity/gcPartialBodyController.h"
#include "game/entity/gcEntityAttackState.h"
#include "tests/game/entity/PartialKindsFixture.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
using namespace PartialKindsTesting;

class PartialControllerCopyTest : public PartialKindsFixture
{
protected:
    // A copy made as cBase::Copy makes it, owned by the entity.
    template <class C>
    C* CopyOf(C* source, gcEntity* owner)
    {
        auto* copy = static_cast<C*>(source->Copy(&game.pool, owner));
        EXPECT_NE(copy, nullptr);
        copies.push_back(copy);
        return copy;
    }
    void TearDown() override
    {
        for (cBase* copy : copies)
            delete copy;
        copies.clear();
        PartialKindsFixture::TearDown();
    }

    static std::vector<const cBase*> WalkOf(cBase* object, unsigned mark)
    {
        std::vector<const cBase*> seen;
        object->VisitReferences(
            mark, nullptr,
            [](cBase*, cBase* to, void* user) { static_cast<std::vector<const cBase*>*>(user)->push_back(to); },
            &seen, 0);
        return seen;
    }

    std::vector<cBase*> copies;
};

TEST_F(PartialControllerCopyTest, ACopiedLookAtLooksAtTheSameTargetThroughTheSameNode)
{
    auto* t = NewTemplate<gcLookAtControllerTemplate>();
    t->SetLookAtIndex(0);
    auto* source = ControllerOf<gcLookAtController>(t, self);
    source->LookAt(cHandleT<gcEntity>(other), cName("Hand"));
    source->GetStateInfo().SetStateTimer(cTimeValue(90));
    source->GetLookAtReplicationGroup().m_nChecksum[0] = 0x1234;
    auto* copy = CopyOf(source, self);
    EXPECT_EQ(copy->GetTemplate(), t);
    EXPECT_EQ(copy->GetTargetKind(), gcLookAtController::kTargetEntityNode);
    EXPECT_EQ(copy->GetTargetEntity().Get(), other);
    EXPECT_EQ(copy->GetNode(), kHand);
    EXPECT_EQ(copy->IsActive(), source->IsActive());
    EXPECT_EQ(copy->GetFlags(), source->GetFlags());
    EXPECT_EQ(copy->GetStateInfo().GetMachine(), machine);
    EXPECT_EQ(static_cast<int>(copy->GetStateInfo().GetStateTimer()), 90);
    EXPECT_EQ(copy->GetLookAtReplicationGroup().m_nChecksum[0], 0x1234);
    EXPECT_EQ(copy->GetEntity(), self);

    // A point target in the align mode, copied again over the first copy.
    auto* second = ControllerOf<gcLookAtController>(t, other);
    second->AlignTo(cName("Head"));
    copy->AssignCopy(second);
    EXPECT_EQ(copy->GetTargetKind(), gcLookAtController::kTargetAlign);
    EXPECT_EQ(copy->GetTargetEntity().Get(), nullptr);
    EXPECT_EQ(copy->GetNode(), kHead);
    EXPECT_EQ(copy->GetEntity(), self) << "the owner is never copied";
}

TEST_F(PartialControllerCopyTest, ACopiedIkControllerCarriesBothTargetsAndTimes)
{
    auto* t = NewTemplate<gcIkControllerTemplate>();
    t->SetIkIndex(1);
    auto* source = ControllerOf<gcIkController>(t, self);
    mOCS frame = mOCS::Identity();
    frame.position = mVec3(1, 2, 3);
    source->TargetOCS(frame, gcIkTarget::kModePosition);
    source->Activate(true, cTimeValue(60));
    source->m_targetBlendTime = 0.5f;
    source->GetIkReplicationGroup().m_nUpdateNumber[0] = 7;
    auto* copy = CopyOf(source, self);
    EXPECT_TRUE(copy->IsActive());
    EXPECT_TRUE(copy->GetTarget().SameAs(source->GetTarget()));
    EXPECT_TRUE(copy->GetAppliedTarget().SameAs(source->GetAppliedTarget()));
    EXPECT_EQ(copy->GetBlendInTime(), source->GetBlendInTime());
    EXPECT_EQ(copy->GetBlendOutTime(), source->GetBlendOutTime());
    EXPECT_EQ(copy->m_targetBlendTime, 0.5f);
    EXPECT_EQ(copy->GetIkReplicationGroup().m_nUpdateNumber[0], 7);
}

// The copy takes no attack state: it has none until its own reset makes
// one. Copy and source are destroyed apart (the sanitizer tree checks it).
TEST_F(PartialControllerCopyTest, ACopiedBodyControllerHasNoAttackStateUntilItsReset)
{
    auto* t = NewTemplate<gcPartialBodyControllerTemplate>();
    t->SetAttacks(true);
    t->SetLayer(1);
    auto* source = ControllerOf<gcPartialBodyController>(t, self);
    ASSERT_NE(source->GetAttackState(), nullptr);
    source->Activate(true, cTimeValue(0));
    source->GetAnimationReplicationGroup().m_nResendCount[0] = 3;
    auto* copy = CopyOf(source, self);
    EXPECT_EQ(copy->GetAttackState(), nullptr);
    EXPECT_TRUE(copy->IsActive());
    EXPECT_EQ(copy->GetModelLayer(), 2);
    EXPECT_EQ(copy->GetAnimationReplicationGroup().m_nResendCount[0], 3);
    copy->Reset(&game.pool, false);
    ASSERT_NE(copy->GetAttackState(), nullptr);
    EXPECT_NE(copy->GetAttackState(), source->GetAttackState());

    // Copied over a controller that had an attack state of its own: that one
    // is freed, none is shared.
    auto* target = ControllerOf<gcPartialBodyController>(t, other);
    ASSERT_NE(target->GetAttackState(), nullptr);
    target->AssignCopy(source);
    EXPECT_EQ(target->GetAttackState(), nullptr);
    target->Reset(&game.pool, false);
    EXPECT_NE(target->GetAttackState(), source->GetAttackState());
    // The source goes first; its copy lives on.
    gcPartialEntityController* doomed = nullptr;
    gcPartialEntityControllerTemplate::CreateAndResetInstance(&game.pool, self, t, &doomed);
    ASSERT_NE(doomed, nullptr);
    auto* survivor = CopyOf(static_cast<gcPartialBodyController*>(doomed), self);
    gcPartialEntityControllerTemplate::CreateAndResetInstance(&game.pool, nullptr, nullptr, &doomed);
    ASSERT_EQ(doomed, nullptr);
    survivor->Reset(&game.pool, false);
    ASSERT_NE(survivor->GetAttackState(), nullptr);
    survivor->Update(cTimeValue(1));
}

// Template defaults, copies, and walks: the template, then its name's
// enumeration and its state machine; handles that do not resolve add
// nothing.
TEST_F(PartialControllerCopyTest, TemplatesStartWithDefaultsCopyAndWalk)
{
    auto* lookAt = static_cast<gcLookAtControllerTemplate*>(gcLookAtControllerTemplate::New(&game.pool, nullptr));
    auto* ik = static_cast<gcIkControllerTemplate*>(gcIkControllerTemplate::New(&game.pool, nullptr));
    auto* body = static_cast<gcPartialBodyControllerTemplate*>(gcPartialBodyControllerTemplate::New(&game.pool, nullptr));
    templates.push_back(lookAt);
    templates.push_back(ik);
    templates.push_back(body);
    EXPECT_EQ(lookAt->GetLookAtIndex(), -1);
    EXPECT_EQ(ik->GetIkIndex(), -1);
    EXPECT_EQ(body->GetLayer(), 0);
    EXPECT_FALSE(body->HasAttacks());
    for (gcPartialEntityControllerTemplate* t : {static_cast<gcPartialEntityControllerTemplate*>(lookAt),
                                                 static_cast<gcPartialEntityControllerTemplate*>(ik),
                                                 static_cast<gcPartialEntityControllerTemplate*>(body)})
    {
        EXPECT_EQ(t->GetStateMachine().Get(), nullptr);
        EXPECT_EQ(t->GetControllerName().Get(), nullptr);
        const auto seen = WalkOf(t, 0xFFFC0000u);
        ASSERT_EQ(seen.size(), 1u) << "nothing resolves";
        EXPECT_EQ(seen[0], t);
    }

    // A handle that names no live object is passed over.
    auto* temporary = static_cast<gcStateMachine*>(gcStateMachine::New(&game.pool, nullptr));
    temporary->SetGUID(cGUID(0x5C, 0x77));
    ASSERT_TRUE(cManager::Add(temporary));
    const cHandleT<gcStateMachine> gone(temporary);
    ASSERT_EQ(gone.Get(), temporary);
    cManager::Remove(temporary);
    delete temporary;
    ASSERT_EQ(gone.Get(), nullptr);
    lookAt->SetStateMachine(gone);
    EXPECT_EQ(WalkOf(lookAt, 0xFFFC0000u).size(), 1u);

    // With a live machine (already marked for this walk) it is reported.
    body->SetStateMachine(cHandleT<gcStateMachine>(machine));
    body->SetAttacks(true);
    body->SetLayer(2);
    machine->SetFlags(machine->GetFlags() | 0x80000000u);
    const auto seen = WalkOf(body, 0x80000000u);
    machine->SetFlags(machine->GetFlags() & ~0x80000000u);
    const std::vector<const cBase*> expected = {body, machine};
    EXPECT_EQ(seen, expected);

    auto* bodyCopy = static_cast<gcPartialBodyControllerTemplate*>(body->Copy(&game.pool, nullptr));
    templates.push_back(bodyCopy);
    EXPECT_TRUE(bodyCopy->HasAttacks());
    EXPECT_EQ(bodyCopy->GetLayer(), 2);
    EXPECT_EQ(bodyCopy->GetStateMachine().Get(), machine);
    lookAt->SetLookAtIndex(1);
    auto* lookAtCopy = static_cast<gcLookAtControllerTemplate*>(lookAt->Copy(&game.pool, nullptr));
    templates.push_back(lookAtCopy);
    EXPECT_EQ(lookAtCopy->GetLookAtIndex(), 1);
    ik->SetIkIndex(0);
    auto* ikCopy = static_cast<gcIkControllerTemplate*>(ik->Copy(&game.pool, nullptr));
    templates.push_back(ikCopy);
    EXPECT_EQ(ikCopy->GetIkIndex(), 0);
}

// The base group (the active bit and, in a full pass, the state runtime)
// reads whole or changes nothing.
TEST_F(PartialControllerCopyTest, ACutBaseGroupChangesNothing)
{
    auto* t = NewTemplate<gcLookAtControllerTemplate>(); // no joint: the base group alone
    auto* source = ControllerOf<gcLookAtController>(t, self);
    source->Activate(true, cTimeValue(0));
    source->GetStateInfo().SetStateTimer(cTimeValue(600));
    const std::vector<uint8_t> bytes = Written(*source, gcReplicationVisitor::kMemCardWrite, true);
    ASSERT_GT(bytes.size(), 1u);
    for (size_t size = 0; size < bytes.size(); ++size)
    {
        SCOPED_TRACE(size);
        auto* c = ControllerOf<gcLookAtController>(t, other);
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(size));
        EXPECT_FALSE(ReadInto(*c, cut, gcReplicationVisitor::kMemCardRead, true));
        EXPECT_FALSE(c->IsActive());
        EXPECT_EQ(static_cast<int>(c->GetStateInfo().GetStateTimer()), -1);
    }
    auto* whole = ControllerOf<gcLookAtController>(t, other);
    ASSERT_TRUE(ReadInto(*whole, bytes, gcReplicationVisitor::kMemCardRead, true));
    EXPECT_TRUE(whole->IsActive());
    EXPECT_EQ(static_cast<int>(whole->GetStateInfo().GetStateTimer()), 600);
}
} // namespace
