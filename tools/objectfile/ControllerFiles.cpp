/*
 * Writes controller, template and config data as nested versioned blocks. A derived kind puts its
 * parent level's block before its own fields: a ground vehicle config holds a vehicle config,
 * which holds a simulated config, which ends in the base block with the collider name. Version
 * numbers select the fields and are not checked here. The Element functions pair a type ID with a
 * callback, and TemplateBaseBlock runs those callbacks while writing its config array, so configs
 * end up inside the template that owns them.
 */
#include "tools/objectfile/ControllerFiles.h"

namespace ControllerFiles
{
// The name is captured by value because the callback runs later, when the template is written, and
// the caller's string may be gone by then.
Config KeyframedConfigElement(const std::string& collider)
{
    return {kKeyframedConfigTypeId, [collider](ObjectFileWriter& w) { KeyframedConfigBlock(w, collider); }};
}

void TemplateBaseBlock(ObjectFileWriter& w, const TemplateBase& t)
{
    w.BeginBlock(t.version);
    w.U32(static_cast<uint32_t>(t.configs.size()));
    for (const Config& c : t.configs)
    {
        w.TypeId(c.typeId);
        // An element without a callback stores its type ID alone but still counts in the array
        // size above.
        if (c.write)
            c.write(w);
    }
    // The tail differs by version: 3 has the first ignored word, 4 has both, 5 has both and then
    // the collision mask, 6 has the collision mask alone, and 7 has the collision mask and the
    // ignore mask.
    if (t.version >= 3 && t.version <= 5)
        w.U32(t.ignored[0]);
    if (t.version == 4 || t.version == 5)
        w.U32(t.ignored[1]);
    if (t.version >= 5)
        w.U32(t.collisionMask);
    if (t.version >= 7)
        w.U32(t.ignoreMask);
    w.EndBlock();
}

void ConfigBaseBlock(ObjectFileWriter& w, const std::string& collider, uint32_t version)
{
    w.BeginBlock(version).Name(collider, 0).EndBlock();
}

void ControllerBaseBlock(ObjectFileWriter& w, uint32_t version)
{
    w.BeginBlock(version).EndBlock();
}

void KeyframedControllerBlock(ObjectFileWriter& w, uint32_t version, uint32_t baseVersion)
{
    w.BeginBlock(version);
    ControllerBaseBlock(w, baseVersion);
    w.EndBlock();
}

void KeyframedConfigBlock(ObjectFileWriter& w, const std::string& collider, uint32_t version, uint32_t baseVersion)
{
    w.BeginBlock(version);
    ConfigBaseBlock(w, collider, baseVersion);
    w.EndBlock();
}

void KeyframedTemplateBlock(ObjectFileWriter& w, const TemplateBase& t, uint32_t version)
{
    w.BeginBlock(version);
    TemplateBaseBlock(w, t);
    w.EndBlock();
}

// Version 9 is flat. For any other version the outer block is only a shell, and innerVersion
// decides which fields appear inside it.
void SimulatedConfigBlock(ObjectFileWriter& w, const SimulatedConfig& c)
{
    w.BeginBlock(c.version);
    if (c.version == 9)
    {
        ConfigBaseBlock(w, c.collider);
        w.U32(c.flags);
        w.EndBlock();
        return;
    }
    const uint32_t v = c.innerVersion;
    w.BeginBlock(v);
    ConfigBaseBlock(w, c.collider);
    if (v >= 8)
        w.U32(c.flags);
    else
    {
        // Inner versions below 4 hold five floats here and versions 4 to 7 hold eight. They are
        // filler, counting up from 100, and not taken from the config.
        const int floats = v >= 4 ? 8 : 5;
        for (int i = 0; i < floats; ++i)
            w.F32(100.0f + static_cast<float>(i));
        // The two tests overlap only at 6, which writes mask and flags as full words. Version 7
        // has the flags but no mask, and versions up to 5 have the mask followed by single bytes.
        if (v <= 6)
            w.U32(c.collisionMask);
        if (v >= 6)
            w.U32(c.flags);
        else
        {
            // These tests follow byte order, not version order: version 5 puts its extra byte
            // between the two that version 4 has. So version 3 writes three bytes, version 4 four
            // and version 5 five, while version 1 writes none.
            if (v >= 2)
                w.U8(c.flagBytes[0]).U8(c.flagBytes[1]);
            if (v >= 3)
                w.U8(c.ignoredBytes[0]);
            if (v >= 5)
                w.U8(c.ignoredBytes[1]);
            if (v >= 4)
                w.U8(c.ignoredBytes[2]);
        }
    }
    w.EndBlock();
    w.EndBlock();
}

// The callback keeps its own copy of the config, so later changes to c do not reach the stored
// element.
Config SimulatedConfigElement(const SimulatedConfig& c)
{
    return {kSimulatedConfigTypeId, [c](ObjectFileWriter& w) { SimulatedConfigBlock(w, c); }};
}

void SimulatedTemplateBlock(ObjectFileWriter& w, const TemplateBase& t, float gravityScale, uint32_t version,
                            uint32_t innerVersion)
{
    w.BeginBlock(version);
    // Both layouts carry the same two items; innerVersion is used only when version is not 7. The
    // base block's version comes from t.version and is independent of both.
    if (version == 7)
    {
        TemplateBaseBlock(w, t);
        w.F32(gravityScale);
    }
    else
    {
        w.BeginBlock(innerVersion);
        TemplateBaseBlock(w, t);
        w.F32(gravityScale);
        w.EndBlock();
    }
    w.EndBlock();
}

void SimulatedControllerBlock(ObjectFileWriter& w, uint32_t version, uint32_t baseVersion)
{
    w.BeginBlock(version);
    ControllerBaseBlock(w, baseVersion);
    w.EndBlock();
}

void DynamicFluidTemplateBlock(ObjectFileWriter& w, const DynamicFluidTemplate& t)
{
    w.BeginBlock(t.version);
    SceneFiles::DynamicGeomTemplateBlock(w, t.base);
    for (float f : t.size)
        w.F32(f);
    w.F32(t.density);
    w.F32(t.drag);
    w.EndBlock();
}

// Only the nested dynamic-geom block carries content; version and dynamicGeomVersion number the
// two levels separately.
void DynamicFluidBlock(ObjectFileWriter& w, uint32_t version, uint32_t dynamicGeomVersion)
{
    w.BeginBlock(version);
    SceneFiles::DynamicGeomBlock(w, dynamicGeomVersion);
    w.EndBlock();
}

// Fields are only ever appended as the version rises, so each test adds to the ones before it.
// Version 1 is just the simulated block, version 3 adds 1 + 7 values after it, and version 6 has
// 13. The nested block follows c.simulated.version, not c.version.
void BipedConfigBlock(ObjectFileWriter& w, const BipedConfig& c)
{
    w.BeginBlock(c.version);
    SimulatedConfigBlock(w, c.simulated);
    if (c.version >= 2)
        w.F32(c.defaultFriction);
    if (c.version >= 3)
        w.F32(c.maxSlope)
            .U32(c.bipedFlags)
            .F32(c.wallTurnRate)
            .F32(c.wallReleaseTime)
            .F32(c.probeDepth)
            .F32(c.clampDepth)
            .F32(c.castRadius);
    if (c.version >= 4)
        w.F32(c.accelerationFactor).F32(c.decelerationFactor).F32(c.verticalAcceleration);
    if (c.version >= 5)
        w.F32(c.unembedFactor);
    if (c.version >= 6)
        w.F32(c.wallTurnFraction);
    w.EndBlock();
}

Config BipedConfigElement(const BipedConfig& c)
{
    return {kBipedConfigTypeId, [c](ObjectFileWriter& w) { BipedConfigBlock(w, c); }};
}

// The version applies to the outer block alone; the simulated template inside is written with its
// default version. At version 1 the wallWalkMask argument is ignored.
void BipedTemplateBlock(ObjectFileWriter& w, const TemplateBase& t, float gravityScale, uint32_t wallWalkMask,
                        uint32_t version)
{
    w.BeginBlock(version);
    SimulatedTemplateBlock(w, t, gravityScale);
    if (version >= 2)
        w.U32(wallWalkMask);
    w.EndBlock();
}

// The nested simulated and base controller blocks keep their default versions, whatever version is
// passed here.
void BipedControllerBlock(ObjectFileWriter& w, uint32_t version)
{
    w.BeginBlock(version);
    SimulatedControllerBlock(w);
    w.EndBlock();
}

void VehicleConfigBlock(ObjectFileWriter& w, const SimulatedConfig& c, uint32_t version)
{
    w.BeginBlock(version);
    SimulatedConfigBlock(w, c);
    w.EndBlock();
}

// Three levels deep: this block, the simulated template with the gravity scale, and the base block
// with the config array.
void VehicleTemplateBlock(ObjectFileWriter& w, const TemplateBase& t, float gravityScale, uint32_t version)
{
    w.BeginBlock(version);
    SimulatedTemplateBlock(w, t, gravityScale);
    w.EndBlock();
}

void VehicleControllerBlock(ObjectFileWriter& w, uint32_t version)
{
    w.BeginBlock(version);
    SimulatedControllerBlock(w);
    w.EndBlock();
}

void AirConfigBlock(ObjectFileWriter& w, const AirConfig& c)
{
    w.BeginBlock(c.version);
    VehicleConfigBlock(w, c.simulated, c.vehicleVersion);
    w.Name(c.bodyName, 0);
    // The old layout interleaves used and dropped values: two accelerations, two dropped words,
    // two angular accelerations, two dropped words. The order has to stay, since values are told
    // apart by position only.
    if (c.version <= 2)
    {
        w.F32(c.acceleration).F32(c.deceleration).F32(c.droppedWords[0]).F32(c.droppedWords[1]);
        w.F32(c.angularAcceleration).F32(c.angularDeceleration).F32(c.droppedWords[2]).F32(c.droppedWords[3]);
    }
    // Version 2 is the one version that holds both the old accelerations and the maximum speed;
    // from 3 on the rates and times below take the place of the accelerations.
    if (c.version >= 2)
        w.F32(c.maxSpeed);
    if (c.version >= 3)
        w.F32(c.maxTurnRate).F32(c.accelTime).F32(c.decelTime).F32(c.turnAccelTime).F32(c.turnDecelTime);
    // Version 4 ends with the dropped byte, version 5 has it ahead of alignVelocity, and version 6
    // has alignVelocity alone.
    if (c.version == 4 || c.version == 5)
        w.U8(c.droppedByte);
    if (c.version >= 5)
        w.U8(c.alignVelocity);
    w.EndBlock();
}

Config AirConfigElement(const AirConfig& c)
{
    return {kAirConfigTypeId, [c](ObjectFileWriter& w) { AirConfigBlock(w, c); }};
}

void AirTemplateBlock(ObjectFileWriter& w, const TemplateBase& t, float gravityScale, uint32_t version,
                      uint32_t vehicleVersion)
{
    w.BeginBlock(version);
    VehicleTemplateBlock(w, t, gravityScale, vehicleVersion);
    w.EndBlock();
}

void AirControllerBlock(ObjectFileWriter& w, uint32_t version, uint32_t vehicleVersion)
{
    w.BeginBlock(version);
    VehicleControllerBlock(w, vehicleVersion);
    w.EndBlock();
}

void GroundVehicleSupportConfigBlock(ObjectFileWriter& w, const GroundVehicleSupportConfig& c)
{
    w.BeginBlock(c.version);
    // Selects the layout with one rest load near the front; otherwise a pair of loads closes the
    // block. brakeStrength is tested separately because version 3 has it as well as the rest load,
    // while version 2 does not.
    const bool old = c.version == 2 || c.version == 3;
    w.F32(c.upTravel).F32(c.downTravel);
    if (old)
        w.F32(c.restLoad);
    w.F32(c.damping).F32(c.minSteer).F32(c.maxSteer).U32(c.reservedWord).U32(c.flags);
    w.Name(c.attachNode, 0).Name(c.wheelNode, 0).F32(c.radius);
    if (c.version != 2)
        w.F32(c.brakeStrength);
    if (!old)
        w.F32(c.extendedLoad).F32(c.compressedLoad);
    w.EndBlock();
}

void GroundVehicleConfigBlock(ObjectFileWriter& w, const GroundVehicleConfig& c)
{
    const uint32_t v = c.version;
    w.BeginBlock(v);
    VehicleConfigBlock(w, c.simulated, c.vehicleVersion);
    // The count comes first, then each support as a type ID followed by its own block. Supports
    // carry their own versions, so one array may mix them.
    w.U32(static_cast<uint32_t>(c.supports.size()));
    for (const GroundVehicleSupportConfig& s : c.supports)
    {
        w.TypeId(kGroundVehicleSupportConfigTypeId);
        GroundVehicleSupportConfigBlock(w, s);
    }
    w.F32(c.maxSpeed).F32(c.sphereContactOffset);
    // Versions 1 to 3 have six extra floats in the middle of the block, so everything after them
    // sits further on than in version 4 and later.
    if (v <= 3)
        for (float f : c.oldVectors)
            w.F32(f);
    w.F32(c.maxSteerRate).F32(c.steerDamping).F32(c.steerFadeStartSpeed).F32(c.steerFadeEndSpeed);
    w.F32(c.highSpeedSteerFactor).F32(c.forwardGrip).F32(c.lateralGrip);
    w.Vec3(c.driveRowScale[0], c.driveRowScale[1], c.driveRowScale[2]);
    w.Vec3(c.lateralRowScale[0], c.lateralRowScale[1], c.lateralRowScale[2]);
    w.F32(c.linearDamping).F32(c.angularDamping).Name(c.bodyName, 0).F32(c.driveForceFactor);
    // Version 1 writes the first old value only, versions 2 and 3 write both and then
    // reservedFactor, and from 4 on reservedFactor directly follows driveForceFactor.
    if (v <= 3)
        w.F32(c.oldValues[0]);
    if (v == 2 || v == 3)
        w.F32(c.oldValues[1]);
    if (v >= 2)
        w.F32(c.reservedFactor);
    if (v >= 3)
    {
        w.Vec3(c.hprMaxRate[0], c.hprMaxRate[1], c.hprMaxRate[2]);
        w.Vec3(c.hprAccelTime[0], c.hprAccelTime[1], c.hprAccelTime[2]);
        w.Vec3(c.hprDecelTime[0], c.hprDecelTime[1], c.hprDecelTime[2]);
    }
    if (v >= 5)
        w.F32(c.brakeGrip);
    if (v >= 6)
    {
        // A zero type ID selects the form for no reference, marked by -1 as the first argument;
        // the high and low words are then ignored. The sub-handle after it is written in both
        // cases, so the block keeps that field even without a table.
        if (c.tyreTableTypeId)
            w.StoredHandle(0, c.tyreTableTypeId, c.tyreTableHigh, c.tyreTableLow, 0, "", false);
        else
            w.StoredHandle(-1, 0, 0, 0, 0, "", false);
        w.U32(c.tyreSurfaceSub);
    }
    w.EndBlock();
}

// The copy held by the callback includes the supports vector, so the element can outlive the
// config it was made from.
Config GroundVehicleConfigElement(const GroundVehicleConfig& c)
{
    return {kGroundVehicleConfigTypeId, [c](ObjectFileWriter& w) { GroundVehicleConfigBlock(w, c); }};
}

// Only the two outer levels take a version here; the simulated template below them uses its
// default, and the base block uses t.version.
void GroundVehicleTemplateBlock(ObjectFileWriter& w, const TemplateBase& t, float gravityScale, uint32_t version,
                                uint32_t vehicleVersion)
{
    w.BeginBlock(version);
    VehicleTemplateBlock(w, t, gravityScale, vehicleVersion);
    w.EndBlock();
}

void GroundVehicleControllerBlock(ObjectFileWriter& w, uint32_t version, uint32_t vehicleVersion)
{
    w.BeginBlock(version);
    VehicleControllerBlock(w, vehicleVersion);
    w.EndBlock();
}
} // namespace ControllerFiles
