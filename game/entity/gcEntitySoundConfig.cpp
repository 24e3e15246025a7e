/*
 * Loads one sound channel of an entity from a versioned block, copies it, names it and reports the
 * effect it refers to. Read decodes into locals, stepping over fields that only older blocks
 * carry, and writes the members once the last field has been read. The sound effect stays a handle
 * that is resolved on each use.
 */
#include "game/entity/gcEntitySoundConfig.h"

#include "core/cObject.h"
#include "core/cReadBlock.h"
#include "core/cStr.h"
#include "engine/audio/eSoundEffect.h"
#include "game/entity/gcEntityGeomConfig.h"

C_REFLECTED_TYPE(gcEntitySoundConfig, "Entity Sound Config", 0xA1, &gcEntitySoundConfig::New, nullptr, nullptr, 0)

void gcEntitySoundConfig::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcEntitySoundConfig::Type()))
        return;
    const gcEntitySoundConfig* other = static_cast<const gcEntitySoundConfig*>(source);
    m_soundEffect = other->m_soundEffect;
    m_nodeName = other->m_nodeName;
    m_startTime = other->m_startTime;
    m_nFlags = other->m_nFlags;
}

void gcEntitySoundConfig::GetName(char* out) const
{
    const eSoundEffect* effect = m_soundEffect.Get();
    const char* name = "<none>";
    // Declared outside the branch because name may point into it until FormatName has run.
    char own[cHandle::kNameCapacity] = {};
    if (effect)
    {
        m_soundEffect.GetName(own);
        name = own;
    }
    gcEntityGeomConfig::FormatName(out, name, false);
}

void gcEntitySoundConfig::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                          unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_soundEffect.Get(), mark, this, callback, user, pass);
}

bool gcEntitySoundConfig::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion, true);
    const unsigned version = block.GetVersion();
    if (version < kOldestVersion || version > kNewestVersion)
    {
        block.Skip();
        return false;
    }
    cHandleT<eSoundEffect> soundEffect;
    cName nodeName;
    int startTicks = 0;
    uint16_t flags = 0;
    bool ok = true;
    // The old reference still has to be parsed, since the node name starts right behind it.
    if (version == 2)
    {
        cHandle dropped;
        ok = dropped.SkipRead(block, pool);
    }
    // A version 3 block holds just the node name and the flags, so soundEffect stays empty and
    // startTicks stays 0, replacing whatever the config held.
    if (ok && version >= 4)
        ok = soundEffect.Read(block, pool);
    ok = ok && nodeName.Read(block);
    if (ok && version == 2)
    {
        unsigned ignored = 0;
        ok = block.Read(ignored);
    }
    if (ok && version >= 4)
        ok = block.Read(startTicks);
    ok = ok && block.Read(flags);
    if (!ok)
    {
        block.Skip();
        return false;
    }
    gcEntityGeomConfig::LowerCaseNodeName(nodeName);
    m_soundEffect = soundEffect;
    m_nodeName = nodeName;
    m_startTime = cTimeValue(startTicks);
    m_nFlags = flags;
    return true;
}
