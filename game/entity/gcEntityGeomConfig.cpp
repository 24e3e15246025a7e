/*
 * Loads, copies and names the settings of one piece of geometry attached to an entity, and walks
 * its reference to the geometry template. Read collects the stored values in locals and assigns
 * the members once they have all arrived, which is what keeps a failed read from leaving a
 * half-filled config. Node names are lower-cased on that path, while AssignCopy takes them as they
 * are.
 */
#include "game/entity/gcEntityGeomConfig.h"

#include "core/cReadBlock.h"
#include "core/cObject.h"
#include "core/cStr.h"
#include "engine/geom/eGeomTemplate.h"

C_REFLECTED_TYPE(gcEntityGeomConfig, "Generic SubGeom", 0xA0, &gcEntityGeomConfig::New, nullptr, nullptr, 0)

void gcEntityGeomConfig::LowerCaseNodeName(cName& name)
{
    // The zeroed buffer supplies the terminator after the copied characters, which needs
    // kFieldSize to be larger than kMaxLength.
    char text[cName::kFieldSize] = {};
    const char* stored = name.Get();
    for (int i = 0; i < cName::kMaxLength && stored[i]; ++i)
    {
        const char c = stored[i];
        text[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    name.SetText(text);
    // The checksum has to follow the new spelling: "Head" and "head" would otherwise keep
    // different ones.
    name.PadAndBuildCRC();
}

void gcEntityGeomConfig::AssignCopy(const cBase* source)
{
    // Null, the config itself and unrelated types are ignored. A derived kind passes the test, but
    // just the generic fields are copied from it.
    if (!source || source == this || !source->IsA(gcEntityGeomConfig::Type()))
        return;
    const gcEntityGeomConfig* other = static_cast<const gcEntityGeomConfig*>(source);
    m_geomTemplate = other->m_geomTemplate;
    m_nodeName = other->m_nodeName;
    m_attachTime = other->m_attachTime;
    m_offset = other->m_offset;
    for (int i = 0; i < 3; ++i)
        m_rotation[i] = other->m_rotation[i];
    m_scale = other->m_scale;
    m_bHasController = other->m_bHasController;
}

void gcEntityGeomConfig::FormatName(char* out, const char* name, bool controllable)
{
    // cStrCat appends, so the buffer must hold an empty string first.
    out[0] = '\0';
    cStrCat(out, name, kNameCapacity);
    if (controllable)
        cStrCat(out, " [Controllable]", kNameCapacity);
}

void gcEntityGeomConfig::GetName(char* out) const
{
    char name[cHandle::kNameCapacity] = {};
    m_geomTemplate.GetName(name);
    FormatName(out, name, m_bHasController);
}

void gcEntityGeomConfig::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                         unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    // The template is reported with this config as its referrer, not the object that led here.
    cObject::VisitReference(m_geomTemplate.Get(), mark, this, callback, user, pass);
}

bool gcEntityGeomConfig::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion, true);
    const unsigned version = block.GetVersion();
    if (version < kOldestVersion || version > kNewestVersion)
    {
        block.Skip();
        return false;
    }
    cHandleT<eGeomTemplate> geomTemplate;
    cName nodeName;
    int attachTicks = 0;
    float offset[3] = {};
    float rotation[3] = {};
    // Version 2 blocks store no scale, so these ones remain and the geometry keeps its size.
    float scale[3] = {1.0f, 1.0f, 1.0f};
    bool hasController = false;
    bool ok = geomTemplate.Read(block, pool) && nodeName.Read(block) && block.Read(attachTicks) &&
              block.Read(3, offset) && block.Read(3, rotation);
    if (ok && version >= 3)
        ok = block.Read(3, scale);
    // The flag follows the scale in version 3 and the rotation in version 2, so it can be read
    // just after the version test.
    ok = ok && block.Read(hasController);
    if (!ok)
    {
        block.Skip();
        return false;
    }
    LowerCaseNodeName(nodeName);
    m_geomTemplate = geomTemplate;
    m_nodeName = nodeName;
    m_attachTime = cTimeValue(attachTicks);
    m_offset = mVec3(offset[0], offset[1], offset[2]);
    for (int i = 0; i < 3; ++i)
        m_rotation[i] = rotation[i];
    m_scale = mVec3(scale[0], scale[1], scale[2]);
    m_bHasController = hasController;
    return true;
}
