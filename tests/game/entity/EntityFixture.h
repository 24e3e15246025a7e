#pragma once
// Entity templates and entities for tests: a factory whose objects
// (enumerations, model templates, state machines, templates, entities)
// stored references find by GUID, a pool whose reads resolve references
// through it, and object files on a temporary disc.
#include "core/cEnumeration.h"
#include "core/cEnumerationEntry.h"
#include "core/cMemPool.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/runtime/gcGameGlobals.h"
#include "game/save/gcFloatSet.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/support/TestEntity.h"
#include "tests/support/TestObjects.h"
#include "tools/objectfile/EntityFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

class EntityFixture : public ObjectFileFixture
{
protected:
    static constexpr uint32_t kMarker = 0x600DF00D;

    void SetUp() override
    {
        m_pool.SetFactory(&factory);
        m_globals = new (&m_globalsPool) gcGameGlobals();
        ASSERT_NE(m_globals, nullptr);
        TestEntityController::s_hooks.clear();
        m_savedClock = gcEntity::s_updateTime;
    }
    void TearDown() override
    {
        // Entities first (their sub-objects name the templates), then the
        // rest newest first, while the pool that holds what reads made is
        // still there.
        for (cObject* object : std::vector<cObject*>(factory.objects))
            if (object->IsA(gcEntity::Type()))
                Remove(object);
        while (!factory.objects.empty())
            Remove(factory.objects.back());
        delete m_globals;
        gcEntity::s_updateTime = m_savedClock;
    }

    cMemPool* Pool() { return &m_pool; }

    // A stored object of type T in the factory, registered, with a name.
    template <class T>
    T* Make(const std::string& name = "")
    {
        return factory.Make<T>(cGUID(0xE7, ++m_guids), name.c_str());
    }
    // A new object made by its factory in the reads' pool.
    template <class T>
    T* New(cBase* owner = nullptr)
    {
        return static_cast<T*>(T::New(Pool(), owner));
    }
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
            AddEntry(enumeration);
        return enumeration;
    }
    static cEnumerationValue AddEntry(cEnumeration* enumeration)
    {
        cEnumerationValue value;
        enumeration->CreateSubObject(cEnumerationEntry::Type(), &value);
        return value;
    }
    static EntityFiles::Ref RefTo(const cObject* object)
    {
        return {object->GetType()->GetTypeId(), object->GetGUID()};
    }
    static EntityFiles::EnumValue ValueOf(const cEnumerationValue& value)
    {
        return {RefTo(value.Get()), static_cast<uint32_t>(value.GetSubHandle())};
    }

    // A float set keyed by enumeration with the values, as a stored element.
    static UIFiles::FloatSet FloatSet(const cEnumeration* enumeration, std::vector<float> values)
    {
        UIFiles::FloatSet set;
        set.enumeration = RefTo(enumeration);
        set.values = std::move(values);
        return set;
    }
    template <class Item, class Writer>
    static EntityFiles::Elements ElementsOf(std::vector<Item> items, Writer writer)
    {
        EntityFiles::Elements e;
        e.written = static_cast<int32_t>(items.size());
        e.elements = [items, writer](ObjectFileWriter& w) {
            for (const Item& item : items)
                writer(w, item);
        };
        return e;
    }
    // A test controller template (or partial template of typeId) naming value.
    static void ControllerElement(ObjectFileWriter& w, uint32_t typeId, const EntityFiles::EnumValue& value)
    {
        w.TypeId(typeId);
        w.BeginBlock(1);
        EntityFiles::EnumerationValue(w, value);
        w.EndBlock();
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
    // Reads the block into object; marker (when given) receives the word after
    // the block.
    template <class Object, class Body>
    bool ReadInto(Object* object, Body body, uint32_t* marker = nullptr)
    {
        auto file = Written(body);
        const bool ok = object->Read(*file, Pool());
        const uint32_t after = ReadMarker(*file);
        if (marker)
            *marker = after;
        return ok;
    }
    bool ReadTemplate(gcEntityTemplate* object, const EntityFiles::Template& t, uint32_t* marker = nullptr)
    {
        return ReadInto(object, [&](ObjectFileWriter& w) { EntityFiles::TemplateBlock(w, t); }, marker);
    }
    bool ReadEntity(gcEntity* object, const EntityFiles::Entity& e, uint32_t* marker = nullptr)
    {
        return ReadInto(object, [&](ObjectFileWriter& w) { EntityFiles::EntityBlock(w, e); }, marker);
    }
    // A template made in code and an entity of it, reset in the factory's pool.
    gcEntity* EntityOf(gcEntityTemplate* entityTemplate)
    {
        gcEntity* entity = Make<gcEntity>("Entity");
        entity->SetTemplate(entityTemplate);
        entity->Reset(&factory.Pool(), false);
        return entity;
    }

    // What a reference walk of object reports (each target, in order), with
    // the mark of stored objects that are only reported.
    static std::vector<const cBase*> WalkOf(cBase* object, unsigned mark = 0xFFFC0000u)
    {
        std::vector<const cBase*> seen;
        object->VisitReferences(
            mark, nullptr, [](cBase*, cBase* to, void* user) { static_cast<std::vector<const cBase*>*>(user)->push_back(to); },
            &seen, 0);
        return seen;
    }
    static bool Walked(const std::vector<const cBase*>& seen, const cBase* target)
    {
        return std::find(seen.begin(), seen.end(), target) != seen.end();
    }

    cTestFactory factory;
    cDynamicMemPool m_pool{"entity reads", 8u << 20, 0};
    cDynamicMemPool m_globalsPool{"entity globals", 256 * 1024, 0};
    gcGameGlobals* m_globals = nullptr;

private:
    uint32_t m_guids = 0;
    cTimeValue m_savedClock;
};
