// Every script value type as the object files name it (see
// ActionTypesTest.cpp for the rule), and what each value class owns.
#include "core/cType.h"
#include "game/script/gcLValue.h"
#include "game/script/gcNodeFrame.h"
#include "game/value/gcValConsoleInfo.h"
#include "tests/game/ScriptTypeRows.h"
#include "tests/support/TypeTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// The first column is the id that the tests pass to GetTypeFromId, and the second is the class
// name that kOwnedMembers is matched against. The fourth ties a row to its parent's id: 0x6C is
// the gcValue row and 0x6D the gcLValue row, so gcValNumber sits directly under gcValue while
// gcValVariable sits under gcLValue. Class names must stay unique, because the ownership test
// finds a row by that text alone.
const ExpectedType kValueTypeRows[] = {
    {0x6C, "gcValue", "Value", 0x6A, nullptr, nullptr, 0x80, false},
    {0x6D, "gcLValue", "L-Value", 0x6C, nullptr, nullptr, 0x80, false},
    {0x6F, "gcValBinaryOp", "Binary Op", 0x6C, nullptr, nullptr, 0x2, true},
    {0xD8, "gcValBipedControllerVariable", "Entity Biped Controller Variable", 0x6D, nullptr, nullptr, 0x80, true},
    {0xCA, "gcValCameraFollowEntity3rdVariable", "Camera FollowEntity3rd Variable (Old)", 0x6D, nullptr, nullptr, 0x80, true},
    {0x253, "gcValCameraVariable", "Camera Variable", 0x6D, nullptr, nullptr, 0x80, true},
    {0x1C7, "gcValCameraIsValid", "Camera Is Valid", 0x6C, nullptr, nullptr, 0x80, true},
    {0xCF, "gcValCameraValue", "Camera Value (Old)", 0x6C, nullptr, nullptr, 0x80, true},
    {0x1DD, "gcValCinematicInfo", "Cinematic Info", 0x6C, nullptr, nullptr, 0x80, true},
    {0x1E0, "gcValConsoleInfo", "Console Info", 0x6C, nullptr, nullptr, 0x80, true},
    {0x9E, "gcValConstant", "Constant", 0x6C, nullptr, nullptr, 0x80, true},
    {0x89, "gcValControllerState", "Controller State", 0x6C, nullptr, nullptr, 0x80, true},
    {0x20B, "gcValDriveStatus", "Drive Status", 0x6C, nullptr, nullptr, 0x80, true},
    {0xD4, "gcValEntityConstant", "Entity Template Constant", 0x6C, nullptr, nullptr, 0x80, true},
    {0xCB, "gcValEntityControllerVariable", "Entity Controller Variable", 0x6D, nullptr, nullptr, 0x80, true},
    {0xF0, "gcValEntityDirection", "Entity Direction", 0x6C, nullptr, nullptr, 0x80, true},
    {0xE5, "gcValEntityDistance", "Entity Distance To", 0x6C, nullptr, nullptr, 0x80, true},
    {0xD5, "gcValEntityHasConstants", "Entity Template Has Constants", 0x6C, nullptr, nullptr, 0x80, true},
    {0x112, "gcValEntityHasTimeSince", "Entity Has Time Since Set", 0x6C, nullptr, nullptr, 0x80, true},
    {0xB3D85521, "gcValEntityHasTimer", "Entity Has Timer Set", 0x6C, nullptr, nullptr, 0x80, true},
    {0xD3, "gcValEntityHasVariables", "Entity Has Variables", 0x6C, nullptr, nullptr, 0x80, true},
    {0x158, "gcValEntityIsActive", "Entity Is Active", 0x6C, nullptr, nullptr, 0x80, true},
    {0x24E, "gcValEntityIsInFluid", "Entity Is In Fluid", 0x6C, nullptr, nullptr, 0x80, true},
    {0x19F, "gcValEntityIsLocallyControlled", "Entity Is Locally Controlled", 0x6C, nullptr, nullptr, 0x80, true},
    {0xE4, "gcValEntityIsValid", "Entity Is Valid", 0x6C, nullptr, nullptr, 0x80, true},
    {0x10F, "gcValLookAtControllerVariable", "Entity LookAt Controller Variable", 0x6D, nullptr, nullptr, 0x80, true},
    {0x4E2FFFCE, "gcValEntityNetClientId", "Entity Net Client Id", 0x6D, nullptr, nullptr, 0x80, true},
    {0x207, "gcValEntityPartialControllerVariable", "Entity Partial Body Controller Variable", 0x6D, nullptr, nullptr, 0x80, true},
    {0xA4, "gcValEntityPathDirection", "Entity Path Direction", 0x6C, nullptr, nullptr, 0x80, true},
    {0xE3, "gcValPathDistance", "Path Distance", 0x6C, nullptr, nullptr, 0x80, true},
    {0x16C, "gcValEntityScreenValue", "Entity Screen Value", 0x6C, nullptr, nullptr, 0x80, true},
    {0x110, "gcValEntityTimeSince", "Entity TimeSince", 0x6D, nullptr, nullptr, 0x80, true},
    {0xBA326811, "gcValEntityTimer", "Entity Timer", 0x6D, nullptr, nullptr, 0x80, true},
    {0xD2, "gcValEntityVariable", "Entity Variable", 0x6D, nullptr, nullptr, 0x80, true},
    {0x137, "gcValEntityVelocity", "Entity Velocity", 0x6C, nullptr, nullptr, 0x80, true},
    {0x155, "gcValEnumerationEntry", "Enumeration Entry", 0x6C, nullptr, nullptr, 0x80, true},
    {0xA344, "gcValEvaluateGraph", "Evaluate Graph", 0x6C, nullptr, nullptr, 0x80, true},
    {0x9F, "gcValEventVar", "Event Variable", 0x6D, nullptr, nullptr, 0x80, true},
    {0x166, "gcValExternalVariable", "External Variable", 0x6D, nullptr, nullptr, 0x80, true},
    {0x1B4, "gcValGameSetting", "Game Setting", 0x6D, nullptr, nullptr, 0x80, true},
    {0x1C8, "gcValHasPartialController", "Entity Has Partial Controller", 0x6C, nullptr, nullptr, 0x80, true},
    {0x1FE, "gcValHeadset", "Headset", 0x6D, nullptr, nullptr, 0x80, true},
    {0x20D, "gcValKeyboardState", "Keyboard State", 0x6C, nullptr, nullptr, 0x80, true},
    {0xA4BBA5D5, "gcValLobbyInfo", "Lobby Info", 0x6C, nullptr, nullptr, 0x80, true},
    {0x190, "gcValMapLoading", "Loading", 0x6C, nullptr, nullptr, 0x80, true},
    {0x1C1, "gcValMemCardStatus", "Mem Card Status", 0x6C, nullptr, nullptr, 0x80, true},
    {0x20E, "gcValMouseState", "Mouse State", 0x6C, nullptr, nullptr, 0x80, true},
    {0x14A, "gcValNetworkState", "Network State", 0x6C, nullptr, nullptr, 0x80, true},
    {0xA051D7D2, "gcValNetworkUserInfo", "Network User Info", 0x6C, nullptr, nullptr, 0x80, true},
    {0x72, "gcValNumber", "Number", 0x6C, nullptr, nullptr, 0x80, true},
    {0x9C7C1E96, "gcValNumberArray", "Number Array", 0x6C, nullptr, nullptr, 0x80, true},
    {0x141, "gcValObjectCompare", "Object Compare", 0x6C, nullptr, nullptr, 0x80, true},
    {0x133, "gcValObjectHasCategory", "Object Has Category", 0x6C, nullptr, nullptr, 0x80, true},
    {0x140, "gcValObjectHasRelation", "Object Has Relation", 0x6C, nullptr, nullptr, 0x80, true},
    {0x1BC, "gcValObjectIsValid", "Object Is Valid", 0x6C, nullptr, nullptr, 0x80, true},
    {0x2C5, "gcValPlannerInfo", "Planner Info", 0x6C, nullptr, nullptr, 0x80, true},
    {0x208, "gcValPointValue", "Point Value", 0x6C, nullptr, nullptr, 0x80, true},
    {0x11A, "gcValRandomNumber", "Random Number", 0x6C, nullptr, nullptr, 0x80, true},
    {0x1A1, "gcValRigidBodyControllerVariable", "Entity Rigid Body Controller Variable", 0x6D, nullptr, nullptr, 0x80, true},
    {0x1B6, "gcValSaveGame", "Save Game Info", 0x6C, nullptr, nullptr, 0x80, true},
    {0xDDE6C00C, "gcValScoreboardInfo", "Scoreboard Info", 0x6C, nullptr, nullptr, 0x80, true},
    {0xE8C0DECF, "gcValScoreboardStatus", "Scoreboard Status", 0x6C, nullptr, nullptr, 0x80, true},
    {0x547A35F6, "gcValSessionInfo", "Session Info", 0x6C, nullptr, nullptr, 0x80, true},
    {0x117, "gcValStateTimer", "State Timer", 0x6D, nullptr, nullptr, 0x80, true},
    {0x1EC, "gcValStringCompare", "String Compare", 0x6C, nullptr, nullptr, 0x80, true},
    {0x20F, "gcValStringIndex", "String Index", 0x6C, nullptr, nullptr, 0x80, true},
    {0xD0, "gcValSwitchCaseRange", "Case Range", 0x6C, nullptr, nullptr, 0x2, true},
    {0x218, "gcValTableEntry", "Table Entry", 0x6D, nullptr, nullptr, 0x80, true},
    {0x248, "gcValTableInfo", "Table Info", 0x6C, nullptr, nullptr, 0x80, true},
    {0x98DF14D4, "gcValTriggerVariable", "Trigger Variable", 0x6D, nullptr, nullptr, 0x80, true},
    {0x70, "gcValTrinaryOp", "Trinary Op", 0x6C, nullptr, nullptr, 0x2, true},
    {0x90, "gcValUIChecked", "UI Checked", 0x6D, nullptr, nullptr, 0x80, true},
    {0x93, "gcValUIEnabled", "UI Enabled", 0x6D, nullptr, nullptr, 0x80, true},
    {0x22AFBA7E, "gcValUIFocus", "UI Focus", 0x6D, nullptr, nullptr, 0x80, true},
    {0x1F1, "gcValUIListBoxInfo", "UI List Box Info", 0x6C, nullptr, nullptr, 0x80, true},
    {0x50C2D799, "gcValUIMouseOver", "UI MouseOver", 0x6C, nullptr, nullptr, 0x80, true},
    {0x95, "gcValUIOpacity", "UI Opacity", 0x6D, nullptr, nullptr, 0x80, true},
    {0x91, "gcValUIPosition", "UI Position", 0x6D, nullptr, nullptr, 0x80, true},
    {0x2DF, "gcValUIProperty", "UI Property", 0x6D, nullptr, nullptr, 0x80, true},
    {0xE180F55C, "gcValUIRotation", "UI Rotation", 0x6D, nullptr, nullptr, 0x80, true},
    {0x64CAFE43, "gcValUIScale", "UI Scale", 0x6D, nullptr, nullptr, 0x80, true},
    {0x92, "gcValUISize", "UI Size", 0x6D, nullptr, nullptr, 0x80, true},
    {0x97, "gcValUITextInfo", "UI Text Info", 0x6D, nullptr, nullptr, 0x80, true},
    {0x46AA2537, "gcValUITimeSince", "UI TimeSince", 0x6D, nullptr, nullptr, 0x80, true},
    {0xE9C06558, "gcValUITimer", "UI Timer", 0x6D, nullptr, nullptr, 0x80, true},
    {0x98, "gcValUIVar", "UI Variable", 0x6D, nullptr, nullptr, 0x80, true},
    {0x94, "gcValUIVisible", "UI Visible", 0x6D, nullptr, nullptr, 0x80, true},
    {0x6E, "gcValUnaryOp", "Unary Op", 0x6C, nullptr, nullptr, 0x2, true},
    {0x289, "gcValUserStatus", "User Status", 0x6C, nullptr, nullptr, 0x80, true},
    {0x9D, "gcValVariable", "Variable", 0x6D, nullptr, nullptr, 0x80, true},
    {0x19641E7F, "gcValVehicleControllerVariable", "Entity Vehicle Controller Variable", 0x6D, nullptr, nullptr, 0x80, true},
    {0xDB, "gcValProjectileControllerVariable", "Entity Projectile Controller Variable", 0x6D, nullptr, nullptr, 0x80, true},
    {0xB54B170E, "gcValEntityMeshState", "Entity Mesh State", 0x6D, nullptr, nullptr, 0x80, true},
};
// Derived from the array, so it follows each row added or removed. The literal in the first test
// does not, and has to be changed by hand along with the table.
const size_t kValueTypeRowCount = sizeof kValueTypeRows / sizeof kValueTypeRows[0];

// Every value type is built: the list holds no name (its one slot only
// keeps the array well-formed).
const char* const kPendingValueTypes[] = {nullptr};
// Written out because sizeof would give 1 for the placeholder slot. To list a pending type, put
// its name in place of the nullptr and raise this to 1; with the count at 0 the slot is not part
// of the list.
const size_t kPendingValueTypeCount = 0;

namespace
{
// The owned members of each value class in declaration order: V a value
// holder, O an owned polymorphic word, R an embedded reference, A an owned
// array.
struct Owned
{
    // The key into kValueTypeRows, compared as text, so it must be spelled exactly as it is there.
    const char* className;
    // One letter per owned member, and the order counts: "VR" for gcValGameSetting and "RV" for
    // gcValTableInfo describe different layouts. Plain members such as numbers or flags have no
    // letter and are not mentioned.
    const char* members;
};
// There are 91 rows for the 93 types: gcValue and gcLValue, the two bases, have none. The
// ownership test walks this table and not the type table, so a new value class has its members
// checked only once a row is added here. Reordering, adding or removing an owned member in a class
// means editing its string too.
const Owned kOwnedMembers[] = {
    {"gcValBinaryOp", "OO"},
    {"gcValBipedControllerVariable", "R"},
    {"gcValCameraFollowEntity3rdVariable", ""},
    {"gcValCameraVariable", "R"},
    {"gcValCameraIsValid", "R"},
    {"gcValCameraValue", ""},
    {"gcValCinematicInfo", "VV"},
    {"gcValConsoleInfo", "VOV"},
    {"gcValConstant", ""},
    {"gcValControllerState", "RV"},
    {"gcValDriveStatus", ""},
    {"gcValEntityConstant", "RR"},
    {"gcValEntityControllerVariable", "R"},
    {"gcValEntityDirection", "RRVVVRVVRV"},
    {"gcValEntityDistance", "RRRVVR"},
    {"gcValEntityHasConstants", "R"},
    {"gcValEntityHasTimeSince", "RR"},
    {"gcValEntityHasTimer", "RR"},
    {"gcValEntityHasVariables", "R"},
    {"gcValEntityIsActive", "R"},
    {"gcValEntityIsInFluid", "R"},
    {"gcValEntityIsLocallyControlled", "R"},
    {"gcValEntityIsValid", "RR"},
    {"gcValLookAtControllerVariable", "RR"},
    {"gcValEntityNetClientId", "R"},
    {"gcValEntityPartialControllerVariable", "RR"},
    {"gcValEntityPathDirection", "RV"},
    {"gcValPathDistance", "RVVRV"},
    {"gcValEntityScreenValue", "RRVVV"},
    {"gcValEntityTimeSince", "RR"},
    {"gcValEntityTimer", "RR"},
    {"gcValEntityVariable", "RR"},
    {"gcValEntityVelocity", "R"},
    {"gcValEnumerationEntry", "R"},
    {"gcValEvaluateGraph", "RV"},
    {"gcValEventVar", ""},
    {"gcValExternalVariable", ""},
    {"gcValGameSetting", "VR"},
    {"gcValHasPartialController", "RR"},
    {"gcValHeadset", "VVV"},
    {"gcValKeyboardState", ""},
    {"gcValLobbyInfo", ""},
    {"gcValMapLoading", ""},
    {"gcValMemCardStatus", ""},
    {"gcValMouseState", ""},
    {"gcValNetworkState", "V"},
    {"gcValNetworkUserInfo", "VV"},
    {"gcValNumber", ""},
    {"gcValNumberArray", "VA"},
    {"gcValObjectCompare", "OO"},
    {"gcValObjectHasCategory", "OR"},
    {"gcValObjectHasRelation", "OR"},
    {"gcValObjectIsValid", "O"},
    {"gcValPlannerInfo", "R"},
    {"gcValPointValue", "R"},
    {"gcValRandomNumber", "VV"},
    {"gcValRigidBodyControllerVariable", "RV"},
    {"gcValSaveGame", "VVV"},
    {"gcValScoreboardInfo", "RV"},
    {"gcValScoreboardStatus", ""},
    {"gcValSessionInfo", "V"},
    {"gcValStateTimer", ""},
    {"gcValStringCompare", "OO"},
    {"gcValStringIndex", "R"},
    {"gcValSwitchCaseRange", "OO"},
    {"gcValTableEntry", "RVV"},
    {"gcValTableInfo", "RV"},
    {"gcValTriggerVariable", "R"},
    {"gcValTrinaryOp", "OOO"},
    {"gcValUIChecked", "R"},
    {"gcValUIEnabled", "R"},
    {"gcValUIFocus", "R"},
    {"gcValUIListBoxInfo", "RV"},
    {"gcValUIMouseOver", "R"},
    {"gcValUIOpacity", "R"},
    {"gcValUIPosition", "R"},
    {"gcValUIProperty", "RR"},
    {"gcValUIRotation", "R"},
    {"gcValUIScale", "R"},
    {"gcValUISize", "R"},
    {"gcValUITextInfo", "RV"},
    {"gcValUITimeSince", "RR"},
    {"gcValUITimer", "RR"},
    {"gcValUIVar", "RR"},
    {"gcValUIVisible", "R"},
    {"gcValUnaryOp", "O"},
    {"gcValUserStatus", "V"},
    {"gcValVariable", ""},
    {"gcValVehicleControllerVariable", "RV"},
    {"gcValProjectileControllerVariable", "R"},
    {"gcValEntityMeshState", "R"},
};

// Turns a member kind from a class's node description into the letter used in kOwnedMembers. Zero
// means the kind is not counted as owned, and the caller relies on that to leave the member out.
char Letter(gcNodeMemberKind kind)
{
    switch (kind)
    {
    case gcNodeMemberKind::kValue:
        return 'V';
    case gcNodeMemberKind::kOwned:
        return 'O';
    case gcNodeMemberKind::kReference:
        return 'R';
    case gcNodeMemberKind::kArray:
        return 'A';
    // No row above uses L, E or T. They are still mapped so that a value class which gains a list,
    // an event or a text produces an extra letter and fails the comparison, instead of the new
    // member going unnoticed.
    case gcNodeMemberKind::kList:
        return 'L';
    case gcNodeMemberKind::kEvent:
        return 'E';
    case gcNodeMemberKind::kText:
        return 'T';
    // Every other kind falls through to zero and drops out of the string. A new owning kind
    // therefore needs its own case here, or its members would stay invisible to the ownership
    // test.
    default:
        return 0;
    }
}
} // namespace

TEST(ValueTypes, EveryValueTypeIsRegisteredAtStartUpOrPending)
{
    // A fixed number on purpose apart from the sizeof count: a row lost or added by accident
    // changes kValueTypeRowCount and stops the test here, before the rows are compared.
    ASSERT_EQ(kValueTypeRowCount, 93u);
    ExpectTypesRegisteredExcept(kValueTypeRows, kValueTypeRowCount, kPendingValueTypes, kPendingValueTypeCount);
    // Compares addresses, so the class's own Type() and the lookup by id must yield the very same
    // cType object, not merely two with equal contents. 0x1E0 is the id in the gcValConsoleInfo
    // row.
    EXPECT_EQ(gcValConsoleInfo::Type(), cType::GetTypeFromId(0x1E0));
    // Checks the link between the two bases directly on the type objects, matching the 0x6C in the
    // fourth column of the gcLValue row.
    EXPECT_EQ(gcLValue::Type()->GetParent(), gcValue::Type());
}

// For each row it goes from class name to id, from id to registered type, builds a real instance,
// and spells out the owned members that the instance's frame describes. The result must equal the
// row's string letter for letter.
TEST(ValueTypes, EachBuiltValueClassOwnsWhatItsRowSays)
{
    // Declared outside the loop so that it outlives every node built from it. Each node is deleted
    // at the end of its own pass, before the next one is made.
    cDynamicMemPool pool{"value ownership", 64 * 1024, 0};
    for (const Owned& row : kOwnedMembers)
    {
        const ExpectedType* type = nullptr;
        // A plain search by text, since the two tables hold separate string literals whose
        // addresses need not match. It does not stop at the first hit, so with duplicate names the
        // last row would be used.
        for (const ExpectedType& t : kValueTypeRows)
            if (std::strcmp(t.className, row.className) == 0)
                type = &t;
        // A name that appears in kOwnedMembers but not in the type table, through a typing slip or
        // a removed row, ends the test here. It must not be confused with a pending type, which
        // has a table row but no registered type.
        ASSERT_NE(type, nullptr) << row.className;
        const cType* registered = cType::GetTypeFromId(type->id);
        // Passed over without a failure, because this test judges only classes that can be built.
        // Whether a type ought to be registered is left to the first test.
        if (!registered)
            continue; // pending
        cBase* node = registered->New(&pool, nullptr);
        ASSERT_NE(node, nullptr) << row.className;
        // The cast is unchecked, so a class may have a row in kOwnedMembers only if it derives
        // from gcExpression. The frame is then asked of the instance itself, which is why a node
        // has to be built at all.
        const gcNodeDescription* frame = static_cast<gcExpression*>(node)->GetFrame();
        ASSERT_NE(frame, nullptr) << row.className << " is not described on the node frame";
        std::string owned;
        // Members are visited in frame order, which is what makes the string order meaningful. The
        // kinds kValue, kOwned, kValue build "V", "VO", then "VOV", the row of gcValConsoleInfo. A
        // member of an uncounted kind between them returns zero, fails the condition and leaves
        // the string as it was.
        for (int i = 0; i < frame->count; ++i)
            if (const char letter = Letter(frame->members[i].kind))
                owned += letter;
        // An EXPECT, so one class with a wrong layout is reported by name, its node is still
        // deleted, and the remaining rows are checked in the same run.
        EXPECT_EQ(owned, row.members) << row.className;
        delete node;
    }
}
