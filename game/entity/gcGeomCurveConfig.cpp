/*
 * Loads, copies and walks the settings that gcGeomCurveController uses for its beam. A read goes
 * into a temporary gcStagedCurve first and reaches the members only after the whole block has been
 * accepted, so a failed read leaves the config as it was. Copying and the reference walk both let
 * the base class go first and then handle the fields added here.
 */
#include "game/entity/gcGeomCurveConfig.h"

#include "core/cPoolObject.h"
#include "game/entity/gcGeomCurveController.h"

C_REFLECTED_TYPE(gcGeomCurveConfig, "Geom Curve", 0x1D6, &gcGeomCurveConfig::New, nullptr, nullptr, 0)

gcGeomCurveConfig::gcGeomCurveConfig(cBase* owner) : gcEntityGeomConfig(owner) { SetHasController(true); }

gcGeomCurveConfig::~gcGeomCurveConfig()
{
    m_ignoredEntities.RemoveAll();
    m_eventParams.Set(nullptr);
}

namespace
{
// What the block reads into, made beside the config (in its pool) so that
// what it reads comes from the same pool; taken over once the whole block
// has read.
struct gcStagedCurve : public cPoolObject
{
    explicit gcStagedCurve(gcGeomCurveConfig* owner) : hitEvent(owner, "OnCollide"), eventParams(owner) {}
    gcEvent hitEvent;
    cBasePtrT<gcDesiredEventParams> eventParams;
    eSurfacePropertyRef surface;
    cArray<gcDesiredEntityHelper> ignored;
};
} // namespace

bool gcGeomCurveConfig::Read(cFile& file, cMemPool* pool)
{
    // The staging object comes from the config's own pool, or from plain new when the config lies
    // in no pool. The pool argument is a separate matter: it is only handed on to the reads.
    cMemPool* home = cMemPool::GetPoolFromPtr(this);
    gcStagedCurve* staged = home ? new (home) gcStagedCurve(this) : new gcStagedCurve(this);
    if (!staged)
        return false;
    bool collides = false;
    int32_t segments = 0;
    uint32_t mask = 0;
    const bool ok = ReadKind(file, pool, kOldestVersion, kNewestVersion, [&](cReadBlock& block, unsigned version) {
        if (!block.Read(collides) || !block.Read(segments) || !staged->hitEvent.Read(file, pool) ||
            !staged->eventParams.Read(block) || !block.Read(mask))
            return false;
        // Version 4 has no surface property, so staged->surface keeps its default value and the
        // commit below puts that default over whatever surface the config had.
        if (version == 4)
        {
            uint8_t dropped = 0;
            cHandle former;
            uint32_t formerSub = 0;
            if (!block.Read(dropped) || !former.SkipRead(block, pool) || !block.Read(formerSub))
                return false;
        }
        else if (!staged->surface.Read(block, pool))
            return false;
        // The sign test must come before the cast: a count of -1 would become 18446744073709551615
        // as a uint64_t. CanHold then bounds the count by the bytes left, before any memory is
        // sized from it. A count of 0 passes and gives an empty list.
        int32_t count = 0;
        // Every selection is a nested block at least.
        if (!block.Read(count) || count < 0 || !block.CanHold(static_cast<uint64_t>(count), cReadBlock::kHeaderSize))
            return false;
        staged->ignored.SetSize(count);
        // The loop below indexes up to count, so a resize that came up short has to stop the read
        // here.
        if (staged->ignored.GetSize() != count)
            return false;
        for (int i = 0; i < count; ++i)
            if (!staged->ignored[i].Read(block))
                return false;
        return true;
    });
    // The commit point. Nothing above writes to the config's own fields from this block, so a new
    // field should also be read into a local or the staging object and assigned here.
    if (ok)
    {
        m_bCollides = collides;
        m_nCollisionSegments = segments;
        m_hitEvent = staged->hitEvent;
        m_eventParams = staged->eventParams;
        m_nCollisionMask = mask;
        m_surfaceProperty = staged->surface;
        m_ignoredEntities = staged->ignored;
    }
    staged->ignored.RemoveAll();
    delete staged;
    return ok;
}

const cType* gcGeomCurveConfig::GetControllerType() const { return gcGeomCurveController::Type(); }

void gcGeomCurveConfig::AssignCopy(const cBase* source)
{
    // A null source, the config itself or an object of another type leaves everything unchanged,
    // base fields included, because the test precedes the base copy.
    if (!source || source == this || !source->IsA(gcGeomCurveConfig::Type()))
        return;
    gcEntityGeomConfig::AssignCopy(source);
    const gcGeomCurveConfig* other = static_cast<const gcGeomCurveConfig*>(source);
    m_bCollides = other->m_bCollides;
    m_nCollisionSegments = other->m_nCollisionSegments;
    m_hitEvent = other->m_hitEvent;
    m_eventParams = other->m_eventParams;
    m_nCollisionMask = other->m_nCollisionMask;
    m_surfaceProperty = other->m_surfaceProperty;
    m_ignoredEntities = other->m_ignoredEntities;
}

void gcGeomCurveConfig::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    gcEntityGeomConfig::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(&m_hitEvent, mark, this, callback, user, pass);
    cObject::VisitReference(m_eventParams.Get(), mark, this, callback, user, pass);
    cObject::VisitReference(m_surfaceProperty.Get(), mark, this, callback, user, pass);
    // Only the explicit entity of each selection is reported.
    for (int i = 0; i < m_ignoredEntities.GetSize(); ++i)
        cObject::VisitReference(m_ignoredEntities[i].m_explicit.Get(), mark, this, callback, user, pass);
}
