// The contacts of an activated simulated controller over the controller's
// life: external control and deactivation drop them, and a contact that had
// begun sends its end event first.
#include "engine/controller/eSimulatedContact.h"
#include "engine/controller/eSimulatedController.h"
#include "engine/controller/eSimulatedState.h"
#include "engine/physics/eRigidBodyState.h"
#include "tests/engine/controller/SimulatedModelFixture.h"

#include <gtest/gtest.h>

namespace eSimulatedControllerContactLifeTest
{
using B = eRigidBodyState;
using E = eContactEvent;

class SimulatedContactLife : public SimulatedModelFixture
{
protected:
    // A sliding contact of the controller's body 0 against a geom that
    // stands for the floor, reported and analysed for some steps.
    static void Slide(eSimulatedController& c, int steps)
    {
        B& body = *c.GetState(0)->m_pRigidBody;
        body.m_linearVelocity = mVec3(1, 0, 0);
        static char floor;
        const eSimulatedController::ContactReport report{
            mVec3::Zero(), mVec3(0, 0, -1), 0.0f, 0.0f, 1.0f, reinterpret_cast<const eGeom*>(&floor), {}, {},
            nullptr,       nullptr,         &body, nullptr, nullptr, 0, false, 0};
        for (int s = 0; s < steps; ++s)
        {
            c.AddContact(report);
            c.AnalyzeReportedContacts(1.0f / 60.0f);
        }
    }
    int CountEvents(int type) const
    {
        int n = 0;
        for (int i = 0; i < ePhysics::Get()->GetNumContactEvents(); ++i)
            n += ePhysics::Get()->GetContactEvent(i).m_type == type ? 1 : 0;
        return n;
    }
};

// The config's event flag marks the bodies as reporting their continuous
// contacts; external control, either way, and deactivation empty the ring,
// ending what had begun.
TEST_F(SimulatedContactLife, ExternalControlAndDeactivationEndTheContacts)
{
    ASSERT_TRUE(started);
    AddBox("box", 0);
    AddConfig("box", eSimulatedControllerConfig::kFlagContactEvents);
    eDynamicModel& model = NewModel();
    eSimulatedController* c = Start(model);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->GetState(0)->m_pRigidBody->GetFlags() & B::kFlagReportContinuous);

    for (bool external : {true, false})
    {
        Slide(*c, 5);
        ASSERT_EQ(c->GetNumContacts(), 1);
        ASSERT_EQ(CountEvents(E::kTypeStarted), 1);
        ePhysics::Get()->ClearContactEvents();
        c->OnExternallyControlled(external);
        EXPECT_EQ(c->GetNumContacts(), 0) << external;
        EXPECT_EQ(CountEvents(E::kTypeEnded), 1) << external;
        ePhysics::Get()->ClearContactEvents();
    }

    Slide(*c, 2);
    ASSERT_EQ(c->GetNumContacts(), 1);
    c->Deactivate();
    EXPECT_EQ(c->GetNumContacts(), 0);
    EXPECT_EQ(ePhysics::Get()->GetNumContactEvents(), 0) << "nothing had begun";
}
} // namespace eSimulatedControllerContactLifeTest
