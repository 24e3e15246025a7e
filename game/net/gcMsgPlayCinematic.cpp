/*
 * Sends and carries out an order to play a cinematic. One stage bit decides the rest: clear, it
 * only announces that a full-screen cinematic is about to start; set, it is followed by what to
 * play and how. Read checks the whole play payload before acting on it, then informs the entities,
 * clears the sender's mask bits for a full-screen one, and last turns to the map.
 */
#include "game/net/gcMsgPlayCinematic.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "game/camera/gcCinematic.h"
#include "game/entity/gcEntity.h"
#include "game/net/gcNetEntityReceive.h"
#include "game/net/gcNetReceive.h"
#include "game/runtime/gcMap.h"
#include "network/nwConnection.h"

namespace
{
// A peer that passes a full-screen cinematic reports again what it holds.
void ClearCinematicPeerMask(nwConnectionHandle connection)
{
    // These are the same sixteen bits as gcMsgLoadedState::kLoadedContentBits; the upper half of
    // the mask is kept.
    if (nwConnection* peer = gcNetReceive::FindConnection(connection))
        peer->SetSendMask(peer->GetSendMask() & ~0xFFFFu);
}
} // namespace

void gcMsgPlayCinematic::Write(cOutStream& out, nwSocketHandle, const nwAddress&, nwConnectionHandle connection) const
{
    // Any stage other than 0 is sent as 1, so that it fits the single bit.
    out.Write(m_nStage != 0 ? 1 : 0, 1, false);
    if (m_nStage == 0)
        return;
    m_streamedCinematic.Write(out);
    m_hCinematic.Write(out);
    m_hInitiator.Write(out);
    out.Write(m_bFullscreen);
    out.Write(m_bStreamed);
    out.Write(m_fParameter, true);
    if (m_bFullscreen)
        ClearCinematicPeerMask(connection);
}

void gcMsgPlayCinematic::Read(cInStream& in, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    if (!gcNetReceive::Accept(in, *this, from, gcNetReceive::kNeedsNothing))
        return;
    int stage = 0;
    // Test the stage against 0, not against kStagePlay: the signed one-bit read gives -1 for a
    // play stage.
    in.Read(stage, 1, false);
    if (in.HasOverrun())
        return;
    m_nStage = stage;
    if (stage == 0)
    {
        gcEntity::OnFullscreenCinematicStarting();
        return;
    }
    cGUID streamed;
    cHandleT<gcCinematic> cinematic;
    cHandle initiator;
    bool fullscreen = false;
    bool isStreamed = false;
    float parameter = 0.0f;
    streamed.Read(in);
    cinematic.Read(in);
    initiator.Read(in);
    in.Read(fullscreen);
    in.Read(isStreamed);
    in.Read(parameter, true);
    if (in.HasOverrun())
        return;
    if (!gcNetEntityReceive::IsFinite(parameter))
    {
        gcNetEntityReceive::Drop(in, gcNetEntityReceive::kDropRefusedValue);
        return;
    }
    m_streamedCinematic = streamed;
    m_hCinematic = cinematic;
    m_hInitiator = initiator;
    m_bFullscreen = fullscreen;
    m_bStreamed = isStreamed;
    m_fParameter = parameter;
    // Runs for each play stage, full-screen or not, and before the map is tested, so the entities
    // are told even when no map is ready to play anything.
    gcEntity::OnFullscreenCinematicStarted();
    if (fullscreen)
        ClearCinematicPeerMask(from);
    gcMap* map = gcMap::s_pMap;
    if (!map || !gcNetReceive::IsMapReady())
        return;
    if (isStreamed)
        map->QueueStreamedCinematic(streamed);
    else
        gcMap::PlayCinematic(cinematic.Get(), initiator, parameter, false);
}
