// Any bytes as stored script actions: the first byte picks what the rest
// holds, inside one enclosing block: 0 a nested action list, 1 one
// polymorphic action. Whatever it holds, the read answers without reading or
// writing out of bounds; what it read is copied into a second pool, walked
// and destroyed, and both pools must then hold exactly what they held
// before. The nodes are the described classes of the runtime and the test
// nodes of tests/support/TestNodeFrame.h.
//
// A tree that holds at most one loop is also run in a pushed frame before it
// is copied (one loop is bounded by its pass limit; nested loops multiply).
// Trees holding a console operation, a system dialog, a user operation, an
// input or mouse operation, a viewport or player action, a camera-mode
// action, or a camera, environment or physics operation are not run: they
// change process-wide settings (video mode, language, quitting, the
// system-UI request, the user service, the input services, the viewports
// and their cameras, the player slots, the environment-map cache, the
// physics world) that one input must not leave to the next.
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "core/cReadBlock.h"
#include "fuzz/support/FuzzDisc.h"
#include "game/action/gcDoCameraMode.h"
#include "game/action/gcDoCameraOp.h"
#include "game/action/gcDoConsoleOp.h"
#include "game/action/gcDoEntityFindAttached.h"
#include "game/action/gcDoEntityForEach.h"
#include "game/action/gcDoEnvironmentOp.h"
#include "game/action/gcDoInputOp.h"
#include "game/action/gcDoMouseOp.h"
#include "game/action/gcDoObjectForEachRelationship.h"
#include "game/action/gcDoPhysicsOp.h"
#include "game/action/gcDoPlayerAssignController.h"
#include "game/action/gcDoPlayerSetEntity.h"
#include "game/action/gcDoPlayerSetViewport.h"
#include "game/action/gcDoSystemUI.h"
#include "game/action/gcDoUIWidgetForEach.h"
#include "game/action/gcDoUserOp.h"
#include "game/action/gcDoViewportSetConfig.h"
#include "game/action/gcDoWhile.h"
#include "game/script/gcEvent.h"
#include "fuzz/support/FuzzNodes.h"
#include "tests/support/TestNodeFrame.h"

#include <cstdint>
#include <cstdlib>

namespace
{
struct Census
{
    int loops = 0;
    bool processWide = false;
};

void CountNode(cBase*, cBase* node, void* user)
{
    auto& census = *static_cast<Census*>(user);
    if (node->IsA(gcDoWhile::Type()) || node->IsA(gcDoObjectForEachRelationship::Type()) ||
        node->IsA(gcDoUIWidgetForEach::Type()) || node->IsA(gcDoEntityForEach::Type()) ||
        node->IsA(gcDoEntityForEachAttached::Type()))
        ++census.loops;
    static const cType* const processWide[] = {
        gcDoConsoleOp::Type(),         gcDoSystemUI::Type(),          gcDoUserOp::Type(),
        gcDoInputOp::Type(),           gcDoMouseOp::Type(),           gcDoViewportSetConfig::Type(),
        gcDoPlayerSetViewport::Type(), gcDoPlayerSetEntity::Type(),   gcDoPlayerAssignController::Type(),
        // The viewports' game cameras, the environment and the physics world.
        gcDoCameraMode::Type(),        gcDoCameraOp::Type(),          gcDoEnvironmentOp::Type(),
        gcDoPhysicsOp::Type(),
    };
    for (const cType* type : processWide)
        if (node->IsA(type))
            census.processWide = true;
}

// Runs what was read in a frame of its own when the tree allows it.
void Run(cTestFrameAction& holder, bool list)
{
    Census census;
    holder.VisitReferences(0x40001, nullptr, &CountNode, &census, 0);
    if (census.loops > 1 || census.processWide)
        return;
    const gcEvent event;
    const gcEventParams params;
    gcEventStackData data;
    {
        gcEvent::gcStack frame(&event, params, data);
        if (list)
            holder.list.Evaluate();
        else if (const gcExpression* node = holder.owned.Get())
            node->Evaluate();
    }
    if (gcEvent::gcStack::s_pCurStackItem || gcEvent::gcStack::GetDepth() != 0)
        std::abort();
    gcEvent::gcStack::s_pLastRetObject = nullptr;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if (!FuzzWriteDiscFile("input.bin", data + 1, size - 1))
        return 0;
    cDynamicMemPool pool("fuzz actions", 2 * 1024 * 1024, 0);
    cDynamicMemPool copies("fuzz action copies", 2 * 1024 * 1024, 0);
    const size_t poolBefore = FuzzHeldBytes(pool);
    const size_t copiesBefore = FuzzHeldBytes(copies);
    {
        cFile file;
        if (!file.Open("input.bin"))
            return 0;
        auto* holder = static_cast<cTestFrameAction*>(cTestFrameAction::New(&pool, nullptr));
        if (!holder)
            return 0;
        {
            cReadBlock block(file, 0, false);
            if (data[0] % 2 == 0)
                holder->list.Read(block);
            else
                holder->owned.ReadElement(block);
            block.Skip();
        }
        file.Close(false);
        Run(*holder, data[0] % 2 == 0);
        cBase* copy = holder->Copy(&copies, nullptr);
        FuzzWalkReferences(holder);
        if (copy)
            FuzzWalkReferences(copy);
        delete holder;
        delete copy;
    }
    // Everything read or copied was freed with its node.
    if (FuzzHeldBytes(pool) != poolBefore || FuzzHeldBytes(copies) != copiesBefore)
        std::abort();
    return 0;
}
