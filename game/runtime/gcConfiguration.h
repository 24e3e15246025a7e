#pragma once
// The per-platform configuration: one stored object ("Configurations",
// "cfg", GUID (1, 1), named after the platform) holding four records, the
// core configuration (cConfigBase), the engine configuration (eConfigWii on
// this console), the network configuration (nwConfigBase) and the game-core
// configuration (gcConfig). Start-up loads it after the file system and
// before everything that reads a configuration; loading it also builds the
// game globals.
#include "core/cObject.h"

class cConfigBase;
class eConfigBase;
class gcConfig;
class nwConfigBase;

class gcConfiguration : public cObject
{
    C_REFLECTED_CLASS(gcConfiguration, cObject)
public:
    static constexpr unsigned kVersion = 1;
    static constexpr uint32_t kGUIDHigh = 1;
    static constexpr uint32_t kGUIDLow = 1;

    // Becomes the configuration in use, named after the platform, GUID
    // (1, 1), with a default record of each kind made in the pool that
    // holds it (the game-core record stays empty when it cannot be made).
    explicit gcConfiguration(cBase* owner = nullptr);
    // Deletes the game-core, network, engine and core records, in that
    // order; clears s_pInstance when this is the configuration in use.
    ~gcConfiguration() override;

    // Replaces any configuration by a new one in the Global pool, loads it
    // from its file and builds new game globals there. False when the
    // configuration cannot be made, its file is missing or rejected, or the
    // globals cannot be made; the configuration stays in the first two
    // cases, with what it holds.
    static bool Initialize();
    // Deletes the game globals, then the configuration.
    static void Uninitialize();

    // The object's part and copies of the four records of another
    // configuration (made in the pool that holds this one).
    void AssignCopy(const cBase* source) override;
    // A block of version 1: the object part, then the four records, each a
    // stored polymorphic object (type id, or none) read into its member; a
    // record whose type does not suit its member is passed over. Then
    // Reset. A block of another version, or a broken object part, is
    // skipped and the read fails; data that ends early fails the read after
    // the repair.
    bool Read(cFile& file, cMemPool* pool) override;
    // Repairs the records: a core, engine or network record that is missing
    // or not of its expected type (cConfigBase, eConfigWii, nwConfigBase) is
    // replaced by a new one with its defaults, a missing game-core record by
    // a default gcConfig; then each is reset, the game-core record last.
    void Reset(cMemPool* pool, bool flag) override;

    cConfigBase* GetCoreConfig() const { return m_pCoreConfig; }
    eConfigBase* GetEngineConfig() const { return m_pEngineConfig; }
    nwConfigBase* GetNetworkConfig() const { return m_pNetworkConfig; }
    gcConfig* GetGameConfig() const { return m_pGameConfig; }

    static gcConfiguration* s_pInstance;

private:
    cConfigBase* m_pCoreConfig = nullptr;
    eConfigBase* m_pEngineConfig = nullptr;
    nwConfigBase* m_pNetworkConfig = nullptr;
    gcConfig* m_pGameConfig = nullptr;
};
