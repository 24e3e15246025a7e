/*
 * Stands in for the HOME menu without drawing or playing anything: it logs the menu calls and
 * derives the user's choice from controller buttons or a black-out countdown. All state sits in
 * g_hbm. HBMInit clears the choice, repeated HBMCalc calls settle it, and the HBMHost functions
 * let the host inspect, clear or reset what was gathered.
 */
#include "sdk/hbm/HBM.h"

#include "sdk/wpad/WPAD.h"

namespace
{
constexpr size_t kMaxCalls = 4096;

struct HBMState
{
    HBMHostCall calls[kMaxCalls];
    size_t count = 0;
    HBMDataInfo info{};
    bool created = false;
    int32_t select = HBM_SELECT_NULL;
    int blackOut = -1; // frames left of a black-out, -1 without one
    uint32_t previousHold[4] = {};
};

HBMState g_hbm;

void Record(HBMCallId id, uintptr_t a = 0, uintptr_t b = 0, uintptr_t c = 0)
{
    // Once the log is full, new calls are dropped and the oldest kept, so count never passes
    // kMaxCalls.
    if (g_hbm.count < kMaxCalls)
        g_hbm.calls[g_hbm.count++] = HBMHostCall{id, {a, b, c}};
}

} // namespace

void HBMCreate(const HBMDataInfo* info)
{
    Record(HBMCallId::Create, reinterpret_cast<uintptr_t>(info));
    // The structure is copied, while the log holds the caller's pointer; null gives an empty
    // record.
    g_hbm.info = info ? *info : HBMDataInfo{};
    g_hbm.created = true;
    g_hbm.select = HBM_SELECT_NULL;
    g_hbm.blackOut = -1;
}

void HBMDelete()
{
    Record(HBMCallId::Delete);
    g_hbm.created = false;
}

void HBMInit()
{
    Record(HBMCallId::Init);
    g_hbm.select = HBM_SELECT_NULL;
    g_hbm.blackOut = -1;
    // What is held as the menu opens (the HOME press itself) counts only
    // once it has been let go.
    for (uint32_t& hold : g_hbm.previousHold)
        hold = ~0u;
}

void HBMCreateSound(void* soundData, void* memory, uint32_t memorySize)
{
    Record(HBMCallId::CreateSound, reinterpret_cast<uintptr_t>(soundData), reinterpret_cast<uintptr_t>(memory),
           memorySize);
}

void HBMDeleteSound()
{
    Record(HBMCallId::DeleteSound);
}

void HBMUpdateSound()
{
    Record(HBMCallId::UpdateSound);
}

void HBMSetAdjustFlag(int32_t flag)
{
    Record(HBMCallId::SetAdjustFlag, static_cast<uintptr_t>(flag));
}

void HBMSetBlackOutColor(uint8_t r, uint8_t g, uint8_t b)
{
    Record(HBMCallId::SetBlackOutColor, r, g, b);
}

int32_t HBMCalc(const HBMControllerData* data)
{
    int32_t answer = HBM_SELECT_NULL;
    // A choice sticks: later calls repeat it until HBMCreate, HBMInit or HBMHostReset clears it.
    if (g_hbm.select != HBM_SELECT_NULL)
        answer = g_hbm.select;
    else if (g_hbm.blackOut >= 0)
    {
        // The test uses the value before the decrement, so a count of 2 answers on the third call.
        // Buttons are not read meanwhile.
        if (g_hbm.blackOut-- == 0)
            answer = g_hbm.select = HBM_SELECT_BTN2;
    }
    else if (data)
    {
        // The loop stops at the first pad with an answer, so lower-numbered pads win.
        for (int i = 0; i < 4 && answer == HBM_SELECT_NULL; ++i)
        {
            const KPADStatus* kpad = data->pad[i].kpad;
            const uint32_t hold = kpad ? kpad->hold : 0;
            // Only newly pressed bits remain: hold 0x3 after 0x1 gives 0x2. A pad without status
            // counts as all released.
            const uint32_t down = hold & ~g_hbm.previousHold[i];
            g_hbm.previousHold[i] = hold;
            if (down & WPAD_BUTTON_1)
                answer = HBM_SELECT_BTN1;
            else if (down & WPAD_BUTTON_2)
                answer = HBM_SELECT_BTN2;
            else if (down & (WPAD_BUTTON_HOME | WPAD_BUTTON_B))
                answer = HBM_SELECT_HOMEBTN;
        }
        g_hbm.select = answer;
    }
    // Logged last so that the entry can carry the answer.
    Record(HBMCallId::Calc, reinterpret_cast<uintptr_t>(data), static_cast<uintptr_t>(answer));
    return answer;
}

void HBMDraw()
{
    Record(HBMCallId::Draw);
}

void HBMStartBlackOut()
{
    Record(HBMCallId::StartBlackOut);
    // A running countdown is not restarted, and a choice already made is not overridden.
    if (g_hbm.blackOut < 0 && g_hbm.select == HBM_SELECT_NULL)
        g_hbm.blackOut = HBM_BLACKOUT_FRAMES;
}

int32_t HBMGetSelectBtnNum()
{
    Record(HBMCallId::GetSelectBtnNum, static_cast<uintptr_t>(g_hbm.select));
    return g_hbm.select;
}

// The pointer leads into the live log, so entries are overwritten after a clear; `count` must not
// be null.
const HBMHostCall* HBMHostGetCalls(size_t* count)
{
    *count = g_hbm.count;
    return g_hbm.calls;
}

size_t HBMHostCountCalls(HBMCallId id)
{
    size_t n = 0;
    for (size_t i = 0; i < g_hbm.count; ++i)
        n += g_hbm.calls[i].id == id;
    return n;
}

void HBMHostClearCalls()
{
    g_hbm.count = 0;
}

const HBMDataInfo& HBMHostGetInfo()
{
    return g_hbm.info;
}

bool HBMHostIsCreated()
{
    return g_hbm.created;
}

void HBMHostReset()
{
    g_hbm.count = 0;
    g_hbm.info = HBMDataInfo{};
    g_hbm.created = false;
    g_hbm.select = HBM_SELECT_NULL;
    g_hbm.blackOut = -1;
    // Unlike after HBMInit, a button already held at the next HBMCalc counts as a fresh press.
    for (uint32_t& hold : g_hbm.previousHold)
        hold = 0;
}
