/*
 * Makes support records in pool memory, constructing one only when the allocation gave any.
 */
#include "engine/controller/eGroundVehicleSupport.h"

#include "engine/physics/ePhysics.h"

#include <new>

eGroundVehicleSupport* eGroundVehicleSupport::Create()
{
    void* memory = ePhysics::eAllocator::Malloc(sizeof(eGroundVehicleSupport), 16);
    return memory ? new (memory) eGroundVehicleSupport() : nullptr;
}
