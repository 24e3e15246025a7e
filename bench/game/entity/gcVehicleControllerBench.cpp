// BM_GroundVehicles50: 50 ground vehicles of 4 supports each on recording
// engine controllers; per iteration every vehicle's Move and PostPhysicsMove
// once, which sends 200 support messages to entities without handlers.
// BM_VehicleRecords: 1,000 network records written by one vehicle into a
// stream, then 1,000 read by another. Arg 0: ground, 1: air. Counters:
// write_ns and read_ns per record, bits per record.
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "tests/game/entity/VehicleEntityScene.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace gcVehicleControllerBenchNs
{
namespace
{
// Also the item count per iteration, so the reported item rate is in vehicles moved, not in
// frames.
constexpr int kVehicles = 50;
constexpr int kRecords = 1000;
constexpr int kTicks = 10;

// Builds the row of vehicles and keeps two parallel lists: vehicles[i] is driven by engines[i].
// The pointers are borrowed, as nothing here deletes them. ready turns true only after the last
// vehicle is complete, so an early return at any point leaves the scene marked unusable.
class GroundScene : public VehicleEntityScene
{
public:
    GroundScene() : VehicleEntityScene(kGround)
    {
        if (!started)
            return;
        // Four empty entries make four supports with default settings; SetSupports below passes
        // one state for each, so the two lists must keep the same length.
        AddGroundConfig(20.0f, {{}, {}, {}, {}});
        for (int i = 0; i < kVehicles; ++i)
        {
            // Vehicles stand 4 units apart with a first angle growing by 10: vehicle 3 is at x =
            // 12 with 30, vehicle 49 at x = 196 with 490, which is passed on unwrapped.
            gcEntity* entity = NewEntity(mVec3(static_cast<float>(i) * 4.0f, 0.0f, 1.0f), mVec3(10.0f * i, 0, 0));
            RecordingGroundVehicle* engine = GroundEngineOf(entity);
            gcGroundVehicleController* ground = GroundOf(entity);
            if (!engine || !ground)
                return;
            // Two supports get true flags and two get false, so every vehicle meets both cases in
            // each pass.
            engine->SetSupports({{true, true}, {true, true}, {false, false}, {false, false}});
            ground->m_throttle = 0.5f;
            ground->m_controlFlags = gcGroundVehicleController::kSteerToMoveHeading | gcGroundVehicleController::kHoldPitch;
            // The heading to steer to lives in the entity's common controller state, not in the
            // vehicle controller that holds the flag asking for it. With one target of 45 and
            // different starting angles, the vehicles have different turns to make.
            entity->GetCommonControllerState()->m_desiredMoveHeading = 45.0f;
            vehicles.push_back(ground);
            engines.push_back(engine);
        }
        ready = true;
    }
    std::vector<gcGroundVehicleController*> vehicles;
    std::vector<RecordingGroundVehicle*> engines;
    bool ready = false;
};

void BM_GroundVehicles50(benchmark::State& state)
{
    GroundScene scene;
    if (!scene.ready)
    {
        state.SkipWithError("the vehicles were not built");
        return;
    }
    const cTimeValue step(kTicks);
    for (auto _ : state)
    {
        for (gcGroundVehicleController* vehicle : scene.vehicles)
            vehicle->Move(step);
        // A separate loop, so every Move is done before the first PostPhysicsMove. No physics step
        // runs between the two.
        for (gcGroundVehicleController* vehicle : scene.vehicles)
            vehicle->PostPhysicsMove(step);
        // The recording engines' logs would grow without end.
        state.PauseTiming();
        // Emptied while timing is paused, so the clearing stays out of the frame's figure.
        for (RecordingGroundVehicle* engine : scene.engines)
            engine->m_calls.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kVehicles);
}
BENCHMARK(BM_GroundVehicles50)->Unit(benchmark::kMicrosecond);

// Writer and reader share one config, so a record from one fits the other. Only the writer is
// given throttle, flags and velocity; the reader keeps its initial state until it reads.
class RecordScene : public VehicleEntityScene
{
public:
    explicit RecordScene(Kind kind) : VehicleEntityScene(kind)
    {
        if (!started)
            return;
        if (kind == kGround)
            AddGroundConfig(20.0f, {{}, {}});
        else
            AddAirConfig(20.0f);
        writer = NewEntity(mVec3(3.0f, 4.0f, 5.0f), mVec3(30.0f, 2.0f, 1.0f));
        reader = NewEntity(mVec3(0.0f, 0.0f, 5.0f));
        // The order matters: each controller is tested for null before GetVehicle is called on it.
        ready = VehicleOf(writer) && VehicleOf(reader) && VehicleOf(writer)->GetVehicle() &&
                VehicleOf(reader)->GetVehicle();
        if (!ready)
            return;
        VehicleOf(writer)->m_throttle = 0.5f;
        if (kind == kGround)
        {
            GroundOf(writer)->m_controlFlags = gcGroundVehicleController::kSteerToMoveHeading |
                                               gcGroundVehicleController::kHoldHeading;
            // An awake body with a velocity makes the records describe a moving vehicle, not one
            // at rest. The air branch does the same.
            GroundEngineOf(writer)->SetSleeping(false);
            GroundEngineOf(writer)->m_body.m_linearVelocity = mVec3(1.0f, 2.0f, 0.0f);
        }
        else
        {
            AirEngineOf(writer)->SetSleeping(false);
            AirEngineOf(writer)->m_body.m_linearVelocity = mVec3(1.0f, 2.0f, 0.0f);
        }
    }
    gcEntity* writer = nullptr;
    gcEntity* reader = nullptr;
    bool ready = false;
};

void BM_VehicleRecords(benchmark::State& state)
{
    RecordScene scene(state.range(0) == 0 ? VehicleEntityScene::kGround : VehicleEntityScene::kAir);
    if (!scene.ready)
    {
        state.SkipWithError("the vehicle entities were not built");
        return;
    }
    gcVehicleController* writer = VehicleEntityScene::VehicleOf(scene.writer);
    gcVehicleController* reader = VehicleEntityScene::VehicleOf(scene.reader);
    // Room for 64 bytes, or 512 bits, per record on average: 64,000 bytes in all. A larger record
    // format trips the overflow test below and needs a larger factor.
    std::vector<uint8_t> bytes(static_cast<size_t>(kRecords) * 64);
    using Clock = std::chrono::steady_clock;
    double writeSeconds = 0.0, readSeconds = 0.0;
    int bits = 0;
    for (auto _ : state)
    {
        cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
        // The halves are timed by hand because the library's own time covers writing and reading
        // together.
        const Clock::time_point start = Clock::now();
        // The flags here and in the read loop must match, since the reader has to parse the same
        // kind of record that was written.
        for (int i = 0; i < kRecords; ++i)
            writer->WriteMovement(out, false, true, false);
        // This one reading ends the write time and starts the read time, so building the input
        // stream counts as reading.
        const Clock::time_point written = Clock::now();
        // The input is limited to the bytes really written, so a reader that takes more than the
        // writer produced shows up as an overrun.
        cInStream in(bytes.data(), out.NumBytesWritten());
        for (int i = 0; i < kRecords; ++i)
            reader->ReadMovement(in, false, true, false);
        const Clock::time_point read = Clock::now();
        writeSeconds += std::chrono::duration<double>(written - start).count();
        readSeconds += std::chrono::duration<double>(read - written).count();
        // Overwritten on each pass, not summed, so the counter below divides by the records of one
        // pass only: an offset of 96,000 would give 96 bits.
        bits = out.GetCurrentOffset();
        if (out.HasBufferOverflowed() || in.HasOverrun())
        {
            state.SkipWithError("the records did not fit or did not read back");
            return;
        }
        // The reader's recording engine logs every impulse and wake.
        state.PauseTiming();
        // The engine getter has to match the kind of scene built from the same argument: 0 is
        // ground, anything else air.
        if (state.range(0) == 0)
            VehicleEntityScene::GroundEngineOf(scene.reader)->m_calls.clear();
        else
            VehicleEntityScene::AirEngineOf(scene.reader)->m_calls.clear();
        state.ResumeTiming();
    }
    // Times are summed over all passes, so they are divided by all records: 0.002 s over 10 passes
    // is 10,000 records at 200 ns each.
    const double records = static_cast<double>(state.iterations()) * kRecords;
    state.counters["write_ns"] = benchmark::Counter(writeSeconds * 1e9 / records);
    state.counters["read_ns"] = benchmark::Counter(readSeconds * 1e9 / records);
    state.counters["bits"] = benchmark::Counter(static_cast<double>(bits) / kRecords);
    state.SetItemsProcessed(static_cast<int64_t>(records));
}
BENCHMARK(BM_VehicleRecords)->ArgName("air")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
} // namespace

} // namespace gcVehicleControllerBenchNs
