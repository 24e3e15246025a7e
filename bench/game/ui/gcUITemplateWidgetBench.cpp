// Template widgets and their properties:
//   - BM_UITemplateWidgetReset: the reset of a template widget whose
//     embedded template has 50 widgets, with 10 float initializers (each
//     sets a widget property of the embedded instance);
//   - BM_UIPropertySet: 10,000 writes of widget properties (a widget's
//     horizontal position), each a change that sends the property's message.
// No other implementation of these classes runs beside them.
#include "bench/game/ui/UIBenchTemplate.h"
#include "core/cEnumeration.h"
#include "core/cEnumerationEntry.h"
#include "core/cManager.h"
#include "game/ui/gcUIGroup.h"
#include "game/ui/gcUIProperty.h"
#include "game/ui/gcUIPropertyInitializer.h"
#include "game/ui/gcUITemplateWidget.h"
#include "game/ui/gcUITemplateWidgetInstance.h"
#include "tests/support/UITemplateBuilder.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr int kWidgets = 50;
constexpr int kProperties = 10;

// An embedded template of kWidgets groups publishing kProperties position
// properties (property i moves widget i), and a host whose one template
// widget embeds it with one float initializer per property.
struct Embedding
{
    Embedding() : inner("ui embed bench", 0x0101), host("ui embed host", 0x0102)
    {
        names = static_cast<cEnumeration*>(cEnumeration::New(&inner.pool, nullptr));
        names->SetGUID(cGUID(0xBE7C, 0x0103));
        names->SetEnumerationFlags(cEnumeration::kFlagSequentialIds);
        cManager::Add(names);
        for (int i = 0; i < kProperties; ++i)
        {
            cEnumerationValue value;
            names->CreateSubObject(cEnumerationEntry::Type(), &value);
        }
        for (int i = 1; i <= kWidgets; ++i)
        {
            gcUIWidget* node = static_cast<gcUIWidget*>(gcUIGroup::New(&inner.pool, inner.t));
            node->SetSubHandle(UITemplateBuilder::Sub(i));
            inner.t->GetRootWidget()->AddWidget(node);
        }
        cBaseArrayT<gcUIProperty>& properties = inner.t->GetNamedProperties();
        for (int i = 0; i < kProperties; ++i)
        {
            auto* p = static_cast<gcUIPropertyWidget*>(gcUIPropertyWidget::New(&inner.pool, inner.t));
            p->SetKey(names->Get(i));
            p->SetKeyType(gcUIAnimationTrack::kPositionX);
            p->SetWidgetPair(gcUIPropertyWidget::tWidgetPair(inner.t, UITemplateBuilder::Sub(i + 1)));
            properties.InsertAt(properties.GetSize(), p);
        }
        inner.t->Reset(&inner.pool, false);

        node = static_cast<gcUITemplateWidget*>(gcUITemplateWidget::New(&host.pool, host.t));
        node->SetSubHandle(UITemplateBuilder::Sub(1));
        node->SetTemplateHandle(cHandleT<gcUITemplate>(inner.t));
        for (int i = 0; i < kProperties; ++i)
        {
            auto* f = static_cast<gcUIPropertyInitializerFloat*>(gcUIPropertyInitializerFloat::New(&host.pool, node));
            f->SetKey(names->Get(i));
            f->SetValue(static_cast<float>(i));
            node->GetInitializers().InsertAt(node->GetInitializers().GetSize(), f);
        }
        host.t->GetRootWidget()->AddWidget(node);
        host.t->Reset(&host.pool, false);
        host.Instance(2);
        holder = static_cast<gcUITemplateWidgetInstance*>(host.instance->GetWidget(UITemplateBuilder::Sub(1)));
    }
    ~Embedding()
    {
        delete host.instance;
        host.instance = nullptr;
        cManager::Remove(names);
        delete names;
    }

    UIBenchTemplate inner;
    UIBenchTemplate host;
    cEnumeration* names = nullptr;
    gcUITemplateWidget* node = nullptr;
    gcUITemplateWidgetInstance* holder = nullptr;
};

void BM_UITemplateWidgetReset(benchmark::State& state)
{
    Embedding e;
    if (!e.holder || !e.holder->GetEmbeddedInstance())
    {
        state.SkipWithError("no embedded instance");
        return;
    }
    for (auto _ : state)
    {
        e.holder->Reset(&e.host.pool, true);
        benchmark::DoNotOptimize(e.holder->GetEmbeddedInstance());
    }
}
BENCHMARK(BM_UITemplateWidgetReset);

void BM_UIPropertySet(benchmark::State& state)
{
    Embedding e;
    gcUITemplateInstance* embedded = e.holder ? e.holder->GetEmbeddedInstance() : nullptr;
    if (!embedded)
    {
        state.SkipWithError("no embedded instance");
        return;
    }
    const cBaseArrayT<gcUIProperty>& properties = e.inner.t->GetNamedProperties();
    int round = 0;
    for (auto _ : state)
    {
        // Each round over the properties writes the other of two values.
        for (int i = 0; i < 10000; ++i)
        {
            if (i % kProperties == 0)
                ++round;
            properties[i % kProperties]->SetFloat(embedded, static_cast<float>(round & 1));
        }
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_UIPropertySet);

} // namespace
