// The per-platform configuration: its file with the four records, the repair
// of missing or wrongly typed records, start-up's Initialize with the game
// globals, and the seeds of its fuzz target.
#include "game/runtime/gcConfiguration.h"

#include "core/cConfigBase.h"
#include "engine/platform/wii/eConfigWii.h"
#include "game/runtime/gcConfig.h"
#include "game/runtime/gcGameGlobals.h"
#include "network/nwConfigBase.h"
#include "tests/game/runtime/StartUpFixture.h"
#include "tests/support/FuzzCorpus.h"

#include <functional>

namespace
{
// Stands in a record's type id to mark a slot that has no record; the writer function is then left
// empty.
constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr uint32_t kStoredGamePool = 0x123400;
constexpr uint16_t kStoredPort = 4242;

// The default records, with a stored game-pool budget and port unlike the
// defaults, so that a record that was read can be told from a fresh one.
void StoredRecords(DemoRecord (&records)[4])
{
    // The slots are core, engine, network and game core, in that order. Only the writers of the
    // last two are replaced below; their type ids stay those of the default records.
    DefaultConfigurationRecords(records);
    records[2].write = [](ObjectFileWriter& w) {
        nwConfigBase config;
        config.m_nPort = kStoredPort;
        WriteNetworkConfigBlock(w, config);
    };
    records[3].write = [](ObjectFileWriter& w) {
        gcConfig config;
        config.m_nGamePoolBudget = kStoredGamePool;
        WriteGameCoreConfigBlock(w, config);
    };
}

// Makes an engine record of the console type or of its base class. The type id and the writer have
// to agree, since the id is what the loader judges the record by. Each kind carries a marked
// value: 3 controllers, where a fresh console record has 1, or 77 particles, which must not
// survive the repair.
DemoRecord Engine(bool console)
{
    if (console)
        return {eConfigWii::Type()->GetTypeId(), [](ObjectFileWriter& w) {
                    eConfigWii config;
                    config.m_nMaxControllers = 3;
                    WriteConsoleConfigBlock(w, config);
                }};
    return {eConfigBase::Type()->GetTypeId(), [](ObjectFileWriter& w) {
                eConfigBase config;
                config.m_nMaxParticles = 77;
                WriteEngineConfigBlock(w, config);
            }};
}
} // namespace

// Loads configurations from bytes built out of an array of four records. A test changes entries of
// that array, has ConfigurationFile turn it into a file, and passes the result to Load, which puts
// it on the fixture's disc and reads it back into an object in the pool. The caller deletes that
// object, and should do so before the next load, since the configuration and its records are also
// reached through static instance pointers.
class ConfigurationTest : public StartUpFixture
{
protected:
    // A configuration made in the test's pool and loaded from file bytes.
    gcConfiguration* Load(const std::vector<uint8_t>& file, bool* ok)
    {
        // The file has to be on the disc before the object loads, as Load takes no bytes itself.
        m_disc.Write(ConfigurationPath(), file);
        gcConfiguration* configuration = new (&pool) gcConfiguration();
        *ok = configuration && configuration->Load();
        // Returned after a failed load too, so that a test can look at the default records; the
        // outcome is only in ok.
        return configuration;
    }

    cDynamicMemPool pool{"configuration", 512 * 1024, 0};
};

TEST_F(ConfigurationTest, TheDemoConfigurationLoadsWithItsFourRecords)
{
    DemoRecord records[4];
    StoredRecords(records);
    bool ok = false;
    gcConfiguration* c = Load(ConfigurationFile(records), &ok);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(ok);
    EXPECT_EQ(gcConfiguration::s_pInstance, c);
    EXPECT_STREQ(c->GetName(), "wii");
    // The same pair of numbers makes up the file name, Configurations/0000000100000001.cfg.
    EXPECT_EQ(c->GetGUID(), cGUID(1, 1));
    EXPECT_TRUE(c->IsLoaded());
    ASSERT_NE(c->GetCoreConfig(), nullptr);
    // An exact type check, so a record of a derived class would not pass for the core one.
    EXPECT_TRUE(c->GetCoreConfig()->IsExactlyA(cConfigBase::Type()));
    ASSERT_NE(c->GetEngineConfig(), nullptr);
    EXPECT_TRUE(c->GetEngineConfig()->IsExactlyA(eConfigWii::Type()));
    ASSERT_NE(c->GetNetworkConfig(), nullptr);
    // The port and the pool budget below are the stored values, not the defaults of 9876 and
    // 0x300000, so these records were read and not merely created.
    EXPECT_EQ(c->GetNetworkConfig()->m_nPort, kStoredPort);
    ASSERT_NE(c->GetGameConfig(), nullptr);
    EXPECT_EQ(c->GetGameConfig()->m_nGamePoolBudget, kStoredGamePool);
    // The records are the ones in use, owned by the configuration.
    EXPECT_EQ(cConfigBase::s_pInstance, c->GetCoreConfig());
    EXPECT_EQ(eConfigBase::s_pInstance, c->GetEngineConfig());
    EXPECT_EQ(nwConfigBase::s_pInstance, c->GetNetworkConfig());
    EXPECT_EQ(gcConfig::Get(), c->GetGameConfig());
    EXPECT_EQ(c->GetGameConfig()->GetOwner(), c);

    // A copy gets records of its own with the same values.
    gcConfiguration* copy = static_cast<gcConfiguration*>(gcConfiguration::New(&pool, nullptr));
    // New gives an object that AssignCopy then fills. The two configurations are deleted
    // separately, so a shared record would be freed twice.
    ASSERT_NE(copy, nullptr);
    copy->AssignCopy(c);
    EXPECT_NE(copy->GetGameConfig(), c->GetGameConfig());
    EXPECT_EQ(copy->GetGameConfig()->m_nGamePoolBudget, kStoredGamePool);
    EXPECT_EQ(copy->GetNetworkConfig()->m_nPort, kStoredPort);
    EXPECT_TRUE(copy->GetEngineConfig()->IsExactlyA(eConfigWii::Type()));
    delete copy;
    delete c;
    EXPECT_EQ(gcConfiguration::s_pInstance, nullptr);
}

TEST_F(ConfigurationTest, MissingOrWronglyTypedRecordsAreReplacedByDefaultOnes)
{
    // A second set that stays unchanged, from which the cases borrow records of the wrong type.
    // The case functions capture it by reference, so it must outlive the loop.
    DemoRecord defaults[4];
    StoredRecords(defaults);
    const DemoRecord none{kNone, {}};
    // The temporary configuration is gone before the loop starts, and only its particle count is
    // kept.
    const int defaultParticles = [] {
        const eConfigWii config;
        return config.m_nMaxParticles;
    }();
    const struct
    {
        const char* what;
        // Takes the array by reference, so a case edits the records of the current pass and the
        // length of four is part of the type.
        std::function<void(DemoRecord (&)[4])> change;
        bool engineRead;   // the console record was read (its value kept)
        bool networkRead;
        bool gameRead;
    } cases[] = {
        {"the engine record is the engine's base class", [](DemoRecord (&r)[4]) { r[1] = Engine(false); }, false,
         true, true},
        {"the engine slot holds a core record", [&](DemoRecord (&r)[4]) { r[1] = defaults[0]; }, false, true, true},
        {"no engine record", [&](DemoRecord (&r)[4]) { r[1] = none; }, false, true, true},
        {"the core slot holds an engine record", [](DemoRecord (&r)[4]) { r[0] = Engine(true); }, true, true, true},
        {"no network record", [&](DemoRecord (&r)[4]) { r[2] = none; }, true, false, true},
        {"no game-core record", [&](DemoRecord (&r)[4]) { r[3] = none; }, true, true, false},
        {"the game-core slot holds a network record", [&](DemoRecord (&r)[4]) { r[3] = defaults[2]; }, true, true,
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        DemoRecord records[4];
        StoredRecords(records);
        // The console record with 3 controllers goes in before the change, so a case that leaves
        // the slot alone proves that the record was read.
        records[1] = Engine(true);
        c.change(records);
        bool ok = false;
        gcConfiguration* configuration = Load(ConfigurationFile(records), &ok);
        ASSERT_NE(configuration, nullptr);
        // A missing or mistyped record is not a failed load: the slot is filled with a default and
        // the other records keep their stored values.
        EXPECT_TRUE(ok);
        ASSERT_NE(configuration->GetCoreConfig(), nullptr);
        EXPECT_TRUE(configuration->GetCoreConfig()->IsExactlyA(cConfigBase::Type()));
        const eConfigBase* engine = configuration->GetEngineConfig();
        ASSERT_NE(engine, nullptr);
        EXPECT_TRUE(engine->IsExactlyA(eConfigWii::Type()));
        EXPECT_EQ(static_cast<const eConfigWii*>(engine)->m_nMaxControllers, c.engineRead ? 3 : 1);
        EXPECT_EQ(eConfigBase::s_pInstance, engine);
        // The base-class record stores 77 particles. Had its values been carried into the
        // replacement, this would see them.
        EXPECT_EQ(engine->m_nMaxParticles, defaultParticles) << "the base record is not kept";
        ASSERT_NE(configuration->GetNetworkConfig(), nullptr);
        EXPECT_EQ(configuration->GetNetworkConfig()->m_nPort, c.networkRead ? kStoredPort : 9876);
        ASSERT_NE(configuration->GetGameConfig(), nullptr);
        EXPECT_EQ(configuration->GetGameConfig()->m_nGamePoolBudget, c.gameRead ? kStoredGamePool : 0x300000u);
        // Holds for a replaced game-core record as well as for one that was read, so a default
        // record also goes through the budget calculation.
        EXPECT_EQ(configuration->GetGameConfig()->m_nMapPoolBudget[0], 4980736u) << "the budgets are worked out";
        delete configuration;
    }
}

TEST_F(ConfigurationTest, RejectedOrBrokenFilesFailTheLoad)
{
    DemoRecord records[4];
    StoredRecords(records);
    const std::vector<uint8_t> good = ConfigurationFile(records);
    // Half of a good file, so the early part can be read and the rest is not there.
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    const struct
    {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"a configuration block of version 2", ConfigurationFile(records, 2)},
        {"a file cut in the middle of the engine record", cut},
        {"no file at all", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Starts as true, so the expected false has to come from the load itself.
        bool ok = true;
        gcConfiguration* configuration = nullptr;
        if (c.file.empty())
        {
            configuration = new (&pool) gcConfiguration();
            ok = configuration->Load();
        }
        else
        {
            configuration = Load(c.file, &ok);
        }
        EXPECT_FALSE(ok);
        // Whatever happened, the four records are there, with their
        // defaults.
        ASSERT_NE(configuration->GetEngineConfig(), nullptr);
        EXPECT_TRUE(configuration->GetEngineConfig()->IsExactlyA(eConfigWii::Type()));
        ASSERT_NE(configuration->GetNetworkConfig(), nullptr);
        // The version 2 file contains the stored port 4242 in full, so a default here shows that
        // nothing was taken from the rejected block.
        EXPECT_EQ(configuration->GetNetworkConfig()->m_nPort, 9876);
        ASSERT_NE(configuration->GetGameConfig(), nullptr);
        EXPECT_EQ(configuration->GetGameConfig()->m_nGamePoolBudget, 0x300000u);
        ASSERT_NE(configuration->GetCoreConfig(), nullptr);
        delete configuration;
        std::error_code ignored;
        // The last case needs a disc without a configuration, and the file of the case before it
        // would otherwise still be there. The error code keeps a file that is already absent from
        // throwing.
        std::filesystem::remove(m_disc.Root() + "/" + ConfigurationPath(), ignored);
    }
}

TEST_F(ConfigurationTest, InitializeLoadsTheConfigurationAndBuildsTheGlobals)
{
    // Initialize makes the configuration first and the globals only after a successful load, which
    // is why a missing file leaves the one and not the other.
    EXPECT_FALSE(gcConfiguration::Initialize()) << "no file";
    EXPECT_NE(gcConfiguration::s_pInstance, nullptr) << "the configuration stays, with its defaults";
    EXPECT_EQ(gcGameGlobals::s_pInstance, nullptr);
    // A failed Initialize does not clean up after itself. The leftover configuration has to go
    // before the pool is emptied, and both before the next attempt.
    gcConfiguration::Uninitialize();
    EmptyGlobalPool();

    WriteConfiguration();
    ASSERT_TRUE(gcConfiguration::Initialize());
    gcConfiguration* configuration = gcConfiguration::s_pInstance;
    ASSERT_NE(configuration, nullptr);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(configuration), cMemPool::s_pGlobalPool);
    gcGameGlobals* globals = gcGameGlobals::Get();
    ASSERT_NE(globals, nullptr);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(globals), cMemPool::s_pGlobalPool);
    // Building the globals also installs them as the factory of the Global pool.
    EXPECT_EQ(cMemPool::s_pGlobalPool->GetFactory(), globals);
    EXPECT_EQ(globals->GetSystemMessages()->GetSize(), 57);
    EXPECT_EQ(globals->GetConnectionErrors()->GetSize(), 12);
    EXPECT_EQ(eConfigBase::s_pInstance, configuration->GetEngineConfig());
    gcConfiguration::Uninitialize();
    EXPECT_EQ(gcConfiguration::s_pInstance, nullptr);
    EXPECT_EQ(gcGameGlobals::s_pInstance, nullptr);
    EXPECT_EQ(gcConfig::Get(), nullptr);
}

TEST_F(ConfigurationTest, InitializeFailsWhenTheGlobalsCannotBeMade)
{
    WriteConfiguration();
    // What the configuration alone takes of the Global pool.
    cMemAllocator* global = cMemPool::AllocGlobalPool()->GetAllocator();
    gcConfiguration* alone = new (cMemPool::s_pGlobalPool) gcConfiguration();
    ASSERT_NE(alone, nullptr);
    ASSERT_TRUE(alone->Load());
    // Measured while the loaded configuration is still alive, so its records are part of the
    // figure.
    const unsigned taken = global->GetUsedSize();
    delete alone;
    EmptyGlobalPool();

    // Leave room for the configuration, not for the globals as well.
    const unsigned fill = (global->GetAllocatedSize() - taken - 64) & ~15u;
    ASSERT_NE(global->Malloc(fill, 16, nullptr, 0), nullptr);
    EXPECT_FALSE(gcConfiguration::Initialize());
    EXPECT_NE(gcConfiguration::s_pInstance, nullptr);
    // Shows that the failure came after the load, at the globals, and not from too little room for
    // the configuration.
    EXPECT_TRUE(gcConfiguration::s_pInstance->IsLoaded());
    EXPECT_EQ(gcGameGlobals::s_pInstance, nullptr);
}

// Seeds of the configuration fuzz target: the demo configuration, each
// game-core and network version, missing and wrongly typed records.
TEST_F(ConfigurationTest, SeedsOfTheConfigurationFuzzTarget)
{
    const std::filesystem::path dir = FuzzCorpusRoot() / "fuzz_configuration";
    if (FuzzCorpusRoot().empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    DemoRecord records[4];
    DefaultConfigurationRecords(records);
    CheckOrWriteSeed(dir / "demo", ConfigurationFile(records));
    for (uint32_t version = 1; version <= 4; ++version)
    {
        DemoRecord r[4];
        DefaultConfigurationRecords(r);
        // The version is captured by value, as the writer only runs when ConfigurationFile builds
        // the file.
        r[3].write = [version](ObjectFileWriter& w) { WriteGameCoreConfigBlock(w, gcConfig(), version); };
        // Network records have versions up to 3 here, so the gamecore_v4 seed keeps the default
        // network record.
        if (version <= 3)
            r[2].write = [version](ObjectFileWriter& w) { WriteNetworkConfigBlock(w, nwConfigBase(), version); };
        CheckOrWriteSeed(dir / ("gamecore_v" + std::to_string(version)), ConfigurationFile(r));
    }
    DemoRecord mixed[4];
    DefaultConfigurationRecords(mixed);
    // Combines a base-class engine record with two empty slots, so one seed reaches the repair of
    // three records.
    mixed[1] = Engine(false);
    mixed[2] = {kNone, {}};
    mixed[3] = {kNone, {}};
    CheckOrWriteSeed(dir / "base_engine_no_network_no_gamecore", ConfigurationFile(mixed));
}
