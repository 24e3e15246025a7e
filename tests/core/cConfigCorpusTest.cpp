// Builds the seed files of the configuration fuzz target and checks that the
// committed corpus matches them. Run with GAME_UPDATE_CORPUS=1 to (re)write
// them. The file holds a core configuration, a named object, a block with an
// owning array and an owning pointer of named objects, and a language
// subscriber.
#include "core/cBaseArray.h"
#include "core/cBasePtr.h"
#include "core/cConfigBase.h"
#include "core/cFile.h"
#include "core/cLanguageSubscriber.h"
#include "core/cMemPool.h"
#include "core/cNamed.h"
#include "tests/support/FuzzCorpus.h"
#include "tools/objectfile/ObjectFileWriter.h"
#include "tests/support/TempDisc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

// Type id of cNamed, written before an object so that the reader knows what to create.
constexpr uint32_t kNamed = 2;
// Written in place of a type id for an empty entry; no object block follows, and it reads back as
// null.
constexpr uint32_t kNone = 0xFFFFFFFF;

void Named(ObjectFileWriter& w, const char* name)
{
    w.BeginBlock(1).Name(name, 0).EndBlock();
}

// Writes the parts in the order in which SeedsReadBack reads them, so a change here needs the same
// change there. arrayCount includes the empty entry.
std::vector<uint8_t> Seed(uint32_t configVersion, int count, int arrayCount)
{
    ObjectFileWriter w;
    w.BeginBlock(configVersion).StrBlock("Orrinvale").StrBlock("Pellmoor");
    // Version 1 goes straight from the names to the count.
    if (configVersion >= 2)
        w.S32(2);
    w.S32(count);
    // Gives true, false, true, true, false and so on. Entry 2 is false by default, so finding it
    // true shows that the flags were read.
    for (int i = 0; i < count; ++i)
        w.Bool(i % 3 != 1);
    for (int i = 0; i < count; ++i)
        w.S32(i == 1 ? 0 : i);
    w.EndBlock();
    Named(w, "Shelf");
    w.BeginBlock(1).U32(static_cast<uint32_t>(arrayCount));
    for (int i = 0; i < arrayCount; ++i)
    {
        if (i == 1)
        {
            w.TypeId(kNone);
            continue;
        }
        w.TypeId(kNamed);
        Named(w, ("Item" + std::to_string(i)).c_str());
    }
    w.TypeId(kNamed);
    Named(w, "Single");
    w.EndBlock();
    w.BeginBlock(1).BeginBlock(1).EndBlock().EndBlock();
    return w.Finish();
}

} // namespace

// The seeds are what the readers accept: each part reads successfully.
TEST(cConfigCorpus, SeedsReadBack)
{
    TempDisc disc;
    cDynamicMemPool pool("config corpus", 64 * 1024, 0);
    for (const auto& seed : {Seed(2, 14, 3), Seed(1, 3, 0), Seed(2, 16, 5)})
    {
        disc.Write("seed.obj", seed);
        cFile file;
        ASSERT_TRUE(file.Open("seed.obj"));
        cConfigBase* config = static_cast<cConfigBase*>(cConfigBase::New(&pool, nullptr));
        EXPECT_TRUE(config->Read(file, &pool));
        EXPECT_FALSE(config->m_textSupported[1]);
        EXPECT_TRUE(config->m_textSupported[2]);
        cNamed named;
        EXPECT_TRUE(named.Read(file, &pool));
        EXPECT_STREQ(named.GetName(), "Shelf");
        auto* items = new (&pool) cBaseArrayT<cNamed>(nullptr);
        auto* single = new (&pool) cBasePtrT<cNamed>(nullptr);
        {
            cReadBlock block(file, 1, true);
            EXPECT_TRUE(block.Read(*items));
            EXPECT_TRUE(block.Read(*single));
        }
        ASSERT_NE(single->Get(), nullptr);
        EXPECT_STREQ(single->Get()->GetName(), "Single");
        // Seed leaves entry 1 empty: with three entries the array holds Item0, null and Item2.
        // With none the loop does nothing.
        for (int i = 0; i < items->GetSize(); ++i)
            EXPECT_EQ((*items)[i] == nullptr, i == 1);
        // Taken apart by hand in two steps: the destructor must run before FreePtr gives the
        // memory back, or the object it owns would be left behind.
        single->~cBasePtrT<cNamed>();
        cMemPool::FreePtr(single);
        delete items;
        cLanguageSubscriber list;
        EXPECT_TRUE(list.Read(file, &pool));
        delete config;
    }
}

TEST(cConfigCorpus, SeedsMatchTheFormat)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    const std::filesystem::path dir = corpus / "fuzz_config";
    // Same arguments as in SeedsReadBack; keep the two lists alike so that the committed files are
    // known to be readable.
    CheckOrWriteSeed(dir / "config_v2_all", Seed(2, 14, 3));
    CheckOrWriteSeed(dir / "config_v1_short", Seed(1, 3, 0));
    CheckOrWriteSeed(dir / "config_v2_long", Seed(2, 16, 5));
}
