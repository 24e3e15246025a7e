/*
 * Reads, copies and replicates a placed light on top of the engine's own. Reading takes one of two
 * ways by the block's version: the current one goes to the engine light as a whole, while older
 * ones are read field by field into the same settings, followed by ReadLight and a reset.
 * Replication sends one bit for on or off and then the light geometry's state, and its read side
 * must mirror that order.
 */
#include "game/runtime/gcLightInstance.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "core/cReadBlock.h"
#include "engine/geom/eGeomTemplate.h"
#include "engine/geom/eLight.h"
#include "engine/graph/eColorGraphObject.h"
#include "engine/graph/eDataGraphObject.h"
#include "engine/material/eTexture.h"

C_REFLECTED_TYPE(gcLightInstance, "Light", 0x27C, &gcLightInstance::New, nullptr, nullptr, 0x24)

bool gcLightInstance::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    const unsigned version = block.GetVersion();
    bool ok = block.IsVersionKnown(kVersion);
    if (ok && version == kVersion)
        ok = eLightInstance::Read(file, pool); // ends with its reset
    else if (ok)
        ok = cObject::Read(file, pool) && ReadOldFields(block, pool, version);
    if (!ok)
    {
        block.Skip();
        return false;
    }
    // Naming the engine class keeps the flag false; this class's own Reset would pass true.
    if (version != kVersion)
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
    // The tests follow the order of the fields in the block, not of the versions: the field that
    // came with version 12 stands first. Once a read fails, ok keeps the later ones from running.
    if (version >= 12)
        ok = block.Read(s.m_nLightMode);
    if (version >= 2)
        ok = ok && block.Read(s.m_nLightOpMask) && block.Read(s.m_bStartsActive);
    if (version >= 3)
        ok = ok && block.Read(s.m_bScriptControlled);
    if (version == 10)
    {
        // Version 10 has a yes or no where later versions hold the layer number: yes becomes layer
        // 1, no leaves the layer as it was.
        bool stored = false;
        ok = ok && block.Read(stored);
        if (stored)
            s.m_nMaterialLayer = 1;
    }
    if (version >= 11)
        ok = ok && block.Read(s.m_nMaterialLayer);
    if (version >= 4)
    {
        unsigned color = 0;
        // Version 4 stores color, one dropped value, intensity, three dropped values, radius;
        // version 5 stores color, intensity, radius. The dropped ones are read just to reach what
        // follows.
        unsigned retired[3] = {};
        ok = ok && block.Read(color);
        s.m_color = eColor(color);
        if (version == 4)
            ok = ok && block.Read(retired[0]);
        ok = ok && block.Read(s.m_fIntensity);
        if (version == 4)
            ok = ok && block.Read(retired[0]) && block.Read(retired[1]) && block.Read(retired[2]);
        ok = ok && block.Read(s.m_fRadius);
    }
    if (version >= 6)
        ok = ok && block.Read(s.m_fFalloff);
    if (version >= 9)
        ok = ok && block.Read(s.m_fSecondColorScale) && block.Read(s.m_fSecondRadius) &&
             block.Read(s.m_fSecondFalloff);
    if (version >= 4)
    {
        ok = ok && block.Read(s.m_fSpotWidth) && block.Read(s.m_fSpotHeight) && block.Read(s.m_fSpotAngle) &&
             block.Read(s.m_bNoSpecular);
        if (ok)
        {
            s.m_attenuationTexture.Empty();
            ok = s.m_attenuationTexture.Read(block, pool);
        }
    }
    if (ok && version >= 5)
    {
        s.m_intensityGraph.Empty();
        s.m_colorGraph.Empty();
        ok = s.m_intensityGraph.Read(block, pool) && s.m_colorGraph.Read(block, pool);
    }
    if (version >= 7)
        ok = ok && block.Read(s.m_bRandomGraphStart);
    if (version >= 8)
        ok = ok && block.Read(s.m_fProjectionX) && block.Read(s.m_fProjectionY);
    if (!ok)
        return false;
    ReadLight(block, pool);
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
    eLight* light = GetLight();
    if (visitor->IsWriteOp())
    {
        cOutStream* out = visitor->BeginWrite(&m_replication, kReplicationInterval);
        if (!out)
            return;
        // A stream that carries check bytes follows the bit with one.
        out->Write(IsActive());
        // Without light geometry the bit stands alone, so both ends must agree on whether there is
        // one.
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
    // Switched on or off once the light's own state is in place.
    Activate(on);
    visitor->EndRead();
}
