// Script bindings of a 500-widget dialog: 2,000 evaluations a frame, half
// naming their widget by template and sub-handle inside the dialog, half
// from the running frame's objects with a hop to a parent, child or
// sibling. Three rows: the UI widget values (shown, enabled, checked,
// focus, pointer, position, size, scale, rotation, opacity) over a dialog
// of groups; the text-box values (length, sizes, fit sizes, password,
// number parameters) and the list-box values (count, selection, scroll,
// rows, items, index of an item) over a dialog whose extra widgets mix
// groups, text boxes and list boxes (each list holding eight items), the
// named ones naming widgets of their kind. No peer library evaluates such
// bindings; the budget is 2 % of a 16.7 ms frame, and "frame_share" is the
// time as a share of that frame.
#include "core/cMemPool.h"
#include "game/script/gcEvent.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "core/cListSubscriber.h"
#include "game/ui/gcListItem.h"
#include "game/ui/gcUICheckBoxInstance.h"
#include "game/ui/gcUIDialog.h"
#include "game/ui/gcUIDialogInstance.h"
#include "game/ui/gcUIListBoxInstance.h"
#include "game/ui/gcUITextBoxInstance.h"
#include "game/ui/gcUITemplate.h"
#include "game/value/gcValUIChecked.h"
#include "game/value/gcValUIEnabled.h"
#include "game/value/gcValNumber.h"
#include "game/value/gcValUIFocus.h"
#include "game/value/gcValUIListBoxInfo.h"
#include "game/value/gcValUIMouseOver.h"
#include "game/value/gcValUIOpacity.h"
#include "game/value/gcValUIPosition.h"
#include "game/value/gcValUIRotation.h"
#include "game/value/gcValUIScale.h"
#include "game/value/gcValUISize.h"
#include "game/value/gcValUITextInfo.h"
#include "game/value/gcValUIVisible.h"
#include "tests/support/UIWidgetTree.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace gcValUIBenchNs
{
namespace
{
constexpr double kFrameSeconds = 0.0167;
constexpr int kWidgets = 500;
constexpr int kEvaluations = 2000;

// Value i of the mix, of kind i % 10; reference receives its widget
// reference.
gcValue* MakeValue(cMemPool* pool, int i, gcDesiredUIWidget*& reference)
{
    gcValue* v = nullptr;
    auto make = [&](auto* typed) {
        v = typed;
        reference = &typed->GetReference();
    };
    switch (i % 10)
    {
    case 0:
        make(static_cast<gcValUIVisible*>(gcValUIVisible::New(pool, nullptr)));
        break;
    case 1:
        make(static_cast<gcValUIEnabled*>(gcValUIEnabled::New(pool, nullptr)));
        break;
    case 2:
        make(static_cast<gcValUIChecked*>(gcValUIChecked::New(pool, nullptr)));
        break;
    case 3:
        make(static_cast<gcValUIFocus*>(gcValUIFocus::New(pool, nullptr)));
        break;
    case 4:
        make(static_cast<gcValUIMouseOver*>(gcValUIMouseOver::New(pool, nullptr)));
        break;
    case 5:
    {
        auto* p = static_cast<gcValUIPosition*>(gcValUIPosition::New(pool, nullptr));
        p->SetMode(i % 13);
        make(p);
        break;
    }
    case 6:
    {
        auto* s = static_cast<gcValUISize*>(gcValUISize::New(pool, nullptr));
        s->SetMode(i % 4);
        make(s);
        break;
    }
    case 7:
    {
        auto* s = static_cast<gcValUIScale*>(gcValUIScale::New(pool, nullptr));
        s->SetMode(i % 6);
        make(s);
        break;
    }
    case 8:
    {
        auto* s = static_cast<gcValUIRotation*>(gcValUIRotation::New(pool, nullptr));
        s->SetMode(i % 6);
        make(s);
        break;
    }
    default:
        make(static_cast<gcValUIOpacity*>(gcValUIOpacity::New(pool, nullptr)));
        break;
    }
    return v;
}

enum class eRow
{
    kWidgets,
    kText,
    kList,
};

// Value i of the text-box mix: the seven modes in turn, the parameter
// index 0-3 (3: past the parameters).
gcValue* MakeTextValue(cMemPool* pool, int i, gcDesiredUIWidget*& reference)
{
    auto* v = static_cast<gcValUITextInfo*>(gcValUITextInfo::New(pool, nullptr));
    v->SetMode(i % 7);
    if (v->GetMode() == gcValUITextInfo::kNumberParam)
        v->GetIndex().SetValue(cPoolNew<gcValNumber>(pool, static_cast<cBase*>(nullptr), static_cast<float>(i % 4)));
    reference = &v->GetReference();
    return v;
}

// Value i of the list-box mix: the six modes in turn; items by index 0-8
// (8: past the items) and indices of the items 0.0-8.0 (8.0: none).
gcValue* MakeListValue(cMemPool* pool, int i, gcDesiredUIWidget*& reference)
{
    auto* v = static_cast<gcValUIListBoxInfo*>(gcValUIListBoxInfo::New(pool, nullptr));
    v->SetMode(i % 6);
    if (v->GetMode() >= gcValUIListBoxInfo::kItem)
        v->GetOperand().SetValue(cPoolNew<gcValNumber>(pool, static_cast<cBase*>(nullptr), static_cast<float>(i % 9)));
    reference = &v->GetReference();
    return v;
}

// The index of the n-th named widget of the row's kind: any widget of the
// dialog, or the text boxes (list boxes) among the mixed extras and the
// dialog's own.
int NamedIndex(eRow row, int n)
{
    const int extras = kWidgets - UIWidgetTree::kFirstExtra;
    switch (row)
    {
    case eRow::kText:
        return n % 10 == 0 ? UIWidgetTree::kText : UIWidgetTree::kFirstExtra + 1 + 3 * (n % (extras / 3));
    case eRow::kList:
        return n % 10 == 0 ? UIWidgetTree::kList : UIWidgetTree::kFirstExtra + 2 + 3 * (n % (extras / 3));
    default:
        return (n * 37) % kWidgets;
    }
}

void BM_UIBindings(benchmark::State& state, eRow row)
{
    UIWidgetTree tree(kWidgets - UIWidgetTree::kFirstExtra, row != eRow::kWidgets);
    gcUIDialogInstance* dialog = tree.Open();
    dialog->UpdateSize();
    // Every list box's source holds eight items.
    for (int i = 1; i < tree.WidgetCount(); ++i)
    {
        gcUIWidgetInstance* w = tree.Widget(i);
        if (!w || !w->IsA(gcUIListBoxInstance::Type()))
            continue;
        if (cListSubscriber* source = static_cast<gcUIListBoxInstance*>(w)->GetSource())
        {
            source->Attach();
            for (int k = 0; k < UIWidgetTree::kListSlots; ++k)
                source->OnAdded(gcListItem::FromFloat(static_cast<float>(k)));
        }
    }
    cDynamicMemPool pool("ui bindings bench", 4u << 20, 0);
    std::vector<gcValue*> values;
    std::vector<const gcDesiredUIWidget*> references;
    values.reserve(kEvaluations);
    references.reserve(kEvaluations);
    // The frame sources other than 7.
    const int frameSources[10] = {1, 2, 3, 4, 5, 6, 8, 9, 10, 11};
    for (int i = 0; i < kEvaluations; ++i)
    {
        gcDesiredUIWidget* r = nullptr;
        values.push_back(row == eRow::kText   ? MakeTextValue(&pool, i / 2, r)
                         : row == eRow::kList ? MakeListValue(&pool, i / 2, r)
                                              : MakeValue(&pool, i / 2, r));
        references.push_back(r);
        gcDesiredUIWidgetHelper& widget = r->GetWidgetSelector();
        if (i % 2 == 0)
        {
            // Named widgets spread over the whole dialog (index 0: the
            // root), in the dialog itself or through the frame's first
            // object.
            const int index = NamedIndex(row, i / 2);
            widget.m_source = 7;
            widget.m_template = cHandle(tree.DialogTemplate());
            widget.m_widget = index == 0 ? 0x7FFFFFFFu : UITemplateBuilder::Sub(index);
            if (i % 4 == 0)
            {
                r->GetInstanceSelector().m_source = 7;
                r->GetInstanceSelector().m_explicit = cHandle(dialog);
            }
        }
        else
        {
            widget.m_source = static_cast<int8_t>(frameSources[(i / 2) % 10]);
            widget.m_relation = static_cast<int8_t>((i / 20) % 7);
        }
    }
    // The frame's objects: widgets spread over the dialog, the dialog
    // itself, and the instance the host widget shows.
    gcEventParams params;
    gcEventStackData data;
    params.m_pObjects[0] = tree.Widget(UIWidgetTree::kA);
    params.m_pObjects[1] = tree.Widget(UIWidgetTree::kPanel);
    params.m_pObjects[2] = tree.Inner();
    params.m_pObjects[3] = tree.Check();
    data.m_pIterator = tree.Widget(UIWidgetTree::kFirstExtra);
    for (int k = 0; k < gcEventStackData::kNumObjects; ++k)
        data.m_pObjects[k] = tree.Widget(UIWidgetTree::kFirstExtra + 1 + 97 * k);
    gcEvent event;
    {
        gcEvent::gcStack frame(&event, params, data);
        // "found": the share of the bindings that find a widget.
        const cType* kind = row == eRow::kText   ? gcUITextBoxInstance::Type()
                            : row == eRow::kList ? gcUIListBoxInstance::Type()
                                                 : gcUIWidgetInstance::Type();
        int found = 0;
        for (const gcDesiredUIWidget* r : references)
            found += r->Get(kind, true) ? 1 : 0;
        state.counters["found"] = static_cast<double>(found) / kEvaluations;
        for (auto _ : state)
        {
            float sum = 0.0f;
            for (const gcValue* v : values)
                sum += v->Evaluate();
            benchmark::DoNotOptimize(sum);
        }
    }
    for (gcValue* v : values)
        delete v;
    state.counters["frame_share"] =
        benchmark::Counter(kFrameSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_UIBindings, widgets, eRow::kWidgets)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_UIBindings, text, eRow::kText)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_UIBindings, list, eRow::kList)->Unit(benchmark::kMicrosecond);
} // namespace

} // namespace gcValUIBenchNs
