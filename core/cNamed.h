#pragma once
// A reflected object with a name.
#include "core/cBase.h"
#include "core/cName.h"

class cNamed : public cBase
{
    C_REFLECTED_CLASS(cNamed, cBase)
public:
    explicit cNamed(cBase* owner = nullptr) : cBase(owner) {}
    ~cNamed() override = default;

    // The whole name of a source that derives from cNamed; not the owner.
    void AssignCopy(const cBase* source) override;
    // A block of version 1: the name, then OnNameChanged. Any other version
    // is skipped; a name cut off by the end of the block leaves the name as
    // it was. False in both cases.
    bool Read(cFile& file, cMemPool* pool) override;
    // A new name made from base: its trailing digits dropped, at most 32
    // characters kept, and three random digits appended.
    virtual void GenerateName(const char* base);
    // Called after the name changed; classes override it to react.
    virtual void OnNameChanged() {}

    const char* GetName() const { return m_name.Get(); }
    // Copies the characters and the terminating zero (36 bytes suffice).
    void GetName(char* out) const override;
    // Stores the text as it stands (cut to 35 characters), then OnNameChanged.
    void SetName(const char* text);
    const cName& GetNameRecord() const { return m_name; }

protected:
    // Base with its trailing digits dropped and at most 32 characters kept,
    // then number as three digits; OnNameChanged follows.
    void SetGeneratedName(const char* base, unsigned number);

    cName m_name;
};
