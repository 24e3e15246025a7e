#pragma once
// Model-template files shared by the template tests and the seeds of the
// model fuzz target: a template of any version that stores something in
// every field its version has.
#include "tools/objectfile/AnimationFiles.h"
#include "tools/objectfile/ControllerFiles.h"
#include "tools/objectfile/ModelFiles.h"

namespace DynamicModelTemplateFiles
{
constexpr uint32_t kMeshHigh = 0x3E5;
constexpr uint32_t kConfigHigh = 0xB1E;
constexpr uint32_t kSkinTypeId = 0x45;
constexpr uint32_t kKeyframedTemplateTypeId = 0x239;

inline AnimationFiles::Reference MeshReference(uint32_t low)
{
    return {ModelFiles::kDynamicMeshTypeId, kMeshHigh, low};
}

// A keyframed controller template whose collision mask is mask.
inline ModelFiles::Stored KeyframedTemplate(uint32_t mask)
{
    ControllerFiles::TemplateBase base;
    base.collisionMask = mask;
    base.configs = {ControllerFiles::KeyframedConfigElement("body")};
    return {kKeyframedTemplateTypeId,
            [base](ObjectFileWriter& w) { ControllerFiles::KeyframedTemplateBlock(w, base); }};
}

// An IK template's block (version 5, the defaults).
inline ModelFiles::Stored IkTemplate()
{
    return ModelFiles::IkTemplateObject(ModelFiles::IkTemplate());
}

// Named "soldier", mesh (kMeshHigh, 1), two skins that load nothing, values
// 11, 22 and 33, two extra layers, one look-at template (heading speed 90),
// a stored name list, one keyframed controller template, a keyframed main
// template with mask 0x55, no decals, no extra cull flag, impulse limit 40,
// one IK template, the blend-node configuration (kConfigHigh, 1) and ambient
// updates: each as far as the version stores it.
inline ModelFiles::DynamicModelTemplate RichTemplate(uint32_t version)
{
    ModelFiles::DynamicModelTemplate t;
    t.version = version;
    t.base.name = "soldier";
    t.base.version = 2;
    t.mesh = MeshReference(1);
    t.skins = {{kSkinTypeId, 0x5C1, 1}, {kSkinTypeId, 0x5C1, 2}};
    t.oldValueA = 11.0f;
    t.extraAnimationLayers = 2;
    ModelFiles::LookAtTemplate look;
    look.maxSpeeds = {90, 0, 0};
    look.minAngles = {-45, -10, 0};
    look.maxAngles = {45, 10, 0};
    t.lookAtTemplates = {ModelFiles::LookAtTemplateObject(look)};
    t.oldNames = {"oldname"};
    t.storedValue = 22.0f;
    t.physicsControllerTemplates = {KeyframedTemplate(0x3)};
    t.oldValueB = 33.0f;
    t.mainControllerTemplate = KeyframedTemplate(0x55);
    t.noDecals = true;
    t.extraCullFlag = false;
    t.maxContactImpulse = 40.0f;
    t.ikTemplates = {IkTemplate()};
    t.blendNodeConfigs = {AnimationFiles::BlendNodeConfigReference(kConfigHigh, 1)};
    t.updateAmbient = true;
    return t;
}
} // namespace DynamicModelTemplateFiles
