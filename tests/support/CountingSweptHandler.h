#pragma once
// A sphere handler that counts its bin visits: with one piece of geometry in
// the bins, one per pass of a run.
#include "engine/physics/eSweptSphereCollisionHandler.h"

class CountingSweptHandler : public eSweptSphereCollisionHandler
{
public:
    using eSweptSphereCollisionHandler::eSweptSphereCollisionHandler;
    void ProcessCollision(const eCollisionInfo& info) override
    {
        ++visits;
        eSweptSphereCollisionHandler::ProcessCollision(info);
    }
    int visits = 0;
};
