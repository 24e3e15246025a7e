/*
 * Plays a timed script of controller events into four channels and answers the library's calls
 * from the state that results. Ordinary calls begin with Enter, which applies the events now due
 * and delivers waiting reports outside the lock; the stream calls only catch up, and the WPADHost
 * calls do neither. Rewind deals the script out to the channels, either from Start or when a
 * script is loaded while the library runs. Each channel is replayed twice, by a live cursor for
 * the calls here and by a sampled one for DeviceAt.
 */
#include "sdk/wpad/WPAD.h"

#include "sdk/os/OSTime.h"
#include "sdk/wpad/WPADHost.h"
#include "sdk/wpad/WPADInternal.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

namespace
{
constexpr size_t kMaxCalls = 4096;

// Two cursors run over one event list because samples may be asked for times earlier than the live
// device has reached. Both states begin at rest and pass through the same events.
struct Channel
{
    std::vector<WPADScriptEvent> events; // this channel's, in time order
    size_t liveNext = 0;                 // first event the live device has not seen
    size_t sampleNext = 0;               // first event the sampled device has not seen
    WPADDeviceState live = WPADDeviceState::AtRest();
    WPADDeviceState sampled = WPADDeviceState::AtRest();
    WPADCallback connectCallback = nullptr;
    WPADCallback extensionCallback = nullptr;
    uint32_t dataFormat = WPAD_FORMAT_NONE;
    uint32_t motor = WPAD_MOTOR_STOP;
    bool speakerOn = false;      // switched on, and not off since
    bool speakerPlaying = false; // told to play since it was switched on
};

enum class ReportKind : uint8_t
{
    Connection,
    Extension,
    Speaker,
};

struct Report
{
    ReportKind kind;
    int32_t channel;
    int32_t result;
    WPADCallback callback; // speaker reports only; the others use the channel's current callback
};

struct Library
{
    std::mutex mutex;
    // Without a script: a bare remote on channel 0 from the start.
    std::vector<WPADScriptEvent> script;
    // Tells a loaded script without events, which leaves every channel empty, from no script at
    // all, which puts a remote on channel 0.
    bool scripted = false;
    bool started = false;
    // The host moves the script's clock (WPADHostHoldScript): `held` is
    // where it stands.
    bool hostClock = false;
    int64_t held = 0;
    OSTime origin = 0;
    Channel channels[WPAD_MAX_CHANNELS];
    std::vector<Report> pending;
    std::deque<WPADHostCall> calls;
    std::deque<WPADHostSpeakerPacket> packets;
    WPADAllocFunc alloc = nullptr;
    WPADFreeFunc free = nullptr;
};

// Never destroyed: the speaker stream is fed from an alarm, which may still
// run while static destructors do.
Library& Lib()
{
    static Library* s_library = new Library;
    return *s_library;
}

// Kept per thread, so a callback in progress on one thread does not hold back delivery on another.
thread_local bool t_inCallback = false;

int64_t TicksOf(int64_t ms)
{
    return OSMillisecondsToTicks(ms);
}

// The caller holds the lock. At kMaxCalls entries the oldest is dropped before the new one goes
// in.
void Record(WPADHostCallKind kind, int32_t channel, uint32_t value)
{
    Library& lib = Lib();
    if (lib.calls.size() == kMaxCalls)
        lib.calls.pop_front();
    lib.calls.push_back({kind, channel, value});
}

// Splits the script (or the default) over the channels and rewinds them.
void Rewind()
{
    // Cursors and both device states go back together with the new lists. Callbacks, formats,
    // motors and speaker flags are left alone; Start and WPADHostReset clear those themselves.
    Library& lib = Lib();
    for (Channel& c : lib.channels)
    {
        c.events.clear();
        c.liveNext = c.sampleNext = 0;
        c.live = c.sampled = WPADDeviceState::AtRest();
    }
    if (lib.scripted)
    {
        for (const WPADScriptEvent& e : lib.script)
            lib.channels[e.channel].events.push_back(e);
    }
    else
    {
        WPADScriptEvent connect{};
        connect.op = WPADScriptOp::Connect;
        connect.device = WPAD_DEVICE_REMOTE;
        lib.channels[0].events.push_back(connect);
    }
    lib.origin = OSGetTime();
    lib.held = 0;
}

void Queue(ReportKind kind, int32_t channel, int32_t result, WPADCallback callback = nullptr)
{
    Lib().pending.push_back({kind, channel, result, callback});
}

// Queues nothing when no callback is set at the moment of the change, so one installed later does
// not hear of it. SetConnectCallback makes up for this when a remote is already connected.
void QueueChange(int32_t channel, WPADScriptChange change)
{
    const Channel& c = Lib().channels[channel];
    switch (change)
    {
    case WPADScriptChange::Connected:
    case WPADScriptChange::Disconnected:
        if (c.connectCallback)
            Queue(ReportKind::Connection, channel,
                  change == WPADScriptChange::Connected ? WPAD_ERR_OK : WPAD_ERR_NO_DEVICE);
        break;
    case WPADScriptChange::Extension:
        if (c.extensionCallback)
            Queue(ReportKind::Extension, channel, c.live.device);
        break;
    case WPADScriptChange::None:
        break;
    }
}
} // namespace

namespace WPADInternal
{
std::mutex& Mutex()
{
    return Lib().mutex;
}

// Applies the events at or before the present time: with events at 0, 100 and 250 ms and the clock
// at 100 ms, the first two are applied and liveNext ends at 2. Channels are handled one after
// another, so reports raised in one pass are queued by channel first, then by time.
int64_t CatchUp()
{
    Library& lib = Lib();
    if (!lib.started)
        return 0;
    const int64_t now = lib.hostClock ? lib.held : OSGetTime() - lib.origin;
    if (now < 0)
        return 0;
    for (int32_t i = 0; i < WPAD_MAX_CHANNELS; ++i)
    {
        Channel& c = lib.channels[i];
        while (c.liveNext < c.events.size() && TicksOf(c.events[c.liveNext].timeMs) <= now)
        {
            const WPADScriptChange change = WPADApplyScriptEvent(c.events[c.liveNext++], &c.live);
            // After a reconnect the speaker must be switched on and told to play again before
            // packets are taken.
            if (change == WPADScriptChange::Disconnected)
                c.speakerOn = c.speakerPlaying = false;
            QueueChange(i, change);
        }
    }
    return now;
}

// Must be called without the lock: std::mutex is not recursive, and this takes it itself.
void Enter()
{
    std::vector<Report> due;
    {
        std::lock_guard lock(Mutex());
        CatchUp();
        // A call made from inside a callback still moves the devices on but leaves the reports
        // queued, which keeps callbacks from nesting.
        if (t_inCallback)
            return;
        // Taking the whole list under the lock lets callbacks queue new reports without disturbing
        // the loop below.
        due.swap(Lib().pending);
    }
    t_inCallback = true;
    for (const Report& r : due)
    {
        WPADCallback callback = r.callback;
        if (r.kind != ReportKind::Speaker)
        {
            // Looked up anew for each report, since an earlier callback may have replaced or
            // removed this one. The lock ends with this block, so the callback can call into the
            // library.
            std::lock_guard lock(Mutex());
            const Channel& c = Lib().channels[r.channel];
            callback = r.kind == ReportKind::Connection ? c.connectCallback : c.extensionCallback;
        }
        if (callback)
            callback(r.channel, r.result);
    }
    t_inCallback = false;
}

void Start()
{
    Library& lib = Lib();
    lib.started = true;
    lib.pending.clear();
    Rewind();
    for (Channel& c : lib.channels)
    {
        c.connectCallback = c.extensionCallback = nullptr;
        c.dataFormat = WPAD_FORMAT_NONE;
        c.motor = WPAD_MOTOR_STOP;
        c.speakerOn = c.speakerPlaying = false;
    }
}

// The change each event returns is ignored because the live cursor queues the reports. The
// reference points into shared state, so use it only while the lock is held.
const WPADDeviceState& DeviceAt(int32_t channel, int64_t ticks)
{
    Channel& c = Lib().channels[channel];
    while (c.sampleNext < c.events.size() && TicksOf(c.events[c.sampleNext].timeMs) <= ticks)
        WPADApplyScriptEvent(c.events[c.sampleNext++], &c.sampled);
    return c.sampled;
}

const WPADDeviceState& Device(int32_t channel)
{
    return Lib().channels[channel].live;
}

WPADCallback SetConnectCallback(int32_t channel, WPADCallback callback)
{
    Channel& c = Lib().channels[channel];
    WPADCallback old = c.connectCallback;
    c.connectCallback = callback;
    // Covers a remote that connected while no callback was set.
    if (callback && c.live.connected)
        Queue(ReportKind::Connection, channel, WPAD_ERR_OK);
    return old;
}
} // namespace WPADInternal

using namespace WPADInternal;

void WPADRegisterAllocator(WPADAllocFunc alloc, WPADFreeFunc free)
{
    Enter();
    std::lock_guard lock(Mutex());
    Lib().alloc = alloc;
    Lib().free = free;
}

int32_t WPADProbe(int32_t channel, uint32_t* device)
{
    Enter();
    std::lock_guard lock(Mutex());
    if (!ValidChannel(channel) || !Device(channel).connected)
        return WPAD_ERR_NO_DEVICE;
    if (device)
        *device = Device(channel).device;
    return WPAD_ERR_OK;
}

int32_t WPADGetInfo(int32_t channel, WPADInfo* info)
{
    Enter();
    std::lock_guard lock(Mutex());
    if (!ValidChannel(channel) || !Device(channel).connected || !info)
        return WPAD_ERR_NO_DEVICE;
    info->battery = Device(channel).battery;
    info->lowBattery = info->battery <= 1 ? 1 : 0;
    return WPAD_ERR_OK;
}

void WPADDisconnect(int32_t channel)
{
    Enter();
    std::lock_guard lock(Mutex());
    if (!ValidChannel(channel))
        return;
    Record(WPADHostCallKind::Disconnect, channel, 0);
    Channel& c = Lib().channels[channel];
    // Samples from now on see the remote gone; the script may connect it again.
    while (c.sampleNext < c.liveNext)
        WPADApplyScriptEvent(c.events[c.sampleNext++], &c.sampled);
    // The sampled device has now had every event the live one has, so an older Connect cannot be
    // applied later and bring the remote back.
    c.sampled.connected = false;
    c.speakerOn = c.speakerPlaying = false;
    if (c.live.connected)
    {
        c.live.connected = false;
        QueueChange(channel, WPADScriptChange::Disconnected);
    }
}

void WPADShutdown()
{
    Enter();
    std::lock_guard lock(Mutex());
    // Nothing but the record changes here: devices, callbacks and waiting reports stay as they
    // are.
    Record(WPADHostCallKind::Shutdown, -1, 0);
}

int32_t WPADSetDataFormat(int32_t channel, uint32_t format)
{
    Enter();
    std::lock_guard lock(Mutex());
    if (!ValidChannel(channel))
        return WPAD_ERR_NO_DEVICE;
    Record(WPADHostCallKind::DataFormat, channel, format);
    Lib().channels[channel].dataFormat = format;
    return WPAD_ERR_OK;
}

uint32_t WPADGetDataFormat(int32_t channel)
{
    Enter();
    std::lock_guard lock(Mutex());
    return ValidChannel(channel) ? Lib().channels[channel].dataFormat : WPAD_FORMAT_NONE;
}

WPADCallback WPADSetExtensionCallback(int32_t channel, WPADCallback callback)
{
    Enter();
    std::lock_guard lock(Mutex());
    if (!ValidChannel(channel))
        return nullptr;
    WPADCallback old = Lib().channels[channel].extensionCallback;
    Lib().channels[channel].extensionCallback = callback;
    return old;
}

int32_t WPADControlSpeaker(int32_t channel, uint32_t command, WPADCallback callback)
{
    Enter();
    std::lock_guard lock(Mutex());
    if (!ValidChannel(channel))
        return WPAD_ERR_NO_DEVICE;
    Record(WPADHostCallKind::Speaker, channel, command);
    Channel& c = Lib().channels[channel];
    if (command == WPAD_SPEAKER_OFF)
        c.speakerOn = c.speakerPlaying = false;
    else if (command == WPAD_SPEAKER_ON)
    {
        // On an empty channel ON leaves the speaker off, and PLAY copies that, so ON then PLAY
        // without a remote ends with both flags false. ON also ends playing until the next PLAY.
        c.speakerOn = Device(channel).connected;
        c.speakerPlaying = false;
    }
    else if (command == WPAD_SPEAKER_PLAY)
        c.speakerPlaying = c.speakerOn;
    // A missing remote shows only in the report; the function itself still answers WPAD_ERR_OK.
    if (callback)
        Queue(ReportKind::Speaker, channel, Device(channel).connected ? WPAD_ERR_OK : WPAD_ERR_NO_DEVICE, callback);
    return WPAD_ERR_OK;
}

namespace
{
// Called with the lock held. The stream calls do not deliver reports: they
// run in interrupt context, and reports belong to the calling thread of the
// next ordinary call.
bool TakesPackets(int32_t channel)
{
    CatchUp();
    const Channel& c = Lib().channels[channel];
    return c.live.connected && c.speakerOn && c.speakerPlaying;
}
} // namespace

bool WPADCanSendStreamData(int32_t channel)
{
    std::lock_guard lock(Mutex());
    return ValidChannel(channel) && TakesPackets(channel);
}

int32_t WPADSendStreamData(int32_t channel, const void* data, uint16_t size)
{
    std::lock_guard lock(Mutex());
    if (!ValidChannel(channel) || !TakesPackets(channel))
        return WPAD_ERR_NO_DEVICE;
    if (!data || size == 0 || size > WPAD_SPEAKER_PACKET_BYTES)
        return WPAD_ERR_BUSY;
    Library& lib = Lib();
    if (lib.packets.size() == kMaxCalls)
        lib.packets.pop_front();
    WPADHostSpeakerPacket packet{};
    packet.channel = channel;
    packet.time = OSGetTime();
    packet.size = size;
    std::memcpy(packet.data, data, size);
    lib.packets.push_back(packet);
    return WPAD_ERR_OK;
}

void WPADControlMotor(int32_t channel, uint32_t command)
{
    Enter();
    std::lock_guard lock(Mutex());
    if (!ValidChannel(channel))
        return;
    Record(WPADHostCallKind::Motor, channel, command);
    Lib().channels[channel].motor = command;
}

bool WPADHostLoadScript(const char* text, size_t size, WPADScriptError* error)
{
    // Parsed into a local list before the lock is taken, so a bad script leaves the current one in
    // place and does not keep other threads waiting.
    std::vector<WPADScriptEvent> events;
    if (!WPADParseScript(text, size, &events, error))
        return false;
    std::lock_guard lock(Mutex());
    Library& lib = Lib();
    lib.script = std::move(events);
    lib.scripted = true;
    if (lib.started)
        Rewind();
    return true;
}

void WPADHostHoldScript()
{
    std::lock_guard lock(Mutex());
    Library& lib = Lib();
    // The event cursors do not move back, so what a running script has already done stays done.
    lib.hostClock = true;
    lib.held = 0;
}

void WPADHostAdvanceScript(int64_t ticks)
{
    std::lock_guard lock(Mutex());
    Library& lib = Lib();
    // Only the clock moves here; the next CatchUp applies the events it has passed. Zero and
    // negative steps are dropped, so the clock cannot run backwards.
    if (lib.hostClock && ticks > 0)
        lib.held += ticks;
}

bool WPADHostLoadScriptFile(const char* path, WPADScriptError* error)
{
    WPADScriptError ignored;
    if (!error)
        error = &ignored;
    *error = WPADScriptError{};
    std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f)
    {
        std::snprintf(error->message, sizeof(error->message), "cannot open the file");
        return false;
    }
    std::string text;
    char buffer[65536];
    size_t n = 0;
    bool tooLarge = false;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
    {
        if (text.size() + n > kWPADScriptMaxBytes)
        {
            tooLarge = true;
            break;
        }
        text.append(buffer, n);
    }
    // fread returns 0 both at the end and on an error, so the stream is asked which it was, while
    // it is still open.
    const bool readError = std::ferror(f) != 0;
    std::fclose(f);
    if (readError)
    {
        std::snprintf(error->message, sizeof(error->message), "cannot read the file");
        return false;
    }
    if (tooLarge)
    {
        std::snprintf(error->message, sizeof(error->message), "the script is larger than %zu bytes", kWPADScriptMaxBytes);
        return false;
    }
    return WPADHostLoadScript(text.data(), text.size(), error);
}

std::vector<WPADHostCall> WPADHostGetCalls()
{
    std::lock_guard lock(Mutex());
    return std::vector<WPADHostCall>(Lib().calls.begin(), Lib().calls.end());
}

void WPADHostClearCalls()
{
    std::lock_guard lock(Mutex());
    Lib().calls.clear();
}

uint32_t WPADHostGetMotor(int32_t channel)
{
    std::lock_guard lock(Mutex());
    return ValidChannel(channel) ? Lib().channels[channel].motor : WPAD_MOTOR_STOP;
}

std::vector<WPADHostSpeakerPacket> WPADHostGetSpeakerPackets()
{
    std::lock_guard lock(Mutex());
    return std::vector<WPADHostSpeakerPacket>(Lib().packets.begin(), Lib().packets.end());
}

void WPADHostClearSpeakerPackets()
{
    std::lock_guard lock(Mutex());
    Lib().packets.clear();
}

void WPADHostReset()
{
    std::lock_guard lock(Mutex());
    Library& lib = Lib();
    lib.packets.clear();
    lib.script.clear();
    lib.scripted = false;
    lib.started = false;
    lib.hostClock = false;
    lib.pending.clear();
    lib.calls.clear();
    lib.alloc = nullptr;
    lib.free = nullptr;
    // scripted is already false, so this puts the default remote's event back on channel 0; it is
    // not applied until the library starts.
    Rewind();
    for (Channel& c : lib.channels)
    {
        c.connectCallback = c.extensionCallback = nullptr;
        c.dataFormat = WPAD_FORMAT_NONE;
        c.motor = WPAD_MOTOR_STOP;
        c.speakerOn = c.speakerPlaying = false;
    }
}
