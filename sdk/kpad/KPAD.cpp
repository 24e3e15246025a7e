/*
 * Turns the scripted state of each remote into the samples the game reads, and keeps the settings
 * the game makes so that a test can ask for them. KPADRead hands out either the channel's queue of
 * exact samples or the device state converted at each due sample time. Of the settings, only the
 * pointer switch changes a sample; the others are stored. The game's calls run WPADInternal::Enter
 * first and then take the lock shared with the WPAD library before touching a channel, while the
 * host calls take the lock without Enter.
 */
#include "sdk/kpad/KPAD.h"

#include "sdk/kpad/KPADHost.h"
#include "sdk/wpad/WPADHost.h"
#include "sdk/wpad/WPADInternal.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr uint32_t kMplsWorkSize = 2048;
constexpr size_t kMaxQueued = 64;
constexpr uint32_t kDefaultCalibrationCalls = 60;

// The three last values are those of the sample converted most recently, which samples passed over
// or taken from the queue do not update. The calibration count has meaning only while
// settings.calibrating is set.
struct Channel
{
    KPADHostChannel settings;
    int64_t lastSample = 0; // index of the newest sample read (sample k falls due at k periods)
    float lastAcc = 0.0f, lastNunchukAcc = 0.0f, lastDist = 0.0f;
    uint32_t calibrationLeft = 0;
    std::vector<KPADStatus> queued;
};

KPADDirection Identity()
{
    return {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
}

// The state KPADInit and KPADHostReset return a channel to: no sample read, nothing queued,
// pointer on.
Channel Fresh()
{
    Channel c;
    // The settings have no initialisers of their own, so this zeroes them; the lines below then
    // set the defaults that are not zero. A zeroed direction would be three null vectors, not an
    // attitude.
    c.settings = KPADHostChannel{};
    c.settings.dpdEnabled = true;
    c.settings.mplsDirection = Identity();
    c.settings.dirReviseBase = Identity();
    return c;
}

struct Library
{
    // One Fresh() for each channel; an element left out of the list would get Channel's own
    // defaults, without the pointer switched on.
    Channel channels[WPAD_MAX_CHANNELS] = {Fresh(), Fresh(), Fresh(), Fresh()};
    void* mplsWork = nullptr;
    uint32_t calibrationCalls = kDefaultCalibrationCalls;
};

// Built on first use. Callers hold the lock while they use the result.
Library& Lib()
{
    static Library s_library;
    return s_library;
}

float Length(const float v[3])
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

KPADVec3 Vec(const float v[3])
{
    return {v[0], v[1], v[2]};
}

// The sample a remote sends in the given state; the speeds are changes since
// the channel's sample before.
KPADStatus Sample(Channel& c, const WPADDeviceState& s)
{
    KPADStatus out{};
    out.hold = s.buttons;
    out.acc = Vec(s.accel);
    out.accValue = Length(s.accel);
    // Measured against the sample converted before and then stored, so samples must be converted
    // oldest first. The first one after a reset is measured against 0: at rest, with a length of
    // 1, it reports a speed of 1.
    out.accSpeed = out.accValue - c.lastAcc;
    c.lastAcc = out.accValue;

    // With the pointer off or off the screen the distance counts as 0, so losing it at 2 m gives a
    // distSpeed of -2. The position is still passed on; only dpdValid tells that it does not
    // count.
    const bool pointer = s.pointerValid && c.settings.dpdEnabled;
    out.pos = {s.pointer[0], s.pointer[1]};
    out.dpdValid = pointer ? 1 : 0;
    out.dist = pointer ? s.distance : 0.0f;
    out.distSpeed = out.dist - c.lastDist;
    c.lastDist = out.dist;

    out.device = s.device;
    out.error = static_cast<int8_t>(WPAD_ERR_OK);

    // The Nunchuk stick and the left Classic stick share the same script values, and both records
    // are filled whatever device is attached.
    out.nunchuk.stick = {s.stick[0][0], s.stick[0][1]};
    out.nunchuk.acc = Vec(s.nunchukAccel);
    out.nunchuk.accValue = Length(s.nunchukAccel);
    out.nunchuk.accSpeed = out.nunchuk.accValue - c.lastNunchukAcc;
    c.lastNunchukAcc = out.nunchuk.accValue;

    out.classic.hold = s.classicButtons;
    out.classic.leftStick = {s.stick[0][0], s.stick[0][1]};
    out.classic.rightStick = {s.stick[1][0], s.stick[1][1]};
    out.classic.leftTrigger = s.trigger[0];
    out.classic.rightTrigger = s.trigger[1];

    out.mpls.speed = Vec(s.gyroSpeed);
    out.mpls.dir = {Vec(s.gyroDir[0]), Vec(s.gyroDir[1]), Vec(s.gyroDir[2])};
    return out;
}

void SetPair(float* pair, float a, float b)
{
    pair[0] = a;
    pair[1] = b;
}

// Runs f on the channel's record under the lock, after the call's opening.
template <class F>
void WithChannel(int32_t channel, F f)
{
    // Enter runs before the lock is taken, and also for a channel out of range, for which f is
    // then skipped without an error.
    WPADInternal::Enter();
    std::lock_guard lock(WPADInternal::Mutex());
    if (WPADInternal::ValidChannel(channel))
        f(Lib().channels[channel]);
}
} // namespace

void KPADInit()
{
    WPADInternal::Enter();
    std::lock_guard lock(WPADInternal::Mutex());
    WPADInternal::Start();
    // Drops settings, queued samples and a running calibration. The Motion Plus work area and the
    // calibration length belong to the library record and stay.
    for (Channel& c : Lib().channels)
        c = Fresh();
}

void KPADReset()
{
    WPADInternal::Enter();
}

uint32_t KPADGetMplsWorkSize()
{
    WPADInternal::Enter();
    return kMplsWorkSize;
}

void KPADSetMplsWorkarea(void* work)
{
    WPADInternal::Enter();
    std::lock_guard lock(WPADInternal::Mutex());
    Lib().mplsWork = work;
}

WPADCallback KPADSetConnectCallback(int32_t channel, WPADCallback callback)
{
    WPADInternal::Enter();
    std::lock_guard lock(WPADInternal::Mutex());
    // A channel out of range answers null, the same as a channel that had no callback.
    return WPADInternal::ValidChannel(channel) ? WPADInternal::SetConnectCallback(channel, callback) : nullptr;
}

int32_t KPADRead(int32_t channel, KPADStatus* samples, uint32_t max)
{
    WPADInternal::Enter();
    std::lock_guard lock(WPADInternal::Mutex());
    if (!WPADInternal::ValidChannel(channel) || !samples)
        return 0;
    Channel& c = Lib().channels[channel];
    const int64_t now = WPADInternal::CatchUp();
    const int64_t newest = now / WPADInternal::kSamplePeriod;
    // With sample 10 read last and the clock at 14.5 periods, newest is 14 and samples 11 to 14
    // are due. A max of 2 moves first to 13, and the caller gets 14, then 13.
    int64_t first = c.lastSample + 1;
    // Moved on before the early returns, so a read served from the queue or with a max of 0 uses
    // up the due samples too. The maximum keeps the index from going back.
    c.lastSample = std::max(c.lastSample, newest);

    // Queued samples replace the remote's own for this one read. Those beyond max are the oldest,
    // and are dropped with the rest of the queue.
    if (!c.queued.empty())
    {
        const size_t n = std::min<size_t>(c.queued.size(), max);
        for (size_t i = 0; i < n; ++i)
            samples[i] = c.queued[c.queued.size() - 1 - i];
        c.queued.clear();
        WPADInternal::DeviceAt(channel, now);
        return static_cast<int32_t>(n);
    }

    if (newest < first || max == 0)
    {
        WPADInternal::DeviceAt(channel, now);
        return 0;
    }
    // Only the newest `max` are returned: the older ones are passed over.
    if (newest - first + 1 > static_cast<int64_t>(max))
        first = newest - static_cast<int64_t>(max) + 1;
    uint32_t n = 0;
    for (int64_t k = first; k <= newest; ++k)
    {
        // The state is asked for at each sample's own time, in rising order as Sample needs. Times
        // at which the remote was disconnected yield nothing, so n can be smaller than the range.
        const WPADDeviceState& s = WPADInternal::DeviceAt(channel, k * WPADInternal::kSamplePeriod);
        if (s.connected)
            samples[n++] = Sample(c, s);
    }
    // Converted oldest first for the speeds, returned newest first.
    std::reverse(samples, samples + n);
    return static_cast<int32_t>(n);
}

void KPADSetPosParam(int32_t channel, float radius, float sensitivity)
{
    WithChannel(channel, [&](Channel& c) { SetPair(c.settings.posParam, radius, sensitivity); });
}

void KPADSetHoriParam(int32_t channel, float radius, float sensitivity)
{
    WithChannel(channel, [&](Channel& c) { SetPair(c.settings.horiParam, radius, sensitivity); });
}

void KPADSetDistParam(int32_t channel, float radius, float sensitivity)
{
    WithChannel(channel, [&](Channel& c) { SetPair(c.settings.distParam, radius, sensitivity); });
}

void KPADSetAccParam(int32_t channel, float radius, float sensitivity)
{
    WithChannel(channel, [&](Channel& c) { SetPair(c.settings.accParam, radius, sensitivity); });
}

void KPADEnableDPD(int32_t channel)
{
    WithChannel(channel, [](Channel& c) { c.settings.dpdEnabled = true; });
}

void KPADDisableDPD(int32_t channel)
{
    WithChannel(channel, [](Channel& c) { c.settings.dpdEnabled = false; });
}

void KPADEnableAimingMode(int32_t channel)
{
    WithChannel(channel, [](Channel& c) { c.settings.aimingMode = true; });
}

void KPADDisableAimingMode(int32_t channel)
{
    WithChannel(channel, [](Channel& c) { c.settings.aimingMode = false; });
}

void KPADEnableMpls(int32_t channel, uint8_t mode)
{
    WithChannel(channel, [&](Channel& c) { c.settings.mplsMode = mode; });
}

void KPADDisableMpls(int32_t channel)
{
    WithChannel(channel, [](Channel& c) { c.settings.mplsMode = 0; });
}

void KPADSetMplsAngle(int32_t channel, float ax, float ay, float az)
{
    WithChannel(channel, [&](Channel& c) {
        c.settings.mplsAngle[0] = ax;
        c.settings.mplsAngle[1] = ay;
        c.settings.mplsAngle[2] = az;
    });
}

void KPADSetMplsDirection(int32_t channel, const KPADDirection* dir)
{
    // A null direction keeps the one set before; KPADSetMplsDirReviseBase treats its argument the
    // same way.
    WithChannel(channel, [&](Channel& c) {
        if (dir)
            c.settings.mplsDirection = *dir;
    });
}

void KPADEnableMplsZeroPlay(int32_t channel)
{
    WithChannel(channel, [](Channel& c) { c.settings.zeroPlay = true; });
}

void KPADDisableMplsZeroPlay(int32_t channel)
{
    WithChannel(channel, [](Channel& c) { c.settings.zeroPlay = false; });
}

void KPADSetMplsZeroPlayParam(int32_t channel, float radius)
{
    WithChannel(channel, [&](Channel& c) { c.settings.zeroPlayParam = radius; });
}

void KPADEnableMplsDirRevise(int32_t channel)
{
    WithChannel(channel, [](Channel& c) { c.settings.dirRevise = true; });
}

void KPADDisableMplsDirRevise(int32_t channel)
{
    WithChannel(channel, [](Channel& c) { c.settings.dirRevise = false; });
}

void KPADSetMplsDirReviseBase(int32_t channel, const KPADDirection* base)
{
    WithChannel(channel, [&](Channel& c) {
        if (base)
            c.settings.dirReviseBase = *base;
    });
}

void KPADSetMplsDirReviseParam(int32_t channel, float strength)
{
    WithChannel(channel, [&](Channel& c) { c.settings.dirReviseParam = strength; });
}

void KPADEnableMplsAccRevise(int32_t channel)
{
    WithChannel(channel, [](Channel& c) { c.settings.accRevise = true; });
}

void KPADDisableMplsAccRevise(int32_t channel)
{
    WithChannel(channel, [](Channel& c) { c.settings.accRevise = false; });
}

void KPADSetMplsAccReviseParam(int32_t channel, float strength, float range)
{
    WithChannel(channel, [&](Channel& c) { SetPair(c.settings.accReviseParam, strength, range); });
}

void KPADEnableMplsDpdRevise(int32_t channel)
{
    WithChannel(channel, [](Channel& c) { c.settings.dpdRevise = true; });
}

void KPADDisableMplsDpdRevise(int32_t channel)
{
    WithChannel(channel, [](Channel& c) { c.settings.dpdRevise = false; });
}

void KPADSetMplsDpdReviseParam(int32_t channel, float strength)
{
    WithChannel(channel, [&](Channel& c) { c.settings.dpdReviseParam = strength; });
}

void KPADStartMplsCalibration(int32_t channel)
{
    WithChannel(channel, [](Channel& c) {
        c.settings.calibrating = true;
        // Starting again during a calibration begins the count anew.
        c.calibrationLeft = Lib().calibrationCalls;
    });
}

float KPADWorkMplsCalibration(int32_t channel)
{
    float left = 0.0f;
    WithChannel(channel, [&](Channel& c) {
        if (!c.settings.calibrating)
            return;
        // With the default of 60 the first call answers 59/60, about 0.98, and the 60th ends the
        // calibration with 0.0. The count starts at 1 or more, so it reaches 0 without wrapping.
        if (--c.calibrationLeft == 0)
        {
            c.settings.calibrating = false;
            return;
        }
        left = static_cast<float>(c.calibrationLeft) / static_cast<float>(Lib().calibrationCalls);
    });
    return left;
}

void KPADStopMplsCalibration(int32_t channel)
{
    // The leftover count needs no clearing, since the next start sets it again.
    WithChannel(channel, [](Channel& c) { c.settings.calibrating = false; });
}

KPADHostChannel KPADHostGetChannel(int32_t channel)
{
    std::lock_guard lock(WPADInternal::Mutex());
    // Returned by value, so the caller's copy does not follow later changes.
    return WPADInternal::ValidChannel(channel) ? Lib().channels[channel].settings : Fresh().settings;
}

void* KPADHostGetMplsWorkarea()
{
    std::lock_guard lock(WPADInternal::Mutex());
    return Lib().mplsWork;
}

void KPADHostQueueSample(int32_t channel, const KPADStatus& sample)
{
    std::lock_guard lock(WPADInternal::Mutex());
    if (!WPADInternal::ValidChannel(channel))
        return;
    std::vector<KPADStatus>& queued = Lib().channels[channel].queued;
    // A full queue gives up its oldest sample, so the newest 64 are kept.
    if (queued.size() == kMaxQueued)
        queued.erase(queued.begin());
    queued.push_back(sample);
}

void KPADHostSetCalibrationCalls(uint32_t calls)
{
    std::lock_guard lock(WPADInternal::Mutex());
    // A length of 0 would make the countdown wrap below zero on its first call. A calibration
    // already running keeps the count it started with.
    Lib().calibrationCalls = std::max<uint32_t>(calls, 1);
}

void KPADHostReset()
{
    // Done before this function takes the shared lock, not while holding it.
    WPADHostReset();
    std::lock_guard lock(WPADInternal::Mutex());
    Library& lib = Lib();
    for (Channel& c : lib.channels)
        c = Fresh();
    lib.mplsWork = nullptr;
    lib.calibrationCalls = kDefaultCalibrationCalls;
}
