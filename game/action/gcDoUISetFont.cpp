#include "game/action/gcDoUISetFont.h"

#include "core/cFactory.h"
#include "core/cMemPool.h"
#include "game/action/gcUIWidgetField.h"
#include "game/ui/gcUITextBoxInstance.h"

#include <new>

C_REFLECTED_TYPE(gcDoUISetFont, "UI Set Font", 0xEC, &gcDoUISetFont::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoUISetFont::s_members[] = {
    gcUIWidgetField::OldForm<&gcDoUISetFont::m_widget>(1, 1),
    gcNodeField<&gcDoUISetFont::m_widget>(2),
    {gcNodeMemberKind::kHandle, 1, 1, false, &gcNodeFrame::MemberOf<&gcDoUISetFont::m_fontStyle>::At,
     &gcDoUISetFont::kOldFontStyleOps, nullptr},
    gcNodeField<&gcDoUISetFont::m_fontStyle>(2),
};
constinit const gcNodeDescription gcDoUISetFont::s_frame = gcNodeDescribe(gcNodeVersions(1, 2), s_members);
GC_NODE_FRAME_DEFINE(gcDoUISetFont, gcAction)

namespace
{
// The font style of the object's GUID in the pool's factory (or a parent
// factory); the null handle when there is none.
cHandleT<eFontStyle> StyleOfGUID(const cObject* object, const cMemPool* pool)
{
    const cFactory* factory = object && pool ? pool->GetFactory() : nullptr;
    if (!factory)
        return {};
    const cObject* found = factory->FindObject(eFontStyle::Type(), object->GetGUID(), true);
    if (!found || !found->IsA(eFontStyle::Type()))
        return {};
    return cHandleT<eFontStyle>(static_cast<const eFontStyle*>(found));
}
} // namespace

bool gcDoUISetFont::ReadOldFontStyle(void* member, cReadBlock& block, cMemPool* pool)
{
    auto& style = *static_cast<cHandleT<eFontStyle>*>(member);
    style.Empty();
    // The stored handle goes into a word of the reading pool; a pool with no
    // room left reads it into a word of our own, with the same result.
    cMemAllocator* allocator = pool ? pool->GetAllocator() : nullptr;
    void* word = allocator ? allocator->Malloc(sizeof(cHandle), 4, nullptr, 0) : nullptr;
    cHandle local;
    cHandle* stored = word ? new (word) cHandle() : &local;
    const bool ok = stored->Read(block, pool);
    style = StyleOfGUID(stored->Get(), pool);
    if (word)
    {
        stored->~cHandle();
        allocator->Free(word);
    }
    return ok;
}

float gcDoUISetFont::Evaluate() const
{
    if (auto* box = static_cast<gcUITextBoxInstance*>(m_widget.Get(gcUITextBoxInstance::Type(), true)))
        box->SetFontStyle(m_fontStyle);
    return 0.0f;
}
