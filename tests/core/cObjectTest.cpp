// Stored objects: their block, file paths, names, marks, header, loading and
// copying.
#include "core/cEnumeration.h"
#include "core/cFile.h"
#include "core/cGroup.h"
#include "core/cLanguage.h"
#include "core/cObject.h"
#include "core/cReadBlock.h"
#include "tests/support/TempDisc.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestStored.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace StoredWriter;

namespace
{

class cPlainObject : public cObject
{
public:
    explicit cPlainObject(cBase* owner = nullptr) : cObject(owner) {}
    void AssignCopy(const cBase* source) override { cObject::operator=(*static_cast<const cObject*>(source)); }
    using cObject::operator=;
};

std::string ShortName()
{
    return cLanguage::GetLanguageShortName(cLanguage::s_textLanguage);
}

TEST(cObject, BlockSetsTheNameAndMergesStoredFlags)
{
    struct Case
    {
        const char* what;
        uint32_t version;
        uint32_t namedVersion;
        uint16_t stored;
        bool ok;
        const char* name;
        unsigned flags;
        bool flagsCut = false; // the block ends before the flags word
    };
    const unsigned before = 0xFFFC0000u | cObject::kFlagAssigned | cObject::kFlagRunTime | cObject::kFlagLoaded;
    const Case cases[] = {
        {"version 1 keeps the flags", 1, 1, 0x0100, true, "Stored", before},
        {"version 2 clears bits 5, 6 and 16-31 and adds the stored bits", 2, 1, 0x0100, true, "Stored",
         cObject::kFlagLoaded | cObject::kFlagLocalized},
        {"version 3 is skipped", 3, 1, 0x0100, false, "Old", before},
        {"version 0 is skipped", 0, 1, 0x0100, false, "Old", before},
        {"a name block of version 2 is skipped", 2, 2, 0x0100, false, "Old", before},
        // A failed read changes nothing: the name read before it is put back.
        {"a block that ends before its flags keeps the name", 2, 1, 0x0100, false, "Old", before, true},
    };
    TempDisc disc;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ObjectFileWriter w;
        w.BeginBlock(c.version);
        w.BeginBlock(c.namedVersion).Name("Stored", 0).EndBlock();
        if (c.version >= 2 && !c.flagsCut)
            w.U16(c.stored);
        w.EndBlock();
        w.S32(0x5A5A);
        disc.Write("o.bin", w.Finish());
        cFile file;
        ASSERT_TRUE(file.Open("o.bin"));
        cPlainObject object;
        object.SetName("Old");
        object.SetFlags(before);
        EXPECT_EQ(object.Read(file, nullptr), c.ok);
        EXPECT_STREQ(object.GetName(), c.name);
        EXPECT_EQ(object.GetFlags(), c.flags);
        // The marker follows the object's block.
        uint8_t bytes[4] = {};
        ASSERT_EQ(file.ReadBytes(bytes, 4), 4u);
        EXPECT_EQ(bytes[2], 0x5A);
        EXPECT_EQ(bytes[3], 0x5A);
    }
}

TEST(cObject, FilePaths)
{
    const cType* maps = cTestStoredMap::Type();
    const cGUID guid(0x1, 0xAB);
    const std::string lang = ShortName();
    struct Case
    {
        const char* what;
        bool platform, localized, noDataDirectory, cache;
        const char* dataDir;
        std::string path;
    };
    const Case cases[] = {
        {"plain", false, false, false, false, "", "/Maps/00000001000000AB.map"},
        {"language before platform", true, true, false, false, "", "/Maps/" + lang + "/wii/00000001000000AB.map"},
        {"platform", true, false, false, false, "", "/Maps/wii/00000001000000AB.map"},
        {"without the data directory", false, false, true, false, "data", "Maps/00000001000000AB.map"},
        {"with a data directory", false, false, false, false, "data", "data/Maps/00000001000000AB.map"},
        {"cache file", false, false, false, true, "data", "/Maps/00000001000000AB.cache"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        cFile::SetDataDirectory(c.dataDir);
        cStr path;
        cObject::BuildFilename(maps, guid, c.platform, c.localized, &path, c.noDataDirectory, c.cache);
        EXPECT_EQ(std::string(path.Get()), c.path);
    }
    cFile::SetDataDirectory("");

    cStr path;
    cObject::GetLocalizedFilename(maps, guid, &path);
    EXPECT_EQ(std::string(path.Get()), "/Maps/" + lang + "/00000001000000AB.loc");

    cPlainObject object;
    object.SetGUID(cGUID(0xDEADBEEF, 0x12));
    object.SetFlags(cObject::kFlagPlatform | cObject::kFlagLocalized);
    object.GetFilename(&path);
    EXPECT_EQ(std::string(path.Get()), "//" + lang + "/wii/DEADBEEF00000012.");

    cName name;
    EXPECT_TRUE(cObject::GetNameFromGUID(guid, maps, true, true, &name));
    EXPECT_STREQ(name.Get(), "00000001000000AB");
}

// Everything in a path but the GUID comes from code, and the GUID is hex:
// whatever GUID and language the data brings, the path has no component
// that could leave the disc's root.
TEST(cObject, PathsBuiltFromDataStayInsideTheDisc)
{
    const cGUID guids[] = {cGUID(0, 0), cGUID(0xFFFFFFFF, 0xFFFFFFFF), cGUID(0x2E2E2F2E, 0x2E2F2E2E),
                           cGUID(0x2F, 0x5C)};
    const int languages[] = {cLanguage::kEnglish, cLanguage::kFinnish, 14, -1, 0x2E2E};
    const cLanguage::cLanguages saved = cLanguage::s_textLanguage;
    for (const cGUID& guid : guids)
        for (int language : languages)
            for (bool flags : {false, true})
            {
                cLanguage::s_textLanguage = static_cast<cLanguage::cLanguages>(language);
                cStr path;
                cObject::BuildFilename(cEnumeration::Type(), guid, flags, flags, &path);
                std::string text = path.Get();
                SCOPED_TRACE(text);
                EXPECT_EQ(text.find(".."), std::string::npos);
                EXPECT_EQ(text.find('\\'), std::string::npos);
                EXPECT_EQ(text.rfind("/Enumerations/", 0), 0u);
                cObject::GetLocalizedFilename(cEnumeration::Type(), guid, &path);
                text = path.Get();
                EXPECT_EQ(text.find(".."), std::string::npos);
            }
    cLanguage::s_textLanguage = saved;

    // A path the data cannot steer loads from inside the root.
    TempDisc disc;
    const cGUID guid(0x2E2E2F2E, 0x2E2F2E2E);
    disc.Write(PathOf(cEnumeration::Type(), guid), File(guid, 0xAB, [](ObjectFileWriter& w) {
                   Enumeration e;
                   e.entries = {{"Only", 0x10000}};
                   EnumerationBlock(w, e);
               }));
    cDynamicMemPool pool("paths", 64 * 1024, 0);
    cEnumeration* e = new (&pool) cEnumeration(nullptr);
    e->SetGUID(guid);
    EXPECT_TRUE(e->Load());
    EXPECT_EQ(e->GetSize(), 1);
    delete e;
}

TEST(cObject, GeneratedNamesFollowTheGuid)
{
    struct Case
    {
        const char* base;
        cGUID guid;
        const char* name;
    };
    const Case cases[] = {
        {"Thing42", cGUID(7, 7), "Thing000"},
        {"Thing", cGUID(0, 1234), "Thing234"},
        {"", cGUID(0x10, 0x1), "017"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij9", cGUID(0, 5), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef005"},
    };
    for (const Case& c : cases)
    {
        cPlainObject object;
        object.SetGUID(c.guid);
        object.GenerateName(c.base);
        EXPECT_STREQ(object.GetName(), c.name) << c.base;
    }
}

TEST(cObject, FullNamesReadFromTheOutermostStoredObjectInward)
{
    char out[cObject::kFullNameCapacity];
    cObject::BuildFullName(nullptr, out);
    EXPECT_STREQ(out, "<none>");

    cTestStoredMap map(nullptr);
    cObject::BuildFullName(&map, out);
    EXPECT_STREQ(out, "<Test Map>");

    // A plain object inside a stored one inside a group of a factory: the
    // walk stops at the stored object.
    cTestItem item(&map);
    item.SetName("Box");
    cTestLeaf leaf(&item);
    cObject::BuildFullName(&leaf, out);
    EXPECT_STREQ(out, "Box <Test Item> : <Test Leaf>");
    cTestNode node(&leaf);
    cObject::BuildFullName(&node, out);
    EXPECT_STREQ(out, "Box <Test Item> : <Test Leaf> : <Test Node>");
}

TEST(cObject, MarksAndWhatGoesWithAPoolReset)
{
    cDynamicMemPool pool("marks", 64 * 1024, 0);
    cTestItem* inside = new (&pool) cTestItem(nullptr);
    cTestItem outside;
    cTestLeaf part(&outside);
    // Unregistered objects take no marks.
    outside.VisitReferences(0x40000, nullptr, nullptr, nullptr, 1);
    EXPECT_FALSE(outside.WasReferenceVisited(0x40000));
    ASSERT_TRUE(cManager::Add(&outside));
    outside.VisitReferences(0x40000 | 0x3, nullptr, nullptr, nullptr, 1);
    EXPECT_EQ(outside.GetFlags(), 0x40000u);
    EXPECT_TRUE(outside.WasReferenceVisited(0xC0000));
    EXPECT_FALSE(outside.WasReferenceVisited(0x80000));

    struct Case
    {
        const char* what;
        const cBase* object;
        unsigned marks;
        unsigned mark;
        bool deleted;
    };
    const Case cases[] = {
        {"null", nullptr, 0, 0x40000, false},
        {"inside the pool", inside, 0, 0, true},
        {"mark 0 outside the pool", &outside, 0x40000, 0, false},
        {"no marks", &outside, 0, 0x40000, false},
        {"marked only by this mark", &outside, 0x40000, 0xC0000, true},
        {"marked by another too", &outside, 0x140000, 0x40000, false},
        {"a part of a stored object takes its marks", &part, 0x40000, 0x40000, true},
        {"a part of an unmarked object", &part, 0, 0x40000, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        outside.SetFlags(c.marks);
        EXPECT_EQ(cObject::WillBeDeleted(c.object, &pool, c.mark), c.deleted);
    }
    cManager::Remove(&outside);
    outside.SetFlags(0);
    delete inside;
}

TEST(cObject, AssignmentCopiesTheNameAndAddsTheCopiedFlag)
{
    cPlainObject source;
    source.SetName("Source");
    source.SetGUID(cGUID(1, 2));
    source.SetFlags(cObject::kFlagAssigned | cObject::kFlagListed);
    cPlainObject target;
    target.SetFlags(cObject::kFlagLoaded);
    target = source;
    EXPECT_STREQ(target.GetName(), "Source");
    EXPECT_EQ(target.GetFlags(), cObject::kFlagLoaded | cObject::kFlagAssigned);
    EXPECT_EQ(target.GetGUID(), cGUID());
    source.SetFlags(0);
    target = source;
    EXPECT_EQ(target.GetFlags(), cObject::kFlagLoaded | cObject::kFlagAssigned);
}

TEST(cObject, HeadersAndLoadingFromTheObjectsOwnFile)
{
    TempDisc disc;
    const cGUID guid(0x55, 0x77);
    auto soundFile = [&](uint32_t headerVersion, bool brokenHeader) {
        ObjectFileWriter w;
        w.BeginBlock(1);
        if (brokenHeader)
            w.BeginBlock(3).S32(0).EndBlock();
        else
            Header(w, guid, kTestSoundId, "Header Name", 0x400, 0x99, headerVersion);
        w.BeginBlock(1);
        ObjectPart(w, "Boom");
        w.S32(31);
        w.EndBlock();
        w.EndBlock();
        return w.Finish();
    };
    struct Case
    {
        const char* what;
        uint32_t headerVersion;
        bool broken;
        bool present;
        unsigned memorySize;
        bool loads;
    };
    const Case cases[] = {
        {"version 2 header", 2, false, true, 0x400, true},
        {"version 1 header has no memory size", 1, false, true, 0, true},
        {"broken header", 2, true, true, 0, false},
        {"no file", 2, false, false, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = PathOf(cTestSound::Type(), guid);
        std::remove((disc.Root() + "/" + path).c_str());
        if (c.present)
            disc.Write(path, soundFile(c.headerVersion, c.broken));
        cObject::cFileInfo info;
        EXPECT_EQ(cObject::GetFileInfo(("/" + path).c_str(), &info), c.loads);
        if (c.loads)
        {
            EXPECT_EQ(info.guid, guid);
            EXPECT_STREQ(info.name.Get(), "Header Name");
            EXPECT_EQ(info.typeId, kTestSoundId);
            EXPECT_EQ(info.fileStamp, 0x2345);
            EXPECT_EQ(info.memorySize, c.memorySize);
            EXPECT_EQ(info.userData, 0x99u);
        }
        cTestSound sound;
        sound.SetGUID(guid);
        sound.SetFlags(cObject::kFlagDirty);
        EXPECT_EQ(sound.Load(), c.loads);
        if (c.loads)
        {
            EXPECT_EQ(sound.value, 31);
            EXPECT_STREQ(sound.GetName(), "Boom");
            EXPECT_EQ(sound.GetFileStamp(), 0x2345);
            EXPECT_EQ(sound.GetFlags(), cObject::kFlagLoaded);
        }
    }
    // Saving: nothing can be written, and a failed object reports success.
    cTestSound sound;
    EXPECT_FALSE(sound.Save());
    sound.SetFlags(cObject::kFlagLoadFailed);
    EXPECT_TRUE(sound.Save());
}

// Every header version reads: version 0 as version 1 (no memory size), a
// later one as version 2, passing over what it adds after the memory size. A
// header block too short for the fields of its version still fails, in
// GetFileInfo and in Load.
TEST(cObject, HeaderVersionsOutsideOneAndTwoRead)
{
    TempDisc disc;
    const cGUID guid(0x56, 0x78);
    struct Case
    {
        const char* what;
        uint32_t version;
        bool memorySizeStored;
        int extraWords; // stored after the fields
        bool loads;
        unsigned memorySize;
    };
    const Case cases[] = {
        {"version 0", 0, false, 0, true, 0},
        {"version 3", 3, true, 0, true, 0x800},
        {"version 3 with more fields", 3, true, 3, true, 0x800},
        {"version 9 with more fields", 9, true, 1, true, 0x800},
        {"version 3 without the memory size", 3, false, 0, false, 0},
        {"version 2 without the memory size", 2, false, 0, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ObjectFileWriter w;
        w.BeginBlock(1);
        w.BeginBlock(c.version);
        w.S32(0).U32(ObjectFileWriter::kFileStamp).Guid(guid.m_high, guid.m_low).Name("Versioned", 0);
        w.U32(kTestSoundId).U32(0x66);
        if (c.memorySizeStored)
            w.U32(0x800);
        for (int i = 0; i < c.extraWords; ++i)
            w.U32(0xEEEEEEEE);
        w.EndBlock();
        w.BeginBlock(1);
        ObjectPart(w, "Boom");
        w.S32(31);
        w.EndBlock();
        w.EndBlock();
        const std::string path = PathOf(cTestSound::Type(), guid);
        disc.Write(path, w.Finish());

        cObject::cFileInfo info;
        EXPECT_EQ(cObject::GetFileInfo(("/" + path).c_str(), &info), c.loads);
        cTestSound sound;
        sound.SetGUID(guid);
        EXPECT_EQ(sound.Load(), c.loads);
        if (!c.loads)
            continue;
        EXPECT_EQ(info.guid, guid);
        EXPECT_STREQ(info.name.Get(), "Versioned");
        EXPECT_EQ(info.typeId, kTestSoundId);
        EXPECT_EQ(info.userData, 0x66u);
        EXPECT_EQ(info.memorySize, c.memorySize);
        EXPECT_EQ(sound.value, 31) << "the object's block follows the header";
        EXPECT_STREQ(sound.GetName(), "Boom");
        EXPECT_EQ(sound.GetFileStamp(), 0x2345);
    }
}

TEST(cObject, CopiesJoinTheGroupOfTheirTypeWithANewGuid)
{
    PooledFactory<cTestGame> game("game");
    PooledFactory<cTestStoredRegion> region("region", game.factory);
    cTestItem* item = static_cast<cTestItem*>(region->CreateObject(cTestItem::Type(), cGUID(3, 3), true, 0, true));
    ASSERT_NE(item, nullptr);
    item->value = 17;
    item->SetName("Orig");
    item->AddFlags(cObject::kFlagLocalized);
    cTestItem* copy = static_cast<cTestItem*>(item->Copy(&region.pool, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetGUID(), item->GetGUID());
    EXPECT_EQ(copy->GetOwner(), item->GetOwner());
    EXPECT_EQ(copy->value, 17);
    EXPECT_STREQ(copy->GetName(), "Orig");
    EXPECT_EQ(copy->GetFlags(), cObject::kFlagPlatform | cObject::kFlagListed);
    EXPECT_EQ(region->FindObject(cTestItem::Type(), copy->GetGUID(), false), copy);
    // Pools whose factory manages no such type, or that have no factory.
    EXPECT_EQ(item->Copy(&game.pool, nullptr), nullptr);
    cDynamicMemPool loose("loose", 4096, 0);
    EXPECT_EQ(item->Copy(&loose, nullptr), nullptr);
    EXPECT_EQ(item->Copy(nullptr, nullptr), nullptr);

    // The nearest stored object of an external type up the owners.
    cTestStoredMap map(nullptr);
    cTestItem inMap(&map);
    EXPECT_EQ(cObject::GetExternalOwner(&inMap), &map);
    EXPECT_EQ(cObject::GetExternalOwner(item), region.factory);
    cTestItem alone(game.factory);
    EXPECT_EQ(cObject::GetExternalOwner(&alone), nullptr);
    EXPECT_EQ(cObject::GetExternalOwner(nullptr), nullptr);
}

// A reference already carrying a bit of the mark is only reported; anything
// else walks its own references with the holder as origin.
TEST(cObject, ReferencesAreWalkedOrOnlyReported)
{
    cTestItem marked;
    cTestItem unmarked;
    cTestLeaf plain;
    ASSERT_TRUE(cManager::Add(&marked));
    ASSERT_TRUE(cManager::Add(&unmarked));
    marked.SetFlags(0x80000);
    cTestItem holder;
    std::vector<std::pair<cBase*, cBase*>> calls;
    const cVisitCallback record = [](cBase* from, cBase* to, void* user) {
        static_cast<std::vector<std::pair<cBase*, cBase*>>*>(user)->push_back({from, to});
    };
    for (cBase* target : {static_cast<cBase*>(&marked), static_cast<cBase*>(&unmarked), static_cast<cBase*>(&plain),
                          static_cast<cBase*>(nullptr)})
        cObject::VisitReference(target, 0xC0000, &holder, record, &calls, 0);
    const std::vector<std::pair<cBase*, cBase*>> expected = {{&holder, &marked}, {&holder, &unmarked}, {&holder, &plain}};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(marked.GetFlags(), 0x80000u) << "only reported";
    EXPECT_EQ(unmarked.GetFlags(), 0xC0000u) << "walked: it took the mark";
    cManager::Remove(&marked);
    cManager::Remove(&unmarked);
    marked.SetFlags(0);
    unmarked.SetFlags(0);
}

} // namespace
