/*
 * Gathers everything a movie needs before handing over to the game, because the play call keeps
 * control until the movie is over. Evaluate settles the source first, leaving either a cinematic
 * pointer, a streamed GUID or neither, and gives up before the name is built if the source fails.
 * GetMovieName then fills a local buffer, and a callback passed along with the play call tells the
 * peers once the movie has opened. The member table serves both the stored form and the reference
 * walk, which visits the same entries in a different order.
 */
#include "game/action/gcDoPlayMovie.h"

#include "core/cSaturate.h"
#include "game/action/gcCinematicActionFields.h"
#include "game/runtime/gcGame.h"
#include "game/runtime/gcMap.h"
#include "game/net/gcMsgPlayMovie.h"
#include "game/net/gcNetGame.h"

C_REFLECTED_TYPE(gcDoPlayMovie, "Play Movie", 0x152, &gcDoPlayMovie::New, nullptr, nullptr, 0)

namespace
{
bool ReadName(void* member, cReadBlock& block, cMemPool*)
{
    return static_cast<cName*>(member)->Read(block);
}
void CopyName(void* member, const void* source)
{
    *static_cast<cName*>(member) = *static_cast<const cName*>(source);
}
constexpr gcNodeMemberOps kNameOps = {&ReadName, &CopyName, nullptr};

// Builds the table entry for a cName member, which goes through its own read and copy functions.
// The range 0 to 31 covers all versions this action accepts.
template <auto P>
constexpr gcNodeMember NameField()
{
    return {gcNodeMemberKind::kPlain, 0, 31, false, &gcNodeFrame::MemberOf<P>::At, &kNameOps, nullptr};
}

// The reference walk: name text, handles, initiator, then the holders.
constexpr uint8_t kWalkOrder[] = {10, 3, 4, 6, 7, 8, 9, 13, 0, 1, 2, 5, 11, 12};
} // namespace

namespace F = gcCinematicActionFields;

// The numbers on the right are the positions that kWalkOrder refers to, so adding or moving an
// entry means renumbering that array too. A pair gives the first and last version: (5, 5) is read
// in version 5 alone, while (32, 32) lies beyond the accepted versions and keeps the spare holder
// in the walk without storing it.
constinit const gcNodeMember gcDoPlayMovie::s_members[] = {
    NameField<&gcDoPlayMovie::m_name>(),                             // 0
    gcNodeField<&gcDoPlayMovie::m_bSkippable>(),                     // 1
    gcNodeField<&gcDoPlayMovie::m_nSource>(2),                       // 2
    F::Handle<&gcDoPlayMovie::m_hCinematic>(2),                      // 3
    F::Handle<&gcDoPlayMovie::m_hExternalCinematic>(2),              // 4
    gcNodeField<&gcDoPlayMovie::m_streamedCinematic>(2),             // 5
    gcNodeField<&gcDoPlayMovie::m_pInitiator>(2),                    // 6
    gcNodeField<&gcDoPlayMovie::m_parameter>(2),                     // 7
    gcNodeField<&gcDoPlayMovie::m_groupIndex>(4),                    // 8
    gcNodeField<&gcDoPlayMovie::m_entryIndex>(3),                    // 9
    gcNodeField<&gcDoPlayMovie::m_pNameText>(3),                     // 10
    F::DroppedValue<&gcDoPlayMovie::m_spare>(5, 5),                  // 11
    F::DroppedHandle<&gcDoPlayMovie::m_spare>(5, 5),                 // 12
    gcNodeField<&gcDoPlayMovie::m_spare>(32, 32),                    // 13: never stored
};
constinit const gcNodeDescription gcDoPlayMovie::s_frame =
    gcNodeDescribe(gcNodeVersions(1, 6), s_members, kWalkOrder);
GC_NODE_FRAME_DEFINE(gcDoPlayMovie, gcAction)

namespace
{
constexpr nwConnectionHandle kNoConnection = 0;
constexpr unsigned kAllPeers = 0xFFFFFFFFu;

cHandle MovieInitiatorOf(const gcDesiredObject* reference)
{
    cBase* object = reference ? reference->GetObject(true) : nullptr;
    return object && object->IsA(cObject::Type()) ? cHandle(static_cast<cObject*>(object)) : cHandle();
}
} // namespace

// A name text that is set wins even when it yields no characters; the result is then an empty
// name, not the name field.
void gcDoPlayMovie::GetMovieName(char* out) const
{
    if (const gcStringValue* text = m_pNameText.Get())
    {
        char16_t buffer[gcStringValue::kBufferLength];
        // Terminated beforehand, so the buffer reads as empty should the text write nothing into
        // it.
        buffer[0] = 0;
        text->Get(buffer, gcStringValue::kBufferLength);
        int i = 0;
        // Keeps the low byte only: 0x0041 stays 'A', and 0x0141 becomes 'A' as well. The loop
        // stops at index 255 at the latest, which leaves the last place in out for the terminator.
        for (; i < kMaxNameLength && buffer[i] != 0; ++i)
            out[i] = static_cast<char>(buffer[i] & 0xFF);
        out[i] = '\0';
        return;
    }
    const char* name = m_name.Get();
    int i = 0;
    for (; i < kMaxNameLength && name[i] != '\0'; ++i)
        out[i] = name[i];
    out[i] = '\0';
}

float gcDoPlayMovie::Evaluate() const
{
    if (!gcNetGame::HasFullAuthority())
        return 0.0f;
    const cHandle initiator = MovieInitiatorOf(m_pInitiator.Get());

    // At most one of these two is filled below. Both stay empty for a source outside 1 to 6, and
    // the movie then plays alone.
    gcCinematic* cinematic = nullptr;
    cGUID streamed;
    switch (m_nSource)
    {
    case 1:
        cinematic = m_hCinematic.Get();
        if (!cinematic)
            return 0.0f;
        break;
    case 2:
    {
        gcExternalCinematic* external = m_hExternalCinematic.Get();
        if (!external)
            return 0.0f;
        cinematic = &external->GetCinematic();
        break;
    }
    case 3:
        if (!m_streamedCinematic.IsValid() || !gcMap::s_pMap)
            return 0.0f;
        streamed = m_streamedCinematic;
        break;
    case 4:
    case 5:
    case 6:
    {
        static constexpr gcGame::gcFindStreamedCinematicContext kContexts[3] = {
            gcGame::kFindInOwner, gcGame::kFindInMap, gcGame::kFindInGame};
        // Checked before the index expressions run, so without a map they are not evaluated at
        // all.
        if (!gcMap::s_pMap)
            return 0.0f;
        // The case labels keep the subscript within 0 to 2: source 5 gives 1, the running map's
        // configurations.
        const gcStreamedCinematicConfig* config =
            gcGame::FindStreamedCinematic(cFloatToInt(m_groupIndex.Evaluate()), cFloatToInt(m_entryIndex.Evaluate()),
                                          kContexts[m_nSource - 4], this);
        if (!config)
            return 0.0f;
        streamed = config->GetCinematic();
        break;
    }
    default: break;
    }

    char name[kMaxNameLength + 1];
    // The name and the parameter are worked out only after the source has been accepted.
    GetMovieName(name);
    const float parameter = m_parameter.Evaluate();

    // The peers hear only of a movie that plays here: once the player has
    // opened it (a paused movie, a name outside the movie folder or a file
    // that does not open tells them nothing).
    const auto tellPeers = [](void* user) {
        // The callback captures nothing, so the action reaches it through the user pointer.
        if (!gcNetGame::IsServer())
            return;
        const gcDoPlayMovie* action = static_cast<const gcDoPlayMovie*>(user);
        gcNetGame::SendToAll(nwConnection::kSendReliable, gcMsgPlayMovie(action->m_name, action->m_bSkippable), 1,
                             kNoConnection, kAllPeers);
        // Sent off now instead of waiting, since the movie's own frame loop holds up this script
        // until it ends.
        gcNetGame::SendAllBufferedMessages();
    };
    // The name buffer and this action are lent to the call, which lasts as long as the movie. The
    // const_cast only fits the untyped user pointer; the callback turns it back into a const
    // action.
    gcGame::PlayMovie(name, m_bSkippable, cinematic, streamed, initiator, parameter, tellPeers,
                      const_cast<gcDoPlayMovie*>(this));
    return 0.0f;
}
