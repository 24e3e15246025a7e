#pragma once
// 1.0 when a camera reference finds a camera, else 0.0.
//
// Stored form: a block of version 1 holding the camera reference's blocks.
#include "game/ref/gcDesiredCamera.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

class gcValCameraIsValid : public gcValue
{
    C_REFLECTED_CLASS(gcValCameraIsValid, gcValue)
    GC_NODE_FRAME(gcValCameraIsValid)
public:
    explicit gcValCameraIsValid(cBase* owner = nullptr) : gcValue(owner), m_camera(this) {}

    float Evaluate() const override;

    gcDesiredCamera& GetCamera() { return m_camera; }

private:
    gcDesiredCamera m_camera;
};
