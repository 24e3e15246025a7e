#pragma once
// Writers of the stored forms of script actions into an ObjectFileWriter:
// the frame every action's class block follows (the action base block
// around the expression block, then the commented-out byte) and the stored
// forms of the members actions hold. Each action class adds its writer here.
#include "core/cGUID.h"
#include "tools/objectfile/EventFiles.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ActionWriter
{
using ScriptWriter::Body;

constexpr uint32_t kNone = 0xFFFFFFFF;

// The action base block (version 3 in every stored file) around the
// expression block (version 1, no fields), then the commented-out byte.
void Base(ObjectFileWriter& w, uint8_t commentedOut = 0, uint32_t version = 3, uint32_t expressionVersion = 1);
// An action as a polymorphic entry: its type id, then its class block of
// classVersion holding the base block and what fields writes.
void Node(ObjectFileWriter& w, uint32_t typeId, uint32_t classVersion, const Body& fields, uint8_t commentedOut = 0,
          uint32_t baseVersion = 3, uint32_t expressionVersion = 1);

// Member encodings.
// An empty polymorphic entry.
void None(ObjectFileWriter& w);
// A value holder: a block of its own around one polymorphic entry.
void ValueHolder(ObjectFileWriter& w, const Body& entry, uint32_t version = 1);
// An owned array: a u32 count, then that many polymorphic entries.
void Array(ObjectFileWriter& w, uint32_t count, const Body& entries);
// A text: a u32 length, then the bytes.
void Text(ObjectFileWriter& w, std::string_view text);

// A stored handle that names no object.
void NoHandle(ObjectFileWriter& w);
// An action list member: a block holding count polymorphic entries.
struct ListOf
{
    uint32_t count = 0;
    Body entries;
};

// Classes. Operands and references are polymorphic entries that their
// Body writes (an empty entry when null); handles are what their Body
// writes (a handle naming nothing when null).
// Break, Continue: nothing of their own.
void Break(ObjectFileWriter& w);
void Continue(ObjectFileWriter& w);
// Change State (versions 4 and 5): machine handle, state sub-handle, the
// timer's value holder, the arguments, the parameter builder; version 4
// ends with one more byte.
struct ChangeStateFields
{
    uint32_t version = 5;
    Body machine;
    uint32_t state = 0;
    Body timer;
    ListOf arguments;
    Body params;
};
void ChangeState(ObjectFileWriter& w, const ChangeStateFields& f);
// Console Op (versions 1 to 7): the operation; from version 2 value A;
// from version 5 the operand source, value B, text A, text B; from version
// 7 value C. A version-3 block ends with rest (bytes the reader passes
// over).
struct ConsoleOpFields
{
    uint32_t version = 7;
    int32_t operation = 0;
    Body valueA;
    int32_t source = 0;
    Body valueB;
    Body textA;
    Body textB;
    Body valueC;
    Body rest;
};
void ConsoleOp(ObjectFileWriter& w, const ConsoleOpFields& f);
// Input Op (versions 2 to 6). entity and pointerSprite write the
// references' blocks; the operand bodies write the entry of each value
// holder (none when null). From version 5 the controller source and the
// controller operand; from 3 operands 1 and 2; from 6 operand 3; from 4 the
// pointer sprite.
struct InputOpFields
{
    uint32_t version = 6;
    Body entity;
    int32_t source = 1;
    int32_t operation = 0;
    int32_t analog = 0;
    int32_t axis = 0;
    int32_t axisElement = 0;
    int32_t button = 14;
    Body controller;
    Body operand1;
    Body operand2;
    Body operand3;
    Body pointerSprite;
};
void InputOp(ObjectFileWriter& w, const InputOpFields& f);
// A comment: its text; a version-1 block also holds the old log level
// (and whatever rest writes after it, which the reader passes over).
void Comment(ObjectFileWriter& w, std::string_view text, uint32_t version = 2, int32_t oldLevel = 0,
             const Body& rest = nullptr);
// Entity Spawn (versions 15 to 22). The reference bodies write each
// reference's block; operand bodies write the entry of each value holder
// (none when null). Names are stored as written (the reader lower-cases
// them). From version 18 the start state (machine handle and raw state
// word); before 20 the lead flag as a 32-bit word after the spreads, from
// 20 as a byte (leadWord, when given, replaces the word written); up to 17
// an obsolete operand; from 16 the snap-height byte; at 19 and 20 one more
// byte; from 20 the orientation, the right and up offsets, the frame roll,
// the lead byte and the camera; from 22 the inherit-velocity operand.
struct EntitySpawnFields
{
    uint32_t version = 22;
    uint32_t baseVersion = 3;
    Body entityTemplate;
    Body startStateMachine;
    uint32_t startState = 0;
    int32_t placement = 3;
    Body point;
    Body sourceEntity;
    std::string sourceNode;
    Body sourceNodeIndex;
    Body speed;
    Body aimEntity;
    std::string aimNode;
    Body aimNodeIndex;
    Body headingLimit;
    Body pitchLimit;
    bool failOutsideLimits = false;
    bool activate = true;
    bool storeInSlot = false;
    int32_t slot = 0;
    Body headingSpread;
    Body pitchSpread;
    std::optional<uint32_t> leadWord;
    Body lobGravityScale;
    Body headingOffset;
    Body pitchOffset;
    Body rollOffset;
    int32_t aimMode = 0;
    Body aimPoint;
    bool lobHighArc = false;
    bool lobFixedTime = false;
    Body obsolete;
    Body heading;
    Body pitch;
    Body roll;
    Body frameHeading;
    Body framePitch;
    Body fadeInTime;
    Body offset[3]; // right, forward, up
    bool addSnapHeight = false;
    uint8_t droppedByte = 0;
    int32_t spawnOrientation = 0;
    Body frameRoll;
    bool leadTarget = false;
    Body camera;
    Body inheritVelocity;
};
void EntitySpawn(ObjectFileWriter& w, const EntitySpawnFields& f);
// Entity categories as stored: a u32 count, then what entries writes (each
// a stored enumeration handle and a u32 entry).
struct Categories
{
    uint32_t count = 0;
    Body entries;
};
// Entity For Each (versions 4 to 9): filter, source, the template
// reference's block, the body, the categories; from version 5 the group
// mask; from 6 the group-number operand; from 8 the centre entity
// reference's block and the radius operand.
struct EntityForEachFields
{
    uint32_t version = 9;
    uint32_t baseVersion = 3;
    int32_t filter = 0;
    int32_t source = 0;
    Body entityTemplate;
    ListOf body;
    Categories categories;
    uint32_t groupMask = 0xFFFFFFFF;
    Body groupNumber;
    Body centerEntity;
    Body radius;
};
void EntityForEach(ObjectFileWriter& w, const EntityForEachFields& f);
// The attachment actions: their own block (version 1) wraps the block of
// the shared part (version 2): the action base, the entity reference's
// block, relation, filter, activity, direction, the template reference's
// block, the categories. For Each Attached then holds its body, Find
// Attached its slot.
struct EntityAttachedFields
{
    uint32_t version = 1;
    uint32_t baseVersion = 2;
    uint32_t actionVersion = 3;
    Body entity;
    int32_t relation = 0;
    int32_t filter = 3;
    int32_t activity = 2;
    int32_t direction = 0;
    Body entityTemplate;
    Categories categories;
};
void EntityForEachAttached(ObjectFileWriter& w, const EntityAttachedFields& f, const ListOf& body);
void EntityFindAttached(ObjectFileWriter& w, const EntityAttachedFields& f, int32_t slot);
// Entity Cast Ray (versions 16 to 25). Reference bodies write each
// reference's block; target and params the polymorphic entries (none when
// null); operand bodies the entry of each value holder. The ignore list is
// a u32 count and what its entries write (entity selection blocks). Up to
// 20 a dropped byte after mask 0 and an enumeration-entry reference's block
// (oldEntry) after the any-hit byte; from 18 radius, slide count and the
// surface-point byte; from 19 hit-soft; from 20 back faces; from 21 the
// surface reference's block; at 22 one more byte; from 24 mask 1; from 25
// the rotation mode and the two offset spaces.
struct EntityCastRayFields
{
    uint32_t version = 25;
    uint32_t baseVersion = 3;
    Body sourceEntity;
    std::string sourceNode;
    Body camera;
    Body length;
    ScriptWriter::Event onCollide;
    int32_t sourceKind = 1;
    Body heading;
    Body pitch;
    Body target;
    std::string targetNode;
    Body params;
    ListOf ignoreList;
    Body startOffset[3];
    Body endOffset[3];
    uint32_t mask0 = 0xFFFFFFFF;
    uint8_t droppedByte = 0;
    bool anyHit = false;
    Body oldEntry;
    Body sourceNodeIndex;
    Body targetNodeIndex;
    Body radius;
    Body slideCount;
    bool surfacePoint = false;
    bool hitSoft = false;
    bool checkBackfaces = false;
    Body surface;
    uint8_t droppedByte22 = 0;
    uint32_t mask1 = 0;
    int32_t rotationMode = 1;
    int32_t startOffsetSpace = 1;
    int32_t endOffsetSpace = 1;
};
void EntityCastRay(ObjectFileWriter& w, const EntityCastRayFields& f);
// Evaluation: condition, then-list, else-list.
void Evaluation(ObjectFileWriter& w, const Body& condition, const ListOf& then, const ListOf& otherwise);
// Function (version 2): function handle, arguments, parameter builder.
void Function(ObjectFileWriter& w, const Body& function, const ListOf& arguments, const Body& params = nullptr);
// Load Map (versions 6 to 9): map from list, map index, map GUID, screen
// from list, screen index, screen GUID, operation; from version 9 keep
// loaded region set; from version 8 region-set group; from version 7
// region set.
struct LoadMapFields
{
    uint32_t version = 9;
    bool mapFromList = false;
    Body mapIndex;
    cGUID map;
    bool screenFromList = false;
    Body screenIndex;
    cGUID screen;
    int32_t operation = 0;
    bool keepLoaded = false;
    Body group;
    Body set;
};
void LoadMap(ObjectFileWriter& w, const LoadMapFields& f);
// Load Region Set (versions 3 to 6): the set id; from version 4 group and
// set; at versions 3 to 5 two blocks the reader skips; the full-screen
// flag; from version 5 by index.
struct LoadRegionSetFields
{
    uint32_t version = 6;
    uint32_t id = 0;
    Body group;
    Body set;
    bool fullScreen = false;
    bool byIndex = false;
};
void LoadRegionSet(ObjectFileWriter& w, const LoadRegionSetFields& f);
// Log: text, level, arguments.
void Log(ObjectFileWriter& w, std::string_view text, int32_t level, const ListOf& arguments);
// Mouse Operation (versions 1 and 2): operation, drag colour, drag
// material handle; at version 2 the cursor sprite reference's block.
struct MouseOpFields
{
    uint32_t version = 2;
    int32_t operation = 0;
    uint32_t dragColor = 0xFFFFFFFF;
    Body dragMaterial;
    Body cursor;
};
void MouseOp(ObjectFileWriter& w, const MouseOpFields& f);
// Object Load (versions 1 to 3): operation, table handle, row, column;
// from version 2 group; from version 3 the entity reference.
struct ObjectLoadFields
{
    uint32_t version = 3;
    int32_t operation = 0;
    Body table;
    Body row;
    Body column;
    Body group;
    Body entity;
};
void ObjectLoad(ObjectFileWriter& w, const ObjectLoadFields& f);
// The player actions, each at the one version it accepts (a different
// version writes the same fields). Assign Controller (5): operation,
// player, argument. Set Entity (2): player, the entity reference's block.
// Set Viewport (4): player, viewport.
void PlayerAssignController(ObjectFileWriter& w, int32_t operation, const Body& player, const Body& argument,
                            uint32_t version = 5);
void PlayerSetEntity(ObjectFileWriter& w, const Body& player, const Body& entity, uint32_t version = 2);
void PlayerSetViewport(ObjectFileWriter& w, const Body& player, const Body& viewport, uint32_t version = 4);
// Set Value (version 2): the operation (0 assigns; 1-4 add, subtract,
// multiply and divide), the target (a settable value) and the source, each a
// polymorphic entry (an empty entry when null).
void SetValue(ObjectFileWriter& w, int32_t operation, const Body& target, const Body& source, uint32_t version = 2);
// Return Number: the value. Return Object: the reference.
void Return(ObjectFileWriter& w, const Body& value);
void ReturnObject(ObjectFileWriter& w, const Body& reference);
// State Function (version 2): machine handle, function sub-handle,
// arguments, parameter builder.
void StateFunction(ObjectFileWriter& w, const Body& machine, uint32_t function, const ListOf& arguments,
                   const Body& params = nullptr);
// State Next Handler (versions 1 and 2; the mode only at 2): arguments,
// parameter builder.
void StateParentHandler(ObjectFileWriter& w, uint32_t version, int32_t mode, const ListOf& arguments,
                        const Body& params = nullptr);
// System UI (versions 2 to 5): title, message, option count, options 1-3,
// kind, close; from version 3 style; from version 4 the shown and result
// events; from version 5 the object reference.
struct SystemUIFields
{
    uint32_t version = 5;
    Body title;
    Body message;
    int32_t optionCount = 1;
    Body options[3];
    bool kind = false;
    bool close = false;
    Body style;
    ScriptWriter::Event shown;
    ScriptWriter::Event result;
    Body object;
};
void SystemUI(ObjectFileWriter& w, const SystemUIFields& f);
// Switch: selector, case list, default list.
void Switch(ObjectFileWriter& w, const Body& selector, const ListOf& cases, const ListOf& otherwise);
// Switch Case: the body, then the values: at version 2 a counted array;
// at version 1 values.entries writes exactly three entries (the count is
// not stored).
void SwitchCase(ObjectFileWriter& w, uint32_t version, const ListOf& body, const ListOf& values);
// Viewport Set Config (version 3): operation, configuration, texture
// handle, viewport operand.
struct ViewportSetConfigFields
{
    uint32_t version = 3;
    int32_t operation = 0;
    int32_t configuration = 0;
    Body texture;
    Body viewport;
};
void ViewportSetConfig(ObjectFileWriter& w, const ViewportSetConfigFields& f);
// While: condition, body.
void While(ObjectFileWriter& w, const Body& condition, const ListOf& body);
// Timer Activate (version 1): the timer reference's block (timer writes it),
// the activate byte, the restart byte.
void TimerActivate(ObjectFileWriter& w, const Body& timer, uint8_t activate, uint8_t restart, uint32_t version = 1);

// A 2-D sound action. effect writes the sound-effect reference's block; the
// operand bodies write the entry of each value holder (none when null).
// Versions 8 and 9 end after the effect (rest, when given, follows it there
// as the part the reader passes over); 10 adds the handle, the parameter
// operands and the by-effect byte, 11 the time, 12 the controller.
struct Play2dSound
{
    uint32_t version = 12;
    int32_t op = 0;
    Body effect;
    Body time;
    Body handle;
    Body paramIndex;
    Body paramValue;
    uint8_t byEffect = 0;
    Body controller;
    Body rest;
};
void Play2dSoundNode(ObjectFileWriter& w, const Play2dSound& p);

// A stored object a handle names: its type id and GUID (none when the GUID
// is not valid).
struct StoredObject
{
    uint32_t typeId = 0;
    cGUID guid;
};

// A sound group or DSP bus action. Version 2 stores the first DSP handle
// only (none when the list is empty); later versions a u32 count (dspCount,
// or the list's size) and the handles. Versions 2 to 4 store the old
// operand (oldValue's entry) where later versions store the group
// reference's block (group); 4 and later store the bus; 3 to 5 the
// reserved operand.
struct AudioBusOp
{
    uint32_t version = 6;
    int32_t op = 3;
    std::vector<StoredObject> dsps;
    std::optional<uint32_t> dspCount;
    uint32_t bus = 0;
    Body oldValue;
    Body group;
    Body level;
    Body reserved;
    Body fadeTime;
};
void AudioBusOpNode(ObjectFileWriter& w, const AudioBusOp& a);
// User Operation (version 1): operation, user.
void UserOp(ObjectFileWriter& w, int32_t operation, const Body& user, uint32_t version = 1);
// UI actions. References (camera, template, dialog, widget, message entry)
// are their blocks that the Bodies write; handles what their Body writes (a
// handle naming nothing when null); value holders and owned sub-objects the
// entry their Body writes (none when null).
// A message handler as a polymorphic entry: its message (the stored
// enumeration value message writes), kind, function handle, and its event
// (none when null).
void MessageHandler(ObjectFileWriter& w, const Body& message, int32_t kind = 0, const Body& function = nullptr,
                    const ScriptWriter::Event* event = nullptr);
// The old stored form of a widget selection (the nested block the UI actions
// of version 1 hold): version 1 a 32-bit source, version 2 an 8-bit source
// and an 8-bit relation; then the template handle and the widget sub-handle.
struct UIWidgetSelection
{
    uint32_t version = 2;
    int32_t source = 1;
    uint8_t relation = 0;
    Body templateHandle;
    uint32_t widget = 0;
};
void UIWidgetSelectionBlock(ObjectFileWriter& w, const UIWidgetSelection& s);
// UI Fade (versions 3 and 4): fader, flags, camera, material handle,
// duration; from version 4 the bar height; the completion event, the object,
// the arguments.
struct UIFade
{
    uint32_t version = 4;
    int32_t fader = 0;
    uint32_t flags = 3;
    Body camera;
    Body material;
    Body duration;
    Body barHeight;
    ScriptWriter::Event completion;
    Body object;
    ListOf arguments;
};
void UIFadeNode(ObjectFileWriter& w, const UIFade& f);
// UI Hide Dialog (versions 1 and 2): mode, camera, dialog, handlers; from
// version 2 the arguments and the parameter builder.
struct UIHideDialog
{
    uint32_t version = 2;
    int32_t mode = 0;
    Body camera;
    Body dialog;
    ListOf handlers;
    ListOf arguments;
    Body params;
};
void UIHideDialogNode(ObjectFileWriter& w, const UIHideDialog& h);
// UI PlayAnimation (version 4): instance, animation handle, priority, blend
// time, blend.
struct UIPlayAnimation
{
    uint32_t version = 4;
    Body instance;
    Body animation;
    Body priority;
    Body blendTime;
    bool blend = true;
};
void UIPlayAnimationNode(ObjectFileWriter& w, const UIPlayAnimation& a);
// UI Send Message (versions 1 and 2): the widget (version 1: the old widget
// selection that oldWidget describes; version 2: the reference's block that
// widget writes), message, arguments, parameter builder, to-template-instance
// byte.
struct UISendMessage
{
    uint32_t version = 2;
    UIWidgetSelection oldWidget;
    Body widget;
    Body message;
    ListOf arguments;
    Body params;
    bool toTemplateInstance = false;
};
void UISendMessageNode(ObjectFileWriter& w, const UISendMessage& m);
// UI Show Dialog (version 14): flags, selector, camera, template, parent
// dialog, slot, arguments, parameter builder, handlers.
struct UIShowDialog
{
    uint32_t version = 14;
    uint32_t flags = 0;
    int32_t selector = 1;
    Body camera;
    Body dialogTemplate;
    Body parent;
    int32_t slot = 0;
    ListOf arguments;
    Body params;
    ListOf handlers;
};
void UIShowDialogNode(ObjectFileWriter& w, const UIShowDialog& s);
// UI For Each Widget in Group (versions 1 and 2): the widget as for UI Send
// Message, then the body list.
struct UIWidgetForEach
{
    uint32_t version = 2;
    UIWidgetSelection oldWidget;
    Body widget;
    ListOf body;
};
void UIWidgetForEachNode(ObjectFileWriter& w, const UIWidgetForEach& e);

// Light Op (versions 3 to 5). The reference bodies write each reference's
// block (the old light reference of version 3, the entity and the graph
// of 4 and 5); the operand bodies write the entry of each value holder
// (none when null). Version 3 holds the old light reference, the mask, the
// op, the fade time and the target only; 4 and 5 add the entity, the
// sub-geometry index, the graph, the rate, the scale, the intensity, the
// colour and the random-start byte, version 4 with one more byte
// (droppedByte) before it.
struct LightOp
{
    uint32_t version = 5;
    Body oldLight;
    uint32_t mask = 0;
    int32_t op = 2;
    Body fadeTime;
    int32_t target = 1;
    Body entity;
    Body subGeomIndex;
    Body graph;
    Body rate;
    Body scale;
    Body intensity;
    uint32_t color = 0xFFFFFFFF;
    uint8_t droppedByte = 0;
    uint8_t randomStart = 1;
};
void LightOpNode(ObjectFileWriter& w, const LightOp& l);

// Widget actions: texts, text sprites, colours, sprites and font styles of
// widgets, list boxes and edit boxes. The widget is the old widget selection
// that oldWidget describes in the versions up to the last old one (given
// with each class), else the reference's block that widget writes (nothing
// when null). Embedded references (sprites) are the blocks their Bodies
// write (nothing when null); handles, value holders and owned sub-objects
// as for the UI actions above.
// UI Set Text (versions 6 and 7; old widget in 6): text source, parameter
// switch, widget, string entry (table handle, u32 string sub-handle), string
// value, index, string-table reference, parameter index.
struct UISetText
{
    uint32_t version = 7;
    int32_t source = 0;
    int32_t paramSwitch = 0;
    UIWidgetSelection oldWidget;
    Body widget;
    Body table;
    uint32_t string = 0;
    Body stringValue;
    Body index;
    Body tableRef;
    int32_t paramIndex = 0;
};
void UISetTextNode(ObjectFileWriter& w, const UISetText& t);
// UI Set Text Sprite (versions 1 and 2; old widget in 1): widget, sprite
// index, sprite reference.
struct UISetTextSprite
{
    uint32_t version = 2;
    UIWidgetSelection oldWidget;
    Body widget;
    Body spriteIndex;
    Body sprite;
};
void UISetTextSpriteNode(ObjectFileWriter& w, const UISetTextSprite& s);
// UI Set Text Color (versions 1 and 2; old widget in 1): widget, u32 colour
// slot, u32 colour.
struct UISetTextColor
{
    uint32_t version = 2;
    UIWidgetSelection oldWidget;
    Body widget;
    int32_t slot = 0;
    uint32_t color = 0xFFFFFFFF;
};
void UISetTextColorNode(ObjectFileWriter& w, const UISetTextColor& c);
// UI Set Sprite (versions 1 and 2; old widget in 1): widget; in version 1
// one more u32 (oldWord); the sprite reference.
struct UISetSprite
{
    uint32_t version = 2;
    UIWidgetSelection oldWidget;
    Body widget;
    uint32_t oldWord = 0;
    Body sprite;
};
void UISetSpriteNode(ObjectFileWriter& w, const UISetSprite& s);
// UI Set Font (versions 1 and 2; old widget in 1): widget, then a handle:
// the font style in version 2, the object that stands for it in version 1.
struct UISetFont
{
    uint32_t version = 2;
    UIWidgetSelection oldWidget;
    Body widget;
    Body style;
};
void UISetFontNode(ObjectFileWriter& w, const UISetFont& f);
// UI List Box Op (versions 2 to 4; old widget in 2): widget, operand A; in
// version 4 operand B; u32 op.
struct UIListBoxOp
{
    uint32_t version = 4;
    UIWidgetSelection oldWidget;
    Body widget;
    Body a;
    Body b;
    int32_t op = 0;
};
void UIListBoxOpNode(ObjectFileWriter& w, const UIListBoxOp& l);
// UI EditBox Op (versions 2 and 3; old widget in 2): widget, u32 op, string
// value, operand.
struct UIEditBoxOp
{
    uint32_t version = 3;
    UIWidgetSelection oldWidget;
    Body widget;
    int32_t op = 3;
    Body string;
    Body operand;
};
void UIEditBoxOpNode(ObjectFileWriter& w, const UIEditBoxOp& e);
// Play Movie (versions 1 to 6): the name, the skip byte; from version 2 the
// source, the cinematic and external-cinematic handles, the streamed GUID,
// the initiator (polymorphic entry), the parameter (value holder); from 4
// the group index; from 3 the entry index and the name text (polymorphic
// entry); version 5 ends with droppedValue (value holder) and droppedHandle.
struct PlayMovie
{
    uint32_t version = 6;
    std::string name;
    uint8_t skippable = 1;
    int32_t source = 0;
    Body cinematic;
    Body externalCinematic;
    cGUID streamed;
    Body initiator;
    Body parameter;
    Body groupIndex;
    Body entryIndex;
    Body nameText;
    Body droppedValue;
    Body droppedHandle;
};
void PlayMovieNode(ObjectFileWriter& w, const PlayMovie& p);
// Play Cinematic (versions 2 to 5): the mode, the cinematic handle, from 3
// the external-cinematic handle, the streamed GUID, the initiator, the
// arguments; in 5 the group index, from 4 the entry index.
struct PlayCinematic
{
    uint32_t version = 5;
    int32_t mode = 0;
    Body cinematic;
    Body externalCinematic;
    cGUID streamed;
    Body initiator;
    ListOf arguments;
    Body groupIndex;
    Body entryIndex;
};
void PlayCinematicNode(ObjectFileWriter& w, const PlayCinematic& p);
} // namespace ActionWriter

// Entity animation, attack and controller target actions. Reference bodies
// write each reference's block (entity, animation, attack, enumeration
// entry, point); operand bodies the entry of each value holder (none when
// null); handle bodies the stored handle (none when null). Names are
// written with checksum 0 (the reader rebuilds it).
namespace ActionWriter
{
// Entity Play Animation (versions 5 and 6): the entity, at 5 an older
// block (oldBlock, an empty block of version 1 when null) and a dropped
// word, the animation, the start phase.
struct EntityPlayAnimation
{
    uint32_t version = 6;
    Body entity;
    Body oldBlock;
    uint32_t droppedWord = 0;
    Body animation;
    Body startPhase;
};
void EntityPlayAnimationNode(ObjectFileWriter& w, const EntityPlayAnimation& a);

// Entity Play Partial Body Animation (versions 4 to 7): the entity, the
// controller entry, at 4 an older block and a dropped word, the animation,
// from 5 the start phase, at 6 a dropped byte.
struct EntityPlayPartialBodyAnimation
{
    uint32_t version = 7;
    Body entity;
    Body controller;
    Body oldBlock;
    uint32_t droppedWord = 0;
    Body animation;
    Body startPhase;
    uint8_t droppedByte = 0;
};
void EntityPlayPartialBodyAnimationNode(ObjectFileWriter& w, const EntityPlayPartialBodyAnimation& a);

// Entity Set Animation Blend Weight (versions 1 to 4): the entity, up to 3
// an older block, the weight, from 2 the time, at 3 a second older block,
// from 4 the configuration's handle and the entry's sub-handle.
struct EntitySetAnimationBlendWeight
{
    uint32_t version = 4;
    Body entity;
    Body oldBlock;
    Body weight;
    Body time;
    Body oldBlock2;
    Body config;
    uint32_t entry = 0;
};
void EntitySetAnimationBlendWeightNode(ObjectFileWriter& w, const EntitySetAnimationBlendWeight& a);

// Entity Attack and Entity Attack Partial Body (versions 5 and 6): the
// entity, the operation, the attack, at 5 an operand (oldOperand); the
// partial body kind then the controller entry.
struct EntityAttack
{
    uint32_t version = 6;
    bool partialBody = false;
    Body entity;
    int32_t operation = 0;
    Body attack;
    Body oldOperand;
    Body controller;
};
void EntityAttackNode(ObjectFileWriter& w, const EntityAttack& a);

// Entity Set LookAt Target (version 2) and Entity Set IK Target (version 1,
// with the blend time and then trailing bytes the reader passes over): the
// entity, the controller entry, the mode, the point handle, the target
// entity, the node.
struct EntitySetControllerTarget
{
    uint32_t version = 0; // 0: the kind's own
    bool ik = false;
    Body entity;
    Body controller;
    int32_t mode = 0;
    Body point;
    Body targetEntity;
    std::string node;
    Body blendTime;
    std::vector<uint8_t> trailing;
};
void EntitySetControllerTargetNode(ObjectFileWriter& w, const EntitySetControllerTarget& a);

// Entity Set Geom Curve Target (version 3): the entity, the sub-geometry
// index, the mode, the point reference, the target entity, the node.
struct EntitySetGeomCurveTarget
{
    uint32_t version = 3;
    Body entity;
    int32_t subGeom = 0;
    int32_t mode = 0;
    Body point;
    Body targetEntity;
    std::string node;
};
void EntitySetGeomCurveTargetNode(ObjectFileWriter& w, const EntitySetGeomCurveTarget& a);

// Entity Set Attractor (version 1): the mode, the entity, the attracting
// entity, the node, the node index.
struct EntitySetAttractor
{
    uint32_t version = 1;
    int32_t mode = 0;
    Body entity;
    Body attractor;
    std::string node;
    Body nodeIndex;
};
void EntitySetAttractorNode(ObjectFileWriter& w, const EntitySetAttractor& a);
} // namespace ActionWriter

// Entity activation, controller and message actions.
namespace ActionWriter
{
// Entity Activate (versions 3 and 4): the entity, the group mask, the
// operation, the time, the scope, from 4 the group number.
struct EntityActivate
{
    uint32_t version = 4;
    Body entity;
    uint32_t groupMask = 0;
    int32_t operation = 0;
    Body time;
    int32_t scope = 1;
    Body groupNumber;
};
void EntityActivateNode(ObjectFileWriter& w, const EntityActivate& a);

// Entity Activate Partial Controller (versions 2 and 3): the entity, the
// operation, the controller entry, from 3 the time.
struct EntityActivatePartialController
{
    uint32_t version = 3;
    Body entity;
    int32_t operation = 0;
    Body controller;
    Body time;
};
void EntityActivatePartialControllerNode(ObjectFileWriter& w, const EntityActivatePartialController& a);

// Entity Set Primary Controller (versions 4 to 6): the entity; at 4 an
// operand (oldOperand) and two bytes; from 5 the controller entry; from 6
// the template-default byte.
struct EntitySetPrimaryController
{
    uint32_t version = 6;
    Body entity;
    Body oldOperand;
    uint8_t oldBytes[2] = {0, 0};
    Body controller;
    uint8_t useTemplateDefault = 0;
};
void EntitySetPrimaryControllerNode(ObjectFileWriter& w, const EntitySetPrimaryController& a);

// Entity Send Message (versions 6 to 8): the entity, the message entry, the
// arguments, the parameter builder (none when null), at 6 and 7 a dropped
// word; at 6 the delivery as one byte, from 7 as a 32-bit number.
struct EntitySendMessage
{
    uint32_t version = 8;
    Body entity;
    Body message;
    ListOf arguments;
    Body params;
    uint32_t droppedWord = 0;
    int32_t delivery = 0;
};
void EntitySendMessageNode(ObjectFileWriter& w, const EntitySendMessage& a);

// Entity Send Partial Controller Message (version 3): the entity, the
// controller entry, the message entry, the arguments, the parameter
// builder.
struct EntitySendPartialControllerMessage
{
    uint32_t version = 3;
    Body entity;
    Body controller;
    Body message;
    ListOf arguments;
    Body params;
};
void EntitySendPartialControllerMessageNode(ObjectFileWriter& w, const EntitySendPartialControllerMessage& a);

// Camera operation, environment, portal and physics actions. Reference
// bodies write each reference's block (nothing when null); operand bodies
// the entry of each value holder (none when null); handle bodies the stored
// handle (a handle naming nothing when null).
// Camera Op (versions 1 to 4): the camera, the operation, the override
// byte, the value, the time, the mask; at 1 to 3 a dropped word; the camera
// effect handle; from 2 the message entity; from 3 the renderer variable's
// enumeration entry.
struct CameraOp
{
    uint32_t version = 4;
    Body camera;
    int32_t op = 1;
    uint8_t overrideMatch = 0;
    Body value;
    Body time;
    uint32_t mask = 0xFFFFFFFF;
    uint32_t droppedWord = 0;
    Body effect;
    Body messageEntity;
    Body rendererVariable;
};
void CameraOpNode(ObjectFileWriter& w, const CameraOp& a);
// Environment Op (versions 1 to 5): the camera, the operation, the override
// byte, the value, the fade time, the colour, the environment handle; from
// 2 the object handle; from 3 the invalidate byte; at 4 one more handle
// (dropped) that the reader passes over.
struct EnvironmentOp
{
    uint32_t version = 5;
    Body camera;
    int32_t op = 0;
    uint8_t overrideMatch = 0;
    Body value;
    Body fadeTime;
    uint32_t color = 0xFF808080;
    Body environment;
    Body object;
    uint8_t invalidate = 0;
    Body dropped;
};
void EnvironmentOpNode(ObjectFileWriter& w, const EnvironmentOp& a);
// Portal Activate (version 1): the activate byte, then the portal.
void PortalActivateNode(ObjectFileWriter& w, uint8_t activate, const Body& portal, uint32_t version = 1);
// Physics Op (version 1): the operation, then the value.
void PhysicsOpNode(ObjectFileWriter& w, int32_t op, const Body& value, uint32_t version = 1);
} // namespace ActionWriter

// Entity move, attach and path actions. Reference bodies write each
// reference's block (entity, point, camera, path); operand bodies the entry
// of each value holder (none when null). Names are written with checksum 0
// (the reader rebuilds it).
namespace ActionWriter
{
// Entity Move To (versions 5 to 8): the entity, the point, the target
// entity, the time, the offset heading and pitch, the three offsets, the
// target kind, the flags, the node, the node index, the forward byte; from
// 6 the offset-frame and orientation modes, the offset roll, the heading,
// pitch and roll; from 7 the camera; from 8 speed, acceleration and
// deceleration.
struct EntityMoveTo
{
    uint32_t version = 8;
    Body entity;
    Body point;
    Body targetEntity;
    Body time;
    Body offsetHeading;
    Body offsetPitch;
    Body offset[3]; // right, forward, up
    int32_t targetKind = 0;
    int32_t flags = 0;
    std::string node;
    Body nodeIndex;
    uint8_t forward = 0;
    int32_t offsetFrameMode = 1;
    int32_t orientationMode = 2;
    Body offsetRoll;
    Body heading;
    Body pitch;
    Body roll;
    Body camera;
    Body speed;
    Body accel;
    Body decel;
};
void EntityMoveToNode(ObjectFileWriter& w, const EntityMoveTo& a);

// Entity Attach (versions 5 and 6): the mode, the child, the parent, the
// node, the node index, the launch speed; from 6 the launch heading, pitch
// and roll.
struct EntityAttach
{
    uint32_t version = 6;
    int32_t mode = 0;
    Body child;
    Body parent;
    std::string node;
    Body nodeIndex;
    Body launchSpeed;
    Body launchHeading;
    Body launchPitch;
    Body launchRoll;
};
void EntityAttachNode(ObjectFileWriter& w, const EntityAttach& a);

// Entity Assign Path (version 2): the flags, the entity, the path, the start
// and end operands, the end event's block.
struct EntityAssignPath
{
    uint32_t version = 2;
    int32_t flags = 6;
    Body entity;
    Body path;
    Body start;
    Body end;
    ScriptWriter::Event onCompleted;
};
void EntityAssignPathNode(ObjectFileWriter& w, const EntityAssignPath& a);
} // namespace ActionWriter

// Camera-mode actions. Each class block begins with the camera-mode block;
// reference bodies write each reference's block (camera, entity, point,
// path), operand bodies the entry of each value holder (none when null).
// Names are written with checksum 0 (the reader rebuilds it).
namespace ActionWriter
{
// The camera-mode block (version 1): the action base block, the camera
// reference, the transition time's value holder, the override-match byte.
struct CameraMode
{
    uint32_t version = 1;
    uint32_t baseVersion = 3;
    Body camera;
    Body time;
    uint8_t overrideMatch = 0;
};
void CameraModeBlock(ObjectFileWriter& w, const CameraMode& m);
// The camera-mode block alone as a polymorphic entry of its own type (a
// type without a factory: readers pass it over).
void CameraModeNode(ObjectFileWriter& w, const CameraMode& m);

// Camera Look From Point (version 1): the point, the look-at entity.
struct CameraLookFromPoint
{
    uint32_t version = 1;
    CameraMode mode;
    Body point;
    Body lookAt;
};
void CameraLookFromPointNode(ObjectFileWriter& w, const CameraLookFromPoint& a);

// Camera Follow Entity (versions 1 and 2): the entity; version 2 the kind.
struct CameraFollowEntity
{
    uint32_t version = 2;
    CameraMode mode;
    Body entity;
    int32_t kind = 0;
};
void CameraFollowEntityNode(ObjectFileWriter& w, const CameraFollowEntity& a);

// Camera Look From Entity Node (versions 1 to 3): the entity, the node
// name; from 2 the near-offset byte; at 3 the node index.
struct CameraLookFromEntityNode
{
    uint32_t version = 3;
    CameraMode mode;
    Body entity;
    std::string node;
    uint8_t nearOffset = 0;
    Body nodeIndex;
};
void CameraLookFromEntityNodeNode(ObjectFileWriter& w, const CameraLookFromEntityNode& a);

// Camera Look From Path (version 1): the tracked entity, the look-at
// entity, the path, the path mode, the start, end and row operands, the
// start-at-closest-point byte, the look-at byte.
struct CameraLookFromPath
{
    uint32_t version = 1;
    CameraMode mode;
    Body tracked;
    Body lookAt;
    Body path;
    int32_t pathMode = 0;
    Body start;
    Body end;
    Body row;
    uint8_t startAtClosest = 1;
    uint8_t lookAtEntity = 0;
};
void CameraLookFromPathNode(ObjectFileWriter& w, const CameraLookFromPath& a);

// Camera Attach Listener To Entity Node (version 1): the entity, the node
// name, the node index.
struct CameraAttachListener
{
    uint32_t version = 1;
    CameraMode mode;
    Body entity;
    std::string node;
    Body nodeIndex;
};
void CameraAttachListenerNode(ObjectFileWriter& w, const CameraAttachListener& a);
} // namespace ActionWriter

// Entity physics, shape and collision mask actions.
namespace ActionWriter
{
// Entity Apply Impulse (versions 4 to 8): the type, the position source,
// the node name, the entity, heading, pitch and strength; from 5 the
// turning heading, pitch and strength, at 5 and 6 three obsolete operands;
// from 6 the collider index; from 7 the collider source, the collider name,
// the direction source, the radius, the other entity; from 8 the
// raw-magnitude byte.
struct EntityApplyImpulse
{
    uint32_t version = 8;
    int32_t type = 2;
    int32_t positionSource = 3;
    std::string node;
    Body entity;
    Body heading;
    Body pitch;
    Body strength;
    Body turnHeading;
    Body turnPitch;
    Body turnStrength;
    Body obsolete[3];
    Body colliderIndex;
    int32_t colliderSource = 0;
    std::string colliderName;
    int32_t directionSource = 3;
    Body radius;
    Body otherEntity;
    uint8_t rawMagnitude = 1;
};
void EntityApplyImpulseNode(ObjectFileWriter& w, const EntityApplyImpulse& a);

// Entity Physics Op (version 1): the operation, the entity, the value.
struct EntityPhysicsOp
{
    uint32_t version = 1;
    int32_t op = 0;
    Body entity;
    Body value;
};
void EntityPhysicsOpNode(ObjectFileWriter& w, const EntityPhysicsOp& a);

// Entity Set Shape (versions 1 to 5): the entity; the offset (three floats)
// except at 2; at 1 to 3 the index as a 32-bit integer (indexNumber), from
// 4 as an operand; at 1 one more byte; at 5 the wake byte.
struct EntitySetShape
{
    uint32_t version = 5;
    Body entity;
    float offset[3] = {0.0f, 0.0f, 0.0f};
    int32_t indexNumber = 0;
    Body index;
    uint8_t oldByte = 0;
    uint8_t wake = 1;
};
void EntitySetShapeNode(ObjectFileWriter& w, const EntitySetShape& a);

// Entity Set Collision Mask (versions 7 and 8): the mask, the mask source,
// the entity, the entity copied from; from 8 the mask kind.
struct EntitySetCollisionMask
{
    uint32_t version = 8;
    uint32_t mask = 0;
    int32_t maskSource = 0;
    Body entity;
    Body copyFrom;
    int32_t maskKind = 0;
};
void EntitySetCollisionMaskNode(ObjectFileWriter& w, const EntitySetCollisionMask& a);

// NavMesh Op (versions 1 and 2): the path flags, the entity reference's
// blocks, from version 2 the radius and height (value holders), the
// operation, the start and goal sources, the start and goal objects
// (polymorphic entries), the start and goal node names, the start and goal
// node indices, the follow start and speed (value holders), the completion
// event's block.
struct NavMeshOp
{
    uint32_t version = 2;
    uint32_t flags = 14;
    Body entity;
    Body radius;
    Body height;
    int32_t op = 0;
    int32_t startSource = 0;
    int32_t goalSource = 0;
    Body startObject;
    Body goalObject;
    std::string startNode;
    std::string goalNode;
    Body startNodeIndex;
    Body goalNodeIndex;
    Body followStart;
    Body followSpeed;
    ScriptWriter::Event onCompleted;
};
void NavMeshOpNode(ObjectFileWriter& w, const NavMeshOp& a);

// Planner Op (versions 1 to 5): the op, the entity reference's blocks; in
// versions 1 to 3 an old stored handle (oldHandle writes it; one naming
// nothing when null); the task handle (a handle naming nothing when null);
// the delay (value holder); from version 2 the goal object (a polymorphic
// entry); from version 3 the priority; from version 5 the make-plan byte.
struct PlannerOp
{
    uint32_t version = 5;
    int32_t op = 0;
    Body entity;
    Body oldHandle;
    Body task;
    Body delay;
    Body goalObject;
    int32_t priority = 1;
    uint8_t makePlan = 0;
};
void PlannerOpNode(ObjectFileWriter& w, const PlannerOp& a);

// Entity Set Skin (versions 6 to 9): the entity, the skin index, the
// material-set index, from 8 the surface-set index, the collision-mask-set
// index, the other entity, the skin (at 6 a bare handle, skinHandle, from 7
// a skin reference), the mode; at 6 to 8 one more operand.
struct EntitySetSkin
{
    uint32_t version = 9;
    Body entity;
    Body skinIndex;
    Body materialSet;
    Body surfaceSet;
    Body maskSet;
    Body otherEntity;
    Body skinHandle;
    Body skin;
    int32_t mode = 0;
    Body obsolete;
};
void EntitySetSkinNode(ObjectFileWriter& w, const EntitySetSkin& a);

// Entity Set Scale (version 4): the entity, the scale, the axes.
struct EntitySetScale
{
    uint32_t version = 4;
    Body entity;
    Body scale;
    int32_t axes = 0;
};
void EntitySetScaleNode(ObjectFileWriter& w, const EntitySetScale& a);

// Entity Set Material Variable (version 4): the entity, the value, the
// index.
struct EntitySetMaterialVariable
{
    uint32_t version = 4;
    Body entity;
    Body value;
    int32_t index = 0;
};
void EntitySetMaterialVariableNode(ObjectFileWriter& w, const EntitySetMaterialVariable& a);

// Entity Sub Geom Op (version 2): the entity, the sub-geometry index, the
// point, the target entity, the target node name, the op, the value, the
// time.
struct EntitySubGeomOp
{
    uint32_t version = 2;
    Body entity;
    Body subGeomIndex;
    Body point;
    Body targetEntity;
    std::string targetNode;
    int32_t op = 0;
    Body value;
    Body time;
};
void EntitySubGeomOpNode(ObjectFileWriter& w, const EntitySubGeomOp& a);

// Entity Play Sound (versions 3 to 8): at 3 and 4 nothing of its own but
// rest (bytes a reader passes over); from 5 the mode, the entity, the
// channel, the effect, from 6 the time, the parameter index and value,
// from 7 the route-events byte, from 8 the controller.
struct EntityPlaySound
{
    uint32_t version = 8;
    int32_t mode = 0;
    Body entity;
    Body channel;
    Body soundEffect;
    Body time;
    Body paramIndex;
    Body paramValue;
    uint8_t routeEvents = 0;
    Body controller;
    Body rest;
};
void EntityPlaySoundNode(ObjectFileWriter& w, const EntityPlaySound& a);

// Decal Spawn (versions 3 to 5): the random-roll byte; from 4 the size,
// the life and fade ticks, at 3 one word instead (oldWord); from 5 the
// collision mask; the sprite, the roll angle; from 4 the angle-fade and
// orient bytes, heading, pitch, the static and dynamic bytes.
struct DecalSpawn
{
    uint32_t version = 5;
    uint8_t randomRoll = 1;
    Body size;
    int32_t lifeTicks = 0;
    int32_t fadeTicks = 0;
    uint32_t oldWord = 0;
    uint32_t collisionMask = 0;
    Body sprite;
    Body roll;
    uint8_t angleFade = 1;
    uint8_t orient = 0;
    Body heading;
    Body pitch;
    uint8_t onStatic = 1;
    uint8_t onDynamic = 1;
};
void DecalSpawnNode(ObjectFileWriter& w, const DecalSpawn& a);

// Entity Destroy Decals (version 1): the entity.
struct EntityDestroyDecals
{
    uint32_t version = 1;
    Body entity;
};
void EntityDestroyDecalsNode(ObjectFileWriter& w, const EntityDestroyDecals& a);
// Persistence and network actions. Operand bodies write the entry of each
// value holder (none when null), text bodies the owned entry (none when
// null), scoreboard bodies the scoreboard reference's blocks.
// Save Game Op (version 10): op, operands 1-4, the two save texts.
struct SaveGameOp
{
    uint32_t version = 10;
    int32_t op = 0;
    Body operands[4];
    Body text1;
    Body text2;
};
void SaveGameOpNode(ObjectFileWriter& w, const SaveGameOp& a);
// Session Op (version 1): op, operand.
void SessionOpNode(ObjectFileWriter& w, int32_t op, const Body& operand, uint32_t version = 1);
// Lobby Operation (versions 5-8): op, operand 1; a version-5 block then
// holds rest (bytes the reader passes over); from 7 the game mode, from 8
// operand 2.
struct LobbyOp
{
    uint32_t version = 8;
    int32_t op = 0;
    Body operand1;
    int32_t gameMode = 2;
    Body operand2;
    Body rest;
};
void LobbyOpNode(ObjectFileWriter& w, const LobbyOp& a);
// Network Operation (versions 2-4): op, operand; a version-3 block then
// holds rest.
void NetworkOpNode(ObjectFileWriter& w, int32_t op, const Body& operand, uint32_t version = 4,
                   const Body& rest = nullptr);
// Headset Operation (version 1): op, operands 1 and 2, the channel mask.
void HeadsetOpNode(ObjectFileWriter& w, int32_t op, const Body& operand1, const Body& operand2, uint32_t mask,
                   uint32_t version = 1);
// Scoreboard Read (version 1): the scoreboard, op, operands 1 and 2.
void ScoreboardReadNode(ObjectFileWriter& w, const Body& scoreboard, int32_t op, const Body& operand1,
                        const Body& operand2, uint32_t version = 1);
// Scoreboard Write (versions 1 and 2): the scoreboard, op, from version 2
// operand 1, then operands 2-5 (operands[0] is not stored at version 1).
struct ScoreboardWrite
{
    uint32_t version = 2;
    Body scoreboard;
    int32_t op = 1;
    Body operands[5];
};
void ScoreboardWriteNode(ObjectFileWriter& w, const ScoreboardWrite& a);
} // namespace ActionWriter
