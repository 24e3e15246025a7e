#pragma once
// Stored-form members the movie and cinematic actions share: handles that
// are cleared before they are read (a stored null handle leaves nothing of
// an earlier value), and the trailing parts of older movie blocks that are
// read and dropped.
#include "game/script/gcNodeFrame.h"

#include <cstdint>

namespace gcCinematicActionFields
{
template <class T>
struct ClearedHandle
{
    static bool Read(void* m, cReadBlock& block, cMemPool* pool)
    {
        auto& handle = *static_cast<cHandleT<T>*>(m);
        handle = cHandleT<T>();
        return handle.Read(block, pool);
    }
    static constexpr gcNodeMemberOps kOps = {&Read, &gcNodeFrame::Traits<cHandleT<T>>::Copy,
                                             &gcNodeFrame::Traits<cHandleT<T>>::Visit};
};

// A handle member, cleared and then read.
template <auto P>
constexpr gcNodeMember Handle(uint8_t firstVersion = 0, uint8_t lastVersion = 31)
{
    using tMember = typename gcNodeFrame::MemberOf<P>::tMember;
    using tObject = std::remove_pointer_t<decltype(std::declval<tMember>().Get())>;
    return {gcNodeMemberKind::kHandle, firstVersion, lastVersion, false, &gcNodeFrame::MemberOf<P>::At,
            &ClearedHandle<tObject>::kOps, nullptr};
}

// A value holder read into the (empty) holder P of the node, so that what it
// makes comes from the node's pool, and deleted at once: P stays empty. It
// copies and walks nothing of its own.
bool ReadDroppedValue(void* member, cReadBlock& block, cMemPool* pool);
// A stored handle read and dropped (its object is still found or loaded).
bool ReadDroppedHandle(void* member, cReadBlock& block, cMemPool* pool);
inline void CopyNothing(void*, const void*) {}
inline constexpr gcNodeMemberOps kDroppedValueOps = {&ReadDroppedValue, &CopyNothing, nullptr};
inline constexpr gcNodeMemberOps kDroppedHandleOps = {&ReadDroppedHandle, &CopyNothing, nullptr};

template <auto P>
constexpr gcNodeMember DroppedValue(uint8_t firstVersion, uint8_t lastVersion)
{
    return {gcNodeMemberKind::kValue, firstVersion, lastVersion, false, &gcNodeFrame::MemberOf<P>::At,
            &kDroppedValueOps, nullptr};
}
template <auto P>
constexpr gcNodeMember DroppedHandle(uint8_t firstVersion, uint8_t lastVersion)
{
    return {gcNodeMemberKind::kPlain, firstVersion, lastVersion, false, &gcNodeFrame::MemberOf<P>::At,
            &kDroppedHandleOps, nullptr};
}
} // namespace gcCinematicActionFields
