// Builds the seed inputs of fuzz_entity_objects (the selector byte: 0 entity
// template, 1 sub-geometry config, 2 sound config, 3 rumble config, 4 entity)
// from the forms the entity tests read, and checks that the committed corpus
// matches them. Run with GAME_UPDATE_CORPUS=1 to (re)write them.
#include "core/cOutStream.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/TestEntity.h"
#include "tools/objectfile/EntityFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace EntityFuzzCorpusTestNs
{
using namespace EntityFiles;

// A template of the version with a controlled sub-geometry, a sound, a
// rumble, a test controller and partial controller, float sets, sets of
// enumerations, categories and a default-relationship row; references that
// the fuzz target cannot resolve read as null.
Template SeedTemplate(uint32_t version)
{
    Template t;
    t.version = version;
    t.flags = 0x75;
    // Of the versions passed in, 16, 19 and 20 get 5 and 22 gets 3, so the committed seeds hold
    // both values.
    t.networkMode = version <= 20 ? 5 : 3;
    // One reference serves as the enumeration of each value and float set below, and also fills
    // the time-since, timer and relationship set lists.
    const Ref enumeration{UIFiles::kEnumerationTypeId, cGUID(0xE, 1)};
    GeomConfig geom;
    geom.typeId = kTestControlledGeomConfigId;
    geom.nodeName = "Bip01 Head";
    geom.hasController = true;
    // The count is set by hand, apart from the lambda that writes the objects. Adding or removing
    // an object there means changing this number too, and the same goes for the other lists with a
    // written count.
    t.subGeomConfigs.written = 2;
    // The lambda runs only when the template is written, after this function has returned, so it
    // must hold its own copy of geom. A capture by reference would dangle.
    t.subGeomConfigs.elements = [geom](ObjectFileWriter& w) {
        GeomConfigObject(w, geom);
        // The second config starts as a copy and keeps the node name and the controller flag. Only
        // its type and its version, 2, differ from the first.
        GeomConfig plain = geom;
        plain.typeId = kGeomConfigTypeId;
        plain.version = 2;
        GeomConfigObject(w, plain);
    };
    t.controllerTemplates.written = 1;
    t.controllerTemplates.elements = [enumeration](ObjectFileWriter& w) {
        // An element written by hand is its type id followed by a block, and each BeginBlock needs
        // its EndBlock before the next element starts.
        w.TypeId(kTestControllerTemplateId);
        w.BeginBlock(1);
        EnumerationValue(w, EnumValue{enumeration, 0x10001});
        w.EndBlock();
    };
    t.partialControllerTemplates.written = 1;
    t.partialControllerTemplates.elements = [enumeration](ObjectFileWriter& w) {
        w.TypeId(kTestPartialTemplateId);
        w.BeginBlock(1);
        EnumerationValue(w, EnumValue{enumeration, 0x10002});
        w.EndBlock();
    };
    UIFiles::FloatSet set;
    set.enumeration = enumeration;
    set.values = {1.0f, 2.0f, 3.0f};
    t.constantSets.written = 1;
    t.constantSets.elements = [set](ObjectFileWriter& w) { UIFiles::FloatSetObject(w, set); };
    // Copies both the count and the writer, so it has to come after the constant sets are filled
    // in. Both lists then hold the same single float set with the values 1, 2 and 3.
    t.variableSets = t.constantSets;
    t.timeSinceSets.refs = {enumeration};
    t.timerSets.refs = {enumeration};
    t.soundConfigs.written = 1;
    t.soundConfigs.elements = [](ObjectFileWriter& w) { SoundConfigObject(w, SoundConfig{4, {}, "Mouth", 30, 1}); };
    t.rumbleConfigs.written = 1;
    t.rumbleConfigs.elements = [](ObjectFileWriter& w) {
        RumbleConfigObject(w, RumbleConfig{1, 0, 60, 0.0f, 1.0f, 1.0f});
    };
    t.relationshipSets.refs = {enumeration};
    t.categories = {EnumValue{enumeration, 0x10001}};
    // One row, whose list names the enumeration first and leaves the second reference empty.
    t.defaultRelationships = {Refs{{enumeration, {}}, {}}};
    t.nodeName = "Node";
    t.sourceNodeName = "Source";
    return t;
}

TEST(EntityFuzzCorpus, SeedsMatchTheFormats)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    const std::filesystem::path dir = corpus / "fuzz_entity_objects";
    // The version goes into both the file name and the block, so a version added to this list
    // needs a new committed file, such as template_v16 for 16. The lambdas may capture by
    // reference because the locals outlive the statement that builds and checks the seed.
    for (uint32_t version : {16u, 19u, 20u, 22u})
        CheckOrWriteSeed(dir / ("template_v" + std::to_string(version)),
                         SelectorSeed(0, [&](ObjectFileWriter& w) { TemplateBlock(w, SeedTemplate(version)); }));
    for (uint32_t version : {2u, 3u})
    {
        GeomConfig geom;
        geom.version = version;
        geom.nodeName = "ROOT";
        geom.attachTicks = 30;
        CheckOrWriteSeed(dir / ("geom_v" + std::to_string(version)),
                         SelectorSeed(1, [&](ObjectFileWriter& w) { GeomConfigBlock(w, geom); }));
    }
    for (uint32_t version : {2u, 3u, 4u})
        CheckOrWriteSeed(dir / ("sound_v" + std::to_string(version)), SelectorSeed(2, [&](ObjectFileWriter& w) {
                             SoundConfigBlock(w, SoundConfig{version, {}, "Left Hand", 45, 1});
                         }));
    CheckOrWriteSeed(dir / "rumble_v1", SelectorSeed(3, [](ObjectFileWriter& w) {
                         // The five numbers after the version all differ, so swapping two of these
                         // fields in the writer would change the bytes and show up against the
                         // committed file.
                         RumbleConfigBlock(w, RumbleConfig{1, 6, 12, 2.0f, 0.5f, 0.25f});
                     }));
    for (uint32_t version : {13u, 15u, 16u, 17u})
    {
        Entity e;
        e.version = version;
        // Versions 13, 15 and 16 get three skin bytes, and 17 gets four.
        e.skinBytes = version <= 16 ? std::vector<uint8_t>{1, 2, 3} : std::vector<uint8_t>{1, 2, 3, 4};
        e.relationships = {Refs{{Ref{UIFiles::kEnumerationTypeId, cGUID(0xE, 1)}, {}}, {}}};
        CheckOrWriteSeed(dir / ("entity_v" + std::to_string(version)),
                         SelectorSeed(4, [&](ObjectFileWriter& w) { EntityBlock(w, e); }));
    }
}
// Seeds of fuzz_entity_objects' attacks (selector 5, both versions) and
// helpers (selector 6).
TEST(EntityFuzzCorpus, AttackSeedsMatchTheFormats)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    const std::filesystem::path dir = corpus / "fuzz_entity_objects";
    // Both versions are filled with the same values, so the two seeds differ only through the
    // version and what AttackBlock makes of it.
    for (uint32_t version : {2u, 3u})
    {
        Attack a;
        a.version = version;
        // Must equal the number of AttackHelperObject calls in the lambda below.
        a.helpers.written = 2;
        a.helpers.elements = [](ObjectFileWriter& w) {
            AttackHelperObject(w, AttackHelper{2, "Hand", 0.5f, 1});
            AttackHelperObject(w, AttackHelper{2, "Foot", 0.25f, 0});
        };
        a.collisionMask = 0x12;
        a.surfaceTable = Ref{kSurfaceTableTypeId, cGUID(0x5, 1)};
        a.surfaceEntry = 0x10001;
        CheckOrWriteSeed(dir / ("attack_v" + std::to_string(version)),
                         SelectorSeed(5, [&](ObjectFileWriter& w) { AttackBlock(w, a); }));
    }
    CheckOrWriteSeed(dir / "attack_helper_v2", SelectorSeed(6, [](ObjectFileWriter& w) {
                         // The same values as the first helper of the attack seeds, here as the
                         // seed's own block instead of an element in a list.
                         AttackHelperBlock(w, AttackHelper{2, "Hand", 0.5f, 1});
                     }));
}

// Seeds of fuzz_entity_objects' primary controller templates (selector 7):
// version 7 with its id, version 6 with an element in its first array.
TEST(EntityFuzzCorpus, ControllerTemplateSeedsMatchTheFormats)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    const std::filesystem::path dir = corpus / "fuzz_entity_objects";
    const Ref enumeration{UIFiles::kEnumerationTypeId, cGUID(0xE, 1)};
    for (uint32_t version : {6u, 7u})
    {
        ControllerTemplate c;
        c.version = version;
        // Set for both versions, leaving it to ControllerTemplateBlock what version 6 does with
        // it. The value differs from the 0x10001 of the element below, so the two can be told
        // apart in the bytes.
        c.controllerId = EnumValue{enumeration, 0x10002};
        c.first.written = 1;
        c.first.elements = [enumeration](ObjectFileWriter& w) {
            w.TypeId(kTestControllerTemplateId);
            w.BeginBlock(1);
            EnumerationValue(w, EnumValue{enumeration, 0x10001});
            w.EndBlock();
        };
        CheckOrWriteSeed(dir / ("controller_template_v" + std::to_string(version)),
                         SelectorSeed(7, [&](ObjectFileWriter& w) { ControllerTemplateBlock(w, c); }));
    }
}

// Seeds of fuzz_entity_streams: a running attack's record and a message
// queue with two records (selector 0 and 1); the movement record's seed
// (selector 2) is written by the controller tests.
TEST(EntityFuzzCorpus, StreamSeedsMatchTheFormats)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    const std::filesystem::path dir = corpus / "fuzz_entity_streams";
    // These seeds are put together by hand without SelectorSeed, so the selector byte goes in
    // first and the stream's bytes follow it.
    std::vector<uint8_t> attack = {0};
    {
        // Two 32-bit fields take 8 of the 16 bytes. Only the written part is appended, which makes
        // a seed of 9 bytes with the selector.
        uint8_t buffer[16] = {};
        cOutStream out(buffer, sizeof buffer);
        out.Write(0x1234567u, 32, true);
        out.Write(0u, 32, true);
        attack.insert(attack.end(), buffer, buffer + out.NumBytesWritten());
    }
    CheckOrWriteSeed(dir / "attack_state", attack);
    // Selector 1, then the number of records, which must match the loop below.
    std::vector<uint8_t> queue = {1, 2};
    {
        uint8_t buffer[256] = {};
        cOutStream out(buffer, sizeof buffer);
        for (int i = 0; i < 2; ++i)
        {
            // Only this field changes between the records: 0x1234567 in the first, 0x1234568 in
            // the second.
            out.Write(0x1234567u + i, 32, true);
            out.Write(0x89ABCDu, 32, true);
            out.Write(0x10001u, 32, true);
            gcEventParams().Write(out);
            gcEventStackData(1.0f).Write(out);
            // Rounds the position up to a whole byte, so that the next record starts on a byte
            // boundary wherever the parameters and stack data ended. Bit 13 moves to 16, while 16
            // stays where it is.
            out.bitPos = (out.bitPos + 7) & ~7;
        }
        queue.insert(queue.end(), buffer, buffer + out.NumBytesWritten());
    }
    CheckOrWriteSeed(dir / "queue_two_records", queue);
}
} // namespace EntityFuzzCorpusTestNs
