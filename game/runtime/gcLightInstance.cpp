#include "game/runtime/gcLightInstance.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "core/cReadBlock.h"
#include "engine/geom/eGeomTemplate.h"
#include "engine/geom/eLight.h"

C_REFLECTED_TYPE(gcLightInstance, "Light", 0x27C, &gcLightInstance::New, nullptr, nullptr, 0x24)

bool gcLightInstance::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    const unsigned version = block.GetVersion();
    bool ok = block.IsVersionKnown(kVersion);
    if (ok && version == kVersion)
        ok = eLightInstance::Read(file, pool);
    else if (ok)
        ok = cObject::Read(file, pool) && ReadOldFields(block, pool, version);
    if (!ok)
    {
        block.Skip();
        return false;
    }
    if (version == kVersion)
        Reset(pool, true);
    else
        eLightInstance::Reset(pool, false);
    return true;
}

bool gcLightInstance::ReadOldFields(cReadBlock& block, cMemPool* pool, unsigned version)
{
    eSettings& s = m_settings;
    m_kindTemplate.Empty();
    if (!m_kindTemplate.Read(block, pool))
        return false;
    bool ok = true;
    if (version >= 12)
        ok = block.Read(s.word1);
    if (version >= 2)
        ok = ok && block.Read(s.lightMask) && block.Read(s.initiallyOn);
    if (version >= 3)
        ok = ok && block.Read(s.scriptControl);
    if (version == 10)
    {
        bool stored = false;
        ok = ok && block.Read(stored);
        if (stored)
            s.word2 = 1;
    }
    if (version >= 11)
        ok = ok && block.Read(s.word2);
    if (version >= 4)
    {
        unsigned retired[3] = {};
        ok = ok && block.Read(s.settings[0]);
        if (version == 4)
            ok = ok && block.Read(retired[0]);
        ok = ok && block.Read(s.settings[1]);
        if (version == 4)
            ok = ok && block.Read(retired[0]) && block.Read(retired[1]) && block.Read(retired[2]);
        ok = ok && block.Read(s.settings[2]);
    }
    if (version >= 6)
        ok = ok && block.Read(s.settings[3]);
    if (version >= 9)
        ok = ok && block.Read(s.settings[4]) && block.Read(s.settings[5]) && block.Read(s.settings[6]);
    if (version >= 4)
    {
        ok = ok && block.Read(s.settings[7]) && block.Read(s.settings[8]) && block.Read(s.settings[9]) &&
             block.Read(s.flag2);
        if (ok)
        {
            s.references[0].Empty();
            ok = s.references[0].Read(block, pool);
        }
    }
    for (int i = 1; ok && version >= 5 && i < kNumReferences; ++i)
    {
        s.references[i].Empty();
        ok = s.references[i].Read(block, pool);
    }
    if (version >= 7)
        ok = ok && block.Read(s.flag3);
    if (version >= 8)
        ok = ok && block.Read(s.word3) && block.Read(s.word4);
    if (!ok)
        return false;
    ReadLightGeom(block, pool);
    return true;
}

void gcLightInstance::Reset(cMemPool* pool, bool)
{
    eLightInstance::Reset(pool, true);
}

void gcLightInstance::AssignCopy(const cBase* source)
{
    if (source && source->IsA(Type()))
        eLightInstance::AssignCopy(source);
}

void gcLightInstance::Replicate(gcReplicationVisitor* visitor)
{
    if (!visitor)
        return;
    eLight* light = m_pLight && m_pLight->IsA(eLight::Type()) ? static_cast<eLight*>(m_pLight) : nullptr;
    if (visitor->IsWriteOp())
    {
        cOutStream* out = visitor->BeginWrite(&m_replication, kReplicationInterval);
        if (!out)
            return;
        // A stream that carries check bytes follows the bit with one.
        out->Write(IsActive());
        if (light)
            light->Write(*out);
        visitor->EndWrite();
        return;
    }
    if (!visitor->IsReadOp())
        return;
    cInStream* in = visitor->BeginRead(&m_replication);
    if (!in)
        return;
    bool on = false;
    in->Read(on);
    if (light)
        light->Read(*in);
    Activate(on);
    visitor->EndRead();
}
