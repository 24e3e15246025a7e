// Seeds of the character controller template for fuzz_entity_objects
// (selector 0xD0: the template of each stored version, then the controller's
// own block; selector 0: an entity template holding it). Run with
// GAME_UPDATE_CORPUS=1 to (re)write them.
#include "tests/support/FuzzCorpus.h"
#include "tools/objectfile/EntityFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
using namespace EntityFiles;

// The controller's block: version 1 round the creature level's version 1
// round the named block.
void ControllerBlock(ObjectFileWriter& w)
{
    w.BeginBlock(1).BeginBlock(1);
    w.BeginBlock(1).BeginBlock(1).EndBlock();
    w.Name("Walker", 0);
    w.EndBlock();
    w.EndBlock().EndBlock();
}

TEST(BipedFuzzCorpusTest, TemplateSeedsMatchTheFormats)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    const std::filesystem::path dir = corpus / "fuzz_entity_objects";
    for (uint32_t version : {3u, 4u, 5u})
    {
        BipedControllerTemplate t;
        t.version = version;
        t.extraByte = 0x11;
        CheckOrWriteSeed(dir / ("biped_template_v" + std::to_string(version)),
                         SelectorSeed(0xD0, [&](ObjectFileWriter& w) {
                             BipedControllerTemplateBlock(w, t);
                             BipedControllerTemplateBlock(w, t);
                             ControllerBlock(w);
                         }));
    }
    Template entityTemplate;
    entityTemplate.controllerTemplates.written = 1;
    entityTemplate.controllerTemplates.elements = [](ObjectFileWriter& w) {
        BipedControllerTemplateObject(w, BipedControllerTemplate{});
    };
    CheckOrWriteSeed(dir / "template_biped",
                     SelectorSeed(0, [&](ObjectFileWriter& w) { TemplateBlock(w, entityTemplate); }));
}
} // namespace
