#pragma once
// The entity values' tests: an entity value scene, nodes made in code or
// read from their stored forms (in the scene factory's pool, so stored
// handles find its objects), freed after each test.
#include "core/cEndian.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/support/EntityValueScene.h"
#include "tests/support/ReferenceFileWriter.h"
#include "tools/objectfile/ValueFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

class EntityValueFixture : public ObjectFileFixture
{
protected:
    using W = ObjectFileWriter;
    using Body = std::function<void(W&)>;

    void SetUp() override { ASSERT_TRUE(world.Ok()); }
    void TearDown() override
    {
        for (cBase* node : nodes)
            delete node;
        nodes.clear();
    }
    template <class V>
    V* Node()
    {
        V* v = static_cast<V*>(V::New(&world.factory.Pool(), nullptr));
        nodes.push_back(v);
        return v;
    }
    // A node of class V read from the entry's bytes (its type id passed
    // over) into pool (the scene's, whose stored handles find the scene's
    // templates and enumerations, when null); ok receives the read's answer.
    template <class V>
    V* Stored(const Body& entry, bool* ok = nullptr, cMemPool* pool = nullptr)
    {
        if (!pool)
            pool = world.scene.Pool();
        W w;
        entry(w);
        auto file = Open(w);
        uint8_t id[4] = {};
        file->ReadBytes(id, 4);
        V* v = static_cast<V*>(V::New(pool, nullptr));
        nodes.push_back(v);
        const bool read = v->Read(*file, pool);
        if (ok)
            *ok = read;
        return v;
    }
    // The default entity reference (the frame's first object), and one
    // naming a stored entity explicitly.
    static Body FirstObject()
    {
        return [](W& w) { RefWriter::EntityBlock(w, RefWriter::Entity{}); };
    }
    static Body Named(const cObject* entity)
    {
        return [typeId = entity->GetType()->GetTypeId(), guid = entity->GetGUID()](W& w) {
            RefWriter::Entity e;
            e.primary = 9;
            e.entity = {typeId, guid};
            RefWriter::EntityBlock(w, e);
        };
    }
    static mOCS Facing(float heading)
    {
        mOCS frame = mOCS::Identity();
        frame.basis.SetHPR(heading, 0.0f, 0.0f);
        return frame;
    }
    float Evaluate(gcValue* node, gcEntity* entity)
    {
        float result = -99.0f;
        world.With(entity, [&] { result = node->Evaluate(); });
        return result;
    }

    EntityValueScene world;
    std::vector<cBase*> nodes;
};
