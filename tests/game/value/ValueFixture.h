#pragma once
// Script values read from their stored forms: a holder action whose owned
// word reads one polymorphic value entry, and writers of the operands the
// tests use. Base is the fixture the values' tests need around them
// (references use ReferenceFixture).
#include "game/script/gcValue.h"
#include "tests/game/script/ScriptFixture.h"
#include "tests/support/TestNodeFrame.h"
#include "tools/objectfile/ValueFiles.h"

#include <functional>

template <class Base>
class ValueFixtureT : public Base
{
protected:
    using W = ObjectFileWriter;
    using Body = std::function<void(W&)>;
    static constexpr uint32_t kMarker = 0x600DF00D;

    void TearDown() override
    {
        for (cBase* holder : m_holders)
            delete holder;
        m_holders.clear();
        Base::TearDown();
    }

    static Body Num(float v)
    {
        return [v](W& w) { ValueWriter::NumberNode(w, v); };
    }
    static Body Counting(int limit)
    {
        return [limit](W& w) { ScriptWriter::Counting(w, limit); };
    }

    // The holder (freed at the end of the test) of the value entry writes.
    cTestFrameAction* Holder(const Body& entry)
    {
        W w;
        w.BeginBlock(1);
        entry(w);
        w.U32(kMarker).EndBlock();
        auto file = this->Open(w);
        auto* holder = static_cast<cTestFrameAction*>(cTestFrameAction::New(NodePool(), nullptr));
        m_holders.push_back(holder);
        cReadBlock scope(*file, 0, false);
        EXPECT_TRUE(holder->owned.ReadElement(scope));
        EXPECT_EQ(this->ReadMarker(*file), kMarker);
        scope.Skip();
        return holder;
    }
    // The value the entry holds (null when none was kept).
    template <class T = gcValue>
    T* Read(const Body& entry)
    {
        return dynamic_cast<T*>(Holder(entry)->owned.Get());
    }
    // Reads node's class block again from the entry's bytes (its type id
    // is passed over); the read's answer. The marker must follow.
    bool ReadAgain(gcValue& node, const Body& entry)
    {
        W w;
        entry(w);
        w.U32(kMarker);
        auto file = this->Open(w);
        this->ReadMarker(*file); // the type id
        const bool ok = node.Read(*file, NodePool());
        EXPECT_EQ(this->ReadMarker(*file), kMarker);
        return ok;
    }
    // The evaluations of the counting values below node (the walk's order).
    static int Evaluations(cBase* node)
    {
        int evaluated = 0;
        node->VisitReferences(0, nullptr,
                              [](cBase*, cBase* visited, void* user) {
                                  if (auto* counting = dynamic_cast<cTestCountingValue*>(visited))
                                      *static_cast<int*>(user) += counting->evaluations;
                              },
                              &evaluated, 0);
        return evaluated;
    }
    size_t Allocated() { return this->pool.GetAllocator()->GetUsedSize(); }
    // The pool the values are read into (stored handles resolve through the
    // factory that owns it).
    virtual cMemPool* NodePool() { return &this->pool; }

private:
    std::vector<cBase*> m_holders;
};
using ValueFixture = ValueFixtureT<ScriptFixture>;
