#pragma once
// Writers of the stored parts of physics controllers, their templates and
// their per-collider configs, as they sit inside the objects that own them.
#include "tools/objectfile/ObjectFileWriter.h"
#include "tools/objectfile/SceneFiles.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ControllerFiles
{
constexpr uint32_t kKeyframedControllerTypeId = 0x23A;
constexpr uint32_t kKeyframedTemplateTypeId = 0x239;
constexpr uint32_t kKeyframedConfigTypeId = 0x265;
constexpr uint32_t kSimulatedControllerTypeId = 0x233;
constexpr uint32_t kSimulatedTemplateTypeId = 0x231;
constexpr uint32_t kSimulatedConfigTypeId = 0x23F;

// One element of a template's owning config array: its type id, then what
// write puts after it (the config's own blocks; nothing for no config).
struct Config
{
    uint32_t typeId = kKeyframedConfigTypeId;
    std::function<void(ObjectFileWriter&)> write;
};
// A keyframed config naming the collider.
Config KeyframedConfigElement(const std::string& collider);

struct TemplateBase
{
    uint32_t version = 7;
    std::vector<Config> configs;
    // The ignored words of versions 3 to 5 (the first), 4 and 5 (the second).
    uint32_t ignored[2] = {0xDEAD0001, 0xDEAD0002};
    uint32_t collisionMask = 1;
    uint32_t ignoreMask = 0;
};
// The template base block, versions 3 to 7 (other versions write the
// version-7 fields).
void TemplateBaseBlock(ObjectFileWriter& w, const TemplateBase& t);
// The config base block: the collider name.
void ConfigBaseBlock(ObjectFileWriter& w, const std::string& collider, uint32_t version = 1);
// The controller base block (no fields).
void ControllerBaseBlock(ObjectFileWriter& w, uint32_t version = 1);

// The keyframed kinds: an outer block of their own around the base block.
void KeyframedControllerBlock(ObjectFileWriter& w, uint32_t version = 1, uint32_t baseVersion = 1);
void KeyframedConfigBlock(ObjectFileWriter& w, const std::string& collider, uint32_t version = 1,
                          uint32_t baseVersion = 1);
void KeyframedTemplateBlock(ObjectFileWriter& w, const TemplateBase& t, uint32_t version = 1);

// The simulated kinds.
struct SimulatedConfig
{
    std::string collider;
    // 9, or 1 to 8 for an outer block of that version around an inner block
    // of innerVersion.
    uint32_t version = 9;
    uint32_t innerVersion = 8;
    uint32_t flags = 0;
    // Inner versions up to 6.
    uint32_t collisionMask = 1;
    // Inner versions 2 to 5: the two flag bytes and the three ignored ones.
    uint8_t flagBytes[2] = {0, 0};
    uint8_t ignoredBytes[3] = {0x11, 0x22, 0x33};
};
void SimulatedConfigBlock(ObjectFileWriter& w, const SimulatedConfig& c);
Config SimulatedConfigElement(const SimulatedConfig& c);
// Version 7 holds the base block and the gravity scale; versions 2 to 6 an
// inner block of innerVersion holding the same.
void SimulatedTemplateBlock(ObjectFileWriter& w, const TemplateBase& t, float gravityScale, uint32_t version = 7,
                            uint32_t innerVersion = 6);
void SimulatedControllerBlock(ObjectFileWriter& w, uint32_t version = 1, uint32_t baseVersion = 1);

// Movable fluids.
constexpr uint32_t kDynamicFluidTemplateTypeId = 0x258;
constexpr uint32_t kDynamicFluidTypeId = 0x259;
struct DynamicFluidTemplate
{
    uint32_t version = 1;
    SceneFiles::DynamicGeomTemplate base;
    float size[3] = {4.0f, 4.0f, 3.0f};
    float density = 1.0f;
    float drag = 0.0f;
};
// The template's block: the dynamic-geom template block, the size, density
// and drag.
void DynamicFluidTemplateBlock(ObjectFileWriter& w, const DynamicFluidTemplate& t);
// The fluid's block: the dynamic-geom block and nothing of its own.
void DynamicFluidBlock(ObjectFileWriter& w, uint32_t version = 1, uint32_t dynamicGeomVersion = 1);

// The biped kinds.
constexpr uint32_t kBipedControllerTypeId = 0x1363F5B0;
constexpr uint32_t kBipedTemplateTypeId = 0xA16918A3;
constexpr uint32_t kBipedConfigTypeId = 0xAE393073;

struct BipedConfig
{
    // Versions 1 to 6; the fields of later versions are not written.
    uint32_t version = 6;
    SimulatedConfig simulated;
    float defaultFriction = 0.1f;
    float maxSlope = 45.0f;
    uint32_t bipedFlags = 0;
    float wallTurnRate = 360.0f;
    float wallReleaseTime = 0.25f;
    float probeDepth = 0.0f;
    float clampDepth = 0.0f;
    float castRadius = 0.0f;
    float accelerationFactor = 20.0f;
    float decelerationFactor = 20.0f;
    float verticalAcceleration = 20.0f;
    float unembedFactor = 0.2f;
    float wallTurnFraction = 0.2f;
};
void BipedConfigBlock(ObjectFileWriter& w, const BipedConfig& c);
Config BipedConfigElement(const BipedConfig& c);
// Versions 1 and 2 around the simulated template's block; version 2 adds
// the wall-walk mask.
void BipedTemplateBlock(ObjectFileWriter& w, const TemplateBase& t, float gravityScale, uint32_t wallWalkMask,
                        uint32_t version = 2);
void BipedControllerBlock(ObjectFileWriter& w, uint32_t version = 1);

// The vehicle level shared by the ground and air kinds: one block of its
// own (version 1) around the simulated block.
constexpr uint32_t kVehicleControllerTypeId = 0x96DE8065;
constexpr uint32_t kVehicleTemplateTypeId = 0xE5E5C99E;
constexpr uint32_t kVehicleConfigTypeId = 0xC08516E8;
void VehicleConfigBlock(ObjectFileWriter& w, const SimulatedConfig& c, uint32_t version = 1);
void VehicleTemplateBlock(ObjectFileWriter& w, const TemplateBase& t, float gravityScale, uint32_t version = 1);
void VehicleControllerBlock(ObjectFileWriter& w, uint32_t version = 1);

// The air kinds.
constexpr uint32_t kAirControllerTypeId = 0x6312899F;
constexpr uint32_t kAirTemplateTypeId = 0xDC44A7E2;
constexpr uint32_t kAirConfigTypeId = 0x091C0C84;

struct AirConfig
{
    // Versions 1 to 6; each writes the fields its version holds.
    uint32_t version = 6;
    uint32_t vehicleVersion = 1;
    SimulatedConfig simulated;
    std::string bodyName;
    // Versions 1 and 2: the old accelerations, and the words they carry
    // that are dropped (two after the deceleration, two at the end).
    float acceleration = 20.0f;
    float deceleration = 40.0f;
    float angularAcceleration = 180.0f;
    float angularDeceleration = 360.0f;
    float droppedWords[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    // From version 2.
    float maxSpeed = 20.0f;
    // From version 3.
    float maxTurnRate = 180.0f;
    float accelTime = 1.0f;
    float decelTime = 0.5f;
    float turnAccelTime = 1.0f;
    float turnDecelTime = 0.5f;
    // Versions 4 and 5.
    uint8_t droppedByte = 0x5A;
    // From version 5.
    uint8_t alignVelocity = 0;
};
void AirConfigBlock(ObjectFileWriter& w, const AirConfig& c);
Config AirConfigElement(const AirConfig& c);
// The air block around the vehicle block around the simulated template's.
void AirTemplateBlock(ObjectFileWriter& w, const TemplateBase& t, float gravityScale, uint32_t version = 1,
                      uint32_t vehicleVersion = 1);
void AirControllerBlock(ObjectFileWriter& w, uint32_t version = 1, uint32_t vehicleVersion = 1);
// The ground vehicle kinds.
constexpr uint32_t kGroundVehicleControllerTypeId = 0x89AB18DC;
constexpr uint32_t kGroundVehicleTemplateTypeId = 0x2F72462E;
constexpr uint32_t kGroundVehicleConfigTypeId = 0x5A2E6B68;
constexpr uint32_t kGroundVehicleSupportConfigTypeId = 0x2DFEEA92;

struct GroundVehicleSupportConfig
{
    // Versions 2 to 4 (any other version writes the version-4 fields).
    uint32_t version = 4;
    float upTravel = 0.5f;
    float downTravel = 0.5f;
    // Versions 2 and 3 only.
    float restLoad = 300.0f;
    float damping = 0.7f;
    float minSteer = -25.0f;
    float maxSteer = 25.0f;
    uint32_t reservedWord = 0;
    uint32_t flags = 0;
    std::string attachNode;
    std::string wheelNode;
    float radius = 0.25f;
    // From version 3.
    float brakeStrength = 1.0f;
    // From version 4.
    float extendedLoad = 0.0f;
    float compressedLoad = 600.0f;
};
void GroundVehicleSupportConfigBlock(ObjectFileWriter& w, const GroundVehicleSupportConfig& c);

struct GroundVehicleConfig
{
    // Versions 1 to 6 around the vehicle config block of vehicleVersion
    // (holding the simulated config block); later fields are not written for
    // earlier versions.
    uint32_t version = 6;
    uint32_t vehicleVersion = 1;
    SimulatedConfig simulated;
    std::vector<GroundVehicleSupportConfig> supports;
    float maxSpeed = 40.0f;
    float sphereContactOffset = 0.1f;
    // Versions 1 to 3: two vectors, then one value (and, in 2 and 3, a
    // second one) that nothing reads.
    float oldVectors[6] = {1, 2, 3, 4, 5, 6};
    float oldValues[2] = {7, 8};
    float maxSteerRate = 360.0f;
    float steerDamping = 0.1f;
    float steerFadeStartSpeed = 20.0f;
    float steerFadeEndSpeed = 50.0f;
    float highSpeedSteerFactor = 0.5f;
    float forwardGrip = 1.0f;
    float lateralGrip = 1.0f;
    float driveRowScale[3] = {1, 1, 1};
    float lateralRowScale[3] = {1, 1, 1};
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    std::string bodyName;
    float driveForceFactor = 1.0f;
    // From version 2.
    float reservedFactor = 0.0f;
    // From version 3.
    float hprMaxRate[3] = {120, 120, 120};
    float hprAccelTime[3] = {0.5f, 0.5f, 0.5f};
    float hprDecelTime[3] = {0.5f, 0.5f, 0.5f};
    // From version 5.
    float brakeGrip = 1.0f;
    // From version 6: the tyre surface table (no reference when typeId is
    // 0) and the entry's sub-handle.
    uint32_t tyreTableTypeId = 0;
    uint32_t tyreTableHigh = 0;
    uint32_t tyreTableLow = 0;
    uint32_t tyreSurfaceSub = 0;
};
void GroundVehicleConfigBlock(ObjectFileWriter& w, const GroundVehicleConfig& c);
Config GroundVehicleConfigElement(const GroundVehicleConfig& c);
// Version 1 around a vehicle template block of vehicleVersion around the
// simulated template's block.
void GroundVehicleTemplateBlock(ObjectFileWriter& w, const TemplateBase& t, float gravityScale, uint32_t version = 1,
                                uint32_t vehicleVersion = 1);
// Version 1 around a vehicle controller block of vehicleVersion around the
// simulated controller's block.
void GroundVehicleControllerBlock(ObjectFileWriter& w, uint32_t version = 1, uint32_t vehicleVersion = 1);
} // namespace ControllerFiles
