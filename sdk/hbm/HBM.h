#pragma once
// The HOME-button menu library, as a small stand-in: it keeps the record it
// is created with, records every call with its arguments, and plays the
// menu from the controller data handed to HBMCalc instead of drawing one.
// Remote button 1 chooses the first button (the system menu), button 2 the
// second (restart), HOME or B closes the menu (back to the game); a button
// counts when it goes down after the menu opened. A black-out ends a few
// frames later with the restart choice. Resource files are kept as given,
// never parsed; nothing is drawn and no sound is made.
#include "sdk/kpad/KPAD.h"

#include <cstddef>
#include <cstdint>

struct Vec2
{
    float x, y;
};

// What the menu is created with.
struct HBMDataInfo
{
    void* layout;         // layout archive
    void* speakerSounds;  // sound effects for the remote's speaker
    void* messages;       // message texts
    void* config;         // configuration text
    void* work;           // work memory
    int32_t option0;
    int32_t option1;
    int32_t language;     // the console language
    int32_t option3;
    int32_t option4;
    uint32_t configSize;
    uint32_t workSize;
    float frameStep;      // menu animation step per call
    Vec2 adjust;          // horizontal and vertical screen adjustment
    void* allocator;
};

// One controller for HBMCalc: no status when nothing is connected.
struct HBMKPadData
{
    const KPADStatus* kpad;
    Vec2 pos;         // cursor, -1..1
    uint32_t devType; // device type the menu should assume
};

struct HBMControllerData
{
    HBMKPadData pad[4];
};

// HBMCalc's answer while the menu keeps running.
constexpr int32_t HBM_SELECT_NULL = -1;
constexpr int32_t HBM_SELECT_HOMEBTN = 0; // closed: back to the game
constexpr int32_t HBM_SELECT_BTN1 = 1;
constexpr int32_t HBM_SELECT_BTN2 = 2;

void HBMCreate(const HBMDataInfo* info);
void HBMDelete();
void HBMInit();
void HBMCreateSound(void* soundData, void* memory, uint32_t memorySize);
void HBMDeleteSound();
void HBMUpdateSound();
void HBMSetAdjustFlag(int32_t flag);
void HBMSetBlackOutColor(uint8_t r, uint8_t g, uint8_t b);
// One frame of the menu; the choice (0 or more) once the player made one.
int32_t HBMCalc(const HBMControllerData* data);
void HBMDraw();
void HBMStartBlackOut();
// The choice the menu ended with, HBM_SELECT_NULL before one.
int32_t HBMGetSelectBtnNum();

// --- Host side ----------------------------------------------------------------

enum class HBMCallId : uint8_t
{
    Create,
    Delete,
    Init,
    CreateSound,
    DeleteSound,
    UpdateSound,
    SetAdjustFlag,
    SetBlackOutColor,
    Calc,
    Draw,
    StartBlackOut,
    GetSelectBtnNum,
};

struct HBMHostCall
{
    HBMCallId id;
    uintptr_t args[3]; // pointers and values as given, the answer of Calc in args[1]
};

// Frames a black-out lasts before the menu ends with its restart choice.
constexpr int HBM_BLACKOUT_FRAMES = 10;

// The calls since the last clear, oldest first (the first 4096).
const HBMHostCall* HBMHostGetCalls(size_t* count);
size_t HBMHostCountCalls(HBMCallId id);
void HBMHostClearCalls();
// The record of the last HBMCreate.
const HBMDataInfo& HBMHostGetInfo();
// The menu was created and not yet deleted.
bool HBMHostIsCreated();
// Back to the state before any call.
void HBMHostReset();
