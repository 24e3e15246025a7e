// Seeds of the sub-geometry kinds for fuzz_entity_objects (selectors 0xF0 to
// 0xF4: model, trail, light, particle-system and beam configs; 0xC0 to 0xC5:
// the controllers' own blocks) and fuzz_entity_streams (selectors 0xF0 to
// 0xF3: the model, light, particle and beam controllers' groups as a save
// writes them). Run with GAME_UPDATE_CORPUS=1 to (re)write them.
#include "engine/effects/eGeomCurve.h"
#include "engine/geom/eOmniLight.h"
#include "engine/world/ePoint.h"
#include "game/entity/gcDynamicModelConfig.h"
#include "game/entity/gcDynamicModelController.h"
#include "game/entity/gcGeomCurveConfig.h"
#include "game/entity/gcGeomCurveController.h"
#include "game/entity/gcGeomTrailController.h"
#include "game/entity/gcSubGeomController.h"
#include "game/entity/gcLightConfig.h"
#include "game/entity/gcLightController.h"
#include "game/entity/gcLookAtController.h"
#include "game/entity/gcParticleSystemConfig.h"
#include "game/entity/gcParticleSystemController.h"
#include "game/entity/gcPlayer.h"
#include "tests/game/entity/SubGeomKindFixture.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/RecordingGeom.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

namespace
{
using namespace EntityFiles;

// Adds no members; controllers made through ControllerFor are deleted by the base fixture's
// TearDown.
class SubGeomFuzzCorpusTest : public SubGeomKindFixture
{
};

TEST_F(SubGeomFuzzCorpusTest, ConfigSeedsMatchTheFormats)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    // With no corpus root there is no seed to compare or write, so the test skips instead of
    // failing.
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    const std::filesystem::path dir = corpus / "fuzz_entity_objects";
    // One base is copied into each config below, so the seeds differ in type id, version and the
    // kind's own fields alone.
    GeomConfig base;
    base.nodeName = "Hand";
    base.hasController = true;
    // Both light versions share selector 0xF2, because the version is part of the config; each
    // gets its own seed file.
    const struct
    {
        const char* name;
        uint8_t selector;
        KindConfig config;
    } kinds[] = {
        {"model_config_v1", 0xF0, KindConfig{kModelConfigTypeId, 1, base}},
        {"trail_config_v1", 0xF1, KindConfig{kTrailConfigTypeId, 1, base}},
        {"light_config_v5", 0xF2, KindConfig{kLightConfigTypeId, 5, base}},
        {"light_config_v6", 0xF2, KindConfig{kLightConfigTypeId, 6, base}},
        {"particle_config_v3", 0xF3, KindConfig{kParticleConfigTypeId, 3, base, {}, 2.0f, 25.0f}},
    };
    for (const auto& kind : kinds)
        CheckOrWriteSeed(dir / kind.name,
                         SelectorSeed(kind.selector, [&](ObjectFileWriter& w) { KindConfigBlock(w, kind.config); }));
    // Curve configs are described by their own struct and cannot join the table above; the loop
    // yields curve_config_v4 and curve_config_v5.
    for (uint32_t version : {4u, 5u})
    {
        CurveConfig c;
        c.version = version;
        c.base = base;
        c.castRays = true;
        c.castSegments = 2;
        // Two entries with different leading fields, {9, 0} and {1, 1}, so that the seed's list is
        // neither empty nor uniform.
        c.ignored = {DesiredEntity{9, 0, 0, {0, cGUID()}}, DesiredEntity{1, 1, 0, {0, cGUID()}}};
        CheckOrWriteSeed(dir / ("curve_config_v" + std::to_string(version)),
                         SelectorSeed(0xF4, [&](ObjectFileWriter& w) { CurveConfigBlock(w, c); }));
    }
}

// Each part makes a controller through ControllerFor, gives it some state and then saves it. Saved
// takes a snapshot, so a setter called after it would not reach the seed.
TEST_F(SubGeomFuzzCorpusTest, GroupSeedsMatchTheFormats)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    const std::filesystem::path dir = corpus / "fuzz_entity_streams";

    RecordingGeom model;
    gcDynamicModelConfig modelConfig;
    // A default config is enough here: ControllerFor turns its controller flag on before asking
    // for the slot, and expects exactly this controller type back.
    auto* scaler = ControllerFor<gcDynamicModelController>(nullptr, &modelConfig, &model);
    scaler->SetScale(2.0f, 0x40);
    scaler->SetFade(0.5f, 0);
    // Saved cuts its 1024-byte buffer down to the bytes written, so no padding ends up in the
    // seed, and it fails the test if the stream overflowed.
    CheckOrWriteSeed(dir / "model_groups", SelectorSeed(0xF0, Saved(*scaler)));

    eOmniLight light;
    gcLightConfig lightConfig;
    auto* lights = ControllerFor<gcLightController>(nullptr, &lightConfig, &light);
    lights->SetColor(eColor(0xFF336699u), 0);
    lights->SetIntensity(0.5f, 0);
    CheckOrWriteSeed(dir / "light_groups", SelectorSeed(0xF1, Saved(*lights)));

    eParticleSystem particles;
    gcParticleSystemConfig particleConfig;
    auto* emitter = ControllerFor<gcParticleSystemController>(nullptr, &particleConfig, &particles);
    // The target comes from ModelEntity because that marks it loaded, which lets the stream name
    // it by key.
    emitter->SetTarget(cHandleT<gcEntity>(ModelEntity("Target")), cName("x"));
    // Written directly into the target, and after SetTarget, so that the saved node is 3 whatever
    // the call made of the name.
    emitter->GetTarget().m_nNode = 3;
    CheckOrWriteSeed(dir / "particle_groups", SelectorSeed(0xF2, Saved(*emitter)));

    eGeomCurve curve;
    auto* curveConfig = New<gcGeomCurveConfig>();
    auto* beam = ControllerFor<gcGeomCurveController>(nullptr, curveConfig, &curve);
    ePoint* point = Make<ePoint>("Point");
    // ModelEntity sets this flag for entities; a point made directly needs it set by hand.
    point->AddFlags(cObject::kFlagLoaded);
    beam->SetTarget(cHandleT<ePoint>(point));
    CheckOrWriteSeed(dir / "curve_groups", SelectorSeed(0xF3, Saved(*beam)));
    // The fixture keeps the controller for TearDown but not the config, so the test deletes the
    // config itself.
    delete curveConfig;
}

// Each controller kind's own block (version 1) holds the base controller's
// block (version 1, no fields); any other version of either is refused and
// passed over whole. A partial controller kind's block reads the same way;
// the sub-geometry base and the player have the single block. The blocks
// seed fuzz_entity_objects (selectors 0xC0 to 0xC7).
TEST_F(SubGeomFuzzCorpusTest, EachKindsBlockHoldsTheBaseBlock)
{
    struct Kind
    {
        const char* seed;
        uint8_t selector;
        // A plain function pointer: the lambdas below capture nothing and return cBase*, so they
        // all convert to it.
        cBase* (*make)(cMemPool*);
        bool nested; // the kind's block around the base block
    };
    const Kind kinds[] = {
        {"sub_geom_controller_v1", 0xC0, [](cMemPool* pool) { return gcSubGeomController::New(pool, nullptr); }, false},
        {"model_controller_v1", 0xC1, [](cMemPool* pool) { return gcDynamicModelController::New(pool, nullptr); }, true},
        {"curve_controller_v1", 0xC2, [](cMemPool* pool) { return gcGeomCurveController::New(pool, nullptr); }, true},
        {"trail_controller_v1", 0xC3, [](cMemPool* pool) { return gcGeomTrailController::New(pool, nullptr); }, true},
        {"light_controller_v1", 0xC4, [](cMemPool* pool) { return gcLightController::New(pool, nullptr); }, true},
        {"particle_controller_v1", 0xC5,
         [](cMemPool* pool) { return gcParticleSystemController::New(pool, nullptr); }, true},
        {"partial_controller_v1", 0xC6, [](cMemPool* pool) { return gcLookAtController::New(pool, nullptr); }, true},
        {"player_v1", 0xC7, [](cMemPool* pool) { return gcPlayer::New(pool, nullptr); }, false},
    };
    // Outer version, then inner. Only {1, 1} is accepted; {2, 1} and {0, 1} put the outer version
    // above and below it, and {1, 2} spoils the inner one alone.
    const std::pair<uint32_t, uint32_t> versions[] = {{1, 1}, {2, 1}, {1, 2}, {0, 1}};
    for (const Kind& kind : kinds)
    {
        for (const std::pair<uint32_t, uint32_t>& version : versions)
        {
            const uint32_t outer = version.first;
            const uint32_t inner = version.second;
            // Without an outer block, {2, 1} and {0, 1} would just repeat {1, 1}, so these kinds
            // run {1, 1} and {1, 2}.
            if (!kind.nested && outer != 1)
                continue;
            SCOPED_TRACE(std::string(kind.seed) + " " + std::to_string(outer) + "/" + std::to_string(inner));
            // A version read holds no fields; another may hold anything.
            const auto body = [&](ObjectFileWriter& w) {
                if (kind.nested)
                    w.BeginBlock(outer);
                w.BeginBlock(inner);
                // Gives the reader something to pass over: if it stopped right after the refused
                // version, this value would still lie ahead of the marker.
                if (inner != 1)
                    w.U32(0xABCD);
                w.EndBlock();
                // Follows the inner block's end, so it belongs to the outer one. For {2, 1} the
                // outer block holds an empty inner block and then this value, and the reader has
                // to pass over both.
                if (kind.nested && outer != 1)
                    w.U32(0xDCBA);
                if (kind.nested)
                    w.EndBlock();
            };
            // A new controller for each pair, so nothing a refused read leaves behind can affect
            // the next. It is not in the fixture's list, hence the delete below.
            cBase* controller = kind.make(Pool());
            ASSERT_NE(controller, nullptr);
            uint32_t marker = 0;
            EXPECT_EQ(ReadInto(controller, body, &marker), outer == 1 && inner == 1);
            EXPECT_EQ(marker, kMarker) << "the block is passed over whole";
            delete controller;
            // Just the accepted pair becomes a seed, one file for each kind. The corpus root is
            // tested here and not at the top, so the read checks run even without it.
            if (outer == 1 && inner == 1 && !FuzzCorpusRoot().empty())
                CheckOrWriteSeed(FuzzCorpusRoot() / "fuzz_entity_objects" / kind.seed, SelectorSeed(kind.selector, body));
        }
    }
}
} // namespace
