// The seeds of fuzz_dynamic_model, written by the model writers: the
// selector (bit 0 a look-at template, else a model template; bit 1 adds the
// simulated and vehicle templates; bit 2 marks the mesh's load failed; bit
// 3 deletes the copy last; bit 4 reads a model block, then operations; bit
// 5 with it plays the seed animations from six bytes after the block),
// then an object file holding the block. Run with GAME_UPDATE_CORPUS=1 to
// (re)write them.
#include "tests/engine/anim/DynamicModelTemplateFiles.h"
#include "tests/support/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace DynamicModelFuzzCorpusTest
{
using namespace ModelFiles;
using namespace DynamicModelTemplateFiles;

TEST(DynamicModelFuzzCorpus, SeedsMatchTheFormat)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    DynamicModelTemplate old = RichTemplate(22);
    old.lookAtTemplates.push_back(LookAtTemplateObject(LookAtTemplate{}));
    LookAtTemplate oldLook;
    oldLook.version = 2;
    oldLook.minAngles = {-30, -10, 0};
    oldLook.maxAngles = {30, 10, 0};
    oldLook.oldSpeedValue = 0.25f;
    LookAtTemplate look;
    look.limitHeading = false;
    look.minAngles = {-90, -45, -10};
    look.maxAngles = {90, 45, 10};
    look.maxSpeeds = {180, 90, 30};
    struct Seed
    {
        const char* name;
        uint8_t selector;
        std::function<void(ObjectFileWriter&)> body;
    };
    const Seed seeds[] = {
        {"template_v37", 0x0, [](ObjectFileWriter& w) { DynamicModelTemplateBlock(w, RichTemplate(37)); }},
        {"template_v29_controllers", 0xA, [](ObjectFileWriter& w) { DynamicModelTemplateBlock(w, RichTemplate(29)); }},
        {"template_v22", 0x0, [&](ObjectFileWriter& w) { DynamicModelTemplateBlock(w, old); }},
        {"template_v34_load_failed", 0x4, [](ObjectFileWriter& w) { DynamicModelTemplateBlock(w, RichTemplate(34)); }},
        {"look_at_v3", 0x1, [&](ObjectFileWriter& w) { LookAtTemplateBlock(w, look); }},
        {"look_at_v2", 0x1, [&](ObjectFileWriter& w) { LookAtTemplateBlock(w, oldLook); }},
        {"model_v5_operations", 0x12,
         [](ObjectFileWriter& w) {
             DynamicModelBlock(w, DynamicModel{5, 1, 1, 1});
             // Controller, activate, state 2, state 1, destroy twice,
             // activate the controller, copy, queries, an unknown
             // controller, deactivate.
             for (uint8_t op : {0x0A, 0x0C, 0x20, 0x18, 0x0B, 0x0B, 0x0D, 0x06, 0x0F, 0x1A, 0x04})
                 w.U8(op);
         }},
        {"model_v3", 0x10, [](ObjectFileWriter& w) { DynamicModelBlock(w, DynamicModel{3, 1, 1, 0}); }},
        {"model_v5_animations", 0x32,
         [](ObjectFileWriter& w) {
             DynamicModelBlock(w, DynamicModel{5, 1, 1, 1});
             // Parameters 0.5 over 20 ticks and 1.25 at once; the second
             // animation on layer 1 from the transition rules, the third
             // at 0.4; layer 1 fading in over the default time; every pose
             // bit; then a copy and the queries.
             for (uint8_t b : {96, 0x14, 0x02, 0x1C, 0x81, 0xC6, 0x06, 0x0F})
                 w.U8(b);
         }},
    };
    for (const Seed& seed : seeds)
        CheckOrWriteSeed(corpus / "fuzz_dynamic_model" / seed.name, SelectorSeed(seed.selector, seed.body));
}
} // namespace DynamicModelFuzzCorpusTest
