#pragma once
// Stored objects made in a test's pool and added to the manager, so that
// handles to them resolve; deleted, newest first, with the list.
#include "core/cGUID.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "core/cObject.h"

#include <vector>

class RegisteredObjects
{
public:
    explicit RegisteredObjects(cMemPool* pool) : m_pool(pool) {}
    ~RegisteredObjects() { Clear(); }
    RegisteredObjects(const RegisteredObjects&) = delete;
    RegisteredObjects& operator=(const RegisteredObjects&) = delete;

    template <class T>
    T* New(cGUID guid = cGUID())
    {
        T* object = cPoolNew<T>(m_pool, nullptr);
        if (guid.IsValid())
            object->SetGUID(guid);
        cManager::Add(object);
        m_objects.push_back(object);
        return object;
    }

    void Clear()
    {
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
            delete *it;
        m_objects.clear();
    }

private:
    cMemPool* m_pool;
    std::vector<cObject*> m_objects;
};
