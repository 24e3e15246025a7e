// The distance and direction values measured on entities with 60-node
// models: the measures, frames and flags of the distance, the node rule,
// the aim of the direction (headings, frames, offsets, lead, lob, the
// gravity of a simulated controller), their stored forms at every version
// they accept and the conversions of the old flag bytes.
#include "core/cMemPool.h"
#include "game/runtime/gcMap.h"
#include "game/value/gcValEntityDirection.h"
#include "game/value/gcValEntityDistance.h"
#include "math/mMath.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/support/EntityMeasureScene.h"
#include "tests/support/ReferenceFileWriter.h"
#include "tests/support/TestSimulatedController.h"
#include "tools/objectfile/ValueFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
using W = ObjectFileWriter;
using Body = std::function<void(W&)>;
using Distance = ValueWriter::EntityDistance;
using Direction = ValueWriter::EntityDirection;

// The closed forms below are worked out in double and turned into degrees with this, so the
// expected values lose precision only where a row casts them to float.
constexpr double kDegrees = 180.0 / 3.14159265358979323846;

// Makes the writer of a constant number operand. It captures v by value, so the body can be copied
// into a node description and run more than once. An operand that should be absent is left as an
// empty Body instead: in the offset rows, Num(0) is a radius of 0, while nullptr falls back to the
// visibility radius.
Body Num(float v)
{
    return [v](W& w) { ValueWriter::NumberNode(w, v); };
}
// Writes a default entity reference, which finds the entity the event runs on. A node whose source
// and target both use it therefore measures the entity against itself, and with no entity in the
// event it finds nothing.
Body FirstObject()
{
    return [](W& w) { RefWriter::EntityBlock(w, RefWriter::Entity{}); };
}
// An entity reference of the frame's second object, which the tests leave
// empty.
RefWriter::Entity NobodyRef()
{
    // Returned as the plain reference, not as a Body, because a camera block takes an entity
    // reference as its argument; Nobody wraps the same reference for the source and target slots.
    RefWriter::Entity e;
    e.primary = 2;
    return e;
}
Body Nobody()
{
    return [](W& w) { RefWriter::EntityBlock(w, NobodyRef()); };
}
// Names the point by type id and GUID, the way a stored reference does, so reading has to look it
// up again among the scene's objects. Without a point the reference stays at its default and finds
// nothing. The pointer is used when the body runs, so the point must still exist then.
Body PointRef(const cObject* point = nullptr)
{
    return [point](W& w) {
        RefWriter::Common reference;
        if (point)
            reference.object = {point->GetType()->GetTypeId(), point->GetGUID()};
        RefWriter::CommonBlock(w, reference);
    };
}
// The camera of viewport 0.
Body ViewportCamera()
{
    return [](W& w) { RefWriter::CameraBlock(w, 1, RefWriter::Entity{}); };
}
// Angles are in degrees. A positive heading turns counter-clockwise seen from above: at heading 90
// the forward axis goes from +Y to -X and the right axis from +X to +Y.
mOCS Frame(const mVec3& position, float heading = 0.0f, float pitch = 0.0f, float roll = 0.0f)
{
    mOCS frame = mOCS::Identity();
    frame.basis.SetHPR(heading, pitch, roll);
    frame.position = position;
    return frame;
}

// Reads nodes from bytes that the test describes and evaluates them inside an event of the scene.
// A test fills a Distance or Direction description, Dist or Dir completes it, writes it and reads
// it back through Stored, and Evaluate runs the node for an entity. The nodes live in the scene's
// pool and belong to the fixture until TearDown.
class EntityMeasureTest : public ObjectFileFixture
{
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a scene that did
    // not come up. TearDown still runs, with an empty node list.
    void SetUp() override { ASSERT_TRUE(scene.Ok()); }
    void TearDown() override
    {
        // The nodes were allocated from the scene's pool, so they have to go while the scene
        // member is still alive; it is destroyed after TearDown.
        for (cBase* node : nodes)
            delete node;
        nodes.clear();
    }

    // A node read from the entry's bytes into the scene's pool (whose
    // stored handles find the scene's objects); ok receives the answer.
    template <class V>
    V* Stored(const Body& entry, bool* ok = nullptr)
    {
        // The pool serves twice: the node and its operands are allocated from it, and it is handed
        // to Read, where stored handles are looked up.
        cMemPool* pool = scene.world.scene.Pool();
        W w;
        entry(w);
        auto file = Open(w);
        ReadMarker(*file); // the type id
        // The type id read above is not compared with V, so the template argument must be the
        // class that the entry writes. New gives a node with its defaults, which Read then fills.
        V* v = static_cast<V*>(V::New(pool, nullptr));
        // Registered before the read, so a node whose read fails is still freed by TearDown.
        nodes.push_back(v);
        const bool read = v->Read(*file, pool);
        if (ok)
            *ok = read;
        else
            EXPECT_TRUE(read);
        return v;
    }
    // The references a block must hold, where the test gave none.
    static Distance Filled(Distance d)
    {
        // The description is taken by value: the caller's copy keeps its blanks, and a test can go
        // on changing it between nodes. Fields that are already set stay, so a target of Nobody()
        // is not replaced.
        if (!d.source)
            d.source = FirstObject();
        if (!d.target)
            d.target = FirstObject();
        // This point reference finds nothing, so a node that aims at a point needs one given by
        // its test.
        if (!d.point)
            d.point = PointRef();
        if (!d.camera)
            d.camera = ViewportCamera();
        return d;
    }
    // The same filling for a direction, whose description has the same four reference slots.
    static Direction Filled(Direction d)
    {
        if (!d.source)
            d.source = FirstObject();
        if (!d.target)
            d.target = FirstObject();
        if (!d.point)
            d.point = PointRef();
        if (!d.camera)
            d.camera = ViewportCamera();
        return d;
    }
    // The node read from its stored form; a target entity given names it
    // explicitly (the scene's entities are not stored objects).
    gcValEntityDistance* Dist(const Distance& d, const gcEntity* target = nullptr)
    {
        // The filled description is moved into the lambda's own copy, so the body does not depend
        // on d.
        auto* node = Stored<gcValEntityDistance>([d = Filled(d)](W& w) { ValueWriter::EntityDistanceNode(w, d); });
        // Done after the read because it overwrites what the stored reference chose. With no
        // target given, the stored reference stays, which by default is the event's own entity.
        if (target)
            Name(node->GetTargetEntity(), target);
        return node;
    }
    gcValEntityDirection* Dir(const Direction& d, const gcEntity* target = nullptr)
    {
        auto* node = Stored<gcValEntityDirection>([d = Filled(d)](W& w) { ValueWriter::EntityDirectionNode(w, d); });
        if (target)
            Name(node->GetTargetEntity(), target);
        return node;
    }
    // Switches a reference that was already read to an explicit handle. Both fields are needed:
    // the handle names the entity, and the primary kind selects it.
    static void Name(gcDesiredEntity& reference, const gcEntity* entity)
    {
        reference.GetHelper().m_primary = gcDesiredEntityHelper::kExplicit;
        reference.GetHelper().m_explicit = cHandle(entity);
    }
    // Evaluates the node as the running event of the given entity. A null entity makes an event
    // without a source, and a null transform one without a frame.
    float Evaluate(gcValue* node, gcEntity* entity, mOCS* transform = nullptr)
    {
        // Many tests expect 0.0, so the starting value is one that no row expects; if the callback
        // did not run, the result could not pass for an answer.
        float result = -999.0f;
        scene.With(entity, [&] { result = node->Evaluate(); }, transform);
        return result;
    }

    EntityMeasureScene scene;
    // Nodes to be freed by TearDown. A test that makes a node itself, with New or Copy, must add
    // it here, and must not delete what is in the list.
    std::vector<cBase*> nodes;
};

// ---------------------------------------------------------------------------
// Distance

// A source heading 90 (right +Y, forward -X) and a target turned round
// (right -X, forward -Y): the vector between them is (-2, -4, 0.5).
TEST_F(EntityMeasureTest, DistanceMeasuresFramesAndFlags)
{
    gcEntity& source = scene.Measured(Frame(mVec3(2, 1, 0.5f), 90.0f));
    gcEntity& target = scene.Measured(Frame(mVec3(0, -3, 1), 180.0f));
    ePoint* point = scene.world.scene.Point(Frame(mVec3(0, 0, 5), 90.0f));
    ASSERT_NE(point, nullptr);
    // The candidates lie at different distances from the source: the target 4.5, the event's frame
    // 10 and the camera 20. Picking the wrong target kind therefore gives a wrong number.
    scene.world.scene.ViewportCamera(mVec3(2, 1, 20.5f), mVec3(0, 0, 0));
    mOCS transform = Frame(mVec3(2, 1, 10.5f));
    struct Row
    {
        const char* what;
        int32_t kind;
        int32_t measure;
        uint32_t flags;
        float expected;
        // When false, no target is named and the reference finds the source itself, so the
        // distance is 0.
        bool toTarget = true;
    };
    // Flag bits: 1 squares, 2 uses the source's axes, 4 the target's, 8 reverses the vector and 16
    // keeps the sign. Squaring a signed component keeps its sign, so -2 becomes -4. Along the
    // source's right axis, +Y, the vector (-2, -4, 0.5) gives -4, and along its forward axis, -X,
    // it gives 2; the target's axes, -X and -Y, give 2 and 4. The point lies at (-2, -1, 4.5) from
    // the source, and its right axis +Y gives -1.
    const Row rows[] = {
        {"defaults: the entity from itself", 0, 3, 0, 0.0f, false},
        {"x, unsigned", 0, 0, 0, 2.0f},
        {"x, signed", 0, 0, 16, -2.0f},
        {"x, signed and squared", 0, 0, 16 | 1, -4.0f},
        {"x, squared", 0, 0, 1, 4.0f},
        {"y, signed", 0, 1, 16, -4.0f},
        {"z, signed", 0, 2, 16, 0.5f},
        {"x, signed, reversed", 0, 0, 16 | 8, 2.0f},
        {"length", 0, 3, 0, 4.5f},
        {"length squared", 0, 3, 1, 20.25f},
        {"horizontal length", 0, 4, 0, std::sqrt(20.0f)},
        {"horizontal length squared", 0, 4, 1, 20.0f},
        {"x in the source's axes", 0, 0, 16 | 2, -4.0f},
        {"y in the source's axes", 0, 1, 16 | 2, 2.0f},
        {"x in the target's axes", 0, 0, 16 | 4, 2.0f},
        {"y in the target's axes", 0, 1, 16 | 4, 4.0f},
        {"the source's axes win over the target's", 0, 0, 16 | 4 | 2, -4.0f},
        {"length in any axes", 0, 3, 2, 4.5f},
        {"a point", 1, 2, 16, 4.5f},
        {"x in the point's axes", 1, 0, 16 | 4, -1.0f},
        {"the event's frame", 2, 3, 0, 10.0f},
        {"the camera", 3, 3, 0, 20.0f},
        {"the origin", 4, 3, 0, std::sqrt(5.25f)},
        {"the origin, reversed: the source's own x", 4, 0, 16 | 8, 2.0f},
        {"a target kind past the list", 5, 3, 0, 0.0f},
        {"a negative target kind", -1, 3, 0, 0.0f},
        {"a measure past the list", 0, 5, 0, 0.0f},
        {"a negative measure", 0, -1, 0, 0.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Distance d;
        d.kind = row.kind;
        d.measure = row.measure;
        d.flags = row.flags;
        d.point = PointRef(point);
        EXPECT_NEAR(Evaluate(Dist(d, row.toTarget ? &target : nullptr), &source, &transform), row.expected, 1e-5f);
    }
}

// What cannot be found gives 0.0: a source or target entity, a point or a
// camera reference that finds nothing, an event without a frame.
TEST_F(EntityMeasureTest, DistanceToWhatCannotBeFoundIsZero)
{
    gcEntity& source = scene.Measured(mVec3(3, 4, 0));
    Distance d;
    d.kind = 4;
    // The 3-4-5 distance to the origin shows that the source itself is found, so the zeros below
    // come from what each step takes away.
    ASSERT_FLOAT_EQ(Evaluate(Dist(d), &source), 5.0f);
    EXPECT_EQ(Evaluate(Dist(d), nullptr), 0.0f) << "no source";
    // The description is changed step by step, and the empty target stays set from here on. The
    // later kinds measure to a point, a frame or a camera and do not need it.
    d.kind = 0;
    d.target = Nobody();
    EXPECT_EQ(Evaluate(Dist(d), &source), 0.0f) << "no target entity";
    d.kind = 1;
    EXPECT_EQ(Evaluate(Dist(d), &source), 0.0f) << "no point";
    d.kind = 2;
    EXPECT_EQ(Evaluate(Dist(d), &source), 0.0f) << "an event without a frame";
    float outside = -1.0f;
    {
        auto* node = Dist(d);
        // Called directly instead of through Evaluate, so no event is running. The result starts
        // at -1 to tell an answer of 0 from no answer.
        outside = node->Evaluate();
    }
    EXPECT_EQ(outside, 0.0f) << "no running event";
    d.kind = 3;
    // Camera kind 0 goes through an entity reference, and the one given here finds nobody.
    d.camera = [](W& w) { RefWriter::CameraBlock(w, 0, NobodyRef()); };
    EXPECT_EQ(Evaluate(Dist(d), &source), 0.0f) << "no camera";
}

// The node rule: a name with a number appends it, an empty name with a
// number is the index, and whatever names no node (number 0, an index at or
// past the model's 60 nodes, an unknown name, a built name too long to be
// a name) is the entity's own frame. Measured from the origin reversed, the
// value is the node's world position.
TEST_F(EntityMeasureTest, TheNodeRuleFindsNodesByNameAndNumber)
{
    // All three angles are non-zero, so a node position that missed part of the entity's rotation
    // would come out wrong on some axis.
    const mOCS frame = Frame(mVec3(2, -1, 3), 30.0f, 10.0f, 5.0f);
    gcEntity& entity = scene.Measured(frame);
    // At most 34 characters of the long name. The row appends 87 to them, which gives two
    // characters more, and expects the entity's own frame instead of node 59.
    const std::string tooLong = std::string(EntityMeasureScene::kLongName).substr(0, 34);
    struct Row
    {
        const char* what;
        std::string name;
        float number; // NaN: no number operand
        int node;     // 0: the entity's own frame
    };
    // NaN marks a row without a number operand. A real 0 could not do that, since number 0 is a
    // case of its own.
    const float none = std::nanf("");
    const Row rows[] = {
        {"a name", "hand", none, 1},
        {"a name in capitals", "HAND", none, 1},
        {"a name and a number", "hand", 2.0f, 2},
        {"a number alone", "", 2.0f, 2},
        {"a number, truncated", "", 2.9f, 2},
        {"the last node", "", 59.0f, 59},
        {"the long name", EntityMeasureScene::kLongName, none, 59},
        {"number 0", "", 0.0f, 0},
        {"a negative number", "", -3.0f, 0},
        {"one past the nodes", "", 60.0f, 0},
        {"far past the nodes", "", 1e9f, 0},
        {"an unknown name", "foot", none, 0},
        {"no name", "", none, 0},
        // Cut to a name's length this would be the long name.
        {"a built name too long for a name", tooLong, 87.0f, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Node 0 stands for the entity's own frame here, which is what the rule falls back to.
        const mVec3 expected = EntityMeasureScene::NodeWorld(frame, row.node).position;
        for (int32_t axis = 0; axis < 3; ++axis)
        {
            Distance d;
            d.kind = 4;
            d.measure = axis;
            // Signed and reversed: the vector to the origin is turned round, so measures 0, 1 and
            // 2 give the x, y and z of the node's position.
            d.flags = 16 | 8;
            d.sourceNode = row.name;
            if (!std::isnan(row.number))
                d.sourceNumber = Num(row.number);
            EXPECT_NEAR(Evaluate(Dist(d), &entity), expected[axis], 1e-5f) << "axis " << axis;
        }
    }
    // The target's node, and the target node's frame as the target frame.
    const mOCS there = Frame(mVec3(-4, 6, 1), -60.0f);
    gcEntity& target = scene.Measured(there);
    const mOCS hand = EntityMeasureScene::NodeWorld(there, 1);
    mVec3 v;
    // The source has no node name here, so the vector starts at the entity's own position and ends
    // at the target's hand.
    v.Sub(hand.position, frame.position);
    mVec3 inHand;
    // The same vector expressed in the hand's axes. With flag 4 the value must use the basis of
    // the target node, not that of the target entity.
    inHand.XformInv(v, hand.basis);
    for (int32_t axis = 0; axis < 3; ++axis)
    {
        Distance d;
        d.targetNode = "Hand";
        d.measure = axis;
        d.flags = 16;
        EXPECT_NEAR(Evaluate(Dist(d, &target), &entity), v[axis], 1e-5f) << "axis " << axis;
        d.flags = 16 | 4;
        EXPECT_NEAR(Evaluate(Dist(d, &target), &entity), inHand[axis], 1e-5f) << "axis " << axis << " in the hand's axes";
    }
}

// The name is lowercased when it is read and the number is appended as whole-number text, so Hand
// with 2 gives hand2 and Hand with -7 gives hand-7. Building the name does not require that such a
// node exists.
TEST_F(EntityMeasureTest, TheNodeNameIsTheNameWithItsNumber)
{
    Distance d;
    d.sourceNode = "Hand";
    d.sourceNumber = Num(2);
    d.targetNode = "foot";
    auto* distance = Dist(d);
    cName name;
    // The second argument picks the side: false the source's name and number, true the target's.
    // The same cName is filled twice, so text left over from hand2 would show in foot.
    distance->GetNodeName(&name, false);
    EXPECT_STREQ(name.Get(), "hand2");
    distance->GetNodeName(&name, true);
    EXPECT_STREQ(name.Get(), "foot");
    EXPECT_EQ(name, cName("foot")) << "the checksum is rebuilt";

    Direction r;
    r.targetNode = "Hand";
    r.targetNumber = Num(-7);
    auto* direction = Dir(r);
    // The direction's form is given the name and the number operand to join, where the distance
    // picks them by a flag.
    direction->GetNodeName(direction->GetTargetNodeName(), direction->GetTargetNodeNumber(), &name);
    EXPECT_STREQ(name.Get(), "hand-7");
}

// ---------------------------------------------------------------------------
// Direction

// From the origin facing +Y: headings toward points around the source, in
// (-180, 180].
TEST_F(EntityMeasureTest, DirectionHeadingsAndPitches)
{
    gcEntity& source = scene.Measured(mVec3(0, 0, 0));
    struct Row
    {
        const char* what;
        mVec3 at;
        float heading;
        float pitch;
    };
    // Heading behaves like atan2(-x, y): (-5, 0) gives 90 and (5, 0) gives -90. Pitch is the angle
    // above the horizontal, so 5 up over 5 ahead gives 45. An aim of zero length has neither and
    // answers 0 for both.
    const Row rows[] = {
        {"ahead", mVec3(0, 5, 0), 0.0f, 0.0f},
        {"to -X", mVec3(-5, 0, 0), 90.0f, 0.0f},
        {"to +X", mVec3(5, 0, 0), -90.0f, 0.0f},
        {"behind", mVec3(0, -5, 0), 180.0f, 0.0f},
        {"up and ahead", mVec3(0, 5, 5), 0.0f, 45.0f},
        {"straight down", mVec3(0, 0, -2), 0.0f, -90.0f},
        {"at the source", mVec3(0, 0, 0), 0.0f, 0.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        ePoint* point = scene.world.scene.Point(Frame(row.at));
        ASSERT_NE(point, nullptr);
        for (int32_t result : {0, 1})
        {
            Direction d;
            d.result = result;
            d.kind = 2;
            d.point = PointRef(point);
            EXPECT_NEAR(Evaluate(Dir(d), &source), result == 0 ? row.heading : row.pitch, 1e-4f) << result;
        }
    }
    // Straight behind, with x exactly -0 or +0: 180, never -180; reversed
    // toward itself (a zero aim of negative zeros): 0.
    for (const float x : {-0.0f, 0.0f})
    {
        // The sign of zero matters because a plain atan2(-x, y) with y at -3 gives 180 for x = -0
        // but -180 for x = +0. Both must come out at the closed end of the range.
        gcEntity& behind = scene.Measured(mVec3(x, -3, 0));
        Direction d;
        d.kind = 1;
        EXPECT_NEAR(Evaluate(Dir(d, &behind), &source), 180.0f, 1e-4f) << "x " << x;
    }
    for (int32_t result : {0, 1})
    {
        // No target is named, so the entity aims at itself, and reversing turns the zeros into
        // negative zeros. A plain atan2 with a negative zero as its second argument gives 180 or
        // -180, not 0, so a zero aim has to be treated apart.
        Direction d;
        d.result = result;
        d.kind = 1;
        d.flags = 4;
        EXPECT_EQ(Evaluate(Dir(d), &source), 0.0f) << "reversed toward itself, result " << result;
    }
}

// The frames: the source's, the target's, the own facing (which has no
// target frame: the flag leaves it in world axes), and roll.
TEST_F(EntityMeasureTest, DirectionFramesAndRoll)
{
    // Source and target share heading 90 and differ in roll, so their relative roll is simply 20 -
    // 5 = 15. The point stands where the target does but is turned to 45, which tells the two
    // target frames apart.
    gcEntity& source = scene.Measured(Frame(mVec3(0, 0, 0), 90.0f, 0.0f, 20.0f));
    gcEntity& target = scene.Measured(Frame(mVec3(0, 5, 0), 90.0f, 0.0f, 5.0f));
    ePoint* point = scene.world.scene.Point(Frame(mVec3(0, 5, 0), 45.0f));
    ASSERT_NE(point, nullptr);
    scene.world.scene.ViewportCamera(mVec3(-5, 0, 0), mVec3(0, 0, 0));
    mOCS transform = Frame(mVec3(5, 0, 0));
    struct Row
    {
        const char* what;
        int32_t result;
        int32_t kind;
        uint32_t flags;
        float expected;
    };
    // The bits differ from the distance's: here 1 is the source's axes, 2 the target's and 4
    // reverses. The target lies along +Y, a world heading of 0; seen from the source at 90 that is
    // -90, and from the point at 45 it is -45. The source's roll of 20 does not change the -90,
    // because the aim has no part along the source's forward axis.
    const Row rows[] = {
        {"own facing", 0, 0, 0, 90.0f},
        {"own facing in its own axes", 0, 0, 1, 0.0f},
        {"own facing with the target-frame flag: world axes", 0, 0, 2, 90.0f},
        {"toward the target", 0, 1, 0, 0.0f},
        {"toward the target in the source's axes", 0, 1, 1, -90.0f},
        {"toward the point in the point's axes", 0, 2, 2, -45.0f},
        {"the source's axes win over the target's", 0, 2, 3, -90.0f},
        {"toward the event's frame", 0, 3, 0, -90.0f},
        {"toward the camera", 0, 4, 0, 90.0f},
        {"reversed", 0, 4, 4, -90.0f},
        {"a target kind past the list aims nowhere", 0, 5, 0, 0.0f},
        {"roll", 2, 1, 0, 20.0f},
        {"roll relative to the target", 2, 1, 2, 15.0f},
        {"roll with the own facing and the target-frame flag: its own", 2, 0, 2, 20.0f},
        {"a result past the list", 5, 1, 0, 0.0f},
        {"a negative result", -1, 1, 0, 0.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Direction d;
        d.result = row.result;
        d.kind = row.kind;
        d.flags = row.flags;
        d.point = PointRef(point);
        d.camera = ViewportCamera();
        EXPECT_NEAR(Evaluate(Dir(d, &target), &source, &transform), row.expected, 1e-3f);
    }
    // What cannot be found gives 0.0, roll included.
    for (int32_t result : {0, 2})
    {
        // Result 2 is included because the roll comes from the source alone: it could be computed
        // without a target, yet the value still answers 0 when the target is missing.
        Direction d;
        d.result = result;
        d.kind = 1;
        d.target = Nobody();
        EXPECT_EQ(Evaluate(Dir(d), &source), 0.0f);
        d.kind = 3;
        EXPECT_EQ(Evaluate(Dir(d), &source), 0.0f) << "an event without a frame";
        EXPECT_EQ(Evaluate(Dir(d), nullptr), 0.0f) << "no source";
    }
}

// Offsets: a height, and a point on a circle around the target of the given
// radius or the target model's visibility radius.
TEST_F(EntityMeasureTest, DirectionOffsets)
{
    // The target is 10 straight ahead at the same height, so without an offset both heading and
    // pitch are 0 and whatever comes out is due to the offset.
    gcEntity& source = scene.Measured(mVec3(0, 0, 0));
    gcEntity& target = scene.Measured(mVec3(0, 10, 0));
    const float r = EntityMeasureScene::kVisRadius;
    struct Row
    {
        const char* what;
        int32_t result;
        int32_t mode;
        // An empty body writes no amount, and the circle then takes the target model's visibility
        // radius. An amount of 0 is a real radius and leaves the aim on the target itself.
        Body amount;
        float angle;
        float expected;
    };
    // Mode 1 raises the aim: 10 up at a distance of 10 gives 45. Mode 2 moves it on a circle, with
    // angle 0 at the top and 90 toward -X, which is a positive heading. A radius of 3 at -90 gives
    // -atan2(3, 10), about -16.7 degrees.
    const Row rows[] = {
        {"a height", 1, 1, Num(10), 0.0f, 45.0f},
        {"around: above by the visibility radius", 1, 2, nullptr, 0.0f, float(std::atan2(r, 10.0) * kDegrees)},
        {"around: above by the amount", 1, 2, Num(3), 0.0f, float(std::atan2(3.0, 10.0) * kDegrees)},
        {"around at 90: to the left", 0, 2, nullptr, 90.0f, float(std::atan2(r, 10.0) * kDegrees)},
        {"around at -90: to the right", 0, 2, Num(3), -90.0f, float(-std::atan2(3.0, 10.0) * kDegrees)},
        {"around with radius 0", 1, 2, Num(0), 0.0f, 0.0f},
        {"an offset mode past the list", 1, 3, Num(10), 0.0f, 0.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Direction d;
        d.result = row.result;
        d.kind = 1;
        d.offsetMode = row.mode;
        d.offsetAmount = row.amount;
        d.offsetAngle = Num(row.angle);
        EXPECT_NEAR(Evaluate(Dir(d, &target), &source), row.expected, 1e-3f);
    }
    // Around a target entity that cannot be found, aiming at the facing.
    gcEntity& turned = scene.Measured(Frame(mVec3(0, 0, 0), 30.0f));
    Direction d;
    d.target = Nobody();
    // Aiming at the own facing works although the target is missing. The 0 below therefore comes
    // from offset mode 2, which needs the target entity as the centre of its circle.
    ASSERT_NEAR(Evaluate(Dir(d), &turned), 30.0f, 1e-4f);
    d.offsetMode = 2;
    EXPECT_EQ(Evaluate(Dir(d), &turned), 0.0f) << "around no target";
}

// Leading a moving target: at the shot's own speed the intercept's
// quadratic has no square term and is solved as a line.
TEST_F(EntityMeasureTest, DirectionLeadsAMovingTarget)
{
    gcEntity& source = scene.Measured(mVec3(0, 0, 0));
    struct Row
    {
        const char* what;
        mVec3 velocity;
        float speed;
        int32_t lead;
        float heading;
    };
    // The time solves |p + v t| = s t for p = (10, 0, 0). In the first row 100 + 25 t^2 = 100 t^2,
    // so t is about 1.155 and the target has moved 5.77 along +Y, a heading of -60. In the second
    // the squares cancel and leave 100 - 60 t = 0. In the last 10 + 10 t = 5 t has no positive
    // answer, so the aim stays on the present position.
    const Row rows[] = {
        // 10 away along +X, crossing at half the shot's speed: 30 degrees ahead.
        {"a normal lead", mVec3(0, 5, 0), 10.0f, 1, -60.0f},
        // At the shot's speed toward it: met after 5/3 s at (5, 20/3).
        {"the target as fast as the shot", mVec3(-3, 4, 0), 5.0f, 1,
         float(std::atan2(-5.0, 20.0 / 3.0) * kDegrees)},
        {"no lead", mVec3(0, 5, 0), 10.0f, 0, -90.0f},
        {"a target it cannot catch: its position", mVec3(10, 0, 0), 5.0f, 1, -90.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        gcEntity& target = scene.Measured(mVec3(10, 0, 0), row.velocity);
        mVec3 velocity;
        target.GetVelocity(&velocity);
        // Makes sure that the entity really reports the row's velocity; with a velocity of 0 a
        // lead would look the same as no lead.
        ASSERT_EQ(velocity, row.velocity);
        Direction d;
        d.kind = 1;
        d.lead = row.lead;
        d.speed = Num(row.speed);
        EXPECT_NEAR(Evaluate(Dir(d, &target), &source), row.heading, 1e-3f);
    }
}

// The lob under the map's gravity (z -9.8 times the scale) against the
// closed form: tan(pitch) = (v^2 -+ sqrt(v^4 - g (g x^2 + 2 y v^2))) / (g x);
// with a fixed time t = distance / v the launch velocity (x / t, (y + g t^2
// / 2) / t).
TEST_F(EntityMeasureTest, DirectionLobsUnderTheMapsGravity)
{
    // The closed forms below use 9.8 as a constant, so they hold only while the scene's map has
    // this gravity.
    ASSERT_EQ(scene.Map().GetGravity()->z, -9.8f);
    gcEntity& source = scene.Measured(mVec3(0, 0, 0));
    const double x = 10.0;
    const double y = 2.0;
    // The root must not be negative, so the speed has to be high enough to reach the point. For v
    // = 12 and scale 1 it is sqrt(20736 - 15248.8), about 74.1, which gives a low arc near 35.5
    // degrees and a high one near 65.8.
    auto arc = [&](double v, double scale, bool high) {
        const double g = 9.8 * scale;
        const double root = std::sqrt(v * v * v * v - g * (g * x * x + 2.0 * y * v * v));
        return std::atan((v * v + (high ? root : -root)) / (g * x)) * kDegrees;
    };
    // Here v only sets the flight time along the straight line, and the launch speed follows from
    // it. For v = 12, t is about 0.85 s, the velocity about (11.8, 6.5) and the pitch about 29
    // degrees; the launch speed is then near 13.5, not 12.
    auto fixedTime = [&](double v, double scale) {
        const double g = 9.8 * scale;
        const double t = std::sqrt(x * x + y * y) / v;
        return std::atan2((y + 0.5 * g * t * t) / t, x / t) * kDegrees;
    };
    // The pitch of the straight line to the point, about 11.3 degrees. This is the answer when the
    // gravity scale is 0, whatever the arc flags say.
    const double line = std::atan2(y, x) * kDegrees;
    struct Row
    {
        const char* what;
        float speed;
        float scale;
        uint32_t flags;
        double pitch;
    };
    // Flag 8 picks the high arc and 16 the fixed flight time, which wins when both are set. The
    // speeds of the arc rows are chosen so that the point is within reach under the row's gravity.
    const Row rows[] = {
        {"low arc", 12.0f, 1.0f, 0, arc(12.0, 1.0, false)},
        {"high arc", 12.0f, 1.0f, 8, arc(12.0, 1.0, true)},
        {"high arc, double gravity", 16.0f, 2.0f, 8, arc(16.0, 2.0, true)},
        {"low arc, half gravity", 9.0f, 0.5f, 0, arc(9.0, 0.5, false)},
        {"fixed time", 12.0f, 1.0f, 16, fixedTime(12.0, 1.0)},
        {"fixed time wins over the high arc", 12.0f, 1.0f, 16 | 8, fixedTime(12.0, 1.0)},
        {"gravity scale 0: no lob", 12.0f, 0.0f, 8 | 16, line},
        {"speed 0: pitch 0", 0.0f, 1.0f, 8, 0.0},
    };
    // The point lies along +X, so the heading is -90 in each row, and x and y of the closed forms
    // become the point's x and z.
    ePoint* point = scene.world.scene.Point(Frame(mVec3(float(x), 0, float(y))));
    ASSERT_NE(point, nullptr);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Direction d;
        d.result = 1;
        d.kind = 2;
        d.point = PointRef(point);
        d.speed = Num(row.speed);
        d.gravityScale = Num(row.scale);
        d.flags = row.flags;
        EXPECT_NEAR(Evaluate(Dir(d), &source), row.pitch, 1e-4);
        // The lob keeps the aim's heading.
        d.result = 0;
        // This holds for the row with speed 0 as well: its pitch drops to 0 instead of the line's
        // 11.3, but the heading still points at the target.
        EXPECT_NEAR(Evaluate(Dir(d), &source), -90.0f, 1e-4f);
    }
}

// Gravity results read the source model's current physics controller, only
// when it is a simulated one.
TEST_F(EntityMeasureTest, DirectionGravityOfASimulatedController)
{
    EntityActionScene::Entity& source = scene.Measured(Frame(mVec3(0, 0, 0), 90.0f));
    // Result 3 is the heading of the gravity and 4 its pitch. Both are asked for before the
    // controller exists, so the later answers must come from it.
    for (int32_t result : {3, 4})
    {
        Direction d;
        d.result = result;
        EXPECT_EQ(Evaluate(Dir(d), &source), 0.0f) << "no physics controller, result " << result;
    }
    TestSimulatedController& controller = scene.world.scene.Simulated(source);
    controller.SetGravityDirection(mVec3(1, 0, 0));
    struct Row
    {
        int32_t result;
        uint32_t flags;
        mVec3 gravity;
        float expected;
    };
    // A pull along +X has heading -90. A pull along -X is straight ahead in the axes of a source
    // at heading 90, hence 0 with flag 1. A gravity of zero length has no direction and gives 0.
    const Row rows[] = {
        {3, 0, mVec3(1, 0, 0), -90.0f},
        {3, 1, mVec3(-1, 0, 0), 0.0f}, // the source faces -X
        {4, 0, mVec3(0, 0, -1), -90.0f},
        {4, 0, mVec3(0, 0, 0), 0.0f},
    };
    for (const Row& row : rows)
    {
        controller.SetGravityDirection(row.gravity);
        Direction d;
        d.result = row.result;
        d.flags = row.flags;
        EXPECT_NEAR(Evaluate(Dir(d), &source), row.expected, 1e-4f) << row.result << " " << row.flags;
    }
}

// ---------------------------------------------------------------------------
// Stored forms

TEST_F(EntityMeasureTest, DistanceReadsItsVersions)
{
    Distance d;
    d.kind = 3;
    d.sourceNode = "Left_Hand";
    d.targetNode = "HEAD";
    d.measure = 1;
    d.sourceNumber = Num(4);
    d.camera = [](W& w) { RefWriter::CameraBlock(w, 3, RefWriter::Entity{}); };
    // Bits 0, 2, 3 and 4. A version that stores the flags themselves must return them unchanged,
    // without the conversion applied to the old bytes.
    d.flags = 0x1D;
    auto* distance = Dist(d);
    EXPECT_EQ(distance->GetTargetKind(), 3);
    EXPECT_STREQ(distance->GetSourceNodeName().Get(), "left_hand");
    EXPECT_EQ(distance->GetSourceNodeName(), cName("left_hand"));
    EXPECT_STREQ(distance->GetTargetNodeName().Get(), "head");
    EXPECT_EQ(distance->GetMeasure(), 1);
    EXPECT_EQ(distance->GetSourceNodeNumber().Evaluate(), 4.0f);
    EXPECT_EQ(distance->GetTargetNodeNumber().GetValue(), nullptr);
    EXPECT_EQ(distance->GetTargetCamera().GetKind(), 3);
    EXPECT_EQ(distance->GetFlags(), 0x1Du);

    // Version 7: the old bytes become flag bits; only bits 0, 1, 2 and 4 are
    // touched (the node read into already holds flags 0x0C).
    struct Row
    {
        uint8_t squared;
        uint8_t local;
        int32_t measure;
        // The flags after reading into a new node, which starts with none; the next field is the
        // result for a node that held 0x0C before.
        uint32_t fresh;
        uint32_t reread;
    };
    // The squared byte becomes bit 0. A component measure, 0 to 2, also gets the signed bit 0x10,
    // and with the local byte set it gains 2 and loses 4, so 0x0C turns into 0x08 + 0x12 = 0x1A.
    // The lengths, 3 and 4, ignore the local byte, and the 4 already there stays.
    const Row rows[] = {
        {0, 1, 2, 0x12, 0x1A},
        {0, 1, 3, 0x00, 0x0C},
        {1, 1, 3, 0x01, 0x0D},
        {1, 0, 0, 0x11, 0x1D},
        {0, 0, 4, 0x00, 0x0C},
        {0, 1, 0, 0x12, 0x1A},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "squared " << int(row.squared) << " local " << int(row.local)
                                        << " measure " << row.measure);
        Distance old;
        old.version = 7;
        old.oldSquared = row.squared;
        old.oldLocal = row.local;
        old.measure = row.measure;
        old.targetNumber = Num(1);
        auto* fresh = Dist(old);
        EXPECT_EQ(fresh->GetFlags(), row.fresh);
        EXPECT_EQ(fresh->GetMeasure(), row.measure);
        EXPECT_EQ(fresh->GetTargetNodeNumber().Evaluate(), 1.0f);
        // Filled supplies a viewport camera of kind 1, so a 0 shows that nothing of it was read
        // for version 7.
        EXPECT_EQ(fresh->GetTargetCamera().GetKind(), 0) << "the camera keeps its default";

        // Made by hand because Dist reads into a new node, while here the flags must be set before
        // the read.
        auto* reread = static_cast<gcValEntityDistance*>(gcValEntityDistance::New(scene.world.scene.Pool(), nullptr));
        nodes.push_back(reread);
        reread->SetFlags(0x0C);
        W w;
        ValueWriter::EntityDistanceNode(w, Filled(old));
        auto file = Open(w);
        ReadMarker(*file);
        EXPECT_TRUE(reread->Read(*file, scene.world.scene.Pool()));
        EXPECT_EQ(reread->GetFlags(), row.reread);
    }
}

TEST_F(EntityMeasureTest, DirectionReadsItsVersions)
{
    Direction d;
    d.result = 1;
    d.sourceNode = "Gun";
    d.targetNode = "Head";
    d.targetNumber = Num(2);
    d.lead = 1;
    d.speed = Num(30);
    d.gravityScale = Num(0.5f);
    d.kind = 2;
    d.offsetAmount = Num(1.5f);
    d.offsetMode = 2;
    d.offsetAngle = Num(45);
    d.camera = [](W& w) { RefWriter::CameraBlock(w, 4, RefWriter::Entity{}); };
    d.sourceNumber = Num(3);
    // Sets the five lowest bits, so that the loop below finds each of them and the first bit above
    // them is clear.
    d.flags = 0x1F;
    auto* direction = Dir(d);
    EXPECT_EQ(direction->GetResult(), 1);
    EXPECT_STREQ(direction->GetSourceNodeName().Get(), "gun");
    EXPECT_STREQ(direction->GetTargetNodeName().Get(), "head");
    EXPECT_EQ(direction->GetTargetNodeNumber().Evaluate(), 2.0f);
    EXPECT_EQ(direction->GetLead(), 1);
    EXPECT_EQ(direction->GetProjectileSpeed().Evaluate(), 30.0f);
    EXPECT_EQ(direction->GetGravityScale().Evaluate(), 0.5f);
    EXPECT_EQ(direction->GetTargetKind(), 2);
    EXPECT_EQ(direction->GetOffsetAmount().Evaluate(), 1.5f);
    EXPECT_EQ(direction->GetOffsetMode(), 2);
    EXPECT_EQ(direction->GetOffsetAngle().Evaluate(), 45.0f);
    EXPECT_EQ(direction->GetTargetCamera().GetKind(), 4);
    EXPECT_EQ(direction->GetSourceNodeNumber().Evaluate(), 3.0f);
    EXPECT_EQ(direction->GetFlags(), 0x1Fu);
    for (int bit = 0; bit < 5; ++bit)
        EXPECT_TRUE(direction->GetDirectionFlag(bit)) << bit;
    EXPECT_FALSE(direction->GetDirectionFlag(5));
    // A shift of a 32-bit value by 32 is undefined in C++, and on x86 the count wraps to 0. Bit 0
    // is set here, so an unguarded shift could answer true.
    EXPECT_FALSE(direction->GetDirectionFlag(32));

    // Versions 9 to 11: the old bytes become flag bits. The node read into
    // holds flags 0x1E first; bits the bytes do not speak for keep theirs.
    struct Row
    {
        uint32_t version;
        int32_t result;
        bool gravity;
        uint8_t sourceFrame;
        uint8_t highArc;
        uint8_t fixedTime;
        uint32_t fresh;
        uint32_t reread;
    };
    // The source-frame byte sets 1 and clears 2, except for roll, result 2, which leaves both
    // alone. A high-arc or fixed-time byte of 0 clears its bit, 8 or 0x10; a set byte sets it only
    // when there is a gravity scale and otherwise leaves it. In the fourth row 0x1E keeps 8 but
    // loses 0x10 and becomes 0x0E; in the last it gains 1, loses 2, 8 and 0x10 and becomes 0x05.
    const Row rows[] = {
        {9, 0, true, 1, 1, 1, 0x19, 0x1D},
        {9, 2, true, 1, 0, 0, 0x00, 0x06},
        {10, 1, false, 0, 1, 1, 0x00, 0x1E},
        {10, 2, false, 1, 1, 0, 0x00, 0x0E},
        {11, 3, true, 0, 0, 1, 0x10, 0x16},
        {11, 0, false, 1, 0, 0, 0x01, 0x05},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "version " << row.version << " result " << row.result);
        Direction old;
        old.version = row.version;
        old.result = row.result;
        // An empty body leaves the gravity scale out, and its absence decides whether the arc
        // bytes can set their bits.
        old.gravityScale = row.gravity ? Num(1) : Body();
        old.oldSourceFrame = row.sourceFrame;
        old.oldHighArc = row.highArc;
        old.oldFixedTime = row.fixedTime;
        old.offsetMode = 1;
        old.camera = [](W& w) { RefWriter::CameraBlock(w, 2, RefWriter::Entity{}); };
        old.sourceNumber = Num(5);
        auto* fresh = Dir(old);
        EXPECT_EQ(fresh->GetFlags(), row.fresh);
        EXPECT_EQ(fresh->GetOffsetMode(), 1) << "the fields after the old bytes";
        // The camera is read from version 10 on and the source's node number from version 11 on.
        // The description gives both for each row, so a default left in the node means that the
        // version does not read it.
        EXPECT_EQ(fresh->GetTargetCamera().GetKind(), row.version >= 10 ? 2 : 0);
        EXPECT_EQ(fresh->GetSourceNodeNumber().GetValue() != nullptr, row.version >= 11);

        auto* reread = static_cast<gcValEntityDirection*>(gcValEntityDirection::New(scene.world.scene.Pool(), nullptr));
        nodes.push_back(reread);
        // Every known bit except the source frame. Bits that the old bytes clear and bits that
        // they leave alone can thus be told apart.
        reread->SetFlags(0x1E);
        W w;
        ValueWriter::EntityDirectionNode(w, Filled(old));
        auto file = Open(w);
        ReadMarker(*file);
        EXPECT_TRUE(reread->Read(*file, scene.world.scene.Pool()));
        EXPECT_EQ(reread->GetFlags(), row.reread);
    }
}

// Versions the classes do not read are passed over whole: false, the node
// as it was, the file after the block.
TEST_F(EntityMeasureTest, OtherVersionsAreRefused)
{
    constexpr uint32_t kMarker = 0x600DF00D;
    // Writes a marker behind the entry and expects to find it after the read, which proves that
    // the refused block was passed over to its exact end. Returns the answer of Read.
    auto refused = [&](gcValue& node, const Body& entry) {
        W w;
        entry(w);
        w.U32(kMarker);
        auto file = Open(w);
        ReadMarker(*file);
        const bool ok = node.Read(*file, scene.world.scene.Pool());
        EXPECT_EQ(ReadMarker(*file), kMarker);
        return ok;
    };
    auto* distance = Dist(Distance{});
    auto* direction = Dir(Direction{});
    // The versions just below and just above the accepted 7 and 8. The same two nodes are used
    // throughout, so a change made by either read would still show in the checks after the loop.
    for (uint32_t version : {6u, 9u})
    {
        Distance d = Filled(Distance{});
        d.version = version;
        // Measure and flags differ from the defaults 3 and 0, so a block that was read in part
        // before being refused would leave a trace.
        d.measure = 1;
        d.flags = 7;
        EXPECT_FALSE(refused(*distance, [&](W& w) { ValueWriter::EntityDistanceNode(w, d); })) << version;
    }
    EXPECT_EQ(distance->GetMeasure(), 3);
    EXPECT_EQ(distance->GetFlags(), 0u);
    // The neighbours of the accepted range, 9 to 12.
    for (uint32_t version : {8u, 13u})
    {
        Direction d = Filled(Direction{});
        d.version = version;
        d.result = 4;
        d.flags = 7;
        EXPECT_FALSE(refused(*direction, [&](W& w) { ValueWriter::EntityDirectionNode(w, d); })) << version;
    }
    EXPECT_EQ(direction->GetResult(), 0);
    EXPECT_EQ(direction->GetFlags(), 0u);
}

// Every accepted version cut at every byte of its class block: the read
// fails within the bytes and leaves nothing allocated behind.
TEST_F(EntityMeasureTest, CutBlocksFailAndLeaveNothingBehind)
{
    // A pool of its own, apart from the scene's, so its used size changes only through the nodes
    // made here and can be compared exactly.
    cDynamicMemPool pool{"measure cuts", 256 * 1024, 0};
    std::vector<std::pair<std::string, Body>> entries;
    for (uint32_t version : {7u, 8u})
    {
        // The number operands are allocated while reading, so cuts can fall before, inside and
        // after them, and the node has to give back whatever it had already taken.
        Distance d;
        d.version = version;
        d.sourceNode = "hand";
        d.sourceNumber = Num(2);
        d.targetNumber = Num(1);
        entries.emplace_back("distance v" + std::to_string(version),
                             [d = Filled(d)](W& w) { ValueWriter::EntityDistanceNode(w, d); });
    }
    for (uint32_t version : {9u, 10u, 11u, 12u})
    {
        Direction d;
        d.version = version;
        d.targetNode = "hand";
        d.targetNumber = Num(2);
        d.speed = Num(10);
        d.gravityScale = Num(1);
        d.offsetAmount = Num(1);
        d.offsetAngle = Num(1);
        d.sourceNumber = Num(1);
        entries.emplace_back("direction v" + std::to_string(version),
                             [d = Filled(d)](W& w) { ValueWriter::EntityDirectionNode(w, d); });
    }
    // Taken before the first node is made; after each cut read the pool must come back to this
    // size.
    const size_t empty = pool.GetAllocator()->GetUsedSize();
    for (const auto& [what, entry] : entries)
    {
        W w;
        // A new writer already holds the file header, so the class block begins after that and the
        // four bytes of the type id. Cuts start there because the type id must be whole for the
        // node to be created.
        const size_t start = w.Size() + 4; // the file header and the type id
        entry(w);
        const std::vector<uint8_t> bytes = w.Bytes();
        {
            auto file = Open(bytes);
            const cType* type = cType::GetTypeFromId(ReadMarker(*file));
            ASSERT_NE(type, nullptr) << what;
            cBase* node = type->New(&pool, nullptr);
            // The uncut entry has to read well first; otherwise the failures below could have
            // another cause than the cut.
            EXPECT_TRUE(node->Read(*file, &pool)) << what;
            delete node;
        }
        // The first cut leaves nothing of the block and the last one misses a single byte.
        for (size_t cut = start; cut < bytes.size(); ++cut)
        {
            SCOPED_TRACE(testing::Message() << what << " cut at " << cut);
            auto file = Open(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut));
            const cType* type = cType::GetTypeFromId(ReadMarker(*file));
            cBase* node = type->New(&pool, nullptr);
            EXPECT_FALSE(node->Read(*file, &pool));
            // A read that stops at the end of the data may stand at the cut but not beyond it.
            EXPECT_LE(file->GetCurrentPos(), cut);
            // The node is deleted after its failed read, so operands that were already attached
            // must be released by its destructor.
            delete node;
            // An assertion rather than an expectation: once something stays allocated, each later
            // comparison would fail too.
            ASSERT_EQ(pool.GetAllocator()->GetUsedSize(), empty);
        }
    }
}

// A copy holds every field, its operands cloned; the walk visits the
// references before the value operands.
TEST_F(EntityMeasureTest, CopiesHoldEveryField)
{
    gcEntity& source = scene.Measured(mVec3(1, 2, 3));
    Distance d;
    d.kind = 4;
    d.measure = 0;
    d.flags = 16 | 8;
    d.sourceNode = "hand";
    d.sourceNumber = Num(2);
    auto* distance = Dist(d);
    cBase* copy = distance->Copy(scene.world.scene.Pool(), nullptr);
    ASSERT_NE(copy, nullptr);
    nodes.push_back(copy);
    auto* copied = static_cast<gcValEntityDistance*>(copy);
    EXPECT_EQ(copied->GetFlags(), distance->GetFlags());
    // The operand must be a clone. Both nodes are deleted in TearDown, and an operand shared
    // between them would be freed twice.
    EXPECT_NE(copied->GetSourceNodeNumber().GetValue(), distance->GetSourceNodeNumber().GetValue());
    EXPECT_EQ(Evaluate(copied, &source), Evaluate(distance, &source));
    // Compared with the model's own position for node 2 as well, since the original and the copy
    // could agree on a wrong value such as 0.
    EXPECT_NEAR(Evaluate(copied, &source), EntityMeasureScene::NodeWorld(Frame(mVec3(1, 2, 3)), 2).position.x, 1e-5f);

    Direction r;
    r.result = 1;
    r.kind = 2;
    r.speed = Num(5);
    r.flags = 9;
    auto* direction = Dir(r);
    auto* copiedDirection = static_cast<gcValEntityDirection*>(direction->Copy(scene.world.scene.Pool(), nullptr));
    ASSERT_NE(copiedDirection, nullptr);
    nodes.push_back(copiedDirection);
    EXPECT_EQ(copiedDirection->GetFlags(), 9u);
    EXPECT_EQ(copiedDirection->GetTargetKind(), 2);
    EXPECT_EQ(copiedDirection->GetProjectileSpeed().Evaluate(), 5.0f);

    std::vector<const cType*> visited;
    // The callback has no captures, so the list of visited types reaches it through the user
    // pointer.
    direction->VisitReferences(
        0, nullptr,
        [](cBase*, cBase* node, void* user) {
            static_cast<std::vector<const cType*>*>(user)->push_back(node->GetType());
        },
        &visited, 0);
    // The node itself, the two entities, the point, the camera (and what it
    // holds), then the one value operand.
    ASSERT_GE(visited.size(), 5u);
    EXPECT_EQ(visited.front(), gcValEntityDirection::Type());
    // The speed is the one value operand given, so a value at the end of the list shows that
    // operands come after the references.
    EXPECT_TRUE(visited.back()->IsDerivedFrom(gcValue::Type()));
}
} // namespace
