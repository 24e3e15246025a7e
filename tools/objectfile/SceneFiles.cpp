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
} // namespace SceneFiles
