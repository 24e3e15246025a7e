#pragma once
// The look of an area: ambient colours, the sun, fog and a sky. The game
// camera hands its values to the camera.
#include "core/cObject.h"

#include <cstdint>

class eEnvironment : public cObject
{
    C_REFLECTED_CLASS(eEnvironment, cObject)
public:
    // Which sun lights a view: none, or 1-3, one of the renderer
    // configuration's three sun lights.
    enum eSunType : int32_t
    {
        kSunNone = 0,
    };

    explicit eEnvironment(cBase* owner = nullptr) : cObject(owner) {}
    ~eEnvironment() override;

    void AssignCopy(const cBase* source) override;
};
