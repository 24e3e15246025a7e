#pragma once
// A factory: the stored object that owns, by type, the objects a memory pool
// holds, one group per managed type, and through which references read from
// object files find, create and load the objects they name. Factories form a
// tree through their owners (a factory that does not manage a type asks its
// parent) and through the children each reports; cleaning marks everything
// the tree references and destroys the objects of external types that
// nothing references any more.
//
// A factory owns its groups, made in the pool that holds it; the concrete
// factories call DeleteGroups from their destructors.
#include "core/cArray.h"
#include "core/cObject.h"

class cFile;
class cGroup;
class cReadBlock;
class cType;

class cFactory : public cObject
{
    C_REFLECTED_CLASS(cFactory, cObject)
public:
    static constexpr unsigned kFlagReloaded = 0x1;
    static constexpr unsigned kDefaultCleanMark = 0x100000;
    static constexpr int kMaxChildFactories = 8;

    using tExtraGroups = int (*)(const cType** list);

    explicit cFactory(cBase* owner = nullptr);
    // Tells the pools the factory is gone and releases the group table (not
    // the groups).
    ~cFactory() override;

    // Copies the cObject part, the flag word and the clean mark (no groups).
    void AssignCopy(const cBase* source) override;

    // Creates one group for every registered group type with a factory that
    // passes the filters: internal picks groups of types stored inside other
    // files, external those of types stored in files of their own; groups
    // flagged 0x20 only when flagged is set. extra may append group types
    // and answers how many. The groups are made in the pool that holds the
    // factory.
    void CreateGroups(bool internal, bool external, bool flagged, tExtraGroups extra = nullptr);
    // Destroys every group (their entries become null).
    void DeleteGroups();
    int GetNumGroups() const { return m_groups.GetSize(); }
    cGroup* GetGroup(int i) const { return m_groups[i]; }

    // The first group, here or in a parent factory, whose managed type is
    // type or one of its ancestors; null when none.
    cGroup* FindGroup(const cType* type) const;
    // The group of this factory alone whose managed type is exactly type;
    // null when none.
    cGroup* GetOwnGroup(const cType* type) const;

    // The object with that GUID in the group of the type (also in parent
    // factories when parents is set); null when none.
    virtual cObject* FindObject(const cType* type, const cGUID& guid, bool parents) const;
    // A new, empty object of the type and GUID in its group, made inside a
    // block of size bytes when size is not 0. Null when none could be made.
    virtual cObject* CreateObject(const cType* type, const cGUID& guid, bool platformSpecific, unsigned size,
                                  bool listed);
    // Creates the object in its group inside a block of size bytes and reads
    // it: from the file's next block when the file is packed or the type is
    // not external, else from its own file. A read or load that fails leaves
    // a fresh placeholder flagged 0x8 in the object's place (never the
    // half-read object). Sets 0x10 and records the measured size. Null when
    // nothing could be made.
    virtual cObject* LoadObject(const cType* type, const cGUID& guid, unsigned size, cFile* file, bool listed);
    // Loads the object as LoadObject does (not listed), in the place of
    // standIn: an unloaded stand-in made for a reference read before the
    // object's data (in this factory or another). The new object takes the
    // stand-in's handle before it is read, so every reference to the
    // stand-in names it; the stand-in leaves its group and goes with it.
    // A read that fails leaves the fresh placeholder holding that handle.
    // Null, with the stand-in as it was and nothing read, when nothing
    // could be made.
    cObject* LoadInPlaceOf(cObject* standIn, const cType* type, const cGUID& guid, unsigned size, cFile* file);

    // A block of version 1 holding the cObject part; an unpacked file
    // empties every group of all but its localized objects. Another version, or a failing cObject part, is
    // skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // The stored groups: s32 count, then per record a presence flag, the
    // type id and an object list (cGroup::ReadObjects). False when the data
    // ends or breaks first.
    bool ReadGroups(cReadBlock& block, cMemPool* pool);
    // The localized file first, then the factory's own file; then, when the
    // clean mark is set, marks what the factory references. False when its
    // own file cannot be loaded.
    bool Load() override;
    // Reads a localized file (a file that does not open is ignored).
    void LoadLocalized(const char* path);

    // The nearest owner above this factory that is a factory; null when none.
    cFactory* GetParentFactory() const;
    // The child factories (at most kMaxChildFactories); none here.
    virtual void GetChildFactories(cFactory** out, int& count);

    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    void ClearVisitedReferences(unsigned mark);
    void MarkForClean(unsigned mark);
    bool DeleteMarkedForClean(unsigned mark, bool dryRun);
    // Clears every mark of the subtree, marks what any of its factories
    // references, then cleans the groups of the subtree, children first.
    virtual bool Clean(bool dryRun);
    bool CleanGroups(unsigned mark, bool dryRun, bool parents);

    unsigned GetCleanMark() const { return m_cleanMark; }
    void SetCleanMark(unsigned mark) { m_cleanMark = mark; }
    unsigned GetFactoryFlags() const { return m_factoryFlags; }
    void SetFactoryReloaded(bool on);

private:
    // Walks every group type with a factory into list; answers the count.
    int CollectGroupTypes(bool internal, bool external, bool flagged, const cType** list) const;
    // Makes an object inside a block of size bytes from pool: make() creates
    // it (and may read it). The reserved piece becomes the object's, or goes
    // back when nothing was carved or nothing was made; measured answers the
    // bytes carved.
    // LoadObject, in the place of standIn when it is not null.
    cObject* LoadOver(cObject* standIn, const cType* type, const cGUID& guid, unsigned size, cFile* file,
                      bool listed);
    template <class Make>
    static cObject* MakeInBlock(cMemPool* pool, unsigned size, unsigned* measured, Make make);

    unsigned m_factoryFlags = kFlagReloaded;
    unsigned m_cleanMark = kDefaultCleanMark;
    cArray<cGroup*> m_groups;
};
