// The game's replicated state (the update time scale and the external
// variables) and the save pass over the whole running game.
#include "core/cGroup.h"
#include "engine/audio/eAudio.h"
#include "game/camera/gcCinematicInstance.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcPlayer.h"
#include "game/net/gcNetGame.h"
#include "game/runtime/gcConfig.h"
#include "game/runtime/gcGame.h"
#include "game/runtime/gcMap.h"
#include "game/script/gcExternalVariable.h"
#include "game/ui/gcUI.h"
#include "game/ui/gcViewport.h"

namespace
{
constexpr int kTimeScaleInterval = 1;
constexpr int kExternalVariablesInterval = 30;
// External variables travel as 17.11 fixed point.
constexpr int kExternalVariableBits = 17;
// The smallest step is 1/2048, so 0.3 comes back as 614/2048, about 0.2998. Reader and writer must
// pass the same two widths.
constexpr int kExternalVariableFraction = 11;

// Calls visit for each external variable of the game, in its group's order.
template <class Visit>
void ForEachExternalVariable(const gcGame& game, Visit visit)
{
    const cGroup* group = game.FindGroup(gcExternalVariable::Type());
    const cObject* const head = group ? group->GetHead() : nullptr;
    for (const cObject* object = head; object;)
    {
        visit(*const_cast<gcExternalVariable*>(static_cast<const gcExternalVariable*>(object)));
        // The group is a ring: the last object's next is the head again. It is fetched after the
        // visit, so a visit must not delete the object or take it out of the group.
        object = object->GetGroupNext();
        if (object == head)
            break;
    }
}
} // namespace

void gcGame::Replicate(gcReplicationVisitor* visitor)
{
    if (!visitor)
        return;
    const bool save = visitor->IsMemoryCardOp();
    if (visitor->IsWriteOp())
    {
        if (cOutStream* out = visitor->BeginWrite(&m_timeScaleGroup, kTimeScaleInterval))
        {
            // A network write opens and closes the group with nothing in it; the read side makes
            // the same test, so both stay in step.
            if (save)
                out->Write(gcConfig::s_fUpdateTimeScale, true);
            visitor->EndWrite();
        }
        if (cOutStream* out = visitor->BeginWrite(&m_externalVariablesGroup, kExternalVariablesInterval))
        {
            ForEachExternalVariable(*this, [out](gcExternalVariable& variable) {
                out->Write(variable.GetValue(), kExternalVariableBits, kExternalVariableFraction, true);
            });
            visitor->EndWrite();
        }
    }
    else if (visitor->IsReadOp())
    {
        if (cInStream* in = visitor->BeginRead(&m_timeScaleGroup))
        {
            if (save)
            {
                // Used only when the read did not overrun, so a stream that ends early leaves the
                // running time scale alone.
                float scale = 1.0f;
                in->Read(scale, true);
                if (!in->HasOverrun())
                    gcConfig::SetUpdateTimeScale(scale);
            }
            visitor->EndRead();
        }
        if (cInStream* in = visitor->BeginRead(&m_externalVariablesGroup))
        {
            // Values are matched to variables by position alone, without count or name, so both
            // ends need the same variables in the same order. If the stream ends after three of
            // five, the last two keep their values.
            ForEachExternalVariable(*this, [in](gcExternalVariable& variable) {
                float value = 0.0f;
                in->Read(value, kExternalVariableBits, kExternalVariableFraction, true);
                if (!in->HasOverrun())
                    variable.SetValue(value);
            });
            visitor->EndRead();
        }
    }
}

void gcGame::MemCardReplicate(gcReplicationVisitor& visitor)
{
    gcMap* map = gcMap::s_pMap;
    // A client's state belongs to its host; the map's parts need a map.
    if (gcNetGame::IsClient() || !map)
        return;
    cOutStream* out = visitor.IsWriteOp() ? visitor.GetOutStream() : nullptr;
    cInStream* in = visitor.IsReadOp() ? visitor.GetInStream() : nullptr;
    // Raised again on the last line; a return added in between would leave the counter one too
    // low.
    --gcEvent::s_nEnableEvents;

    // The order of these calls is the layout of the save, so a moved call would misread existing
    // saves.
    map->MemCardReplicateStreamedCinematicLoad(visitor);
    if (out)
        eAudio::Write(*out);
    else if (in)
        eAudio::Read(*in);
    Replicate(&visitor);
    // Pass 0 covers both kinds of interface and the entities before pass 1 begins, so pass 1 can
    // rely on it being complete for all of them.
    for (int pass = 0; pass < 2; ++pass)
    {
        gcUI::s_fullscreenUI.MemoryCardReplicateDynamic(visitor, pass);
        for (int i = 0; i < gcViewport::kNumViewports; ++i)
            if (gcViewport* viewport = gcViewport::Get(i))
                viewport->GetUI().MemoryCardReplicateDynamic(visitor, pass);
        gcEntity::MemoryCardReplicateDynamic(visitor, pass);
    }
    map->MemCardReplicateStreamedCinematic(visitor);
    map->MemCardReplicate(visitor);
    gcPlayer::MemCardReplicate(visitor);
    if (out)
        gcUI::s_fullscreenUI.Write(*out);
    else if (in)
        gcUI::s_fullscreenUI.Read(*in);
    for (int i = 0; i < gcViewport::kNumViewports; ++i)
    {
        // A missing viewport puts nothing in the stream, not even a marker, so the same viewports
        // must exist when the save is read.
        gcViewport* viewport = gcViewport::Get(i);
        if (!viewport)
            continue;
        if (out)
            viewport->GetCamera().Write(*out);
        else if (in)
            viewport->GetCamera().Read(*in);
    }
    gcCinematicInstance::MemCardReplicate(visitor);

    ++gcEvent::s_nEnableEvents;
}
