/*
 * Gathers blips for the entities around a source entity and draws them from a separate copy. On an
 * appearance update Rebuild filters the active entities, has Place turn their offsets into radar
 * positions, sorts the blips and marks the state dirty. OnUpdateState copies size, blips and count
 * into the m_draw members, and OnDraw takes its blips from those alone. Reset gives both arrays
 * their length from the node; without that length Rebuild has no room for blips.
 */
#include "game/ui/gcUIRadarInstance.h"

#include "core/cInStream.h"
#include "core/cSaturate.h"
#include "core/cSort.h"
#include "engine/sprite/eSprite.h"
#include "game/camera/gcCamera.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcPlayer.h"
#include "game/script/gcConstant.h"
#include "game/ui/gcUIRadar.h"
#include "game/ui/gcUITemplate.h"
#include "game/ui/gcUITemplateInstance.h"
#include "math/mMath.h"

#include <cmath>

C_REFLECTED_TYPE(gcUIRadarInstance, "UI Radar Instance", 0x9C959990, &gcUIRadarInstance::New, nullptr, nullptr,
                 0)

gcUIRadarInstance::~gcUIRadarInstance()
{
    m_blips.RemoveAll();
    m_drawBlips.RemoveAll();
}

const gcUIRadar* gcUIRadarInstance::GetRadarNode() const
{
    // No node and a node of another kind both give null, so callers need one test before using
    // radar settings.
    return m_node && m_node->IsA(gcUIRadar::Type()) ? static_cast<const gcUIRadar*>(m_node) : nullptr;
}

void gcUIRadarInstance::Reset(cMemPool* pool, bool resetBase)
{
    if (resetBase)
        gcUIWidgetInstance::Reset(pool, resetBase);
    const gcUIRadar* node = GetRadarNode();
    if (!node)
        return;
    m_size = node->m_size;
    const int capacity = node->GetBlipCapacity();
    m_blips.SetSize(capacity);
    m_drawBlips.SetSize(capacity);
    // A count never reaches past its array.
    if (m_numBlips > m_blips.GetSize())
        m_numBlips = m_blips.GetSize();
    if (m_drawNumBlips > m_drawBlips.GetSize())
        m_drawNumBlips = m_drawBlips.GetSize();
}

void gcUIRadarInstance::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcUIRadarInstance::Type()))
        return;
    const gcUIRadarInstance& other = *static_cast<const gcUIRadarInstance*>(source);
    gcUIWidgetInstance::operator=(other);
    m_size = other.m_size;
    m_blips = other.m_blips;
    // The clamp uses this object's own array, so the blips have to be assigned before the count.
    m_numBlips = other.m_numBlips <= m_blips.GetSize() ? other.m_numBlips : m_blips.GetSize();
    m_drawSize = other.m_drawSize;
    m_drawBlips = other.m_drawBlips;
    m_drawNumBlips = other.m_drawNumBlips <= m_drawBlips.GetSize() ? other.m_drawNumBlips : m_drawBlips.GetSize();
}

bool gcUIRadarInstance::SetLocalSize(const mVec2& size)
{
    return SetPinnedSize(m_size, size);
}

// Turns the offset d into a blip position and a height. The height is scaled but not clamped,
// while the position stays within half on both axes.
void gcUIRadarInstance::Place(const mVec3& d, float scale, const mVec2& half, const float* cameraHeading,
                              mVec2* pos, float* height)
{
    *height = d.z * scale;
    float heading = d.GetH();
    // With a camera the heading is taken relative to it, so blips turn with the view; without one
    // they keep their world heading.
    if (cameraHeading)
        heading = mDeltaHeading(*cameraHeading, heading);
    float s = 0.0f;
    float c = 0.0f;
    mSinCos(heading, &s, &c);
    const float r = std::sqrt(d.x * d.x + d.y * d.y) * scale;
    // The distance is clamped per axis before the sine and cosine are applied, so far entities sit
    // on the rim of an ellipse. With d.x 300, d.y 400 and scale 0.5, r is 250; for a half size of
    // 64 by 32 the position becomes (64 * s, -32 * c).
    pos->x = s * mClamp(r, -half.x, half.x);
    pos->y = -c * mClamp(r, -half.y, half.y);
}

void gcUIRadarInstance::OnUpdateAppearance(cTimeValue step, const gcEventStackData& stackData)
{
    gcUIWidgetInstance::OnUpdateAppearance(step, stackData);
    Rebuild();
}

void gcUIRadarInstance::Rebuild()
{
    const gcUIRadar* node = GetRadarNode();
    // This return and those down to the blip set test leave the previous blips and count in place;
    // they are replaced by a pass that gets through the loop.
    if (!node || !m_instance)
        return;
    cObject* related = m_instance->GetRelationship(node->m_sourceRelationship, false);
    if (!related || !related->IsA(gcEntity::Type()))
        return;
    const gcEntity* source = static_cast<const gcEntity*>(related);

    // Stays null when the source has no player. That null, not the 0.0f heading below, is what
    // makes Place use world headings.
    const gcCamera* camera = nullptr;
    if (const gcPlayer* player = source->GetPlayer())
        camera = player->GetCamera();
    float cameraHeading = 0.0f;
    if (camera)
        cameraHeading = camera->GetRotation().x;
    const gcConstant* constant = node->m_scale.Get();
    const float scale = constant ? constant->GetValue() : 1.0f;
    const mVec2 half(0.5f * m_size.x, 0.5f * m_size.y);

    const gcUITemplate* uiTemplate = m_instance->GetTemplate().Get();
    const cEnumeration* blipSet = node->m_blipSpriteSet.Get();
    const cEnumeration* stalkSet = node->m_stalkSpriteSet.Get();
    // An index of 0 or more implies that the set's enumeration is not null, so GetSize can be
    // called on it below. The stalk index follows the same rule.
    const int blipIndex =
        uiTemplate && blipSet ? uiTemplate->FindRelationshipSetIndex(node->m_blipSpriteSet.GetOwnerHandle()) : -1;
    const int stalkIndex =
        uiTemplate && stalkSet ? uiTemplate->FindRelationshipSetIndex(node->m_stalkSpriteSet.GetOwnerHandle()) : -1;
    if (blipIndex < 0)
        return;
    const int numKinds = blipSet->GetSize();
    const int numStalks = stalkIndex >= 0 ? stalkSet->GetSize() : 0;

    // The arrays hold the node's maximum (none for a negative one).
    const int max = node->GetBlipCapacity() < m_blips.GetSize() ? node->GetBlipCapacity() : m_blips.GetSize();
    const mVec3 from = source->GetLocalToWorld().position;
    int count = 0;
    // i walks the active entities and count the blips kept. Once max is reached the remaining
    // entities are dropped by their place in that walk, not by distance.
    for (int i = 0; count < max; ++i)
    {
        const gcEntity* e = gcEntity::GetActiveEntity(i);
        if (!e)
            break;
        if (!e->HasCategory(node->m_category))
            continue;
        if (e == source && !node->ShowSourceEntity())
            continue;
        if (node->NoAttachedEntities() && e->IsAttached())
            continue;
        // The entity's variable serves as an index into the sprite sets. With three kinds, 2 picks
        // the last one, while 3 or a negative number leaves the entity out.
        const int kind = cFloatToInt(e->GetVariable(node->m_kindVariable));
        if (kind < 0 || kind >= numKinds)
            continue;
        cObject* blip = m_instance->GetRelationship(blipIndex, kind);
        if (!blip || !blip->IsA(eSprite::Type()))
            continue;
        eSprite* stalk = nullptr;
        // The stalk is optional: a kind beyond the stalk set, or an entry that is no sprite, still
        // gives a blip, just without a stalk.
        if (kind < numStalks)
            if (cObject* o = m_instance->GetRelationship(stalkIndex, kind); o && o->IsA(eSprite::Type()))
                stalk = static_cast<eSprite*>(o);
        // The slot is claimed after the last test, so the kept blips have no gaps. Slots are
        // reused between passes, hence the stalk is written even when null.
        gcRadarBlip& b = m_blips[count++];
        b.m_sprite = static_cast<eSprite*>(blip);
        b.m_stalkSprite = stalk;
        mVec3 d;
        // Source first, then entity: swapping the two would flip the sign of the height and move
        // blips to the opposite side.
        d.Sub(from, e->GetLocalToWorld().position);
        Place(d, scale, half, camera ? &cameraHeading : nullptr, &b.m_pos,
              &b.m_height);
    }
    m_numBlips = count;
    // Slots past count may hold blips of an earlier pass, so they stay out of the sort. OnDraw
    // follows the array order, which makes the sort decide what overlaps what.
    cSort(m_blips.GetData(), static_cast<unsigned>(count), cLess());
    SetDirtyState();
}

void gcUIRadarInstance::OnUpdateSize()
{
    // The bounds cover the radar's whole rectangle, so they do not depend on where the blips are.
    m_bounds.Extend(CentredRect(m_size));
}

void gcUIRadarInstance::OnDraw(eDrawContext& dc, const eCamera& camera, const mOCS& world, float opacity)
{
    const int n = m_drawNumBlips <= m_drawBlips.GetSize() ? m_drawNumBlips : m_drawBlips.GetSize();
    for (int i = 0; i < n; ++i)
    {
        const gcRadarBlip& b = m_drawBlips[i];
        if (b.m_stalkSprite)
        {
            // The length drops the sign of the height but the offset keeps it. With position y 0
            // and height 10 the stalk is 10 long at y -5, halfway to the sprite at -10; with
            // height -10 it is at 5 and the sprite at 10.
            const mVec2 size(b.m_stalkSprite->m_size.x, std::fabs(b.m_height));
            const mVec2 offset(b.m_pos.x, b.m_pos.y - 0.5f * b.m_height);
            b.m_stalkSprite->Draw(dc, camera, world, &size, &offset, opacity, 0);
        }
        // Drawn after its stalk, so that it lies over the stalk's end.
        if (b.m_sprite)
        {
            const mVec2 offset(b.m_pos.x, b.m_pos.y - b.m_height);
            b.m_sprite->Draw(dc, camera, world, nullptr, &offset, opacity, 0);
        }
    }
    gcUIWidgetInstance::OnDraw(dc, camera, world, opacity);
}

void gcUIRadarInstance::OnUpdateState()
{
    gcUIWidgetInstance::OnUpdateState();
    m_drawSize = m_size;
    m_drawBlips = m_blips;
    // Clamped against the array just copied, so this has to follow that assignment.
    m_drawNumBlips = m_numBlips <= m_drawBlips.GetSize() ? m_numBlips : m_drawBlips.GetSize();
}

void gcUIRadarInstance::OnWrite(cOutStream& stream) const
{
    // Blips are not written, as Rebuild gathers them from the live entities. The layout must match
    // what OnRead takes in.
    WriteRawSize(stream, m_size);
}

bool gcUIRadarInstance::OnRead(cInStream& stream)
{
    mVec2 size;
    ReadRawSize(stream, size);
    // The size is read aside and kept after this test, so data that ends early leaves m_size as it
    // was.
    if (stream.HasOverrun())
        return false;
    m_size = size;
    return true;
}
