#pragma once
// Host side of the reading library of the remote stand-in: the settings the
// game made, exact samples for the next read, and how long a Motion Plus
// calibration takes.
#include "sdk/kpad/KPAD.h"

#include <cstdint>

struct KPADHostChannel
{
    float posParam[2], horiParam[2], distParam[2], accParam[2]; // radius, sensitivity
    bool dpdEnabled;
    bool aimingMode;
    uint8_t mplsMode; // 0: Motion Plus off
    float mplsAngle[3];
    KPADDirection mplsDirection;
    bool zeroPlay;
    float zeroPlayParam;
    bool dirRevise;
    KPADDirection dirReviseBase;
    float dirReviseParam;
    bool accRevise;
    float accReviseParam[2];
    bool dpdRevise;
    float dpdReviseParam;
    bool calibrating;
};

// The settings of a channel (0-3; others give the defaults).
KPADHostChannel KPADHostGetChannel(int32_t channel);
void* KPADHostGetMplsWorkarea();

// Queues an exact sample (the oldest first; at most 64 a channel are kept).
// The next read of the channel returns the queued samples, newest first and
// at most its count, in place of the remote's own, whether a remote is
// connected or not.
void KPADHostQueueSample(int32_t channel, const KPADStatus& sample);

// Work calls a calibration takes; the last of them answers 0.0 (default 60,
// at least 1).
void KPADHostSetCalibrationCalls(uint32_t calls);

// Both remote libraries back to the state before KPADInit (WPADHostReset
// included).
void KPADHostReset();
