#pragma once
// A factory: the stored object that owns, by type, the objects a memory pool
// holds, and through which references read from object files find, create
// and load the objects they name. The lookups are virtual; a factory without
// groups finds, creates and loads nothing.
#include "core/cObject.h"

class cFile;
class cType;

class cFactory : public cObject
{
public:
    explicit cFactory(cBase* owner = nullptr) : cObject(owner) {}

    // The object of that type's group with that GUID (also in parent
    // factories when parents is set); null when none.
    virtual cObject* FindObject(const cType* type, const cGUID& guid, bool parents) const;
    // A new, empty object of that type and GUID in its group; null when none
    // could be made.
    virtual cObject* CreateObject(const cType* type, const cGUID& guid, bool platformSpecific, unsigned size,
                                  bool listed);
    // Creates the object in its group and reads it: from the file's next
    // block, or for an external type in an unpacked file from its own file.
    // Null when nothing was loaded.
    virtual cObject* LoadObject(const cType* type, const cGUID& guid, unsigned size, cFile* file, bool listed);
};
