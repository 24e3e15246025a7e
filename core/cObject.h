#pragma once
// The base of every object with an identity of its own: a GUID, a
// registration in the instance manager (its handle), a place in the group of
// its type inside a factory and an object file from which it is loaded. Its
// name is the cNamed part.
//
// The file of a stored object is "<data dir>/<type dir>/[<language>/][wii/]"
// followed by the GUID as "%08X%08X", "." and the type's extension. Every
// part but the GUID comes from code (the type record, the language table,
// the data directory), and the GUID is written in hexadecimal, so a path
// built for an object read from data cannot leave the disc's root.
//
// Objects loaded with a recorded size sit, with what they allocated while
// they were made, in one reserved piece of pool memory. Deleting such an
// object runs its destructor inside a block over that piece, so the frees of
// its parts are ignored and the piece goes back once.
#include "core/cGUID.h"
#include "core/cName.h"
#include "core/cNamed.h"
#include "core/cObjectKey.h"
#include "core/cStr.h"
#include "core/cVector.h"

#include <cstdint>
#include <new>

class cFile;
class cFilename;
class cGroup;
class cHandle;
class cManager;

class cObject : public cNamed
{
    C_REFLECTED_CLASS(cObject, cNamed)
public:
    // Flag bits.
    static constexpr unsigned kFlagDirty = 0x1;          // cleared by Load and Save; nothing tests it
    static constexpr unsigned kFlagPlatform = 0x2;       // the file lies in the "wii" folder
    static constexpr unsigned kFlagListed = 0x4;         // force-referenced: never cleaned
    static constexpr unsigned kFlagLoadFailed = 0x8;     // a placeholder, or a load that failed
    static constexpr unsigned kFlagLoaded = 0x10;        // read, loaded or created at run time
    static constexpr unsigned kFlagRunTime = 0x20;       // made in code without a file
    static constexpr unsigned kFlagAssigned = 0x40;      // copied by assignment
    static constexpr unsigned kFlagLocalized = 0x100;    // the file lies in the language's folder
    static constexpr unsigned kFlagSaveClears = 0x800;   // cleared by Save
    static constexpr unsigned kMarkMask = 0xFFFC0000;    // reference-visit marks, one bit per pass

    // The header of an object file.
    struct cFileInfo
    {
        cGUID guid;
        cName name;
        unsigned typeId = 0;
        uint16_t fileStamp = 0;
        unsigned memorySize = 0; // 0 in version-1 headers
        unsigned userData = 0;
    };

    explicit cObject(cBase* owner = nullptr);
    // Leaves its group's ring and the instance manager when registered.
    ~cObject() override;

    // Deletes through the pool that holds the object; an object made inside
    // a reserved piece is destroyed inside a block over that piece.
    static void operator delete(cObject* object, std::destroying_delete_t);
    // The plain forms free the memory of a constructor that failed.
    using cPoolObject::operator delete;

    const cGUID& GetGUID() const { return m_guid; }
    // Usually given before the object joins its group. A registered object
    // is filed again under its new GUID, in the instance manager and in its
    // group, so that looking it up by either GUID answers as for an object
    // added with the new one.
    void SetGUID(const cGUID& guid);
    cObjectKey GetKey() const { return cObjectKey(m_guid); }

    unsigned GetFlags() const { return m_flags; }
    void SetFlags(unsigned flags) { m_flags = flags; }
    void AddFlags(unsigned flags) { m_flags |= flags; }
    void ClearFlags(unsigned flags) { m_flags &= ~flags; }
    bool IsLoaded() const { return (m_flags & kFlagLoaded) != 0; }
    bool DidLoadFail() const { return (m_flags & kFlagLoadFailed) != 0; }
    bool IsExternal() const
    {
        const cType* type = GetType();
        return type && type->IsExternal();
    }
    uint16_t GetFileStamp() const { return m_fileStamp; }
    unsigned GetMemorySize() const { return m_memorySize; }
    void SetMemorySize(unsigned size) { m_memorySize = size; }

    // The reserved piece of pool memory the object was made in (null when
    // none): its deletion then runs in a block over the piece, which goes
    // back whole. Set by whoever made the object inside the block.
    void* GetBlockMemory() const { return m_blockMemory; }
    void SetBlockMemory(void* piece) { m_blockMemory = piece; }

    // The handle issued by the instance manager (0 until registered).
    cHandle GetHandle() const;
    uint32_t GetHandleValue() const { return m_handle; }

    cObject* GetGroupNext() const { return m_groupNext; }
    cObject* GetGroupPrev() const { return m_groupPrev; }

    // The flags share a bit with mark within the mark bits.
    bool WasReferenceVisited(unsigned mark) const { return (m_flags & mark & kMarkMask) != 0; }

    // A block of version 1 or 2 holding the cNamed block (version 1) and,
    // from version 2, a 16-bit flags word: the flags become
    // (flags & 0xFF9F) | stored. Another version of either block is skipped
    // and the read fails with name and flags as they were.
    bool Read(cFile& file, cMemPool* pool) override;
    // The object part of a copy: the assignment below, for any stored source.
    void AssignCopy(const cBase* source) override;
    // The same layout at version 2 (only moves the position: nothing is
    // written on this console).
    void Write(cFile& file) const;
    // The header block with a new random file stamp (kept by the object);
    // answers the position it starts at.
    unsigned WriteHeader(cFile& file);
    // A new name: the prefix of base as cNamed makes it and the number
    // (GUID high ^ GUID low) % 1000 as "%03u".
    void GenerateName(const char* base) override;
    // Callback (from, this, user) when given; then, when registered, the
    // mark bits of mark are added to the flags.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    // Visits one object that from refers to or owns: a stored object that
    // already carries a bit of mark is only reported (callback(from, target,
    // user) when there is a callback); anything else walks its own
    // references with from as origin. Null is ignored.
    static void VisitReference(cBase* target, unsigned mark, cBase* from, cVisitCallback callback, void* user,
                               unsigned pass);
    // A copy with a new random GUID in the group that manages the type,
    // found from pool's factory upward, in the pool of that group (owner is
    // not used). Null when no group manages the type or the copy cannot be
    // made or added.
    cBase* Copy(cMemPool* pool, cBase* owner) const override;
    void SetDirty() override {}
    bool IsEditable() const override { return false; }

    // True at once for an object whose load failed; otherwise false, since
    // object files cannot be created on this console.
    virtual bool Save();
    // Reads the object from its own file: header, then its Read. False when
    // the file does not open or its header is cut off, else Read's result.
    virtual bool Load();
    // Files besides its own that the object needs; none here.
    virtual void GetExternalDependencies(cVector<cFilename>&) const {}
    // A value loaders may read from the file header without loading.
    virtual unsigned GetUserData() const { return 0; }

    // The object's own path (platform and localized folders from its flags).
    void GetFilename(cStr* out) const;

    static void BuildFilename(const cType* type, const cGUID& guid, bool platform, bool localized, cStr* out,
                              bool noDataDirectory = false, bool cache = false);
    // "<data dir>/<type dir>/<language>/<GUID>.loc".
    static void GetLocalizedFilename(const cType* type, const cGUID& guid, cStr* out);
    // The GUID as "%08X%08X"; always true.
    static bool GetNameFromGUID(const cGUID& guid, const cType* type, bool, bool, cName* out);
    // "<none>" for null; otherwise the names and type names from the
    // outermost stored object inward ("Name <Type> : Inner <Type>"). out
    // holds kFullNameCapacity characters.
    static constexpr int kFullNameCapacity = 4096;
    static void BuildFullName(const cBase* object, char* out);
    // The nearest object from object up its owners that is a stored object
    // of an external type; null when none.
    static cObject* GetExternalOwner(cBase* object);
    // Whether a referenced object goes away when pool resets under mark.
    static bool WillBeDeleted(const cBase* object, const cMemPool* pool, unsigned mark);

    // The header block of an object file, inside its outer block: version 0
    // reads as version 1, versions after 2 as version 2. False when the
    // header block is broken or too short for its fields.
    static bool ReadHeader(cFile& file, cFileInfo* info);
    // Opens the file and reads its header; false when it cannot.
    static bool GetFileInfo(const char* path, cFileInfo* info);

protected:
    cObject(const cObject&) = delete;
    // Copies the name and adds the source's flag 0x40; nothing else.
    cObject& operator=(const cObject& source);

private:
    friend class cManager;
    friend class cHandle;
    friend class cGroup;
    friend class cFactory;

    cGUID m_guid;
    unsigned m_flags = 0;
    uint16_t m_fileStamp = 0;
    unsigned m_memorySize = 0;
    uint32_t m_handle = 0;
    cObject* m_groupNext = nullptr;
    cObject* m_groupPrev = nullptr;
    cObject* m_binNext = nullptr;
    cObject* m_binPrev = nullptr;
    // The reserved piece the object was made in (null when none).
    void* m_blockMemory = nullptr;
};
