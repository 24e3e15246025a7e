// Any bytes as the stored block of a primary controller kind of the game:
// the first byte picks the reader (0 simple controller template, 1 simple
// controller, 2 biped controller template, 3 biped controller, 4 rigid-body
// controller template, 5 rigid-body controller, 6 projectile controller
// template, 7 projectile controller, 8 ground vehicle controller template,
// 9 ground vehicle controller, 10 air vehicle controller template, 11 air
// vehicle controller), the rest is the file. A template read
// (or not) is copied and then makes its controller, which reads the rest of
// the file; each object read is copied and everything is destroyed. Each
// input has a pool of its own.
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "fuzz/support/FuzzDisc.h"
#include "game/entity/gcAirVehicleController.h"
#include "game/entity/gcBipedController.h"
#include "game/entity/gcGroundVehicleController.h"
#include "game/entity/gcProjectileController.h"
#include "game/entity/gcRigidBodyController.h"
#include "game/entity/gcSimpleController.h"

#include <cstdint>
#include <iterator>

namespace
{
void ReadCopyAndDelete(cBase* object, cFile& file, cMemPool* pool)
{
    object->Read(file, pool);
    delete object->Copy(pool, nullptr);
}

void Read(uint8_t selector, cFile& file)
{
    const cType* kinds[] = {
        gcSimpleControllerTemplate::Type(),
        gcSimpleController::Type(),
        gcBipedControllerTemplate::Type(),
        gcBipedController::Type(),
        gcRigidBodyControllerTemplate::Type(),
        gcRigidBodyController::Type(),
        gcProjectileControllerTemplate::Type(),
        gcProjectileController::Type(),
        gcGroundVehicleControllerTemplate::Type(),
        gcGroundVehicleController::Type(),
        gcAirVehicleControllerTemplate::Type(),
        gcAirVehicleController::Type(),
    };
    cDynamicMemPool pool("fuzz game controllers", 256 * 1024, 0);
    cBase* object = kinds[selector % std::size(kinds)]->New(&pool, nullptr);
    if (!object)
        return;
    ReadCopyAndDelete(object, file, &pool);
    if (object->IsA(gcEntityControllerTemplate::Type()))
    {
        const cType* instanceType = static_cast<const gcEntityControllerTemplate*>(object)->GetInstanceType();
        cBase* instance = instanceType ? instanceType->New(&pool, nullptr) : nullptr;
        if (instance && instance->IsA(gcEntityController::Type()))
        {
            static_cast<gcEntityController*>(instance)->SetTemplate(static_cast<gcEntityControllerTemplate*>(object));
            ReadCopyAndDelete(instance, file, &pool);
        }
        delete instance;
    }
    delete object;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSelectorAndFile(data, size, Read);
    return 0;
}
