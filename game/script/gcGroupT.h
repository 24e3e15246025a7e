#pragma once
// The group of one stored script type: it answers the factory's four
// questions from the managed type's record and holds no data of its own.
// A group of a type whose objects are not stored in files of their own
// starts force-referenced, so the clean-up of unreferenced objects leaves
// them alone. Copying a group copies only that flag (a shared ring would be
// destroyed twice).
#include "core/cGroup.h"

template <class Managed>
class gcGroupT : public cGroup
{
public:
    explicit gcGroupT(cBase* owner = nullptr) : cGroup(owner) { SetForceRefed(!Managed::Type()->IsExternal()); }

    const cType* GetManagedType() const override { return Managed::Type(); }
    const char* GetDataDirectory() const override { return Managed::Type()->GetDataDirectory(); }
    const char* GetFileExtension() const override { return Managed::Type()->GetFileExtension(); }
    bool IsManagedTypeExternal() const override { return Managed::Type()->IsExternal(); }

    void AssignCopy(const cBase* source) override { cGroup::AssignCopy(source); }
};

// Declares the group class of one managed type (registered with
// C_REFLECTED_TYPE and the group flags of the managed type).
#define GC_GROUP_CLASS(Group, Managed)                                                                       \
    class Group : public gcGroupT<Managed>                                                                   \
    {                                                                                                        \
        C_REFLECTED_CLASS(Group, gcGroupT<Managed>)                                                          \
    public:                                                                                                  \
        using gcGroupT::gcGroupT;                                                                            \
    };
