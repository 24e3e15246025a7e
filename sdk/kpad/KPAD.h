#pragma once
// Remote stand-in, the reading library: samples of each remote and its
// extension, pointer and motion settings, Motion Plus and its calibration.
//
// A remote sends 200 samples a second of time-base time. KPADRead returns,
// newest first, the samples that fell due since the channel's last read (at
// most the caller's count; older ones are dropped), each holding the remote as
// the script had it at that sample's time. Tests can queue exact samples
// instead (KPADHost.h).
#include "sdk/wpad/WPAD.h"

#include <cstdint>

struct KPADVec2
{
    float x, y;
};

struct KPADVec3
{
    float x, y, z;
};

// An attitude as three axis vectors.
struct KPADDirection
{
    KPADVec3 X, Y, Z;
};

struct KPADNunchukStatus
{
    KPADVec2 stick;  // -1..1, right and up positive
    KPADVec3 acc;    // g, in the Nunchuk's axes; level at rest it reads (0, -1, 0)
    float accValue;  // length of acc
    float accSpeed;  // change of accValue since the sample before
};

struct KPADClassicStatus
{
    uint32_t hold;   // WPAD_CLASSIC_* bits held
    KPADVec2 leftStick, rightStick; // -1..1
    float leftTrigger, rightTrigger; // 0..1
};

struct KPADMplsStatus
{
    KPADVec3 speed;      // turns a second about the remote's X, Y and Z axes
    KPADDirection dir;   // the attitude Motion Plus estimates
};

struct KPADStatus
{
    uint32_t hold;     // WPAD_BUTTON_* bits held
    KPADVec3 acc;      // g, in the remote's axes; lying flat at rest it reads (0, -1, 0)
    float accValue;    // length of acc
    float accSpeed;    // change of accValue since the sample before
    KPADVec2 pos;      // pointer on the screen, -1..1, X right and Y down
    float dist;        // pointer distance in metres (0 while not valid)
    float distSpeed;   // change of dist since the sample before
    uint8_t dpdValid;  // non-zero when the pointer sees the screen
    uint8_t device;    // device code at the sample's time
    int8_t error;      // WPAD_ERR_OK, or the failure of this sample
    KPADNunchukStatus nunchuk;
    KPADClassicStatus classic;
    KPADMplsStatus mpls;
};

// Starts the library (and the script's clock).
void KPADInit();
// Back to the library's processing defaults (nothing is simulated by them).
void KPADReset();

uint32_t KPADGetMplsWorkSize();
// The work memory Motion Plus needs; null detaches it.
void KPADSetMplsWorkarea(void* work);

// Returns the callback it replaces. A callback installed on a channel with a
// connected remote hears of that remote from the next call.
WPADCallback KPADSetConnectCallback(int32_t channel, WPADCallback callback);

// Fills up to max samples, newest first; returns their count (0 when none
// fell due or no remote is connected).
int32_t KPADRead(int32_t channel, KPADStatus* samples, uint32_t max);

// Play radius and sensitivity of the pointer position, horizon and distance,
// and of the acceleration (kept).
void KPADSetPosParam(int32_t channel, float radius, float sensitivity);
void KPADSetHoriParam(int32_t channel, float radius, float sensitivity);
void KPADSetDistParam(int32_t channel, float radius, float sensitivity);
void KPADSetAccParam(int32_t channel, float radius, float sensitivity);

// The pointer (on by default); while off, samples carry no valid pointer.
void KPADEnableDPD(int32_t channel);
void KPADDisableDPD(int32_t channel);
void KPADEnableAimingMode(int32_t channel);
void KPADDisableAimingMode(int32_t channel);

// Motion Plus settings (kept; the attitude in samples is the script's).
void KPADEnableMpls(int32_t channel, uint8_t mode);
void KPADDisableMpls(int32_t channel);
void KPADSetMplsAngle(int32_t channel, float ax, float ay, float az);
void KPADSetMplsDirection(int32_t channel, const KPADDirection* dir);
void KPADEnableMplsZeroPlay(int32_t channel);
void KPADDisableMplsZeroPlay(int32_t channel);
void KPADSetMplsZeroPlayParam(int32_t channel, float radius);
void KPADEnableMplsDirRevise(int32_t channel);
void KPADDisableMplsDirRevise(int32_t channel);
void KPADSetMplsDirReviseBase(int32_t channel, const KPADDirection* base);
void KPADSetMplsDirReviseParam(int32_t channel, float strength);
void KPADEnableMplsAccRevise(int32_t channel);
void KPADDisableMplsAccRevise(int32_t channel);
void KPADSetMplsAccReviseParam(int32_t channel, float strength, float range);
void KPADEnableMplsDpdRevise(int32_t channel);
void KPADDisableMplsDpdRevise(int32_t channel);
void KPADSetMplsDpdReviseParam(int32_t channel, float strength);

// Calibration: each work call answers what is left (above 0) and 0.0 on the
// call that ends it; without a running calibration it answers 0.0.
void KPADStartMplsCalibration(int32_t channel);
float KPADWorkMplsCalibration(int32_t channel);
void KPADStopMplsCalibration(int32_t channel);
