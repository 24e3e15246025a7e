// Any bytes as an object file, read through a few registered types: a leaf
// with primitive fields and strings, a node with polymorphic children, a
// skipped sub-object and a stored handle, and stored objects that handles
// load or create through a factory. Nothing may crash or read out of bounds.
//
// Stored forms (all inside one root block of version 1, after the root's
// polymorphic sub-object, comes one more stored handle):
//   leaf  (0x7E5C0001) block v1-2: s32, f32, string; v2 adds 3 bools, a time
//                      value and a GUID
//   node  (0x7E5C0002) block v1: s32 n, min(n, 4) polymorphic children, one
//                      skipped polymorphic sub-object, a stored handle, an
//                      array of s32, an array of stored handles, an array
//                      of leaves
//   thing (0x7E5C0003, 0x7E5C0004 external) block v1: s32, string
#include "core/cArray.h"
#include "core/cBase.h"
#include "core/cBaseArray.h"
#include "core/cFactory.h"
#include "core/cFile.h"
#include "core/cHandle.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "core/cObject.h"
#include "core/cReadBlock.h"
#include "core/cStr.h"
#include "core/cTimeValue.h"
#include "fuzz/support/FuzzDisc.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

class cFuzzLeaf : public cBase
{
    C_REFLECTED_CLASS(cFuzzLeaf, cBase)
public:
    explicit cFuzzLeaf(cBase* owner = nullptr) : cBase(owner) {}
    void AssignCopy(const cBase*) override {}
    bool Read(cFile& file, cMemPool*) override
    {
        cReadBlock block(file, 2, true);
        if (!block.IsVersionKnown(2))
        {
            block.Skip();
            return false;
        }
        block.Read(m_value);
        block.Read(m_scale);
        block.Read<cStr>(m_text);
        if (block.GetVersion() >= 2)
        {
            block.Read(3, m_flags);
            block.Read<cTimeValue>(m_time);
            block.Read(m_guid);
        }
        return true;
    }

private:
    int m_value = 0;
    float m_scale = 0;
    cStr m_text;
    bool m_flags[3] = {};
    cTimeValue m_time;
    cGUID m_guid;
};

class cFuzzThing : public cObject
{
    C_REFLECTED_CLASS(cFuzzThing, cObject)
public:
    explicit cFuzzThing(cBase* owner = nullptr) : cObject(owner) {}
    void AssignCopy(const cBase*) override {}
    bool Read(cFile& file, cMemPool*) override
    {
        cReadBlock block(file, 1, true);
        if (!block.IsVersionKnown(1))
        {
            block.Skip();
            return false;
        }
        block.Read(m_value);
        block.Read<cStr>(m_text);
        return true;
    }

private:
    int m_value = 0;
    cStr m_text;
};

class cFuzzExternal : public cFuzzThing
{
    C_REFLECTED_CLASS(cFuzzExternal, cFuzzThing)
public:
    explicit cFuzzExternal(cBase* owner = nullptr) : cFuzzThing(owner) {}
};

class cFuzzNode : public cBase
{
    C_REFLECTED_CLASS(cFuzzNode, cBase)
public:
    explicit cFuzzNode(cBase* owner = nullptr) : cBase(owner) {}
    ~cFuzzNode() override
    {
        for (cBase* child : m_children)
            delete child;
    }
    void AssignCopy(const cBase*) override {}
    bool Read(cFile& file, cMemPool* pool) override
    {
        cReadBlock block(file, 1, true);
        if (!block.IsVersionKnown(1))
        {
            block.Skip();
            return false;
        }
        int count = 0;
        block.Read(count);
        for (int i = 0; i < count && i < 4; ++i)
            block.ReadBase(pool, this, m_children[i]);
        block.SkipBase();
        m_thing.Empty();
        m_thing.Read(block, pool);
        block.Read(m_values);
        block.Read(m_things);
        block.Read(m_leaves);
        return true;
    }

private:
    cBase* m_children[4] = {};
    cHandleT<cFuzzThing> m_thing;
    cArray<int> m_values;
    cArray<cHandleT<cFuzzThing>> m_things;
    cBaseArrayT<cFuzzLeaf> m_leaves{this};
};

C_REFLECTED_TYPE(cFuzzLeaf, "Fuzz Leaf", 0x7E5C0001, &cFuzzLeaf::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(cFuzzNode, "Fuzz Node", 0x7E5C0002, &cFuzzNode::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(cFuzzThing, "Fuzz Thing", 0x7E5C0003, &cFuzzThing::New, "Things", "thg", 0)
C_REFLECTED_TYPE(cFuzzExternal, "Fuzz External", 0x7E5C0004, &cFuzzExternal::New, nullptr, nullptr,
                 cType::kExternal)

// Holds the objects that stored handles make; they are freed after each input.
class cFuzzFactory : public cFactory
{
public:
    explicit cFuzzFactory(cMemPool* pool) : m_pool(pool) { pool->SetFactory(this); }
    ~cFuzzFactory() override
    {
        for (cObject* object : m_objects)
            delete object;
        m_pool->SetFactory(nullptr);
    }
    void AssignCopy(const cBase*) override {}

    cObject* FindObject(const cType*, const cGUID& guid, bool) const override
    {
        for (cObject* object : m_objects)
            if (object->GetGUID() == guid)
                return object;
        return nullptr;
    }
    cObject* CreateObject(const cType* type, const cGUID& guid, bool, unsigned, bool) override
    {
        if (!type->IsDerivedFrom(cFuzzThing::Type()))
            return nullptr;
        cObject* object = static_cast<cObject*>(type->New(m_pool, this));
        if (!object)
            return nullptr;
        object->SetGUID(guid);
        if (!cManager::Add(object))
        {
            delete object;
            return nullptr;
        }
        m_objects.push_back(object);
        return object;
    }
    cObject* LoadObject(const cType* type, const cGUID& guid, unsigned size, cFile* file, bool listed) override
    {
        cObject* object = CreateObject(type, guid, false, size, listed);
        if (!object)
            return nullptr;
        if (type->IsExternal() && !file->IsPacked())
            object->AddFlags(cObject::kFlagLoaded | cObject::kFlagLoadFailed);
        else if (object->Read(*file, m_pool))
            object->AddFlags(cObject::kFlagLoaded);
        else
            object->AddFlags(cObject::kFlagLoaded | cObject::kFlagLoadFailed);
        return object;
    }

private:
    cMemPool* m_pool;
    std::vector<cObject*> m_objects;
};

void ReadObjectFile()
{
    cDynamicMemPool pool("fuzz objects", 512 * 1024, 0);
    cFuzzFactory factory(&pool);
    cFile file;
    if (!file.Open("input.obj"))
        return;
    cBase* root = nullptr;
    {
        cReadBlock block(file, 1, true);
        if (block.IsVersionKnown(1))
        {
            block.ReadBase(&pool, nullptr, root);
            cHandle handle;
            handle.Read(block, &pool);
        }
        else
        {
            block.Skip();
        }
    }
    if (file.GetCurrentPos() > file.GetSize() + 4)
        std::abort();
    delete root;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteDiscFile("input.obj", data, size))
        return 0;
    ReadObjectFile();
    return 0;
}
