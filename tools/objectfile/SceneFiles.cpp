#include "tools/objectfile/SceneFiles.h"

namespace SceneFiles
{
void GeomBlock(ObjectFileWriter& w, uint32_t version)
{
    w.BeginBlock(version).EndBlock();
}

void StaticGeomBlock(ObjectFileWriter& w, uint32_t version, uint32_t geomVersion)
{
    w.BeginBlock(version);
    GeomBlock(w, geomVersion);
    w.EndBlock();
}

void DynamicGeomBlock(ObjectFileWriter& w, uint32_t version, uint32_t geomVersion)
{
    // The same nesting as a static geom's: the class's block around the
    // geom block.
    StaticGeomBlock(w, version, geomVersion);
}

void DynamicGeomTemplateBlock(ObjectFileWriter& w, const DynamicGeomTemplate& t)
{
    w.BeginBlock(t.version);
    w.BeginBlock(t.geomTemplateVersion).ObjectPart(t.name, t.objectFlags).EndBlock();
    if (t.version == 2)
        w.U32(t.unusedWord);
    w.EndBlock();
}
void LightBlock(ObjectFileWriter& w, const Light& l)
{
    w.BeginBlock(l.version);
    DynamicGeomBlock(w);
    if (l.version >= 2)
    {
        for (float f : l.frame)
            w.F32(f);
    }
    w.EndBlock();
}

void LightTypeTemplateBlock(ObjectFileWriter& w, const LightTypeTemplate& t)
{
    w.BeginBlock(t.version);
    DynamicGeomTemplateBlock(w, t.base);
    if (t.version >= 22)
        w.U32(static_cast<uint32_t>(t.word));
    w.EndBlock();
}

namespace
{
void LightSettingsRun(ObjectFileWriter& w, const LightSettings& s)
{
    w.U32(s.color);
    for (float f : s.words)
        w.F32(f);
    w.Bool(s.noSpecular);
    AnimationFiles::ReferenceField(w, s.texture);
    AnimationFiles::ReferenceField(w, s.intensityGraph);
    AnimationFiles::ReferenceField(w, s.colorGraph);
    w.Bool(s.randomStart).F32(s.projectionX).F32(s.projectionY);
}
} // namespace

void LightTemplateBlock(ObjectFileWriter& w, const LightTemplate& t)
{
    w.BeginBlock(t.version);
    DynamicGeomTemplateBlock(w, t.base);
    AnimationFiles::ReferenceField(w, t.kind);
    w.U32(static_cast<uint32_t>(t.lightMode)).U32(static_cast<uint32_t>(t.materialLayer));
    LightSettingsRun(w, t.settings);
    w.EndBlock();
}

void LightInstanceBlock(ObjectFileWriter& w, const LightInstance& l)
{
    w.BeginBlock(l.version);
    w.ObjectPart(l.name);
    AnimationFiles::ReferenceField(w, l.kind);
    w.U32(static_cast<uint32_t>(l.lightMode)).U32(l.lightOpMask).Bool(l.startsActive).Bool(l.scriptControlled);
    w.U32(static_cast<uint32_t>(l.materialLayer));
    LightSettingsRun(w, l.settings);
    w.TypeId(l.lightTypeId);
    if (l.light)
        l.light(w);
    w.EndBlock();
}
} // namespace SceneFiles
