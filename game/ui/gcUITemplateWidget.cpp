/*
 * Loads, prunes, copies and walks a widget node that carries a template handle and a list of
 * property initializers. Read ends in Reset, which matches the list against the template, so after
 * either call the list holds just initializers whose key the template finds. The two HasUpdate
 * queries combine the node's own answer with that of the template.
 */
#include "game/ui/gcUITemplateWidget.h"

#include "core/cObject.h"
#include "core/cReadBlock.h"
#include "game/ui/gcUIProperty.h"
#include "game/ui/gcUITemplate.h"
#include "game/ui/gcUITemplateWidgetInstance.h"

C_REFLECTED_TYPE(gcUITemplateWidget, "UI Template Widget", 0x6111CCDB, &gcUITemplateWidget::New, nullptr, nullptr,
                 0)

gcUITemplateWidget::~gcUITemplateWidget()
{
    m_initializers.RemoveAll();
}

bool gcUITemplateWidget::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    if (!block.IsValid())
        gcTreeRead::MarkDamaged();
    // The version is tested first, so the node part of a block of another version is not even
    // tried. Skip moves the file to the block's end, where the caller can go on.
    if (block.GetVersion() != kVersion || !gcUIWidget::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    // The list is read into a scratch array of the same pool and owner and
    // swapped in once everything read.
    cHandleT<gcUITemplate> embedded;
    // The pool is the one this object's list lives in, so the swapped-in list matches the object's
    // own memory; the pool argument serves when no such pool is found.
    cMemPool* home = cMemPool::GetPoolFromPtr(&m_initializers);
    cBaseArrayT<gcUIPropertyInitializer>* scratch =
        cPoolNew<cBaseArrayT<gcUIPropertyInitializer>>(home ? home : pool, static_cast<cBase*>(this));
    const bool ok = scratch && embedded.Read(block, pool) && scratch->Read(block);
    if (!ok)
    {
        gcTreeRead::MarkDamaged();
        delete scratch;
        block.Skip();
        return false;
    }
    m_template = embedded;
    // After the swap the scratch array holds the previous initializers, and deleting it drops
    // them.
    m_initializers.Swap(*scratch);
    delete scratch;
    // Passing false leaves out the node's own reset and runs the pruning alone.
    Reset(pool, false);
    return true;
}

void gcUITemplateWidget::Reset(cMemPool* pool, bool flag)
{
    if (flag)
        gcUIWidget::Reset(pool, flag);
    const gcUITemplate* embedded = m_template.Get();
    if (!embedded)
    {
        m_initializers.RemoveAll();
        return;
    }
    // The index moves on only past a kept element. With three initializers of which the second is
    // unknown to the template, RemoveAt(1) brings the third to index 1, and i stays 1 so that it
    // is tested too.
    for (int i = 0; i < m_initializers.GetSize();)
    {
        const gcUIPropertyInitializer* initializer = m_initializers[i];
        if (!initializer || !embedded->FindProperty(initializer->GetKey()))
            m_initializers.RemoveAt(i);
        else
            ++i;
    }
}

void gcUITemplateWidget::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                         unsigned pass)
{
    gcUIWidget::VisitReferences(mark, from, callback, user, pass);
    if (gcUITemplate* embedded = m_template.Get())
        cObject::VisitReference(embedded, mark, this, callback, user, pass);
    for (int i = 0; i < m_initializers.GetSize(); ++i)
        cObject::VisitReference(m_initializers[i], mark, this, callback, user, pass);
}

void gcUITemplateWidget::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcUITemplateWidget::Type()))
        return;
    const gcUITemplateWidget& other = *static_cast<const gcUITemplateWidget*>(source);
    gcUIWidget::operator=(other);
    m_template = other.m_template;
    m_initializers = other.m_initializers;
}

const cType* gcUITemplateWidget::GetInstanceType() const
{
    return gcUITemplateWidgetInstance::Type();
}

bool gcUITemplateWidget::HasUpdateFocused() const
{
    if (gcUIWidget::HasUpdateFocused())
        return true;
    // The template is asked only when the node itself has said no; a template that does not
    // resolve counts as no.
    const gcUITemplate* embedded = m_template.Get();
    return embedded && embedded->HasUpdateFocused();
}

bool gcUITemplateWidget::HasUpdateAppearance() const
{
    if (gcUIWidget::HasUpdateAppearance())
        return true;
    const gcUITemplate* embedded = m_template.Get();
    return embedded && embedded->HasUpdateAppearance();
}
