/*
 * Serialises script actions and the blocks inside them into an ObjectFileWriter, for many versions
 * of each record. Most actions go through Node, which writes a type id, opens a block of the class
 * version, writes the shared base block and then calls back for the fields. Callers pass operands
 * as Body callbacks, and small helpers decide what an absent one leaves in the stream. Fields
 * carry no names or tags here, so the order of the calls is the format, and the version passed in
 * decides which fields are present. Version numbers are taken as given.
 */
#include "tools/objectfile/ActionFiles.h"

#include "tools/objectfile/AudioFiles.h"

namespace ActionWriter
{
namespace
{
// Type ids, written ahead of a record's block. They are part of the stored format: changing a
// number changes which type the record names, not just a label in this code.
constexpr uint32_t kAudioBusOpId = 0x30C;
constexpr uint32_t kBreakId = 0xF5;
constexpr uint32_t kChangeStateId = 0xC2;
constexpr uint32_t kCommentId = 0x71;
constexpr uint32_t kConsoleOpId = 0x1DF;
constexpr uint32_t kContinueId = 0xFA;
constexpr uint32_t kEntitySpawnId = 0xE0;
constexpr uint32_t kEntityForEachId = 0x136;
constexpr uint32_t kEntityForEachAttachedId = 0x15A;
constexpr uint32_t kEntityFindAttachedId = 0x159;
constexpr uint32_t kEntityCastRayId = 0x119;
constexpr uint32_t kEvaluationId = 0x76;
constexpr uint32_t kFunctionId = 0x73;
constexpr uint32_t kInputOpId = 0x211;
constexpr uint32_t kLoadMapId = 0xB2;
constexpr uint32_t kLoadRegionSetId = 0xB4;
constexpr uint32_t kLogId = 0x25A7F60A;
constexpr uint32_t kMessageHandlerId = 0x116;
constexpr uint32_t kMouseOpId = 0x20C;
constexpr uint32_t kObjectLoadId = 0x24A;
constexpr uint32_t kPlay2dSoundId = 0xF9;
constexpr uint32_t kPlayerAssignControllerId = 0x14B;
constexpr uint32_t kPlayerSetEntityId = 0xA7;
constexpr uint32_t kPlayerSetViewportId = 0xA8;
constexpr uint32_t kReturnId = 0x77;
constexpr uint32_t kReturnObjectId = 0xDE878D16;
constexpr uint32_t kStateFunctionId = 0xC9;
constexpr uint32_t kStateParentHandlerId = 0x2B6;
constexpr uint32_t kSwitchCaseId = 0xD7;
constexpr uint32_t kSwitchId = 0xD6;
constexpr uint32_t kSystemUIId = 0x971FC82D;
constexpr uint32_t kTimerActivateId = 0xDF;
constexpr uint32_t kUIFadeId = 0x161;
constexpr uint32_t kUIHideDialogId = 0xC9895DEF;
constexpr uint32_t kUIPlayAnimationId = 0x204;
constexpr uint32_t kUISendMessageId = 0x202;
constexpr uint32_t kUIShowDialogId = 0x8A;
constexpr uint32_t kUIWidgetForEachId = 0x1D2;
constexpr uint32_t kUserOpId = 0x288;
constexpr uint32_t kSaveGameOpId = 0x1A7;
constexpr uint32_t kSessionOpId = 0xBFD44E80;
constexpr uint32_t kLobbyOpId = 0x181;
constexpr uint32_t kNetworkOpId = 0x1A8;
constexpr uint32_t kHeadsetOpId = 0x5F62E988;
constexpr uint32_t kScoreboardReadId = 0x78E21247;
constexpr uint32_t kScoreboardWriteId = 0xDB7809D8;
constexpr uint32_t kViewportSetConfigId = 0xA9;
constexpr uint32_t kWhileId = 0x1D1;

// An absent entry still takes its place in the stream, as the type id from None. Use this for
// operands where a typed object may be null.
void Entry(ObjectFileWriter& w, const Body& entry)
{
    if (entry)
        entry(w);
    else
        None(w);
}

// An absent handle is written as a complete null handle, so the fields after it keep their place.
void HandleOrNone(ObjectFileWriter& w, const Body& handle)
{
    if (handle)
        handle(w);
    else
        NoHandle(w);
}

// Lists go through ScriptWriter::List, while arrays are a bare count followed by the entries. In
// both, count comes from the caller and is not compared with what entries writes, so the two must
// agree.
void ListMember(ObjectFileWriter& w, const ListOf& list)
{
    ScriptWriter::List(w, list.count, list.entries);
}

void ArrayMember(ObjectFileWriter& w, const ListOf& array)
{
    Array(w, array.count, array.entries);
}

// An empty body writes nothing, not even a null marker. Where the format always has bytes at this
// place, the caller has to supply a body, or everything after it in the block moves forward.
void Reference(ObjectFileWriter& w, const Body& body)
{
    if (body)
        body(w);
}

// The count is written even without entries, so an empty set is a count of 0; a nonzero count
// needs entries that write that many.
void CategoriesMember(ObjectFileWriter& w, const Categories& c)
{
    w.U32(c.count);
    if (c.entries)
        c.entries(w);
}

// The class block of the attachment actions' shared part.
void AttachedBase(ObjectFileWriter& w, const EntityAttachedFields& f)
{
    // Two versions are at work here: baseVersion for this block and actionVersion for the base
    // block nested in it. The class's own version belongs to the block the caller has opened
    // around both.
    w.BeginBlock(f.baseVersion);
    Base(w, 0, f.actionVersion);
    Reference(w, f.entity);
    w.S32(f.relation).S32(f.filter).S32(f.activity).S32(f.direction);
    Reference(w, f.entityTemplate);
    CategoriesMember(w, f.categories);
    w.EndBlock();
}
} // namespace

// The base block holds an empty block of the expression version and then one byte for the
// commented-out mark. The inner block has no contents but must still be written, since it comes
// ahead of that byte.
void Base(ObjectFileWriter& w, uint8_t commentedOut, uint32_t version, uint32_t expressionVersion)
{
    w.BeginBlock(version);
    w.BeginBlock(expressionVersion).EndBlock();
    w.U8(commentedOut);
    w.EndBlock();
}

// Writes one whole action: type id, class block, base block, then the fields inside the class
// block. fields runs before Node returns, so the lambdas in this code can capture their caller's
// parameters by reference. Without fields the block holds just the base, as in Break and Continue.
void Node(ObjectFileWriter& w, uint32_t typeId, uint32_t classVersion, const Body& fields, uint8_t commentedOut,
          uint32_t baseVersion, uint32_t expressionVersion)
{
    w.TypeId(typeId).BeginBlock(classVersion);
    Base(w, commentedOut, baseVersion, expressionVersion);
    if (fields)
        fields(w);
    w.EndBlock();
}

void None(ObjectFileWriter& w)
{
    w.TypeId(kNone);
}

// A missing target or source becomes the null type id, so both places are filled whatever the
// caller leaves out.
void SetValue(ObjectFileWriter& w, int32_t operation, const Body& target, const Body& source, uint32_t version)
{
    Node(w, 0x78, version, [&](ObjectFileWriter& o) {
        o.S32(operation);
        (target ? target : Body(None))(o);
        (source ? source : Body(None))(o);
    });
}

// A value operand is an entry wrapped in its own versioned block. A missing entry still produces
// the block, with the null type id inside, which is why optional operands can be passed on
// unchecked.
void ValueHolder(ObjectFileWriter& w, const Body& entry, uint32_t version)
{
    w.BeginBlock(version);
    if (entry)
        entry(w);
    else
        None(w);
    w.EndBlock();
}

void Array(ObjectFileWriter& w, uint32_t count, const Body& entries)
{
    w.U32(count);
    if (entries)
        entries(w);
}

// The length goes first as 32 bits, in bytes, and no closing zero follows: "abc" is the number 3
// and three bytes.
void Text(ObjectFileWriter& w, std::string_view text)
{
    w.U32(static_cast<uint32_t>(text.size())).Bytes(text.data(), text.size());
}

// The old level stands between the text and rest at version 1 alone; at other versions oldLevel is
// ignored.
void Comment(ObjectFileWriter& w, std::string_view text, uint32_t version, int32_t oldLevel, const Body& rest)
{
    Node(w, kCommentId, version, [&](ObjectFileWriter& out) {
        Text(out, text);
        if (version == 1)
            out.S32(oldLevel);
        if (rest)
            rest(out);
    });
}

// Version 1 has just the operation, 2 adds valueA, 5 adds the source, valueB and both texts, and 7
// adds valueC. rest stands for the further fields of version 3 alone and is ignored elsewhere.
void ConsoleOp(ObjectFileWriter& w, const ConsoleOpFields& f)
{
    Node(w, kConsoleOpId, f.version, [&](ObjectFileWriter& out) {
        out.S32(f.operation);
        if (f.version >= 2)
            ValueHolder(out, f.valueA);
        if (f.version == 3 && f.rest)
            f.rest(out);
        if (f.version >= 5)
        {
            out.S32(f.source);
            ValueHolder(out, f.valueB);
            Entry(out, f.textA);
            Entry(out, f.textB);
        }
        if (f.version >= 7)
            ValueHolder(out, f.valueC);
    });
}

// Newer fields sit between older ones, so the version decides the order as well as the length.
// Version 4 is entity, the five numbers, operand1, operand2, pointerSprite; version 6 puts source
// before the numbers, controller after them and operand3 ahead of pointerSprite.
void InputOp(ObjectFileWriter& w, const InputOpFields& f)
{
    Node(w, kInputOpId, f.version, [&](ObjectFileWriter& out) {
        if (f.entity)
            f.entity(out);
        if (f.version >= 5)
            out.S32(f.source);
        out.S32(f.operation).S32(f.analog).S32(f.axis).S32(f.axisElement).S32(f.button);
        if (f.version >= 5)
            ValueHolder(out, f.controller);
        if (f.version >= 3)
        {
            ValueHolder(out, f.operand1);
            ValueHolder(out, f.operand2);
        }
        if (f.version >= 6)
            ValueHolder(out, f.operand3);
        if (f.version >= 4 && f.pointerSprite)
            f.pointerSprite(out);
    });
}

void LoadMap(ObjectFileWriter& w, const LoadMapFields& f)
{
    Node(w, kLoadMapId, f.version, [&](ObjectFileWriter& out) {
        out.U8(f.mapFromList ? 1 : 0);
        ValueHolder(out, f.mapIndex);
        out.Guid(f.map.m_high, f.map.m_low);
        out.U8(f.screenFromList ? 1 : 0);
        ValueHolder(out, f.screenIndex);
        out.Guid(f.screen.m_high, f.screen.m_low);
        out.S32(f.operation);
        // These three run from newest to oldest: version 7 ends with set, version 8 with group and
        // set, version 9 with keepLoaded, group and set. Sorting the checks by version would
        // change the layout.
        if (f.version >= 9)
            out.U8(f.keepLoaded ? 1 : 0);
        if (f.version >= 8)
            ValueHolder(out, f.group);
        if (f.version >= 7)
            ValueHolder(out, f.set);
    });
}

void LoadRegionSet(ObjectFileWriter& w, const LoadRegionSetFields& f)
{
    Node(w, kLoadRegionSetId, f.version, [&](ObjectFileWriter& out) {
        out.U32(f.id);
        if (f.version >= 4)
        {
            ValueHolder(out, f.group);
            ValueHolder(out, f.set);
        }
        // Up to version 5 two blocks stand between the operands and the flags. Their words are
        // fixed here and take nothing from f, so a caller cannot set them; from version 6
        // fullScreen follows directly on set.
        if (f.version <= 5)
        {
            out.BeginBlock(1).U32(0x0B50).U32(0x0B51).EndBlock();
            out.BeginBlock(2).U32(0x0B52).EndBlock();
        }
        out.U8(f.fullScreen ? 1 : 0);
        if (f.version >= 5)
            out.U8(f.byIndex ? 1 : 0);
    });
}

void MouseOp(ObjectFileWriter& w, const MouseOpFields& f)
{
    Node(w, kMouseOpId, f.version, [&](ObjectFileWriter& out) {
        out.S32(f.operation).U32(f.dragColor);
        HandleOrNone(out, f.dragMaterial);
        if (f.version >= 2 && f.cursor)
            f.cursor(out);
    });
}

void ObjectLoad(ObjectFileWriter& w, const ObjectLoadFields& f)
{
    Node(w, kObjectLoadId, f.version, [&](ObjectFileWriter& out) {
        out.S32(f.operation);
        HandleOrNone(out, f.table);
        ValueHolder(out, f.row);
        ValueHolder(out, f.column);
        if (f.version >= 2)
            ValueHolder(out, f.group);
        if (f.version >= 3 && f.entity)
            f.entity(out);
    });
}

void SystemUI(ObjectFileWriter& w, const SystemUIFields& f)
{
    Node(w, kSystemUIId, f.version, [&](ObjectFileWriter& out) {
        Entry(out, f.title);
        Entry(out, f.message);
        // The count is stored as given and does not limit the loop: each element of options is
        // written, an unset one as the null type id. An optionCount of 2 therefore still leaves
        // entries for any elements after the second.
        out.S32(f.optionCount);
        for (const Body& option : f.options)
            Entry(out, option);
        out.U8(f.kind ? 1 : 0);
        out.U8(f.close ? 1 : 0);
        if (f.version >= 3)
            ValueHolder(out, f.style);
        if (f.version >= 4)
        {
            ScriptWriter::EventBlock(out, f.shown);
            ScriptWriter::EventBlock(out, f.result);
        }
        if (f.version >= 5)
            Entry(out, f.object);
    });
}

void PlayerAssignController(ObjectFileWriter& w, int32_t operation, const Body& player, const Body& argument,
                            uint32_t version)
{
    Node(w, kPlayerAssignControllerId, version, [&](ObjectFileWriter& out) {
        out.S32(operation);
        ValueHolder(out, player);
        ValueHolder(out, argument);
    });
}

void PlayerSetEntity(ObjectFileWriter& w, const Body& player, const Body& entity, uint32_t version)
{
    Node(w, kPlayerSetEntityId, version, [&](ObjectFileWriter& out) {
        ValueHolder(out, player);
        if (entity)
            entity(out);
    });
}

void PlayerSetViewport(ObjectFileWriter& w, const Body& player, const Body& viewport, uint32_t version)
{
    Node(w, kPlayerSetViewportId, version, [&](ObjectFileWriter& out) {
        ValueHolder(out, player);
        ValueHolder(out, viewport);
    });
}

void ViewportSetConfig(ObjectFileWriter& w, const ViewportSetConfigFields& f)
{
    Node(w, kViewportSetConfigId, f.version, [&](ObjectFileWriter& out) {
        out.S32(f.operation).S32(f.configuration);
        HandleOrNone(out, f.texture);
        ValueHolder(out, f.viewport);
    });
}

void UserOp(ObjectFileWriter& w, int32_t operation, const Body& user, uint32_t version)
{
    Node(w, kUserOpId, version, [&](ObjectFileWriter& out) {
        out.S32(operation);
        ValueHolder(out, user);
    });
}

// The null handle: -1 first and zeros after it. HandleOrNone writes this wherever a caller leaves
// a handle out.
void NoHandle(ObjectFileWriter& w)
{
    w.StoredHandle(-1, 0, 0, 0, 0, "", false);
}

void Break(ObjectFileWriter& w)
{
    Node(w, kBreakId, 1, nullptr);
}

void Continue(ObjectFileWriter& w)
{
    Node(w, kContinueId, 1, nullptr);
}

void ChangeState(ObjectFileWriter& w, const ChangeStateFields& f)
{
    Node(w, kChangeStateId, f.version, [&](ObjectFileWriter& out) {
        HandleOrNone(out, f.machine);
        out.U32(f.state);
        ValueHolder(out, f.timer);
        ArrayMember(out, f.arguments);
        Entry(out, f.params);
        // Version 4 alone ends with one more byte, fixed here rather than taken from f. Versions
        // on either side end with params.
        if (f.version == 4)
            out.U8(0xA5);
    });
}

// Fields come and go with the version, and the checks overlap: version 17 holds both obsolete and
// the group that starts with roll, version 20 both droppedByte and the fields that begin at 20.
// When changing a check, compare the layouts of the versions on both sides of it.
void EntitySpawn(ObjectFileWriter& w, const EntitySpawnFields& f)
{
    Node(w, kEntitySpawnId, f.version, [&](ObjectFileWriter& out) {
        const auto reference = [&out](const Body& body) {
            if (body)
                body(out);
        };
        const uint32_t v = f.version;
        reference(f.entityTemplate);
        if (v >= 18)
        {
            HandleOrNone(out, f.startStateMachine);
            out.U32(f.startState);
        }
        out.S32(f.placement);
        reference(f.point);
        reference(f.sourceEntity);
        out.Name(f.sourceNode, 0);
        ValueHolder(out, f.sourceNodeIndex);
        ValueHolder(out, f.speed);
        reference(f.aimEntity);
        out.Name(f.aimNode, 0);
        ValueHolder(out, f.aimNodeIndex);
        ValueHolder(out, f.headingLimit);
        ValueHolder(out, f.pitchLimit);
        out.U8(f.failOutsideLimits).U8(f.activate).U8(f.storeInSlot).S32(f.slot);
        ValueHolder(out, f.headingSpread);
        ValueHolder(out, f.pitchSpread);
        // Up to version 19 the lead setting is a 32-bit word here; from 20 it is the single byte
        // after frameRoll. An explicit leadWord wins, otherwise leadTarget gives 1 or 0, so
        // setting leadTarget alone works at any version.
        if (v < 20)
            out.U32(f.leadWord.value_or(f.leadTarget ? 1 : 0));
        ValueHolder(out, f.lobGravityScale);
        ValueHolder(out, f.headingOffset);
        ValueHolder(out, f.pitchOffset);
        ValueHolder(out, f.rollOffset);
        out.S32(f.aimMode);
        reference(f.aimPoint);
        out.U8(f.lobHighArc).U8(f.lobFixedTime);
        if (v <= 17)
            ValueHolder(out, f.obsolete);
        ValueHolder(out, f.heading);
        ValueHolder(out, f.pitch);
        if (v >= 17)
        {
            ValueHolder(out, f.roll);
            ValueHolder(out, f.frameHeading);
            ValueHolder(out, f.framePitch);
        }
        ValueHolder(out, f.fadeInTime);
        // The middle element of offset is written at any version, but its neighbours come with
        // version 20, further on. An offset given in full at version 19 therefore keeps just
        // offset[1].
        ValueHolder(out, f.offset[1]);
        if (v >= 16)
            out.U8(f.addSnapHeight);
        if (v == 19 || v == 20)
            out.U8(f.droppedByte);
        if (v >= 20)
        {
            out.S32(f.spawnOrientation);
            ValueHolder(out, f.offset[0]);
            ValueHolder(out, f.offset[2]);
            ValueHolder(out, f.frameRoll);
            out.U8(f.leadTarget);
            reference(f.camera);
        }
        if (v >= 22)
            ValueHolder(out, f.inheritVelocity);
    }, 0, f.baseVersion);
}

void Evaluation(ObjectFileWriter& w, const Body& condition, const ListOf& then, const ListOf& otherwise)
{
    Node(w, kEvaluationId, 1, [&](ObjectFileWriter& out) {
        Entry(out, condition);
        ListMember(out, then);
        ListMember(out, otherwise);
    });
}

void Function(ObjectFileWriter& w, const Body& function, const ListOf& arguments, const Body& params)
{
    Node(w, kFunctionId, 2, [&](ObjectFileWriter& out) {
        HandleOrNone(out, function);
        ArrayMember(out, arguments);
        Entry(out, params);
    });
}

void Log(ObjectFileWriter& w, std::string_view text, int32_t level, const ListOf& arguments)
{
    Node(w, kLogId, 1, [&](ObjectFileWriter& out) {
        Text(out, text);
        out.S32(level);
        ArrayMember(out, arguments);
    });
}

void Return(ObjectFileWriter& w, const Body& value)
{
    Node(w, kReturnId, 1, [&](ObjectFileWriter& out) { Entry(out, value); });
}

void ReturnObject(ObjectFileWriter& w, const Body& reference)
{
    Node(w, kReturnObjectId, 1, [&](ObjectFileWriter& out) { Entry(out, reference); });
}

void StateFunction(ObjectFileWriter& w, const Body& machine, uint32_t function, const ListOf& arguments,
                   const Body& params)
{
    Node(w, kStateFunctionId, 2, [&](ObjectFileWriter& out) {
        HandleOrNone(out, machine);
        out.U32(function);
        ArrayMember(out, arguments);
        Entry(out, params);
    });
}

// mode exists from version 2; at version 1 the value passed is dropped and the arguments come
// straight after the base.
void StateParentHandler(ObjectFileWriter& w, uint32_t version, int32_t mode, const ListOf& arguments,
                        const Body& params)
{
    Node(w, kStateParentHandlerId, version, [&](ObjectFileWriter& out) {
        if (version >= 2)
            out.S32(mode);
        ArrayMember(out, arguments);
        Entry(out, params);
    });
}

void Switch(ObjectFileWriter& w, const Body& selector, const ListOf& cases, const ListOf& otherwise)
{
    Node(w, kSwitchId, 1, [&](ObjectFileWriter& out) {
        Entry(out, selector);
        ListMember(out, cases);
        ListMember(out, otherwise);
    });
}

// The body comes ahead of the values. From version 2 the values are a counted array; at version 1
// the entries are written bare, so values.count is ignored and entries must write exactly what
// that version has there.
void SwitchCase(ObjectFileWriter& w, uint32_t version, const ListOf& body, const ListOf& values)
{
    Node(w, kSwitchCaseId, version, [&](ObjectFileWriter& out) {
        ListMember(out, body);
        if (version >= 2)
            ArrayMember(out, values);
        else if (values.entries)
            values.entries(out);
    });
}

void While(ObjectFileWriter& w, const Body& condition, const ListOf& body)
{
    Node(w, kWhileId, 1, [&](ObjectFileWriter& out) {
        Entry(out, condition);
        ListMember(out, body);
    });
}

void TimerActivate(ObjectFileWriter& w, const Body& timer, uint8_t activate, uint8_t restart, uint32_t version)
{
    Node(w, kTimerActivateId, version, [&](ObjectFileWriter& out) {
        if (timer)
            timer(out);
        out.U8(activate).U8(restart);
    });
}

// time comes with version 11 yet stands before the fields of version 10, and controller follows
// them from 12. Version 10 is op, effect, handle, paramIndex, paramValue, byEffect and then rest,
// which is written last at whatever version the caller picks.
void Play2dSoundNode(ObjectFileWriter& w, const Play2dSound& p)
{
    Node(w, kPlay2dSoundId, p.version, [&](ObjectFileWriter& out) {
        out.S32(p.op);
        if (p.effect)
            p.effect(out);
        if (p.version >= 11)
            ValueHolder(out, p.time);
        if (p.version >= 10)
        {
            ValueHolder(out, p.handle);
            ValueHolder(out, p.paramIndex);
            ValueHolder(out, p.paramValue);
            out.U8(p.byEffect);
        }
        if (p.version >= 12)
            ValueHolder(out, p.controller);
        if (p.rest)
            p.rest(out);
    });
}

void AudioBusOpNode(ObjectFileWriter& w, const AudioBusOp& a)
{
    Node(w, kAudioBusOpId, a.version, [&](ObjectFileWriter& out) {
        out.S32(a.op);
        // Version 2 has room for one reference and no count: the first of dsps, or type id 0 and a
        // default cGUID when there is none; further elements are ignored. The other versions write
        // a count and then all of them.
        if (a.version == 2)
            AudioFiles::Reference(out, a.dsps.empty() ? 0 : a.dsps[0].typeId, a.dsps.empty() ? cGUID() : a.dsps[0].guid);
        else
        {
            out.U32(a.dspCount.value_or(static_cast<uint32_t>(a.dsps.size())));
            for (const StoredObject& dsp : a.dsps)
                AudioFiles::Reference(out, dsp.typeId, dsp.guid);
        }
        // The checks overlap: version 4 has both bus and oldValue, version 5 has bus, group and
        // reserved, version 6 drops reserved. group leaves nothing when absent, while oldValue
        // always leaves a block.
        if (a.version >= 4)
            out.U32(a.bus);
        if (a.version <= 4)
            ValueHolder(out, a.oldValue);
        else if (a.group)
            a.group(out);
        ValueHolder(out, a.level);
        if (a.version >= 3 && a.version <= 5)
            ValueHolder(out, a.reserved);
        ValueHolder(out, a.fadeTime);
    });
}
// Built without Node, because its block has no action base: message comes straight after the block
// opens. message is called unchecked and has to be set; function and event may be absent and leave
// their null forms.
void MessageHandler(ObjectFileWriter& w, const Body& message, int32_t kind, const Body& function,
                    const ScriptWriter::Event* event)
{
    w.TypeId(kMessageHandlerId).BeginBlock(2);
    message(w);
    w.S32(kind);
    HandleOrNone(w, function);
    if (event)
        ScriptWriter::EventObject(w, *event);
    else
        None(w);
    w.EndBlock();
}

// source shrinks from 32 bits to one byte at version 2, where relation takes another, so from then
// on only its low eight bits are kept. At version 1 relation is not written.
void UIWidgetSelectionBlock(ObjectFileWriter& w, const UIWidgetSelection& s)
{
    w.BeginBlock(s.version);
    if (s.version >= 2)
        w.U8(static_cast<uint8_t>(s.source)).U8(s.relation);
    else
        w.S32(s.source);
    HandleOrNone(w, s.templateHandle);
    w.U32(s.widget);
    w.EndBlock();
}

namespace
{
// The widget of the actions that hold the old selection at version 1.
void WidgetMember(ObjectFileWriter& w, uint32_t version, const UIWidgetSelection& old, const Body& widget)
{
    // The two forms are exclusive: at version 1 widget is ignored even if set, and at other
    // versions old is. A missing widget then leaves no bytes.
    if (version == 1)
        UIWidgetSelectionBlock(w, old);
    else if (widget)
        widget(w);
}
} // namespace

// camera is called unchecked, so it is required, while material, object and the value operands
// have null forms. barHeight comes with version 4 and stands before the completion event.
void UIFadeNode(ObjectFileWriter& w, const UIFade& f)
{
    Node(w, kUIFadeId, f.version, [&](ObjectFileWriter& out) {
        out.S32(f.fader).U32(f.flags);
        f.camera(out);
        HandleOrNone(out, f.material);
        ValueHolder(out, f.duration);
        if (f.version >= 4)
            ValueHolder(out, f.barHeight);
        ScriptWriter::EventBlock(out, f.completion);
        Entry(out, f.object);
        ArrayMember(out, f.arguments);
    });
}

// camera and dialog must be set, since both are called without a check. Version 1 ends after
// handlers; version 2 adds arguments and params behind them, the reverse of UIShowDialogNode,
// where handlers come last.
void UIHideDialogNode(ObjectFileWriter& w, const UIHideDialog& h)
{
    Node(w, kUIHideDialogId, h.version, [&](ObjectFileWriter& out) {
        out.S32(h.mode);
        h.camera(out);
        h.dialog(out);
        ArrayMember(out, h.handlers);
        if (h.version >= 2)
        {
            ArrayMember(out, h.arguments);
            Entry(out, h.params);
        }
    });
}

void UIPlayAnimationNode(ObjectFileWriter& w, const UIPlayAnimation& a)
{
    Node(w, kUIPlayAnimationId, a.version, [&](ObjectFileWriter& out) {
        a.instance(out);
        HandleOrNone(out, a.animation);
        ValueHolder(out, a.priority);
        ValueHolder(out, a.blendTime);
        out.U8(a.blend ? 1 : 0);
    });
}

// At version 1 the target is the old selection block, later the widget body; the remaining fields
// are the same in both. message must be set.
void UISendMessageNode(ObjectFileWriter& w, const UISendMessage& m)
{
    Node(w, kUISendMessageId, m.version, [&](ObjectFileWriter& out) {
        WidgetMember(out, m.version, m.oldWidget, m.widget);
        m.message(out);
        ArrayMember(out, m.arguments);
        Entry(out, m.params);
        out.U8(m.toTemplateInstance ? 1 : 0);
    });
}

// camera, dialogTemplate and parent are three bare bodies in a row and are called unchecked. When
// there is nothing to name, the caller still passes a body, one that writes whatever stands for
// nothing there.
void UIShowDialogNode(ObjectFileWriter& w, const UIShowDialog& s)
{
    Node(w, kUIShowDialogId, s.version, [&](ObjectFileWriter& out) {
        out.U32(s.flags).S32(s.selector);
        s.camera(out);
        s.dialogTemplate(out);
        s.parent(out);
        out.S32(s.slot);
        ArrayMember(out, s.arguments);
        Entry(out, s.params);
        ArrayMember(out, s.handlers);
    });
}

void UIWidgetForEachNode(ObjectFileWriter& w, const UIWidgetForEach& e)
{
    Node(w, kUIWidgetForEachId, e.version, [&](ObjectFileWriter& out) {
        WidgetMember(out, e.version, e.oldWidget, e.widget);
        ListMember(out, e.body);
    });
}
// The optional fields are appended in version order: groupMask at 5, groupNumber at 6,
// centerEntity and radius at 8. Version 7 therefore writes the same fields as 6, under a different
// number. The base block gets its own baseVersion.
void EntityForEach(ObjectFileWriter& w, const EntityForEachFields& f)
{
    Node(
        w, kEntityForEachId, f.version,
        [&](ObjectFileWriter& out) {
            out.S32(f.filter).S32(f.source);
            Reference(out, f.entityTemplate);
            ListMember(out, f.body);
            CategoriesMember(out, f.categories);
            if (f.version >= 5)
                out.U32(f.groupMask);
            if (f.version >= 6)
                ValueHolder(out, f.groupNumber);
            if (f.version >= 8)
            {
                Reference(out, f.centerEntity);
                ValueHolder(out, f.radius);
            }
        },
        0, f.baseVersion);
}

// The shared AttachedBase block takes the place of Node's base block, so three versions nest:
// version outside, baseVersion inside it, then actionVersion. Going through Node would write a
// second base ahead of the shared block.
void EntityForEachAttached(ObjectFileWriter& w, const EntityAttachedFields& f, const ListOf& body)
{
    w.TypeId(kEntityForEachAttachedId).BeginBlock(f.version);
    AttachedBase(w, f);
    ListMember(w, body);
    w.EndBlock();
}

void EntityFindAttached(ObjectFileWriter& w, const EntityAttachedFields& f, int32_t slot)
{
    w.TypeId(kEntityFindAttachedId).BeginBlock(f.version);
    AttachedBase(w, f);
    w.S32(slot);
    w.EndBlock();
}

// Some checks open a field and others close one. Version 20 still has droppedByte and oldEntry;
// version 21 drops both and adds surface; version 22 follows surface with a byte of its own, and
// version 23 has the layout of 21 again.
void EntityCastRay(ObjectFileWriter& w, const EntityCastRayFields& f)
{
    Node(
        w, kEntityCastRayId, f.version,
        [&](ObjectFileWriter& out) {
            const uint32_t v = f.version;
            Reference(out, f.sourceEntity);
            out.Name(f.sourceNode, 0);
            Reference(out, f.camera);
            ValueHolder(out, f.length);
            ScriptWriter::EventBlock(out, f.onCollide);
            out.S32(f.sourceKind);
            ValueHolder(out, f.heading);
            ValueHolder(out, f.pitch);
            Entry(out, f.target);
            out.Name(f.targetNode, 0);
            Entry(out, f.params);
            ArrayMember(out, f.ignoreList);
            // Each offset is written as consecutive value blocks, one an element, without a count:
            // the number of elements is part of the layout.
            for (const Body& offset : f.startOffset)
                ValueHolder(out, offset);
            for (const Body& offset : f.endOffset)
                ValueHolder(out, offset);
            out.U32(f.mask0);
            if (v <= 20)
                out.U8(f.droppedByte);
            out.U8(f.anyHit);
            if (v <= 20)
                Reference(out, f.oldEntry);
            ValueHolder(out, f.sourceNodeIndex);
            ValueHolder(out, f.targetNodeIndex);
            if (v >= 18)
            {
                ValueHolder(out, f.radius);
                ValueHolder(out, f.slideCount);
                out.U8(f.surfacePoint);
            }
            if (v >= 19)
                out.U8(f.hitSoft);
            if (v >= 20)
                out.U8(f.checkBackfaces);
            if (v >= 21)
                Reference(out, f.surface);
            // This byte belongs to version 22 alone. Writing it from 22 on would push mask1 one
            // byte along at version 24.
            if (v == 22)
                out.U8(f.droppedByte22);
            if (v >= 24)
                out.U32(f.mask1);
            if (v >= 25)
                out.S32(f.rotationMode).S32(f.startOffsetSpace).S32(f.endOffsetSpace);
        },
        0, f.baseVersion);
}

// Light Op.
namespace
{
constexpr uint32_t kLightOpId = 0x285;
} // namespace

void LightOpNode(ObjectFileWriter& w, const LightOp& l)
{
    Node(w, kLightOpId, l.version, [&](ObjectFileWriter& out) {
        // oldLight leads the record at version 3 alone; from version 4 entity, subGeomIndex and
        // graph come after target.
        if (l.version == 3)
            Reference(out, l.oldLight);
        out.U32(l.mask).S32(l.op);
        ValueHolder(out, l.fadeTime);
        out.S32(l.target);
        // This return leaves the lambda, not LightOpNode: Node still closes the class block.
        // Versions below 4 end with target.
        if (l.version < 4)
            return;
        Reference(out, l.entity);
        ValueHolder(out, l.subGeomIndex);
        Reference(out, l.graph);
        ValueHolder(out, l.rate);
        ValueHolder(out, l.scale);
        ValueHolder(out, l.intensity);
        out.U32(l.color);
        if (l.version == 4)
            out.U8(l.droppedByte);
        out.U8(l.randomStart);
    });
}

// Widget actions.
namespace
{
constexpr uint32_t kUIEditBoxOpId = 0x174;
constexpr uint32_t kUIListBoxOpId = 0x1DE;
constexpr uint32_t kUISetFontId = 0xEC;
constexpr uint32_t kUISetSpriteId = 0x16F;
constexpr uint32_t kUISetTextId = 0xFD;
constexpr uint32_t kUISetTextColorId = 0x1FA;
constexpr uint32_t kUISetTextSpriteId = 0x150;

// The widget of an action whose versions up to lastOld hold the old
// selection.
void WidgetUpTo(ObjectFileWriter& w, uint32_t version, uint32_t lastOld, const UIWidgetSelection& old,
                const Body& widget)
{
    // The last version with the old block differs by action, so each passes its own: 6 for
    // UISetTextNode, 2 for the list and edit boxes, 1 for the rest. With lastOld 2, version 2
    // writes old and version 3 writes widget.
    if (version <= lastOld)
        UIWidgetSelectionBlock(w, old);
    else
        Reference(w, widget);
}
} // namespace

// The widget comes third here, after source and paramSwitch; in the other widget setters it comes
// first. Up to version 6 it is the old selection.
void UISetTextNode(ObjectFileWriter& w, const UISetText& t)
{
    Node(w, kUISetTextId, t.version, [&](ObjectFileWriter& out) {
        out.S32(t.source).S32(t.paramSwitch);
        WidgetUpTo(out, t.version, 6, t.oldWidget, t.widget);
        HandleOrNone(out, t.table);
        out.U32(t.string);
        Entry(out, t.stringValue);
        ValueHolder(out, t.index);
        Entry(out, t.tableRef);
        out.S32(t.paramIndex);
    });
}

void UISetTextSpriteNode(ObjectFileWriter& w, const UISetTextSprite& s)
{
    Node(w, kUISetTextSpriteId, s.version, [&](ObjectFileWriter& out) {
        WidgetUpTo(out, s.version, 1, s.oldWidget, s.widget);
        ValueHolder(out, s.spriteIndex);
        Reference(out, s.sprite);
    });
}

void UISetTextColorNode(ObjectFileWriter& w, const UISetTextColor& c)
{
    Node(w, kUISetTextColorId, c.version, [&](ObjectFileWriter& out) {
        WidgetUpTo(out, c.version, 1, c.oldWidget, c.widget);
        out.S32(c.slot).U32(c.color);
    });
}

void UISetSpriteNode(ObjectFileWriter& w, const UISetSprite& s)
{
    Node(w, kUISetSpriteId, s.version, [&](ObjectFileWriter& out) {
        WidgetUpTo(out, s.version, 1, s.oldWidget, s.widget);
        // Version 1 has one more word between the old selection and the sprite; it goes away
        // together with that selection.
        if (s.version == 1)
            out.U32(s.oldWord);
        Reference(out, s.sprite);
    });
}

void UISetFontNode(ObjectFileWriter& w, const UISetFont& f)
{
    Node(w, kUISetFontId, f.version, [&](ObjectFileWriter& out) {
        WidgetUpTo(out, f.version, 1, f.oldWidget, f.widget);
        HandleOrNone(out, f.style);
    });
}

void UIListBoxOpNode(ObjectFileWriter& w, const UIListBoxOp& l)
{
    Node(w, kUIListBoxOpId, l.version, [&](ObjectFileWriter& out) {
        WidgetUpTo(out, l.version, 2, l.oldWidget, l.widget);
        ValueHolder(out, l.a);
        // b goes between a and op: version 3 is widget, a, op and version 4 is widget, a, b, op.
        if (l.version >= 4)
            ValueHolder(out, l.b);
        out.S32(l.op);
    });
}

void UIEditBoxOpNode(ObjectFileWriter& w, const UIEditBoxOp& e)
{
    Node(w, kUIEditBoxOpId, e.version, [&](ObjectFileWriter& out) {
        WidgetUpTo(out, e.version, 2, e.oldWidget, e.widget);
        out.S32(e.op);
        Entry(out, e.string);
        ValueHolder(out, e.operand);
    });
}
// Movie and cinematic actions.
namespace
{
constexpr uint32_t kPlayMovieId = 0x152;
constexpr uint32_t kPlayCinematicId = 0x16A;
} // namespace

// Version 1 ends after skippable and version 2 after parameter, each by returning from the lambda,
// with Node closing the block. Version 3 adds entryIndex and the name entry, version 4 puts
// groupIndex before those two, and version 5 alone ends with a dropped value and handle.
void PlayMovieNode(ObjectFileWriter& w, const PlayMovie& p)
{
    Node(w, kPlayMovieId, p.version, [&](ObjectFileWriter& out) {
        out.Name(p.name, 0);
        out.U8(p.skippable);
        if (p.version < 2)
            return;
        out.S32(p.source);
        HandleOrNone(out, p.cinematic);
        HandleOrNone(out, p.externalCinematic);
        out.Guid(p.streamed.m_high, p.streamed.m_low);
        if (p.initiator)
            p.initiator(out);
        else
            None(out);
        ValueHolder(out, p.parameter);
        if (p.version >= 4)
            ValueHolder(out, p.groupIndex);
        if (p.version < 3)
            return;
        ValueHolder(out, p.entryIndex);
        if (p.nameText)
            p.nameText(out);
        else
            None(out);
        if (p.version == 5)
        {
            ValueHolder(out, p.droppedValue);
            HandleOrNone(out, p.droppedHandle);
        }
    });
}

// groupIndex arrives a version later than entryIndex but stands before it: version 4 ends with
// arguments, entryIndex and version 5 with arguments, groupIndex, entryIndex.
void PlayCinematicNode(ObjectFileWriter& w, const PlayCinematic& p)
{
    Node(w, kPlayCinematicId, p.version, [&](ObjectFileWriter& out) {
        out.S32(p.mode);
        HandleOrNone(out, p.cinematic);
        if (p.version >= 3)
            HandleOrNone(out, p.externalCinematic);
        out.Guid(p.streamed.m_high, p.streamed.m_low);
        if (p.initiator)
            p.initiator(out);
        else
            None(out);
        ArrayMember(out, p.arguments);
        if (p.version >= 5)
            ValueHolder(out, p.groupIndex);
        if (p.version >= 4)
            ValueHolder(out, p.entryIndex);
    });
}
} // namespace ActionWriter

// Entity animation, attack and controller target actions.
namespace ActionWriter
{
namespace
{
constexpr uint32_t kEntityPlayAnimationId = 0xC1;
constexpr uint32_t kEntityPlayPartialBodyAnimationId = 0x10C;
constexpr uint32_t kEntitySetAnimationBlendWeightId = 0x300;
constexpr uint32_t kEntityAttackId = 0x148;
constexpr uint32_t kEntityPartialBodyAttackId = 0x149;
constexpr uint32_t kEntitySetLookAtTargetId = 0x11B;
constexpr uint32_t kEntitySetIkTargetId = 0x0B06E774;
constexpr uint32_t kEntitySetGeomCurveTargetId = 0x1D8;
constexpr uint32_t kEntitySetAttractorId = 0x1FB;

// An older block: what body writes, or an empty block of version 1.
void OldBlock(ObjectFileWriter& w, const Body& body)
{
    // The caller's body must write the complete block itself; the fallback is a block of version 1
    // with nothing inside, so old versions can be written without supplying one.
    if (body)
        body(w);
    else
        w.BeginBlock(1).EndBlock();
}
} // namespace

// Version 5 has an old block and a word between the entity and the animation. Both entity and
// animation are bare, so a missing one leaves nothing.
void EntityPlayAnimationNode(ObjectFileWriter& w, const EntityPlayAnimation& a)
{
    Node(w, kEntityPlayAnimationId, a.version, [&](ObjectFileWriter& out) {
        Reference(out, a.entity);
        if (a.version == 5)
        {
            OldBlock(out, a.oldBlock);
            out.U32(a.droppedWord);
        }
        Reference(out, a.animation);
        ValueHolder(out, a.startPhase);
    });
}

// startPhase is absent at version 4 and written from 5 on, and version 6 alone closes with a byte.
// So version 4 is entity, controller, old block, word, animation, and version 7 is entity,
// controller, animation, startPhase.
void EntityPlayPartialBodyAnimationNode(ObjectFileWriter& w, const EntityPlayPartialBodyAnimation& a)
{
    Node(w, kEntityPlayPartialBodyAnimationId, a.version, [&](ObjectFileWriter& out) {
        Reference(out, a.entity);
        Reference(out, a.controller);
        if (a.version == 4)
        {
            OldBlock(out, a.oldBlock);
            out.U32(a.droppedWord);
        }
        Reference(out, a.animation);
        if (a.version >= 5)
            ValueHolder(out, a.startPhase);
        if (a.version == 6)
            out.U8(a.droppedByte);
    });
}

// Version 3 is entity, old block, weight, time, second old block. Version 4 drops both blocks and
// ends with config and entry after the time. Version 1 has neither time nor second block.
void EntitySetAnimationBlendWeightNode(ObjectFileWriter& w, const EntitySetAnimationBlendWeight& a)
{
    Node(w, kEntitySetAnimationBlendWeightId, a.version, [&](ObjectFileWriter& out) {
        Reference(out, a.entity);
        if (a.version <= 3)
            OldBlock(out, a.oldBlock);
        ValueHolder(out, a.weight);
        if (a.version >= 2)
            ValueHolder(out, a.time);
        if (a.version == 3)
            OldBlock(out, a.oldBlock2);
        if (a.version >= 4)
        {
            HandleOrNone(out, a.config);
            out.U32(a.entry);
        }
    });
}

void EntityAttackNode(ObjectFileWriter& w, const EntityAttack& a)
{
    // One function serves two types: partialBody picks the type id and also adds the controller at
    // the end, so the two effects have to change together.
    Node(w, a.partialBody ? kEntityPartialBodyAttackId : kEntityAttackId, a.version, [&](ObjectFileWriter& out) {
        Reference(out, a.entity);
        out.S32(a.operation);
        Reference(out, a.attack);
        if (a.version == 5)
            ValueHolder(out, a.oldOperand);
        if (a.partialBody)
            Reference(out, a.controller);
    });
}

void EntitySetControllerTargetNode(ObjectFileWriter& w, const EntitySetControllerTarget& a)
{
    // Version 0 asks for the default, which differs by type: 1 with ik and 2 without. A nonzero
    // version is used unchanged.
    const uint32_t version = a.version ? a.version : a.ik ? 1u : 2u;
    Node(w, a.ik ? kEntitySetIkTargetId : kEntitySetLookAtTargetId, version, [&](ObjectFileWriter& out) {
        Reference(out, a.entity);
        Reference(out, a.controller);
        out.S32(a.mode);
        HandleOrNone(out, a.point);
        Reference(out, a.targetEntity);
        out.Name(a.node, 0);
        // Without ik the record ends with the node name. Blend time and the trailing bytes belong
        // to the ik form; each element of trailing is one byte, without a count.
        if (!a.ik)
            return;
        ValueHolder(out, a.blendTime);
        for (uint8_t byte : a.trailing)
            out.U8(byte);
    });
}

void EntitySetGeomCurveTargetNode(ObjectFileWriter& w, const EntitySetGeomCurveTarget& a)
{
    Node(w, kEntitySetGeomCurveTargetId, a.version, [&](ObjectFileWriter& out) {
        Reference(out, a.entity);
        out.S32(a.subGeom).S32(a.mode);
        Reference(out, a.point);
        Reference(out, a.targetEntity);
        out.Name(a.node, 0);
    });
}

void EntitySetAttractorNode(ObjectFileWriter& w, const EntitySetAttractor& a)
{
    Node(w, kEntitySetAttractorId, a.version, [&](ObjectFileWriter& out) {
        out.S32(a.mode);
        Reference(out, a.entity);
        Reference(out, a.attractor);
        out.Name(a.node, 0);
        ValueHolder(out, a.nodeIndex);
    });
}
} // namespace ActionWriter

// Entity activation, controller and message actions.
namespace ActionWriter
{
namespace
{
constexpr uint32_t kEntityActivateId = 0xC3;
constexpr uint32_t kEntityActivatePartialControllerId = 0x10A;
constexpr uint32_t kEntitySetPrimaryControllerId = 0x11D;
constexpr uint32_t kEntitySendMessageId = 0xC0;
constexpr uint32_t kEntitySendPartialControllerMessageId = 0x10B;
} // namespace

void EntityActivateNode(ObjectFileWriter& w, const EntityActivate& a)
{
    Node(w, kEntityActivateId, a.version, [&](ObjectFileWriter& out) {
        Reference(out, a.entity);
        out.U32(a.groupMask).S32(a.operation);
        ValueHolder(out, a.time);
        out.S32(a.scope);
        if (a.version >= 4)
            ValueHolder(out, a.groupNumber);
    });
}

void EntityActivatePartialControllerNode(ObjectFileWriter& w, const EntityActivatePartialController& a)
{
    Node(w, kEntityActivatePartialControllerId, a.version, [&](ObjectFileWriter& out) {
        Reference(out, a.entity);
        out.S32(a.operation);
        Reference(out, a.controller);
        if (a.version >= 3)
            ValueHolder(out, a.time);
    });
}

// Version 4 has an operand and two bytes where version 5 has the controller, and version 6 adds
// useTemplateDefault after it. Neither set is converted into the other, so the caller fills the
// fields of the version being written.
void EntitySetPrimaryControllerNode(ObjectFileWriter& w, const EntitySetPrimaryController& a)
{
    Node(w, kEntitySetPrimaryControllerId, a.version, [&](ObjectFileWriter& out) {
        Reference(out, a.entity);
        if (a.version == 4)
        {
            ValueHolder(out, a.oldOperand);
            out.U8(a.oldBytes[0]).U8(a.oldBytes[1]);
        }
        if (a.version >= 5)
            Reference(out, a.controller);
        if (a.version >= 6)
            out.U8(a.useTemplateDefault);
    });
}

void EntitySendMessageNode(ObjectFileWriter& w, const EntitySendMessage& a)
{
    Node(w, kEntitySendMessageId, a.version, [&](ObjectFileWriter& out) {
        Reference(out, a.entity);
        Reference(out, a.message);
        ArrayMember(out, a.arguments);
        Entry(out, a.params);
        if (a.version <= 7)
            out.U32(a.droppedWord);
        // Version 6 stores delivery in one byte and other versions in four, so at 6 only the low
        // eight bits survive. droppedWord stands before it up to version 7.
        if (a.version == 6)
            out.U8(static_cast<uint8_t>(a.delivery));
        else
            out.S32(a.delivery);
    });
}

void EntitySendPartialControllerMessageNode(ObjectFileWriter& w, const EntitySendPartialControllerMessage& a)
{
    Node(w, kEntitySendPartialControllerMessageId, a.version, [&](ObjectFileWriter& out) {
        Reference(out, a.entity);
        Reference(out, a.controller);
        Reference(out, a.message);
        ArrayMember(out, a.arguments);
        Entry(out, a.params);
    });
}

// Camera operation, environment, portal and physics actions.
namespace
{
constexpr uint32_t kCameraOpId = 0x24D;
constexpr uint32_t kEnvironmentOpId = 0x31C;
constexpr uint32_t kPortalActivateId = 0x226;
constexpr uint32_t kPhysicsOpId = 0x264;
} // namespace

void CameraOpNode(ObjectFileWriter& w, const CameraOp& a)
{
    Node(w, kCameraOpId, a.version, [&](ObjectFileWriter& out) {
        Reference(out, a.camera);
        out.S32(a.op).U8(a.overrideMatch);
        ValueHolder(out, a.value);
        ValueHolder(out, a.time);
        out.U32(a.mask);
        // The checks cross at version 3, which has the dropped word, messageEntity and
        // rendererVariable at once; version 1 has just the word and version 4 just the other two.
        // The word stands before effect and the references after it.
        if (a.version <= 3)
            out.U32(a.droppedWord);
        HandleOrNone(out, a.effect);
        if (a.version >= 2)
            Reference(out, a.messageEntity);
        if (a.version >= 3)
            Reference(out, a.rendererVariable);
    });
}

void EnvironmentOpNode(ObjectFileWriter& w, const EnvironmentOp& a)
{
    Node(w, kEnvironmentOpId, a.version, [&](ObjectFileWriter& out) {
        Reference(out, a.camera);
        out.S32(a.op).U8(a.overrideMatch);
        ValueHolder(out, a.value);
        ValueHolder(out, a.fadeTime);
        out.U32(a.color);
        HandleOrNone(out, a.environment);
        if (a.version >= 2)
            HandleOrNone(out, a.object);
        if (a.version >= 3)
            out.U8(a.invalidate);
        // dropped follows invalidate at version 4 alone, so version 5 writes version 3's fields
        // again.
        if (a.version == 4)
            HandleOrNone(out, a.dropped);
    });
}

void PortalActivateNode(ObjectFileWriter& w, uint8_t activate, const Body& portal, uint32_t version)
{
    Node(w, kPortalActivateId, version, [&](ObjectFileWriter& out) {
        out.U8(activate);
        Reference(out, portal);
    });
}

void PhysicsOpNode(ObjectFileWriter& w, int32_t op, const Body& value, uint32_t version)
{
    Node(w, kPhysicsOpId, version, [&](ObjectFileWriter& out) {
        out.S32(op);
        ValueHolder(out, value);
    });
}
} // namespace ActionWriter

// Entity move, attach and path actions.
namespace ActionWriter
{
namespace
{
constexpr uint32_t kEntityMoveToId = 0xDC;
constexpr uint32_t kEntityAttachId = 0x156;
constexpr uint32_t kEntityAssignPathId = 0x7D;
} // namespace

// Fields are appended group by group: offset frame and orientation at 6, camera at 7, the speeds
// at 8, so a newer record starts with the fields of the older ones. A missing camera leaves
// nothing, and at version 8 speed then follows roll directly.
void EntityMoveToNode(ObjectFileWriter& w, const EntityMoveTo& a)
{
    Node(w, kEntityMoveToId, a.version, [&](ObjectFileWriter& out) {
        Reference(out, a.entity);
        Reference(out, a.point);
        Reference(out, a.targetEntity);
        ValueHolder(out, a.time);
        ValueHolder(out, a.offsetHeading);
        ValueHolder(out, a.offsetPitch);
        for (const Body& offset : a.offset)
            ValueHolder(out, offset);
        out.S32(a.targetKind).S32(a.flags);
        out.Name(a.node, 0);
        ValueHolder(out, a.nodeIndex);
        out.U8(a.forward);
        if (a.version >= 6)
        {
            out.S32(a.offsetFrameMode).S32(a.orientationMode);
            ValueHolder(out, a.offsetRoll);
            ValueHolder(out, a.heading);
            ValueHolder(out, a.pitch);
            ValueHolder(out, a.roll);
        }
        if (a.version >= 7)
            Reference(out, a.camera);
        if (a.version >= 8)
        {
            ValueHolder(out, a.speed);
            ValueHolder(out, a.accel);
            ValueHolder(out, a.decel);
        }
    });
}

void EntityAttachNode(ObjectFileWriter& w, const EntityAttach& a)
{
    Node(w, kEntityAttachId, a.version, [&](ObjectFileWriter& out) {
        out.S32(a.mode);
        Reference(out, a.child);
        Reference(out, a.parent);
        out.Name(a.node, 0);
        ValueHolder(out, a.nodeIndex);
        ValueHolder(out, a.launchSpeed);
        if (a.version >= 6)
        {
            ValueHolder(out, a.launchHeading);
            ValueHolder(out, a.launchPitch);
            ValueHolder(out, a.launchRoll);
        }
    });
}

void EntityAssignPathNode(ObjectFileWriter& w, const EntityAssignPath& a)
{
    Node(w, kEntityAssignPathId, a.version, [&](ObjectFileWriter& out) {
        out.S32(a.flags);
        Reference(out, a.entity);
        Reference(out, a.path);
        ValueHolder(out, a.start);
        ValueHolder(out, a.end);
        ScriptWriter::EventBlock(out, a.onCompleted);
    });
}
} // namespace ActionWriter

// Camera-mode actions.
namespace ActionWriter
{
namespace
{
constexpr uint32_t kCameraModeId = 0x24F;
constexpr uint32_t kCameraLookFromPointId = 0x250;
constexpr uint32_t kCameraFollowEntityId = 0x251;
constexpr uint32_t kCameraLookFromEntityNodeId = 0x252;
constexpr uint32_t kCameraLookFromPathId = 0x8CDD3000;
constexpr uint32_t kCameraAttachListenerId = 0x77A617A;

// A camera-mode class: its type id, its class block of version holding the
// camera-mode block and what fields writes.
void CameraModeClass(ObjectFileWriter& w, uint32_t typeId, uint32_t version, const CameraMode& mode,
                     const Body& fields)
{
    // The camera-mode block stands where Node would put the base block and carries the base inside
    // it, so these classes do not go through Node. version belongs to the outer class and
    // mode.version to the shared block; fields is called unchecked and must be set.
    w.TypeId(typeId).BeginBlock(version);
    CameraModeBlock(w, mode);
    fields(w);
    w.EndBlock();
}
} // namespace

// The shared part has its own version around a base block of baseVersion, with the commented-out
// byte fixed at 0.
void CameraModeBlock(ObjectFileWriter& w, const CameraMode& m)
{
    w.BeginBlock(m.version);
    Base(w, 0, m.baseVersion);
    Reference(w, m.camera);
    ValueHolder(w, m.time);
    w.U8(m.overrideMatch);
    w.EndBlock();
}

// The plain mode has no class block of its own: the type id is followed directly by the shared
// block.
void CameraModeNode(ObjectFileWriter& w, const CameraMode& m)
{
    w.TypeId(kCameraModeId);
    CameraModeBlock(w, m);
}

void CameraLookFromPointNode(ObjectFileWriter& w, const CameraLookFromPoint& a)
{
    CameraModeClass(w, kCameraLookFromPointId, a.version, a.mode, [&](ObjectFileWriter& out) {
        Reference(out, a.point);
        Reference(out, a.lookAt);
    });
}

void CameraFollowEntityNode(ObjectFileWriter& w, const CameraFollowEntity& a)
{
    CameraModeClass(w, kCameraFollowEntityId, a.version, a.mode, [&](ObjectFileWriter& out) {
        Reference(out, a.entity);
        if (a.version >= 2)
            out.S32(a.kind);
    });
}

void CameraLookFromEntityNodeNode(ObjectFileWriter& w, const CameraLookFromEntityNode& a)
{
    CameraModeClass(w, kCameraLookFromEntityNodeId, a.version, a.mode, [&](ObjectFileWriter& out) {
        Reference(out, a.entity);
        out.Name(a.node, 0);
        if (a.version >= 2)
            out.U8(a.nearOffset);
        if (a.version >= 3)
            ValueHolder(out, a.nodeIndex);
    });
}

// The three references go out in the order tracked, lookAt, path, each leaving nothing when
// absent, so a missing one moves the next into its place.
void CameraLookFromPathNode(ObjectFileWriter& w, const CameraLookFromPath& a)
{
    CameraModeClass(w, kCameraLookFromPathId, a.version, a.mode, [&](ObjectFileWriter& out) {
        Reference(out, a.tracked);
        Reference(out, a.lookAt);
        Reference(out, a.path);
        out.S32(a.pathMode);
        ValueHolder(out, a.start);
        ValueHolder(out, a.end);
        ValueHolder(out, a.row);
        out.U8(a.startAtClosest).U8(a.lookAtEntity);
    });
}

void CameraAttachListenerNode(ObjectFileWriter& w, const CameraAttachListener& a)
{
    CameraModeClass(w, kCameraAttachListenerId, a.version, a.mode, [&](ObjectFileWriter& out) {
        Reference(out, a.entity);
        out.Name(a.node, 0);
        ValueHolder(out, a.nodeIndex);
    });
}
} // namespace ActionWriter

// Entity physics, shape and collision mask actions.
namespace ActionWriter
{
namespace
{
constexpr uint32_t kEntityApplyImpulseId = 0x1C2;
constexpr uint32_t kEntityPhysicsOpId = 0xFD70105E;
constexpr uint32_t kEntitySetShapeId = 0x189;
constexpr uint32_t kEntitySetCollisionMaskId = 0x14C;
constexpr uint32_t kEntitySetSkinId = 0x134;
constexpr uint32_t kEntitySetScaleId = 0xCD;
constexpr uint32_t kEntitySetMaterialVariableId = 0xA5802ED7;
constexpr uint32_t kEntitySubGeomOpId = 0x1C0;
constexpr uint32_t kEntityPlaySoundId = 0x14F;
constexpr uint32_t kDecalSpawnId = 0xA5;
constexpr uint32_t kEntityDestroyDecalsId = 0x80;
} // namespace

// Version 5 has the turn values and then obsolete, version 6 adds colliderIndex behind them, and
// version 7 drops obsolete and adds the collider source and name, the direction source, radius and
// otherEntity. The obsolete loop has to stay between the turn values and colliderIndex.
void EntityApplyImpulseNode(ObjectFileWriter& w, const EntityApplyImpulse& a)
{
    Node(w, kEntityApplyImpulseId, a.version, [&](ObjectFileWriter& out) {
        out.S32(a.type).S32(a.positionSource);
        out.Name(a.node, 0);
        Reference(out, a.entity);
        ValueHolder(out, a.heading);
        ValueHolder(out, a.pitch);
        ValueHolder(out, a.strength);
        if (a.version >= 5)
        {
            ValueHolder(out, a.turnHeading);
            ValueHolder(out, a.turnPitch);
            ValueHolder(out, a.turnStrength);
        }
        if (a.version == 5 || a.version == 6)
            for (const Body& obsolete : a.obsolete)
                ValueHolder(out, obsolete);
        if (a.version >= 6)
            ValueHolder(out, a.colliderIndex);
        if (a.version >= 7)
        {
            out.S32(a.colliderSource);
            out.Name(a.colliderName, 0);
            out.S32(a.directionSource);
            ValueHolder(out, a.radius);
            Reference(out, a.otherEntity);
        }
        if (a.version >= 8)
            out.U8(a.rawMagnitude);
    });
}

void EntityPhysicsOpNode(ObjectFileWriter& w, const EntityPhysicsOp& a)
{
    Node(w, kEntityPhysicsOpId, a.version, [&](ObjectFileWriter& out) {
        out.S32(a.op);
        Reference(out, a.entity);
        ValueHolder(out, a.value);
    });
}

// Version 2 has no offset although versions 1 and 3 do, hence the != check. The index is a plain
// number up to version 3, taken from indexNumber, and a value block from 4, taken from index, so
// the caller sets the one that matches.
void EntitySetShapeNode(ObjectFileWriter& w, const EntitySetShape& a)
{
    Node(w, kEntitySetShapeId, a.version, [&](ObjectFileWriter& out) {
        Reference(out, a.entity);
        if (a.version != 2)
            out.Vec3(a.offset[0], a.offset[1], a.offset[2]);
        if (a.version <= 3)
            out.S32(a.indexNumber);
        else
            ValueHolder(out, a.index);
        if (a.version == 1)
            out.U8(a.oldByte);
        if (a.version >= 5)
            out.U8(a.wake);
    });
}

void EntitySetCollisionMaskNode(ObjectFileWriter& w, const EntitySetCollisionMask& a)
{
    Node(w, kEntitySetCollisionMaskId, a.version, [&](ObjectFileWriter& out) {
        out.U32(a.mask).S32(a.maskSource);
        Reference(out, a.entity);
        Reference(out, a.copyFrom);
        if (a.version >= 8)
            out.S32(a.maskKind);
    });
}

// surfaceSet goes in the middle from version 8, between materialSet and maskSet. The skin is a
// stored handle at version 6, with a null form, and a bare reference otherwise; obsolete closes
// versions 6 to 8, so version 8 has both surfaceSet and obsolete.
void EntitySetSkinNode(ObjectFileWriter& w, const EntitySetSkin& a)
{
    Node(w, kEntitySetSkinId, a.version, [&](ObjectFileWriter& out) {
        Reference(out, a.entity);
        ValueHolder(out, a.skinIndex);
        ValueHolder(out, a.materialSet);
        if (a.version >= 8)
            ValueHolder(out, a.surfaceSet);
        ValueHolder(out, a.maskSet);
        Reference(out, a.otherEntity);
        if (a.version == 6)
            HandleOrNone(out, a.skinHandle);
        else
            Reference(out, a.skin);
        out.S32(a.mode);
        if (a.version >= 6 && a.version <= 8)
            ValueHolder(out, a.obsolete);
    });
}

void EntitySetScaleNode(ObjectFileWriter& w, const EntitySetScale& a)
{
    Node(w, kEntitySetScaleId, a.version, [&](ObjectFileWriter& out) {
        Reference(out, a.entity);
        ValueHolder(out, a.scale);
        out.S32(a.axes);
    });
}

void EntitySetMaterialVariableNode(ObjectFileWriter& w, const EntitySetMaterialVariable& a)
{
    Node(w, kEntitySetMaterialVariableId, a.version, [&](ObjectFileWriter& out) {
        Reference(out, a.entity);
        ValueHolder(out, a.value);
        out.S32(a.index);
    });
}

void EntitySubGeomOpNode(ObjectFileWriter& w, const EntitySubGeomOp& a)
{
    Node(w, kEntitySubGeomOpId, a.version, [&](ObjectFileWriter& out) {
        Reference(out, a.entity);
        ValueHolder(out, a.subGeomIndex);
        Reference(out, a.point);
        Reference(out, a.targetEntity);
        out.Name(a.targetNode, 0);
        out.S32(a.op);
        ValueHolder(out, a.value);
        ValueHolder(out, a.time);
    });
}

void EntityPlaySoundNode(ObjectFileWriter& w, const EntityPlaySound& a)
{
    Node(w, kEntityPlaySoundId, a.version, [&](ObjectFileWriter& out) {
        // Below version 5 rest writes all the fields after the base in one piece and the named
        // members are ignored. From version 5 the reverse holds, and rest is not used.
        if (a.version < 5)
        {
            if (a.rest)
                a.rest(out);
            return;
        }
        out.S32(a.mode);
        Reference(out, a.entity);
        ValueHolder(out, a.channel);
        Reference(out, a.soundEffect);
        if (a.version >= 6)
            ValueHolder(out, a.time);
        ValueHolder(out, a.paramIndex);
        ValueHolder(out, a.paramValue);
        if (a.version >= 7)
            out.U8(a.routeEvents);
        if (a.version >= 8)
            ValueHolder(out, a.controller);
    });
}

// Version 4 has size and two tick counts in place of the single old word, and adds the angle and
// surface flags at the end. Version 3 is randomRoll, oldWord, sprite, roll; version 5 slips
// collisionMask in before the sprite.
void DecalSpawnNode(ObjectFileWriter& w, const DecalSpawn& a)
{
    Node(w, kDecalSpawnId, a.version, [&](ObjectFileWriter& out) {
        out.U8(a.randomRoll);
        if (a.version >= 4)
        {
            ValueHolder(out, a.size);
            out.S32(a.lifeTicks).S32(a.fadeTicks);
        }
        else
            out.U32(a.oldWord);
        if (a.version >= 5)
            out.U32(a.collisionMask);
        Reference(out, a.sprite);
        ValueHolder(out, a.roll);
        if (a.version >= 4)
        {
            out.U8(a.angleFade).U8(a.orient);
            ValueHolder(out, a.heading);
            ValueHolder(out, a.pitch);
            out.U8(a.onStatic).U8(a.onDynamic);
        }
    });
}

void EntityDestroyDecalsNode(ObjectFileWriter& w, const EntityDestroyDecals& a)
{
    Node(w, kEntityDestroyDecalsId, a.version, [&](ObjectFileWriter& out) { Reference(out, a.entity); });
}
} // namespace ActionWriter

// Navigation and planner actions.
namespace ActionWriter
{
namespace
{
constexpr uint32_t kNavMeshOpId = 0x19D;
constexpr uint32_t kPlannerOpId = 0x2CA;
} // namespace

// radius and height are inserted after the entity from version 2. Start and goal are written in
// pairs, object, node and index, whatever startSource and goalSource say, so the layout does not
// depend on those two.
void NavMeshOpNode(ObjectFileWriter& w, const NavMeshOp& a)
{
    Node(w, kNavMeshOpId, a.version, [&](ObjectFileWriter& out) {
        out.U32(a.flags);
        Reference(out, a.entity);
        if (a.version >= 2)
        {
            ValueHolder(out, a.radius);
            ValueHolder(out, a.height);
        }
        out.S32(a.op).S32(a.startSource).S32(a.goalSource);
        Entry(out, a.startObject);
        Entry(out, a.goalObject);
        out.Name(a.startNode, 0);
        out.Name(a.goalNode, 0);
        ValueHolder(out, a.startNodeIndex);
        ValueHolder(out, a.goalNodeIndex);
        ValueHolder(out, a.followStart);
        ValueHolder(out, a.followSpeed);
        ScriptWriter::EventBlock(out, a.onCompleted);
    });
}

// oldHandle stands before task up to version 3, while other fields are added at 2, 3 and 5.
// Version 4 is thus op, entity, task, delay, goalObject, priority, one handle shorter than version
// 3.
void PlannerOpNode(ObjectFileWriter& w, const PlannerOp& a)
{
    Node(w, kPlannerOpId, a.version, [&](ObjectFileWriter& out) {
        out.S32(a.op);
        Reference(out, a.entity);
        if (a.version <= 3)
            HandleOrNone(out, a.oldHandle);
        HandleOrNone(out, a.task);
        ValueHolder(out, a.delay);
        if (a.version >= 2)
            Entry(out, a.goalObject);
        if (a.version >= 3)
            out.S32(a.priority);
        if (a.version >= 5)
            out.U8(a.makePlan);
    });
}
// One value block is written for each element of operands, with no count, so the array's size is
// part of the layout; unset operands still take a block.
void SaveGameOpNode(ObjectFileWriter& w, const SaveGameOp& a)
{
    Node(w, kSaveGameOpId, a.version, [&](ObjectFileWriter& out) {
        out.S32(a.op);
        for (const Body& operand : a.operands)
            ValueHolder(out, operand);
        Entry(out, a.text1);
        Entry(out, a.text2);
    });
}

void SessionOpNode(ObjectFileWriter& w, int32_t op, const Body& operand, uint32_t version)
{
    Node(w, kSessionOpId, version, [&](ObjectFileWriter& out) {
        out.S32(op);
        ValueHolder(out, operand);
    });
}

// rest carries the extra fields of version 5 alone. Version 6 ends with operand1, version 7 adds
// gameMode and version 8 operand2.
void LobbyOpNode(ObjectFileWriter& w, const LobbyOp& a)
{
    Node(w, kLobbyOpId, a.version, [&](ObjectFileWriter& out) {
        out.S32(a.op);
        ValueHolder(out, a.operand1);
        if (a.version == 5 && a.rest)
            a.rest(out);
        if (a.version >= 7)
            out.S32(a.gameMode);
        if (a.version >= 8)
            ValueHolder(out, a.operand2);
    });
}

// rest is used at version 3 and ignored at any other.
void NetworkOpNode(ObjectFileWriter& w, int32_t op, const Body& operand, uint32_t version, const Body& rest)
{
    Node(w, kNetworkOpId, version, [&](ObjectFileWriter& out) {
        out.S32(op);
        ValueHolder(out, operand);
        if (version == 3 && rest)
            rest(out);
    });
}

void HeadsetOpNode(ObjectFileWriter& w, int32_t op, const Body& operand1, const Body& operand2, uint32_t mask,
                   uint32_t version)
{
    Node(w, kHeadsetOpId, version, [&](ObjectFileWriter& out) {
        out.S32(op);
        ValueHolder(out, operand1);
        ValueHolder(out, operand2);
        out.U32(mask);
    });
}

void ScoreboardReadNode(ObjectFileWriter& w, const Body& scoreboard, int32_t op, const Body& operand1,
                        const Body& operand2, uint32_t version)
{
    Node(w, kScoreboardReadId, version, [&](ObjectFileWriter& out) {
        if (scoreboard)
            scoreboard(out);
        out.S32(op);
        ValueHolder(out, operand1);
        ValueHolder(out, operand2);
    });
}

void ScoreboardWriteNode(ObjectFileWriter& w, const ScoreboardWrite& a)
{
    Node(w, kScoreboardWriteId, a.version, [&](ObjectFileWriter& out) {
        if (a.scoreboard)
            a.scoreboard(out);
        out.S32(a.op);
        // Version 1 has no place for the first operand: it writes operands[1] to operands[4], four
        // blocks, while version 2 writes all five. A caller at version 1 must not put a value in
        // operands[0], where it would be left out.
        for (int i = a.version >= 2 ? 0 : 1; i < 5; ++i)
            ValueHolder(out, a.operands[i]);
    });
}
} // namespace ActionWriter
