/*
 * Gathers the outcome of type registration and global pool creation into one static result, which
 * Run hands back on later calls, a failure included.
 */
#include "core/cCoreInit.h"

#include "core/cBase.h"
#include "core/cConfigBase.h"
#include "core/cEnumeration.h"
#include "core/cEnumerationEntry.h"
#include "core/cEnumerationGroup.h"
#include "core/cFactory.h"
#include "core/cLanguageSubscriber.h"
#include "core/cListSubscriber.h"
#include "core/cMemPool.h"
#include "core/cThread.h"

bool cCoreInit::Run()
{
    static const bool s_ready = [] {
        const cType* base = cBase::Type();
        // Each registers its parents first (cNamed, cObject and cGroup on
        // the way).
        const cType* core[] = {
            cConfigBase::Type(),  cEnumerationEntry::Type(), cEnumeration::Type(),
            cEnumerationGroup::Type(), cFactory::Type(),
        };
        const cType* subscribers[] = {cListSubscriber::Type(), cLanguageSubscriber::Type()};
        bool registered = base != nullptr;
        // Type() has already run for the whole list, so a null entry clears the result without
        // stopping later registrations.
        for (const cType* type : core)
            registered = registered && type;
        for (const cType* type : subscribers)
            registered = registered && type;
        cMemPool* global = cMemPool::AllocGlobalPool();
        // Whichever thread makes the first call is recorded as the primary one.
        cThread::s_nPrimaryThreadId = reinterpret_cast<uintptr_t>(OSGetCurrentThread());
        return registered && global && global->GetAllocator()->GetStart();
    }();
    return s_ready;
}

// Defining this variable is what triggers Run during static initialisation; its value is not read
// here.
[[maybe_unused]] static const bool s_coreInitialized = cCoreInit::Run();
