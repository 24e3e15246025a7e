#pragma once
// A stored handle member that is emptied before its read, so that a read
// that breaks off never leaves the member's old object behind.
#include "core/cHandle.h"
#include "game/script/gcNodeFrame.h"

namespace gcNodeFrame
{
template <class M>
struct ClearedHandleTraits;

template <class T>
struct ClearedHandleTraits<cHandleT<T>>
{
    static bool Read(void* m, cReadBlock& block, cMemPool* pool)
    {
        auto* handle = static_cast<cHandleT<T>*>(m);
        handle->Empty();
        return handle->Read(block, pool);
    }
    static constexpr gcNodeMemberOps kOps = {&Read, &Traits<cHandleT<T>>::Copy, &Traits<cHandleT<T>>::Visit};
};
} // namespace gcNodeFrame

// P names a cHandleT member; it is read from class-block version
// firstVersion to lastVersion.
template <auto P>
constexpr gcNodeMember gcNodeClearedHandleField(uint8_t firstVersion = 0, uint8_t lastVersion = 31)
{
    using tMember = typename gcNodeFrame::MemberOf<P>::tMember;
    return {gcNodeMemberKind::kHandle,
            firstVersion,
            lastVersion,
            false,
            &gcNodeFrame::MemberOf<P>::At,
            &gcNodeFrame::ClearedHandleTraits<tMember>::kOps,
            nullptr};
}
