/*
 * Brings the framework up once and keeps the outcome for later calls. Run goes through the core,
 * the entity unit, the type list and the network message kinds, folding each step's success into
 * one flag. A failed step does not stop the ones after it; it only makes the final result false.
 */
#include "game/runtime/gcGameInit.h"

#include "core/cCoreInit.h"
#include "game/entity/gcEntityInit.h"
#include "game/net/gcNetMessageTable.h"
#include "game/ref/gcStringTable.h"
#include "game/ref/gcTableTemplate.h"
#include "game/runtime/gcConfig.h"
#include "game/runtime/gcConfiguration.h"
#include "game/runtime/gcGame.h"
#include "game/runtime/gcGameGlobals.h"
#include "game/runtime/gcLightInstance.h"
#include "game/runtime/gcStaticInstance.h"
#include "game/runtime/gcSystemUI.h"
#include "game/runtime/gcTimer.h"
#include "game/runtime/gcTrigger.h"
#include "game/runtime/gcVariable.h"
#include "game/script/gcConstant.h"
#include "game/script/gcEvent.h"
#include "game/script/gcExpression.h"
#include "game/script/gcExternalVariable.h"
#include "game/script/gcFunction.h"
#include "game/script/gcGroups.h"
#include "game/script/gcMessageHandler.h"
#include "game/script/gcPlannerTask.h"
#include "game/script/gcStateMachine.h"

bool gcGameInit::Run()
{
    // The lambda runs on the first call only; later calls return the stored result, even when that
    // is false.
    static const bool s_ready = [] {
        bool ready = cCoreInit::Run();
        // The entity unit's types, found by id from the first file read on.
        ready = gcEntityInit::Run() && ready;
        // In the order of the framework's sources; each registers its
        // parents first.
        const cType* types[] = {
            gcConstant::Type(),         gcConstantGroup::Type(),  gcEvent::Type(),
            gcExpression::Type(),       gcExternalVariable::Type(), gcExternalVariableGroup::Type(),
            gcFunction::Type(),         gcFunctionGroup::Type(),  gcGameGlobals::Type(),
            gcGame::Type(),             gcConfig::Type(),         gcConfiguration::Type(),
            gcMessageHandler::Type(),   gcPlannerTask::Type(),    gcPlannerTaskGroup::Type(),
            gcStateMachine::Type(),     gcStateMachineGroup::Type(), gcStringTable::Type(),
            gcStringTableGroup::Type(), gcTableTemplate::Type(),  gcTableTemplateGroup::Type(),
            gcTimer::Type(),            gcTimerGroup::Type(),     gcTrigger::Type(),
            gcTriggerGroup::Type(),     gcVariable::Type(),       gcVariableGroup::Type(),
            gcStaticInstance::Type(),   gcStaticInstanceGroup::Type(), gcLightInstance::Type(),
        };
        // Each Type() has already run, in the listed order, while the array was filled; this loop
        // only turns a null type into a failure.
        for (const cType* type : types)
            ready = ready && type;
        // The game's message kinds, before the first message can arrive.
        ready = gcNetMessageTable::RegisterAll() && ready;
        return ready;
    }();
    return s_ready;
}

// The framework's statics, in this order; they are destroyed in the reverse.
OSMutex gcEvent::s_eventReadsLock;
cStaticMemPool gcGame::s_gamePool("Game", 0, 0);
cTimeValue gcConfig::s_updateTimeScaled;
gcSystemUI gcSystemUI::s_instance;

// Defined last, so the statics above are already built when start-up is triggered from here.
[[maybe_unused]] static const bool s_gameInitialized = gcGameInit::Run();
