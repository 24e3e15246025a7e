/*
 * Turns an op code and the script's operands into one request to the game settings, a profile or
 * the memory card. Evaluate screens the op first, by code range, server right and the profile that
 * operand 2 names, and Dispatch then reads the other operands and makes the call. Requests for the
 * background save thread go through SaveOpQueue, which turns a drop by a busy thread into false.
 * Several tests compare op codes as ranges, so the order of the enumerators is part of the logic.
 */
#include "game/action/gcDoSaveGameOp.h"

#include "core/cSaturate.h"
#include "engine/platform/wii/eMemCard.h"
#include "game/net/gcNetGame.h"
#include "game/save/gcBackgroundSave.h"
#include "game/save/gcGameSettings.h"
#include "game/save/gcProfile.h"

C_REFLECTED_TYPE(gcDoSaveGameOp, "Save Game Op", 0x1A7, &gcDoSaveGameOp::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoSaveGameOp::s_members[] = {
    gcNodeField<&gcDoSaveGameOp::m_nOperation>(),
    gcNodeField<&gcDoSaveGameOp::m_operand1>(),
    gcNodeField<&gcDoSaveGameOp::m_operand2>(),
    gcNodeField<&gcDoSaveGameOp::m_operand3>(),
    gcNodeField<&gcDoSaveGameOp::m_operand4>(),
    gcNodeField<&gcDoSaveGameOp::m_text1>(),
    gcNodeField<&gcDoSaveGameOp::m_text2>(),
};
constinit const gcNodeDescription gcDoSaveGameOp::s_frame = gcNodeDescribe(gcNodeVersions(10, 10), s_members);
GC_NODE_FRAME_DEFINE(gcDoSaveGameOp, gcAction)

namespace
{
// The fraction is dropped before any range test: 99.9 becomes 99 and passes as a profile file
// number, and -0.5 becomes 0 and passes too.
int32_t SaveOpInteger(const gcDesiredValue& operand)
{
    return cFloatToInt(operand.Evaluate());
}

// Both ends are included, so last is the highest number allowed, not a count: with last 99, 99
// passes and 100 fails.
bool SaveOpNumberIn(int32_t value, int32_t last)
{
    return value >= 0 && value <= last;
}

// Runs call, a request to the background save thread; false only when it
// was dropped because the thread was busy (a request refused for another
// reason is the service's business and counts as handed on).
template <class Call>
bool SaveOpQueue(const Call& call)
{
    // Sampled before the call: the thread could finish in between, and a reading taken after a
    // refusal would then miss that it had been busy.
    const bool busy = gcBackgroundSave::Get()->IsInUse();
    // The call is made even when the thread is busy, and its own true wins. A false call gives
    // false if the thread was busy and true if it was idle.
    return call() || !busy;
}
} // namespace

gcDesiredValue& gcDoSaveGameOp::GetOperand(int i)
{
    gcDesiredValue* operands[] = {&m_operand1, &m_operand2, &m_operand3, &m_operand4};
    // Any index outside 1-4 lands on operand 4, so the reference is valid for every i: 1 gives
    // element 0, while 0 and 9 both give element 3.
    return *operands[i >= 1 && i <= 4 ? i - 1 : 3];
}

bool gcDoSaveGameOp::NeedsServer(int32_t operation)
{
    // Covers ops 0-3 and 12-14 by range; an enumerator added or moved inside either range changes
    // who may run it.
    return (operation >= kCapture && operation <= kCaptureClear) ||
           (operation >= kSaveGameSaveCapture && operation <= kSaveGameLoadCapture);
}

bool gcDoSaveGameOp::NeedsProfile(int32_t operation)
{
    // Covers ops 4-8 and 12-20. Ops 9-11 concern profiles too but are left out, because Dispatch
    // sends them to the game settings and needs no profile object.
    return (operation >= kProfileSave && operation <= kProfileResetSaveGame) ||
           (operation >= kSaveGameSaveCapture && operation <= kSaveGameDeleteFlagged);
}

float gcDoSaveGameOp::Evaluate() const
{
    const int32_t operation = m_nOperation;
    if (operation < 0 || operation >= kNumOperations)
        return 1.0f;
    // Tested before any operand is evaluated, so a refused client op has no side effects from
    // operand expressions.
    if (NeedsServer(operation) && !gcNetGame::IsServer())
        return 0.0f;
    gcGameSettings* settings = gcGameSettings::Get();
    gcProfile* profile = nullptr;
    // Dispatch uses the profile pointer without a null test, so each op whose case touches it must
    // be covered by NeedsProfile.
    if (NeedsProfile(operation))
    {
        const int32_t slot = SaveOpInteger(m_operand2);
        // The slot is evaluated even without game settings; a missing settings object then counts
        // as a missing profile and gives 0.0.
        profile = settings ? settings->GetProfile(slot) : nullptr;
        if (!profile)
            return 0.0f;
    }
    return Dispatch(settings, profile) ? 1.0f : 0.0f;
}

// Expects a non-null profile for the NeedsProfile ops. The settings may be null for the others,
// and an op that needs them is then skipped but still answers true.
bool gcDoSaveGameOp::Dispatch(gcGameSettings* settings, gcProfile* profile) const
{
    const int32_t operation = m_nOperation;
    const gcStringValue* text1 = m_text1.Get();
    const gcStringValue* text2 = m_text2.Get();
    switch (operation)
    {
    case kCapture:
    case kRestore:
    {
        // Evaluated before the settings are tested, so the operand's expression runs whether or
        // not there is anything to capture into.
        const int32_t buffer = SaveOpInteger(m_operand4);
        if (settings && operation == kCapture)
            settings->Capture(buffer);
        else if (settings)
            settings->Restore(buffer);
        return true;
    }
    case kCaptureClearAll:
        // The set position takes -1 for every set, as in the next case; here the group is -1 as
        // well.
        if (settings)
            settings->CaptureClear(-1, -1);
        return true;
    case kCaptureClear:
    {
        // An empty set operand means every set of the group.
        const int32_t set = m_operand3.GetValue() ? SaveOpInteger(m_operand3) : -1;
        // Read after operand 3, unlike the profile ops, where Evaluate reads operand 2 before
        // anything else.
        const int32_t group = SaveOpInteger(m_operand2);
        if (settings)
            settings->CaptureClear(group, set);
        return true;
    }
    case kProfileSave:
    case kProfileSaveOverwrite:
    case kProfileLoad:
    {
        const int32_t number = SaveOpInteger(m_operand3);
        const int32_t user = SaveOpInteger(m_operand1);
        // Both operands have been evaluated by now, so a refused number stops the request but not
        // the operands' side effects.
        if (!SaveOpNumberIn(number, kMaxProfileFile))
            return false;
        // The lambda captures locals by reference, which holds because SaveOpQueue runs it before
        // returning.
        if (operation == kProfileLoad)
            return SaveOpQueue([&] { return profile->Load(user, number); });
        return SaveOpQueue(
            [&] { return profile->Save(user, number, operation == kProfileSaveOverwrite, text1, text2); });
    }
    // Both resets call the profile directly instead of through SaveOpQueue, so a busy save thread
    // does not turn their answer into 0.0.
    case kProfileReset:
        profile->Reset(true);
        return true;
    case kProfileResetSaveGame:
        profile->ResetSaveGame(true);
        return true;
    case kProfileList:
    {
        const int32_t user = SaveOpInteger(m_operand1);
        // Without settings the test short-circuits to true, and the thread's state is not
        // consulted.
        return !settings || SaveOpQueue([&] { return settings->ProfileList(user); });
    }
    case kProfileDelete:
    case kProfileDeleteFlagged:
    {
        const int32_t number = SaveOpInteger(m_operand3);
        const int32_t user = SaveOpInteger(m_operand1);
        if (!SaveOpNumberIn(number, kMaxProfileFile))
            return false;
        return !settings ||
               SaveOpQueue([&] { return settings->ProfileDelete(user, number, operation == kProfileDeleteFlagged); });
    }
    case kSaveGameSaveCapture:
    case kSaveGameSaveCaptureOverwrite:
    case kSaveGameLoadCapture:
    case kSaveGameSave:
    case kSaveGameSaveOverwrite:
    case kSaveGameLoad:
    {
        // Separates ops 12-14 from 15-17 by order alone: op 13 takes its buffer from operand 4,
        // while op 16 passes -1 and leaves operand 4 unevaluated.
        const bool fromBuffer = operation <= kSaveGameLoadCapture;
        const int32_t buffer = fromBuffer ? SaveOpInteger(m_operand4) : -1;
        const int32_t slot = SaveOpInteger(m_operand3);
        const int32_t user = SaveOpInteger(m_operand1);
        if (!SaveOpNumberIn(slot, kMaxSaveGameSlot))
            return false;
        if (operation == kSaveGameLoadCapture || operation == kSaveGameLoad)
            return SaveOpQueue([&] { return profile->SaveGameLoad(user, slot, buffer); });
        const bool overwrite = operation == kSaveGameSaveCaptureOverwrite || operation == kSaveGameSaveOverwrite;
        return SaveOpQueue([&] { return profile->SaveGameSave(user, slot, buffer, overwrite, text1, text2); });
    }
    case kSaveGameList:
    {
        const int32_t user = SaveOpInteger(m_operand1);
        return SaveOpQueue([&] { return profile->SaveGameList(user); });
    }
    case kSaveGameDelete:
    case kSaveGameDeleteFlagged:
    {
        const int32_t slot = SaveOpInteger(m_operand3);
        const int32_t user = SaveOpInteger(m_operand1);
        if (!SaveOpNumberIn(slot, kMaxSaveGameSlot))
            return false;
        return SaveOpQueue(
            [&] { return profile->SaveGameDelete(user, slot, operation == kSaveGameDeleteFlagged); });
    }
    case kSetAutoSave:
        // Truncated before the comparison, so 0.9 switches auto-save off and 1.0 switches it on.
        // The flag is static and shared by all users of eMemCard.
        eMemCard::s_bAutoSaveEnabled = SaveOpInteger(m_operand3) != 0;
        return true;
    case kDeleteList:
    {
        const int32_t user = SaveOpInteger(m_operand1);
        return !settings || SaveOpQueue([&] { return settings->DeleteList(user); });
    }
    case kMemCardReset:
        eMemCard::Reset();
        return true;
    case kFormat:
        return !settings || SaveOpQueue([&] { return settings->Format(); });
    case kProfileListClear:
        if (settings)
            settings->ProfileListClear();
        return true;
    default:
        return true;
    }
}
