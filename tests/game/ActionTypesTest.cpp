// Every script action type as the object files name it: a built class
// must be registered before main with exactly its row, a class not built
// yet must not be registered at all (its id stays free). Each issue that
// builds actions takes their names off the pending list.
#include "core/cType.h"
#include "game/action/gcDoComment.h"
#include "game/action/gcDoConsoleOp.h"
#include "tests/game/ScriptTypeRows.h"
#include "tests/support/TypeTable.h"

#include <gtest/gtest.h>

// Compares the action classes' run-time type records with a fixed table of expected rows. The
// first test looks up the base classes and then the whole table in the registry, the second checks
// that class, object and id lookup all lead to one record, and the third compares ids across the
// action and value tables and then the room left. The tests rely on registration that has already
// happened at start-up, so none sets anything up. A row's fourth field is its parent's id: 0x24F
// leads to gcDoCameraMode and 0x157 to gcDoEntityFindAttachedBase. Rows are sorted by class name,
// so a child may stand above its parent.
const ExpectedType kActionTypeRows[] = {
    {0x30C, "gcDoAudioBusOp", "Sound Group Op", 0x6B, nullptr, nullptr, 0x80, true},
    {0xF5, "gcDoBreak", "Break", 0x6B, nullptr, nullptr, 0x0, true},
    {0x77A617A, "gcDoCameraAttachListenerToEntityNode", "Camera Attach Listener To Entity Node", 0x24F, nullptr, nullptr, 0x0, true},
    {0x251, "gcDoCameraFollowEntity", "Camera Follow Entity", 0x24F, nullptr, nullptr, 0x0, true},
    {0x252, "gcDoCameraLookFromEntityNode", "Camera Look From Entity Node", 0x24F, nullptr, nullptr, 0x0, true},
    {0x8CDD3000, "gcDoCameraLookFromPath", "Camera Look From Path", 0x24F, nullptr, nullptr, 0x0, true},
    {0x250, "gcDoCameraLookFromPoint", "Camera Look From Point", 0x24F, nullptr, nullptr, 0x0, true},
    {0x24F, "gcDoCameraMode", "Camera Mode", 0x6B, nullptr, nullptr, 0x0, false},
    {0x24D, "gcDoCameraOp", "Camera Op", 0x6B, nullptr, nullptr, 0x0, true},
    {0xC2, "gcDoChangeState", "Change State", 0x6B, nullptr, nullptr, 0x0, true},
    {0x71, "gcDoComment", "Comment", 0x6B, nullptr, nullptr, 0x0, true},
    {0x1DF, "gcDoConsoleOp", "ConsoleOp", 0x6B, nullptr, nullptr, 0x0, true},
    {0xFA, "gcDoContinue", "Continue", 0x6B, nullptr, nullptr, 0x0, true},
    {0xA5, "gcDoDecalSpawn", "Decal Spawn", 0x6B, nullptr, nullptr, 0x0, true},
    {0xC3, "gcDoEntityActivate", "Entity Activate", 0x6B, nullptr, nullptr, 0x0, true},
    {0x10A, "gcDoEntityActivatePartialController", "Entity Activate Partial Controller", 0x6B, nullptr, nullptr, 0x0, true},
    {0x1C2, "gcDoEntityApplyRigidBodyImpulse", "Entity Apply Impulse", 0x6B, nullptr, nullptr, 0x0, true},
    {0x7D, "gcDoEntityAssignPath", "Entity Assign Path", 0x6B, nullptr, nullptr, 0x0, true},
    {0x156, "gcDoEntityAttach", "Entity Attach", 0x6B, nullptr, nullptr, 0x0, true},
    {0x148, "gcDoEntityAttack", "Entity Attack", 0x6B, nullptr, nullptr, 0x80, true},
    {0x189, "gcDoEntityBipedSetShape", "Entity Set Shape", 0x6B, nullptr, nullptr, 0x0, true},
    {0x119, "gcDoEntityCastRay", "Entity Cast Ray", 0x6B, nullptr, nullptr, 0x80, true},
    {0x80, "gcDoEntityDestroyDecals", "Entity Destroy Decals", 0x6B, nullptr, nullptr, 0x0, true},
    {0x159, "gcDoEntityFindAttached", "Entity Find Attached", 0x157, nullptr, nullptr, 0x0, true},
    {0x157, "gcDoEntityFindAttachedBase", "Entity Find Attached Base", 0x6B, nullptr, nullptr, 0x0, false},
    {0x136, "gcDoEntityForEach", "Entity For Each", 0x6B, nullptr, nullptr, 0x0, true},
    {0x15A, "gcDoEntityForEachAttached", "Entity For Each Attached", 0x157, nullptr, nullptr, 0x0, true},
    {0xDC, "gcDoEntityMoveToPoint", "Entity Move To", 0x6B, nullptr, nullptr, 0x0, true},
    {0x149, "gcDoEntityPartialBodyAttack", "Entity Attack Partial Body", 0x6B, nullptr, nullptr, 0x80, true},
    {0xFD70105E, "gcDoEntityPhysicsOp", "Entity Physics Op", 0x6B, nullptr, nullptr, 0x0, true},
    {0xC1, "gcDoEntityPlayAnimation", "Entity Play Animation", 0x6B, nullptr, nullptr, 0x80, true},
    {0x10C, "gcDoEntityPlayPartialBodyAnimation", "Entity Play Partial Body Animation", 0x6B, nullptr, nullptr, 0x80, true},
    {0x14F, "gcDoEntityPlaySound", "Entity Play Sound", 0x6B, nullptr, nullptr, 0x80, true},
    {0xC0, "gcDoEntitySendMessage", "Entity Send Message", 0x6B, nullptr, nullptr, 0x180, true},
    {0x10B, "gcDoEntitySendPartialControllerMessage", "Entity Send Partial Controller Message", 0x6B, nullptr, nullptr, 0x80, true},
    {0x300, "gcDoEntitySetAnimationBlendWeight", "Entity Set Animation Blend Weight", 0x6B, nullptr, nullptr, 0x0, true},
    {0x1FB, "gcDoEntitySetAttractor", "Entity Set Attractor", 0x6B, nullptr, nullptr, 0x0, true},
    {0x14C, "gcDoEntitySetCollisionMask", "Entity Set Collision Mask", 0x6B, nullptr, nullptr, 0x0, true},
    {0x1D8, "gcDoEntitySetGeomCurveTarget", "Entity Set Geom Curve Target", 0x6B, nullptr, nullptr, 0x0, true},
    {0xB06E774, "gcDoEntitySetIkTarget", "Entity Set IK Target", 0x6B, nullptr, nullptr, 0x0, true},
    {0x11B, "gcDoEntitySetLookAtTarget", "Entity Set LookAt Target", 0x6B, nullptr, nullptr, 0x0, true},
    {0xA5802ED7, "gcDoEntitySetMaterialVariable", "Entity Set Material Variable", 0x6B, nullptr, nullptr, 0x0, true},
    {0x11D, "gcDoEntitySetPrimaryController", "Entity Set Primary Controller", 0x6B, nullptr, nullptr, 0x0, true},
    {0xCD, "gcDoEntitySetScale", "Entity Set Scale", 0x6B, nullptr, nullptr, 0x0, true},
    {0x134, "gcDoEntitySetSkin", "Entity Set Skin", 0x6B, nullptr, nullptr, 0x0, true},
    {0xE0, "gcDoEntitySpawn", "Entity Spawn", 0x6B, nullptr, nullptr, 0x0, true},
    {0x1C0, "gcDoEntitySubGeomOp", "Entity Sub Geom Op", 0x6B, nullptr, nullptr, 0x0, true},
    {0x31C, "gcDoEnvironmentOp", "Environment Op", 0x6B, nullptr, nullptr, 0x0, true},
    {0x76, "gcDoEvaluation", "Evaluation", 0x6B, nullptr, nullptr, 0x2, true},
    {0x73, "gcDoFunction", "Function", 0x6B, nullptr, nullptr, 0x180, true},
    {0x5F62E988, "gcDoHeadsetOp", "Headset Operation", 0x6B, nullptr, nullptr, 0x0, true},
    {0x211, "gcDoInputOp", "Input Op", 0x6B, nullptr, nullptr, 0x0, true},
    {0x285, "gcDoLightOp", "Light Op", 0x6B, nullptr, nullptr, 0x0, true},
    {0xB2, "gcDoLoadMap", "Load Map", 0x6B, nullptr, nullptr, 0x0, true},
    {0xB4, "gcDoLoadRegionSet", "Load Region Set", 0x6B, nullptr, nullptr, 0x0, true},
    {0x181, "gcDoLobbyOp", "Lobby Operation", 0x6B, nullptr, nullptr, 0x0, true},
    {0x25A7F60A, "gcDoLog", "Log", 0x6B, nullptr, nullptr, 0x0, true},
    {0x20C, "gcDoMouseOp", "Mouse Operation", 0x6B, nullptr, nullptr, 0x0, true},
    {0x19D, "gcDoNavMeshOp", "NavMesh Op", 0x6B, nullptr, nullptr, 0x80, true},
    {0x1A8, "gcDoNetworkOp", "Network Operation", 0x6B, nullptr, nullptr, 0x0, true},
    {0x1A4, "gcDoObjectForEachRelationship", "Object For Each Relationship", 0x6B, nullptr, nullptr, 0x0, true},
    {0x24A, "gcDoObjectLoad", "Object Load", 0x6B, nullptr, nullptr, 0x0, true},
    {0x264, "gcDoPhysicsOp", "Physics Op", 0x6B, nullptr, nullptr, 0x0, true},
    {0x2CA, "gcDoPlannerOp", "Planner Op", 0x6B, nullptr, nullptr, 0x0, true},
    {0xF9, "gcDoPlay2dSound", "Play 2D Sound", 0x6B, nullptr, nullptr, 0x80, true},
    {0x16A, "gcDoPlayCinematic", "Play Cinematic", 0x6B, nullptr, nullptr, 0x0, true},
    {0x152, "gcDoPlayMovie", "Play Movie", 0x6B, nullptr, nullptr, 0x0, true},
    {0x14B, "gcDoPlayerAssignController", "Player Assign Controller", 0x6B, nullptr, nullptr, 0x80, true},
    {0xA7, "gcDoPlayerSetEntity", "Player Set Entity", 0x6B, nullptr, nullptr, 0x0, true},
    {0xA8, "gcDoPlayerSetViewport", "Player Set Viewport", 0x6B, nullptr, nullptr, 0x0, true},
    {0x226, "gcDoPortalActivate", "Portal Activate", 0x6B, nullptr, nullptr, 0x0, true},
    {0x77, "gcDoReturn", "Return Number", 0x6B, nullptr, nullptr, 0x0, true},
    {0xDE878D16, "gcDoReturnObject", "Return Object", 0x6B, nullptr, nullptr, 0x0, true},
    {0x1A7, "gcDoSaveGameOp", "Save Game Op", 0x6B, nullptr, nullptr, 0x0, true},
    {0x78E21247, "gcDoScoreboardRead", "Scoreboard Read", 0x6B, nullptr, nullptr, 0x0, true},
    {0xDB7809D8, "gcDoScoreboardWrite", "Scoreboard Write", 0x6B, nullptr, nullptr, 0x0, true},
    {0xBFD44E80, "gcDoSessionOp", "Session Op", 0x6B, nullptr, nullptr, 0x0, true},
    {0x154, "gcDoSetEventEnumParam", "Set Event Enum Param", 0x6B, nullptr, nullptr, 0x0, true},
    {0xF6, "gcDoSetEventObject", "Set Event Object", 0x6B, nullptr, nullptr, 0x2, true},
    {0x1FD, "gcDoSetEventObjectArray", "Set Event Object Array", 0x6B, nullptr, nullptr, 0x0, true},
    {0x1EC1BF12, "gcDoSetEventObjectFromReturn", "Set Event Object From Return", 0x6B, nullptr, nullptr, 0x2, true},
    {0x138, "gcDoSetObjectRelationship", "Set Object Relationship", 0x6B, nullptr, nullptr, 0x0, true},
    {0x180, "gcDoSetStringValue", "Set String", 0x6B, nullptr, nullptr, 0x0, true},
    {0x78, "gcDoSetValue", "Set Value", 0x6B, nullptr, nullptr, 0x2, true},
    {0xC9, "gcDoStateFunction", "State Function", 0x6B, nullptr, nullptr, 0x180, true},
    {0x2B6, "gcDoStateParentHandler", "State Next Handler", 0x6B, nullptr, nullptr, 0x80, true},
    {0xD6, "gcDoSwitch", "Switch", 0x6B, nullptr, nullptr, 0x2, true},
    {0xD7, "gcDoSwitchCase", "Switch Case", 0x6B, nullptr, nullptr, 0x2, true},
    {0x971FC82D, "gcDoSystemUI", "System UI", 0x6B, nullptr, nullptr, 0x0, true},
    {0x21A, "gcDoTableQuery", "Table Query", 0x6B, nullptr, nullptr, 0x0, true},
    {0xDF, "gcDoTimerActivate", "Timer Activate", 0x6B, nullptr, nullptr, 0x0, true},
    {0xFB, "gcDoTriggerActivate", "Trigger Activate", 0x6B, nullptr, nullptr, 0x0, true},
    {0x174, "gcDoUIEditBoxOp", "UI EditBox Op", 0x6B, nullptr, nullptr, 0x0, true},
    {0x161, "gcDoUIFade", "UI Fade", 0x6B, nullptr, nullptr, 0x0, true},
    {0xC9895DEF, "gcDoUIHideDialog", "UI Hide Dialog", 0x6B, nullptr, nullptr, 0x0, true},
    {0x1DE, "gcDoUIListBoxOp", "UI List Box Op", 0x6B, nullptr, nullptr, 0x0, true},
    {0x204, "gcDoUIPlayAnimation", "UI PlayAnimation", 0x6B, nullptr, nullptr, 0x0, true},
    {0x202, "gcDoUISendMessage", "UI Send Message", 0x6B, nullptr, nullptr, 0x0, true},
    {0xEC, "gcDoUISetFont", "UI Set Font", 0x6B, nullptr, nullptr, 0x0, true},
    {0x16F, "gcDoUISetSprite", "UI Set Sprite", 0x6B, nullptr, nullptr, 0x0, true},
    {0xFD, "gcDoUISetText", "UI Set Text", 0x6B, nullptr, nullptr, 0x0, true},
    {0x1FA, "gcDoUISetTextColor", "UI Set Text Color", 0x6B, nullptr, nullptr, 0x0, true},
    {0x150, "gcDoUISetTextSprite", "UI Set Text Sprite", 0x6B, nullptr, nullptr, 0x0, true},
    {0x8A, "gcDoUIShowDialog", "UI Show Dialog", 0x6B, nullptr, nullptr, 0x0, true},
    {0x1D2, "gcDoUIWidgetForEach", "UI For Each Widget in Group", 0x6B, nullptr, nullptr, 0x0, true},
    {0x288, "gcDoUserOp", "User Operation", 0x6B, nullptr, nullptr, 0x0, true},
    {0xA9, "gcDoViewportSetConfig", "Viewport Set Config", 0x6B, nullptr, nullptr, 0x0, true},
    {0x1D1, "gcDoWhile", "While", 0x6B, nullptr, nullptr, 0x2, true},
};
// Dividing the array's bytes by one row's bytes lets the count follow the table as rows come and
// go. This works only on the array itself; on a pointer to its first row the division would give a
// wrong number.
const size_t kActionTypeRowCount = sizeof kActionTypeRows / sizeof kActionTypeRows[0];

// Every action type is built.
const char* const kPendingActionTypes[] = {nullptr};
// Kept by hand, not by sizeof: C++ allows no array of zero length, so the list holds one nullptr
// as a filler, and sizeof would count that as 1 pending name. Whoever puts a real name in the list
// must raise this number too.
const size_t kPendingActionTypeCount = 0;

// Works from the root down: first the size of the table, then the three classes that the rows
// descend from, then the rows themselves. A wrong base is thus reported by its own check, ahead of
// the rows that depend on it.
TEST(ActionTypes, EveryActionTypeIsRegisteredAtStartUpOrPending)
{
    // States the table's size a second time, independently of the sizeof division, so a row lost
    // or added by mistake shows up. A deliberate change to the table has to change this number as
    // well. Being an ASSERT, it ends the test before any lookup.
    ASSERT_EQ(kActionTypeRowCount, 108u);
    // The chain above the table, root first, where parent 0 means there is none. For example,
    // gcDoEntityFindAttached climbs 0x159, 0x157, 0x6B, 0x6A, 0x1. These three are not part of the
    // 108 rows, and like the two base rows in the table they carry false in the last field.
    const ExpectedType bases[] = {
        {0x1, "cBase", "Base", 0, nullptr, nullptr, 0, false},
        {0x6A, "gcExpression", "Expression", 1, nullptr, nullptr, 0, false},
        {0x6B, "gcAction", "Action", 0x6A, nullptr, nullptr, 0, false},
    };
    // No pending list goes with the bases: they must be registered however many actions are still
    // to be built.
    ExpectTypesRegistered(bases);
    // With a pending count of 0 no row is excused, so all 108 have to be found.
    ExpectTypesRegisteredExcept(kActionTypeRows, kActionTypeRowCount, kPendingActionTypes,
                                kPendingActionTypeCount);
}

// The EXPECT_EQ checks on records compare addresses, so two records with equal contents would
// still fail. The ids are written out as numbers to tie each class to its row in the table.
TEST(ActionTypes, TypeRecordsAreTheSameBeforeAndAfterStartUpAndOnEveryCall)
{
    // Type() registers on first use; start-up already did, so every call
    // and every object answers the record the registry holds.
    EXPECT_EQ(gcDoComment::Type(), cType::GetTypeFromId(0x71));
    // Would fail if Type() made a fresh record on each call instead of keeping the first.
    EXPECT_EQ(gcDoComment::Type(), gcDoComment::Type());
    // A second class with its own id shows that the lookup tells ids apart and does not answer
    // with one fixed record.
    EXPECT_EQ(gcDoConsoleOp::Type(), cType::GetTypeFromId(0x1DF));
    // The parent class has a record of its own too, although its row ends in false.
    EXPECT_EQ(gcAction::Type(), cType::GetTypeFromId(0x6B));
    // Asks an object instead of the class. The temporary is gone after this statement, but the
    // record it names belongs to the class and stays.
    EXPECT_EQ(gcDoComment().GetType(), gcDoComment::Type());
    // Registering an id again hands back the first record, unchanged.
    EXPECT_EQ(cType::InitializeType("other", "Other", 0x71, nullptr, nullptr, nullptr, nullptr, 0x80),
              gcDoComment::Type());
    // Has to come after the repeated registration above: the same address would also come back if
    // the record had been overwritten in place with "other". STREQ compares the characters, where
    // EXPECT_EQ would compare the pointers.
    EXPECT_STREQ(gcDoComment::Type()->GetClassName(), "gcDoComment");
    // The repeated registration passed 0x80, so 0 here shows that its flags neither replaced the
    // first ones nor were merged into them (0 | 0x80 would give 0x80).
    EXPECT_EQ(gcDoComment::Type()->GetFlags(), 0u);
}

// Uniqueness is checked on the tables and not through the registry, because registering a taken id
// quietly returns the first record: two classes sharing an id would end up with one record and no
// error.
TEST(ActionTypes, ScriptTypeIdsAreUniqueAndThePendingOnesFitTheRegistry)
{
    // Runs over both tables as if they were one, action rows first and value rows after them, so a
    // clash between an action and a value type is found as well.
    for (size_t i = 0; i < kActionTypeRowCount + kValueTypeRowCount; ++i)
    {
        // Index 107 is the last action row; index 108 becomes 108 - 108 = 0, the first value row.
        const ExpectedType& a = i < kActionTypeRowCount ? kActionTypeRows[i] : kValueTypeRows[i - kActionTypeRowCount];
        // Starting at i + 1 compares each pair once and no row with itself. The 108 action rows
        // alone make 108 * 107 / 2 = 5778 pairs; for the last row of all, the loop does not run.
        for (size_t k = i + 1; k < kActionTypeRowCount + kValueTypeRowCount; ++k)
        {
            // Splits k the same way but on its own, since i may still be in the action table when
            // k has reached the value table.
            const ExpectedType& b = k < kActionTypeRowCount ? kActionTypeRows[k] : kValueTypeRows[k - kActionTypeRowCount];
            // EXPECT lets the loops go on, so one run names every clashing pair. Only ids are
            // compared, not class names.
            EXPECT_NE(a.id, b.id) << a.className << " and " << b.className;
        }
    }
    // The script types still to come must find room too.
    const size_t pending = kPendingActionTypeCount + kPendingValueTypeCount;
    // The registered count covers more than the two tables, the base classes among them. The
    // comparison is strict, so at least one place must stay free: with a limit of 512, a sum of
    // 511 would pass and 512 would fail. The casts bring both sides to size_t, the type of the
    // pending count.
    EXPECT_LT(static_cast<size_t>(cType::GetTypeCount()) + pending, static_cast<size_t>(cType::kMaxTypes))
        << cType::GetTypeCount() << " registered, " << pending << " script types pending";
}
