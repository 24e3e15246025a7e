// Builds the seed inputs of fuzz_actions and checks that the committed
// corpus matches them (GAME_UPDATE_CORPUS=1 rewrites them): the selector
// byte (0 a nested action list, 1 one polymorphic action), then one block
// holding it.
#include "game/ref/gcDesiredEventParams.h"
#include "game/ref/gcDesiredStringTable.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/support/FrameActionFileWriter.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/NodeFrameFileWriter.h"
#include "tests/support/ReferenceFileWriter.h"
#include "tests/support/StringFileWriter.h"
#include "tests/support/TestStringValues.h"
#include "tests/support/TestNodeFrame.h"
#include "tools/objectfile/ActionFiles.h"
#include "tools/objectfile/ValueFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace ActionFuzzCorpusTestNs
{
namespace
{
using NodeFrameWriter::FrameAction;
using W = ObjectFileWriter;

// Builds named seed inputs with the file writers, then compares them with the committed corpus or
// reads them back through cTestFrameAction. Seeds returns the table and Bytes turns an entry into
// its final form: the selector byte, then one block around whatever the body wrote. A body for
// selector 0 writes a counted list and one for selector 1 a single action. List counts are written
// by hand ahead of the entries, so a count has to change together with the calls and loops that
// fill its list, and a changed value means a changed corpus file.
struct Seed
{
    const char* name;
    uint8_t selector;
    std::function<void(W&)> body;
};

// Returns a frame action with its owned element, value, nested list, array and text all filled, so
// one call reaches each kind of member. The logged values 1, 2 and 3 tell the owned element, the
// value and the array apart, and op is left to the caller to tell one action from another.
FrameAction Full(int32_t op)
{
    FrameAction a;
    a.op = op;
    a.owned = [](W& w) { NodeFrameWriter::LogValue(w, 1); };
    a.value = [](W& w) { NodeFrameWriter::LogValue(w, 2); };
    // The count is stored apart from the writer that fills the list, and nothing here ties them
    // together. The lambda below writes exactly two entries, a comment and a plain frame action;
    // an extra entry there needs a new count here.
    a.listCount = 2;
    a.list = [](W& w) {
        ActionWriter::Comment(w, "inner", 1, 2);
        FrameAction inner;
        // This action sets nothing but its op, so it holds no list of its own and the nesting ends
        // here. A call to Full in its place would recurse without end.
        inner.op = 9;
        NodeFrameWriter::FrameActionNode(w, inner);
    };
    // Three array entries: one logged value followed by two empty ones, so the array is read with
    // a filled slot ahead of trailing empty slots.
    a.arrayCount = 3;
    a.array = [](W& w) {
        NodeFrameWriter::LogValue(w, 3);
        ActionWriter::None(w);
        ActionWriter::None(w);
    };
    a.text = "text";
    return a;
}

std::vector<Seed> Seeds()
{
    return {
        {"list-of-every-kind", 0,
         [](W& w) {
             // The five entries are a full action, an empty one, one written by hand, one with a
             // changed base version and a comment. An entry that the reader passes over still
             // takes its place in the count.
             ScriptWriter::List(w, 5, [](W& out) {
                 NodeFrameWriter::FrameActionNode(out, Full(1));
                 ActionWriter::None(out);
                 // Written straight to the stream, without an action writer: a type id, then a
                 // version 1 block with one word in it. The block carries its own end, so the
                 // entries after it can be found whatever is made of this one.
                 out.TypeId(0x7E5EFFF0).BeginBlock(1).U32(7).EndBlock();
                 FrameAction rejected = Full(4);
                 // The same full action as before except for the version of its base part. Its
                 // members follow as usual, so refusing it means stepping over a nested list, an
                 // array and a text to reach the comment behind it.
                 rejected.baseVersion = 2;
                 NodeFrameWriter::FrameActionNode(out, rejected);
                 // The list ends with an ordinary action, so a reader that lost its place in one
                 // of the entries before would show it here.
                 ActionWriter::Comment(out, "comment", 2);
             });
         }},
        {"nested-lists", 0,
         [](W& w) {
             ScriptWriter::List(w, 1, [](W& out) {
                 // Outer holds middle, and middle holds a full action that has a list of its own,
                 // so the reader goes four lists deep counting the one written here. Outer and
                 // middle carry nothing but their list, which keeps the depth the sole thing under
                 // test.
                 FrameAction outer;
                 outer.listCount = 1;
                 outer.list = [](W& l) {
                     FrameAction middle;
                     middle.listCount = 1;
                     middle.list = [](W& m) { NodeFrameWriter::FrameActionNode(m, Full(3)); };
                     NodeFrameWriter::FrameActionNode(l, middle);
                 };
                 NodeFrameWriter::FrameActionNode(out, outer);
             });
         }},
        {"one-action", 1, [](W& w) { NodeFrameWriter::FrameActionNode(w, Full(2)); }},
        {"console-info", 1,
         [](W& w) {
             // With selector 1 the body writes a single polymorphic element and no count.
             // SeedsReadWhole reads such a seed into the holder's owned slot and not into its
             // list.
             ValueWriter::ConsoleInfo info;
             info.selector = 11;
             info.version = 2;
             info.valueA = [](W& out) { NodeFrameWriter::LogValue(out, 4); };
             // The operand is a node of a type that belongs to the tests, written as type id,
             // version 1 block and base part, with the float 1.5 as its own data.
             info.operand = [](W& out) { ValueWriter::Node(out, kTestFrameLValueId, 1, true, [](W& f) { f.F32(1.5f); }); };
             ValueWriter::ConsoleInfoNode(w, info);
         }},
        {"frame-actions", 0,
         [](W& w) {
             ScriptWriter::List(w, 7, [](W& out) {
                 // The type id comes ahead of the common block because this operand is
                 // polymorphic, so the reader has to learn which class to create. Members whose
                 // class is fixed are written elsewhere in this table as a bare CommonBlock.
                 const auto trigger = [](W& o) {
                     RefWriter::Common c;
                     c.version = 2;
                     o.TypeId(FrameActionWriter::kDesiredTriggerId);
                     RefWriter::CommonBlock(o, c);
                 };
                 const auto constant = [](W& o) { RefWriter::Constant(o, 1.0f); };
                 FrameActionWriter::SetEventObject(out, 2, trigger);
                 FrameActionWriter::SetEventObjectFromReturn(out, 1, constant);
                 // Two array entries, a trigger and an empty one. The lambda borrows trigger by
                 // reference, which works because the array is written before this scope ends.
                 FrameActionWriter::SetEventObjectArray(out, 0, 2, [&](W& o) {
                     trigger(o);
                     ActionWriter::None(o);
                 }, constant);
                 RefWriter::Entry entry;
                 // Source 3 comes with an offset operand, so the entry block holds a nested value.
                 // The entry is then written twice with different trailing arguments, which puts
                 // two forms of the same action into the seed.
                 entry.source = 3;
                 entry.offset = constant;
                 FrameActionWriter::SetEventEnumParam(out, entry, 1);
                 FrameActionWriter::SetEventEnumParam(out, entry, 0, 1);
                 FrameActionWriter::SetValue(out, 4, [](W& o) {
                     ValueWriter::Node(o, kTestFrameLValueId, 1, true, [](W& f) { f.F32(2.0f); });
                 }, constant);
                 // The two strings are of different kinds: the first is a record string of the
                 // tests with just its base part, the second a fixed string that carries its text.
                 FrameActionWriter::SetStringValue(out, [](W& o) {
                     o.TypeId(kTestRecordStringId).BeginBlock(1);
                     StringWriter::BasePart(o, true);
                     o.EndBlock();
                 }, [](W& o) { StringWriter::FixedObject(o, true, "text"); });
             });
         }},
        {"relationship-actions", 0,
         [](W& w) {
             ScriptWriter::List(w, 9, [](W& out) {
                 RefWriter::Common c;
                 c.version = 2;
                 c.primary = 1;
                 // The lambda keeps its own copy of c. The same settings are used again further
                 // down for the activation actions and as the start of the query's table.
                 const auto trigger = [c](W& o) {
                     o.TypeId(FrameActionWriter::kDesiredTriggerId);
                     RefWriter::CommonBlock(o, c);
                 };
                 FrameActionWriter::SetObjectRelationship(out, [](W& o) { RefWriter::Relationship(o, 3); }, trigger);
                 RefWriter::Entry entry;
                 entry.source = 1;
                 entry.enumeration = cGUID(0xE1, 0xE2);
                 entry.sub = 2;
                 const auto body = [](W& o) { ActionWriter::Comment(o, "each"); };
                 FrameActionWriter::ObjectForEachRelationship(out, trigger, entry, 1, body);
                 // Repeats the call before with one more argument, so the seed holds the loop in
                 // two stored forms. Trigger, entry and body are the same, which leaves the last
                 // argument as the difference.
                 FrameActionWriter::ObjectForEachRelationship(out, trigger, entry, 1, body, 1);
                 FrameActionWriter::TriggerActivate(out, c, 1, 3, 1);
                 // Zeros in the main arguments and a different last one, against the mostly
                 // non-zero values of the call before.
                 FrameActionWriter::TriggerActivate(out, c, 0, 0, 0, 1);
                 FrameActionWriter::TimerActivate(out, c, 1, 1);
                 // One query object is written three times and changed between the writes. Each
                 // change carries over to the later writes, so their order decides what the seed
                 // contains.
                 FrameActionWriter::TableQuery q;
                 q.table = c;
                 // Lowers the version on the query's copy; c itself stays at version 2 for
                 // anything that uses it.
                 q.table.version = 1;
                 q.columnCount = 1;
                 q.columns = [](W& o) { RefWriter::Constant(o, 0.0f); };
                 q.directionCount = 1;
                 q.directions = [](W& o) { RefWriter::Constant(o, 1.0f); };
                 // The filter's count and its actions are separate fields. The body writes one
                 // comment, which is the count of 1 given here.
                 q.filter.count = 1;
                 q.filter.actions = body;
                 FrameActionWriter::TableQueryNode(out, q);
                 q.version = 2;
                 // Set after the first write, so the first query names no object here while the
                 // second and third both do. Setting version back to 1 afterwards does not clear
                 // it.
                 q.table.object = {0xEB, cGUID(0x7A, 0x7B)};
                 FrameActionWriter::TableQueryNode(out, q);
                 q.version = 1;
                 FrameActionWriter::TableQueryNode(out, q);
             });
         }},
        {"flow-actions", 0,
         [](W& w) {
             using ActionWriter::ListOf;
             // Returns a writer for a number node. The value is captured by copy because the
             // returned lambda is run long after this call has ended. The same helper is declared
             // again in the later seeds, since each body is a lambda of its own.
             const auto number = [](float value) { return [value](W& o) { ValueWriter::NumberNode(o, value); }; };
             const ListOf returns{1, [=](W& o) { ActionWriter::Return(o, number(7.0f)); }};
             // The three case values are the number 1, the range from 2 to 3 and an empty entry,
             // and the switch cases below pass this list with a count of 3.
             const auto values = [=](W& o) {
                 ValueWriter::NumberNode(o, 1.0f);
                 ValueWriter::CaseRangeNode(o, number(2.0f), number(3.0f));
                 ActionWriter::None(o);
             };
             ScriptWriter::List(w, 6, [=](W& out) {
                 ActionWriter::Comment(out, "flow", 1, 1);
                 // The log takes two arguments, the second of them empty.
                 ActionWriter::Log(out, "log", 2, {2, [=](W& o) {
                                                       number(1.0f)(o);
                                                       ActionWriter::None(o);
                                                   }});
                 // One branch holds a single continue and the other a single return of 7, so both
                 // lists of the evaluation are read with an entry in them.
                 ActionWriter::Evaluation(out, number(1.0f), {1, [](W& o) { ActionWriter::Continue(o); }}, returns);
                 ActionWriter::While(out, number(1.0f), {2, [=](W& o) {
                                                             // The switch is on 2.5, which matches neither the
                                                             // value 1 nor an end of the range, but lies between
                                                             // 2 and 3. Both cases carry the same three values;
                                                             // the first has a return in its body and the second
                                                             // an empty body. The default holds a break.
                                                             ActionWriter::Switch(
                                                                 o, number(2.5f),
                                                                 {2, [=](W& c) {
                                                                      ActionWriter::SwitchCase(c, 1, returns, {3, values});
                                                                      ActionWriter::SwitchCase(c, 2, {}, {3, values});
                                                                  }},
                                                                 {1, [](W& d) { ActionWriter::Break(d); }});
                                                             // The second of the two entries of the loop's body,
                                                             // after the switch, so the loop's list goes on after
                                                             // a deeply nested entry.
                                                             ActionWriter::Break(o);
                                                         }});
                 // A null writer leaves the object out, so the action is stored without its
                 // operand. The plain return after it does have one.
                 ActionWriter::ReturnObject(out, nullptr);
                 ActionWriter::Return(out, number(2.0f));
             });
         }},
        {"call-actions", 0,
         [](W& w) {
             using ActionWriter::ListOf;
             // Two arguments, a number and an empty entry. The list is shared by the function,
             // state function, parent handler and state change below, so a change here alters
             // several entries of this seed.
             const ListOf arguments{2, [](W& o) {
                                        ValueWriter::NumberNode(o, 1.0f);
                                        ActionWriter::None(o);
                                    }};
             const auto params = [](W& o) {
                 // The id is asked from the class itself, so this seed follows the class if its id
                 // changes. The tests' own string types use a constant instead.
                 o.TypeId(gcDesiredEventParams::Type()->GetTypeId());
                 StringWriter::ParamsBlock(o, StringWriter::Params());
             };
             ScriptWriter::List(w, 6, [=](W& out) {
                 ActionWriter::Function(out, nullptr, arguments, params);
                 ActionWriter::StateFunction(out, nullptr, 0x10000, arguments);
                 ActionWriter::StateParentHandler(out, 1, 0, arguments, params);
                 // The second handler has neither arguments nor parameters, which sets the
                 // shortest form beside the full one written just before.
                 ActionWriter::StateParentHandler(out, 2, 1, {});
                 ActionWriter::ChangeStateFields change;
                 change.state = 0x10001;
                 change.timer = [](W& o) { ValueWriter::NumberNode(o, 2.5f); };
                 change.arguments = arguments;
                 change.params = params;
                 ActionWriter::ChangeState(out, change);
                 // The same fields are written again with nothing but the version changed. The
                 // first write used the version that the struct starts with, so the two blocks
                 // differ by what the version alone brings about.
                 change.version = 4;
                 ActionWriter::ChangeState(out, change);
             });
         }},
        {"sound-actions", 0,
         [](W& w) {
             // The eleven entries are five sounds at versions 8 to 12, five bus operations at
             // versions 2 to 6 and the one with the large count at the end.
             ScriptWriter::List(w, 11, [](W& out) {
                 const auto constant = [](W& o) { RefWriter::Constant(o, 1.0f); };
                 for (uint32_t version = 8; version <= 12; ++version)
                 {
                     ActionWriter::Play2dSound p;
                     p.version = version;
                     // The operation follows the version: 8 gives 0 and 12 gives 4, so five
                     // operations are covered without a second loop.
                     p.op = static_cast<int32_t>(version) - 8;
                     p.effect = [](W& o) {
                         RefWriter::Common c;
                         c.version = 2;
                         c.object = {0x308, cGUID(0x5E, 0x1)};
                         RefWriter::CommonBlock(o, c);
                     };
                     // The five operands share one writer, and each run of it stores its own
                     // constant node. What matters here is that the operands are present and not
                     // that their values differ.
                     p.time = p.handle = p.paramIndex = p.paramValue = p.controller = constant;
                     p.byEffect = 1;
                     ActionWriter::Play2dSoundNode(out, p);
                 }
                 for (uint32_t version = 2; version <= 6; ++version)
                 {
                     ActionWriter::AudioBusOp b;
                     b.version = version;
                     // Two handles with different ids. The count is not set here, unlike in the
                     // last entry of this seed, where it is set and the handles are left out.
                     b.dsps = {{0x30E, cGUID(0x5E, 0x2)}, {0x30F, cGUID(0x5E, 0x3)}};
                     b.oldValue = b.level = b.reserved = b.fadeTime = constant;
                     b.group = [](W& o) {
                         RefWriter::Common c;
                         c.version = 2;
                         c.object = {0xA41FB74F, cGUID(0x5E, 0x4)};
                         RefWriter::CommonBlock(o, c);
                     };
                     ActionWriter::AudioBusOpNode(out, b);
                 }
                 ActionWriter::AudioBusOp beyond;
                 // The count is set by hand to 65536 while no handles are given, so the stored
                 // number is not backed by entries. The seed must still read as a whole, so this
                 // action may not spoil the list around it.
                 beyond.dspCount = 0x10000;
                 ActionWriter::AudioBusOpNode(out, beyond);
             });
         }},
        {"load-actions", 0,
         [](W& w) {
             const auto number = [](float value) { return [value](W& o) { ValueWriter::NumberNode(o, value); }; };
             // Four map loads, four region sets and three object loads make the eleven entries.
             ScriptWriter::List(w, 11, [=](W& out) {
                 for (uint32_t version = 6; version <= 9; ++version)
                 {
                     ActionWriter::LoadMapFields f;
                     f.version = version;
                     f.mapFromList = true;
                     f.mapIndex = number(1.0f);
                     f.screenIndex = number(0.0f);
                     // Versions 6 to 9 give operations 0 to 3, so each stored version also brings
                     // a different operation.
                     f.operation = static_cast<int32_t>(version) - 6;
                     f.group = number(0.0f);
                     f.set = number(1.0f);
                     ActionWriter::LoadMap(out, f);
                 }
                 for (uint32_t version = 3; version <= 6; ++version)
                 {
                     ActionWriter::LoadRegionSetFields f;
                     f.version = version;
                     f.id = 7;
                     f.group = number(0.0f);
                     // The choice by index is made at version 6 alone, the newest of this loop;
                     // versions 3 to 5 leave it false, and the group operand is given at all four.
                     f.byIndex = version == 6;
                     ActionWriter::LoadRegionSet(out, f);
                 }
                 for (uint32_t version = 1; version <= 3; ++version)
                 {
                     ActionWriter::ObjectLoadFields f;
                     f.version = version;
                     // Here the operation equals the version, 1 to 3, where the map loads above
                     // start from 0.
                     f.operation = static_cast<int32_t>(version);
                     f.row = number(0.0f);
                     f.column = number(0.0f);
                     f.group = number(1.0f);
                     f.entity = [](W& o) { RefWriter::EntityBlock(o, RefWriter::Entity()); };
                     ActionWriter::ObjectLoad(out, f);
                 }
             });
         }},
        {"system-actions", 0,
         [](W& w) {
             const auto number = [](float value) { return [value](W& o) { ValueWriter::NumberNode(o, value); }; };
             // A string value in its smallest form: the type id of the tests' record string and a
             // block that holds just the base part. It serves as title, option and console text
             // below.
             const auto text = [](W& o) {
                 o.TypeId(kTestRecordStringId).BeginBlock(1);
                 StringWriter::BasePart(o, true);
                 o.EndBlock();
             };
             // Four dialogs, seven console operations and one user operation make twelve.
             ScriptWriter::List(w, 12, [=](W& out) {
                 for (uint32_t version = 2; version <= 5; ++version)
                 {
                     ActionWriter::SystemUIFields f;
                     f.version = version;
                     f.title = text;
                     // Two options are announced but just the second is given a writer. The first
                     // keeps its default, so a gap stands in front of a filled slot.
                     f.optionCount = 2;
                     f.options[1] = text;
                     f.style = number(1.0f);
                     // The list run for the shown dialog has its count and its writer set side by
                     // side; the writer stores a single break.
                     f.shown.count = 1;
                     f.shown.actions = [](W& o) { ActionWriter::Break(o); };
                     ActionWriter::SystemUI(out, f);
                 }
                 for (uint32_t version = 1; version <= 7; ++version)
                 {
                     ActionWriter::ConsoleOpFields f;
                     f.version = version;
                     f.operation = 13;
                     f.valueA = number(1.0f);
                     f.source = 1;
                     f.textA = text;
                     f.valueC = number(2.0f);
                     // One raw word written by hand through the rest member, next to the operands
                     // that the writer lays out itself.
                     f.rest = [](W& o) { o.U32(0x5EED); };
                     ActionWriter::ConsoleOp(out, f);
                 }
                 ActionWriter::UserOp(out, 3, number(1.0f));
             });
         }},
        {"input-viewport-player-actions", 0,
         [](W& w) {
             const auto number = [](float value) { return [value](W& o) { ValueWriter::NumberNode(o, value); }; };
             const auto entity = [](W& o) { RefWriter::EntityBlock(o, RefWriter::Entity()); };
             const auto sprite = [](W& o) { RefWriter::CommonBlock(o, RefWriter::Common()); };
             // Seven input operations, two mouse operations and four single actions for viewport
             // and player make thirteen.
             ScriptWriter::List(w, 13, [=](W& out) {
                 // Every input-op version, then the two ops that old blocks
                 // renumber.
                 for (uint32_t version = 2; version <= 8; ++version)
                 {
                     ActionWriter::InputOpFields f;
                     // The loop runs to 8 but the stored version does not. Rounds 2 to 6 store
                     // their own number with operation 20; round 7 stores version 4 with operation
                     // 11 and round 8 stores version 4 with operation 13. Those last two are the
                     // operations that old blocks renumber, so they have to be written in an old
                     // version.
                     f.version = version <= 6 ? version : 4;
                     f.operation = version <= 6 ? 20 : (version == 7 ? 11 : 13);
                     f.entity = entity;
                     f.source = 2;
                     f.controller = number(1.0f);
                     f.operand1 = number(1.0f);
                     f.operand2 = number(0.5f);
                     f.operand3 = number(0.25f);
                     // The sprite writer is shared with the mouse operation below and stores a
                     // common block with its default fields.
                     f.pointerSprite = sprite;
                     ActionWriter::InputOp(out, f);
                 }
                 for (uint32_t version = 1; version <= 2; ++version)
                 {
                     ActionWriter::MouseOpFields f;
                     f.version = version;
                     f.operation = 3;
                     f.cursor = sprite;
                     ActionWriter::MouseOp(out, f);
                 }
                 // From here on the actions are written once each, at the versions their writers
                 // use by default.
                 ActionWriter::ViewportSetConfigFields viewport;
                 viewport.operation = 4;
                 viewport.viewport = number(1.0f);
                 ActionWriter::ViewportSetConfig(out, viewport);
                 ActionWriter::PlayerSetViewport(out, number(0.0f), number(1.0f));
                 ActionWriter::PlayerSetEntity(out, number(0.0f), entity);
                 ActionWriter::PlayerAssignController(out, 5, number(0.0f), number(1.0f));
             });
         }},
        {"entity-spawn", 0,
         [](W& w) {
             const auto number = [](float value) { return [value](W& o) { ValueWriter::NumberNode(o, value); }; };
             // Versions 14 to 23 give ten entries. The fields are filled in the same way at each
             // of them, so what differs in the stored form comes from the version and the few
             // values worked out from it.
             ScriptWriter::List(w, 10, [=](W& out) {
                 for (uint32_t version = 14; version <= 23; ++version)
                 {
                     ActionWriter::EntitySpawnFields f;
                     f.version = version;
                     // Version 21 alone gets base version 2 while the others have 3. That sets an
                     // older base part inside one of the entries, with entries of the usual kind
                     // before and after it.
                     f.baseVersion = version == 21 ? 2 : 3;
                     f.entityTemplate = [](W& o) { RefWriter::EntityTemplateBlock(o, RefWriter::EntityTemplate()); };
                     f.point = [](W& o) { RefWriter::CommonBlock(o, RefWriter::Common()); };
                     f.sourceEntity = [](W& o) { RefWriter::EntityBlock(o, RefWriter::Entity()); };
                     // Copies the writer set on the line before, so the source entity has to be
                     // assigned first; otherwise the aim entity would be left without one. The aim
                     // point takes its writer from point in the same way.
                     f.aimEntity = f.sourceEntity;
                     f.aimPoint = f.point;
                     f.camera = [](W& o) { RefWriter::CameraBlock(o, 1, RefWriter::Entity()); };
                     // The remainder runs 4, 0, 1, 2, 3 over versions 14 to 18 and repeats over 19
                     // to 23, so each of the five placements appears twice.
                     f.placement = static_cast<int32_t>(version) % 5;
                     f.sourceNode = "Hand";
                     f.sourceNodeIndex = number(1.0f);
                     f.speed = number(10.0f);
                     f.headingSpread = number(5.0f);
                     f.leadWord = 0x100;
                     f.leadTarget = true;
                     f.aimMode = 2;
                     f.obsolete = number(2.0f);
                     // Three different numbers, so that the parts of the offset can be told apart
                     // if they are read in the wrong order.
                     f.offset[0] = number(1.0f);
                     f.offset[1] = number(2.0f);
                     f.offset[2] = number(3.0f);
                     f.droppedByte = 0xAB;
                     f.inheritVelocity = number(1.0f);
                     ActionWriter::EntitySpawn(out, f);
                 }
             });
         }},
        {"entity-loops", 0,
         [](W& w) {
             const auto number = [](float value) { return [value](W& o) { ValueWriter::NumberNode(o, value); }; };
             const auto entity = [](W& o) { RefWriter::EntityBlock(o, RefWriter::Entity()); };
             const auto entityTemplate = [](W& o) { RefWriter::EntityTemplateBlock(o, RefWriter::EntityTemplate()); };
             ActionWriter::Categories categories;
             categories.count = 2;
             // Writes as many pairs as the count above says, an empty handle and then the index as
             // a word. The literal 2 stands in both places and has to be changed in both.
             categories.entries = [](W& o) {
                 for (uint32_t i = 0; i < 2; ++i)
                 {
                     RefWriter::Handle(o, {});
                     o.U32(i);
                 }
             };
             ActionWriter::ListOf body;
             body.count = 2;
             // A continue followed by a break, the two entries that the count announces. The list
             // is shared by the loop over entities and the loop over attached ones.
             body.entries = [](W& o) {
                 ActionWriter::Continue(o);
                 ActionWriter::Break(o);
             };
             // One term for each loop below: versions 3 to 10 are 8, three by three versions are 9
             // and versions 15 to 26 are 12, which makes 29 entries. Widening a loop means raising
             // its term.
             ScriptWriter::List(w, 8 + 9 + 12, [=](W& out) {
                 for (uint32_t version = 3; version <= 10; ++version)
                 {
                     ActionWriter::EntityForEachFields f;
                     f.version = version;
                     // Even versions use filter 4 and odd ones 6, so both filters turn up at four
                     // versions each.
                     f.filter = version % 2 == 0 ? 4 : 6;
                     // Versions 3 to 10 give the sources 3, 4, 0, 1, 2, 3, 4, 0, so each value
                     // from 0 to 4 occurs at least once.
                     f.source = static_cast<int32_t>(version) % 5;
                     f.entityTemplate = entityTemplate;
                     f.body = body;
                     f.categories = categories;
                     f.groupMask = 0x11;
                     f.groupNumber = number(2.0f);
                     f.centerEntity = entity;
                     f.radius = number(5.0f);
                     ActionWriter::EntityForEach(out, f);
                 }
                 for (uint32_t own = 0; own <= 2; ++own)
                     for (uint32_t shared = 1; shared <= 3; ++shared)
                     {
                         // The action's own version and that of its shared part vary
                         // independently, 0 to 2 against 1 to 3. All nine pairs are written, so a
                         // version that is refused in one part meets various versions in the
                         // other.
                         ActionWriter::EntityAttachedFields f;
                         f.version = own;
                         f.baseVersion = shared;
                         f.entity = entity;
                         f.relation = static_cast<int32_t>(shared) - 1;
                         f.filter = static_cast<int32_t>(own);
                         f.entityTemplate = entityTemplate;
                         f.categories = categories;
                         // The shared version also picks the action: 2 writes the loop over
                         // attached entities with its body, 1 and 3 write the search for one. Of
                         // the nine entries three are loops and six are searches.
                         if (shared % 2 == 0)
                             ActionWriter::EntityForEachAttached(out, f, body);
                         else
                             ActionWriter::EntityFindAttached(out, f, static_cast<int32_t>(own) * 3);
                     }
                 for (uint32_t version = 15; version <= 26; ++version)
                 {
                     ActionWriter::EntityCastRayFields f;
                     f.version = version;
                     f.sourceEntity = entity;
                     f.sourceNode = "Muzzle";
                     f.camera = [](W& o) { RefWriter::CameraBlock(o, 1, RefWriter::Entity()); };
                     f.length = number(10.0f);
                     f.onCollide.count = 1;
                     f.onCollide.actions = [](W& o) { ActionWriter::Comment(o, "hit"); };
                     // Versions 15 to 26 give 1 to 6, then 0 to 5, so all seven kinds from 0 to 6
                     // occur across the twelve entries.
                     f.sourceKind = static_cast<int32_t>(version) % 7;
                     f.heading = number(270.0f);
                     f.pitch = number(120.0f);
                     // The target is polymorphic, so its type id comes first. The source entity
                     // above has a fixed class and is written as a bare block.
                     f.target = [](W& o) {
                         o.TypeId(FrameActionWriter::kDesiredTriggerId);
                         RefWriter::CommonBlock(o, RefWriter::Common());
                     };
                     f.targetNode = "Tip";
                     f.params = [](W& o) {
                         o.TypeId(gcDesiredEventParams::Type()->GetTypeId());
                         StringWriter::ParamsBlock(o, StringWriter::Params());
                     };
                     // Two entries, each in a version 2 block of its own. Their first byte is 9
                     // and then 10, while the other two bytes and the empty handle are the same in
                     // both.
                     f.ignoreList.count = 2;
                     f.ignoreList.entries = [](W& o) {
                         for (int i = 0; i < 2; ++i)
                         {
                             o.BeginBlock(2).U8(static_cast<uint8_t>(9 + i)).U8(1).U8(2);
                             RefWriter::Handle(o, {});
                             o.EndBlock();
                         }
                     };
                     // Just the first part of the start offset and the third part of the end
                     // offset get a value; the other parts stay empty, so filled and missing
                     // operands appear side by side.
                     f.startOffset[0] = number(1.0f);
                     f.endOffset[2] = number(2.0f);
                     f.droppedByte = 0xAB;
                     f.anyHit = true;
                     f.oldEntry = [](W& o) { RefWriter::EntryBlock(o, RefWriter::Entry()); };
                     f.sourceNodeIndex = number(1.0f);
                     f.radius = number(0.5f);
                     f.slideCount = number(1.0f);
                     f.surfacePoint = true;
                     // Laid out by hand as a version 1 block around a version 2 block and a value.
                     // Each BeginBlock needs its EndBlock in the reverse order, or the data that
                     // follows would count as part of this block.
                     f.surface = [](W& o) {
                         o.BeginBlock(1);
                         o.BeginBlock(2).U8(1).U8(0);
                         RefWriter::Handle(o, {});
                         o.U32(0);
                         o.EndBlock();
                         RefWriter::Value(o);
                         o.EndBlock();
                     };
                     f.droppedByte22 = 0xCD;
                     f.mask1 = 3;
                     f.rotationMode = 2;
                     f.startOffsetSpace = 4;
                     f.endOffsetSpace = 3;
                     ActionWriter::EntityCastRay(out, f);
                 }
             });
         }},
        {"ui-actions", 0,
         [](W& w) {
             const auto number = [](float value) { return [value](W& o) { ValueWriter::NumberNode(o, value); }; };
             const auto camera = [](W& o) { RefWriter::CameraBlock(o, 3, {}); };
             const auto instance = [](W& o) { RefWriter::UIInstanceBlock(o, {}); };
             const auto params = [](W& o) {
                 o.TypeId(gcDesiredEventParams::Type()->GetTypeId());
                 StringWriter::ParamsBlock(o, StringWriter::Params());
             };
             // Three arguments, the last of them empty. The same list goes into the dialogs, the
             // message and the fade.
             const ActionWriter::ListOf arguments{3, [](W& o) {
                                                      ValueWriter::NumberNode(o, 1.0f);
                                                      ValueWriter::NumberNode(o, 2.0f);
                                                      ActionWriter::None(o);
                                                  }};
             // One handler, which is itself made of an empty handle and a zero word, so the
             // handler list has an entry though it points at nothing.
             const ActionWriter::ListOf handlers{1, [](W& o) {
                                                     ActionWriter::MessageHandler(o, [](W& m) {
                                                         ActionWriter::NoHandle(m);
                                                         m.U32(0);
                                                     });
                                                 }};
             // Two descriptions of a widget are prepared, this one in the older form and a named
             // one below. The actions get both, at both of their versions, so the loops need no
             // branch to choose between them.
             ActionWriter::UIWidgetSelection old;
             old.version = 1;
             old.source = 0x207;
             old.widget = 0x10001;
             RefWriter::UIWidget named;
             named.source = 7;
             named.widget = 0x7FFFFFFF;
             // Captures a copy of named, so the writer stays usable inside the list body, which
             // takes its own copies in turn.
             const auto widget = [named](W& o) { RefWriter::UIWidgetBlock(o, named); };
             // One shown dialog, two hidden ones, two messages, one animation, two fades and two
             // widget loops make ten.
             ScriptWriter::List(w, 10, [=](W& out) {
                 ActionWriter::UIShowDialog show;
                 show.flags = 1;
                 show.slot = 2;
                 show.camera = camera;
                 show.dialogTemplate = [](W& o) {
                     RefWriter::Common c;
                     c.object = {0xB48D79DF, cGUID(0x5E, 0x8)};
                     RefWriter::CommonBlock(o, c);
                 };
                 show.parent = instance;
                 show.arguments = arguments;
                 show.params = params;
                 show.handlers = handlers;
                 ActionWriter::UIShowDialogNode(out, show);
                 for (uint32_t version = 1; version <= 2; ++version)
                 {
                     ActionWriter::UIHideDialog hide;
                     hide.version = version;
                     // Version 1 stores mode 0 and version 2 mode 3, so the two entries differ in
                     // more than their version.
                     hide.mode = version == 1 ? 0 : 3;
                     hide.camera = camera;
                     hide.dialog = instance;
                     hide.handlers = handlers;
                     hide.arguments = arguments;
                     hide.params = params;
                     ActionWriter::UIHideDialogNode(out, hide);
                 }
                 for (uint32_t version = 1; version <= 2; ++version)
                 {
                     ActionWriter::UISendMessage send;
                     send.version = version;
                     send.oldWidget = old;
                     send.widget = widget;
                     send.message = [](W& o) {
                         RefWriter::Entry entry;
                         entry.source = 1;
                         RefWriter::EntryBlock(o, entry);
                     };
                     send.arguments = arguments;
                     send.params = params;
                     // True at version 2 alone. Version 1 keeps the flag false.
                     send.toTemplateInstance = version == 2;
                     ActionWriter::UISendMessageNode(out, send);
                 }
                 ActionWriter::UIPlayAnimation play;
                 play.instance = instance;
                 play.priority = number(1.0f);
                 play.blendTime = number(0.5f);
                 ActionWriter::UIPlayAnimationNode(out, play);
                 for (uint32_t version = 3; version <= 4; ++version)
                 {
                     ActionWriter::UIFade fade;
                     fade.version = version;
                     // Different flags at the two versions: 3 has the lowest two bits set, 0xE has
                     // the three above the lowest. Between them the low four bits are all used.
                     fade.flags = version == 3 ? 3 : 0xE;
                     fade.camera = camera;
                     fade.material = [](W& o) { RefWriter::Handle(o, {0x10, cGUID(0x5E, 0x9)}); };
                     fade.duration = fade.barHeight = number(1.0f);
                     fade.completion.count = 1;
                     fade.completion.actions = [](W& o) { ActionWriter::Break(o); };
                     fade.arguments = arguments;
                     ActionWriter::UIFadeNode(out, fade);
                 }
                 for (uint32_t version = 1; version <= 2; ++version)
                 {
                     ActionWriter::UIWidgetForEach loop;
                     loop.version = version;
                     loop.oldWidget = old;
                     loop.widget = widget;
                     // Count and writer are given together as one list value: a continue and a
                     // break, two entries.
                     loop.body = {2, [](W& o) {
                                      ActionWriter::Continue(o);
                                      ActionWriter::Break(o);
                                  }};
                     ActionWriter::UIWidgetForEachNode(out, loop);
                 }
             });
         }},
        {"light-actions", 0,
         [](W& w) {
             const auto number = [](float value) { return [value](W& o) { ValueWriter::NumberNode(o, value); }; };
             // Five entries for versions 2 to 6 and three for the targets 0 to 2 make eight.
             ScriptWriter::List(w, 8, [=](W& out) {
                 // Versions 2 to 6 (the outer two rejected), then both
                 // targets at the newest one with every operand.
                 for (uint32_t version = 2; version <= 6; ++version)
                 {
                     ActionWriter::LightOp l;
                     l.version = version;
                     // The older way to name the light, through an object with a relationship. It
                     // is filled at each version next to the newer entity operand, so this loop
                     // always provides both.
                     l.oldLight = [](W& o) {
                         RefWriter::Common c;
                         c.primary = 2;
                         c.relationship = [](W& r) { RefWriter::Relationship(r, 7); };
                         RefWriter::CommonBlock(o, c);
                     };
                     l.mask = 0x3;
                     l.op = static_cast<int32_t>(version);
                     l.fadeTime = number(0.0999f);
                     // The target alternates 0, 1, 0, 1, 0 over versions 2 to 6. Of the versions
                     // that are not refused, 3 and 5 therefore have target 1 and version 4 has
                     // target 0.
                     l.target = static_cast<int32_t>(version % 2);
                     l.entity = [](W& o) { RefWriter::EntityBlock(o, RefWriter::Entity()); };
                     l.subGeomIndex = number(1.9f);
                     l.graph = [](W& o) { RefWriter::CommonBlock(o, RefWriter::Common()); };
                     l.rate = number(2.0f);
                     l.scale = number(0.5f);
                     l.intensity = number(0.25f);
                     l.color = 0x80FF4000;
                     l.droppedByte = 0xAB;
                     l.randomStart = 0;
                     ActionWriter::LightOpNode(out, l);
                 }
                 // The version is left at the struct's own value here. The loop goes one past the
                 // two targets, so the last entry has a target that names neither, and the
                 // operation rises with it from 3 to 5.
                 for (int32_t target = 0; target <= 2; ++target)
                 {
                     ActionWriter::LightOp l;
                     l.target = target;
                     l.op = 3 + target;
                     l.mask = 0xFFFFFFFF;
                     l.entity = [](W& o) { RefWriter::EntityBlock(o, RefWriter::Entity()); };
                     l.graph = [](W& o) { RefWriter::CommonBlock(o, RefWriter::Common()); };
                     // A negative fraction, where the loop above used 1.9, so the index operand is
                     // covered on both sides of zero and never with a whole number.
                     l.subGeomIndex = number(-0.5f);
                     ActionWriter::LightOpNode(out, l);
                 }
             });
         }},
        // Camera operations, environment operations, portals and physics, at
        // every stored version and one past each end.
        {"camera-op-environment-portal-physics-actions", 0,
         [](W& w) {
             const auto number = [](float value) { return [value](W& o) { ValueWriter::NumberNode(o, value); }; };
             // Returns a writer for a camera block of the given kind. The kind is copied into the
             // writer, which runs after the call has returned.
             const auto camera = [](int32_t kind) {
                 return [kind](W& o) { RefWriter::CameraBlock(o, kind, RefWriter::Entity()); };
             };
             const auto handle = [](uint32_t typeId, uint32_t low) {
                 return [=](W& o) { RefWriter::Handle(o, {typeId, cGUID(0x5E, low)}); };
             };
             // One term for each loop: versions 0 to 5, 0 to 6, 0 to 2 and 0 to 2, 19 entries in
             // all. As each range goes one past both ends, the versions in use are 1 to 4, 1 to 5,
             // and 1 for the last two.
             ScriptWriter::List(w, 6 + 7 + 3 + 3, [=](W& out) {
                 for (uint32_t version = 0; version <= 5; ++version)
                 {
                     ActionWriter::CameraOp a;
                     a.version = version;
                     // Versions 0 to 5 give camera kinds 1 to 6, so each round has a different
                     // kind of camera block.
                     a.camera = camera(static_cast<int32_t>(version) + 1);
                     // Gives the operations 1, 4, 7, 10, 13 and 16, spread out so that six entries
                     // sample a wide range.
                     a.op = static_cast<int32_t>(version * 3 + 1);
                     a.overrideMatch = static_cast<uint8_t>(version % 2);
                     a.value = number(2.9f);
                     a.time = number(0.5f);
                     a.mask = 0x0F0F0F0F;
                     a.droppedWord = 0xABCD;
                     a.effect = handle(0x61, 0x40);
                     a.messageEntity = [](W& o) { RefWriter::EntityBlock(o, RefWriter::Entity()); };
                     // Captures by copy because the entry's offset is made with the number helper
                     // from the body around it.
                     a.rendererVariable = [=](W& o) {
                         RefWriter::Entry e;
                         e.source = 1;
                         e.offset = number(1.0f);
                         RefWriter::EntryBlock(o, e);
                     };
                     ActionWriter::CameraOpNode(out, a);
                 }
                 for (uint32_t version = 0; version <= 6; ++version)
                 {
                     ActionWriter::EnvironmentOp a;
                     a.version = version;
                     a.camera = camera(6);
                     // Even operations from 0 to 12. Since versions 0 and 6 lie past the ends, the
                     // entries that count have the operations 2 to 10.
                     a.op = static_cast<int32_t>(version * 2);
                     a.overrideMatch = 1;
                     a.value = number(45.0f);
                     a.fadeTime = number(2.0f);
                     a.color = 0x80FF0000;
                     // The three handles share one type id and differ in the id behind it, 0x41 to
                     // 0x43, so a handle that ends up in the wrong member can be recognised.
                     a.environment = handle(0x31A, 0x41);
                     a.object = handle(0x31A, 0x42);
                     a.invalidate = 1;
                     a.dropped = handle(0x31A, 0x43);
                     ActionWriter::EnvironmentOpNode(out, a);
                 }
                 // The loop counter is passed twice, first as the operation and last as the block
                 // version, so the two move together. The physics loop below does the same.
                 for (uint32_t version = 0; version <= 2; ++version)
                     ActionWriter::PortalActivateNode(
                         out, static_cast<uint8_t>(version), [](W& o) { RefWriter::CommonBlock(o, RefWriter::Common()); },
                         version);
                 for (uint32_t version = 0; version <= 2; ++version)
                     ActionWriter::PhysicsOpNode(out, static_cast<int32_t>(version), number(2.7f), version);
             });
         }},
        // Entity animation, attack and controller target actions, at every
        // stored version.
        {"entity-animation-actions", 0,
         [](W& w) {
             const auto number = [](float value) { return [value](W& o) { ValueWriter::NumberNode(o, value); }; };
             const auto entity = [](W& o) { RefWriter::EntityBlock(o, RefWriter::Entity()); };
             const auto animation = [](W& o) {
                 RefWriter::Common c;
                 c.version = 2;
                 RefWriter::CommonBlock(o, c);
             };
             const auto entry = [](W& o) {
                 RefWriter::Entry e;
                 e.source = 1;
                 RefWriter::EntryBlock(o, e);
             };
             // Two whole-body animations, four partial-body ones and four blend weights make ten.
             ScriptWriter::List(w, 2 + 4 + 4, [=](W& out) {
                 for (uint32_t version = 5; version <= 6; ++version)
                 {
                     ActionWriter::EntityPlayAnimation a;
                     a.version = version;
                     a.entity = entity;
                     // A small block of its own with version 7 and two words, written in place of
                     // the older member. Being a block, it marks its own end.
                     a.oldBlock = [](W& o) { o.BeginBlock(7).U32(1).U32(2).EndBlock(); };
                     a.droppedWord = 0xDEADBEEF;
                     a.animation = animation;
                     a.startPhase = number(0.5f);
                     ActionWriter::EntityPlayAnimationNode(out, a);
                 }
                 for (uint32_t version = 4; version <= 7; ++version)
                 {
                     ActionWriter::EntityPlayPartialBodyAnimation a;
                     a.version = version;
                     a.entity = entity;
                     a.controller = entry;
                     a.droppedWord = 7;
                     a.animation = animation;
                     // A negative start phase, where the whole-body animation has 0.5, so values
                     // on both sides of zero are stored.
                     a.startPhase = number(-0.25f);
                     a.droppedByte = 0xCD;
                     ActionWriter::EntityPlayPartialBodyAnimationNode(out, a);
                 }
                 for (uint32_t version = 1; version <= 4; ++version)
                 {
                     ActionWriter::EntitySetAnimationBlendWeight a;
                     a.version = version;
                     a.entity = entity;
                     a.weight = number(0.75f);
                     a.time = number(0.25f);
                     a.entry = 0x00010002;
                     ActionWriter::EntitySetAnimationBlendWeightNode(out, a);
                 }
             });
         }},
        {"entity-attack-actions", 0,
         [](W& w) {
             const auto entity = [](W& o) { RefWriter::EntityBlock(o, RefWriter::Entity()); };
             ScriptWriter::List(w, 8, [=](W& out) {
                 // Two kinds at four versions each give the eight entries of the list. The kind
                 // decides nothing but whether the attack is for part of the body; the fields are
                 // otherwise the same.
                 for (int kind = 0; kind < 2; ++kind)
                     for (uint32_t version = 4; version <= 7; ++version)
                     {
                         // 4 and 7 are passed over.
                         ActionWriter::EntityAttack a;
                         a.version = version;
                         a.partialBody = kind == 1;
                         a.entity = entity;
                         // Versions 4 to 7 give 1, 2, 0 and 1. As the outer two versions are
                         // passed over, the attacks that are kept have operation 2 at version 5
                         // and operation 0 at version 6.
                         a.operation = static_cast<int32_t>(version % 3);
                         a.attack = [](W& o) {
                             RefWriter::Common c;
                             c.version = 2;
                             RefWriter::CommonBlock(o, c);
                         };
                         a.oldOperand = [](W& o) { ValueWriter::NumberNode(o, 3.0f); };
                         a.controller = [](W& o) { RefWriter::EntryBlock(o, RefWriter::Entry()); };
                         ActionWriter::EntityAttackNode(out, a);
                     }
             });
         }},
        // The activation and controller actions at every version they
        // accept, and one of each that is passed over.
        {"entity-activation-actions", 0,
         [](W& w) {
             const auto entity = [](W& o) { RefWriter::EntityBlock(o, RefWriter::Entity()); };
             const auto entry = [](W& o) {
                 RefWriter::Entry e;
                 e.source = 1;
                 RefWriter::EntryBlock(o, e);
             };
             const auto number = [](float value) { return [value](W& o) { ValueWriter::NumberNode(o, value); }; };
             // Versions 2 to 5, 2 to 4 and 4 to 7, eleven entries in all. A range covers the
             // accepted versions plus one that is not, so a new version shifts both the loop and
             // its term.
             ScriptWriter::List(w, 4 + 3 + 4, [=](W& out) {
                 for (uint32_t version = 2; version <= 5; ++version)
                 {
                     ActionWriter::EntityActivate a;
                     a.version = version;
                     a.entity = entity;
                     // The highest and the lowest bit of the word, so a mask cut to fewer bits or
                     // treated as signed would be noticeable.
                     a.groupMask = 0x80000001u;
                     a.operation = static_cast<int32_t>(version);
                     a.time = number(0.5f);
                     // Versions 2 to 5 give the scopes 2, 0, 1 and 2, so each of the three is
                     // stored at least once.
                     a.scope = static_cast<int32_t>(version % 3);
                     a.groupNumber = number(32.0f);
                     ActionWriter::EntityActivateNode(out, a);
                 }
                 for (uint32_t version = 2; version <= 4; ++version)
                 {
                     ActionWriter::EntityActivatePartialController a;
                     a.version = version;
                     a.entity = entity;
                     a.operation = 1;
                     a.controller = entry;
                     // A time of exactly zero, in contrast to the half used for the whole-entity
                     // action above.
                     a.time = number(0.0f);
                     ActionWriter::EntityActivatePartialControllerNode(out, a);
                 }
                 for (uint32_t version = 4; version <= 7; ++version)
                 {
                     ActionWriter::EntitySetPrimaryController a;
                     a.version = version;
                     a.entity = entity;
                     a.oldOperand = number(1.0f);
                     // The two old bytes get different values, so their order can be seen in the
                     // stored form.
                     a.oldBytes[0] = 1;
                     a.oldBytes[1] = 2;
                     a.controller = entry;
                     a.useTemplateDefault = 1;
                     ActionWriter::EntitySetPrimaryControllerNode(out, a);
                 }
             });
         }},
        // The message actions at every version they accept (version 6 with
        // both delivery bytes), with trailing empty arguments, and one of
        // each that is passed over.
        {"entity-message-actions", 0,
         [](W& w) {
             const auto entity = [](W& o) { RefWriter::EntityBlock(o, RefWriter::Entity()); };
             const auto entry = [](W& o) {
                 RefWriter::Entry e;
                 e.source = 1;
                 RefWriter::EntryBlock(o, e);
             };
             const auto params = [](W& o) {
                 o.TypeId(gcDesiredEventParams::Type()->GetTypeId());
                 StringWriter::ParamsBlock(o, StringWriter::Params());
             };
             using ActionWriter::ListOf;
             // Six numbers from 1 to 6 and two empty entries make the eight. The empties count as
             // arguments in the file, so the count is that of stored entries and not of the values
             // among them.
             const ListOf arguments{8, [](W& o) {
                                        for (int i = 0; i < 6; ++i)
                                            ValueWriter::NumberNode(o, static_cast<float>(i + 1));
                                        ActionWriter::None(o);
                                        ActionWriter::None(o);
                                    }};
             // The first term is four versions from 5 to 8 and the extra message written after
             // that loop; the second is versions 3 and 4 of the partial-controller message.
             ScriptWriter::List(w, 5 + 2, [=](W& out) {
                 for (uint32_t version = 5; version <= 8; ++version)
                 {
                     ActionWriter::EntitySendMessage a;
                     a.version = version;
                     a.entity = entity;
                     a.message = entry;
                     a.arguments = arguments;
                     a.params = params;
                     a.droppedWord = 0xDEADBEEF;
                     a.delivery = 1;
                     ActionWriter::EntitySendMessageNode(out, a);
                 }
                 // A second message at version 6 that leaves the delivery byte at its default,
                 // where the loop sets it to 1. It also has no arguments and no parameters, so it
                 // is the short form of the action.
                 ActionWriter::EntitySendMessage zero;
                 zero.version = 6;
                 zero.entity = entity;
                 zero.message = entry;
                 ActionWriter::EntitySendMessageNode(out, zero);
                 for (uint32_t version = 3; version <= 4; ++version)
                 {
                     ActionWriter::EntitySendPartialControllerMessage a;
                     a.version = version;
                     a.entity = entity;
                     a.controller = entry;
                     a.message = entry;
                     a.arguments = arguments;
                     a.params = params;
                     ActionWriter::EntitySendPartialControllerMessageNode(out, a);
                 }
             });
         }},
        {"entity-controller-target-actions", 0,
         [](W& w) {
             const auto entity = [](W& o) { RefWriter::EntityBlock(o, RefWriter::Entity()); };
             const auto entry = [](W& o) {
                 RefWriter::Entry e;
                 e.source = 1;
                 // The entry has an offset operand here, where the entries of the message seed
                 // have none, so the nested value is read as part of each controller.
                 e.offset = [](W& v) { ValueWriter::NumberNode(v, 1.0f); };
                 RefWriter::EntryBlock(o, e);
             };
             // Three controller targets, nine of the ik kind, two curve targets and two attractors
             // make sixteen.
             ScriptWriter::List(w, 3 + 9 + 2 + 2, [=](W& out) {
                 for (int32_t mode = 0; mode < 3; ++mode)
                 {
                     ActionWriter::EntitySetControllerTarget a;
                     a.entity = entity;
                     a.controller = entry;
                     a.mode = mode;
                     a.targetEntity = entity;
                     a.node = "Head";
                     ActionWriter::EntitySetControllerTargetNode(out, a);
                 }
                 for (int32_t mode = 0; mode < 9; ++mode)
                 {
                     ActionWriter::EntitySetControllerTarget a;
                     // The same struct and writer serve both kinds of target, and this flag tells
                     // them apart. The loop above leaves it unset and goes through three modes,
                     // this one through nine.
                     a.ik = true;
                     a.entity = entity;
                     a.controller = entry;
                     a.mode = mode;
                     a.targetEntity = entity;
                     a.node = "Hand";
                     a.blendTime = [](W& o) { ValueWriter::NumberNode(o, 0.5f); };
                     // The last mode alone is given trailing data, five values from 1 to 5, so the
                     // end of the block is read both with and without them.
                     if (mode == 8)
                         a.trailing = {1, 2, 3, 4, 5};
                     ActionWriter::EntitySetControllerTargetNode(out, a);
                 }
                 for (int32_t mode = 0; mode < 2; ++mode)
                 {
                     ActionWriter::EntitySetGeomCurveTarget a;
                     a.entity = entity;
                     a.subGeom = 1;
                     a.mode = mode;
                     a.point = [](W& o) { RefWriter::CommonBlock(o, RefWriter::Common()); };
                     a.targetEntity = entity;
                     a.node = "Muzzle";
                     ActionWriter::EntitySetGeomCurveTargetNode(out, a);
                 }
                 for (int32_t mode = 0; mode < 2; ++mode)
                 {
                     ActionWriter::EntitySetAttractor a;
                     a.mode = mode;
                     a.entity = entity;
                     a.attractor = entity;
                     a.node = "Hand";
                     a.nodeIndex = [](W& o) { ValueWriter::NumberNode(o, 3.0f); };
                     ActionWriter::EntitySetAttractorNode(out, a);
                 }
             });
         }},
        // The move, attach and path actions at every version they accept
        // (version 5 moves with and without the position-only flag), and
        // one of each that is passed over.
        {"entity-move-attach-path-actions", 0,
         [](W& w) {
             const auto number = [](float value) { return [value](W& o) { ValueWriter::NumberNode(o, value); }; };
             const auto entity = [](W& o) { RefWriter::EntityBlock(o, RefWriter::Entity()); };
             const auto object = [](W& o) { RefWriter::CommonBlock(o, RefWriter::Common()); };
             // The first term is five versions from 4 to 8 plus one extra move at version 5; three
             // attachments and two paths follow, eleven entries in all.
             ScriptWriter::List(w, 6 + 3 + 2, [=](W& out) {
                 for (uint32_t version = 4; version <= 8; ++version)
                 {
                     ActionWriter::EntityMoveTo a;
                     a.version = version;
                     a.entity = entity;
                     a.point = object;
                     a.targetEntity = entity;
                     a.time = number(0.5f);
                     // Just the middle part of the offset is given, so the operand stands between
                     // two empty ones.
                     a.offset[1] = number(2.0f);
                     a.targetKind = 1;
                     // Version 5 gets 0x4 and the others 0x21. The two share no bit, so version 5
                     // is tried with a set of flags that no other round has.
                     a.flags = version == 5 ? 0x4 : 0x21;
                     a.node = "Muzzle";
                     a.nodeIndex = number(1.0f);
                     a.forward = 1;
                     a.heading = number(90.0f);
                     a.camera = [](W& o) { RefWriter::CameraBlock(o, 6, RefWriter::Entity()); };
                     a.speed = number(4.0f);
                     ActionWriter::EntityMoveToNode(out, a);
                 }
                 // The partner of the version 5 entry in the loop: the flags keep their default,
                 // and so do the time, the node and the camera, which leaves a move with three
                 // operands.
                 ActionWriter::EntityMoveTo old;
                 old.version = 5;
                 old.entity = entity;
                 old.point = object;
                 old.targetEntity = entity;
                 ActionWriter::EntityMoveToNode(out, old);
                 for (uint32_t version = 4; version <= 6; ++version)
                 {
                     ActionWriter::EntityAttach a;
                     a.version = version;
                     // Versions 4 and 5 attach with mode 2 and version 6 with mode 1. The node,
                     // launch speed and heading are given whichever mode is stored.
                     a.mode = version == 6 ? 1 : 2;
                     a.child = entity;
                     a.parent = entity;
                     a.node = "Hand";
                     a.nodeIndex = number(2.0f);
                     a.launchSpeed = number(10.0f);
                     a.launchHeading = number(45.0f);
                     ActionWriter::EntityAttachNode(out, a);
                 }
                 for (uint32_t version = 2; version <= 3; ++version)
                 {
                     ActionWriter::EntityAssignPath a;
                     a.version = version;
                     a.flags = 0x47;
                     a.entity = entity;
                     a.path = object;
                     a.start = number(0.25f);
                     a.end = number(0.7f);
                     // The list run on completion holds one comment, as its count says. The count
                     // has to be set by hand next to the writer.
                     a.onCompleted.count = 1;
                     a.onCompleted.actions = [](W& o) { ActionWriter::Comment(o, "done"); };
                     ActionWriter::EntityAssignPathNode(out, a);
                 }
             });
         }},
        // The navigation and planner actions at every version they accept:
        // objects, names stored with capitals, operands and events.
        {"navmesh-planner-actions", 0,
         [](W& w) {
             const auto number = [](float value) { return [value](W& o) { ValueWriter::NumberNode(o, value); }; };
             const auto entity = [](W& o) { RefWriter::EntityBlock(o, RefWriter::Entity()); };
             // Writes the type id itself because the start and goal objects are polymorphic; the
             // common block after it has its default fields.
             const auto point = [](W& o) {
                 o.TypeId(0x14D);
                 RefWriter::CommonBlock(o, RefWriter::Common());
             };
             ScriptWriter::List(w, 2 + 5, [=](W& out) {
                 for (uint32_t version = 1; version <= 2; ++version)
                 {
                     ActionWriter::NavMeshOp a;
                     a.version = version;
                     // Version 2 stores 0x4F, which is the 0x40 of version 1 with the low four
                     // bits added, so the two entries differ by exactly those bits.
                     a.flags = version == 1 ? 0x40 : 0x4F;
                     a.entity = entity;
                     a.radius = number(0.4f);
                     a.height = number(1.8f);
                     a.goalSource = 1;
                     a.startObject = point;
                     a.startNode = "Hand";
                     a.startNodeIndex = number(2.0f);
                     a.followSpeed = number(1.5f);
                     a.onCompleted.count = 1;
                     a.onCompleted.actions = [](W& o) { ActionWriter::Comment(o, "arrived"); };
                     ActionWriter::NavMeshOpNode(out, a);
                 }
                 for (uint32_t version = 1; version <= 5; ++version)
                 {
                     ActionWriter::PlannerOp a;
                     a.version = version;
                     // The operation equals the version, so the five planner entries also cover
                     // the operations 1 to 5.
                     a.op = static_cast<int32_t>(version);
                     a.entity = entity;
                     a.delay = number(0.5f);
                     a.goalObject = point;
                     a.priority = 200;
                     a.makePlan = 1;
                     ActionWriter::PlannerOpNode(out, a);
                 }
             });
         }},
        // The widget actions at every version they accept.
        {"widget-actions", 0,
         [](W& w) {
             const auto number = [](float value) { return [value](W& o) { ValueWriter::NumberNode(o, value); }; };
             const auto handle = [](uint32_t typeId, uint32_t id) {
                 return [typeId, id](W& o) { RefWriter::Handle(o, {typeId, cGUID(0x5E, id)}); };
             };
             // The sprite is named by a handle with its own id, 0x20, which keeps it apart from
             // the tables and fonts below with 0x21 and 0x22.
             const auto sprite = [](W& o) {
                 RefWriter::Common c;
                 c.object = {0x3D, cGUID(0x5E, 0x20)};
                 RefWriter::CommonBlock(o, c);
             };
             // The old selection and the named one have the same source but different widgets,
             // 0x10001 against 0x20002. Both are given at each version, so the widget that comes
             // out shows which of the two was read.
             ActionWriter::UIWidgetSelection old;
             old.source = 7;
             old.widget = 0x10001;
             RefWriter::UIWidget named;
             named.source = 7;
             named.widget = 0x20002;
             const auto widget = [named](W& o) { RefWriter::UIWidgetBlock(o, named); };
             // Two texts, then two rounds of four different actions, three list box and two edit
             // box operations: 2 + 8 + 3 + 2 = 15.
             ScriptWriter::List(w, 15, [=](W& out) {
                 for (uint32_t version = 6; version <= 7; ++version)
                 {
                     ActionWriter::UISetText text;
                     text.version = version;
                     // Version 6 takes its text from source 0 and version 7 from source 2, while
                     // the operands for string, table and index are filled for both.
                     text.source = version == 6 ? 0 : 2;
                     text.paramSwitch = 1;
                     text.oldWidget = old;
                     text.widget = widget;
                     text.table = handle(0x11C, 0x21);
                     text.string = 0x30001;
                     text.stringValue = [](W& o) { StringWriter::FixedObject(o, true, "text"); };
                     text.index = number(1.0f);
                     text.tableRef = [](W& o) {
                         o.TypeId(gcDesiredStringTable::Type()->GetTypeId());
                         RefWriter::Common c;
                         c.object = {0x11C, cGUID(0x5E, 0x21)};
                         RefWriter::CommonBlock(o, c);
                     };
                     text.paramIndex = 2;
                     ActionWriter::UISetTextNode(out, text);
                 }
                 for (uint32_t version = 1; version <= 2; ++version)
                 {
                     ActionWriter::UISetTextSprite textSprite;
                     textSprite.version = version;
                     textSprite.oldWidget = old;
                     textSprite.widget = widget;
                     textSprite.spriteIndex = number(1.0f);
                     textSprite.sprite = sprite;
                     ActionWriter::UISetTextSpriteNode(out, textSprite);
                     ActionWriter::UISetTextColor color;
                     color.version = version;
                     color.oldWidget = old;
                     color.widget = widget;
                     // Version 1 stores slot 4 and version 2 slot 5, so the two versions do not
                     // share a slot.
                     color.slot = version == 1 ? 4 : 5;
                     color.color = 0x80FF0000;
                     ActionWriter::UISetTextColorNode(out, color);
                     ActionWriter::UISetSprite setSprite;
                     setSprite.version = version;
                     setSprite.oldWidget = old;
                     setSprite.widget = widget;
                     setSprite.oldWord = 0x12345678;
                     setSprite.sprite = sprite;
                     ActionWriter::UISetSpriteNode(out, setSprite);
                     ActionWriter::UISetFont font;
                     font.version = version;
                     font.oldWidget = old;
                     font.widget = widget;
                     // The handle's type changes with the version while its id stays 0x22, so the
                     // two entries refer to the font through different types.
                     font.style = handle(version == 1 ? 0x3D : 0xD7E6D82A, 0x22);
                     ActionWriter::UISetFontNode(out, font);
                 }
                 for (uint32_t version = 2; version <= 4; ++version)
                 {
                     ActionWriter::UIListBoxOp list;
                     list.version = version;
                     list.oldWidget = old;
                     list.widget = widget;
                     list.a = number(3.0f);
                     list.b = number(0.5f);
                     // Versions 2, 3 and 4 give the operations 4, 5 and 6.
                     list.op = static_cast<int32_t>(version + 2);
                     ActionWriter::UIListBoxOpNode(out, list);
                 }
                 for (uint32_t version = 2; version <= 3; ++version)
                 {
                     ActionWriter::UIEditBoxOp edit;
                     edit.version = version;
                     edit.oldWidget = old;
                     edit.widget = widget;
                     edit.op = version == 2 ? 0 : 4;
                     edit.string = [](W& o) { StringWriter::FixedObject(o, true, "abc"); };
                     edit.operand = number(2.0f);
                     ActionWriter::UIEditBoxOpNode(out, edit);
                 }
             });
         }},
        // The movie and cinematic actions at every version they accept.
        {"movie-cinematic-actions", 0,
         [](W& w) {
             const auto number = [](float value) { return [value](W& o) { ValueWriter::NumberNode(o, value); }; };
             const auto initiator = [](W& o) {
                 o.TypeId(FrameActionWriter::kDesiredTriggerId);
                 RefWriter::Common c;
                 c.version = 2;
                 RefWriter::CommonBlock(o, c);
             };
             // Six movies at versions 1 to 6 and four cinematics at versions 2 to 5 make ten.
             ScriptWriter::List(w, 10, [=](W& out) {
                 for (uint32_t version = 1; version <= 6; ++version)
                 {
                     ActionWriter::PlayMovie p;
                     p.version = version;
                     p.name = "intro";
                     // The source rises with the version from 1 to 6. Name, cinematic, indices and
                     // text are given each time, so whichever source is stored finds its operands
                     // filled.
                     p.source = static_cast<int32_t>(version);
                     p.cinematic = [](W& o) { RefWriter::Handle(o, {0x163, cGUID(0x5E, 0x30)}); };
                     p.streamed = cGUID(0x51, 0x52);
                     p.initiator = initiator;
                     p.parameter = number(1.5f);
                     // A fraction for the group and, on the next line, a negative number for the
                     // entry: neither is a plain index, so the seed also covers operands that need
                     // converting.
                     p.groupIndex = number(2.9f);
                     p.entryIndex = number(-1.0f);
                     p.nameText = [](W& o) { StringWriter::FixedObject(o, true, "clip"); };
                     p.droppedValue = number(9.0f);
                     p.droppedHandle = [](W& o) { RefWriter::Handle(o, {0x209, cGUID(0x5E, 0x31)}); };
                     ActionWriter::PlayMovieNode(out, p);
                 }
                 for (uint32_t version = 2; version <= 5; ++version)
                 {
                     ActionWriter::PlayCinematic p;
                     p.version = version;
                     // Versions 2 to 5 give the modes 5 to 8, one for each entry.
                     p.mode = static_cast<int32_t>(version + 3);
                     p.externalCinematic = [](W& o) { RefWriter::Handle(o, {0x209, cGUID(0x5E, 0x32)}); };
                     p.streamed = cGUID(0x61, 0x62);
                     p.initiator = initiator;
                     // Two arguments, the second empty. This lambda copies the number helper
                     // because it runs later, inside the writer.
                     p.arguments = {2, [=](W& o) {
                                        ValueWriter::NumberNode(o, 0.5f);
                                        ActionWriter::None(o);
                                    }};
                     p.groupIndex = number(1.0f);
                     p.entryIndex = number(0.0f);
                     ActionWriter::PlayCinematicNode(out, p);
                 }
             });
         }},
        // The camera-mode actions at every version they accept and one past
        // it, node names with capitals, a rejected camera-mode block, a
        // rejected action part inside it and the abstract base on its own.
        {"camera-mode-actions", 0,
         [](W& w) {
             const auto number = [](float value) { return [value](W& o) { ValueWriter::NumberNode(o, value); }; };
             const auto entity = [](W& o) { RefWriter::EntityBlock(o, RefWriter::Entity()); };
             const auto common = [](W& o) { RefWriter::CommonBlock(o, RefWriter::Common()); };
             // Returns a new camera-mode part by value, so each action can have its own versions
             // without touching the others. The first argument is the version of the camera-mode
             // block and the second that of the action part inside it; the usual pair is 1 and 3.
             const auto mode = [=](uint32_t version, uint32_t baseVersion) {
                 ActionWriter::CameraMode m;
                 m.version = version;
                 m.baseVersion = baseVersion;
                 m.camera = [](W& o) { RefWriter::CameraBlock(o, 6, RefWriter::Entity()); };
                 m.time = number(0.0016f);
                 m.overrideMatch = 1;
                 return m;
             };
             // One bare camera mode, two plus two looks from a point, three follows, four looks
             // from an entity's node, three paths and two listeners make seventeen.
             ScriptWriter::List(w, 17, [=](W& out) {
                 ActionWriter::CameraModeNode(out, mode(1, 3));
                 for (uint32_t version = 1; version <= 2; ++version)
                 {
                     ActionWriter::CameraLookFromPoint a;
                     a.version = version;
                     a.mode = mode(1, 3);
                     a.point = common;
                     a.lookAt = entity;
                     ActionWriter::CameraLookFromPointNode(out, a);
                 }
                 // Writes two broken variants of the same action. The value 2 gives a camera-mode
                 // block of version 2 with the usual action part, and 1 gives the usual block with
                 // an action part of version 2. The operands behind them are complete in both.
                 for (uint32_t blockVersion : {2u, 1u})
                 {
                     ActionWriter::CameraLookFromPoint a;
                     a.mode = blockVersion == 2 ? mode(2, 3) : mode(1, 2);
                     a.point = common;
                     a.lookAt = entity;
                     ActionWriter::CameraLookFromPointNode(out, a);
                 }
                 for (uint32_t version = 1; version <= 3; ++version)
                 {
                     ActionWriter::CameraFollowEntity a;
                     a.version = version;
                     a.mode = mode(1, 3);
                     a.entity = entity;
                     // Versions 1 to 3 give the kinds -1, 0 and 1, so a negative kind is stored
                     // too.
                     a.kind = static_cast<int32_t>(version) - 2;
                     ActionWriter::CameraFollowEntityNode(out, a);
                 }
                 for (uint32_t version = 1; version <= 4; ++version)
                 {
                     ActionWriter::CameraLookFromEntityNode a;
                     a.version = version;
                     a.mode = mode(1, 3);
                     a.entity = entity;
                     a.node = "Head_Bone";
                     a.nearOffset = 1;
                     // A negative fraction as node index, where the listener below uses the whole
                     // number 3.
                     a.nodeIndex = number(-2.7f);
                     ActionWriter::CameraLookFromEntityNodeNode(out, a);
                 }
                 for (int32_t pathMode = 0; pathMode <= 2; ++pathMode)
                 {
                     ActionWriter::CameraLookFromPath a;
                     // The third path mode is the one written at version 2; modes 0 and 1 stay at
                     // version 1. Loop and version are tied, so adding a mode also means deciding
                     // its version.
                     a.version = pathMode == 2 ? 2 : 1;
                     a.mode = mode(1, 3);
                     a.tracked = a.lookAt = entity;
                     a.path = common;
                     a.pathMode = pathMode;
                     // The start lies below zero and the end at a thousand million, so both are
                     // far from an ordinary path position and reach the reader just as they are.
                     a.start = number(-3.0f);
                     a.end = number(1e9f);
                     a.row = number(1.0f);
                     // The mode is reused as a byte and gives 0, 1 and 2, so the flag is also
                     // stored with a value other than 0 or 1.
                     a.startAtClosest = static_cast<uint8_t>(pathMode);
                     a.lookAtEntity = 1;
                     ActionWriter::CameraLookFromPathNode(out, a);
                 }
                 for (uint32_t version = 1; version <= 2; ++version)
                 {
                     ActionWriter::CameraAttachListener a;
                     a.version = version;
                     a.mode = mode(1, 3);
                     a.entity = entity;
                     a.node = "EAR";
                     a.nodeIndex = number(3.0f);
                     ActionWriter::CameraAttachListenerNode(out, a);
                 }
             });
         }},
        // The physics, shape and mask actions at every version they accept,
        // and one of each that is passed over.
        {"entity-physics-shape-mask-actions", 0,
         [](W& w) {
             const auto entity = [](W& o) { RefWriter::EntityBlock(o, RefWriter::Entity()); };
             const auto number = [](float v) { return [v](W& o) { ValueWriter::NumberNode(o, v); }; };
             // Six impulses, two physics operations, six shapes and three collision masks make
             // seventeen.
             ScriptWriter::List(w, 17, [=](W& out) {
                 for (uint32_t version = 3; version <= 8; ++version)
                 {
                     ActionWriter::EntityApplyImpulse a;
                     a.version = version;
                     // Versions 3 to 8 give the types 3 to 7 and then 0. The position source on
                     // the next line goes through 0, 1 and 2 twice.
                     a.type = static_cast<int32_t>(version % 8);
                     a.positionSource = static_cast<int32_t>(version % 3);
                     a.node = "Hand";
                     a.entity = entity;
                     a.heading = number(90.0f);
                     a.strength = number(2.0f);
                     a.turnStrength = number(1.0f);
                     // Fills each obsolete operand by reference, however many the array has, so
                     // this loop stays right if its size changes. A copy in the loop variable
                     // would leave the array empty.
                     for (ActionWriter::Body& obsolete : a.obsolete)
                         obsolete = number(0.0f);
                     a.colliderIndex = number(1.7f);
                     a.colliderSource = 1;
                     a.colliderName = "Arm";
                     a.radius = number(3.0f);
                     a.otherEntity = entity;
                     a.rawMagnitude = 0;
                     ActionWriter::EntityApplyImpulseNode(out, a);
                 }
                 for (uint32_t version = 1; version <= 2; ++version)
                 {
                     ActionWriter::EntityPhysicsOp a;
                     a.version = version;
                     a.op = 1;
                     a.entity = entity;
                     a.value = number(1.0f);
                     ActionWriter::EntityPhysicsOpNode(out, a);
                 }
                 for (uint32_t version = 1; version <= 6; ++version)
                 {
                     ActionWriter::EntitySetShape a;
                     a.version = version;
                     a.entity = entity;
                     a.offset[1] = 0.5f;
                     a.indexNumber = 2;
                     // The number 2 above and this operand of 1.9 are two separate members, one
                     // stored directly and one as a value node.
                     a.index = number(1.9f);
                     a.wake = 0;
                     ActionWriter::EntitySetShapeNode(out, a);
                 }
                 for (uint32_t version = 7; version <= 9; ++version)
                 {
                     ActionWriter::EntitySetCollisionMask a;
                     a.version = version;
                     a.mask = 0x0000F00F;
                     a.maskSource = 1;
                     a.entity = entity;
                     a.copyFrom = entity;
                     // The mask, its source and its kind stay the same over versions 7 to 9, which
                     // leaves the version as the one difference between these three entries.
                     a.maskKind = 2;
                     ActionWriter::EntitySetCollisionMaskNode(out, a);
                 }
             });
         }},
        // The appearance, sound and decal actions at every version they
        // accept, and one of each that is passed over.
        {"entity-appearance-sound-decal-actions", 0,
         [](W& w) {
             const auto entity = [](W& o) { RefWriter::EntityBlock(o, RefWriter::Entity()); };
             const auto number = [](float v) { return [v](W& o) { ValueWriter::NumberNode(o, v); }; };
             // Returns a writer for a common block of the chosen version, because the actions
             // below need version 2 for skins and sounds and version 1 for points and sprites.
             const auto common = [](uint32_t version) {
                 return [version](W& o) {
                     RefWriter::Common c;
                     c.version = version;
                     RefWriter::CommonBlock(o, c);
                 };
             };
             // Five skins, two rounds of a scale and a material variable, two sub-geom operations,
             // seven sounds, four decals and two removals: 5 + 4 + 2 + 7 + 4 + 2 = 24.
             ScriptWriter::List(w, 24, [=](W& out) {
                 for (uint32_t version = 6; version <= 10; ++version)
                 {
                     ActionWriter::EntitySetSkin a;
                     a.version = version;
                     a.entity = entity;
                     a.skinIndex = number(-1.0f);
                     a.materialSet = number(1.0f);
                     a.surfaceSet = number(0.0f);
                     a.otherEntity = entity;
                     a.skin = common(2);
                     // Versions 6 to 10 give the modes 0, 1, 2, 0 and 1.
                     a.mode = static_cast<int32_t>(version % 3);
                     a.obsolete = number(5.0f);
                     ActionWriter::EntitySetSkinNode(out, a);
                 }
                 // Each round writes two entries, so one more version here adds two to the count
                 // of the list.
                 for (uint32_t version = 4; version <= 5; ++version)
                 {
                     ActionWriter::EntitySetScale scale;
                     scale.version = version;
                     scale.entity = entity;
                     scale.scale = number(2.0f);
                     scale.axes = 4;
                     ActionWriter::EntitySetScaleNode(out, scale);
                     ActionWriter::EntitySetMaterialVariable variable;
                     variable.version = version;
                     variable.entity = entity;
                     variable.value = number(0.5f);
                     variable.index = 2;
                     ActionWriter::EntitySetMaterialVariableNode(out, variable);
                 }
                 for (uint32_t version = 2; version <= 3; ++version)
                 {
                     ActionWriter::EntitySubGeomOp a;
                     a.version = version;
                     a.entity = entity;
                     a.subGeomIndex = number(1.0f);
                     a.point = common(1);
                     a.targetEntity = entity;
                     a.targetNode = "Muzzle";
                     a.op = 7;
                     a.value = number(3.0f);
                     a.time = number(0.25f);
                     ActionWriter::EntitySubGeomOpNode(out, a);
                 }
                 for (uint32_t version = 3; version <= 9; ++version)
                 {
                     ActionWriter::EntityPlaySound a;
                     a.version = version;
                     // Versions 3 to 9 give the modes 3, 0, 1, 2, 3, 0 and 1, so each of the four
                     // is stored at more than one version except mode 2.
                     a.mode = static_cast<int32_t>(version % 4);
                     a.entity = entity;
                     a.channel = number(1.0f);
                     a.soundEffect = common(2);
                     a.time = number(1.5f);
                     a.paramIndex = number(0.0f);
                     a.paramValue = number(0.5f);
                     a.routeEvents = 1;
                     a.controller = number(7.0f);
                     // One extra raw word at the place the writer keeps for the rest of the block.
                     // Its four bytes differ, so their order can be seen in the file.
                     a.rest = [](W& o) { o.U32(0x01020304); };
                     ActionWriter::EntityPlaySoundNode(out, a);
                 }
                 for (uint32_t version = 3; version <= 6; ++version)
                 {
                     ActionWriter::DecalSpawn a;
                     a.version = version;
                     a.size = number(2.0f);
                     a.lifeTicks = 600;
                     a.fadeTicks = 60;
                     a.collisionMask = 0xFFFFFFFF;
                     a.sprite = common(1);
                     a.roll = number(30.0f);
                     a.orient = 1;
                     a.heading = number(45.0f);
                     a.pitch = number(-90.0f);
                     ActionWriter::DecalSpawnNode(out, a);
                 }
                 for (uint32_t version = 1; version <= 2; ++version)
                 {
                     ActionWriter::EntityDestroyDecals a;
                     a.version = version;
                     a.entity = entity;
                     ActionWriter::EntityDestroyDecalsNode(out, a);
                 }
             });
         }},
        {"save-session-lobby-network-headset-scoreboard-actions", 0,
         [](W& w) {
             const auto number = [](float value) { return [value](W& o) { ValueWriter::NumberNode(o, value); }; };
             const auto text = [](W& o) {
                 o.TypeId(kTestRecordStringId).BeginBlock(1);
                 StringWriter::BasePart(o, true);
                 o.EndBlock();
             };
             const auto board = [](W& o) { RefWriter::CommonBlock(o, {}); };
             // One save, one session, four lobby, three network, one headset, one scoreboard read
             // and two scoreboard writes make thirteen.
             ScriptWriter::List(w, 13, [=](W& out) {
                 ActionWriter::SaveGameOp save;
                 save.op = 12;
                 // The operands are numbered 0 to 3, so an operand read into the wrong slot has
                 // the wrong value. The scoreboard write below does the same with five.
                 for (int i = 0; i < 4; ++i)
                     save.operands[i] = number(static_cast<float>(i));
                 save.text1 = text;
                 ActionWriter::SaveGameOpNode(out, save);
                 ActionWriter::SessionOpNode(out, 5, number(0.5f));
                 for (uint32_t version = 5; version <= 8; ++version)
                 {
                     ActionWriter::LobbyOp a;
                     a.version = version;
                     a.op = 5;
                     a.operand1 = number(1.0f);
                     a.gameMode = 3;
                     a.operand2 = number(2.0f);
                     a.rest = [](W& o) { o.U32(0x5EED); };
                     ActionWriter::LobbyOpNode(out, a);
                 }
                 for (uint32_t version = 2; version <= 4; ++version)
                     ActionWriter::NetworkOpNode(out, 1, number(2.0f), version, [](W& o) { o.U32(0x5EED); });
                 ActionWriter::HeadsetOpNode(out, 2, number(1.0f), number(2.0f), 0x6);
                 ActionWriter::ScoreboardReadNode(out, board, 2, number(1.0f), number(2.0f));
                 for (uint32_t version = 1; version <= 2; ++version)
                 {
                     ActionWriter::ScoreboardWrite a;
                     a.version = version;
                     a.scoreboard = board;
                     // Stated here although 0 looks like a default, since both versions are meant
                     // to store this operation with their five operands.
                     a.op = 0;
                     for (int i = 0; i < 5; ++i)
                         a.operands[i] = number(static_cast<float>(i));
                     ActionWriter::ScoreboardWriteNode(out, a);
                 }
             });
         }},
    };
}

// Turns a seed into the bytes of its corpus file. The body runs inside a single version 1 block,
// so a body must close whatever it opens before it returns. The selector goes in front of the
// finished file and belongs to no block. Both tests call this, so they look at the same bytes.
std::vector<uint8_t> Bytes(const Seed& seed)
{
    W w;
    w.BeginBlock(1);
    seed.body(w);
    w.EndBlock();
    return SelectorSeed(seed.selector, w.Finish());
}

TEST(ActionFuzzCorpus, SeedsMatchTheFormat)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    // Without the source directory there is no corpus to compare with, so the test is skipped and
    // not failed. The read test below needs no corpus and runs either way.
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    for (const Seed& seed : Seeds())
        CheckOrWriteSeed(corpus / "fuzz_actions" / seed.name, Bytes(seed));
}

// The seeds read as they were written: every kind of member is reached.
TEST(ActionFuzzCorpus, SeedsReadWhole)
{
    // Declared ahead of the loop, so the pool outlives each holder that is created from it. The
    // holders are deleted one by one, so it serves one seed at a time.
    cDynamicMemPool pool{"action seeds", 256 * 1024, 0};
    TempDisc disc;
    int files = 0;
    for (const Seed& seed : Seeds())
    {
        SCOPED_TRACE(seed.name);
        const std::vector<uint8_t> bytes = Bytes(seed);
        // Numbered names give each seed its own file on the disc, so none is read in place of
        // another.
        const std::string name = "seed" + std::to_string(files++);
        // Leaves out the first byte. It is the selector, which tells what to read and is no part
        // of the stored form, so the file has to begin with the block.
        disc.Write(name, std::vector<uint8_t>(bytes.begin() + 1, bytes.end()));
        cFile file;
        ASSERT_TRUE(file.Open(name.c_str()));
        auto* holder = static_cast<cTestFrameAction*>(cTestFrameAction::New(&pool, nullptr));
        {
            // The block lives in a scope of its own and is closed before the holder is checked and
            // deleted. It wraps the block that Bytes opened, and the list or element is read from
            // within it.
            cReadBlock block(file, 0, false);
            // The selector chooses the reader just as it chose the writer. Reading must succeed
            // even for seeds with entries that are passed over, since those are no failure of the
            // list around them.
            EXPECT_TRUE(seed.selector == 0 ? holder->list.Read(block) : holder->owned.ReadElement(block));
        }
        // A successful read could still have produced nothing, so the holder must also have
        // content: at least one list entry, or an owned action.
        EXPECT_TRUE(seed.selector == 0 ? holder->list.GetSize() > 0 : holder->owned.Get() != nullptr);
        delete holder;
    }
}
} // namespace

} // namespace ActionFuzzCorpusTestNs
