#pragma once
// Reflected type records and their registry.
//
// Every reflected class owns one cType: its id (the key that object files
// store), class and display names, factory, the directory and extension of its
// stored objects, flags and its place in the tree of types. Records are filled
// in registration order, never move and are never freed. Lookups by id halve a
// table of record pointers that is sorted again after registrations.
//
// The registry takes no lock: types register from static initialisers before
// main, and a registration must never run at the same time as a lookup.
#include <cstdint>

class cBase;
class cMemPool;

using cFactoryFunc = cBase* (*)(cMemPool* pool, cBase* owner);

class cType
{
public:
    // Flag bits.
    static constexpr unsigned kExternal = 0x1;         // each object is stored in a file of its own
    static constexpr unsigned kGroupOfExternal = 0x10; // on a group type: its managed type is external
    static constexpr unsigned kOnDemandGroup = 0x20;   // group created only when the factory asks for such groups

    static constexpr int kMaxTypes = 800;

    // Registers a type, or returns the record already registered under the
    // id (unchanged). Null once 800 types are registered.
    static const cType* InitializeType(const char* className, const char* displayName, unsigned id,
                                       const cType* parent, cFactoryFunc factory, const char* dataDirectory,
                                       const char* extension, unsigned flags);
    // The registered type with that id, or null. The flag does not change the
    // result.
    static const cType* GetTypeFromId(unsigned id, bool = false);
    static int GetTypeCount();

    // True when other is this type or one of its ancestors; false for null.
    bool IsDerivedFrom(const cType* other) const
    {
        for (const cType* t = this; t; t = t->m_parent)
            if (t == other)
                return true;
        return false;
    }
    bool IsExternal() const { return (m_flags & kExternal) != 0; }
    unsigned GetTypeId() const { return m_id; }
    unsigned GetFlags() const { return m_flags; }
    const char* GetClassName() const { return m_className; }
    const char* GetDisplayName() const { return m_displayName; }
    cFactoryFunc GetFactory() const { return m_factory; }
    const char* GetDataDirectory() const { return m_dataDirectory; }
    const char* GetFileExtension() const { return m_extension; }
    const cType* GetParent() const { return m_parent; }
    const cType* GetFirstChild() const { return m_firstChild; }
    const cType* GetPrevSibling() const { return m_prevSibling; }
    const cType* GetNextSibling() const { return m_nextSibling; }

    // Creates an object of the type with its factory; null when the type has
    // none or the allocation fails.
    cBase* New(cMemPool* pool, cBase* owner) const { return m_factory ? m_factory(pool, owner) : nullptr; }

private:
    friend class cTypeRegistry;

    void Initialize(const char* className, const char* displayName, unsigned id, const cType* parent,
                    cFactoryFunc factory, const char* dataDirectory, const char* extension, unsigned flags);

    unsigned m_flags = 0;
    unsigned m_id = 0;
    const char* m_className = nullptr;
    const char* m_displayName = nullptr;
    cFactoryFunc m_factory = nullptr;
    const char* m_dataDirectory = nullptr;
    const char* m_extension = nullptr;
    cType* m_parent = nullptr;
    cType* m_firstChild = nullptr;
    cType* m_prevSibling = nullptr;
    cType* m_nextSibling = nullptr;
};

// The table of records. The process has one (cTypeRegistry::Global(), which
// cType's statics use); tests build others.
class cTypeRegistry
{
public:
    constexpr cTypeRegistry() = default;
    cTypeRegistry(const cTypeRegistry&) = delete;
    cTypeRegistry& operator=(const cTypeRegistry&) = delete;

    const cType* Register(const char* className, const char* displayName, unsigned id, const cType* parent,
                          cFactoryFunc factory, const char* dataDirectory, const char* extension, unsigned flags);
    const cType* Find(unsigned id);
    int GetCount() const { return m_count; }
    // Records in registration order.
    const cType* GetByIndex(int i) const { return i >= 0 && i < m_count ? &m_types[i] : nullptr; }

    static cTypeRegistry& Global();

private:
    void Sort();
    const cType* Search(unsigned id) const;

    cType m_types[cType::kMaxTypes];
    cType* m_sorted[cType::kMaxTypes] = {};
    int m_count = 0;
    bool m_isSorted = false;
};
