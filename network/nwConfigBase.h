#pragma once
// The network part of the game's per-platform configuration: the game
// socket's port, the session value shared by the peers of one game, the
// size of each reliable buffer of a connection, the number of scoreboard
// rows and the lock-step setting. Read as a record of the configuration;
// the network layer reads it through s_pInstance.
#include "core/cBase.h"

#include <cstdint>

class nwConfigBase : public cBase
{
    C_REFLECTED_CLASS(nwConfigBase, cBase)
public:
    static constexpr unsigned kVersion = 3;
    // Any value serves, as long as every peer of a game uses the same.
    static constexpr uint32_t kDefaultSessionValue = 0x504D4C52;
    static constexpr uint16_t kDefaultPort = 9876;
    static constexpr int32_t kDefaultScoreboardRows = 10;
    static constexpr int32_t kDefaultBufferSize = 16384;

    // The defaults; becomes the configuration in use.
    explicit nwConfigBase(cBase* owner = nullptr);
    // Clears s_pInstance when this is the configuration in use.
    ~nwConfigBase() override;

    // Copies the five fields.
    void AssignCopy(const cBase* source) override;
    // A block of version 1 to 3: session value (u32), port (u16), buffer
    // size (s32), lock-step (byte, non-zero is true); from version 2 the
    // scoreboard rows (s32). The reader then moves to the block's end. A
    // block of another version, or one that ends early, is skipped and the
    // read fails with the fields unchanged.
    bool Read(cFile& file, cMemPool* pool) override;

    static nwConfigBase* s_pInstance;

    uint32_t m_nSessionValue = kDefaultSessionValue;
    uint16_t m_nPort = kDefaultPort;
    bool m_bLockStep = false;
    int32_t m_nScoreboardRows = kDefaultScoreboardRows;
    int32_t m_nBufferSize = kDefaultBufferSize;
};
