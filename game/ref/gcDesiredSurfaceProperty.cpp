/*
 * Loads, copies and resolves a script's reference to a surface property. A selector chooses a
 * table and entry, and an offset expression then shifts that choice. Read takes the two parts in
 * the same order, and GetSubObject applies them in it.
 */
#include "game/ref/gcDesiredSurfaceProperty.h"

#include "core/cObject.h"
#include "core/cReadBlock.h"

C_REFLECTED_TYPE(gcDesiredSurfaceProperty, "Desired Surface Property", 0xC6B2F8DB, &gcDesiredSurfaceProperty::New,
                 nullptr, nullptr, 0)

namespace
{
// The selector's nested block (closed before the offset follows).
bool ReadSelector(cFile& file, cMemPool* pool, gcDesiredSurfacePropertyHelper& selector)
{
    cReadBlock nested(file, 2, false);
    uint8_t source = 0;
    uint8_t position = 0;
    uint32_t entry = 0;
    // The chain follows the stored order and stops at the first field that fails. The explicit
    // table is read straight into the selector, which is why the caller passes a temporary one.
    if (!nested.IsValid() || !nested.Read(source) || !nested.Read(position) ||
        !selector.m_explicit.GetOwnerHandle().Read(nested, pool) || !nested.Read(entry))
    {
        nested.Skip();
        return false;
    }
    // The stored bytes are taken as signed: 0xFF becomes -1, which selects nothing as a source but
    // means the last entry as a position.
    selector.m_source = static_cast<int8_t>(source);
    selector.m_position = static_cast<int8_t>(position);
    selector.m_explicit.SetSubHandle(entry);
    if (nested.GetVersion() < 2 && selector.m_source == gcDesiredSurfacePropertyHelper::kExplicit &&
        !selector.m_explicit.Get())
        selector.m_source = gcDesiredSurfacePropertyHelper::kNone;
    return true;
}
} // namespace

gcDesiredSurfaceProperty& gcDesiredSurfaceProperty::operator=(const gcDesiredSurfaceProperty& other)
{
    // Only the selector and the offset are copied; the base part, with its owner, is left alone.
    if (&other == this)
        return *this;
    m_selector = other.m_selector;
    m_offset = other.m_offset;
    return *this;
}

void gcDesiredSurfaceProperty::AssignCopy(const cBase* source)
{
    if (source && source->IsA(Type()))
        *this = *static_cast<const gcDesiredSurfaceProperty*>(source);
}

bool gcDesiredSurfaceProperty::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1, true);
    // Checked before any field is touched, so another version leaves the reference as it was.
    if (block.GetVersion() != 1)
    {
        block.Skip();
        return false;
    }
    gcDesiredSurfacePropertyHelper selector;
    // The selector has a block of its own, so it is read from the file and not through the outer
    // block. Its handle resolves in the pool that holds this reference; the pool argument is
    // unused.
    if (!ReadSelector(file, cMemPool::GetPoolFromPtr(this), selector))
    {
        block.Skip();
        return false;
    }
    // Taken over only once the whole selector block has been read.
    m_selector = selector;
    if (!m_offset.Read(block))
    {
        block.Skip();
        return false;
    }
    return true;
}

void gcDesiredSurfaceProperty::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                               unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_selector.m_explicit.GetOwnerHandle().cHandle::Get(), mark, this, callback, user, pass);
    cObject::VisitReference(m_offset.GetValue(), mark, this, callback, user, pass);
}

void gcDesiredSurfaceProperty::GetSubObject(eSurfacePropertyRef* out) const
{
    out->Empty();
    if (m_selector.m_source == gcDesiredSurfacePropertyHelper::kNone)
        return;
    // The selector must run first, because the offset counts from the entry it leaves in out.
    // Position kFirst with an offset of 2 ends on entry 2.
    m_selector.Get(out);
    m_offset.Move(out);
}
