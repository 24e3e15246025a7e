#pragma once
// Writers of the stored forms of entity templates (versions 16 to 22) with
// their sub-geometry, sound and rumble configs, and of entity blocks
// (versions 13 to 17) with the model block at their end, into an
// ObjectFileWriter. Counts can be stored other than what is written, so
// readers can be fed damaged files.
#include "core/cGUID.h"
#include "tools/objectfile/EventFiles.h"
#include "tools/objectfile/ObjectFileWriter.h"
#include "tools/objectfile/UIFiles.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace EntityFiles
{
using UIFiles::Elements;
using UIFiles::Ref;
using UIFiles::Refs;

constexpr uint32_t kTemplateTypeId = 0x8E;
constexpr uint32_t kEntityTypeId = 0x8C;
constexpr uint32_t kGeomConfigTypeId = 0xA0;
constexpr uint32_t kSoundConfigTypeId = 0xA1;
constexpr uint32_t kRumbleConfigTypeId = 0xA2;
constexpr uint32_t kMessageHandlerTypeId = 0x116;
constexpr uint32_t kStateMachineTypeId = 0xB6;
constexpr uint32_t kSkinTypeId = 0x45;

// A stored enumeration value: the enumeration, then the sub-handle.
struct EnumValue
{
    Ref enumeration;
    uint32_t subHandle = 0;
};
void EnumerationValue(ObjectFileWriter& w, const EnumValue& v);

// A primary controller template's own block: version 7 holds the controller
// id; version 6 holds two element arrays, two references between them, then
// 12, 8 and 4 bytes, none of which is kept.
struct ControllerTemplate
{
    uint32_t version = 7;
    EnumValue controllerId;
    Elements first;
    Elements second;
};
void ControllerTemplateBlock(ObjectFileWriter& w, const ControllerTemplate& c);

constexpr uint32_t kSimpleControllerTemplateTypeId = 0xF3;
constexpr uint32_t kSimpleControllerTypeId = 0xF4;

// The simple controller template: its own block (version 1) holding the
// base template's block.
struct SimpleControllerTemplate
{
    uint32_t version = 1;
    ControllerTemplate base;
};
void SimpleControllerTemplateBlock(ObjectFileWriter& w, const SimpleControllerTemplate& t);
void SimpleControllerTemplateObject(ObjectFileWriter& w, const SimpleControllerTemplate& t);

constexpr uint32_t kProjectileControllerTemplateTypeId = 0xF1;
constexpr uint32_t kProjectileControllerTypeId = 0xF2;

// The projectile controller template: its block (versions 10 to 14)
// holding the base template's block, then the collision mask, the flags
// and five floats (gravity scale, bounce retention, attractor steering and
// spread, sphere radius); versions 11 to 13 add the soft-geometry byte,
// 13 and 14 the surface (a reference, then the sub-handle). fieldsVersion,
// when set, writes the fields of that version under the block's version (a
// damaged block).
struct ProjectileControllerTemplate
{
    uint32_t version = 14;
    ControllerTemplate base;
    uint32_t collisionMask = 0xFFFFFFFFu;
    uint32_t flags = 0x1;
    float gravityScale = 0.0f;
    float bounceRetention = 1.0f;
    float attractorSteering = 0.0f;
    float attractorSpread = 0.0f;
    float sphereRadius = 0.0f;
    uint8_t softByte = 0;
    Ref surfaceTable{0, cGUID()};
    uint32_t surfaceEntry = 0;
    uint32_t fieldsVersion = 0;
};
void ProjectileControllerTemplateBlock(ObjectFileWriter& w, const ProjectileControllerTemplate& t);
void ProjectileControllerTemplateObject(ObjectFileWriter& w, const ProjectileControllerTemplate& t);

// A primary controller instance: the class's block (version) holding, for
// a biped, the creature block (creatureVersion), which holds the
// controller's block (controllerVersion) with the name. The simple kind
// has no creature block. nameCount, when set, is stored as the name's
// character count in place of its length (a damaged name).
struct ControllerInstance
{
    uint32_t version = 1;
    uint32_t creatureVersion = 1;
    uint32_t controllerVersion = 1;
    std::string name;
    std::optional<int32_t> nameCount;
};
void ControllerInstanceBlock(ObjectFileWriter& w, const ControllerInstance& c);
void SimpleControllerObject(ObjectFileWriter& w, const ControllerInstance& c);
// The projectile controller: the simple controller's stored form under its
// own type id.
void ProjectileControllerObject(ObjectFileWriter& w, const ControllerInstance& c);

constexpr uint32_t kBipedControllerTypeId = 0xBB;
void BipedControllerBlock(ObjectFileWriter& w, const ControllerInstance& c);
void BipedControllerObject(ObjectFileWriter& w, const ControllerInstance& c);

struct GeomConfig
{
    uint32_t typeId = kGeomConfigTypeId;
    uint32_t version = 3;
    Ref geomTemplate{0, cGUID()};
    std::string nodeName;
    int32_t attachTicks = 0;
    float offset[3] = {};
    float rotation[3] = {};
    float scale[3] = {1.0f, 1.0f, 1.0f};
    bool hasController = false;
};
void GeomConfigBlock(ObjectFileWriter& w, const GeomConfig& c);
// The config as a polymorphic element (its type id, then its block).
void GeomConfigObject(ObjectFileWriter& w, const GeomConfig& c);

// The kinds of sub-geometry config: their own block around the generic
// config's block (base; its typeId is not used).
constexpr uint32_t kModelConfigTypeId = 0xE1;
constexpr uint32_t kTrailConfigTypeId = 0x255;
constexpr uint32_t kLightConfigTypeId = 0x29E;
constexpr uint32_t kParticleConfigTypeId = 0x1F9;
constexpr uint32_t kCurveConfigTypeId = 0x1D6;

// Models and trails (version 1), lights (versions 1 to 6: before 6 the
// three dropped words follow the generic block) and particle systems
// (versions 1 to 3: the particle scale from 2, the inherited velocity from
// 3).
struct KindConfig
{
    uint32_t typeId = kModelConfigTypeId;
    uint32_t version = 1;
    GeomConfig base;
    uint32_t droppedWords[3] = {0x11111111, 0x22222222, 0x33333333};
    float particleScale = 1.0f;
    float inheritVelocity = 0.0f;
};
void KindConfigBlock(ObjectFileWriter& w, const KindConfig& c);
void KindConfigObject(ObjectFileWriter& w, const KindConfig& c);

// A stored entity selection (a nested block of version 2).
struct DesiredEntity
{
    uint8_t primary = 1;
    uint8_t hop1 = 0;
    uint8_t hop2 = 0;
    Ref entity{0, cGUID()};
};
void DesiredEntityBlock(ObjectFileWriter& w, const DesiredEntity& d);

// A beam's config (versions 4 and 5).
struct CurveConfig
{
    uint32_t version = 5;
    GeomConfig base;
    bool castRays = false;
    int32_t castSegments = 1;
    ScriptWriter::Event onCollide;
    // The event parameters as a polymorphic slot; unset writes none.
    ScriptWriter::Body collideParams;
    uint32_t castMask = 0xFFFFFFFF;
    // Version 5: the surface (table and entry sub-handle).
    Ref surfaceTable{0, cGUID()};
    uint32_t surfaceEntry = 0;
    std::vector<DesiredEntity> ignored;
    // The count stored, when it is not the number written.
    std::optional<int32_t> ignoredCount;
};
void CurveConfigBlock(ObjectFileWriter& w, const CurveConfig& c);
void CurveConfigObject(ObjectFileWriter& w, const CurveConfig& c);

struct SoundConfig
{
    uint32_t version = 4;
    Ref soundEffect{0, cGUID()};
    std::string nodeName;
    int32_t startTicks = 0;
    uint16_t flags = 0;
};
void SoundConfigBlock(ObjectFileWriter& w, const SoundConfig& c);
void SoundConfigObject(ObjectFileWriter& w, const SoundConfig& c);

struct RumbleConfig
{
    uint32_t version = 1;
    int32_t startTicks = 0;
    int32_t durationTicks = 0;
    float radius = 0.0f;
    float rumble = 0.0f;
    float shake = 0.0f;
};
void RumbleConfigBlock(ObjectFileWriter& w, const RumbleConfig& c);
void RumbleConfigObject(ObjectFileWriter& w, const RumbleConfig& c);

// An entity template's block.
struct Template
{
    uint32_t version = 22;
    std::string name = "Template";
    uint8_t flags = 0;
    Ref geomTemplate{0, cGUID()};
    Elements subGeomConfigs;
    Elements controllerTemplates;
    Elements partialControllerTemplates;
    Elements constantSets;
    Elements variableSets;
    Refs timeSinceSets;
    Refs timerSets;
    Elements soundConfigs;
    Elements rumbleConfigs;
    Refs relationshipSets;
    std::vector<EnumValue> categories;
    std::optional<uint32_t> categoryCount;
    uint32_t memorySize = 0;
    std::string nodeName;
    std::string sourceNodeName;
    int32_t networkMode = 0;
    std::vector<Refs> defaultRelationships;
    std::optional<uint32_t> defaultRelationshipCount;
    Ref stateMachine{kStateMachineTypeId, cGUID()};
    EnumValue defaultPrimaryController;
    uint32_t color = 0x404040FF;
};
void TemplateBlock(ObjectFileWriter& w, const Template& t);
// A stand-alone template file.
std::vector<uint8_t> TemplateFile(const cGUID& guid, const Template& t);

// The block of the entity's model: a version-5 model block in mesh state 0.
void ModelBlock(ObjectFileWriter& w);

// An entity's block, ending with its model's block (when withModel).
struct Entity
{
    uint32_t version = 17;
    std::string name = "Entity";
    Ref entityTemplate{kTemplateTypeId, cGUID()};
    // The template loads from its own file when the entity is read.
    bool loadTemplate = false;
    Ref skin{kSkinTypeId, cGUID()};
    std::vector<uint8_t> skinBytes = {0, 0, 0, 0};
    uint32_t storedWord = 0;
    float pose[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    Elements messageHandlers;
    Ref initialMachine{kStateMachineTypeId, cGUID()};
    uint32_t initialState = 0;
    std::vector<Refs> relationships;
    std::optional<uint32_t> relationshipCount;
    bool withModel = true;
};
void EntityBlock(ObjectFileWriter& w, const Entity& e);

// Attacks ("eat" files) and their helpers.
constexpr uint32_t kAttackTypeId = 0x1CD;
constexpr uint32_t kAttackHelperTypeId = 0x145;
constexpr uint32_t kSurfaceTableTypeId = 0x2B8;

struct AttackHelper
{
    uint32_t version = 2;
    std::string nodeName;
    float radius = 0.0f;
    uint8_t searchChildren = 0;
};
void AttackHelperBlock(ObjectFileWriter& w, const AttackHelper& h);
void AttackHelperObject(ObjectFileWriter& w, const AttackHelper& h);

struct Attack
{
    uint32_t version = 3;
    std::string name = "Attack";
    Elements helpers;
    ScriptWriter::Event hitEvent;
    uint32_t collisionMask = 0xFFFFFFFF;
    uint8_t hitsSoft = 0;
    // Version 3: the attack's surface, an explicit table entry (source 0,
    // none, when the table is not valid).
    Ref surfaceTable{kSurfaceTableTypeId, cGUID()};
    uint32_t surfaceEntry = 0;
};
void AttackBlock(ObjectFileWriter& w, const Attack& a);

// The script references to relationship slots: of an entity ("Entity
// Relationship") and of an entity template ("Entity Template
// Relationship").
constexpr uint32_t kEntityRelationshipTypeId = 0x132;
constexpr uint32_t kEntityTemplateRelationshipTypeId = 0x206;

// The relationship entry: an enumeration entry's block (version 5) with
// its source (1 explicit, 0 none), position and explicit value, then the
// index expression's holder (offset writes the expression object; none
// when null).
struct RelationshipEntry
{
    uint8_t source = 1;
    uint8_t position = 0;
    EnumValue value;
    UIFiles::Body offset;
};
struct EntityRelationship
{
    uint32_t version = 1;
    uint32_t partVersion = 2;
    RelationshipEntry entry;
    // The entity selector (a version-2 block): primary source, two
    // relationship hops and the explicit entity.
    uint8_t primary = 0;
    uint8_t hop1 = 0;
    uint8_t hop2 = 0;
    Ref entity{kEntityTypeId, cGUID()};
};
void EntityRelationshipBlock(ObjectFileWriter& w, const EntityRelationship& r);
void EntityRelationshipObject(ObjectFileWriter& w, const EntityRelationship& r);

struct EntityTemplateRelationship
{
    uint32_t version = 1;
    uint32_t partVersion = 2;
    RelationshipEntry entry;
    // The template selector's inner block (any version): the primary
    // source and the explicit object.
    uint32_t selectorVersion = 1;
    uint32_t primary = 0;
    Ref object{kTemplateTypeId, cGUID()};
};
void EntityTemplateRelationshipBlock(ObjectFileWriter& w, const EntityTemplateRelationship& r);
void EntityTemplateRelationshipObject(ObjectFileWriter& w, const EntityTemplateRelationship& r);

// The partial controller kinds' templates: their own block around the base
// fields' nested block (the controller's name, an enumeration value, and
// its state machine).
constexpr uint32_t kIkControllerTemplateTypeId = 0x48F2775F;
constexpr uint32_t kLookAtControllerTemplateTypeId = 0x10D;
constexpr uint32_t kPartialBodyControllerTemplateTypeId = 0x106;

struct PartialControllerBase
{
    uint32_t version = 2;
    EnumValue name;
    Ref stateMachine{kStateMachineTypeId, cGUID()};
};
void PartialControllerBaseBlock(ObjectFileWriter& w, const PartialControllerBase& b);

// IK (version 1: the IK index) and look-at (version 1: the look-at index)
// templates: one signed byte after the base.
struct IndexedPartialTemplate
{
    uint32_t version = 1;
    PartialControllerBase base;
    int8_t index = -1;
};
void IkControllerTemplateBlock(ObjectFileWriter& w, const IndexedPartialTemplate& t);
void IkControllerTemplateObject(ObjectFileWriter& w, const IndexedPartialTemplate& t);
void LookAtControllerTemplateBlock(ObjectFileWriter& w, const IndexedPartialTemplate& t);
void LookAtControllerTemplateObject(ObjectFileWriter& w, const IndexedPartialTemplate& t);

// The partial body template: version 4 holds the attacks flag and the
// layer; version 3 an older array, the layer and a second older array.
struct PartialBodyControllerTemplate
{
    uint32_t version = 4;
    PartialControllerBase base;
    bool attacks = false;
    int16_t layer = 0;
    Elements oldFirst;
    Elements oldSecond;
};
void PartialBodyControllerTemplateBlock(ObjectFileWriter& w, const PartialBodyControllerTemplate& t);
void PartialBodyControllerTemplateObject(ObjectFileWriter& w, const PartialBodyControllerTemplate& t);

// The character controller template: its block (versions 3 to 5; version
// 4 has one more byte at its end) around the creature block (version 2)
// that holds the primary controller template's block.
constexpr uint32_t kBipedControllerTemplateTypeId = 0xBA;

struct BipedControllerTemplate
{
    uint32_t version = 5;
    uint32_t creatureVersion = 2;
    ControllerTemplate base;
    uint8_t extraByte = 0;
};
void BipedControllerTemplateBlock(ObjectFileWriter& w, const BipedControllerTemplate& t);
void BipedControllerTemplateObject(ObjectFileWriter& w, const BipedControllerTemplate& t);

// The rigid-body controller template: its block (version 1) holding the
// primary controller template's block. Its controller's block is the plain
// instance block (ControllerInstanceBlock).
constexpr uint32_t kRigidBodyControllerTemplateTypeId = 0x142;
constexpr uint32_t kRigidBodyControllerTypeId = 0x143;

struct RigidBodyControllerTemplate
{
    uint32_t version = 1;
    ControllerTemplate base;
};
void RigidBodyControllerTemplateBlock(ObjectFileWriter& w, const RigidBodyControllerTemplate& t);
void RigidBodyControllerTemplateObject(ObjectFileWriter& w, const RigidBodyControllerTemplate& t);
void RigidBodyControllerObject(ObjectFileWriter& w, const ControllerInstance& c);

// The vehicle controller templates: the kind's block (version 1) around the
// vehicle template block (version 1) around the creature template block
// (version 2) that holds the primary controller template's block.
constexpr uint32_t kGroundVehicleControllerTemplateTypeId = 0x6B8ED3D5;
constexpr uint32_t kGroundVehicleControllerTypeId = 0x29DB11F8;
constexpr uint32_t kAirVehicleControllerTemplateTypeId = 0x1442CF4A;
constexpr uint32_t kAirVehicleControllerTypeId = 0x9525D5DE;

struct VehicleControllerTemplate
{
    uint32_t version = 1;
    uint32_t vehicleVersion = 1;
    uint32_t creatureVersion = 2;
    ControllerTemplate base;
};
void VehicleControllerTemplateBlock(ObjectFileWriter& w, const VehicleControllerTemplate& t);
void GroundVehicleControllerTemplateObject(ObjectFileWriter& w, const VehicleControllerTemplate& t);
void AirVehicleControllerTemplateObject(ObjectFileWriter& w, const VehicleControllerTemplate& t);

// The vehicle controllers: the kind's block (kindVersion) around the
// vehicle block (ControllerInstance::version) around the creature block
// that holds the controller's block with the name.
struct VehicleControllerInstance
{
    uint32_t kindVersion = 1;
    ControllerInstance vehicle;
};
void VehicleControllerBlock(ObjectFileWriter& w, const VehicleControllerInstance& c);
void GroundVehicleControllerObject(ObjectFileWriter& w, const VehicleControllerInstance& c);
void AirVehicleControllerObject(ObjectFileWriter& w, const VehicleControllerInstance& c);
} // namespace EntityFiles
