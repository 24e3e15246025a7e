#pragma once
// Test doubles for entities: primary and partial controller templates with
// their controllers, a sub-geometry config whose controller kind is a test
// class, and a model template that makes models. Their stored forms (class
// block version 1 each):
//   controller template (kTestControllerTemplateId): the controller id as an
//       enumeration value
//   partial templates (kTestPartialTemplateId, kTestOtherPartialTemplateId):
//       the controller name as an enumeration value
//   sub-geometry config (kTestControlledGeomConfigId): the generic config's
//       block alone
// The controllers log their selection hooks and count their resets.
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/effects/eParticleSystemTemplate.h"
#include "engine/geom/eDynamicGeomTemplate.h"
#include "game/entity/gcEntityController.h"
#include "game/entity/gcEntityGeomConfig.h"
#include "game/entity/gcPartialEntityController.h"
#include "game/entity/gcSubGeomController.h"

#include <utility>
#include <vector>

constexpr unsigned kTestControllerTemplateId = 0x7E720001;
constexpr unsigned kTestControllerId = 0x7E720002;
constexpr unsigned kTestPartialTemplateId = 0x7E720003;
constexpr unsigned kTestPartialId = 0x7E720004;
constexpr unsigned kTestOtherPartialTemplateId = 0x7E720005;
constexpr unsigned kTestOtherPartialId = 0x7E720006;
constexpr unsigned kTestControlledGeomConfigId = 0x7E720007;
constexpr unsigned kTestSubGeomControllerId = 0x7E720008;
constexpr unsigned kTestEntityModelTemplateId = 0x7E720009;
constexpr unsigned kTestEntityModelId = 0x7E72000A;

class TestEntityController : public gcEntityController
{
    C_REFLECTED_CLASS(TestEntityController, gcEntityController)
public:
    explicit TestEntityController(cBase* owner = nullptr) : gcEntityController(owner) {}
    void Reset(cMemPool*, bool) override { ++resets; }
    void OnSelected() override { s_hooks.emplace_back(this, 'S'); }
    void OnDeselected() override { s_hooks.emplace_back(this, 'D'); }
    // The frame's movement: logged as 'M' and 'P' with their steps; a
    // controller may claim a physics controller of its model.
    void Move(cTimeValue step) override
    {
        s_hooks.emplace_back(this, 'M');
        s_steps.push_back(step);
        if (onMove)
            onMove();
    }
    void PostPhysicsMove(cTimeValue step) override
    {
        s_hooks.emplace_back(this, 'P');
        s_steps.push_back(step);
        if (onPostPhysics)
            onPostPhysics();
    }
    void HandleSetVelocity() override { ++s_velocityCalls; }
    void InstallPhysics(bool on) { m_physicsFlags = on ? kPhysicsInstalled : 0; }
    int resets = 0;
    void (*onMove)() = nullptr;
    void (*onPostPhysics)() = nullptr;
    static inline std::vector<int> s_steps;
    // Velocities this kind of controller was told.
    static inline int s_velocityCalls = 0;
    // (controller, 'S' selected or 'D' deselected) in call order.
    static std::vector<std::pair<const TestEntityController*, char>> s_hooks;
};

class TestEntityControllerTemplate : public gcEntityControllerTemplate
{
    C_REFLECTED_CLASS(TestEntityControllerTemplate, gcEntityControllerTemplate)
public:
    explicit TestEntityControllerTemplate(cBase* owner = nullptr) : gcEntityControllerTemplate(owner) {}
    bool Read(cFile& file, cMemPool* pool) override;
    const cType* GetInstanceType() const override { return TestEntityController::Type(); }
};

class TestPartialController : public gcPartialEntityController
{
    C_REFLECTED_CLASS(TestPartialController, gcPartialEntityController)
public:
    explicit TestPartialController(cBase* owner = nullptr) : gcPartialEntityController(owner) {}
    void Reset(cMemPool* pool, bool deep) override
    {
        ++resets;
        gcPartialEntityController::Reset(pool, deep);
    }
    // Logged as 'A' (activated) or 'D' (deactivated) with the time and
    // whether the controller counted as active when the hook ran.
    struct Hook
    {
        char kind;
        int time;
        bool active;
    };
    void OnActivated(cTimeValue time) override { hooks.push_back({'A', time, IsActive()}); }
    void OnDeactivated(cTimeValue time) override { hooks.push_back({'D', time, IsActive()}); }
    int resets = 0;
    std::vector<Hook> hooks;
};

// Another kind, for walks that ask for a type.
class TestOtherPartialController : public TestPartialController
{
    C_REFLECTED_CLASS(TestOtherPartialController, TestPartialController)
public:
    explicit TestOtherPartialController(cBase* owner = nullptr) : TestPartialController(owner) {}
};

class TestPartialTemplate : public gcPartialEntityControllerTemplate
{
    C_REFLECTED_CLASS(TestPartialTemplate, gcPartialEntityControllerTemplate)
public:
    explicit TestPartialTemplate(cBase* owner = nullptr) : gcPartialEntityControllerTemplate(owner) {}
    bool Read(cFile& file, cMemPool* pool) override;
    const cType* GetInstanceType() const override { return TestPartialController::Type(); }
};

class TestOtherPartialTemplate : public TestPartialTemplate
{
    C_REFLECTED_CLASS(TestOtherPartialTemplate, TestPartialTemplate)
public:
    explicit TestOtherPartialTemplate(cBase* owner = nullptr) : TestPartialTemplate(owner) {}
    const cType* GetInstanceType() const override { return TestOtherPartialController::Type(); }
};

class TestSubGeomController : public gcSubGeomController
{
    C_REFLECTED_CLASS(TestSubGeomController, gcSubGeomController)
public:
    explicit TestSubGeomController(cBase* owner = nullptr) : gcSubGeomController(owner) {}
    void Reset(cMemPool*, bool) override { ++resets; }
    int resets = 0;
};

class TestControlledGeomConfig : public gcEntityGeomConfig
{
    C_REFLECTED_CLASS(TestControlledGeomConfig, gcEntityGeomConfig)
public:
    explicit TestControlledGeomConfig(cBase* owner = nullptr) : gcEntityGeomConfig(owner) {}
    const cType* GetControllerType() const override { return TestSubGeomController::Type(); }
};

// A model made by a factory (entity sub-geometries come from templates).
class TestEntityModel : public eDynamicModel
{
    C_REFLECTED_CLASS(TestEntityModel, eDynamicModel)
public:
    explicit TestEntityModel(cBase* owner = nullptr) : eDynamicModel(owner) {}
};

class TestEntityModelTemplate : public eDynamicModelTemplate
{
    C_REFLECTED_CLASS(TestEntityModelTemplate, eDynamicModelTemplate)
public:
    explicit TestEntityModelTemplate(cBase* owner = nullptr) : eDynamicModelTemplate(owner) {}
    const cType* GetInstanceType() const override { return TestEntityModel::Type(); }
};

// Geom templates that make particle systems (a particle system template
// with its default settings, so the systems take their owner's controls)
// and trails, for entities that hang one.
constexpr unsigned kTestParticleTemplateId = 0x7E7E0001;
constexpr unsigned kTestTrailTemplateId = 0x7E7E0003;
class TestParticleTemplate : public eParticleSystemTemplate
{
    C_REFLECTED_CLASS(TestParticleTemplate, eParticleSystemTemplate)
public:
    explicit TestParticleTemplate(cBase* owner = nullptr) : eParticleSystemTemplate(owner) {}
    const cType* GetInstanceType() const override;
};
class TestTrailTemplate : public eDynamicGeomTemplate
{
    C_REFLECTED_CLASS(TestTrailTemplate, eDynamicGeomTemplate)
public:
    explicit TestTrailTemplate(cBase* owner = nullptr) : eDynamicGeomTemplate(owner) {}
    const cType* GetInstanceType() const override;
};
