#pragma once
// The list box widget kind: a group whose fixed child widgets are the rows
// of a window onto a data source's items (a cListSubscriber). The template
// holds the list's behaviour bits and the source prototype that each
// instance copies.
#include "core/cBasePtr.h"
#include "core/cListSubscriber.h"
#include "game/ui/gcUIGroup.h"

#include <cstdint>

class gcUIListBox : public gcUIGroup
{
    C_REFLECTED_CLASS(gcUIListBox, gcUIGroup)
public:
    static constexpr uint32_t kVersion = 3;
    // List flags.
    static constexpr uint32_t kFlagNavigable = 0x1;    // navigation moves the selection; keys page
    static constexpr uint32_t kFlagHorizontal = 0x2;   // left and right move the selection
    static constexpr uint32_t kFlagWrap = 0x4;         // selection wraps at both ends
    static constexpr uint32_t kFlagNoPaging = 0x8;     // no keyboard paging
    static constexpr uint32_t kFlagNoWheel = 0x10;     // the mouse wheel does not scroll
    static constexpr uint32_t kFlagSelectOnPress = 0x20; // pointers select on their select button only

    explicit gcUIListBox(cBase* owner = nullptr) : gcUIGroup(owner), m_source(this) {}

    // A block of version 3: the group block, the list flags and the source
    // as a polymorphic object, kept only when its type is a list subscriber
    // and its own block reads (an object of another type, or one whose
    // block is refused, leaves the slot empty). The source shows
    // as many rows as the template has children. Another version, a failing
    // group block or data that ends early skip the block and fail the read.
    bool Read(cFile& file, cMemPool* pool) override;
    // The group's copy, then the flags and a copy of the source prototype.
    void AssignCopy(const cBase* source) override;
    // What the node visits, then the source prototype.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    // gcUIListBoxInstance.
    const cType* GetInstanceType() const override;

    // The number of child nodes: the rows.
    int GetNumRows() const;

    uint32_t m_listFlags = 0;
    cBasePtrT<cListSubscriber> m_source;
};
