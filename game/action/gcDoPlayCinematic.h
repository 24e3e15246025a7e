#pragma once
// Starts, queues or stops cinematics on the running map without blocking:
//   0  play the cinematic of the handle (parameter: the first argument)
//   1  queue the streamed cinematic of the stored GUID
//   2  stop the playing instance of the current streamed cinematic
//   3  play the cinematic an external cinematic holds, as 0
//   4, 7, 8  queue the streamed cinematic of entry b of group a of the
//         owner's, the running map's or the game's configurations
//   5  stop every playing instance of the handle's cinematic that the
//      initiator started
//   6  the same for the cinematic an external cinematic holds
// Any other mode does nothing. Only where the script has full authority.
// Stopping ends after as many instances as were playing when it began, and
// never stops an instance twice, so an instance that stays findable until
// the end of the frame cannot hold the script. Always 0.0.
//
// Stored form (versions 2-5): the mode (u32), the cinematic handle, from 3
// the external-cinematic handle, the streamed GUID, the initiator
// (polymorphic entry), the arguments (owned array, trailing empty elements
// dropped), in 5 the group index, from 4 the entry index (value holders).
#include "core/cBaseArray.h"
#include "core/cGUID.h"
#include "core/cHandle.h"
#include "game/camera/gcCinematic.h"
#include "game/camera/gcExternalCinematic.h"
#include "game/ref/gcDesiredObject.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoPlayCinematic : public gcAction
{
    C_REFLECTED_CLASS(gcDoPlayCinematic, gcAction)
    GC_NODE_FRAME(gcDoPlayCinematic)
public:
    explicit gcDoPlayCinematic(cBase* owner = nullptr)
        : gcAction(owner), m_pInitiator(this), m_arguments(this), m_groupIndex(this), m_entryIndex(this)
    {
    }

    float Evaluate() const override;

    // Stops the playing instances of cinematic that initiator started (see
    // above); the number stopped.
    static int StopPlaying(const gcCinematic* cinematic, cHandle initiator);

    void SetMode(int32_t mode) { m_nMode = mode; }
    void SetCinematic(gcCinematic* cinematic) { m_hCinematic = cinematic; }
    void SetExternalCinematic(gcExternalCinematic* external) { m_hExternalCinematic = external; }
    void SetStreamedCinematic(const cGUID& guid) { m_streamedCinematic = guid; }
    void SetInitiator(gcDesiredObject* initiator) { m_pInitiator.Set(initiator); }
    int32_t GetMode() const { return m_nMode; }
    const cHandleT<gcCinematic>& GetCinematicHandle() const { return m_hCinematic; }
    const cHandleT<gcExternalCinematic>& GetExternalCinematicHandle() const { return m_hExternalCinematic; }
    const cGUID& GetStreamedCinematic() const { return m_streamedCinematic; }
    gcDesiredObject* GetInitiator() const { return m_pInitiator.Get(); }
    cBaseArrayT<gcExpression>& GetArguments() { return m_arguments; }
    gcDesiredValue& GetGroupIndex() { return m_groupIndex; }
    gcDesiredValue& GetEntryIndex() { return m_entryIndex; }

private:
    int32_t m_nMode = 0;
    cHandleT<gcCinematic> m_hCinematic;
    cHandleT<gcExternalCinematic> m_hExternalCinematic;
    cGUID m_streamedCinematic;
    cBasePtrT<gcDesiredObject> m_pInitiator;
    cBaseArrayT<gcExpression> m_arguments;
    gcDesiredValue m_groupIndex;
    gcDesiredValue m_entryIndex;
};
