#pragma once
// A UI template built in memory for the UI benchmarks, registered in the
// instance manager in a pool of its own, and a reset instance of it with
// its widgets in sub-handle order (widget i has the sub-handle of index i).
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "game/ui/gcUITemplate.h"
#include "game/ui/gcUITemplateInstance.h"
#include "tests/support/UITemplateBuilder.h"

#include <vector>

struct UIBenchTemplate
{
    UIBenchTemplate(const char* name, uint32_t guidLow) : pool(name, 64u << 20, 0)
    {
        t = static_cast<gcUITemplate*>(gcUITemplate::New(&pool, nullptr));
        t->SetGUID(cGUID(0xBE7C, guidLow));
        cManager::Add(t);
    }
    ~UIBenchTemplate()
    {
        delete instance;
        delete t;
    }
    UIBenchTemplate(const UIBenchTemplate&) = delete;
    UIBenchTemplate& operator=(const UIBenchTemplate&) = delete;

    // Instances the template once its nodes are in place and collects the
    // widgets of the first count indices.
    void Instance(int count)
    {
        instance = cPoolNew<gcUITemplateInstance>(&pool, static_cast<cBase*>(nullptr));
        instance->SetTemplate(t);
        instance->Reset(&pool, true);
        for (int i = 0; i < count; ++i)
            if (gcUIWidgetInstance* w = instance->GetWidget(UITemplateBuilder::Sub(i)))
                widgets.push_back(w);
    }

    cDynamicMemPool pool;
    gcUITemplate* t = nullptr;
    gcUITemplateInstance* instance = nullptr;
    std::vector<gcUIWidgetInstance*> widgets;
};
