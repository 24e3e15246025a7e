/*
 * Takes candidate entities from one chosen source, tests them against an optional radius and a
 * filter, and hands those that pass to the loop object together with the body. Evaluate fixes the
 * radius test once, then walks the source through a shared visit step whose false result ends the
 * walk. Passes holds the filter and is asked only about candidates inside the radius. Records of
 * older versions go through Convert, which rewrites their settings into the present ones, so the
 * loop itself knows nothing of versions.
 */
#include "game/action/gcDoEntityForEach.h"

#include "engine/input/eInputMouse.h"
#include "engine/render/eCamera.h"
#include "engine/render/eRect.h"
#include "game/action/gcDoEntityFindAttached.h"
#include "game/action/gcEntityAction.h"
#include "game/camera/gcCamera.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/entity/gcPlayer.h"
#include "game/script/gcEvent.h"
#include "game/ui/gcViewport.h"
#include "math/mOCS.h"

C_REFLECTED_TYPE(gcDoEntityForEach, "Entity For Each", 0x136, &gcDoEntityForEach::New, nullptr, nullptr, 0)

namespace
{
// Members that are read and copied but not walked.
template <class M>
constexpr gcNodeMemberOps kUnwalkedOps = {gcNodeFrame::Traits<M>::kOps.read, gcNodeFrame::Traits<M>::kOps.copy,
                                          nullptr};

template <auto P>
constexpr gcNodeMember Unwalked(uint8_t firstVersion)
{
    using tMember = typename gcNodeFrame::MemberOf<P>::tMember;
    using tTraits = gcNodeFrame::Traits<tMember>;
    // Kind, type, read and copy are those of an ordinary field of the same type; only the visit
    // operation is null.
    return {tTraits::kKind, firstVersion, 31, false, &gcNodeFrame::MemberOf<P>::At, &kUnwalkedOps<tMember>,
            tTraits::kType};
}

// The radius test of one evaluation: off, or a centre and a squared limit.
struct RadiusTest
{
    bool on = false;
    float limit = 0.0f;
    mVec3 centre = mVec3::Zero();

    bool Holds(const gcEntity& entity) const
    {
        if (!on)
            return true;
        mVec3 d;
        d.Sub(entity.GetLocalToWorld().position, centre);
        return d.LengthSquared() <= limit;
    }
};
} // namespace

// The numbers in parentheses are first versions: a version 6 record supplies the group mask and
// group number, but neither centre nor radius, which keep what the constructor gave them.
constinit const gcNodeMember gcDoEntityForEach::s_members[] = {
    gcNodeField<&gcDoEntityForEach::m_nFilter>(),
    gcNodeField<&gcDoEntityForEach::m_nSource>(),
    gcNodeField<&gcDoEntityForEach::m_template>(),
    gcNodeField<&gcDoEntityForEach::m_body>(),
    gcDoEntityFindAttachedBase::CategoryField<&gcDoEntityForEach::m_categories>(),
    gcNodeField<&gcDoEntityForEach::m_nGroupMask>(5),
    Unwalked<&gcDoEntityForEach::m_groupNumber>(6),
    Unwalked<&gcDoEntityForEach::m_centerEntity>(8),
    Unwalked<&gcDoEntityForEach::m_radius>(8),
};
// The walk reaches the template, the body and the categories' enumerations.
constinit const gcNodeDescription gcDoEntityForEach::s_frame =
    gcNodeDescribe(gcNodeVersions(4, 9), gcDoEntityForEach::s_members, nullptr, nullptr, &gcDoEntityForEach::Convert);
GC_NODE_FRAME_DEFINE(gcDoEntityForEach, gcAction)

gcDoEntityForEach::gcDoEntityForEach(cBase* owner)
    : gcAction(owner), m_template(this), m_body(this), m_groupNumber(this),
      m_centerEntity(this, gcDesiredEntityHelper(gcDesiredEntityHelper::kNone)), m_radius(this)
{
}

void gcDoEntityForEach::Convert(cBase& node, uint32_t version)
{
    auto& action = static_cast<gcDoEntityForEach&>(node);
    // A version 6 record with filter 4 becomes source 3 with filter 0, whatever source it stored.
    // Its category list still applies, so an empty one lets each player's entity through.
    if (version < 7 && action.m_nFilter == 4)
    {
        action.m_nSource = kPlayers;
        action.m_nFilter = kAnyCategory;
    }
    // Only version 8 needs this. Earlier records carry no centre and keep the kNone set by the
    // constructor.
    if (version == 8)
        action.m_centerEntity.GetHelper().m_primary = gcDesiredEntityHelper::kNone;
}

bool gcDoEntityForEach::Passes(const gcEntity& entity) const
{
    const int count = m_categories.GetSize();
    switch (m_nFilter)
    {
    case kAnyCategory:
        // An empty category list means no restriction, not that nothing matches.
        return count == 0 || entity.HasAnyCategory(count, m_categories.GetData());
    case kAllCategories:
        return count == 0 || entity.HasAllCategories(count, m_categories.GetData());
    case kTemplate:
        return entity.GetTemplate().Get() == m_template.Get(true);
    case kGroupMask:
        // One shared bit is enough. A mask of 0 passes nothing, and even the default full mask
        // rejects an entity whose own mask is 0.
        return (entity.GetGroupMask() & m_nGroupMask) != 0;
    case kGroupNumber:
    {
        // Group numbers count from 1: number 3 tests bit 2, while 0 gives bit -1 and 33 gives bit
        // 32, both rejected. The range test has to come before the shift, since shifting by a
        // negative amount or by 32 or more is undefined. The number is evaluated again for each
        // candidate that gets this far.
        const float number = m_groupNumber.Evaluate();
        const int32_t bit = gcEntityAction::ToInt(number - 1.0f);
        return bit >= 0 && bit < 32 && (entity.GetGroupMask() >> bit & 1u) != 0;
    }
    default:
        // Filter values without a case, such as 3, let each candidate through.
        return true;
    }
}

float gcDoEntityForEach::Evaluate() const
{
    // An unknown source leaves before the centre, the radius or the body is evaluated.
    if (m_nSource < kActive || m_nSource > kActivePlayers)
        return 1.0f;

    RadiusTest radius;
    // Centre and radius are read once, so a body that moves the centre entity does not shift the
    // test during the loop. The radius expression is evaluated only when there is a centre.
    if (const gcEntity* centre = m_centerEntity.Get(true))
    {
        const float r = m_radius.Evaluate();
        // A negative radius leaves the test off, so distance then excludes nobody. A radius of 0
        // keeps only entities exactly at the centre. Comparing squares avoids a root: radius 5
        // gives limit 25, and an entity offset by (3, 4, 0) just passes.
        if (r >= 0.0f)
        {
            radius.on = true;
            radius.limit = r * r;
            radius.centre = centre->GetLocalToWorld().position;
        }
    }

    gcEvent::gcLoop loop;
    // One candidate: false when the loop is to stop.
    const auto visit = [&](gcEntity* entity) {
        // A rejected candidate answers true, because it must not end the loop; only the body's
        // pass can do that.
        if (!radius.Holds(*entity) || !Passes(*entity))
            return true;
        return loop.Pass(entity, m_body);
    };

    switch (m_nSource)
    {
    case kActive:
        // The count is read at every step: entities that join are visited.
        for (int i = 0; i < gcEntity::s_nActiveEntities && i < gcEntity::kMaxActiveEntities; ++i)
        {
            // Slots may be null; they are skipped and the walk continues.
            gcEntity* entity = gcEntity::s_pActiveEntities[i];
            if (entity && !visit(entity))
                break;
        }
        break;
    case kDragBox:
    {
        // Without a drag in progress the body never runs, yet the result is still 1.
        if (!eInputMouse::s_state.dragActive)
            break;
        const gcViewport* viewport = gcViewport::Get(0);
        if (!viewport)
            break;
        const eCamera& camera = viewport->GetCamera().GetCamera();
        eRect box;
        eInputMouse::GetDragRect(&box);
        // The screen's extents once, not once per entity.
        float width = 0.0f;
        float height = 0.0f;
        camera.GetScreenExtents(&width, &height);
        for (int i = 0; i < gcEntity::s_nActiveEntities && i < gcEntity::kMaxActiveEntities; ++i)
        {
            gcEntity* entity = gcEntity::s_pActiveEntities[i];
            if (!entity)
                continue;
            mVec3 screen;
            if (!camera.XformWorldToScreenExtents(entity->GetLocalToWorld().position, &screen, width, height))
                continue;
            // The test uses the entity's position, not its extent, and the far edges are excluded:
            // x 100 with w 50 accepts 100 up to but not including 150. A box of zero width or
            // height selects nothing.
            if (screen.x < box.x || screen.x >= box.x + box.w || screen.y < box.y || screen.y >= box.y + box.h)
                continue;
            if (!visit(entity))
                break;
        }
        break;
    }
    case kAll:
    {
        // The entities on the ring when the loop begins: the ring is
        // counted first and the next link read before the body runs, so a
        // body that adds or removes entities cannot make the walk endless.
        gcEntity* const first = gcEntity::s_pFirstEntity;
        // An empty list leaves the count at 0, and an entity linked to itself counts as 1. A null
        // link also ends the count.
        int count = 0;
        for (gcEntity* e = first; e; e = e->GetNextEntity())
        {
            ++count;
            if (e->GetNextEntity() == first)
                break;
        }
        gcEntity* entity = first;
        for (int step = 0; step < count && entity; ++step)
        {
            gcEntity* next = entity->GetNextEntity();
            // If the ring has become shorter during the loop, coming back to first can end the
            // walk before the count runs out.
            if (!visit(entity) || next == first)
                break;
            entity = next;
        }
        break;
    }
    case kPlayers:
    case kActivePlayers:
        for (int i = 0; i < gcPlayer::kNumPlayers; ++i)
        {
            const gcPlayer* player = gcPlayer::Get(i);
            gcEntity* entity = player ? player->GetEntityObject() : nullptr;
            // Players without an entity are passed over. Inactive entities are dropped only for
            // kActivePlayers; kPlayers visits them too.
            if (!entity || (m_nSource == kActivePlayers && !entity->IsActive()))
                continue;
            if (!visit(entity))
                break;
        }
        break;
    default:
        break;
    }
    return 1.0f;
}
