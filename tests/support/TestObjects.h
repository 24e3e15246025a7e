#pragma once
// Small reflected classes and a factory that tests of object files and
// handles read and resolve. Their stored forms:
//   cTestLeaf   block (versions 1-2): s32 a; version 2 adds f32 b
//   cTestNode   block (version 1): s32 first, one polymorphic sub-object, s32 last
//   cTestThing, cTestOtherThing, cTestShortThing, cTestExternalThing (stored objects)
//               block (version 1): s32 value
#include "core/cBase.h"
#include "core/cFactory.h"
#include "core/cMemPool.h"
#include "core/cObject.h"

#include <vector>

constexpr unsigned kTestLeafId = 0x7E5B0001;
constexpr unsigned kTestNodeId = 0x7E5B0002;
constexpr unsigned kTestThingId = 0x7E5B0003;
constexpr unsigned kTestOtherThingId = 0x7E5B0004;
constexpr unsigned kTestExternalThingId = 0x7E5B0005;
constexpr unsigned kTestNoFactoryId = 0x7E5B0006;
// Fits the short type id of old stored-handle records.
constexpr unsigned kTestShortThingId = 0x7E5B;

class cTestLeaf : public cBase
{
    C_REFLECTED_CLASS(cTestLeaf, cBase)
public:
    explicit cTestLeaf(cBase* owner = nullptr) : cBase(owner) {}
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase*) override {}
    int a = 0;
    float b = 0;
    int reads = 0;
};

class cTestNode : public cBase
{
    C_REFLECTED_CLASS(cTestNode, cBase)
public:
    explicit cTestNode(cBase* owner = nullptr) : cBase(owner) {}
    ~cTestNode() override { delete child; }
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase*) override {}
    int first = 0;
    cBase* child = nullptr;
    int last = 0;
};

// Registered without a factory.
class cTestNoFactory : public cBase
{
    C_REFLECTED_CLASS(cTestNoFactory, cBase)
public:
    void AssignCopy(const cBase*) override {}
};

class cTestThing : public cObject
{
    C_REFLECTED_CLASS(cTestThing, cObject)
public:
    explicit cTestThing(cBase* owner = nullptr) : cObject(owner) {}
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase*) override {}
    int value = 0;
};

class cTestOtherThing : public cTestThing
{
    C_REFLECTED_CLASS(cTestOtherThing, cTestThing)
public:
    explicit cTestOtherThing(cBase* owner = nullptr) : cTestThing(owner) {}
};

class cTestShortThing : public cTestThing
{
    C_REFLECTED_CLASS(cTestShortThing, cTestThing)
public:
    explicit cTestShortThing(cBase* owner = nullptr) : cTestThing(owner) {}
};

class cTestExternalThing : public cTestThing
{
    C_REFLECTED_CLASS(cTestExternalThing, cTestThing)
public:
    explicit cTestExternalThing(cBase* owner = nullptr) : cTestThing(owner) {}
};

// A factory with one list of objects: finds by GUID alone (as a group
// holding sibling types does), creates registered objects in its pool and
// loads them from the file in place, or, for an external type in an
// unpacked file, reports a missing file (flags 0x8 and 0x10).
class cTestFactory : public cFactory
{
public:
    cTestFactory();
    ~cTestFactory() override;
    void AssignCopy(const cBase*) override {}

    cObject* FindObject(const cType* type, const cGUID& guid, bool parents) const override;
    cObject* CreateObject(const cType* type, const cGUID& guid, bool platformSpecific, unsigned size,
                          bool listed) override;
    cObject* LoadObject(const cType* type, const cGUID& guid, unsigned size, cFile* file, bool listed) override;

    cMemPool& Pool() { return m_pool; }
    // A stored object of type T made and registered under guid, with a name
    // when one is given; null when T cannot be made.
    template <class T>
    T* Make(const cGUID& guid, const char* name = "")
    {
        T* object = static_cast<T*>(CreateObject(T::Type(), guid, false, 0, false));
        if (object && *name)
            object->SetName(name);
        return object;
    }
    std::vector<cObject*> objects;
    int creates = 0;
    int loads = 0;

private:
    cDynamicMemPool m_pool;
};
