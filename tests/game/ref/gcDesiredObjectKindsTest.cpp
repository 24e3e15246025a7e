// The typed references, one table: each kind's type, object class, default
// source and accepted block versions; every kind keeps a version-1 explicit
// object (the sound-group one as well); graph and scoreboard references asked
// for a type; point references assigned in place.
#include "engine/graph/eColorGraphObject.h"
#include "engine/graph/eDataGraphObject.h"
#include "game/ref/gcDesiredEnumeration.h"
#include "game/ref/gcDesiredEntityAnimation.h"
#include "game/ref/gcDesiredEntityAttack.h"
#include "game/ref/gcDesiredGraph.h"
#include "game/ref/gcDesiredLight.h"
#include "game/ref/gcDesiredPath.h"
#include "game/ref/gcDesiredPoint.h"
#include "game/ref/gcDesiredPortal.h"
#include "game/ref/gcDesiredScoreboard.h"
#include "game/ref/gcDesiredSkin.h"
#include "game/ref/gcDesiredSoundEffect.h"
#include "game/ref/gcDesiredSoundGroup.h"
#include "game/ref/gcDesiredSprite.h"
#include "game/ref/gcDesiredStringTable.h"
#include "game/ref/gcDesiredTableTemplate.h"
#include "game/ref/gcDesiredTimer.h"
#include "game/ref/gcDesiredTrigger.h"
#include "tests/game/ref/ReferenceFixture.h"

namespace
{

using Primary = gcDesiredObjectHelper::gcPrimary;
using Selection = gcDesiredObjectHelper::gcSelection;

// Sprites have no factory of their own.
class TestSprite : public eSprite
{
public:
    // Empty bodies are enough here, as the tests resolve sprites but do not draw them.
    void Draw(eDrawContext&, const eCamera&, const mOCS&, const mVec2*, const mVec2*, float, uint32_t) override {}
    void RefTextures(eDrawContext&, bool) override {}
};

// Reaches the selection through the concrete class K. Its address goes into the table of kinds,
// which lets one loop handle all classes. The cast is unchecked, so the pointer passed in must
// really be a K.
template <class K>
Selection& SelectionOf(gcDesiredObject* reference)
{
    return static_cast<K*>(reference)->GetHelper();
}

// Makes target objects of a class chosen at run time, each with its own GUID, so that stored
// blocks can name them and reads can find them again.
class DesiredKindsTest : public ReferenceFixture
{
protected:
    // A stored object of type (a sprite double for sprites).
    cObject* MakeOf(const cType* type)
    {
        // Types other than the sprite go through the factory. The sprite is built by hand and
        // needs the same end state: a GUID, a place in the manager and a place in the factory's
        // list.
        if (type != eSprite::Type())
            return factory.CreateObject(type, cGUID(0xC1, ++m_made), false, 0, false);
        TestSprite* sprite = new (Pool()) TestSprite;
        // The GUID is set before the sprite is added to the manager, so it is registered under the
        // identity that stored references will carry.
        sprite->SetGUID(cGUID(0xC1, ++m_made));
        EXPECT_TRUE(cManager::Add(sprite));
        factory.objects.push_back(sprite);
        return sprite;
    }

private:
    // Shared by both branches of MakeOf and raised before use, so no two objects of one test get
    // the same GUID. It starts at 0 again for each test, since GoogleTest builds a new fixture
    // object every time.
    uint32_t m_made = 0;
};

// Takes each row through the same steps: type data, a new reference's defaults, the class check on
// an explicit object, reading block versions 0 to 3, and copying. A new kind of reference needs a
// row here and no new code.
TEST_F(DesiredKindsTest, EveryKind)
{
    struct Kind
    {
        const cType* type;
        unsigned id;
        const char* displayName;
        const cType* objectType;
        const cType* madeType; // the class of the object a test resolves
        Primary defaultPrimary;
        // For the timer, 1 << 1 | 1 << 2 is 6: shifted right by 1 or 2 the low bit is set, shifted
        // by 0 or 3 it is clear.
        uint32_t versions; // bit v: version v is read
        bool version1DropsExplicit;
        Selection& (*selection)(gcDesiredObject*);
    };
    // For most rows the object class and the made class agree. The graph row asks for eGraphObject
    // but makes an eDataGraphObject, so it also shows that a derived object is accepted.
    const Kind kinds[] = {
        {gcDesiredPortal::Type(), 0x225, "Desired Portal", ePortal::Type(), ePortal::Type(), Primary::kExplicit, 1 << 1,
         false, &SelectionOf<gcDesiredPortal>},
        {gcDesiredSkin::Type(), 0x212, "Desired Skin", eSkin::Type(), eSkin::Type(), Primary::kParam0, 1 << 2, false,
         &SelectionOf<gcDesiredSkin>},
        {gcDesiredTrigger::Type(), 0x12E, "Desired Trigger", gcTrigger::Type(), gcTrigger::Type(), Primary::kParam0,
         1 << 2, false, &SelectionOf<gcDesiredTrigger>},
        {gcDesiredTimer::Type(), 0x12F, "Desired Timer", gcTimer::Type(), gcTimer::Type(), Primary::kParam0,
         1 << 1 | 1 << 2, false, &SelectionOf<gcDesiredTimer>},
        {gcDesiredTableTemplate::Type(), 0xEB, "Desired TableTemplate", gcTableTemplate::Type(),
         gcTableTemplate::Type(), Primary::kParam0, 1 << 1, false, &SelectionOf<gcDesiredTableTemplate>},
        {gcDesiredStringTable::Type(), 0x1D0, "Desired StringTable", gcStringTable::Type(), gcStringTable::Type(),
         Primary::kParam0, 1 << 1, false, &SelectionOf<gcDesiredStringTable>},
        {gcDesiredSprite::Type(), 0x16E, "Desired Sprite", eSprite::Type(), eSprite::Type(), Primary::kExplicit,
         1 << 1, false, &SelectionOf<gcDesiredSprite>},
        {gcDesiredSoundGroup::Type(), 0xCE4110A0, "Desired SoundGroup", eSoundGroup::Type(), eSoundGroup::Type(),
         Primary::kExplicit, 1 << 1 | 1 << 2, false, &SelectionOf<gcDesiredSoundGroup>},
        {gcDesiredSoundEffect::Type(), 0x1FC, "Desired SoundEffect", eSoundEffect::Type(), eSoundEffect::Type(),
         Primary::kExplicit, 1 << 1 | 1 << 2, false, &SelectionOf<gcDesiredSoundEffect>},
        {gcDesiredPoint::Type(), 0x14D, "Desired Point", ePoint::Type(), ePoint::Type(), Primary::kExplicit, 1 << 1,
         false, &SelectionOf<gcDesiredPoint>},
        {gcDesiredPath::Type(), 0x13F, "Desired Path", ePath::Type(), ePath::Type(), Primary::kExplicit, 1 << 1, false,
         &SelectionOf<gcDesiredPath>},
        {gcDesiredEntityAttack::Type(), 0x1CF, "Desired EntityAttack", gcEntityAttack::Type(), gcEntityAttack::Type(),
         Primary::kExplicit, 1 << 2, false, &SelectionOf<gcDesiredEntityAttack>},
        {gcDesiredEntityAnimation::Type(), 0x1FF, "Desired EntityAnimation", eAnimation::Type(), eAnimation::Type(),
         Primary::kNone, 1 << 2, false, &SelectionOf<gcDesiredEntityAnimation>},
        {gcDesiredLight::Type(), 0x286, "Desired Light", eLightInstance::Type(), eLightInstance::Type(),
         Primary::kParam0, 1 << 1, false, &SelectionOf<gcDesiredLight>},
        {gcDesiredGraph::Type(), 0x2528, "Desired Graph", eGraphObject::Type(), eDataGraphObject::Type(),
         Primary::kExplicit, 1 << 1, false, &SelectionOf<gcDesiredGraph>},
        {gcDesiredScoreboard::Type(), 0x169300C5, "Desired Scoreboard", nwScoreboard::Type(), nwScoreboard::Type(),
         Primary::kExplicit, 1 << 1, false, &SelectionOf<gcDesiredScoreboard>},
        {gcDesiredEnumeration::Type(), 0x2C1, "Desired Enumeration", cEnumeration::Type(), cEnumeration::Type(),
         Primary::kExplicit, 1 << 1, false, &SelectionOf<gcDesiredEnumeration>},
    };
    // The foreign objects are made once. The path is of the wrong class for every kind except the
    // path reference, which gets the portal instead.
    cObject* path = MakeOf(ePath::Type());
    cObject* portal = MakeOf(ePortal::Type());
    for (const Kind& k : kinds)
    {
        SCOPED_TRACE(k.displayName);
        EXPECT_EQ(k.type->GetTypeId(), k.id);
        EXPECT_STREQ(k.type->GetDisplayName(), k.displayName);
        EXPECT_EQ(k.type->GetParent(), gcDesiredObject::Type());

        // Created through the type object, as code that knows just a type would do it, so the
        // row's New function is tested as well.
        auto* reference = static_cast<gcDesiredObject*>(k.type->New(Pool(), nullptr));
        ASSERT_NE(reference, nullptr);
        EXPECT_EQ(reference->GetType(), k.type);
        EXPECT_EQ(reference->GetDesiredType(), k.objectType);
        EXPECT_EQ(k.selection(reference).m_primary, k.defaultPrimary);
        // This holds for all the defaults: kNone selects nothing, kParam0 needs a frame, and
        // kExplicit starts with an empty handle.
        EXPECT_EQ(reference->GetObject(true), nullptr) << "a new reference names nothing outside a frame";

        cObject* object = MakeOf(k.madeType);
        cObject* foreign = k.objectType == ePath::Type() ? portal : path;
        // The source is set by hand because many kinds do not start out as explicit; the class
        // check would not be reached with kParam0 outside a frame.
        k.selection(reference).m_primary = Primary::kExplicit;
        k.selection(reference).m_explicit = cHandle(foreign);
        EXPECT_EQ(reference->GetObject(true), nullptr) << "an object of another class";
        k.selection(reference).m_explicit = cHandle(object);
        EXPECT_EQ(reference->GetObject(true), object);

        // Runs from below the lowest accepted version to above the highest, so each kind has
        // rejected versions on both sides.
        for (uint32_t version = 0; version <= 3; ++version)
        {
            SCOPED_TRACE(testing::Message() << "version " << version);
            // The reference is reused for all versions, so it is put back to a known state first.
            // kObject4 differs from the stored kParam2, which makes it visible whether the read
            // wrote anything.
            k.selection(reference).m_primary = Primary::kObject4;
            k.selection(reference).m_explicit.Empty();
            ObjectFileWriter w;
            RefWriter::Common stored;
            stored.version = version;
            stored.primary = Primary::kParam2;
            stored.object = Stored(object);
            RefWriter::CommonBlock(w, stored);
            // The marker directly follows the block. It reads back correctly only if the block was
            // consumed to its end, also when its version was refused.
            w.U32(0x600DF00D);
            auto file = Open(w);
            // The shift binds tighter than the mask, so this takes bit number version of the row's
            // mask.
            const bool accepted = (k.versions >> version & 1) != 0;
            EXPECT_EQ(reference->Read(*file, Pool()), accepted);
            EXPECT_EQ(ReadMarker(*file), 0x600DF00Du) << "reading resumes after the reference";
            EXPECT_EQ(k.selection(reference).m_primary, accepted ? Primary::kParam2 : Primary::kObject4);
            const bool keepsExplicit = accepted && !(k.version1DropsExplicit && version == 1);
            EXPECT_EQ(k.selection(reference).m_explicit.Get(), keepsExplicit ? object : nullptr);
        }

        // kObject2 is no row's default, so the copy cannot show it unless it was really copied.
        k.selection(reference).m_primary = Primary::kObject2;
        k.selection(reference).m_explicit = cHandle(object);
        cBase* copy = reference->Copy(Pool(), nullptr);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(k.selection(static_cast<gcDesiredObject*>(copy)).m_primary, Primary::kObject2);
        EXPECT_EQ(k.selection(static_cast<gcDesiredObject*>(copy)).m_explicit.Get(), object);
        delete copy;
        delete reference;
    }
}

// Graph and scoreboard references answer the type a caller asks for.
TEST_F(DesiredKindsTest, GraphsAndScoreboardsByRequestedType)
{
    cObject* data = MakeOf(eDataGraphObject::Type());
    cObject* colour = MakeOf(eColorGraphObject::Type());
    // A new graph reference has the explicit source, so the cases below need to change just the
    // handle.
    gcDesiredGraph* graph = New<gcDesiredGraph>();
    struct Case
    {
        cObject* named;
        const cType* asked;
        bool answered;
    };
    // The pairs cover the exact class, a sibling class, the common base class and an unrelated
    // class. The sibling and the unrelated class are refused.
    const Case cases[] = {
        {data, eDataGraphObject::Type(), true},    {colour, eDataGraphObject::Type(), false},
        {colour, eColorGraphObject::Type(), true}, {data, eGraphObject::Type(), true},
        {data, nwScoreboard::Type(), false},
    };
    for (const Case& c : cases)
    {
        graph->GetHelper().m_explicit = cHandle(c.named);
        EXPECT_EQ(graph->Get(c.asked, true), c.answered ? c.named : nullptr);
        // Without a requested type any graph will do, so the named object is found even in the
        // cases where Get refuses it.
        EXPECT_EQ(graph->GetObject(false), c.named);
    }
    cTestRelationship* relationship = RefBuild::Relationship(Pool(), colour);
    graph->SetRelationship(relationship);
    // The explicit handle still names the data graph from the last case, which would match. The
    // null shows that the relationship, which leads to the colour graph, decides without falling
    // back to the handle.
    EXPECT_EQ(graph->Get(eDataGraphObject::Type(), true), nullptr);
    EXPECT_EQ(relationship->lastType, eDataGraphObject::Type()) << "the relationship is asked for the type";
    EXPECT_EQ(graph->Get(eColorGraphObject::Type(), false), colour);

    cObject* board = MakeOf(nwScoreboard::Type());
    gcDesiredScoreboard* scoreboard = New<gcDesiredScoreboard>();
    // The same rule with a class that has no variants here: its own type is answered, another is
    // not.
    scoreboard->GetHelper().m_explicit = cHandle(board);
    EXPECT_EQ(scoreboard->Get(nwScoreboard::Type(), true), board);
    EXPECT_EQ(scoreboard->Get(eDataGraphObject::Type(), true), nullptr);
    delete graph;
    delete scoreboard;
}

// A point reference embedded by value is assigned with operator=.
TEST_F(DesiredKindsTest, PointsAssignInPlace)
{
    cObject* point = MakeOf(ePoint::Type());
    gcDesiredPoint* from = New<gcDesiredPoint>();
    // kObject1 is not the default of a point reference, so finding it in the target proves that it
    // was assigned.
    from->GetHelper().m_primary = Primary::kObject1;
    from->GetHelper().m_explicit = cHandle(point);
    from->SetRelationship(RefBuild::Relationship(Pool(), point));
    gcDesiredPoint* to = New<gcDesiredPoint>();
    *to = *from;
    EXPECT_EQ(to->GetHelper().m_primary, Primary::kObject1);
    EXPECT_EQ(to->GetHelper().m_explicit.Get(), point);
    ASSERT_NE(to->GetRelationship(), nullptr);
    // Each reference must have its own relationship, since both are deleted at the end and each
    // goes with its own.
    EXPECT_NE(to->GetRelationship(), from->GetRelationship());
    // No frame is active and the source is kObject1, so the point can be found just through the
    // copied relationship.
    EXPECT_EQ(to->GetObject(true), point);
    delete from;
    delete to;
}

} // namespace
