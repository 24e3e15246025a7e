/*
 * Writes entity templates, entities, controllers, configs, attacks and relationship references
 * into an ObjectFileWriter. The Block functions write a versioned block, often around the block of
 * a base part, while the Object functions put a type id in front of that block so it can stand as
 * a polymorphic element. Versions come from the structs and are written unchecked; comparisons on
 * them choose the fields. Several structs carry an optional count that is stored in place of the
 * real one. The order of calls is the stored layout, and blocks must be closed innermost first.
 */
#include "tools/objectfile/EntityFiles.h"

#include "tools/objectfile/ModelFiles.h"

namespace EntityFiles
{
namespace
{
// The caller must pass an array of at least n values, as nothing here can check it. No count is
// stored.
void Floats(ObjectFileWriter& w, const float* values, int n)
{
    for (int i = 0; i < n; ++i)
        w.F32(values[i]);
}
} // namespace

void EnumerationValue(ObjectFileWriter& w, const EnumValue& v)
{
    UIFiles::Reference(w, v.enumeration);
    w.U32(v.subHandle);
}

void ControllerTemplateBlock(ObjectFileWriter& w, const ControllerTemplate& c)
{
    w.BeginBlock(c.version);
    // Only exactly 6 selects the old form; any other number gets the controller id. In the old
    // form controllerId is ignored, and the six zero words make up the 24 bytes (12, 8 and 4) at
    // its end.
    if (c.version == 6)
    {
        UIFiles::ElementArray(w, c.first);
        UIFiles::Reference(w, Ref{0, cGUID()});
        UIFiles::Reference(w, Ref{0, cGUID()});
        UIFiles::ElementArray(w, c.second);
        for (int i = 0; i < 6; ++i)
            w.U32(0);
    }
    else
        EnumerationValue(w, c.controllerId);
    w.EndBlock();
}

void SimpleControllerTemplateBlock(ObjectFileWriter& w, const SimpleControllerTemplate& t)
{
    w.BeginBlock(t.version);
    ControllerTemplateBlock(w, t.base);
    w.EndBlock();
}

// The type id goes before the block, not inside it. The other Object writers here keep the same
// order.
void SimpleControllerTemplateObject(ObjectFileWriter& w, const SimpleControllerTemplate& t)
{
    w.TypeId(kSimpleControllerTemplateTypeId);
    SimpleControllerTemplateBlock(w, t);
}

void ProjectileControllerTemplateBlock(ObjectFileWriter& w, const ProjectileControllerTemplate& t)
{
    // The block's version and the choice of fields can differ. With version 14 and fieldsVersion
    // 11, the block says 14 but holds the soft byte and no surface. Zero means that the fields
    // follow the version.
    const uint32_t fields = t.fieldsVersion != 0 ? t.fieldsVersion : t.version;
    w.BeginBlock(t.version);
    ControllerTemplateBlock(w, t.base);
    w.U32(t.collisionMask).U32(t.flags);
    w.F32(t.gravityScale).F32(t.bounceRetention).F32(t.attractorSteering).F32(t.attractorSpread);
    w.F32(t.sphereRadius);
    // The two ranges overlap at 13 only: 11 and 12 store just the byte, 13 stores the byte and
    // then the surface, and 14 stores just the surface.
    if (fields >= 11 && fields <= 13)
        w.U8(t.softByte);
    if (fields >= 13)
    {
        UIFiles::Reference(w, t.surfaceTable);
        w.U32(t.surfaceEntry);
    }
    w.EndBlock();
}

void ProjectileControllerTemplateObject(ObjectFileWriter& w, const ProjectileControllerTemplate& t)
{
    w.TypeId(kProjectileControllerTemplateTypeId);
    ProjectileControllerTemplateBlock(w, t);
}

namespace
{
void ControllerPart(ObjectFileWriter& w, const ControllerInstance& c)
{
    w.BeginBlock(c.controllerVersion);
    // A false count needs the parts of the name written by hand: the claimed count, the real
    // characters, the real length and a zero. The name "abc" with nameCount 100 stores 100, three
    // bytes, 3 and 0. The length is cast to 16 bits, so it keeps its value only up to 32767.
    if (c.nameCount)
        w.S32(*c.nameCount).Bytes(c.name.data(), c.name.size()).S16(static_cast<int16_t>(c.name.size())).U16(0);
    else
        w.Name(c.name, 0);
    w.EndBlock();
}
} // namespace

// Two blocks deep: the class's block, then the controller's block with the name. creatureVersion
// is not used here.
void ControllerInstanceBlock(ObjectFileWriter& w, const ControllerInstance& c)
{
    w.BeginBlock(c.version);
    ControllerPart(w, c);
    w.EndBlock();
}

// The creature block sits between the class's block and the controller's, making three levels, so
// this cannot be built from ControllerInstanceBlock, which has two.
void BipedControllerBlock(ObjectFileWriter& w, const ControllerInstance& c)
{
    w.BeginBlock(c.version);
    w.BeginBlock(c.creatureVersion);
    ControllerPart(w, c);
    w.EndBlock();
    w.EndBlock();
}

void BipedControllerObject(ObjectFileWriter& w, const ControllerInstance& c)
{
    w.TypeId(kBipedControllerTypeId);
    BipedControllerBlock(w, c);
}

void SimpleControllerObject(ObjectFileWriter& w, const ControllerInstance& c)
{
    w.TypeId(kSimpleControllerTypeId);
    ControllerInstanceBlock(w, c);
}

void ProjectileControllerObject(ObjectFileWriter& w, const ControllerInstance& c)
{
    w.TypeId(kProjectileControllerTypeId);
    ControllerInstanceBlock(w, c);
}

void GeomConfigBlock(ObjectFileWriter& w, const GeomConfig& c)
{
    w.BeginBlock(c.version);
    UIFiles::Reference(w, c.geomTemplate);
    w.Name(c.nodeName, 0);
    w.S32(c.attachTicks);
    Floats(w, c.offset, 3);
    Floats(w, c.rotation, 3);
    if (c.version >= 3)
        Floats(w, c.scale, 3);
    // Only the flag is stored. No controller follows it, even when it is true.
    w.Bool(c.hasController);
    w.EndBlock();
}

void GeomConfigObject(ObjectFileWriter& w, const GeomConfig& c)
{
    w.TypeId(c.typeId);
    GeomConfigBlock(w, c);
}

// c.typeId decides which fields follow the generic block, and the version is then read in the
// terms of that kind. A light stores the dropped words at version 5 and nothing extra at 6; a
// particle system stores nothing extra at 1, the scale at 2, and the scale and velocity at 3.
// Other kinds add nothing.
void KindConfigBlock(ObjectFileWriter& w, const KindConfig& c)
{
    w.BeginBlock(c.version);
    GeomConfigBlock(w, c.base);
    if (c.typeId == kLightConfigTypeId && c.version < 6)
        w.U32(c.droppedWords[0]).U32(c.droppedWords[1]).U32(c.droppedWords[2]);
    if (c.typeId == kParticleConfigTypeId)
    {
        if (c.version >= 2)
            w.F32(c.particleScale);
        if (c.version >= 3)
            w.F32(c.inheritVelocity);
    }
    w.EndBlock();
}

void KindConfigObject(ObjectFileWriter& w, const KindConfig& c)
{
    // This is the config's own type id, the one that selects the fields in the block; base.typeId
    // is never written.
    w.TypeId(c.typeId);
    KindConfigBlock(w, c);
}

void DesiredEntityBlock(ObjectFileWriter& w, const DesiredEntity& d)
{
    // The version is fixed because DesiredEntity has no version field.
    w.BeginBlock(2);
    w.U8(d.primary).U8(d.hop1).U8(d.hop2);
    UIFiles::Reference(w, d.entity);
    w.EndBlock();
}

void CurveConfigBlock(ObjectFileWriter& w, const CurveConfig& c)
{
    w.BeginBlock(c.version);
    GeomConfigBlock(w, c.base);
    w.Bool(c.castRays).S32(c.castSegments);
    ScriptWriter::EventBlock(w, c.onCollide);
    // The slot always holds something: either the callback writes the parameters, or this type id
    // alone marks it as empty.
    if (c.collideParams)
        c.collideParams(w);
    else
        w.TypeId(0xFFFFFFFF);
    w.U32(c.castMask);
    // Only version 4 has the leading byte, and it ignores surfaceTable and surfaceEntry. Other
    // versions store those two fields with no byte before them.
    if (c.version == 4)
    {
        // A former reference: a byte, a handle and a sub-handle.
        w.U8(1);
        UIFiles::Reference(w, Ref{0, cGUID()});
        w.U32(0);
    }
    else
    {
        UIFiles::Reference(w, c.surfaceTable);
        w.U32(c.surfaceEntry);
    }
    // The override changes the stored number, not the blocks that follow. Two ignored entities
    // with ignoredCount 5 store 5 and then two blocks.
    w.S32(c.ignoredCount ? *c.ignoredCount : static_cast<int32_t>(c.ignored.size()));
    for (const DesiredEntity& d : c.ignored)
        DesiredEntityBlock(w, d);
    w.EndBlock();
}

void CurveConfigObject(ObjectFileWriter& w, const CurveConfig& c)
{
    w.TypeId(kCurveConfigTypeId);
    CurveConfigBlock(w, c);
}

void SoundConfigBlock(ObjectFileWriter& w, const SoundConfig& c)
{
    w.BeginBlock(c.version);
    // The effect is stored at version 2 and from 4 on, so version 3 holds only the node name and
    // the flags. Version 2 also has a fixed word before the flags, where version 4 has startTicks.
    if (c.version == 2)
        UIFiles::Reference(w, c.soundEffect);
    if (c.version >= 4)
        UIFiles::Reference(w, c.soundEffect);
    w.Name(c.nodeName, 0);
    if (c.version == 2)
        w.U32(0xDEADBEEF);
    if (c.version >= 4)
        w.S32(c.startTicks);
    w.U16(c.flags);
    w.EndBlock();
}

void SoundConfigObject(ObjectFileWriter& w, const SoundConfig& c)
{
    w.TypeId(kSoundConfigTypeId);
    SoundConfigBlock(w, c);
}

void RumbleConfigBlock(ObjectFileWriter& w, const RumbleConfig& c)
{
    w.BeginBlock(c.version);
    w.S32(c.startTicks).S32(c.durationTicks).F32(c.radius).F32(c.rumble).F32(c.shake);
    w.EndBlock();
}

void RumbleConfigObject(ObjectFileWriter& w, const RumbleConfig& c)
{
    w.TypeId(kRumbleConfigTypeId);
    RumbleConfigBlock(w, c);
}

void TemplateBlock(ObjectFileWriter& w, const Template& t)
{
    w.BeginBlock(t.version);
    w.ObjectPart(t.name);
    w.U8(t.flags);
    UIFiles::Reference(w, t.geomTemplate);
    UIFiles::ElementArray(w, t.subGeomConfigs);
    UIFiles::ElementArray(w, t.controllerTemplates);
    UIFiles::ElementArray(w, t.partialControllerTemplates);
    UIFiles::ElementArray(w, t.constantSets);
    UIFiles::ElementArray(w, t.variableSets);
    UIFiles::RefList(w, t.timeSinceSets);
    // These sets sit in the middle of the block, so their presence moves everything after them.
    // Versions 20 to 22 share one form.
    if (t.version >= 20)
        UIFiles::RefList(w, t.timerSets);
    UIFiles::ElementArray(w, t.soundConfigs);
    UIFiles::ElementArray(w, t.rumbleConfigs);
    UIFiles::RefList(w, t.relationshipSets);
    // As with the ignored entities of a curve, a set count replaces only the stored number; every
    // category in the vector is still written.
    w.U32(t.categoryCount.value_or(static_cast<uint32_t>(t.categories.size())));
    for (const EnumValue& v : t.categories)
        EnumerationValue(w, v);
    w.U32(t.memorySize);
    w.Name(t.nodeName, 0);
    w.Name(t.sourceNodeName, 0);
    // Version 16 alone has a fixed byte before the network mode and a fixed word after it. No
    // Template field supplies them.
    if (t.version == 16)
        w.U8(0xAB);
    w.S32(t.networkMode);
    if (t.version == 16)
        w.U32(0xABCDEF01);
    // The count is of rows, and each row is written as its own reference list. An empty row still
    // counts as one.
    w.U32(t.defaultRelationshipCount.value_or(static_cast<uint32_t>(t.defaultRelationships.size())));
    for (const Refs& row : t.defaultRelationships)
        UIFiles::RefList(w, row);
    // From here on, each version adds one trailing field: 17 the state machine, 18 the default
    // primary controller, 19 the colour.
    if (t.version >= 17)
        UIFiles::Reference(w, t.stateMachine);
    if (t.version >= 18)
        EnumerationValue(w, t.defaultPrimaryController);
    if (t.version >= 19)
        w.U32(t.color);
    w.EndBlock();
}

std::vector<uint8_t> TemplateFile(const cGUID& guid, const Template& t)
{
    // The lambda holds t by reference, so it is valid only while this call runs.
    return ObjectFile(guid.m_high, guid.m_low, kTemplateTypeId, [&](ObjectFileWriter& w) { TemplateBlock(w, t); });
}

void ModelBlock(ObjectFileWriter& w)
{
    ModelFiles::DynamicModelBlock(w, ModelFiles::DynamicModel{});
}

void EntityBlock(ObjectFileWriter& w, const Entity& e)
{
    w.BeginBlock(e.version);
    w.ObjectPart(e.name);
    // Both conditions are needed. With loadTemplate set but no valid GUID there is no file to
    // name, so the plain reference is written instead.
    if (e.loadTemplate && e.entityTemplate.guid.IsValid())
        w.StoredHandle(0, e.entityTemplate.typeId, e.entityTemplate.guid.m_high, e.entityTemplate.guid.m_low, 0, "",
                       true);
    else
        UIFiles::Reference(w, e.entityTemplate);
    if (e.version <= 15)
        w.U8(0xCD);
    UIFiles::Reference(w, e.skin);
    // No count is stored, so the vector's size sets how far the later fields move. The default is
    // four bytes.
    for (uint8_t b : e.skinBytes)
        w.U8(b);
    w.U32(e.storedWord);
    // The two old words overlap: version 13 stores both, 14 only the second, and 15 neither.
    if (e.version == 13)
        w.U32(0x13131313);
    if (e.version <= 14)
        w.U32(0x14141414);
    Floats(w, e.pose, 12);
    UIFiles::ElementArray(w, e.messageHandlers);
    UIFiles::Reference(w, e.initialMachine);
    w.U32(e.initialState);
    // Up to version 15 the initial machine and state are stored twice in a row, with the same
    // values both times.
    if (e.version <= 15)
    {
        UIFiles::Reference(w, e.initialMachine);
        w.U32(e.initialState);
    }
    w.U32(e.relationshipCount.value_or(static_cast<uint32_t>(e.relationships.size())));
    for (const Refs& row : e.relationships)
        UIFiles::RefList(w, row);
    // The model's block is nested inside the entity's, so it must be written before EndBlock.
    // Without it the entity ends after the relationships.
    if (e.withModel)
        ModelBlock(w);
    w.EndBlock();
}

void AttackHelperBlock(ObjectFileWriter& w, const AttackHelper& h)
{
    w.BeginBlock(h.version);
    w.Name(h.nodeName, 0);
    w.F32(h.radius).U8(h.searchChildren);
    w.EndBlock();
}

void AttackHelperObject(ObjectFileWriter& w, const AttackHelper& h)
{
    w.TypeId(kAttackHelperTypeId);
    AttackHelperBlock(w, h);
}

namespace
{
// Written where an object's type id would go, to mark an empty slot; no block follows it.
constexpr uint32_t kNoObject = 0xFFFFFFFF;

// An empty value holder (no offset expression).
void EmptyValue(ObjectFileWriter& w)
{
    w.BeginBlock(1);
    w.TypeId(kNoObject);
    w.EndBlock();
}
} // namespace

void AttackBlock(ObjectFileWriter& w, const Attack& a)
{
    w.BeginBlock(a.version);
    w.ObjectPart(a.name);
    UIFiles::ElementArray(w, a.helpers);
    ScriptWriter::EventBlock(w, a.hitEvent);
    w.U32(a.collisionMask).U8(a.hitsSoft);
    // Versions 2 and 3 end differently, and anything below 2 stops after hitsSoft.
    if (a.version == 2)
    {
        // A byte and an enumeration entry that readers pass over.
        w.U8(0x5A);
        w.BeginBlock(5);
        // The chained calls leave this inner block open. It takes the handle and the zero word as
        // well, and the first EndBlock below closes it; the second closes the outer block.
        w.BeginBlock(2).U8(0).U8(0);
        w.StoredHandle(-1, 0, 0, 0, 0, "", false);
        w.U32(0);
        w.EndBlock();
        EmptyValue(w);
        w.EndBlock();
    }
    if (a.version >= 3)
    {
        // A valid table stores source 1 and an invalid one source 0. The reference and the entry
        // are written either way, so the layout does not depend on the source.
        const bool named = a.surfaceTable.guid.IsValid();
        w.BeginBlock(1);
        w.BeginBlock(2).U8(named ? 1 : 0).U8(0);
        UIFiles::Reference(w, a.surfaceTable);
        w.U32(a.surfaceEntry);
        w.EndBlock();
        EmptyValue(w);
        w.EndBlock();
    }
    w.EndBlock();
}

namespace
{
// Four blocks are used: the part's own, the version-5 entry, and inside that a version-2 block
// with source, position and value followed by a version-1 holder for the offset. The holder is
// written even without an offset, and then contains only kNoObject.
void RelationshipPart(ObjectFileWriter& w, uint32_t partVersion, const RelationshipEntry& e)
{
    w.BeginBlock(partVersion);
    w.BeginBlock(5);
    w.BeginBlock(2).U8(e.source).U8(e.position);
    EnumerationValue(w, e.value);
    w.EndBlock();
    w.BeginBlock(1);
    if (e.offset)
        e.offset(w);
    else
        w.TypeId(kNoObject);
    w.EndBlock();
    w.EndBlock();
    w.EndBlock();
}
} // namespace

void EntityRelationshipBlock(ObjectFileWriter& w, const EntityRelationship& r)
{
    w.BeginBlock(r.version);
    RelationshipPart(w, r.partVersion, r.entry);
    // The selector is a sibling of the relationship part, not nested in it. Its four fields match
    // those of DesiredEntityBlock.
    w.BeginBlock(2).U8(r.primary).U8(r.hop1).U8(r.hop2);
    UIFiles::Reference(w, r.entity);
    w.EndBlock();
    w.EndBlock();
}

void EntityRelationshipObject(ObjectFileWriter& w, const EntityRelationship& r)
{
    w.TypeId(kEntityRelationshipTypeId);
    EntityRelationshipBlock(w, r);
}

void EntityTemplateRelationshipBlock(ObjectFileWriter& w, const EntityTemplateRelationship& r)
{
    w.BeginBlock(r.version);
    RelationshipPart(w, r.partVersion, r.entry);
    // Here the primary source is a full 32-bit word, unlike the single byte in the entity
    // selector, and there are no hops.
    w.BeginBlock(r.selectorVersion).U32(r.primary);
    UIFiles::Reference(w, r.object);
    w.EndBlock();
    w.EndBlock();
}

void EntityTemplateRelationshipObject(ObjectFileWriter& w, const EntityTemplateRelationship& r)
{
    w.TypeId(kEntityTemplateRelationshipTypeId);
    EntityTemplateRelationshipBlock(w, r);
}

void PartialControllerBaseBlock(ObjectFileWriter& w, const PartialControllerBase& b)
{
    w.BeginBlock(b.version);
    EnumerationValue(w, b.name);
    UIFiles::Reference(w, b.stateMachine);
    w.EndBlock();
}

void IkControllerTemplateBlock(ObjectFileWriter& w, const IndexedPartialTemplate& t)
{
    w.BeginBlock(t.version);
    PartialControllerBaseBlock(w, t.base);
    // The cast keeps the bit pattern of the signed index, so the default of -1 is stored as 0xFF.
    w.U8(static_cast<uint8_t>(t.index));
    w.EndBlock();
}

void IkControllerTemplateObject(ObjectFileWriter& w, const IndexedPartialTemplate& t)
{
    w.TypeId(kIkControllerTemplateTypeId);
    IkControllerTemplateBlock(w, t);
}

void LookAtControllerTemplateBlock(ObjectFileWriter& w, const IndexedPartialTemplate& t)
{
    // Look-at and IK templates share one layout; only the type id written by the Object functions
    // tells them apart.
    IkControllerTemplateBlock(w, t);
}

void LookAtControllerTemplateObject(ObjectFileWriter& w, const IndexedPartialTemplate& t)
{
    w.TypeId(kLookAtControllerTemplateTypeId);
    LookAtControllerTemplateBlock(w, t);
}

void PartialBodyControllerTemplateBlock(ObjectFileWriter& w, const PartialBodyControllerTemplate& t)
{
    w.BeginBlock(t.version);
    PartialControllerBaseBlock(w, t.base);
    // Version 3 places an array on each side of the layer and does not store attacks. Any other
    // version stores attacks, then the layer.
    if (t.version == 3)
        UIFiles::ElementArray(w, t.oldFirst);
    else
        w.Bool(t.attacks);
    w.S16(t.layer);
    if (t.version == 3)
        UIFiles::ElementArray(w, t.oldSecond);
    w.EndBlock();
}

void PartialBodyControllerTemplateObject(ObjectFileWriter& w, const PartialBodyControllerTemplate& t)
{
    w.TypeId(kPartialBodyControllerTemplateTypeId);
    PartialBodyControllerTemplateBlock(w, t);
}

void BipedControllerTemplateBlock(ObjectFileWriter& w, const BipedControllerTemplate& t)
{
    w.BeginBlock(t.version);
    w.BeginBlock(t.creatureVersion);
    ControllerTemplateBlock(w, t.base);
    w.EndBlock();
    // The extra byte belongs to the outer block, so it must come after the creature block is
    // closed.
    if (t.version == 4)
        w.U8(t.extraByte);
    w.EndBlock();
}

void BipedControllerTemplateObject(ObjectFileWriter& w, const BipedControllerTemplate& t)
{
    w.TypeId(kBipedControllerTemplateTypeId);
    BipedControllerTemplateBlock(w, t);
}

void RigidBodyControllerTemplateBlock(ObjectFileWriter& w, const RigidBodyControllerTemplate& t)
{
    w.BeginBlock(t.version);
    ControllerTemplateBlock(w, t.base);
    w.EndBlock();
}

void RigidBodyControllerTemplateObject(ObjectFileWriter& w, const RigidBodyControllerTemplate& t)
{
    w.TypeId(kRigidBodyControllerTemplateTypeId);
    RigidBodyControllerTemplateBlock(w, t);
}

void RigidBodyControllerObject(ObjectFileWriter& w, const ControllerInstance& c)
{
    w.TypeId(kRigidBodyControllerTypeId);
    ControllerInstanceBlock(w, c);
}

// Ground and air templates share this layout of three wrapper blocks around the base template's
// block, and differ only in their type ids.
void VehicleControllerTemplateBlock(ObjectFileWriter& w, const VehicleControllerTemplate& t)
{
    w.BeginBlock(t.version);
    w.BeginBlock(t.vehicleVersion);
    w.BeginBlock(t.creatureVersion);
    ControllerTemplateBlock(w, t.base);
    w.EndBlock();
    w.EndBlock();
    w.EndBlock();
}

void GroundVehicleControllerTemplateObject(ObjectFileWriter& w, const VehicleControllerTemplate& t)
{
    w.TypeId(kGroundVehicleControllerTemplateTypeId);
    VehicleControllerTemplateBlock(w, t);
}

void AirVehicleControllerTemplateObject(ObjectFileWriter& w, const VehicleControllerTemplate& t)
{
    w.TypeId(kAirVehicleControllerTemplateTypeId);
    VehicleControllerTemplateBlock(w, t);
}

// Reuses the biped layout for the inner levels, so vehicle.version becomes the version of the
// vehicle block and kindVersion that of the block around it. With the creature and controller
// blocks, that makes four levels.
void VehicleControllerBlock(ObjectFileWriter& w, const VehicleControllerInstance& c)
{
    w.BeginBlock(c.kindVersion);
    BipedControllerBlock(w, c.vehicle);
    w.EndBlock();
}

void GroundVehicleControllerObject(ObjectFileWriter& w, const VehicleControllerInstance& c)
{
    w.TypeId(kGroundVehicleControllerTypeId);
    VehicleControllerBlock(w, c);
}

void AirVehicleControllerObject(ObjectFileWriter& w, const VehicleControllerInstance& c)
{
    w.TypeId(kAirVehicleControllerTypeId);
    VehicleControllerBlock(w, c);
}
} // namespace EntityFiles

