#include "game/entity/gcSubGeomController.h"

#include "core/cReadBlock.h"
#include "engine/config/eConfigBase.h"
#include "engine/geom/eDynamicGeom.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityGeomConfig.h"

#include <cmath>

C_REFLECTED_TYPE(gcSubGeomController, "Sub Geom Controller", 0x1D5, nullptr, nullptr, nullptr, 0)

gcSubGeomController::~gcSubGeomController() { m_pConfig = nullptr; }

void gcSubGeomController::Delete(gcSubGeomController* controller)
{
    if (controller && controller->m_nRunningScripts > 0)
        controller->m_bDeleteAfterScript = true;
    else
        delete controller;
}

void gcSubGeomController::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcSubGeomController::Type()))
        return;
    const gcSubGeomController* other = static_cast<const gcSubGeomController*>(source);
    m_fFade = other->m_fFade;
    m_fFadeTarget = other->m_fFadeTarget;
    m_fFadeStep = other->m_fFadeStep;
    m_fadeGroup = other->m_fadeGroup;
}

bool gcSubGeomController::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, kVersion, true);
    if (block.GetVersion() != kVersion)
    {
        block.Skip();
        return false;
    }
    return true;
}

bool gcSubGeomController::ReadKindBlock(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    if (block.GetVersion() != kVersion || !gcSubGeomController::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    return true;
}

gcEntity* gcSubGeomController::GetEntity() const
{
    cBase* owner = GetOwner();
    return owner && owner->IsA(gcEntity::Type()) ? static_cast<gcEntity*>(owner) : nullptr;
}

void gcSubGeomController::CreateAndResetInstance(cMemPool* pool, gcEntity* entity, const gcEntityGeomConfig* config,
                                                 eDynamicGeom* geom, gcSubGeomController** slot)
{
    gcSubGeomController* held = *slot;
    if (!config)
    {
        Delete(held);
        *slot = nullptr;
        return;
    }
    if (!held || held->m_pConfig != config || held->m_pGeom != geom)
    {
        Delete(held);
        *slot = nullptr;
        const cType* type = config->HasController() ? config->GetControllerType() : nullptr;
        cBase* made = type ? type->New(pool, entity) : nullptr;
        if (made && !made->IsA(gcSubGeomController::Type()))
        {
            delete made;
            made = nullptr;
        }
        if (!made)
            return;
        held = static_cast<gcSubGeomController*>(made);
        held->m_pConfig = config;
        held->m_pGeom = geom;
        *slot = held;
    }
    held->Reset(pool, true);
}

void gcSubGeomController::SetFade(float value, cTimeValue time)
{
    const float updateSeconds = eConfigBase::s_updateTime.GetSeconds();
    // Without a fixed update step there is no count of updates to spread
    // the fade over: it is immediate.
    if (static_cast<int>(time) <= 0 || !(updateSeconds > 0.0f))
    {
        m_fFade = value;
        m_fFadeTarget = value;
        m_fFadeStep = 0.0f;
        return;
    }
    const float updates = time.GetSeconds() / updateSeconds;
    m_fFadeTarget = value;
    m_fFadeStep = (value - m_fFade) / updates;
}

void gcSubGeomController::Update(cTimeValue step)
{
    if (!m_pGeom)
        return;
    if (m_fFadeStep != 0.0f)
    {
        m_fFade += m_fFadeStep;
        if ((m_fFadeStep > 0.0f && m_fFade >= m_fFadeTarget) || (m_fFadeStep < 0.0f && m_fFade <= m_fFadeTarget))
        {
            m_fFade = m_fFadeTarget;
            m_fFadeStep = 0.0f;
        }
    }
    // A changed opacity raises the opacity update on the geometry and its
    // children (telling the entity first when nothing was pending).
    m_pGeom->SetOpacity(m_fFade);
    if (m_pGeom->GetUpdateFlags() != 0)
        m_pGeom->Update(step, step);
}

bool gcSubGeomController::ArrivesAsZero(const cOutStream& out, float step)
{
    if (out.fullFloats)
        return step == 0.0f;
    // The fixed-point form rounds half away from zero.
    return std::fabs(step) * static_cast<float>(1 << kFadeFracBits) < 0.5f;
}

void gcSubGeomController::Replicate(gcReplicationVisitor* visitor)
{
    if (visitor->IsWriteOp())
    {
        cOutStream* out = visitor->BeginWrite(&m_fadeGroup, kFadeInterval);
        if (!out)
            return;
        out->Write(m_fFadeStep, kFadeIntBits, kFadeFracBits, true);
        // A step that arrives as 0 tells the receiver to take the value that
        // follows as its fade value, any other step to take it as the target:
        // send what the receiver will make of it.
        out->Write(ArrivesAsZero(*out, m_fFadeStep) ? m_fFade : m_fFadeTarget, kFadeIntBits, kFadeFracBits, true);
        visitor->EndWrite();
    }
    else if (visitor->IsReadOp())
    {
        cInStream* in = visitor->BeginRead(&m_fadeGroup);
        if (!in)
            return;
        float step = 0.0f;
        float value = 0.0f;
        in->Read(step, kFadeIntBits, kFadeFracBits, true);
        in->Read(value, kFadeIntBits, kFadeFracBits, true);
        m_fFadeStep = step;
        if (step == 0.0f)
            m_fFade = value;
        else
            m_fFadeTarget = value;
        visitor->EndRead();
    }
}
