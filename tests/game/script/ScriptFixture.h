#pragma once
// Scripts for tests: a pool for the nodes, object files on a temporary disc,
// an empty record log and events switched on.
#include "core/cEndian.h"
#include "core/cMemPool.h"
#include "game/script/gcEvent.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/support/ScriptFileWriter.h"
#include "tests/support/TestScript.h"

#include <gtest/gtest.h>

#include <cstring>

class ScriptFixture : public ObjectFileFixture
{
protected:
    void SetUp() override
    {
        cTestRecordAction::ClearLog();
        ASSERT_EQ(gcEvent::s_nEnableEvents, 1);
        ASSERT_EQ(gcEvent::gcStack::s_pCurStackItem, nullptr);
    }

    // The next four bytes of the file, as a big-endian word.
    static uint32_t ReadMarker(cFile& file)
    {
        uint8_t bytes[4] = {};
        file.ReadBytes(bytes, 4);
        return cLoadBE32(bytes);
    }

    // The bytes of the stack data, to compare with memcmp.
    struct Image
    {
        explicit Image(const gcEventStackData& data) { std::memcpy(bytes, &data, sizeof bytes); }
        bool Same(const gcEventStackData& data) const { return std::memcmp(bytes, &data, sizeof bytes) == 0; }
        unsigned char bytes[sizeof(gcEventStackData)];
    };

    cDynamicMemPool pool{"script test", 1024 * 1024, 0};
};
