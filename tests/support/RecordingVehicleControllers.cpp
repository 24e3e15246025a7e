/*
 * Registers the recording templates and the controllers they name, and scripts a ground vehicle's
 * supports. A template's GetInstanceType leads to ModelControllerType, which registers a type with
 * Make as its factory, so a controller is allocated from the pool handed to Make.
 */
#include "tests/support/RecordingVehicleControllers.h"

namespace
{
constexpr unsigned kGroundVehicleId = 0x7E720011;
constexpr unsigned kAirVehicleId = 0x7E720012;
constexpr unsigned kGroundTemplateId = 0x7E720013;
constexpr unsigned kAirTemplateId = 0x7E720014;
} // namespace

C_REFLECTED_TYPE(RecordingGroundVehicleTemplate, "Recording Ground Vehicle Template", kGroundTemplateId,
                 &RecordingGroundVehicleTemplate::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(RecordingAirVehicleTemplate, "Recording Air Vehicle Template", kAirTemplateId,
                 &RecordingAirVehicleTemplate::New, nullptr, nullptr, 0)

cBase* RecordingGroundVehicle::Make(cMemPool* pool, cBase* owner)
{
    return cPoolNew<RecordingGroundVehicle>(pool, owner);
}

const cType* RecordingGroundVehicle::ModelControllerType()
{
    // A function-local static, so the type is registered at the first call and later calls return
    // the same pointer.
    static const cType* type =
        cType::InitializeType("RecordingGroundVehicle", "Recording Ground Vehicle", kGroundVehicleId,
                              eGroundVehicleController::Type(), &RecordingGroundVehicle::Make, nullptr, nullptr, 0);
    return type;
}

cBase* RecordingAirVehicle::Make(cMemPool* pool, cBase* owner)
{
    return cPoolNew<RecordingAirVehicle>(pool, owner);
}

const cType* RecordingAirVehicle::ModelControllerType()
{
    static const cType* type =
        cType::InitializeType("RecordingAirVehicle", "Recording Air Vehicle", kAirVehicleId,
                              eAirVehicleController::Type(), &RecordingAirVehicle::Make, nullptr, nullptr, 0);
    return type;
}

void RecordingGroundVehicle::SetSupports(const std::vector<SupportScript>& supports)
{
    // Without a support list nothing changes, the powered count and steerable summary included.
    if (!m_pSupports)
        return;
    // Emptied before it is sized again, so the list is rebuilt from nothing rather than resized
    // around earlier supports.
    m_pSupports->SetSize(0);
    m_pSupports->SetSize(static_cast<int>(supports.size()));
    m_numPowered = 0;
    m_anySteerable = false;
    for (size_t i = 0; i < supports.size(); ++i)
    {
        eGroundVehicleSupport* support = eGroundVehicleSupport::Create();
        m_pSupports->Set(static_cast<int>(i), support);
        // The script feeds only these two summaries: a powered, a steerable and a powered
        // steerable entry give a count of 2 and true.
        m_numPowered += supports[i].powered ? 1 : 0;
        m_anySteerable = m_anySteerable || supports[i].steerable;
    }
}
