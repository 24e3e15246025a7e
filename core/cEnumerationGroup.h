/*
 * Declares a group whose overrides answer for a single managed type; the external test is also a
 * static function, so it can be asked before a group exists.
 */
#pragma once
// The group a factory keeps for enumerations.
#include "core/cGroup.h"

class cEnumerationGroup : public cGroup
{
    C_REFLECTED_CLASS(cEnumerationGroup, cGroup)
public:
    explicit cEnumerationGroup(cBase* owner = nullptr) : cGroup(owner) {}

    const cType* GetManagedType() const override;
    const char* GetDataDirectory() const override;
    const char* GetFileExtension() const override;
    bool IsManagedTypeExternal() const override { return IsManagedTypeExternalStatic(); }
    static bool IsManagedTypeExternalStatic();

    void AssignCopy(const cBase* source) override { cGroup::AssignCopy(source); }
};
