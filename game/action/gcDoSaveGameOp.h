#pragma once
// The scripts' door to persistence: checkpoint capture and restore requests,
// clearing stored region states, saving, loading, resetting, listing and
// deleting profiles and save games through the background save thread, the
// auto-save switch and the storage housekeeping. The action only hands its
// operands to the game settings, the profiles and the memory card and
// returns at once; the outcome of a storage operation shows later, in the
// save-game values and the subscribed lists.
//
// Operands are used as integers (truncated toward zero); only those the
// operation uses are evaluated: operand 2 first (the profile slot, or the
// region-set group of op 3), then operands 4, 3 and 1.
#include "core/cBasePtr.h"
#include "game/ref/gcDesiredValue.h"
#include "game/ref/gcStringValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcGameSettings;
class gcProfile;

class gcDoSaveGameOp : public gcAction
{
    C_REFLECTED_CLASS(gcDoSaveGameOp, gcAction)
    GC_NODE_FRAME(gcDoSaveGameOp)
public:
    enum eOperation : int32_t
    {
        kCapture = 0,           // capture into buffer operand 4
        kRestore = 1,           // restore from buffer operand 4
        kCaptureClearAll = 2,   // forget every stored region state
        kCaptureClear = 3,      // group operand 2, set operand 3 (empty: all sets)
        kProfileSave = 4,       // profile file operand 3, no overwrite
        kProfileSaveOverwrite = 5,
        kProfileLoad = 6,
        kProfileReset = 7,
        kProfileResetSaveGame = 8,
        kProfileList = 9,
        kProfileDelete = 10,    // profile file operand 3
        kProfileDeleteFlagged = 11,
        kSaveGameSaveCapture = 12, // slot operand 3 from buffer operand 4
        kSaveGameSaveCaptureOverwrite = 13,
        kSaveGameLoadCapture = 14,
        kSaveGameSave = 15,     // slot operand 3 of the variables
        kSaveGameSaveOverwrite = 16,
        kSaveGameLoad = 17,
        kSaveGameList = 18,
        kSaveGameDelete = 19,
        kSaveGameDeleteFlagged = 20,
        kSetAutoSave = 21,      // operand 3 != 0
        kDeleteList = 22,
        kMemCardReset = 23,
        kFormat = 24,
        kProfileListClear = 25,
        kNumOperations = 26,
    };
    // Profile files are numbered 0-99 and save-game slots 0-99999: the
    // digits their file names give them.
    static constexpr int32_t kMaxProfileFile = 99;
    static constexpr int32_t kMaxSaveGameSlot = 99999;

    explicit gcDoSaveGameOp(cBase* owner = nullptr)
        : gcAction(owner), m_operand1(this), m_operand2(this), m_operand3(this), m_operand4(this), m_text1(this),
          m_text2(this)
    {
    }

    // 1.0 when the operation was handed on, and for an op code outside
    // 0-25 (nothing done). 0.0, with nothing asked of any service, when a
    // network client asks to capture, restore, clear region states or save
    // or load through a capture buffer (ops 0-3, 12-14), when a profile
    // operation (4-8, 12-20) names no profile, and for a profile file number
    // outside 0-99 (ops 4-6, 10, 11) or a save-game slot outside 0-99999
    // (ops 12-17, 19, 20). 0.0 also when an operation for the background
    // save thread (4-6, 9-20, 22, 24) was dropped because the thread was
    // busy.
    float Evaluate() const override;

    void SetOperation(int32_t operation) { m_nOperation = operation; }
    int32_t GetOperation() const { return m_nOperation; }
    // Operand i (1-4).
    gcDesiredValue& GetOperand(int i);
    void SetText1(gcStringValue* text) { gcNodeFrame::Take(m_text1, text, this); }
    void SetText2(gcStringValue* text) { gcNodeFrame::Take(m_text2, text, this); }
    const gcStringValue* GetText1() const { return m_text1.Get(); }
    const gcStringValue* GetText2() const { return m_text2.Get(); }

private:
    // The ops a network client may not run, and those that name a profile.
    static bool NeedsServer(int32_t operation);
    static bool NeedsProfile(int32_t operation);
    // Evaluates the operands the op uses (4, 3, 1) and calls its service;
    // false when it refused the op or the busy save thread dropped it.
    bool Dispatch(gcGameSettings* settings, gcProfile* profile) const;

    int32_t m_nOperation = kCapture;
    gcDesiredValue m_operand1;
    gcDesiredValue m_operand2;
    gcDesiredValue m_operand3;
    gcDesiredValue m_operand4;
    cBasePtrT<gcStringValue> m_text1;
    cBasePtrT<gcStringValue> m_text2;
};
