// Any bytes after a selector byte as the object file of a UI template
// (selector modulo 4 is 0), of a dialog template (1), of a viewport (2) or
// of a UI geom template (3).
// Whatever the bytes, the reader stays inside the file. A viewport reads its
// block or refuses it, and a copy of it takes its flags and keeps its own
// interface. A template the reader leaves takes a reset, after which every
// table entry sits at its own index and every anchor left keeps the
// anchoring rule; then a copy into a fresh template, a visit of its
// references, the update questions; then an instance of it in a running
// game's dynamic pool, reset twice, every operation of every property, one
// appearance step, size pass and state copy, and its destruction; then a
// template made in memory that embeds it through a template widget with
// initializers for its properties, instanced and stepped; and deletion. A UI geom template read or
// refused keeps a panel of positive size and finite width, which a geom
// made from it takes on reset, and a copy takes its values.
#include "core/cFile.h"
#include "core/cManager.h"
#include "fuzz/support/FuzzScriptFile.h"
#include "game/script/gcEventStackData.h"
#include "game/ui/gcUI.h"
#include "game/ui/gcUIDialog.h"
#include "game/ui/gcUIGeom.h"
#include "game/ui/gcUIGeomTemplate.h"
#include "game/ui/gcUIProperty.h"
#include "game/ui/gcUIPropertyInitializer.h"
#include "game/ui/gcUITemplate.h"
#include "game/ui/gcUITemplateInstance.h"
#include "game/ui/gcUITemplateWidget.h"
#include "game/ui/gcUITemplateWidgetInstance.h"
#include "game/ui/gcViewport.h"
#include "tests/support/TestUI.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

struct World
{
    explicit World(cMemPool*) {}
};

// Checks the anchors of node and its subtree; counts the nodes.
void CheckTree(const gcUIWidget& node, const gcUITemplate& owner, int& nodes)
{
    if (++nodes > gcUITemplate::kMaxWidgets + 1 || node.GetTemplate() != &owner)
        std::abort();
    for (int axis = 0; axis < gcUIWidget::kNumAxes; ++axis)
    {
        const uint32_t anchor = node.GetAnchor(axis);
        if (anchor == 0)
            continue;
        const gcUIWidget* target = owner.FindWidget(anchor);
        if (!target || !node.CanAnchorTo(target, axis))
            std::abort();
    }
    const gcUIWidget* first = node.GetFirstChild();
    for (const gcUIWidget* c = first; c;)
    {
        if (c->GetParent() != &node)
            std::abort();
        CheckTree(*c, owner, nodes);
        c = c->GetNextSibling() != first ? c->GetNextSibling() : nullptr;
    }
}

void Check(const gcUITemplate& t)
{
    const cArray<gcUIWidget*>& table = t.GetWidgets();
    if (table.GetSize() > gcUITemplate::kMaxWidgets)
        std::abort();
    for (int i = 0; i < table.GetSize(); ++i)
        if (table[i] && static_cast<int>(table[i]->GetSubHandle() & 0xFFFFu) != i)
            std::abort();
    if (table.GetSize() > 0 && !table[table.GetSize() - 1])
        std::abort();
    int nodes = 0;
    CheckTree(*t.GetRootWidget(), t, nodes);
}

// Every operation of every property of t on instance: reads stay inside
// their buffers, a buffer of no room is left alone.
void ExerciseProperties(const gcUITemplate& t, gcUITemplateInstance* instance)
{
    const cBaseArrayT<gcUIProperty>& properties = t.GetNamedProperties();
    for (int i = 0; i < properties.GetSize(); ++i)
    {
        const gcUIProperty* p = properties[i];
        if (!p)
            continue;
        char name[gcUIProperty::kNameCapacity + 1];
        name[gcUIProperty::kNameCapacity] = 'z';
        p->GetName(name);
        if (name[gcUIProperty::kNameCapacity] != 'z' || std::memchr(name, 0, gcUIProperty::kNameCapacity) == nullptr)
            std::abort();
        alignas(8) unsigned char storage[16] = {};
        p->GetDefaultValue(storage);
        p->GetInitializerType();
        p->SetFloat(instance, p->GetFloat(instance) + 1.0f);
        p->SetHandle(instance, p->GetHandle(instance));
        p->SetHandle(instance, cHandle());
        char16_t text[9];
        text[8] = u'z';
        p->GetString(instance, text, 8);
        if (text[8] != u'z')
            std::abort();
        char16_t untouched = u'x';
        if (p->GetString(instance, &untouched, 0) || untouched != u'x')
            std::abort();
        gcStringTableEntry entry;
        p->GetString(instance, &entry);
        p->SetString(instance, u"fuzz");
    }
}

// A template made here that embeds t (registered) through a template widget
// with initializers of every kind for each of t's properties, instanced and
// stepped.
void Embed(gcUITemplate& t, cMemPool* pool)
{
    gcUITemplate* host = static_cast<gcUITemplate*>(gcUITemplate::New(pool, nullptr));
    gcUITemplateWidget* node = host ? static_cast<gcUITemplateWidget*>(gcUITemplateWidget::New(pool, host)) : nullptr;
    if (!node)
    {
        delete host;
        return;
    }
    node->SetTemplateHandle(cHandleT<gcUITemplate>(&t));
    cBaseArrayT<gcUIPropertyInitializer>& initializers = node->GetInitializers();
    const cBaseArrayT<gcUIProperty>& properties = t.GetNamedProperties();
    for (int i = 0; i < properties.GetSize() && i < 8; ++i)
    {
        if (!properties[i])
            continue;
        for (const cType* kind : {gcUIPropertyInitializerFloat::Type(), gcUIPropertyInitializerHandle::Type(),
                                  gcUIPropertyInitializerString::Type()})
        {
            cBase* made = kind->New(pool, node);
            if (!made)
                continue;
            gcUIPropertyInitializer* initializer = static_cast<gcUIPropertyInitializer*>(made);
            initializer->SetKey(properties[i]->GetKey());
            if (!initializers.InsertAt(initializers.GetSize(), initializer))
                delete initializer;
        }
    }
    host->GetRootWidget()->AddWidget(node);
    host->Reset(pool, false);
    if (cBase* made = gcUITemplateInstance::New(pool, nullptr))
    {
        gcUITemplateInstance* instance = static_cast<gcUITemplateInstance*>(made);
        instance->SetTemplate(host);
        instance->Reset(pool, true);
        instance->Reset(pool, true);
        gcUIWidgetInstance* widget = instance->GetRootWidget()->GetFirstChild();
        if (widget && widget->IsA(gcUITemplateWidgetInstance::Type()))
        {
            gcUITemplateWidgetInstance* holder = static_cast<gcUITemplateWidgetInstance*>(widget);
            gcUITemplateInstance* embedded = holder->GetEmbeddedInstance();
            if (embedded && (embedded->GetTemplate().Get() != &t || embedded->GetOwner() != holder))
                std::abort();
            holder->OnOpened();
            holder->OnUpdateFocused(1, gcEventStackData());
            if (embedded)
                ExerciseProperties(t, embedded);
        }
        instance->UpdateAppearance(1, gcEventStackData());
        instance->UpdateSize();
        instance->UpdateState();
        delete instance;
    }
    gcUI::FreeAllDestroyed();
    delete host;
}

// Instances t (registered for the time) and runs the instance's steps.
void Instance(gcUITemplate& t, cMemPool* templatePool)
{
    static TestUIGame game;
    t.SetGUID(cGUID(0xF022, 0x0001));
    if (!cManager::Add(&t))
        return;
    if (gcUITemplateInstance* instance = t.CreateDynamicInstance(cGUID()))
    {
        if (instance->GetTemplate().Get() != &t)
            std::abort();
        cMemPool* pool = game.GetDynamicPool();
        instance->Reset(pool, true);
        instance->Reset(pool, true);
        const cArray<gcUIWidgetInstance*>& table = instance->GetWidgets();
        for (int i = 0; i < table.GetSize(); ++i)
            if (table[i] && (instance->GetWidget(table[i]->GetSubHandle()) != table[i] ||
                             table[i]->GetTemplateInstance() != instance))
                std::abort();
        ExerciseProperties(t, instance);
        instance->UpdateAppearance(1, gcEventStackData());
        instance->UpdateSize();
        instance->UpdateState();
        delete instance;
    }
    gcUI::FreeAllDestroyed();
    Embed(t, templatePool);
    cManager::Remove(&t);
}

void CountVisit(cBase*, cBase*, void* user)
{
    ++*static_cast<int*>(user);
}

void ReadViewport(cFile& file, cMemPool* pool)
{
    gcViewport viewport;
    viewport.SetEnabled(true);
    viewport.SetEnabled3D(false);
    viewport.Read(file, pool);
    // The copy's interface stays its own, never the source's.
    gcViewport copy;
    copy.AssignCopy(&viewport);
    if (!copy.IsEnabled() || copy.IsEnabled3D() || copy.GetUI().GetOwner() != &copy)
        std::abort();
}

void ReadGeomTemplate(cFile& file, cMemPool* pool)
{
    gcUIGeomTemplate t;
    t.Read(file, pool);
    if (t.m_nWidth <= 0 || t.m_nHeight <= 0 || !std::isfinite(t.m_fWorldSize))
        std::abort();
    gcUIGeomTemplate copy;
    copy.AssignCopy(&t);
    if (copy.m_nWidth != t.m_nWidth || copy.m_nHeight != t.m_nHeight || copy.m_bFlag != t.m_bFlag ||
        copy.m_activationEvent.GetActions().GetSize() != t.m_activationEvent.GetActions().GetSize())
        std::abort();
    int visits = 0;
    t.VisitReferences(0, nullptr, &CountVisit, &visits, 0);
    gcUIGeom geom;
    geom.SetTemplatePointer(&t);
    geom.Reset(pool, true);
    if (!std::isfinite(geom.GetLocalVisVolume().radius) || geom.GetUI().GetRect().w != static_cast<float>(t.m_nWidth))
        std::abort();
    geom.SetTemplatePointer(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The test widget kind measures itself, so the size pass has bounds to
    // gather and anchors to place.
    static const cType* const testKind = cTestUIWidget::Type();
    (void)testKind;
    const int selector = data[0] % 4;
    const bool dialog = selector == 1;
    return FuzzReadScriptFile<World>(data + 1, size - 1, "fuzz ui templates", [&](cFile& file, cMemPool* pool, World&) {
        if (selector == 2)
        {
            ReadViewport(file, pool);
            return;
        }
        if (selector == 3)
        {
            ReadGeomTemplate(file, pool);
            return;
        }
        cBase* made = dialog ? gcUIDialog::New(pool, nullptr) : gcUITemplate::New(pool, nullptr);
        if (!made)
            return;
        gcUITemplate* t = static_cast<gcUITemplate*>(made);
        t->Read(file, pool);
        t->Reset(pool, false);
        Check(*t);
        if (cBase* copy = t->GetType()->New(pool, nullptr))
        {
            copy->AssignCopy(t);
            Check(*static_cast<gcUITemplate*>(copy));
            delete copy;
        }
        int visits = 0;
        t->VisitReferences(0, nullptr, &CountVisit, &visits, 0);
        if (visits < 2)
            std::abort();
        t->HasUpdateFocused();
        t->HasUpdateAppearance();
        Instance(*t, pool);
        delete t;
    });
}
