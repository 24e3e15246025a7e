#pragma once
// Reading stored actions one at a time: each is read as a polymorphic node
// into a holder in the fixture's pool, followed by a marker that must come
// next whether the action's block was accepted or skipped.
#include "core/cReadBlock.h"
#include "tests/game/ref/ReferenceFixture.h"
#include "tests/support/TestNodeFrame.h"
#include "tools/objectfile/ObjectFileWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

class ActionReadFixture : public ReferenceFixture
{
protected:
    static constexpr uint32_t kMarker = 0x5EA1ED00;

    // The action that the entry writes (null when its block was rejected).
    template <class T>
    T* Read(const std::function<void(ObjectFileWriter&)>& entry)
    {
        ObjectFileWriter w;
        w.BeginBlock(1);
        entry(w);
        w.U32(kMarker).EndBlock();
        auto file = Open(w);
        auto* holder = New<cTestFrameAction>();
        m_holders.push_back(holder);
        cReadBlock scope(*file, 0, false);
        EXPECT_TRUE(holder->owned.ReadElement(scope));
        EXPECT_EQ(ReadMarker(*file), kMarker);
        scope.Skip();
        gcExpression* node = holder->owned.Get();
        EXPECT_TRUE(!node || node->IsA(T::Type()));
        return node && node->IsA(T::Type()) ? static_cast<T*>(node) : nullptr;
    }
    void TearDown() override
    {
        for (cTestFrameAction* holder : m_holders)
            delete holder;
        m_holders.clear();
        ReferenceFixture::TearDown();
    }

private:
    std::vector<cTestFrameAction*> m_holders;
};
