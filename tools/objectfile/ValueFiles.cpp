/*
 * Serialises value nodes of an expression tree to an object file. The functions ending in Node
 * choose a type id, a class version and whether the value is settable, then give the shared Node
 * function a callback that writes the class's own fields; Node surrounds those with the type id, a
 * class block and the nested base blocks. Children arrive as Body callbacks that write straight to
 * the same writer, so a tree goes out in one pass, parent before child. The only state carried
 * between steps is the writer's, which makes the order of calls, the field widths and the version
 * tests the format itself.
 */
#include "tools/objectfile/ValueFiles.h"

namespace ValueWriter
{
namespace
{
// These ids go to Node as the type id, the first thing written for a value. A reader has only that
// number to tell which layout follows, so changing one changes what existing data means.
constexpr uint32_t kBinaryOpId = 0x6F;
constexpr uint32_t kCaseRangeId = 0xD0;
constexpr uint32_t kConsoleInfoId = 0x1E0;
constexpr uint32_t kControllerStateId = 0x89;
constexpr uint32_t kEnumerationEntryId = 0x155;
constexpr uint32_t kEvaluateGraphId = 0xA344;
constexpr uint32_t kEventVarId = 0x9F;
constexpr uint32_t kExternalVariableId = 0x166;
constexpr uint32_t kGameSettingId = 0x1B4;
constexpr uint32_t kKeyboardStateId = 0x20D;
constexpr uint32_t kMapLoadingId = 0x190;
constexpr uint32_t kMemCardStatusId = 0x1C1;
constexpr uint32_t kNetworkStateId = 0x14A;
constexpr uint32_t kNetworkUserInfoId = 0xA051D7D2;
constexpr uint32_t kSessionInfoId = 0x547A35F6;
constexpr uint32_t kLobbyInfoId = 0xA4BBA5D5;
constexpr uint32_t kScoreboardStatusId = 0xE8C0DECF;
constexpr uint32_t kScoreboardInfoId = 0xDDE6C00C;
constexpr uint32_t kHeadsetId = 0x1FE;
constexpr uint32_t kEntityNetClientIdId = 0x4E2FFFCE;
constexpr uint32_t kMouseStateId = 0x20E;
constexpr uint32_t kNumberArrayId = 0x9C7C1E96;
constexpr uint32_t kNumberId = 0x72;
constexpr uint32_t kPointValueId = 0x208;
constexpr uint32_t kRandomNumberId = 0x11A;
constexpr uint32_t kSaveGameId = 0x1B6;
constexpr uint32_t kStateTimerId = 0x117;
constexpr uint32_t kStringCompareId = 0x1EC;
constexpr uint32_t kStringIndexId = 0x20F;
constexpr uint32_t kTableEntryId = 0x218;
constexpr uint32_t kTableInfoId = 0x248;
constexpr uint32_t kTriggerVariableId = 0x98DF14D4;
constexpr uint32_t kTrinaryOpId = 0x70;
constexpr uint32_t kUnaryOpId = 0x6E;
constexpr uint32_t kUserStatusId = 0x289;
constexpr uint32_t kVariableId = 0x9D;
constexpr uint32_t kUICheckedId = 0x90;
constexpr uint32_t kUIPositionId = 0x91;
constexpr uint32_t kUISizeId = 0x92;
constexpr uint32_t kUIEnabledId = 0x93;
constexpr uint32_t kUIVisibleId = 0x94;
constexpr uint32_t kUIOpacityId = 0x95;
constexpr uint32_t kUIFocusId = 0x22AFBA7E;
constexpr uint32_t kUIMouseOverId = 0x50C2D799;
constexpr uint32_t kUIScaleId = 0x64CAFE43;
constexpr uint32_t kUIRotationId = 0xE180F55C;

// Writes an optional part with no substitute: an empty body adds nothing to the stream, not even a
// marker. Use it where the body supplies the whole field; where an absent child still has to be
// recorded, Operand is the right helper.
void Write(ObjectFileWriter& w, const Body& body)
{
    if (body)
        body(w);
}
} // namespace

// Writes the base-class part of a value as nested blocks, outermost first. With settable true the
// result is lvalue block { value block { expression block { } } }; with false the lvalue layer is
// left out and lvalueVersion is ignored.
void Base(ObjectFileWriter& w, bool settable, uint32_t valueVersion, uint32_t lvalueVersion,
          uint32_t expressionVersion)
{
    // This test and the one at the end must stay paired, since each BeginBlock needs its own
    // EndBlock. A mismatch would leave the class block opened by Node closed at the wrong depth.
    if (settable)
        w.BeginBlock(lvalueVersion);
    w.BeginBlock(valueVersion);
    // The expression block carries a version but no content, so it is closed at once, before the
    // value block that contains it.
    w.BeginBlock(expressionVersion).EndBlock();
    w.EndBlock();
    if (settable)
        w.EndBlock();
}

// Common frame for the values in this namespace: type id, class block opened, base blocks, the
// class's own fields, class block closed. The callback runs before Node returns, which is why
// callers can pass lambdas that capture their parameters by reference; storing it for later would
// leave those references dangling.
void Node(ObjectFileWriter& w, uint32_t typeId, uint32_t classVersion, bool settable, const Body& fields,
          uint32_t valueVersion, uint32_t lvalueVersion, uint32_t expressionVersion)
{
    w.TypeId(typeId).BeginBlock(classVersion);
    // The base blocks come before the fields and inside the class block. Swapping the two steps
    // would change the layout of every value written through here.
    Base(w, settable, valueVersion, lvalueVersion, expressionVersion);
    // An empty callback is allowed and gives a class block that holds just the base blocks, as
    // StateTimerNode relies on.
    if (fields)
        fields(w);
    w.EndBlock();
}

// Writes a child that must leave a trace even when absent: an empty entry is replaced by what
// ActionWriter::None writes. This differs from Write, where an empty body leaves no bytes, so
// exchanging the two helpers changes the stream for missing children.
void Operand(ObjectFileWriter& w, const Body& entry)
{
    if (entry)
        entry(w);
    else
        ActionWriter::None(w);
}

// The fields grow with the version. Version 1 writes the selector alone, versions 2 and 3 add
// second, valueA and operand, and version 4 or later adds valueB at the end.
void ConsoleInfoNode(ObjectFileWriter& w, const ConsoleInfo& v)
{
    Node(w, kConsoleInfoId, v.version, false, [&](ObjectFileWriter& out) {
        out.U32(v.selector);
        if (v.version >= 2)
        {
            // These three belong together from version 2 on. The operand goes through Operand, so
            // an empty one still writes a None entry between valueA and whatever follows.
            out.U32(v.second);
            ActionWriter::ValueHolder(out, v.valueA);
            Operand(out, v.operand);
        }
        if (v.version >= 4)
            ActionWriter::ValueHolder(out, v.valueB);
    });
}

void UserStatusNode(ObjectFileWriter& w, int32_t status, const Body& user, uint32_t version)
{
    Node(w, kUserStatusId, version, false, [&](ObjectFileWriter& out) {
        // The cast keeps the bit pattern, so a negative status survives as its two's complement
        // word: -1 is written as 0xFFFFFFFF. The same holds for the other signed values cast this
        // way below.
        out.U32(static_cast<uint32_t>(status));
        ActionWriter::ValueHolder(out, user);
    });
}

// Settable, so the base part has the extra lvalue block. The entry is written through Write and
// disappears completely when empty, which puts the setting word directly before whatever ends the
// block.
void GameSettingNode(ObjectFileWriter& w, const Body& profile, int32_t setting, const Body& entry, uint32_t version)
{
    Node(w, kGameSettingId, version, true, [&](ObjectFileWriter& out) {
        ActionWriter::ValueHolder(out, profile);
        out.U32(static_cast<uint32_t>(setting));
        Write(out, entry);
        // The extra word belongs to version 3 exactly, not to version 3 and later. Turning the
        // test into a range would add four bytes to versions whose layout has no such word.
        if (version == 3)
            out.U32(0xDEADBEEFu);
    });
}

void MapLoadingNode(ObjectFileWriter& w, int32_t query, bool startMapOnly, uint32_t version)
{
    Node(w, kMapLoadingId, version, false, [&](ObjectFileWriter& out) {
        out.U32(static_cast<uint32_t>(query));
        // The conditional fixes the stored byte at 1 or 0 for the flag.
        out.U8(startMapOnly ? 1 : 0);
    });
}

// The three operands are stored by position after the mode, with nothing to tell them apart, so a,
// b and c must be passed in the order they are to be read.
void SaveGameNode(ObjectFileWriter& w, int32_t mode, const Body& a, const Body& b, const Body& c, uint32_t version)
{
    Node(w, kSaveGameId, version, false, [&](ObjectFileWriter& out) {
        out.U32(static_cast<uint32_t>(mode));
        ActionWriter::ValueHolder(out, a);
        ActionWriter::ValueHolder(out, b);
        ActionWriter::ValueHolder(out, c);
    });
}

// Trailing holds extra words that go out unchanged after the regular fields. Their number is not
// derived from the version here, so the caller has to supply the count that its chosen version
// calls for.
void NetworkStateNode(ObjectFileWriter& w, int32_t mode, const Body& client, uint32_t version,
                      std::initializer_list<uint32_t> trailing)
{
    Node(w, kNetworkStateId, version, false, [&](ObjectFileWriter& out) {
        out.U32(static_cast<uint32_t>(mode));
        // Below version 4 the client argument is ignored, even if it is set, and the trailing
        // words follow the mode directly. From version 4 the client holder comes between them.
        if (version >= 4)
            ActionWriter::ValueHolder(out, client);
        for (uint32_t word : trailing)
            out.U32(word);
    });
}

void NetworkUserInfoNode(ObjectFileWriter& w, int32_t mode, const Body& user, const Body& other, uint32_t version)
{
    Node(w, kNetworkUserInfoId, version, false, [&](ObjectFileWriter& out) {
        out.U32(static_cast<uint32_t>(mode));
        ActionWriter::ValueHolder(out, user);
        ActionWriter::ValueHolder(out, other);
    });
}

// The session operand sits between source and query rather than at the end, so the plain words are
// not contiguous. Version 1 ends after stateCode, and asyncCode is dropped without notice for it.
void SessionInfoNode(ObjectFileWriter& w, const SessionInfo& v)
{
    Node(w, kSessionInfoId, v.version, false, [&](ObjectFileWriter& out) {
        out.U32(static_cast<uint32_t>(v.source));
        ActionWriter::ValueHolder(out, v.session);
        out.U32(static_cast<uint32_t>(v.query));
        out.U32(static_cast<uint32_t>(v.stateCode));
        if (v.version >= 2)
            out.U32(static_cast<uint32_t>(v.asyncCode));
    });
}

void LobbyInfoNode(ObjectFileWriter& w, int32_t query, int32_t status, int32_t value, uint32_t version)
{
    Node(w, kLobbyInfoId, version, false, [&](ObjectFileWriter& out) {
        out.U32(static_cast<uint32_t>(query));
        out.U32(static_cast<uint32_t>(status));
        // For version 1 the value argument has no effect on the output; the block ends after query
        // and status.
        if (version >= 2)
            out.U32(static_cast<uint32_t>(value));
    });
}

void ScoreboardStatusNode(ObjectFileWriter& w, int32_t status, uint32_t version)
{
    Node(w, kScoreboardStatusId, version, false,
         [&](ObjectFileWriter& out) { out.U32(static_cast<uint32_t>(status)); });
}

// The two bodies are treated differently: the scoreboard is written bare, so an empty one leaves
// the query as the first field, while the index goes through ActionWriter::ValueHolder.
void ScoreboardInfoNode(ObjectFileWriter& w, const Body& scoreboard, int32_t query, const Body& index, uint32_t version)
{
    Node(w, kScoreboardInfoId, version, false, [&](ObjectFileWriter& out) {
        Write(out, scoreboard);
        out.U32(static_cast<uint32_t>(query));
        ActionWriter::ValueHolder(out, index);
    });
}

// Written as settable, unlike the other query-type values around it, so its base part has three
// nested blocks instead of two.
void HeadsetNode(ObjectFileWriter& w, int32_t query, const Body& a, const Body& b, const Body& c, uint32_t version)
{
    Node(w, kHeadsetId, version, true, [&](ObjectFileWriter& out) {
        out.U32(static_cast<uint32_t>(query));
        ActionWriter::ValueHolder(out, a);
        ActionWriter::ValueHolder(out, b);
        ActionWriter::ValueHolder(out, c);
    });
}

void EntityNetClientIdNode(ObjectFileWriter& w, const Body& entity, uint32_t version)
{
    Node(w, kEntityNetClientIdId, version, true, [&](ObjectFileWriter& out) { Write(out, entity); });
}

// Version 3 adds fields at both ends: source in front of state and index after the entity. Older
// versions hold only state, button and the optional entity, so a version 2 block starts with state
// where a version 3 block starts with source.
void ControllerStateNode(ObjectFileWriter& w, const ControllerState& v)
{
    Node(w, kControllerStateId, v.version, false, [&](ObjectFileWriter& out) {
        if (v.version >= 3)
            out.U32(static_cast<uint32_t>(v.source));
        out.U32(static_cast<uint32_t>(v.state));
        out.U32(static_cast<uint32_t>(v.button));
        // An empty entity adds nothing, as with Write, and the index holder then follows button
        // directly.
        if (v.entity)
            v.entity(out);
        if (v.version >= 3)
            ActionWriter::ValueHolder(out, v.index);
    });
}

namespace
{
// A value whose class block holds two 32-bit integers.
void TwoWordNode(ObjectFileWriter& w, uint32_t typeId, uint32_t version, int32_t first, int32_t second)
{
    // Shared by the keyboard, mouse and memory card values, which differ only in type id. The
    // order first, second is the stored order, so the callers decide the layout by how they pass
    // their arguments.
    Node(w, typeId, version, false, [&](ObjectFileWriter& out) {
        out.U32(static_cast<uint32_t>(first));
        out.U32(static_cast<uint32_t>(second));
    });
}
} // namespace

void KeyboardStateNode(ObjectFileWriter& w, int32_t state, int32_t key, uint32_t version)
{
    TwoWordNode(w, kKeyboardStateId, version, state, key);
}

void MouseStateNode(ObjectFileWriter& w, int32_t state, int32_t button, uint32_t version)
{
    TwoWordNode(w, kMouseStateId, version, state, button);
}

void MemCardStatusNode(ObjectFileWriter& w, int32_t query, int32_t status, uint32_t version)
{
    TwoWordNode(w, kMemCardStatusId, version, query, status);
}

// Lets the caller choose the versions of the base blocks as well as the class version, which the
// other Node functions here leave alone.
void NumberNode(ObjectFileWriter& w, float value, uint32_t version, uint32_t valueVersion, uint32_t expressionVersion)
{
    // The 1 stands in the lvalueVersion position only to reach expressionVersion, which comes
    // after it. Because settable is false, Base never writes it.
    Node(w, kNumberId, version, false, [&](ObjectFileWriter& out) { out.F32(value); }, valueVersion, 1,
         expressionVersion);
}

// The count is passed apart from the body that writes the elements, so the caller has to keep the
// two in step. The index operand comes before the array.
void NumberArrayNode(ObjectFileWriter& w, const Body& index, uint32_t count, const Body& elements)
{
    Node(w, kNumberArrayId, 1, false, [&](ObjectFileWriter& out) {
        ActionWriter::ValueHolder(out, index);
        ActionWriter::Array(out, count, elements);
    });
}

// Both operands go through Operand, so a missing one is still recorded and the other keeps its
// place. With an empty a and a set b the block holds op, a None entry, then b.
void BinaryOpNode(ObjectFileWriter& w, uint32_t op, const Body& a, const Body& b)
{
    Node(w, kBinaryOpId, 1, false, [&](ObjectFileWriter& out) {
        out.U32(op);
        Operand(out, a);
        Operand(out, b);
    });
}

void UnaryOpNode(ObjectFileWriter& w, uint32_t op, const Body& x)
{
    Node(w, kUnaryOpId, 1, false, [&](ObjectFileWriter& out) {
        out.U32(op);
        Operand(out, x);
    });
}

// Version 1 has one word more than later versions, and it stands before the operator: oldWord, op,
// a, b, c. For other versions oldWord is ignored and op is the first field.
void TrinaryOpNode(ObjectFileWriter& w, uint32_t op, const Body& a, const Body& b, const Body& c, uint32_t version,
                   uint32_t oldWord)
{
    Node(w, kTrinaryOpId, version, false, [&](ObjectFileWriter& out) {
        if (version == 1)
            out.U32(oldWord);
        out.U32(op);
        Operand(out, a);
        Operand(out, b);
        Operand(out, c);
    });
}

// Uses Operand for both bounds, so a range that is open at one end keeps two entries and the upper
// bound cannot be taken for the lower.
void CaseRangeNode(ObjectFileWriter& w, const Body& lower, const Body& upper)
{
    Node(w, kCaseRangeId, 1, false, [&](ObjectFileWriter& out) {
        Operand(out, lower);
        Operand(out, upper);
    });
}

void RandomNumberNode(ObjectFileWriter& w, int32_t mode, bool integer, const Body& first, const Body& second)
{
    Node(w, kRandomNumberId, 1, false, [&](ObjectFileWriter& out) {
        // The writer's field methods return the writer, so chained calls write from left to right:
        // mode first, then the flag.
        out.S32(mode).Bool(integer);
        ActionWriter::ValueHolder(out, first);
        ActionWriter::ValueHolder(out, second);
    });
}

// The point body is written without a holder or a None entry, so an empty one ends the block after
// the two integers.
void PointValueNode(ObjectFileWriter& w, int32_t source, int32_t component, const Body& point)
{
    Node(w, kPointValueId, 1, false, [&](ObjectFileWriter& out) {
        out.S32(source).S32(component);
        Write(out, point);
    });
}

void VariableNode(ObjectFileWriter& w, const Body& variable)
{
    // The variable body is itself the field callback, with no wrapping lambda. When it is empty,
    // Node skips it and the block holds only the base part.
    Node(w, kVariableId, 1, true, variable);
}

void ExternalVariableNode(ObjectFileWriter& w, const Body& variable)
{
    Node(w, kExternalVariableId, 1, true, variable);
}

void EventVarNode(ObjectFileWriter& w, int32_t kind, int32_t index)
{
    // The variable is identified by two integers alone, kind then index, so there is no child body
    // to write.
    Node(w, kEventVarId, 1, true, [&](ObjectFileWriter& out) { out.S32(kind).S32(index); });
}

void TriggerVariableNode(ObjectFileWriter& w, const Body& trigger, int32_t property)
{
    Node(w, kTriggerVariableId, 1, true, [&](ObjectFileWriter& out) {
        Write(out, trigger);
        out.S32(property);
    });
}

void StateTimerNode(ObjectFileWriter& w)
{
    // There are no fields of its own, so the null callback makes Node write just the type id, the
    // class block and the settable base blocks.
    Node(w, kStateTimerId, 1, true, nullptr);
}

// The graph is written bare and the input through ActionWriter::ValueHolder; the graph has to come
// first because neither part carries a label.
void EvaluateGraphNode(ObjectFileWriter& w, const Body& graph, const Body& input)
{
    Node(w, kEvaluateGraphId, 1, false, [&](ObjectFileWriter& out) {
        Write(out, graph);
        ActionWriter::ValueHolder(out, input);
    });
}

void EnumerationEntryNode(ObjectFileWriter& w, const Body& entry)
{
    // The entry body serves directly as the field callback, so whatever it writes is the entire
    // class-specific content.
    Node(w, kEnumerationEntryId, 1, false, entry);
}

// The table comes first, then the info word, and the position operand last. The version goes into
// the class block but does not change which fields are written.
void TableInfoNode(ObjectFileWriter& w, const Body& table, int32_t info, const Body& position, uint32_t version)
{
    Node(w, kTableInfoId, version, false, [&](ObjectFileWriter& out) {
        Write(out, table);
        out.S32(info);
        ActionWriter::ValueHolder(out, position);
    });
}

// Settable, unlike TableInfoNode. The row is stored before the column, and both are operands
// rather than plain integers, so either can be computed by another value.
void TableEntryNode(ObjectFileWriter& w, const Body& table, const Body& row, const Body& column, uint32_t version)
{
    Node(w, kTableEntryId, version, true, [&](ObjectFileWriter& out) {
        Write(out, table);
        ActionWriter::ValueHolder(out, row);
        ActionWriter::ValueHolder(out, column);
    });
}

void StringIndexNode(ObjectFileWriter& w, const Body& string, uint32_t version)
{
    Node(w, kStringIndexId, version, false, string);
}

// The two strings are written as operands, so an absent one still takes up its place as a None
// entry. The equality flag exists only from version 2; for version 1 the argument is ignored and
// ignoreCase ends the block.
void StringCompareNode(ObjectFileWriter& w, const Body& first, const Body& second, bool ignoreCase, bool equality,
                       uint32_t version)
{
    Node(w, kStringCompareId, version, false, [&](ObjectFileWriter& out) {
        Operand(out, first);
        Operand(out, second);
        out.Bool(ignoreCase);
        if (version >= 2)
            out.Bool(equality);
    });
}
// The UI widget values.

void UIVisibleNode(ObjectFileWriter& w, const Body& widget, uint32_t version)
{
    // Most widget values below share this shape: settable, with the widget body as the only field.
    // They are told apart by type id alone, so picking the wrong constant still gives a
    // well-formed block of another type.
    Node(w, kUIVisibleId, version, true, [&](ObjectFileWriter& out) { Write(out, widget); });
}

void UIEnabledNode(ObjectFileWriter& w, const Body& widget, uint32_t version)
{
    Node(w, kUIEnabledId, version, true, [&](ObjectFileWriter& out) { Write(out, widget); });
}

void UICheckedNode(ObjectFileWriter& w, const Body& widget, uint32_t version)
{
    Node(w, kUICheckedId, version, true, [&](ObjectFileWriter& out) { Write(out, widget); });
}

void UIOpacityNode(ObjectFileWriter& w, const Body& widget, uint32_t version)
{
    Node(w, kUIOpacityId, version, true, [&](ObjectFileWriter& out) { Write(out, widget); });
}

void UIFocusNode(ObjectFileWriter& w, const Body& widget, bool focusable, uint32_t version)
{
    // Has one field more than the simple widget values, a byte of 0 or 1 after the widget. It is
    // written whatever the version.
    Node(w, kUIFocusId, version, true, [&](ObjectFileWriter& out) {
        Write(out, widget);
        out.U8(focusable ? 1 : 0);
    });
}

void UIMouseOverNode(ObjectFileWriter& w, const Body& widget, uint32_t version)
{
    // Not settable, in contrast to the neighbouring widget values, so no lvalue block surrounds
    // the value block.
    Node(w, kUIMouseOverId, version, false, [&](ObjectFileWriter& out) { Write(out, widget); });
}

namespace
{
// Shared layout for position, size, scale and rotation: the widget, then a mode word. A change
// here alters all four formats together.
void WidgetAndMode(ObjectFileWriter& w, uint32_t typeId, const Body& widget, int32_t mode, uint32_t version)
{
    Node(w, typeId, version, true, [&](ObjectFileWriter& out) {
        Write(out, widget);
        out.U32(static_cast<uint32_t>(mode));
    });
}
} // namespace

void UIPositionNode(ObjectFileWriter& w, const Body& widget, int32_t mode, uint32_t version)
{
    WidgetAndMode(w, kUIPositionId, widget, mode, version);
}

void UISizeNode(ObjectFileWriter& w, const Body& widget, int32_t mode, uint32_t version)
{
    WidgetAndMode(w, kUISizeId, widget, mode, version);
}

void UIScaleNode(ObjectFileWriter& w, const Body& widget, int32_t mode, uint32_t version)
{
    WidgetAndMode(w, kUIScaleId, widget, mode, version);
}

void UIRotationNode(ObjectFileWriter& w, const Body& widget, int32_t mode, uint32_t version)
{
    WidgetAndMode(w, kUIRotationId, widget, mode, version);
}

// ---------------------------------------------------------------------------
// Object tests

namespace
{
// A separate group of ids for the object tests, whose values are written as not settable and take
// their objects through Operand.
constexpr uint32_t kObjectIsValidId = 0x1BC;
constexpr uint32_t kObjectHasRelationId = 0x140;
constexpr uint32_t kObjectHasCategoryId = 0x133;
constexpr uint32_t kObjectCompareId = 0x141;
} // namespace

void ObjectIsValidNode(ObjectFileWriter& w, const Body& object, uint32_t version)
{
    Node(w, kObjectIsValidId, version, false, [&](ObjectFileWriter& out) { Operand(out, object); });
}

// The object uses Operand and the entry uses Write, so a missing object leaves a None entry while
// a missing entry leaves nothing. The flag byte closes the block in either case.
void ObjectHasRelationNode(ObjectFileWriter& w, const Body& object, const Body& entry, bool setOnly,
                           uint32_t version)
{
    Node(w, kObjectHasRelationId, version, false, [&](ObjectFileWriter& out) {
        Operand(out, object);
        Write(out, entry);
        out.U8(setOnly ? 1 : 0);
    });
}

void ObjectHasCategoryNode(ObjectFileWriter& w, const Body& object, const Body& entry, uint32_t version)
{
    Node(w, kObjectHasCategoryId, version, false, [&](ObjectFileWriter& out) {
        Operand(out, object);
        Write(out, entry);
    });
}

// Compares two operands and has no operator field; the order first, second is kept and both places
// are filled even when a body is empty.
void ObjectCompareNode(ObjectFileWriter& w, const Body& first, const Body& second, uint32_t version)
{
    Node(w, kObjectCompareId, version, false, [&](ObjectFileWriter& out) {
        Operand(out, first);
        Operand(out, second);
    });
}
} // namespace ValueWriter

// The UI template-instance, text-box, list-box and property values.
namespace ValueWriter
{
namespace
{
constexpr uint32_t kUITextInfoId = 0x97;
constexpr uint32_t kUIVarId = 0x98;
constexpr uint32_t kUIListBoxInfoId = 0x1F1;
constexpr uint32_t kUIPropertyId = 0x2DF;
constexpr uint32_t kUITimeSinceId = 0x46AA2537;
constexpr uint32_t kUITimerId = 0xE9C06558;

// Behaves exactly like Write above: runs the body if there is one and otherwise adds nothing.
void Part(ObjectFileWriter& w, const Body& body)
{
    if (body)
        body(w);
}
} // namespace

// The mode word stands between the two bodies. If the instance is empty, the mode becomes the
// first field instead of an empty slot being left for the instance.
void UIVarNode(ObjectFileWriter& w, const Body& instance, int32_t mode, const Body& name, uint32_t version)
{
    Node(w, kUIVarId, version, true, [&](ObjectFileWriter& out) {
        Part(out, instance);
        out.U32(static_cast<uint32_t>(mode));
        Part(out, name);
    });
}

void UITimerNode(ObjectFileWriter& w, const Body& instance, const Body& name, uint32_t version)
{
    Node(w, kUITimerId, version, true, [&](ObjectFileWriter& out) {
        Part(out, instance);
        Part(out, name);
    });
}

void UITimeSinceNode(ObjectFileWriter& w, const Body& instance, const Body& name, uint32_t version)
{
    Node(w, kUITimeSinceId, version, true, [&](ObjectFileWriter& out) {
        Part(out, instance);
        Part(out, name);
    });
}

// Version 4 and later write widget, mode, index; version 3 writes widget and index without a mode;
// below 3 only the widget is written. The mode was added in the middle, so the order of the two
// tests matters as much as their limits.
void UITextInfoNode(ObjectFileWriter& w, const Body& widget, int32_t mode, const Body& index, uint32_t version)
{
    Node(w, kUITextInfoId, version, true, [&](ObjectFileWriter& out) {
        Part(out, widget);
        if (version >= 4)
            out.U32(static_cast<uint32_t>(mode));
        if (version >= 3)
            ActionWriter::ValueHolder(out, index);
    });
}

// Writes the same type id as UITextInfoNode but with the version fixed at 2, where a single
// parameter word follows the widget. UITextInfoNode writes no such word at version 2, so a block
// that needs it has to be made here.
void UITextInfoParameterNode(ObjectFileWriter& w, const Body& widget, int32_t parameter)
{
    Node(w, kUITextInfoId, 2, true, [&](ObjectFileWriter& out) {
        Part(out, widget);
        out.U32(static_cast<uint32_t>(parameter));
    });
}

// Not settable although the other text and property values in this group are, and its operand is
// written for each version without a test.
void UIListBoxInfoNode(ObjectFileWriter& w, const Body& widget, int32_t mode, const Body& operand, uint32_t version)
{
    Node(w, kUIListBoxInfoId, version, false, [&](ObjectFileWriter& out) {
        Part(out, widget);
        out.U32(static_cast<uint32_t>(mode));
        ActionWriter::ValueHolder(out, operand);
    });
}

void UIPropertyNode(ObjectFileWriter& w, const Body& widget, const Body& name, uint32_t version)
{
    Node(w, kUIPropertyId, version, true, [&](ObjectFileWriter& out) {
        Part(out, widget);
        Part(out, name);
    });
}

// Camera and cinematic values.
namespace
{
constexpr uint32_t kCameraValueId = 0xCF;
constexpr uint32_t kCameraFollowEntity3rdVariableId = 0xCA;
constexpr uint32_t kCameraIsValidId = 0x1C7;
constexpr uint32_t kCameraVariableId = 0x253;
constexpr uint32_t kCinematicInfoId = 0x1DD;
} // namespace

void CameraValueNode(ObjectFileWriter& w, uint32_t version)
{
    // The empty lambda has the same effect as the null callback in StateTimerNode: the block holds
    // only the base part, and the type id carries the meaning.
    Node(w, kCameraValueId, version, false, [](ObjectFileWriter&) {});
}

void CameraFollowEntity3rdVariableNode(ObjectFileWriter& w, uint32_t version)
{
    Node(w, kCameraFollowEntity3rdVariableId, version, true, [](ObjectFileWriter&) {});
}

void CameraIsValidNode(ObjectFileWriter& w, const Body& camera, uint32_t version)
{
    Node(w, kCameraIsValidId, version, false, [&](ObjectFileWriter& out) { Write(out, camera); });
}

// The override is passed as a raw byte and not as a bool, so it is stored unchanged, even when it
// is something other than 0 or 1.
void CameraVariableNode(ObjectFileWriter& w, const Body& camera, uint8_t overrideMatch, int32_t selector,
                        uint32_t version)
{
    Node(w, kCameraVariableId, version, true, [&](ObjectFileWriter& out) {
        Write(out, camera);
        out.U8(overrideMatch);
        out.S32(selector);
    });
}

void CinematicInfoNode(ObjectFileWriter& w, int32_t selector, const Body& first, const Body& second,
                       uint32_t version)
{
    Node(w, kCinematicInfoId, version, false, [&](ObjectFileWriter& out) {
        // Leaves only the lambda, not Node, so the class block is still closed. A version 1 value
        // therefore has a base part and no fields, and the selector and both operands are ignored.
        if (version < 2)
            return;
        out.S32(selector);
        ActionWriter::ValueHolder(out, first);
        ActionWriter::ValueHolder(out, second);
    });
}
} // namespace ValueWriter

namespace ValueWriter
{
namespace
{
constexpr uint32_t kEntityControllerVariableId = 0xCB;
constexpr uint32_t kPlannerInfoId = 0x2C5;
constexpr uint32_t kEntityIsValidId = 0xE4;
constexpr uint32_t kEntityIsLocallyControlledId = 0x19F;
constexpr uint32_t kEntityIsInFluidId = 0x24E;
constexpr uint32_t kEntityDistanceId = 0xE5;
constexpr uint32_t kEntityDirectionId = 0xF0;
constexpr uint32_t kEntityIsActiveId = 0x158;
constexpr uint32_t kEntityHasVariablesId = 0xD3;
constexpr uint32_t kEntityHasTimerId = 0xB3D85521;
constexpr uint32_t kEntityHasTimeSinceId = 0x112;
constexpr uint32_t kEntityHasConstantsId = 0xD5;
constexpr uint32_t kEntityMeshStateId = 0xB54B170E;
constexpr uint32_t kEntityVariableId = 0xD2;
constexpr uint32_t kEntityTimerId = 0xBA326811;
constexpr uint32_t kEntityTimeSinceId = 0x110;
constexpr uint32_t kEntityConstantId = 0xD4;
constexpr uint32_t kBipedControllerVariableId = 0xD8;
constexpr uint32_t kDriveStatusId = 0x20B;
constexpr uint32_t kConstantId = 0x9E;

// Writes several optional bodies in order and skips the empty ones, like repeated calls to Write.
// It takes pointers so that the list does not copy the bodies; the pointers themselves must not be
// null, because each one is dereferenced before its body is tested.
void Fields(ObjectFileWriter& w, std::initializer_list<const Body*> parts)
{
    for (const Body* part : parts)
        if (*part)
            (*part)(w);
}

// The checksum a stored name carries (as cName builds it).
uint16_t NameChecksum(std::string_view text)
{
    // A weighted sum of the first 35 characters, with weight 7 at even positions and 3 at odd
    // ones. For "ab" it is 97*7 + 98*3 = 973. Longer names that agree in those 35 characters get
    // the same checksum, and an empty name gives 0.
    unsigned sum = 0;
    for (size_t i = 0; i < text.size() && i < 35; ++i)
        sum += static_cast<unsigned>(static_cast<signed char>(text[i]) * ((i & 1) ? 3 : 7));
    return static_cast<uint16_t>(sum);
}
} // namespace

void EntityControllerVariableNode(ObjectFileWriter& w, const Body& entity, int32_t variable, uint32_t version)
{
    Node(w, kEntityControllerVariableId, version, true, [&](ObjectFileWriter& out) {
        Fields(out, {&entity});
        out.S32(variable);
    });
}

void PlannerInfoNode(ObjectFileWriter& w, int32_t info, const Body& entity, const Body& task, uint32_t version)
{
    // Here the info word comes before the bodies, the reverse of EntityControllerVariableNode,
    // which writes its entity first.
    Node(w, kPlannerInfoId, version, false, [&](ObjectFileWriter& out) {
        out.S32(info);
        Fields(out, {&entity, &task});
    });
}

void EntityIsValidNode(ObjectFileWriter& w, const Body& entity, const Body& entityTemplate, bool checkTemplate,
                       uint32_t version)
{
    Node(w, kEntityIsValidId, version, false, [&](ObjectFileWriter& out) {
        // Either body may be empty and then leaves no gap. The flag is stored separately, so it is
        // written even when no template is given.
        Fields(out, {&entity, &entityTemplate});
        out.U8(checkTemplate ? 1 : 0);
    });
}

void EntityIsLocallyControlledNode(ObjectFileWriter& w, const Body& entity, uint32_t version)
{
    Node(w, kEntityIsLocallyControlledId, version, false, [&](ObjectFileWriter& out) { Fields(out, {&entity}); });
}

void EntityIsActiveNode(ObjectFileWriter& w, const Body& entity, uint32_t version)
{
    Node(w, kEntityIsActiveId, version, false, [&](ObjectFileWriter& out) { Fields(out, {&entity}); });
}

void EntityIsInFluidNode(ObjectFileWriter& w, const Body& entity, std::string_view node, uint32_t version)
{
    Node(w, kEntityIsInFluidId, version, false, [&](ObjectFileWriter& out) {
        Fields(out, {&entity});
        // The checksum is computed from the same text that is written, which keeps the pair
        // consistent. The name is stored even when it is empty, unlike an empty body.
        out.Name(node, NameChecksum(node));
    });
}

// The layout changes between versions 7 and 8. Version 7 has two extra bytes, one on each side of
// measure, while version 8 and later drop them and add a camera and a flags word at the end.
void EntityDistanceNode(ObjectFileWriter& w, const EntityDistance& v)
{
    Node(w, kEntityDistanceId, v.version, false, [&](ObjectFileWriter& out) {
        // Source, target and point are all optional and stand next to each other, so an empty one
        // moves the next forward without a marker.
        Fields(out, {&v.source, &v.target, &v.point});
        out.S32(v.kind);
        out.Name(v.sourceNode, NameChecksum(v.sourceNode));
        out.Name(v.targetNode, NameChecksum(v.targetNode));
        // Tests for version 7 exactly; an earlier version gets neither the old bytes nor the
        // camera and flags.
        if (v.version == 7)
            out.U8(v.oldSquared);
        out.S32(v.measure);
        if (v.version == 7)
            out.U8(v.oldLocal);
        ActionWriter::ValueHolder(out, v.sourceNumber);
        ActionWriter::ValueHolder(out, v.targetNumber);
        if (v.version >= 8)
        {
            Fields(out, {&v.camera});
            out.U32(v.flags);
        }
    });
}

// Version 12 replaces three old bytes with one flags word, while versions 10 and 11 each add a
// part at the end. Version 10 writes the old bytes and the camera; version 11 adds sourceNumber;
// version 12 writes camera, sourceNumber and flags without the old bytes.
void EntityDirectionNode(ObjectFileWriter& w, const EntityDirection& v)
{
    Node(w, kEntityDirectionId, v.version, false, [&](ObjectFileWriter& out) {
        out.S32(v.result);
        Fields(out, {&v.source, &v.target});
        out.Name(v.sourceNode, NameChecksum(v.sourceNode));
        out.Name(v.targetNode, NameChecksum(v.targetNode));
        ActionWriter::ValueHolder(out, v.targetNumber);
        out.S32(v.lead);
        ActionWriter::ValueHolder(out, v.speed);
        ActionWriter::ValueHolder(out, v.gravityScale);
        out.S32(v.kind);
        Fields(out, {&v.point});
        // First of the three bytes that end with version 12. It comes before offsetAmount and the
        // other two after it, so they cannot be merged into one group.
        if (v.version < 12)
            out.U8(v.oldSourceFrame);
        ActionWriter::ValueHolder(out, v.offsetAmount);
        if (v.version < 12)
            out.U8(v.oldHighArc).U8(v.oldFixedTime);
        out.S32(v.offsetMode);
        ActionWriter::ValueHolder(out, v.offsetAngle);
        // From here the fields are added by version in rising order. Each test includes the later
        // versions, so a new field belongs after these and not between them.
        if (v.version >= 10)
            Fields(out, {&v.camera});
        if (v.version >= 11)
            ActionWriter::ValueHolder(out, v.sourceNumber);
        if (v.version >= 12)
            out.U32(v.flags);
    });
}

void EntityHasVariablesNode(ObjectFileWriter& w, const Body& entity, const Body& enumeration, uint32_t version)
{
    Node(w, kEntityHasVariablesId, version, false,
         [&](ObjectFileWriter& out) { Fields(out, {&entity, &enumeration}); });
}

void EntityHasTimerNode(ObjectFileWriter& w, const Body& entity, const Body& entry, uint32_t version)
{
    Node(w, kEntityHasTimerId, version, false, [&](ObjectFileWriter& out) { Fields(out, {&entity, &entry}); });
}

void EntityHasTimeSinceNode(ObjectFileWriter& w, const Body& entity, const Body& entry, uint32_t version)
{
    Node(w, kEntityHasTimeSinceId, version, false, [&](ObjectFileWriter& out) { Fields(out, {&entity, &entry}); });
}

void EntityHasConstantsNode(ObjectFileWriter& w, const Body& reference, const Body& enumeration, uint32_t version)
{
    Node(w, kEntityHasConstantsId, version, false,
         [&](ObjectFileWriter& out) { Fields(out, {&reference, &enumeration}); });
}

// Settable, unlike the entity tests above it, although its only field is the entity itself.
void EntityMeshStateNode(ObjectFileWriter& w, const Body& entity, uint32_t version)
{
    Node(w, kEntityMeshStateId, version, true, [&](ObjectFileWriter& out) { Fields(out, {&entity}); });
}

void EntityVariableNode(ObjectFileWriter& w, const Body& entity, const Body& entry, int32_t kind, uint32_t version)
{
    Node(w, kEntityVariableId, version, true, [&](ObjectFileWriter& out) {
        Fields(out, {&entity, &entry});
        // Below version 3 the kind is ignored and the block ends after the entity and the entry.
        if (version >= 3)
            out.S32(kind);
    });
}

void EntityTimerNode(ObjectFileWriter& w, const Body& entity, const Body& entry, uint32_t version)
{
    Node(w, kEntityTimerId, version, true, [&](ObjectFileWriter& out) { Fields(out, {&entity, &entry}); });
}

void EntityTimeSinceNode(ObjectFileWriter& w, const Body& entity, const Body& entry, uint32_t version)
{
    Node(w, kEntityTimeSinceId, version, true, [&](ObjectFileWriter& out) { Fields(out, {&entity, &entry}); });
}

void EntityConstantNode(ObjectFileWriter& w, const Body& reference, const Body& entry, uint32_t version)
{
    // The only one of these entity and entry pairs that reads a stored value without being
    // settable, so it has no lvalue block, unlike the variable and timer values above.
    Node(w, kEntityConstantId, version, false, [&](ObjectFileWriter& out) { Fields(out, {&reference, &entry}); });
}
} // namespace ValueWriter

namespace ValueWriter
{
namespace
{
constexpr uint32_t kEntityVelocityId = 0x137;
constexpr uint32_t kEntityScreenValueId = 0x16C;
constexpr uint32_t kPathDistanceId = 0xE3;
constexpr uint32_t kEntityPathDirectionId = 0xA4;
} // namespace

void EntityVelocityNode(ObjectFileWriter& w, const Body& entity, int32_t component, uint32_t version)
{
    Node(w, kEntityVelocityId, version, false, [&](ObjectFileWriter& out) {
        Write(out, entity);
        out.S32(component);
    });
}

// The node name and its checksum stand between the entity and the camera, and are written even
// when either body is empty. The two flag bytes are added together from version 5.
void EntityScreenValueNode(ObjectFileWriter& w, const EntityScreen& v)
{
    Node(w, kEntityScreenValueId, v.version, false, [&](ObjectFileWriter& out) {
        Write(out, v.entity);
        out.Name(v.node, NameChecksum(v.node));
        Write(out, v.camera);
        out.S32(v.mode);
        out.S32(v.lead);
        ActionWriter::ValueHolder(out, v.speed);
        ActionWriter::ValueHolder(out, v.spare);
        ActionWriter::ValueHolder(out, v.heightOffset);
        if (v.version >= 5)
        {
            out.U8(v.normalised ? 1 : 0);
            out.U8(v.bounds ? 1 : 0);
        }
    });
}

// Version 1 has a spare word after the entity and describes only the end place. Version 2 drops
// that word and puts the start place and its operand before endOperand. Version 3 adds the path, a
// flag byte and the track.
void PathDistanceNode(ObjectFileWriter& w, const PathDistance& v)
{
    Node(w, kPathDistanceId, v.version, false, [&](ObjectFileWriter& out) {
        Write(out, v.entity);
        if (v.version == 1)
            out.U32(v.spareWord);
        out.S32(v.result);
        out.S32(v.endPlace);
        // The start fields are inserted between endPlace and endOperand, so from version 2 the
        // order is endPlace, startPlace, startOperand, endOperand. The two operands are not next
        // to their own place words.
        if (v.version >= 2)
        {
            out.S32(v.startPlace);
            ActionWriter::ValueHolder(out, v.startOperand);
        }
        ActionWriter::ValueHolder(out, v.endOperand);
        if (v.version >= 3)
        {
            Write(out, v.path);
            out.U8(v.useEntityPath ? 1 : 0);
            ActionWriter::ValueHolder(out, v.track);
        }
    });
}

void EntityPathDirectionNode(ObjectFileWriter& w, const Body& entity, int32_t result, int32_t spareKind,
                             int32_t place, const Body& distance, uint32_t version)
{
    Node(w, kEntityPathDirectionId, version, false, [&](ObjectFileWriter& out) {
        Write(out, entity);
        out.S32(result);
        out.S32(spareKind);
        out.S32(place);
        // Older versions end with the place word, and a distance passed for them is ignored.
        if (version >= 3)
            ActionWriter::ValueHolder(out, distance);
    });
}
} // namespace ValueWriter

namespace ValueWriter
{
namespace
{
constexpr uint32_t kProjectileControllerVariableId = 0xDB;
constexpr uint32_t kVehicleControllerVariableId = 0x19641E7F;
constexpr uint32_t kRigidBodyControllerVariableId = 0x1A1;
constexpr uint32_t kHasPartialControllerId = 0x1C8;
constexpr uint32_t kLookAtControllerVariableId = 0x10F;
constexpr uint32_t kEntityPartialControllerVariableId = 0x207;
} // namespace

void ProjectileControllerVariableNode(ObjectFileWriter& w, const Body& entity, int32_t variable, uint32_t version)
{
    Node(w, kProjectileControllerVariableId, version, true, [&](ObjectFileWriter& out) {
        Fields(out, {&entity});
        out.S32(variable);
    });
}

// The support index exists from version 2 only. With version 1 the layout is the same as that of
// ProjectileControllerVariableNode, apart from the type id.
void VehicleControllerVariableNode(ObjectFileWriter& w, const Body& entity, int32_t variable,
                                   const Body& supportIndex, uint32_t version)
{
    Node(w, kVehicleControllerVariableId, version, true, [&](ObjectFileWriter& out) {
        Fields(out, {&entity});
        out.S32(variable);
        if (version >= 2)
            ActionWriter::ValueHolder(out, supportIndex);
    });
}

// Grows in two steps: version 1 has the entity and variable, version 2 adds the body name with its
// checksum, and version 3 adds bodyIndex and selector. A version 3 value still carries the name,
// even when it is empty.
void RigidBodyControllerVariableNode(ObjectFileWriter& w, const RigidBodyControllerVariable& v)
{
    Node(w, kRigidBodyControllerVariableId, v.version, true, [&](ObjectFileWriter& out) {
        Fields(out, {&v.entity});
        out.S32(v.variable);
        if (v.version >= 2)
            out.Name(v.bodyName, NameChecksum(v.bodyName));
        if (v.version >= 3)
        {
            ActionWriter::ValueHolder(out, v.bodyIndex);
            out.S32(v.selector);
        }
    });
}

// Not settable, since it answers a question about the entity; the controller variable values that
// follow are settable and end in a selector word instead of a flag byte.
void HasPartialControllerNode(ObjectFileWriter& w, const Body& entity, const Body& name, bool requireActive,
                              uint32_t version)
{
    Node(w, kHasPartialControllerId, version, false, [&](ObjectFileWriter& out) {
        Fields(out, {&entity, &name});
        out.U8(requireActive ? 1 : 0);
    });
}

void LookAtControllerVariableNode(ObjectFileWriter& w, const Body& entity, const Body& name, int32_t variable,
                                  uint32_t version)
{
    Node(w, kLookAtControllerVariableId, version, true, [&](ObjectFileWriter& out) {
        Fields(out, {&entity, &name});
        out.S32(variable);
    });
}

void EntityPartialControllerVariableNode(ObjectFileWriter& w, const Body& entity, const Body& name,
                                         int32_t variable, uint32_t version)
{
    Node(w, kEntityPartialControllerVariableId, version, true, [&](ObjectFileWriter& out) {
        Fields(out, {&entity, &name});
        out.S32(variable);
    });
}

void BipedControllerVariableNode(ObjectFileWriter& w, const Body& entity, int32_t selector, uint32_t version)
{
    Node(w, kBipedControllerVariableId, version, true, [&](ObjectFileWriter& out) {
        Fields(out, {&entity});
        out.S32(selector);
    });
}

void DriveStatusNode(ObjectFileWriter& w, int32_t status, uint32_t version)
{
    Node(w, kDriveStatusId, version, false, [&](ObjectFileWriter& out) { out.S32(status); });
}

// The constant body is the only content, so an empty one leaves a block with just the base part.
// It is written as not settable, unlike VariableNode.
void ConstantNode(ObjectFileWriter& w, const Body& constant, uint32_t version)
{
    Node(w, kConstantId, version, false, [&](ObjectFileWriter& out) { Fields(out, {&constant}); });
}
} // namespace ValueWriter
