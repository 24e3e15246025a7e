// Builds the seed inputs of fuzz_values and checks that the committed
// corpus matches them (GAME_UPDATE_CORPUS=1 rewrites them): an object file
// holding one value entry (its type id, then its class block), one seed for
// every value class and accepted class-block version.
#include "core/cEndian.h"
#include "game/script/gcValue.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/ReferenceFileWriter.h"
#include "tests/support/StringFileWriter.h"
#include "tools/objectfile/EntityFiles.h"
#include "tools/objectfile/ValueFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace ValueFuzzCorpusTestNs
{
namespace
{
using W = ObjectFileWriter;
using Body = std::function<void(W&)>;

// The name serves as the corpus file name and as the trace label when a read fails. The entry is
// run afresh by each call to Bytes, so it must write the same data each time.
struct Seed
{
    const char* name;
    Body entry; // the value as a polymorphic entry
};

// The type id of the game object, a stored object.
constexpr uint32_t kGameTypeId = 0x64;

// Makes a writer for a number node, type id included, which can stand as a whole seed or fill an
// operand slot inside another value. The number is copied into the closure, since the writer runs
// long after this call has returned.
Body Num(float v)
{
    return [v](W& w) { ValueWriter::NumberNode(w, v); };
}
// A reference of the common shape with no object, and a null stored handle.
Body Reference(uint32_t version = 1)
{
    // The version is captured by copy and set on a fresh reference on each run. Most callers take
    // version 1, while the trigger-variable seed asks for 2. No type id is written here, so the
    // result fits where a bare reference block is expected and not a polymorphic entry.
    return [version](W& w) {
        RefWriter::Common reference;
        reference.version = version;
        RefWriter::CommonBlock(w, reference);
    };
}
// Stands in the handle slot of values such as external-variable, variable and constant. These
// seeds therefore do not depend on any stored object existing when they are read.
Body NoHandle()
{
    return [](W& w) { RefWriter::Handle(w, {}); };
}
Body Fixed(const char* text)
{
    // Only the pointer is captured, not the characters. The text must outlive the writer, which
    // holds for the string literals passed in the seed list but would not for a temporary string's
    // buffer.
    return [text](W& w) { StringWriter::FixedObject(w, true, text); };
}

// A UI widget reference's block (widget source and hop, the widget's
// sub-handle, instance source and parent value; no template, no object).
Body WidgetRef(uint8_t source, uint8_t hop, uint32_t widget = 0, uint8_t instanceSource = 1, uint8_t parent = 0)
{
    // Everything is captured by copy because the writer outlives this call. The defaults cover the
    // common case: WidgetRef(1, 0) means source 1, hop 0, widget 0, instance source 1 and parent
    // 0, while WidgetRef(7, 0, 0x10002, 7, 0) spells out all five.
    return [=](W& w) {
        RefWriter::UIWidget u;
        u.source = source;
        u.relation = hop;
        u.widget = widget;
        u.instanceSource = instanceSource;
        u.instanceParent = parent;
        RefWriter::UIWidgetBlock(w, u);
    };
}
// The old widget selection block of the given version.
Body OldWidget(uint32_t version, int32_t source, uint8_t hop)
{
    // This block has its own version, separate from that of the value around it. In ui-enabled-v2,
    // for instance, a version 2 value holds a version 1 selection, so both numbers have to be
    // chosen when a seed is added.
    return [=](W& w) {
        ActionWriter::UIWidgetSelection s;
        s.version = version;
        s.source = source;
        s.relation = hop;
        ActionWriter::UIWidgetSelectionBlock(w, s);
    };
}

// A UI template instance reference's block (source, parent value; no
// object) and an enumeration entry's block (source, position; no
// enumeration).
Body InstanceRef(uint8_t source, uint8_t parent)
{
    // Writes the block alone with no type id, for the UI values that take a template instance
    // directly. InstanceRef(7, 0) sets source 7 and parent 0 and leaves the other fields at their
    // defaults.
    return [=](W& w) {
        RefWriter::UIInstance i;
        i.source = source;
        i.parent = parent;
        RefWriter::UIInstanceBlock(w, i);
    };
}
Body EntryOf(uint8_t source, uint8_t position)
{
    // Sets a source and a position but no offset expression. Use EntryWithOffset where the entry
    // should be moved by a number node instead.
    return [=](W& w) {
        RefWriter::Entry e;
        e.source = source;
        e.position = position;
        RefWriter::EntryBlock(w, e);
    };
}
// References as polymorphic entries, for the object tests.
constexpr uint32_t kDesiredEntityId = 0x12D;
constexpr uint32_t kDesiredEntityTemplateId = 0x1A6;
constexpr uint32_t kDesiredPointId = 0x14D;
// Unlike EntityRef, this writes the type id ahead of the block, because the object tests take a
// reference of any kind and need the id to tell which one follows. The relationship is copied into
// the closure along with the primary value, and an empty one is passed by seeds that want no
// relationship.
Body EntityObject(uint8_t primary, const Body& relationship)
{
    return [=](W& w) {
        RefWriter::Entity e;
        e.primary = primary;
        e.relationship = relationship;
        w.TypeId(kDesiredEntityId);
        RefWriter::EntityBlock(w, e);
    };
}
// The polymorphic counterpart of TemplateRef: the same default template block, with its type id in
// front. The two are not interchangeable, since a slot that expects a bare block would take the
// four id bytes for the block's start.
Body TemplateObject()
{
    return [](W& w) {
        w.TypeId(kDesiredEntityTemplateId);
        RefWriter::EntityTemplateBlock(w, RefWriter::EntityTemplate{});
    };
}
// Uses the same common reference shape as Reference. Only the type id in front marks it as a point
// reference, so the id must be written first.
Body PointObject()
{
    return [](W& w) {
        w.TypeId(kDesiredPointId);
        RefWriter::CommonBlock(w, RefWriter::Common{});
    };
}
// An enumeration entry's block: the explicit source (no enumeration stored)
// moved by a number.
Body EntryWithOffset(float offset)
{
    // Source 1 stays fixed and only the offset varies. The seeds pass whole, fractional and
    // negative numbers (1, 2.7 and -1), so the index expression is stored in several forms. The
    // offset is a complete number node nested in the entry, not a plain float field.
    return [offset](W& w) {
        RefWriter::Entry e;
        e.source = 1;
        e.offset = Num(offset);
        RefWriter::EntryBlock(w, e);
    };
}
// An entity relationship (the relationship slot of a reference): entry
// source 1 moved by 1, the running event's first parameter object.
Body RelationshipObject()
{
    // Writes a complete object, to be passed as the relationship of EntityObject. The
    // object-is-valid-relationship seed thus nests four levels: the value, the entity reference,
    // this relationship and the number node in its entry.
    return [](W& w) {
        EntityFiles::EntityRelationship r;
        r.entry.offset = Num(1);
        r.primary = 1;
        EntityFiles::EntityRelationshipObject(w, r);
    };
}

// The entity values' references: the frame's first object, and a template
// reference with no template.
Body EntityRef()
{
    // Writes the block only, for the values that hold an entity reference in place. EntityObject
    // is the form with a type id, for slots that accept several kinds of reference.
    return [](W& w) { RefWriter::EntityBlock(w, RefWriter::Entity{}); };
}
// Also used as the target of entity-has-constants-v2 and entity-constant-v3. The earlier versions
// of those two values are given EntityRef in the same argument.
Body TemplateRef()
{
    return [](W& w) { RefWriter::EntityTemplateBlock(w, RefWriter::EntityTemplate{}); };
}

// A console-info block's fields.
ValueWriter::ConsoleInfo Info(uint32_t version, uint32_t selector, const Body& valueA = {}, const Body& operand = {},
                              const Body& valueB = {})
{
    // The operands left out arrive as empty functions. Info(1, 12) therefore carries a version and
    // a selector alone, while Info(2, 3, Num(1), Num(2)) fills the first two operands and leaves
    // the third empty.
    ValueWriter::ConsoleInfo info;
    info.version = version;
    info.selector = selector;
    info.valueA = valueA;
    info.operand = operand;
    info.valueB = valueB;
    return info;
}

// Each row is checked twice: SeedsMatchTheFormat compares its bytes with the committed file, and
// SeedsReadWhole reads them back. A newly accepted class-block version needs a row here and a
// refused one belongs in BadInputs. The writers run after this function has returned, so a row
// must not capture a local of this function by reference.
std::vector<Seed> Seeds()
{
    return {
        {"loading", [](W& w) { ValueWriter::MapLoadingNode(w, 2, true); }},
        // The keyboard's space bar pressed; the mouse's cursor x of the
        // first mouse.
        {"keyboard-state", [](W& w) { ValueWriter::KeyboardStateNode(w, 0, 72); }},
        {"mouse-state", [](W& w) { ValueWriter::MouseStateNode(w, 9, 1); }},
        {"mem-card-status", [](W& w) { ValueWriter::MemCardStatusNode(w, 0, 4); }},
        {"number", Num(2.5f)},
        {"number-array",
         [](W& w) {
             // The 3 is the number of entries the nested writer puts out: a number, a unary
             // operation over a number, and an empty entry. The empty one takes a place in the
             // array, so leaving it out would mean lowering the count to 2.
             ValueWriter::NumberArrayNode(w, Num(1), 3, [](W& out) {
                 ValueWriter::NumberNode(out, 4);
                 ValueWriter::UnaryOpNode(out, 10, Num(5));
                 ActionWriter::None(out);
             });
         }},
        {"binary-op",
         [](W& w) { ValueWriter::BinaryOpNode(w, 16, Num(10), [](W& out) { ValueWriter::BinaryOpNode(out, 8, Num(300), Num(50)); }); }},
        {"unary-op", [](W& w) { ValueWriter::UnaryOpNode(w, 13, Num(-90)); }},
        {"trinary-op-v1",
         [](W& w) { ValueWriter::TrinaryOpNode(w, 7, Num(0.5f), Num(170), Num(-170), 1, 0x12345678); }},
        {"trinary-op-v2",
         [](W& w) { ValueWriter::TrinaryOpNode(w, 8, Num(0), nullptr, Num(3), 2); }},
        {"case-range", [](W& w) { ValueWriter::CaseRangeNode(w, Num(1), Num(3)); }},
        {"console-info-v1", [](W& w) { ValueWriter::ConsoleInfoNode(w, Info(1, 12)); }},
        {"console-info-v2-value",
         [](W& w) { ValueWriter::ConsoleInfoNode(w, Info(2, 3, Num(1), Num(2))); }},
        {"console-info-v4-none", [](W& w) { ValueWriter::ConsoleInfoNode(w, Info(4, 29)); }},
        {"console-info-v4-stored",
         [](W& w) {
             // A stored object (the game's type) is passed over, never made.
             const Body game = [](W& out) { out.TypeId(kGameTypeId).BeginBlock(46).U32(0).EndBlock(); };
             // The stored object goes in the operand slot, and a normal number follows as the last
             // operand. The reader must skip the whole block of the stored object to find that
             // number, so a wrong skip shows up in what comes after it.
             ValueWriter::ConsoleInfoNode(w, Info(4, 26, {}, game, Num(3)));
         }},
        {"console-info-v4-unknown",
         [](W& w) {
             // SeedsReadWhole expects this seed to succeed, so an operand under this id must not
             // make the value's read fail. The number node after it can be reached only by passing
             // over the operand's block at its stored length.
             const Body unknown = [](W& out) { out.TypeId(0x7FFFFFF1u).BeginBlock(1).U32(7).EndBlock(); };
             ValueWriter::ConsoleInfoNode(w, Info(4, 13, {}, unknown, Num(3)));
         }},
        {"enumeration-entry",
         [](W& w) {
             RefWriter::Entry entry;
             entry.source = 1;
             entry.offset = Num(2);
             // The nested writer holds the entry by reference. That works because it runs during
             // this call, while the entry is still alive. A writer handed back to a caller has to
             // copy it, as EntryWithOffset does with its number.
             ValueWriter::EnumerationEntryNode(w, [&](W& out) { RefWriter::EntryBlock(out, entry); });
         }},
        {"evaluate-graph", [](W& w) { ValueWriter::EvaluateGraphNode(w, Reference(), Num(0.25f)); }},
        {"event-variable", [](W& w) { ValueWriter::EventVarNode(w, 0, 2); }},
        {"external-variable", [](W& w) { ValueWriter::ExternalVariableNode(w, NoHandle()); }},
        {"game-setting-v3",
         [](W& w) { ValueWriter::GameSettingNode(w, Num(0), 8, [](W& out) { RefWriter::EntryBlock(out, {}); }, 3); }},
        {"game-setting-v4",
         [](W& w) {
             RefWriter::Entry entry;
             entry.source = 1;
             entry.offset = Num(1);
             // The version 4 seed moves its entry by a number node, whereas the version 3 seed
             // above stores a default entry. The two rows therefore differ in the shape of the
             // entry as well as in the version.
             ValueWriter::GameSettingNode(w, Num(0), 0, [&](W& out) { RefWriter::EntryBlock(out, entry); }, 4);
         }},
        {"point-value", [](W& w) { ValueWriter::PointValueNode(w, 1, 0, Reference()); }},
        {"random-number", [](W& w) { ValueWriter::RandomNumberNode(w, 1, true, Num(1), Num(6)); }},
        {"save-game", [](W& w) { ValueWriter::SaveGameNode(w, 19, Num(1), Num(0), Num(2)); }},
        {"state-timer", [](W& w) { ValueWriter::StateTimerNode(w); }},
        {"string-compare-v1", [](W& w) { ValueWriter::StringCompareNode(w, Fixed("Door"), Fixed("door"), true, true, 1); }},
        {"string-compare-v2", [](W& w) { ValueWriter::StringCompareNode(w, Fixed("abc"), nullptr, false, false, 2); }},
        {"string-index-v1",
         [](W& w) { ValueWriter::StringIndexNode(w, [](W& out) { StringWriter::Entry(out, {}, 1); }, 1); }},
        {"string-index-v2",
         [](W& w) {
             // Version 2 holds a whole desired string block where version 1 holds a bare string
             // entry. The nested writer has to be changed together with the version given at the
             // end.
             ValueWriter::StringIndexNode(w, [](W& out) { StringWriter::DesiredBlock(out, StringWriter::Desired{}); }, 2);
         }},
        {"table-entry-v1", [](W& w) { ValueWriter::TableEntryNode(w, NoHandle(), Num(2.7f), Num(0), 1); }},
        {"table-entry-v2", [](W& w) { ValueWriter::TableEntryNode(w, Reference(), Num(2.7f), Num(0), 2); }},
        {"table-info-v1", [](W& w) { ValueWriter::TableInfoNode(w, NoHandle(), 2, Num(1), 1); }},
        {"table-info-v2", [](W& w) { ValueWriter::TableInfoNode(w, Reference(), 1, nullptr, 2); }},
        {"trigger-variable", [](W& w) { ValueWriter::TriggerVariableNode(w, Reference(2), 0); }},
        {"user-status", [](W& w) { ValueWriter::UserStatusNode(w, 8, Num(1)); }},
        {"variable", [](W& w) { ValueWriter::VariableNode(w, NoHandle()); }},
        {"network-state-v2", [](W& w) { ValueWriter::NetworkStateNode(w, 2, nullptr, 2, {0x12345678}); }},
        {"network-state-v3", [](W& w) { ValueWriter::NetworkStateNode(w, 8, nullptr, 3); }},
        {"network-state-v4", [](W& w) { ValueWriter::NetworkStateNode(w, 15, Num(3), 4); }},
        {"network-user-info", [](W& w) { ValueWriter::NetworkUserInfoNode(w, 2, Num(0), Num(1)); }},
        {"session-info-v1",
         [](W& w) {
             // Sets the version explicitly, because a default SessionInfo is used as it stands for
             // the version 2 seed below. The session number is likewise filled in here only.
             ValueWriter::SessionInfo v;
             v.version = 1;
             v.session = Num(4);
             v.query = 11;
             ValueWriter::SessionInfoNode(w, v);
         }},
        {"session-info-v2",
         [](W& w) {
             // The version is left at the struct's default. Changing that default would change the
             // bytes of this seed, and the comparison with the committed file would then fail.
             ValueWriter::SessionInfo v;
             v.source = 1;
             v.query = 13;
             v.asyncCode = 2;
             ValueWriter::SessionInfoNode(w, v);
         }},
        {"lobby-info-v1", [](W& w) { ValueWriter::LobbyInfoNode(w, 0, 1, 0, 1); }},
        {"lobby-info-v2", [](W& w) { ValueWriter::LobbyInfoNode(w, 1, 1, 0, 2); }},
        {"scoreboard-status", [](W& w) { ValueWriter::ScoreboardStatusNode(w, 0); }},
        {"scoreboard-info", [](W& w) { ValueWriter::ScoreboardInfoNode(w, Reference(), 5, Num(-1)); }},
        {"headset-v1", [](W& w) { ValueWriter::HeadsetNode(w, 0, nullptr, Num(1), nullptr, 1); }},
        {"headset-v2", [](W& w) { ValueWriter::HeadsetNode(w, 1, Num(0), Num(1), Num(-1), 2); }},
        {"entity-net-client-id",
         [](W& w) {
             ValueWriter::EntityNetClientIdNode(w, [](W& out) { RefWriter::EntityBlock(out, RefWriter::Entity{}); });
         }},
        // The UI widget values: version-2 blocks hold the old widget selection
        // alone, later ones the whole widget reference.
        {"ui-visible-v2", [](W& w) { ValueWriter::UIVisibleNode(w, OldWidget(2, 1, 1), 2); }},
        {"ui-visible-v3", [](W& w) { ValueWriter::UIVisibleNode(w, WidgetRef(7, 0, 0x7FFFFFFF, 2, 1), 3); }},
        {"ui-enabled-v2", [](W& w) { ValueWriter::UIEnabledNode(w, OldWidget(1, 5, 0), 2); }},
        {"ui-enabled-v3", [](W& w) { ValueWriter::UIEnabledNode(w, WidgetRef(11, 6), 3); }},
        {"ui-checked-v2", [](W& w) { ValueWriter::UICheckedNode(w, OldWidget(1, 3, 0), 2); }},
        {"ui-checked-v3", [](W& w) { ValueWriter::UICheckedNode(w, WidgetRef(7, 0, 0x10002, 7, 0), 3); }},
        {"ui-opacity-v2", [](W& w) { ValueWriter::UIOpacityNode(w, OldWidget(2, 4, 2), 2); }},
        {"ui-opacity-v3", [](W& w) { ValueWriter::UIOpacityNode(w, WidgetRef(2, 4), 3); }},
        {"ui-focus", [](W& w) { ValueWriter::UIFocusNode(w, WidgetRef(1, 0), true); }},
        {"ui-mouse-over", [](W& w) { ValueWriter::UIMouseOverNode(w, WidgetRef(6, 1)); }},
        {"ui-position", [](W& w) { ValueWriter::UIPositionNode(w, WidgetRef(1, 3), 12); }},
        {"ui-size", [](W& w) { ValueWriter::UISizeNode(w, WidgetRef(1, 0), 2); }},
        {"ui-scale", [](W& w) { ValueWriter::UIScaleNode(w, WidgetRef(8, 4), 4); }},
        {"ui-rotation", [](W& w) { ValueWriter::UIRotationNode(w, WidgetRef(1, 0), 2); }},
        // The UI template-instance and widget-content values; text info at
        // each of its versions (version 2 with a parameter index).
        {"ui-var", [](W& w) { ValueWriter::UIVarNode(w, InstanceRef(1, 1), 4, EntryOf(2, 0)); }},
        {"ui-timer", [](W& w) { ValueWriter::UITimerNode(w, InstanceRef(7, 0), EntryOf(3, 1)); }},
        {"ui-time-since", [](W& w) { ValueWriter::UITimeSinceNode(w, InstanceRef(4, 1), EntryOf(1, 2)); }},
        {"ui-text-info-v2", [](W& w) { ValueWriter::UITextInfoParameterNode(w, OldWidget(2, 1, 0), 3); }},
        {"ui-text-info-v3", [](W& w) { ValueWriter::UITextInfoNode(w, OldWidget(2, 7, 0), 6, Num(2.0f), 3); }},
        {"ui-text-info-v4", [](W& w) { ValueWriter::UITextInfoNode(w, WidgetRef(1, 0), 0, Num(1.0f), 4); }},
        {"ui-list-box-info-v2", [](W& w) { ValueWriter::UIListBoxInfoNode(w, OldWidget(1, 2, 0), 4, Num(1.0f), 2); }},
        {"ui-list-box-info-v3", [](W& w) { ValueWriter::UIListBoxInfoNode(w, WidgetRef(3, 4), 5, Num(2.0f), 3); }},
        {"ui-property", [](W& w) { ValueWriter::UIPropertyNode(w, WidgetRef(7, 0, 0x10006, 7, 0), EntryOf(1, 0)); }},
        // The object tests: each reference kind in the slots (an entity
        // reference, one that owns an entity relationship, an entity
        // template reference, a point reference), entries with an index
        // expression, and a value node where a reference belongs.
        {"object-is-valid-entity", [](W& w) { ValueWriter::ObjectIsValidNode(w, EntityObject(1, {})); }},
        {"object-is-valid-relationship",
         [](W& w) { ValueWriter::ObjectIsValidNode(w, EntityObject(9, RelationshipObject())); }},
        {"object-has-relation",
         [](W& w) { ValueWriter::ObjectHasRelationNode(w, TemplateObject(), EntryWithOffset(2.7f), true); }},
        {"object-has-category",
         [](W& w) { ValueWriter::ObjectHasCategoryNode(w, PointObject(), EntryWithOffset(-1.0f)); }},
        {"object-compare", [](W& w) { ValueWriter::ObjectCompareNode(w, EntityObject(1, {}), nullptr); }},
        {"object-compare-wrong-type",
         [](W& w) { ValueWriter::ObjectCompareNode(w, Num(1), EntityObject(5, {})); }},
        // The camera and cinematic values at every version they accept.
        {"camera-value-old", [](W& w) { ValueWriter::CameraValueNode(w); }},
        {"camera-follow-old", [](W& w) { ValueWriter::CameraFollowEntity3rdVariableNode(w); }},
        {"camera-is-valid",
         [](W& w) {
             ValueWriter::CameraIsValidNode(w, [](W& out) { RefWriter::CameraBlock(out, 6, RefWriter::Entity()); });
         }},
        {"camera-variable",
         [](W& w) {
             // The camera block is built with 0 here and with 6 in camera-is-valid, so the two
             // rows store different camera blocks around the same default entity.
             ValueWriter::CameraVariableNode(
                 w, [](W& out) { RefWriter::CameraBlock(out, 0, RefWriter::Entity()); }, 1, 23);
         }},
        {"cinematic-info-v1", [](W& w) { ValueWriter::CinematicInfoNode(w, 0, nullptr, nullptr, 1); }},
        {"cinematic-info-v2", [](W& w) { ValueWriter::CinematicInfoNode(w, 1, Num(2.9f), Num(-1)); }},
        // The entity values at every version they accept: references of
        // the frame's first object, entries with index expressions, the old
        // entity reference in place of a template reference.
        {"entity-controller-variable", [](W& w) { ValueWriter::EntityControllerVariableNode(w, EntityRef(), 16); }},
        {"biped-controller-variable", [](W& w) { ValueWriter::BipedControllerVariableNode(w, EntityRef(), 19); }},
        {"drive-status", [](W& w) { ValueWriter::DriveStatusNode(w, 2); }},
        {"constant", [](W& w) { ValueWriter::ConstantNode(w, NoHandle()); }},
        {"planner-info", [](W& w) { ValueWriter::PlannerInfoNode(w, 2, EntityRef(), NoHandle()); }},
        {"entity-is-valid", [](W& w) { ValueWriter::EntityIsValidNode(w, EntityRef(), TemplateRef(), true); }},
        {"entity-is-locally-controlled", [](W& w) { ValueWriter::EntityIsLocallyControlledNode(w, EntityRef()); }},
        {"entity-is-active", [](W& w) { ValueWriter::EntityIsActiveNode(w, EntityRef()); }},
        {"entity-is-in-fluid", [](W& w) { ValueWriter::EntityIsInFluidNode(w, EntityRef(), "Hand"); }},
        // The controller values: each accepted version; the rigid-body name
        // stored with capitals.
        {"projectile-controller-variable",
         [](W& w) { ValueWriter::ProjectileControllerVariableNode(w, EntityRef(), 1); }},
        {"vehicle-controller-variable-v1",
         [](W& w) { ValueWriter::VehicleControllerVariableNode(w, EntityRef(), 3, nullptr, 1); }},
        {"vehicle-controller-variable-v2",
         [](W& w) { ValueWriter::VehicleControllerVariableNode(w, EntityRef(), 10, Num(2.7f)); }},
        {"rigid-body-controller-variable-v1",
         [](W& w) { ValueWriter::RigidBodyControllerVariableNode(w, {1, EntityRef(), 7, "", nullptr, 0}); }},
        {"rigid-body-controller-variable-v2",
         [](W& w) { ValueWriter::RigidBodyControllerVariableNode(w, {2, EntityRef(), 1, "Hand", nullptr, 0}); }},
        {"rigid-body-controller-variable-v3",
         [](W& w) { ValueWriter::RigidBodyControllerVariableNode(w, {3, EntityRef(), 8, "Hand", Num(1.5f), 2}); }},
        {"has-partial-controller",
         [](W& w) { ValueWriter::HasPartialControllerNode(w, EntityRef(), EntryWithOffset(1.0f), true); }},
        {"look-at-controller-variable",
         [](W& w) { ValueWriter::LookAtControllerVariableNode(w, EntityRef(), EntryWithOffset(0.0f), 2); }},
        {"entity-partial-controller-variable",
         [](W& w) { ValueWriter::EntityPartialControllerVariableNode(w, EntityRef(), EntryWithOffset(0.0f), 0); }},
        {"entity-has-variables", [](W& w) { ValueWriter::EntityHasVariablesNode(w, EntityRef(), NoHandle()); }},
        {"entity-has-timer", [](W& w) { ValueWriter::EntityHasTimerNode(w, EntityRef(), EntryWithOffset(1.0f)); }},
        {"entity-has-time-since",
         [](W& w) { ValueWriter::EntityHasTimeSinceNode(w, EntityRef(), EntryWithOffset(-1.0f)); }},
        {"entity-has-constants-v1", [](W& w) { ValueWriter::EntityHasConstantsNode(w, EntityRef(), NoHandle(), 1); }},
        {"entity-has-constants-v2", [](W& w) { ValueWriter::EntityHasConstantsNode(w, TemplateRef(), NoHandle()); }},
        {"entity-mesh-state", [](W& w) { ValueWriter::EntityMeshStateNode(w, EntityRef()); }},
        {"entity-variable-v2", [](W& w) { ValueWriter::EntityVariableNode(w, EntityRef(), EntryWithOffset(2.0f), 0, 2); }},
        {"entity-variable-v3", [](W& w) { ValueWriter::EntityVariableNode(w, EntityRef(), EntryWithOffset(0.0f), 8); }},
        {"entity-timer", [](W& w) { ValueWriter::EntityTimerNode(w, EntityRef(), EntryWithOffset(1.0f)); }},
        {"entity-time-since", [](W& w) { ValueWriter::EntityTimeSinceNode(w, EntityRef(), EntryWithOffset(0.0f)); }},
        {"entity-constant-v2", [](W& w) { ValueWriter::EntityConstantNode(w, EntityRef(), EntryWithOffset(1.0f), 2); }},
        {"entity-constant-v3", [](W& w) { ValueWriter::EntityConstantNode(w, TemplateRef(), EntryWithOffset(1.0f)); }},
    };
}

// Gives each seed a new writer, so nothing carries over from one to the next and the bytes do not
// depend on the order of the rows. The result is a finished object file that starts with the
// entry's type id.
std::vector<uint8_t> Bytes(const Seed& seed)
{
    W w;
    seed.entry(w);
    return w.Finish();
}

// Inputs the entity values refuse: versions they do not accept, and blocks
// cut short or holding counts larger than what follows. Each read fails
// without reading past its data.
std::vector<std::pair<const char*, std::vector<uint8_t>>> BadInputs()
{
    auto bytes = [](const Body& entry) {
        W w;
        entry(w);
        return w.Finish();
    };
    // Here the number is how many bytes to keep, counted from the start of the file with the
    // 4-byte type id included. Keeping 60 leaves the id and 56 bytes after it. A length beyond the
    // data changes nothing, so an input that became shorter than its limit would be stored whole
    // and its read would no longer fail. Keep at least 4, or the id itself could not be read.
    auto cut = [](std::vector<uint8_t> data, size_t keep) {
        data.resize(keep < data.size() ? keep : data.size());
        return data;
    };
    // The refused versions lie just outside the accepted ones: 4 for entity-variable, which takes
    // 2 and 3, and 1 for entity-constant, which also takes 2 and 3. When a class starts to accept
    // a new version, its row here must move on, or BadInputsFailTheirRead will see a read succeed.
    std::vector<std::pair<const char*, std::vector<uint8_t>>> inputs = {
        {"bad-entity-controller-variable-v1",
         bytes([](W& w) { ValueWriter::EntityControllerVariableNode(w, EntityRef(), 0, 1); })},
        {"bad-entity-controller-variable-v3",
         bytes([](W& w) { ValueWriter::EntityControllerVariableNode(w, EntityRef(), 0, 3); })},
        {"bad-planner-info-v2", bytes([](W& w) { ValueWriter::PlannerInfoNode(w, 0, EntityRef(), NoHandle(), 2); })},
        {"bad-biped-controller-variable-v2",
         bytes([](W& w) { ValueWriter::BipedControllerVariableNode(w, EntityRef(), 6, 2); })},
        {"bad-drive-status-v2", bytes([](W& w) { ValueWriter::DriveStatusNode(w, 5, 2); })},
        {"bad-constant-v0", bytes([](W& w) { ValueWriter::ConstantNode(w, NoHandle(), 0); })},
        {"bad-entity-is-valid-v1", bytes([](W& w) { ValueWriter::EntityIsValidNode(w, EntityRef(), TemplateRef(), false, 1); })},
        {"bad-entity-has-timer-v1", bytes([](W& w) { ValueWriter::EntityHasTimerNode(w, EntityRef(), EntryWithOffset(1), 1); })},
        {"bad-entity-has-constants-v3", bytes([](W& w) { ValueWriter::EntityHasConstantsNode(w, TemplateRef(), NoHandle(), 3); })},
        {"bad-entity-mesh-state-v1", bytes([](W& w) { ValueWriter::EntityMeshStateNode(w, EntityRef(), 1); })},
        {"bad-entity-variable-v4", bytes([](W& w) { ValueWriter::EntityVariableNode(w, EntityRef(), EntryWithOffset(1), 0, 4); })},
        {"bad-entity-timer-v3", bytes([](W& w) { ValueWriter::EntityTimerNode(w, EntityRef(), EntryWithOffset(1), 3); })},
        {"bad-entity-constant-v1", bytes([](W& w) { ValueWriter::EntityConstantNode(w, EntityRef(), EntryWithOffset(1), 1); })},
        {"bad-projectile-controller-variable-v2",
         bytes([](W& w) { ValueWriter::ProjectileControllerVariableNode(w, EntityRef(), 0, 2); })},
        {"bad-vehicle-controller-variable-v3",
         bytes([](W& w) { ValueWriter::VehicleControllerVariableNode(w, EntityRef(), 0, nullptr, 3); })},
        {"bad-rigid-body-controller-variable-v4",
         bytes([](W& w) { ValueWriter::RigidBodyControllerVariableNode(w, {4, EntityRef(), 3, "", nullptr, 0}); })},
        {"bad-has-partial-controller-v1",
         bytes([](W& w) { ValueWriter::HasPartialControllerNode(w, EntityRef(), EntryWithOffset(1.0f), false, 1); })},
        {"bad-look-at-controller-variable-v1",
         bytes([](W& w) { ValueWriter::LookAtControllerVariableNode(w, EntityRef(), EntryWithOffset(0.0f), 0, 1); })},
        {"bad-entity-partial-controller-variable-v2",
         bytes([](W& w) { ValueWriter::EntityPartialControllerVariableNode(w, EntityRef(), EntryWithOffset(0.0f), 0, 2); })},
        {"bad-rigid-body-controller-variable-v3-cut",
         cut(bytes([](W& w) { ValueWriter::RigidBodyControllerVariableNode(w, {3, EntityRef(), 8, "Hand", Num(1.5f), 2}); }),
             60)},
        {"bad-entity-variable-cut",
         cut(bytes([](W& w) { ValueWriter::EntityVariableNode(w, EntityRef(), EntryWithOffset(2), 0); }), 40)},
        {"bad-entity-constant-v2-cut",
         cut(bytes([](W& w) { ValueWriter::EntityConstantNode(w, EntityRef(), EntryWithOffset(1), 2); }), 30)},
    };
    // A node name whose count claims far more characters than follow.
    std::vector<uint8_t> name = bytes([](W& w) { ValueWriter::EntityIsInFluidNode(w, EntityRef(), "hand"); });
    // The limit is worked out from the input's own size, so exactly the last 10 bytes go however
    // long the block is: 80 bytes would keep 70. This needs the finished bytes first, which is why
    // the input is built apart from the list above.
    inputs.push_back({"bad-entity-is-in-fluid-cut", cut(name, name.size() - 10)});
    return inputs;
}

// Both lists go to the fuzz_values directory, where the screen and path seeds are kept as well.
// Names must be unique across all of them, or two seeds would be checked against the same file.
TEST(ValueFuzzCorpus, SeedsMatchTheFormat)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    for (const Seed& seed : Seeds())
        CheckOrWriteSeed(corpus / "fuzz_values" / seed.name, Bytes(seed));
    for (const auto& [name, bytes] : BadInputs())
        CheckOrWriteSeed(corpus / "fuzz_values" / name, bytes);
}

// The refused inputs fail their read, within their bytes.
TEST(ValueFuzzCorpus, BadInputsFailTheirRead)
{
    // The pool is shared by all the inputs, and each value is deleted at the end of its round,
    // before the next is made. It is declared outside the loop because it must outlive the values
    // created from it.
    cDynamicMemPool pool{"bad value inputs", 256 * 1024, 0};
    TempDisc disc;
    int files = 0;
    for (const auto& [name, bytes] : BadInputs())
    {
        SCOPED_TRACE(name);
        // The files on the disc are numbered bad0, bad1 and so on, independent of the input's own
        // name. The trace set above is what ties a failure to the input that caused it.
        const std::string file = "bad" + std::to_string(files++);
        disc.Write(file, bytes);
        cFile in;
        ASSERT_TRUE(in.Open(file.c_str()));
        uint8_t id[4] = {};
        // The id must be intact and name a known type, so these checks are fatal. They make sure
        // that the failure expected below comes from the value's own Read and not from an entry
        // that could not be identified.
        ASSERT_EQ(in.ReadBytes(id, 4), 4u);
        const cType* type = cType::GetTypeFromId(cLoadBE32(id));
        ASSERT_NE(type, nullptr);
        cBase* value = type->New(&pool, nullptr);
        ASSERT_NE(value, nullptr);
        // A failed read still leaves an object that has to be deleted. Its destructor must
        // therefore cope with a value that was filled in only partly, for example one whose block
        // ended in the middle of an operand.
        EXPECT_FALSE(value->Read(in, &pool));
        // The position may equal the size, as when a cut block is consumed to its last byte, but
        // it must not pass it. The 4 id bytes are part of both numbers.
        EXPECT_LE(in.GetCurrentPos(), bytes.size());
        delete value;
    }
}

// The seeds read whole into the type their id names.
TEST(ValueFuzzCorpus, SeedsReadWhole)
{
    cDynamicMemPool pool{"value seeds", 256 * 1024, 0};
    TempDisc disc;
    int files = 0;
    for (const Seed& seed : Seeds())
    {
        SCOPED_TRACE(seed.name);
        // Numbered from seed0 upwards in the order of the list. The number is only a file name on
        // the temporary disc, so rows may be reordered freely without touching the committed
        // corpus.
        const std::string name = "seed" + std::to_string(files++);
        disc.Write(name, Bytes(seed));
        cFile file;
        ASSERT_TRUE(file.Open(name.c_str()));
        uint8_t id[4] = {};
        ASSERT_EQ(file.ReadBytes(id, 4), 4u);
        // The id is stored big-endian, so the bytes 00 00 01 2D would be looked up as 0x12D. The
        // class to create comes from the data alone, which also checks that each node writer puts
        // out an id the type table knows.
        const cType* type = cType::GetTypeFromId(cLoadBE32(id));
        ASSERT_NE(type, nullptr);
        cBase* value = type->New(&pool, nullptr);
        // Read continues from just after the id, on the same open file. It must answer true for
        // each seed, including those with empty operands, null handles or an operand of the wrong
        // kind, as in object-compare-wrong-type.
        EXPECT_TRUE(value->Read(file, &pool));
        delete value;
    }
}
} // namespace

} // namespace ValueFuzzCorpusTestNs
