// Builds the seed files of the object-file fuzz target and checks that the
// committed corpus matches them. Run with GAME_UPDATE_CORPUS=1 to (re)write
// them. The stored forms are those the fuzz target's types read.
#include "tests/support/FuzzCorpus.h"
#include "tools/objectfile/ObjectFileWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{

constexpr uint32_t kLeaf = 0x7E5C0001;
constexpr uint32_t kNode = 0x7E5C0002;
constexpr uint32_t kThing = 0x7E5C0003;
constexpr uint32_t kExternal = 0x7E5C0004;
constexpr uint32_t kNone = 0xFFFFFFFF;

void Leaf(ObjectFileWriter& w, uint32_t version, bool fixedString)
{
    w.TypeId(kLeaf).BeginBlock(version).S32(-7).F32(1.5f);
    if (fixedString)
        w.StrFixed("fixed leaf");
    else
        w.StrBlock("leaf text");
    if (version >= 2)
        w.Bool(true).U8(0).U8(2).S32(600).Guid(0x12345678, 0x9ABCDEF0);
    w.EndBlock();
}

void Thing(ObjectFileWriter& w, int value)
{
    w.BeginBlock(1).S32(value).StrBlock("thing").EndBlock();
}

// The root block holds one polymorphic object and one stored handle.
std::vector<uint8_t> Seed(bool packed, const std::function<void(ObjectFileWriter&)>& object,
                          const std::function<void(ObjectFileWriter&)>& handle)
{
    ObjectFileWriter w(packed);
    w.BeginBlock(1);
    object(w);
    handle(w);
    w.EndBlock();
    return w.Finish();
}

void NullHandle(ObjectFileWriter& w)
{
    w.StoredHandle(-1, kNone, 0, 0, 0, "", false);
}

} // namespace

TEST(cObjectFileCorpus, SeedsMatchTheFormat)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    const std::filesystem::path dir = corpus / "fuzz_objectfile";

    CheckOrWriteSeed(dir / "leaf_v1", Seed(false, [](ObjectFileWriter& w) { Leaf(w, 1, false); }, NullHandle));
    CheckOrWriteSeed(dir / "leaf_v2_fixed", Seed(false, [](ObjectFileWriter& w) { Leaf(w, 2, true); }, NullHandle));
    CheckOrWriteSeed(dir / "leaf_newer_version",
                     Seed(false, [](ObjectFileWriter& w) { Leaf(w, 3, false); }, NullHandle));
    CheckOrWriteSeed(dir / "node_tree",
                     Seed(
                         false,
                         [](ObjectFileWriter& w) {
                             w.TypeId(kNode).BeginBlock(1).S32(3);
                             Leaf(w, 2, false);
                             w.TypeId(kNode).BeginBlock(1).S32(0).TypeId(kNone);
                             w.StoredHandle(-1, kNone, 0, 0, 0, "", false).S32(0).S32(0).S32(0).EndBlock();
                             w.TypeId(0x7E5CFFFF).BeginBlock(1).S32(5).EndBlock(); // unknown type
                             Leaf(w, 1, false);                                    // skipped
                             w.StoredHandle(0, kThing, 0, 1, 16, "Inline Thing", true);
                             Thing(w, 11);
                             w.S32(3).S32(1).S32(-2).S32(3);
                             w.S32(2).StoredHandle(0, kThing, 0, 1, 16, "Inline Thing", false);
                             w.StoredHandle(0, kThing, 0, 5, 16, "Second", true);
                             Thing(w, 14);
                             w.S32(3);
                             Leaf(w, 1, false);
                             w.TypeId(kNone);
                             Leaf(w, 2, true);
                             w.EndBlock();
                         },
                         [](ObjectFileWriter& w) { w.StoredHandle(0, kThing, 0, 2, 16, "Placeholder", false); }));
    CheckOrWriteSeed(dir / "packed_handles",
                     Seed(
                         true,
                         [](ObjectFileWriter& w) {
                             w.TypeId(kNode).BeginBlock(1).S32(0).TypeId(kNone);
                             w.StoredHandle(0, kExternal, 0, 3, 16, "", true);
                             Thing(w, 12);
                             w.S32(1).S32(9).S32(0).S32(0);
                             w.EndBlock();
                         },
                         [](ObjectFileWriter& w) { w.StoredHandle(0, kThing, 0, 3, 0, "", true); Thing(w, 13); }));
    CheckOrWriteSeed(dir / "external_unpacked",
                     Seed(
                         false, [](ObjectFileWriter& w) { w.TypeId(kNone); },
                         [](ObjectFileWriter& w) { w.StoredHandle(0, kExternal, 0, 4, 16, "Outside", true); }));
}
