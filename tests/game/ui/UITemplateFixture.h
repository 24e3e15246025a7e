#pragma once
// UI templates for tests: a factory whose objects (enumerations, functions,
// state machines) stored references find by GUID, a pool large enough for
// full widget tables that reads resolve references through that factory,
// the game globals with the system messages, and object files on a
// temporary disc.
#include "core/cEnumeration.h"
#include "core/cEnumerationEntry.h"
#include "core/cMemPool.h"
#include "game/runtime/gcGameGlobals.h"
#include "game/ui/gcUIDialog.h"
#include "game/ui/gcUIGroup.h"
#include "game/ui/gcUITemplate.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/support/TestObjects.h"
#include "tests/support/UITemplateBuilder.h"
#include "tools/objectfile/UIFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

class UITemplateFixture : public ObjectFileFixture
{
protected:
    static constexpr uint32_t kMarker = 0x600DF00D;

    void SetUp() override
    {
        m_pool.SetFactory(&factory);
        m_globals = new (&m_globalsPool) gcGameGlobals();
        ASSERT_NE(m_globals, nullptr);
    }
    void TearDown() override { delete m_globals; }

    cMemPool* Pool() { return &m_pool; }

    // A stored object of type T in the factory, registered, with a name.
    template <class T>
    T* Make(const std::string& name = "")
    {
        return factory.Make<T>(cGUID(0x5EED, ++m_guids), name.c_str());
    }
    // Deletes an object of the factory: its handle no longer resolves.
    void Remove(cObject* object)
    {
        std::erase(factory.objects, object);
        delete object;
    }
    // An enumeration of count entries with sequential ids.
    cEnumeration* MakeEnumeration(const std::string& name, int count)
    {
        cEnumeration* enumeration = Make<cEnumeration>(name);
        enumeration->SetEnumerationFlags(cEnumeration::kFlagSequentialIds);
        for (int i = 0; i < count; ++i)
        {
            cEnumerationValue value;
            enumeration->CreateSubObject(cEnumerationEntry::Type(), &value);
        }
        return enumeration;
    }
    static UIFiles::Ref RefTo(const cObject* object)
    {
        return {object->GetType()->GetTypeId(), object->GetGUID()};
    }

    // New objects made by their factories in the templates' pool.
    template <class T>
    T* New(cBase* owner = nullptr)
    {
        return static_cast<T*>(T::New(Pool(), owner));
    }
    // A group node of t (owned by t until added) with a name and sub-handle.
    gcUIGroup* Node(gcUITemplate* t, const char* name, uint32_t subHandle = 0)
    {
        gcUIGroup* node = New<gcUIGroup>(t);
        node->SetName(name);
        node->SetSubHandle(subHandle);
        return node;
    }

    // A file holding what body writes, then the marker.
    template <class Body>
    std::unique_ptr<cFile> Written(Body body)
    {
        ObjectFileWriter w;
        body(w);
        w.U32(kMarker);
        return Open(w);
    }
    // Reads t's block into object; marker (when given) receives the word
    // after the block.
    bool ReadTemplate(gcUITemplate* object, const UIFiles::Template& t, uint32_t* marker = nullptr)
    {
        auto file = Written([&](ObjectFileWriter& w) { UIFiles::TemplateBlock(w, t); });
        const bool ok = object->Read(*file, Pool());
        const uint32_t after = ReadMarker(*file);
        if (marker)
            *marker = after;
        return ok;
    }
    bool ReadDialog(gcUIDialog* object, const UIFiles::Dialog& d, uint32_t* marker = nullptr)
    {
        auto file = Written([&](ObjectFileWriter& w) { UIFiles::DialogBlock(w, d); });
        const bool ok = object->Read(*file, Pool());
        const uint32_t after = ReadMarker(*file);
        if (marker)
            *marker = after;
        return ok;
    }

    // The children of a node in ring order.
    static std::vector<gcUIWidget*> Children(const gcUIWidget* node)
    {
        std::vector<gcUIWidget*> out;
        for (gcUIWidget* c = node->GetFirstChild(); c;)
        {
            out.push_back(c);
            c = c->GetNextSibling() != node->GetFirstChild() ? c->GetNextSibling() : nullptr;
        }
        return out;
    }
    // The entries of the widget table.
    static std::vector<gcUIWidget*> Table(const gcUITemplate* t)
    {
        std::vector<gcUIWidget*> out;
        for (int i = 0; i < t->GetWidgets().GetSize(); ++i)
            out.push_back(t->GetWidgets()[i]);
        return out;
    }

    cTestFactory factory;
    cDynamicMemPool m_pool{"ui templates", 32u << 20, 0};
    cDynamicMemPool m_globalsPool{"ui globals", 256 * 1024, 0};
    gcGameGlobals* m_globals = nullptr;

private:
    uint32_t m_guids = 0;
};
