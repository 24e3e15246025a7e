#include "game/action/gcDoComment.h"

#include "core/cStr.h"

#include <cstring>

// Comments are made by code only (old state machines); stored ones are passed
// over until the action reads its own block.
C_REFLECTED_TYPE(gcDoComment, "Comment", 0x71, nullptr, nullptr, nullptr, 0)

gcDoComment::~gcDoComment()
{
    SetString(nullptr);
}

void gcDoComment::SetString(const char* text)
{
    if (m_pText)
        cMemPool::FreePtr(m_pText);
    m_pText = nullptr;
    if (!text)
        return;
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(::operator new(length + 1, cMemPool::GetPoolFromPtr(this)));
    if (!copy)
        return;
    std::memcpy(copy, text, length + 1);
    m_pText = copy;
}

void gcDoComment::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(gcDoComment::Type()))
        return;
    gcAction::AssignCopy(source);
    SetString(static_cast<const gcDoComment*>(source)->m_pText);
}
