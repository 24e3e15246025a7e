#include "tests/support/UIWidgetTree.h"

#include "core/cManager.h"
#include "game/ui/gcUICheckBox.h"
#include "game/ui/gcUICheckBoxInstance.h"
#include "game/ui/gcUIDialog.h"
#include "game/ui/gcUIDialogInstance.h"
#include "game/ui/gcUIGroup.h"
#include "game/ui/gcUIScrollBox.h"
#include "game/ui/gcUITemplate.h"
#include "game/ui/gcUITemplateWidget.h"
#include "game/ui/gcUITemplateWidgetInstance.h"
#include "math/mVec2.h"

namespace
{
using UITemplateBuilder::Sub;

uint32_t NextSerial()
{
    static uint32_t s_serial = 0;
    return ++s_serial;
}

template <class T>
T* MakeNode(cMemPool* pool, gcUITemplate* owner, const char* name, int index, uint32_t flags)
{
    T* node = static_cast<T*>(T::New(pool, owner));
    node->SetName(name);
    node->SetSubHandle(Sub(index));
    node->SetFlags(flags);
    return node;
}

gcUIGroup* Group(cMemPool* pool, gcUITemplate* owner, const char* name, int index, uint32_t flags, float w,
                 float h)
{
    gcUIGroup* group = MakeNode<gcUIGroup>(pool, owner, name, index, flags);
    group->SetSize(mVec2(w, h));
    return group;
}
} // namespace

UIWidgetTree::UIWidgetTree(int extra) : m_extra(extra > 0 ? extra : 0)
{
    constexpr uint32_t kShown = gcUIWidget::kFlagEnabled | gcUIWidget::kFlagVisible;
    constexpr uint32_t kFocusable = kShown | gcUIWidget::kFlagFocusable;
    cMemPool* pool = &m_pool;

    m_innerTemplate = static_cast<gcUITemplate*>(gcUITemplate::New(pool, nullptr));
    m_innerTemplate->SetGUID(cGUID(0x7E57A1B0, NextSerial()));
    m_innerTemplate->SetName("Tree Inner");
    cManager::Add(m_innerTemplate);
    gcUIGroup* inner = Group(pool, m_innerTemplate, "Inner", kInner, kShown, 8.0f, 8.0f);
    m_innerTemplate->GetRootWidget()->AddWidget(inner);
    inner->AddWidget(Group(pool, m_innerTemplate, "Leaf", kLeaf, kShown, 4.0f, 4.0f));
    m_innerTemplate->Reset(pool, true);

    m_dialogTemplate = static_cast<gcUIDialog*>(gcUIDialog::New(pool, nullptr));
    m_dialogTemplate->SetGUID(cGUID(0x7E57A1B1, NextSerial()));
    m_dialogTemplate->SetName("Tree Dialog");
    m_dialogTemplate->SetDialogFlags(0);
    cManager::Add(m_dialogTemplate);
    gcUIWidget* root = m_dialogTemplate->GetRootWidget();
    gcUIGroup* panel = Group(pool, m_dialogTemplate, "Panel", kPanel, kShown, 40.0f, 20.0f);
    root->AddWidget(panel);
    panel->AddWidget(Group(pool, m_dialogTemplate, "A", kA, kFocusable, 10.0f, 10.0f));
    panel->AddWidget(Group(pool, m_dialogTemplate, "B", kB, kFocusable, 10.0f, 10.0f));
    panel->AddWidget(Group(pool, m_dialogTemplate, "C", kC, kFocusable, 10.0f, 10.0f));
    root->AddWidget(MakeNode<gcUICheckBox>(pool, m_dialogTemplate, "Check", kCheck, kFocusable));
    gcUITemplateWidget* host = MakeNode<gcUITemplateWidget>(pool, m_dialogTemplate, "Host", kHost, kShown);
    host->SetTemplateHandle(cHandleT<gcUITemplate>(m_innerTemplate));
    root->AddWidget(host);
    root->AddWidget(MakeNode<gcUIScrollBox>(pool, m_dialogTemplate, "Scroll", kScroll, kShown));
    gcUIWidget* previous = nullptr;
    for (int k = 0; k < m_extra; ++k)
    {
        gcUIGroup* group = Group(pool, m_dialogTemplate, "Extra", kFirstExtra + k, kShown, 2.0f, 2.0f);
        (k % kChain == 0 ? static_cast<gcUIWidget*>(panel) : previous)->AddWidget(group);
        previous = group;
    }
    m_dialogTemplate->Reset(pool, true);
}

UIWidgetTree::~UIWidgetTree()
{
    delete m_dialog;
    delete m_dialogTemplate;
    delete m_innerTemplate;
}

gcUIDialogInstance* UIWidgetTree::Open()
{
    delete m_dialog;
    m_dialog = cPoolNew<gcUIDialogInstance>(&m_pool, static_cast<cBase*>(nullptr));
    m_dialog->SetGUID(cGUID(0x7E57A1B2, NextSerial()));
    m_dialog->SetName("Tree");
    cManager::Add(m_dialog);
    m_dialog->SetTemplate(m_dialogTemplate);
    m_dialog->Reset(&m_pool, true);
    return m_dialog;
}

gcUIWidget* UIWidgetTree::Node(int i) const
{
    return m_dialogTemplate->FindWidget(Sub(i));
}

gcUIWidgetInstance* UIWidgetTree::Widget(int i) const
{
    return m_dialog ? m_dialog->GetWidget(Sub(i)) : nullptr;
}

gcUICheckBoxInstance* UIWidgetTree::Check() const
{
    gcUIWidgetInstance* w = Widget(kCheck);
    return w && w->IsA(gcUICheckBoxInstance::Type()) ? static_cast<gcUICheckBoxInstance*>(w) : nullptr;
}

gcUITemplateWidgetInstance* UIWidgetTree::Host() const
{
    gcUIWidgetInstance* w = Widget(kHost);
    return w && w->IsA(gcUITemplateWidgetInstance::Type()) ? static_cast<gcUITemplateWidgetInstance*>(w) : nullptr;
}

gcUITemplateInstance* UIWidgetTree::Inner() const
{
    gcUITemplateWidgetInstance* host = Host();
    return host ? host->GetEmbeddedInstance() : nullptr;
}

gcUIWidgetInstance* UIWidgetTree::InnerWidget(int i) const
{
    gcUITemplateInstance* inner = Inner();
    return inner ? inner->GetWidget(Sub(i)) : nullptr;
}
