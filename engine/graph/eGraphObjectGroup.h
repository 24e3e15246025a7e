#pragma once
// The group of stored curves: it holds the graph objects of every curve kind
// (the managed type is eGraphObject, "Graphs"/"gr").
#include "core/cGroup.h"

class eGraphObjectGroup : public cGroup
{
    C_REFLECTED_CLASS(eGraphObjectGroup, cGroup)
public:
    explicit eGraphObjectGroup(cBase* owner = nullptr) : cGroup(owner) {}

    const cType* GetManagedType() const override;
    const char* GetDataDirectory() const override;
    const char* GetFileExtension() const override;
    bool IsManagedTypeExternal() const override;

    void AssignCopy(const cBase* source) override { cGroup::AssignCopy(source); }
};
