#pragma once
// Writers of the stored forms of script values into an ObjectFileWriter: the
// frame every value's class block follows (for a settable value the L-value
// block around the value block, else the value block alone, around the
// expression block). The member encodings are those of actions
// (ActionFiles.h). Each value class adds its writer here.
#include "tools/objectfile/ActionFiles.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace ValueWriter
{
using ScriptWriter::Body;

// The base blocks: for a settable value the L-value block (lvalueVersion)
// around the value block, else the value block alone (valueVersion), around
// the expression block.
void Base(ObjectFileWriter& w, bool settable = false, uint32_t valueVersion = 1, uint32_t lvalueVersion = 1,
          uint32_t expressionVersion = 1);
// A value as a polymorphic entry: its type id, then its class block of
// classVersion holding the base blocks and what fields writes.
void Node(ObjectFileWriter& w, uint32_t typeId, uint32_t classVersion, bool settable, const Body& fields,
          uint32_t valueVersion = 1, uint32_t lvalueVersion = 1, uint32_t expressionVersion = 1);
// An operand (a polymorphic entry): what entry writes, or an empty entry
// when it is null.
void Operand(ObjectFileWriter& w, const Body& entry);

// Console info: the selector; from version 2 the second integer, the first
// number operand (value holder) and the owned operand (a polymorphic
// entry); from version 4 the second number operand. Null bodies write empty
// entries.
struct ConsoleInfo
{
    uint32_t version = 4;
    uint32_t selector = 0;
    uint32_t second = 0;
    Body valueA;
    Body operand;
    Body valueB;
};
void ConsoleInfoNode(ObjectFileWriter& w, const ConsoleInfo& v);

// User Status: the status, the user (value holder). Version 1 unless given.
void UserStatusNode(ObjectFileWriter& w, int32_t status, const Body& user, uint32_t version = 1);
// Game Setting (settable): the profile (value holder), the setting, the
// enumeration entry's block (entry writes it), and in a version-3 block one
// more word.
void GameSettingNode(ObjectFileWriter& w, const Body& profile, int32_t setting, const Body& entry,
                     uint32_t version = 4);
// Loading: the query, the start-map-only flag (a byte). Version 2 unless
// given.
void MapLoadingNode(ObjectFileWriter& w, int32_t query, bool startMapOnly, uint32_t version = 2);

// Save Game Info: the mode, operands A, B and C (value holders). Version 4
// unless given.
void SaveGameNode(ObjectFileWriter& w, int32_t mode, const Body& a, const Body& b, const Body& c,
                  uint32_t version = 4);
// Mem Card Status: the query, the status code. Version 2 unless given.
void MemCardStatusNode(ObjectFileWriter& w, int32_t query, int32_t status, uint32_t version = 2);

// Network State: the mode; from version 4 the client (value holder). A
// version-2 block may carry trailing bytes after the mode (the words of
// trailing), which the reader passes over.
void NetworkStateNode(ObjectFileWriter& w, int32_t mode, const Body& client, uint32_t version = 4,
                      std::initializer_list<uint32_t> trailing = {});
// Network User Info: the mode, the user and the other user (value holders).
// Version 1 unless given.
void NetworkUserInfoNode(ObjectFileWriter& w, int32_t mode, const Body& user, const Body& other, uint32_t version = 1);
// Session Info: the source, the session (value holder), the query, the
// state code; from version 2 the async code.
struct SessionInfo
{
    uint32_t version = 2;
    int32_t source = 0;
    Body session;
    int32_t query = 0;
    int32_t stateCode = 0;
    int32_t asyncCode = 0;
};
void SessionInfoNode(ObjectFileWriter& w, const SessionInfo& v);
// Lobby Info: the query, the status code; from version 2 the value.
void LobbyInfoNode(ObjectFileWriter& w, int32_t query, int32_t status, int32_t value, uint32_t version = 2);
// Scoreboard Status: the status code. Version 1 unless given.
void ScoreboardStatusNode(ObjectFileWriter& w, int32_t status, uint32_t version = 1);
// Scoreboard Info: the scoreboard reference's blocks (what scoreboard
// writes), the query, the index (value holder). Version 1 unless given.
void ScoreboardInfoNode(ObjectFileWriter& w, const Body& scoreboard, int32_t query, const Body& index,
                        uint32_t version = 1);
// Headset (settable): the query, operands A, B and C (value holders).
// Version 2 unless given.
void HeadsetNode(ObjectFileWriter& w, int32_t query, const Body& a, const Body& b, const Body& c, uint32_t version = 2);
// Entity Net Client Id (settable): the entity reference's blocks (what
// entity writes). Version 1 unless given.
void EntityNetClientIdNode(ObjectFileWriter& w, const Body& entity, uint32_t version = 1);

// Controller State: (version 3) the controller source, the state, the
// button, the entity reference's blocks (that entity writes) and (version 3)
// the index operand (value holder).
struct ControllerState
{
    uint32_t version = 3;
    int32_t source = 1;
    int32_t state = 0;
    int32_t button = 14;
    Body entity;
    Body index;
};
void ControllerStateNode(ObjectFileWriter& w, const ControllerState& v);
// Keyboard State: the state and the key. Mouse State: the state and the
// button. Both version 1 unless given.
void KeyboardStateNode(ObjectFileWriter& w, int32_t state, int32_t key, uint32_t version = 1);
void MouseStateNode(ObjectFileWriter& w, int32_t state, int32_t button, uint32_t version = 1);

// Number: the value (a float). The versions of its class, value and
// expression blocks are those given.
void NumberNode(ObjectFileWriter& w, float value, uint32_t version = 1, uint32_t valueVersion = 1,
                uint32_t expressionVersion = 1);
// Number Array: the index (value holder), then an owned array of count
// entries that elements writes.
void NumberArrayNode(ObjectFileWriter& w, const Body& index, uint32_t count, const Body& elements);
// Binary Op: the op, operands A and B.
void BinaryOpNode(ObjectFileWriter& w, uint32_t op, const Body& a, const Body& b);
// Unary Op: the op, operand X.
void UnaryOpNode(ObjectFileWriter& w, uint32_t op, const Body& x);
// Trinary Op: a version-1 block holds oldWord ahead of the op; then the op,
// operands A, B and C.
void TrinaryOpNode(ObjectFileWriter& w, uint32_t op, const Body& a, const Body& b, const Body& c,
                   uint32_t version = 2, uint32_t oldWord = 0);
// Case Range: the lower and the upper bound.
void CaseRangeNode(ObjectFileWriter& w, const Body& lower, const Body& upper);

// The values below take the stored forms of the handles and references they
// hold as bodies (a stored handle, or a reference's blocks).

// Random Number: the mode, the integer flag, first and second (value
// holders).
void RandomNumberNode(ObjectFileWriter& w, int32_t mode, bool integer, const Body& first, const Body& second);
// Point Value: the source, the component, the point reference.
void PointValueNode(ObjectFileWriter& w, int32_t source, int32_t component, const Body& point);
// Variable and External Variable (settable): the variable's stored handle.
void VariableNode(ObjectFileWriter& w, const Body& variable);
void ExternalVariableNode(ObjectFileWriter& w, const Body& variable);
// Event Variable (settable): the kind and the index.
void EventVarNode(ObjectFileWriter& w, int32_t kind, int32_t index);
// Trigger Variable (settable): the trigger reference, the property.
void TriggerVariableNode(ObjectFileWriter& w, const Body& trigger, int32_t property = 0);
// State Timer (settable): no field.
void StateTimerNode(ObjectFileWriter& w);
// Evaluate Graph: the graph reference, the input (value holder).
void EvaluateGraphNode(ObjectFileWriter& w, const Body& graph, const Body& input);
// Enumeration Entry: the entry's block.
void EnumerationEntryNode(ObjectFileWriter& w, const Body& entry);
// Table Info: the table (version 1 a stored handle, version 2 the
// reference's blocks), the info, the position (value holder).
void TableInfoNode(ObjectFileWriter& w, const Body& table, int32_t info, const Body& position, uint32_t version = 2);
// Table Entry (settable): the table as for Table Info, the row and the
// column (value holders).
void TableEntryNode(ObjectFileWriter& w, const Body& table, const Body& row, const Body& column,
                    uint32_t version = 2);
// String Index: version 2 the string reference's blocks, version 1 a bare
// entry (stored handle, u32 sub-handle).
void StringIndexNode(ObjectFileWriter& w, const Body& string, uint32_t version = 2);
// String Compare: first and second (polymorphic entries, null for empty),
// ignore case, from version 2 equality.
void StringCompareNode(ObjectFileWriter& w, const Body& first, const Body& second, bool ignoreCase = true,
                       bool equality = true, uint32_t version = 2);
// The UI widget values. widget writes the widget reference's block (or, in
// a version-2 block of Visible, Enabled, Checked and Opacity, the old
// widget selection block alone: ActionWriter::UIWidgetSelectionBlock).
// UI Visible, UI Enabled, UI Checked, UI Opacity (settable): the widget.
// Version 3 unless given.
void UIVisibleNode(ObjectFileWriter& w, const Body& widget, uint32_t version = 3);
void UIEnabledNode(ObjectFileWriter& w, const Body& widget, uint32_t version = 3);
void UICheckedNode(ObjectFileWriter& w, const Body& widget, uint32_t version = 3);
void UIOpacityNode(ObjectFileWriter& w, const Body& widget, uint32_t version = 3);
// UI Focus (settable): the widget, the focusable byte. Version 1 unless
// given.
void UIFocusNode(ObjectFileWriter& w, const Body& widget, bool focusable, uint32_t version = 1);
// UI MouseOver: the widget. Version 1 unless given.
void UIMouseOverNode(ObjectFileWriter& w, const Body& widget, uint32_t version = 1);
// UI Position and UI Size (version 3 unless given), UI Scale and UI Rotation
// (version 1 unless given), all settable: the widget, the mode.
void UIPositionNode(ObjectFileWriter& w, const Body& widget, int32_t mode, uint32_t version = 3);
void UISizeNode(ObjectFileWriter& w, const Body& widget, int32_t mode, uint32_t version = 3);
void UIScaleNode(ObjectFileWriter& w, const Body& widget, int32_t mode, uint32_t version = 1);
void UIRotationNode(ObjectFileWriter& w, const Body& widget, int32_t mode, uint32_t version = 1);

// The object tests. object, first and second write a reference as a
// polymorphic entry (none when null); entry writes an enumeration entry's
// block (relationship or category).
// Object Is Valid: the object. Version 1 unless given.
void ObjectIsValidNode(ObjectFileWriter& w, const Body& object, uint32_t version = 1);
// Object Has Relation: the object, the relationship entry, the set-only
// byte. Version 3 unless given.
void ObjectHasRelationNode(ObjectFileWriter& w, const Body& object, const Body& entry, bool setOnly,
                           uint32_t version = 3);
// Object Has Category: the object, the category entry. Version 3 unless
// given.
void ObjectHasCategoryNode(ObjectFileWriter& w, const Body& object, const Body& entry, uint32_t version = 3);
// Object Compare: the first and the second object. Version 3 unless given.
void ObjectCompareNode(ObjectFileWriter& w, const Body& first, const Body& second, uint32_t version = 3);
} // namespace ValueWriter

// The UI template-instance, text-box, list-box and property values. instance
// writes the instance reference's block, widget the widget reference's block
// (or the old widget selection block alone where a version holds only
// that), name the enumeration entry's block; index and operand are the
// entries of value holders (null: empty).
namespace ValueWriter
{
// UI Variable (settable): the instance, the mode, the name. Version 3 unless
// given.
void UIVarNode(ObjectFileWriter& w, const Body& instance, int32_t mode, const Body& name, uint32_t version = 3);
// UI Timer (version 2 unless given) and UI TimeSince (version 1 unless
// given), settable: the instance, the name.
void UITimerNode(ObjectFileWriter& w, const Body& instance, const Body& name, uint32_t version = 2);
void UITimeSinceNode(ObjectFileWriter& w, const Body& instance, const Body& name, uint32_t version = 1);
// UI Text Info (settable): the widget; version 4 then the mode; versions 3
// and 4 then the index (value holder). Version 4 unless given.
void UITextInfoNode(ObjectFileWriter& w, const Body& widget, int32_t mode, const Body& index, uint32_t version = 4);
// UI Text Info at version 2: the old widget selection, the parameter index.
void UITextInfoParameterNode(ObjectFileWriter& w, const Body& widget, int32_t parameter);
// UI List Box Info: the widget, the mode, the operand (value holder).
// Version 3 unless given.
void UIListBoxInfoNode(ObjectFileWriter& w, const Body& widget, int32_t mode, const Body& operand,
                       uint32_t version = 3);
// UI Property (settable): the widget, the name. Version 2 unless given.
void UIPropertyNode(ObjectFileWriter& w, const Body& widget, const Body& name, uint32_t version = 2);
// Camera and cinematic values. camera writes the camera reference's blocks.
// Camera Value (Old): an empty block (version 3 unless given).
void CameraValueNode(ObjectFileWriter& w, uint32_t version = 3);
// Camera FollowEntity3rd Variable (Old), settable: an empty block (version
// 2 unless given).
void CameraFollowEntity3rdVariableNode(ObjectFileWriter& w, uint32_t version = 2);
// Camera Is Valid: the camera. Version 1 unless given.
void CameraIsValidNode(ObjectFileWriter& w, const Body& camera, uint32_t version = 1);
// Camera Variable (settable): the camera, the override-match byte, the
// selector. Version 1 unless given.
void CameraVariableNode(ObjectFileWriter& w, const Body& camera, uint8_t overrideMatch, int32_t selector,
                        uint32_t version = 1);
// Cinematic Info: version 1 nothing; version 2 the selector and the two
// operands (value holders).
void CinematicInfoNode(ObjectFileWriter& w, int32_t selector, const Body& first, const Body& second,
                       uint32_t version = 2);
} // namespace ValueWriter

// The entity values. entity writes the entity reference's blocks, entityTemplate
// the entity-template reference's blocks, entry an enumeration entry's
// blocks (each nothing when null); handle writes a stored handle; node
// names are stored as given.
namespace ValueWriter
{
// Entity Controller Variable (settable): the entity, the variable number.
// Version 2 unless given.
void EntityControllerVariableNode(ObjectFileWriter& w, const Body& entity, int32_t variable, uint32_t version = 2);
// Planner Info: the info, the entity, the task handle. Version 1 unless given.
void PlannerInfoNode(ObjectFileWriter& w, int32_t info, const Body& entity, const Body& task, uint32_t version = 1);
// Entity Is Valid: the entity, the template, the check-template byte.
// Version 2 unless given.
void EntityIsValidNode(ObjectFileWriter& w, const Body& entity, const Body& entityTemplate, bool checkTemplate,
                       uint32_t version = 2);
// Entity Is Locally Controlled and Entity Is Active: the entity. Version 1
// unless given.
void EntityIsLocallyControlledNode(ObjectFileWriter& w, const Body& entity, uint32_t version = 1);
void EntityIsActiveNode(ObjectFileWriter& w, const Body& entity, uint32_t version = 1);
// Entity Is In Fluid: the entity, the node name. Version 1 unless given.
void EntityIsInFluidNode(ObjectFileWriter& w, const Body& entity, std::string_view node, uint32_t version = 1);

// Entity Distance To (versions 7 and 8): the source entity, the target
// entity and the target point (their blocks, which the bodies write), the
// target kind, the source and target node names; in a version-7 block the
// old squared byte; the measure; in a version-7 block the old local byte;
// the source and target node numbers (value holders around the entries the
// bodies write, empty when null); from version 8 the target camera's block
// and the flags word.
struct EntityDistance
{
    uint32_t version = 8;
    Body source;
    Body target;
    Body point;
    int32_t kind = 0;
    std::string_view sourceNode;
    std::string_view targetNode;
    uint8_t oldSquared = 0;
    int32_t measure = 3;
    uint8_t oldLocal = 0;
    Body sourceNumber;
    Body targetNumber;
    Body camera;
    uint32_t flags = 0;
};
void EntityDistanceNode(ObjectFileWriter& w, const EntityDistance& v);
// Entity Direction (versions 9 to 12): the result, the source and target
// entities' blocks, the source and target node names, the target node
// number (value holder), the lead, the projectile speed and the gravity
// scale (value holders), the target kind, the target point's block; before
// version 12 the old source-frame byte; the offset amount (value holder);
// before version 12 the old high-arc and fixed-time bytes; the offset mode,
// the offset angle (value holder); from version 10 the target camera's
// block; from version 11 the source node number (value holder); in version
// 12 the flags word.
struct EntityDirection
{
    uint32_t version = 12;
    int32_t result = 0;
    Body source;
    Body target;
    std::string_view sourceNode;
    std::string_view targetNode;
    Body targetNumber;
    int32_t lead = 0;
    Body speed;
    Body gravityScale;
    int32_t kind = 0;
    Body point;
    uint8_t oldSourceFrame = 0;
    Body offsetAmount;
    uint8_t oldHighArc = 0;
    uint8_t oldFixedTime = 0;
    int32_t offsetMode = 0;
    Body offsetAngle;
    Body camera;
    Body sourceNumber;
    uint32_t flags = 0;
};
void EntityDirectionNode(ObjectFileWriter& w, const EntityDirection& v);
// Entity Has Variables: the entity, the enumeration handle. Version 1
// unless given.
void EntityHasVariablesNode(ObjectFileWriter& w, const Body& entity, const Body& enumeration, uint32_t version = 1);
// Entity Has Timer Set and Entity Has Time Since Set: the entity, the name
// entry. Version 2 unless given.
void EntityHasTimerNode(ObjectFileWriter& w, const Body& entity, const Body& entry, uint32_t version = 2);
void EntityHasTimeSinceNode(ObjectFileWriter& w, const Body& entity, const Body& entry, uint32_t version = 2);
// Entity Template Has Constants: version 2 the template, version 1 an
// entity reference (reference writes either); the enumeration handle.
// Version 2 unless given.
void EntityHasConstantsNode(ObjectFileWriter& w, const Body& reference, const Body& enumeration,
                            uint32_t version = 2);
// Entity Mesh State (settable): the entity. Version 2 unless given.
void EntityMeshStateNode(ObjectFileWriter& w, const Body& entity, uint32_t version = 2);
// Entity Variable (settable): the entity, the entry, from version 3 the
// kind. Version 3 unless given.
void EntityVariableNode(ObjectFileWriter& w, const Body& entity, const Body& entry, int32_t kind,
                        uint32_t version = 3);
// Entity Timer and Entity TimeSince (settable): the entity, the entry.
// Version 2 unless given.
void EntityTimerNode(ObjectFileWriter& w, const Body& entity, const Body& entry, uint32_t version = 2);
void EntityTimeSinceNode(ObjectFileWriter& w, const Body& entity, const Body& entry, uint32_t version = 2);
// Entity Template Constant: version 3 the template, version 2 an entity
// reference (reference writes either); the entry. Version 3 unless given.
void EntityConstantNode(ObjectFileWriter& w, const Body& reference, const Body& entry, uint32_t version = 3);
} // namespace ValueWriter

// Entity velocity, screen and path values. entity writes the entity
// reference's blocks, camera the camera reference's, path the path
// reference's (each nothing when null); operands are value holders (empty
// when null); node names are stored as given.
namespace ValueWriter
{
// Entity Velocity: the entity, the component. Version 1 unless given.
void EntityVelocityNode(ObjectFileWriter& w, const Body& entity, int32_t component, uint32_t version = 1);
// Entity Screen Value: the entity, the node name, the camera, the mode, the
// lead word, the projectile speed, the spare operand, the height offset;
// from version 5 the normalised and bounds bytes.
struct EntityScreen
{
    uint32_t version = 5;
    Body entity;
    std::string node;
    Body camera;
    int32_t mode = 0;
    int32_t lead = 0;
    Body speed;
    Body spare;
    Body heightOffset;
    bool normalised = false;
    bool bounds = false;
};
void EntityScreenValueNode(ObjectFileWriter& w, const EntityScreen& v);
// Path Distance: the entity; in version 1 the spare word; the result, the
// end place; from version 2 the start place and the start operand; the end
// operand; from version 3 the path, the use-entity-path byte and the track.
struct PathDistance
{
    uint32_t version = 3;
    Body entity;
    uint32_t spareWord = 0;
    int32_t result = 3;
    int32_t endPlace = 2;
    int32_t startPlace = 5;
    Body startOperand;
    Body endOperand;
    Body path;
    bool useEntityPath = false;
    Body track;
};
void PathDistanceNode(ObjectFileWriter& w, const PathDistance& v);
// Entity Path Direction: the entity, the result, the spare kind, the place;
// from version 3 the distance operand. Version 3 unless given.
void EntityPathDirectionNode(ObjectFileWriter& w, const Body& entity, int32_t result, int32_t spareKind,
                             int32_t place, const Body& distance, uint32_t version = 3);
// Entity Projectile Controller Variable (settable): the entity, the
// variable. Version 1 unless given.
void ProjectileControllerVariableNode(ObjectFileWriter& w, const Body& entity, int32_t variable,
                                      uint32_t version = 1);
// Entity Vehicle Controller Variable (settable): the entity, the variable,
// from version 2 the support index (a value holder around what the body
// writes, empty when null). Version 2 unless given.
void VehicleControllerVariableNode(ObjectFileWriter& w, const Body& entity, int32_t variable,
                                   const Body& supportIndex = nullptr, uint32_t version = 2);
// Entity Rigid Body Controller Variable (settable): the entity, the
// variable, from version 2 the body name, from version 3 the body index (a
// value holder) and the selector.
struct RigidBodyControllerVariable
{
    uint32_t version = 3;
    Body entity;
    int32_t variable = 3;
    std::string bodyName;
    Body bodyIndex;
    int32_t selector = 0;
};
void RigidBodyControllerVariableNode(ObjectFileWriter& w, const RigidBodyControllerVariable& v);
// Entity Has Partial Controller: the entity, the controller name (an
// enumeration entry the body writes), the require-active byte. Version 2
// unless given.
void HasPartialControllerNode(ObjectFileWriter& w, const Body& entity, const Body& name, bool requireActive,
                              uint32_t version = 2);
// Entity LookAt Controller Variable (settable): the entity, the controller
// name, the variable. Version 2 unless given.
void LookAtControllerVariableNode(ObjectFileWriter& w, const Body& entity, const Body& name, int32_t variable,
                                  uint32_t version = 2);
// Entity Partial Body Controller Variable (settable): the same layout.
// Version 1 unless given.
void EntityPartialControllerVariableNode(ObjectFileWriter& w, const Body& entity, const Body& name,
                                         int32_t variable, uint32_t version = 1);
// Entity Biped Controller Variable (settable): the entity, the selector.
// Version 1 unless given.
void BipedControllerVariableNode(ObjectFileWriter& w, const Body& entity, int32_t selector, uint32_t version = 1);
// Drive Status: the status to test. Constant: the constant's stored handle
// (what constant writes). Both version 1 unless given.
void DriveStatusNode(ObjectFileWriter& w, int32_t status, uint32_t version = 1);
void ConstantNode(ObjectFileWriter& w, const Body& constant, uint32_t version = 1);
} // namespace ValueWriter
