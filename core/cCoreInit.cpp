#include "core/cCoreInit.h"

#include "core/cBase.h"
#include "core/cMemPool.h"
#include "core/cThread.h"

bool cCoreInit::Run()
{
    static const bool s_ready = [] {
        const cType* base = cBase::Type();
        cMemPool* global = cMemPool::AllocGlobalPool();
        cThread::s_nPrimaryThreadId = reinterpret_cast<uintptr_t>(OSGetCurrentThread());
        return base && global && global->GetAllocator()->GetStart();
    }();
    return s_ready;
}

[[maybe_unused]] static const bool s_coreInitialized = cCoreInit::Run();
