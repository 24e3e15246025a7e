// BM_BipedMoves: 500 walking characters, each an entity whose selected
// character controller drives the real character physics controller of its
// model (one unit box, sphere-cast and clamped) over a static triangle-mesh
// floor, 4 m apart. Each walks at 3 units a second by a root motion of 0.05
// a frame, its desired heading and direction of travel turning 2 degrees a
// frame (so it walks a circle and stays on its own patch of floor). Per
// iteration one frame: every controller's Move, one physics update of the
// world (two sub-steps), every controller's PostPhysicsMove. Microseconds
// per frame; the counter physics_us is the physics update's share of it,
// controllers_us the rest.
#include "bench/BenchDisc.h"
#include "game/entity/gcBipedController.h"
#include "tests/game/entity/BipedEntityScene.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace
{
constexpr int kBipeds = 500;
constexpr int kColumns = 25;
constexpr float kSpacing = 4.0f;

// A character controller whose root motion is a fixed walk.
class WalkingBiped : public gcBipedController
{
    C_REFLECTED_CLASS(WalkingBiped, gcBipedController)
public:
    explicit WalkingBiped(cBase* owner = nullptr) : gcBipedController(owner) {}
    void CalcRootMotion(cTimeValue, mVec3* translation, mQuat* rotation) const override
    {
        *translation = mVec3(0.0f, 0.05f, 0.0f);
        *rotation = mQuat::Identity();
    }
};
C_REFLECTED_TYPE(WalkingBiped, "Walking Biped", 0x7E77B1B2, &WalkingBiped::New, nullptr, nullptr, 0)

class WalkingBipedTemplate : public gcBipedControllerTemplate
{
    C_REFLECTED_CLASS(WalkingBipedTemplate, gcBipedControllerTemplate)
public:
    explicit WalkingBipedTemplate(cBase* owner = nullptr) : gcBipedControllerTemplate(owner) {}
    const cType* GetInstanceType() const override { return WalkingBiped::Type(); }
};
C_REFLECTED_TYPE(WalkingBipedTemplate, "Walking Biped Template", 0x7E77B1B3, &WalkingBipedTemplate::New, nullptr,
                 nullptr, 0)

class WalkScene : public BipedEntityScene
{
public:
    WalkScene()
    {
        if (!started || !entityTemplate)
            return;
        writeFile = [this](const std::string& name, const std::vector<uint8_t>& bytes) { disc.Write(name.c_str(), bytes); };
        entityTemplate->GetControllerTemplates().Set(
            0, static_cast<WalkingBipedTemplate*>(WalkingBipedTemplate::New(&entityPool, entityTemplate)));
        if (!Floor(60.0f))
            return;
        Config();
        for (int b = 0; b < kBipeds; ++b)
        {
            const float x = kSpacing * static_cast<float>(b % kColumns - kColumns / 2);
            const float y = kSpacing * static_cast<float>(b / kColumns - kBipeds / kColumns / 2);
            gcEntity* entity = NewEntity(mVec3(x, y, 0.02f), mVec3(static_cast<float>(b * 37 % 360) - 180.0f, 0, 0));
            gcBipedController* biped = BipedOf(entity);
            if (!biped || !biped->GetBipedPhysicsController())
                return;
            gcEntityControllerCommonState* common = entity->GetCommonControllerState();
            common->m_turnDamping = mVec3(0.5f, 0.0f, 0.0f);
            bipeds.push_back(biped);
            states.push_back(common);
        }
        ready = true;
    }
    BenchDisc disc{"biped-entity-bench", "placeholder.bin", {}};
    bool ready = false;
    std::vector<gcBipedController*> bipeds;
    std::vector<gcEntityControllerCommonState*> states;
};

void BM_BipedMoves(benchmark::State& state)
{
    WalkScene scene;
    if (!scene.ready)
    {
        state.SkipWithError("the walking characters were not built");
        return;
    }
    using Clock = std::chrono::steady_clock;
    double physicsSeconds = 0.0;
    double frameSeconds = 0.0;
    for (auto _ : state)
    {
        const Clock::time_point frameStart = Clock::now();
        for (size_t i = 0; i < scene.bipeds.size(); ++i)
        {
            gcEntityControllerCommonState* common = scene.states[i];
            common->m_desiredMoveHeading += 2.0f;
            if (common->m_desiredMoveHeading > 180.0f)
                common->m_desiredMoveHeading -= 360.0f;
            common->m_desiredWorldHPR.x = common->m_desiredMoveHeading;
            scene.bipeds[i]->Move(BipedEntityScene::kFrameTicks);
        }
        const Clock::time_point before = Clock::now();
        ePhysics::Get()->Update(cTimeValue(BipedEntityScene::kFrameTicks));
        physicsSeconds += std::chrono::duration<double>(Clock::now() - before).count();
        for (gcBipedController* biped : scene.bipeds)
            biped->PostPhysicsMove(BipedEntityScene::kFrameTicks);
        frameSeconds += std::chrono::duration<double>(Clock::now() - frameStart).count();
        benchmark::DoNotOptimize(scene.bipeds.back()->GetBipedHPR());
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["physics_us"] = benchmark::Counter(physicsSeconds * 1e6 / frames);
    state.counters["controllers_us"] = benchmark::Counter((frameSeconds - physicsSeconds) * 1e6 / frames);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBipeds);
}
BENCHMARK(BM_BipedMoves)->Unit(benchmark::kMicrosecond);
} // namespace
