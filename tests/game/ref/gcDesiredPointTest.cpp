// Point references in a running frame: every primary source, explicit
// handles that no longer resolve, objects of another class, and an owned
// relationship that takes over the resolution.
#include "game/entity/gcEntity.h"
#include "game/ref/gcDesiredPoint.h"
#include "tests/game/ref/ReferenceFixture.h"

namespace
{
using Primary = gcDesiredObjectHelper::gcPrimary;

// Checks which ePoint a gcDesiredPoint resolves to. The helper's primary source picks a slot of
// the running frame or the explicit handle, and a relationship set on the reference goes before
// that choice. InFrame makes the given params and data current while its lambda runs, so frame
// sources are checked inside it, and the explicit handle and the relationship outside it too.
class DesiredPointTest : public ReferenceFixture
{
};

TEST_F(DesiredPointTest, EverySourceInAFrame)
{
    // Element n is the point expected for source n. Element 0 stays null because source 0 gives
    // nothing.
    ePoint* points[12] = {};
    for (int i = 1; i < 12; ++i)
        points[i] = Make<ePoint>("point");
    gcEventParams params(points[1], points[2]);
    params.m_pObjects[2] = points[3];
    params.m_pObjects[3] = points[4];
    gcEventStackData data;
    data.m_pIterator = points[5];
    data.m_pObjects[0] = points[6];
    // Sources 8 to 11 are object slots 1 to 4, so i = 1 takes points[8]. points[7] is left out
    // here because source 7 is the explicit handle.
    for (int i = 1; i < 5; ++i)
        data.m_pObjects[i] = points[7 + i];
    gcDesiredPoint* reference = New<gcDesiredPoint>();
    EXPECT_EQ(reference->GetHelper().m_primary, Primary::kExplicit) << "actions construct it explicit";
    reference->GetHelper().m_explicit = cHandle(points[7]);
    EXPECT_EQ(reference->GetDesiredType(), ePoint::Type());
    EXPECT_EQ(ePoint::Type()->GetTypeId(), 0x43u);

    InFrame(params, data, [&] {
        // The values -1, 0 and 12 lie just outside the sources that name something and must give
        // null.
        for (int source = -1; source <= 12; ++source)
        {
            SCOPED_TRACE(source);
            reference->GetHelper().m_primary = static_cast<Primary>(source);
            const ePoint* expected = source >= 1 && source <= 11 ? points[source] : nullptr;
            EXPECT_EQ(reference->Get(true), expected);
            EXPECT_EQ(reference->GetObject(true), expected);
        }
    });
    // Frame sources give nothing outside a frame; the explicit one still does.
    reference->GetHelper().m_primary = Primary::kParam0;
    EXPECT_EQ(reference->Get(true), nullptr);
    reference->GetHelper().m_primary = Primary::kExplicit;
    EXPECT_EQ(reference->Get(true), points[7]);
}

TEST_F(DesiredPointTest, OnlyLivePointsResolve)
{
    gcEntity* self = Make<gcEntity>();
    gcEventParams params(self);
    gcEventStackData data;
    gcDesiredPoint* reference = New<gcDesiredPoint>();
    reference->GetHelper().m_explicit = Stale<ePoint>();
    EXPECT_EQ(reference->Get(true), nullptr) << "a point that was unloaded";
    reference->GetHelper().m_explicit = cHandle(self);
    EXPECT_EQ(reference->Get(true), nullptr) << "a handle naming an entity";
    // A frame source needs the same class check as the explicit handle: slot 0 holds the entity
    // passed to params.
    reference->GetHelper().m_primary = Primary::kParam0;
    InFrame(params, data, [&] { EXPECT_EQ(reference->Get(true), nullptr) << "a self object that is an entity"; });
}

TEST_F(DesiredPointTest, ARelationshipWins)
{
    ePoint* own = Make<ePoint>("own");
    ePoint* related = Make<ePoint>("related");
    gcDesiredPoint* reference = New<gcDesiredPoint>();
    reference->GetHelper().m_explicit = cHandle(own);
    cTestRelationship* relationship = RefBuild::Relationship(Pool(), related);
    reference->SetRelationship(relationship);
    EXPECT_EQ(reference->Get(true), related);
    EXPECT_EQ(relationship->lastType, ePoint::Type()) << "the relationship is asked for a point";
    // A relationship that finds no point gives nothing, not the own source.
    reference->SetRelationship(RefBuild::Relationship(Pool(), Make<gcEntity>()));
    EXPECT_EQ(reference->Get(true), nullptr);
}
} // namespace
