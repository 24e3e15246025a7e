#pragma once
// A dynamic model with two named unit-box colliders ("body" at the origin,
// "arm" above it) and a heap for controllers and templates.
#include "core/cName.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/collision/eBoxShape.h"
#include "engine/controller/eKeyframedControllerConfig.h"
#include "engine/controller/eKeyframedControllerTemplate.h"
#include "engine/physics/eRigidBodyState.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/support/TestHeap.h"

class ControllerFixture : public ObjectFileFixture
{
protected:
    ControllerFixture()
    {
        const char* names[] = {"body", "arm"};
        for (int i = 0; i < 2; ++i)
        {
            shapes[i].m_halfExtents = mVec3(0.5f, 0.5f, 0.5f);
            shapes[i].m_name.SetText(names[i]);
            bodies[i].SetShape(&shapes[i]);
            bodies[i].m_pModel = &model;
        }
        bodies[1].m_frame.position = mVec3(0.0f, 0.0f, 2.0f);
        model.SetColliderStates(bodies, 2);
    }
    ~ControllerFixture() override
    {
        for (eKeyframedControllerTemplate* t : made)
            delete t;
    }

    // A keyframed template in the heap whose configs name the colliders.
    eKeyframedControllerTemplate* Template(std::initializer_list<const char*> colliders)
    {
        auto* t = cPoolNew<eKeyframedControllerTemplate>(&heap.pool, nullptr);
        for (const char* name : colliders)
        {
            auto* config = cPoolNew<eKeyframedControllerConfig>(&heap.pool, t);
            config->m_name.SetText(name);
            t->m_configs.InsertAt(t->m_configs.GetSize(), config);
        }
        made.push_back(t);
        return t;
    }

    TestHeap heap{1u << 18};
    eBoxShape shapes[2];
    eRigidBodyState bodies[2];
    eDynamicModel model;
    std::vector<eKeyframedControllerTemplate*> made;
};
