#pragma once
// Plays a full-screen movie through the game (which runs its own frame loop
// until the movie ends or is skipped), optionally with a cinematic beside
// it. Sources of the cinematic:
//   1     the cinematic of the cinematic handle
//   2     the cinematic an external cinematic holds
//   3     the streamed cinematic of the stored GUID (needs a running map)
//   4-6   the streamed cinematic of entry b of group a of the owner's, the
//         running map's or the game's configurations (needs a running map)
//   other none
// A source whose condition fails plays nothing, not even the movie. Only
// where the script has full authority; once the player has opened the movie
// (so never for one it refuses), the server (or a single player) tells the
// peers to play it too. A name text,
// when set, replaces the movie name. Always 0.0.
//
// Stored form (versions 1-6): the name, the skip byte; from 2 the source
// (u32), the cinematic and external-cinematic handles, the streamed GUID,
// the initiator (polymorphic entry), the parameter (value holder); from 4
// the group index; from 3 the entry index and the name text (polymorphic
// entry); version 5 ends with a value holder and a handle that are dropped.
#include "core/cGUID.h"
#include "core/cHandle.h"
#include "core/cName.h"
#include "game/camera/gcCinematic.h"
#include "game/camera/gcExternalCinematic.h"
#include "game/ref/gcDesiredObject.h"
#include "game/ref/gcDesiredValue.h"
#include "game/ref/gcStringValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoPlayMovie : public gcAction
{
    C_REFLECTED_CLASS(gcDoPlayMovie, gcAction)
    GC_NODE_FRAME(gcDoPlayMovie)
public:
    // Longest movie name handed to the game, terminator excluded.
    static constexpr int kMaxNameLength = 255;

    explicit gcDoPlayMovie(cBase* owner = nullptr)
        : gcAction(owner), m_pNameText(this), m_pInitiator(this), m_parameter(this), m_groupIndex(this),
          m_entryIndex(this), m_spare(this)
    {
    }

    float Evaluate() const override;

    // The movie's name: the name text's, when set, as the low byte of each
    // character (at most kMaxNameLength), else the name field's. out holds
    // kMaxNameLength + 1 characters.
    void GetMovieName(char* out) const;

    void SetName(const char* name) { m_name.SetText(name); }
    void SetSkippable(bool on) { m_bSkippable = on; }
    void SetSource(int32_t source) { m_nSource = source; }
    void SetCinematic(gcCinematic* cinematic) { m_hCinematic = cinematic; }
    void SetExternalCinematic(gcExternalCinematic* external) { m_hExternalCinematic = external; }
    void SetStreamedCinematic(const cGUID& guid) { m_streamedCinematic = guid; }
    void SetNameText(gcStringValue* text) { m_pNameText.Set(text); }
    void SetInitiator(gcDesiredObject* initiator) { m_pInitiator.Set(initiator); }
    const cName& GetName() const { return m_name; }
    bool GetSkippable() const { return m_bSkippable; }
    int32_t GetSource() const { return m_nSource; }
    const cHandleT<gcCinematic>& GetCinematicHandle() const { return m_hCinematic; }
    const cHandleT<gcExternalCinematic>& GetExternalCinematicHandle() const { return m_hExternalCinematic; }
    const cGUID& GetStreamedCinematic() const { return m_streamedCinematic; }
    gcStringValue* GetNameText() const { return m_pNameText.Get(); }
    gcDesiredObject* GetInitiator() const { return m_pInitiator.Get(); }
    gcDesiredValue& GetParameter() { return m_parameter; }
    gcDesiredValue& GetGroupIndex() { return m_groupIndex; }
    gcDesiredValue& GetEntryIndex() { return m_entryIndex; }
    gcDesiredValue& GetSpare() { return m_spare; }

private:
    cName m_name;
    cBasePtrT<gcStringValue> m_pNameText;
    bool m_bSkippable = true;
    int32_t m_nSource = 0;
    cHandleT<gcCinematic> m_hCinematic;
    cHandleT<gcExternalCinematic> m_hExternalCinematic;
    cGUID m_streamedCinematic;
    cBasePtrT<gcDesiredObject> m_pInitiator;
    gcDesiredValue m_parameter;
    gcDesiredValue m_groupIndex;
    gcDesiredValue m_entryIndex;
    gcDesiredValue m_spare;
};
