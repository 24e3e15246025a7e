/*
 * Reads small versioned objects and implements the factory that makes, finds and loads them.
 * Loading goes through CreateObject, so an object is registered and in the factory's list before
 * its Read runs, and a search by GUID during that read can already find it. The factory owns what
 * it lists.
 */
#include "tests/support/TestObjects.h"

#include "core/cFile.h"
#include "core/cManager.h"
#include "core/cReadBlock.h"

C_REFLECTED_TYPE(cTestLeaf, "Test Leaf", kTestLeafId, &cTestLeaf::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(cTestNode, "Test Node", kTestNodeId, &cTestNode::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(cTestNoFactory, "Test No Factory", kTestNoFactoryId, nullptr, nullptr, nullptr, 0)
C_REFLECTED_TYPE(cTestThing, "Test Thing", kTestThingId, &cTestThing::New, "Things", "thg", 0)
C_REFLECTED_TYPE(cTestOtherThing, "Test Other Thing", kTestOtherThingId, &cTestOtherThing::New, nullptr, nullptr,
                 0)
C_REFLECTED_TYPE(cTestShortThing, "Test Short Thing", kTestShortThingId, &cTestShortThing::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(cTestExternalThing, "Test External Thing", kTestExternalThingId, &cTestExternalThing::New,
                 nullptr, nullptr, cType::kExternal)

bool cTestLeaf::Read(cFile& file, cMemPool*)
{
    // Counted before the version check, so refused blocks count too.
    ++reads;
    cReadBlock block(file, 2, true);
    if (!block.IsVersionKnown(2))
    {
        block.Skip();
        return false;
    }
    block.Read(a);
    // A version 1 block leaves b as it was, which is 0 in a new leaf.
    if (block.GetVersion() >= 2)
        block.Read(b);
    return true;
}

bool cTestNode::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1, true);
    if (!block.IsVersionKnown(1))
    {
        block.Skip();
        return false;
    }
    block.Read(first);
    // The child is made with this node as its owner, and the node's destructor deletes it.
    block.ReadBase(pool, this, child);
    block.Read(last);
    return true;
}

// The three classes derived from cTestThing inherit this, so they share one stored form.
bool cTestThing::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1, true);
    if (!block.IsVersionKnown(1))
    {
        block.Skip();
        return false;
    }
    block.Read(value);
    return true;
}

cTestFactory::cTestFactory() : m_pool("test factory", 256 * 1024, 0)
{
    m_pool.SetFactory(this);
}

cTestFactory::~cTestFactory()
{
    // The objects live in m_pool, which as a member is destroyed only after this body has run.
    for (cObject* object : objects)
        delete object;
}

cObject* cTestFactory::FindObject(const cType* type, const cGUID& guid, bool) const
{
    // An object of the type asked for first (objects of different types may
    // share a GUID, as in separate groups); else any object of the GUID.
    for (cObject* object : objects)
        if (object->GetGUID() == guid && type && object->IsA(type))
            return object;
    // A null type comes straight here. The result may be of another type than the one asked for,
    // so callers must not cast it unchecked.
    for (cObject* object : objects)
        if (object->GetGUID() == guid)
            return object;
    return nullptr;
}

cObject* cTestFactory::CreateObject(const cType* type, const cGUID& guid, bool, unsigned, bool)
{
    ++creates;
    // The type must be non-null and derive from cObject, because the result is cast without a
    // check.
    cBase* made = type->New(&m_pool, this);
    if (!made)
        return nullptr;
    cObject* object = static_cast<cObject*>(made);
    object->SetGUID(guid);
    // An object that cannot be registered is deleted here and never enters the list, so the
    // destructor does not delete it again.
    if (!cManager::Add(object))
    {
        delete object;
        return nullptr;
    }
    objects.push_back(object);
    return object;
}

cObject* cTestFactory::LoadObject(const cType* type, const cGUID& guid, unsigned size, cFile* file, bool listed)
{
    // A load raises both counters, since CreateObject counts as well.
    ++loads;
    cObject* object = CreateObject(type, guid, false, size, listed);
    if (!object)
        return nullptr;
    // A failed read still returns the object, with both flags set; null means only that it could
    // not be made. The loaded flag alone therefore marks success.
    if (type->IsExternal() && !file->IsPacked())
        object->AddFlags(cObject::kFlagLoadFailed | cObject::kFlagLoaded);
    else
        object->AddFlags(object->Read(*file, &m_pool) ? cObject::kFlagLoaded
                                                      : cObject::kFlagLoaded | cObject::kFlagLoadFailed);
    return object;
}
