#include "tools/objectfile/ControllerFiles.h"

namespace ControllerFiles
{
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
        if (c.write)
            c.write(w);
    }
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
} // namespace ControllerFiles
