#pragma once
// Test doubles of scene objects for the level tests: a geom that draws
// nothing (its cull only records the cull id), answers occluder boxes from a
// table and records the world calls it gets; and a geom template that makes
// such geoms.
#include "engine/geom/eGeom.h"
#include "engine/geom/eGeomTemplate.h"
#include "math/mBox.h"

#include <vector>

class TestGeom : public eGeom
{
public:
    explicit TestGeom(cBase* owner = nullptr) : eGeom(owner) {}
    // Records the cull id, as every geom kind does.
    void Cull(eDrawContext&, const eCamera&, unsigned cullId, const eViewport&, const mFrustum&, unsigned,
              unsigned) const override
    {
        m_drawState.m_nLastCullId = cullId;
    }
    void GetOccluderVolume(int index, mBox* box) const override
    {
        if (index >= 0 && index < static_cast<int>(occluders.size()))
            *box = occluders[static_cast<size_t>(index)];
        else
            box->SetEmpty();
    }
    void OnAddedToWorld() override { ++addedToWorld; }
    void OnRemovedFromWorld() override { ++removedFromWorld; }
    void OnAddedToRoom(bool wasGlobal) override { roomAdds.push_back(wasGlobal); }
    void Reset(cMemPool*, bool) override { ++resets; }
    // Places the geom as a drawable sphere with its draw state filled, as
    // a copy to the draw state would leave it.
    void Place(const mVec3& centre, float radius)
    {
        SetVisVolume(mVec3::Zero(), radius);
        mOCS frame = mOCS::Identity();
        frame.position = centre;
        SetLocalToWorld(frame);
        SetGeomFlagsOnOff(kFlagActive, 0);
        m_drawState.m_localToWorld = frame;
        m_drawState.m_worldVisVolume = mSphere(centre, radius);
        m_drawState.m_nGeomFlags = m_nGeomFlags;
    }

    std::vector<mBox> occluders;
    int addedToWorld = 0;
    int removedFromWorld = 0;
    int resets = 0;
    std::vector<bool> roomAdds;
};

constexpr unsigned kTestGeomTemplateId = 0x7E6E0001;
constexpr unsigned kTestRoomGeomId = 0x7E6E0002;

// A geom registered with a factory, so templates and stored rooms can make it.
class TestRoomGeom : public TestGeom
{
    C_REFLECTED_CLASS(TestRoomGeom, eGeom)
public:
    explicit TestRoomGeom(cBase* owner = nullptr) : TestGeom(owner) {}
    void AssignCopy(const cBase* source) override { eGeom::AssignCopy(source); }
};

class TestGeomTemplate : public eGeomTemplate
{
    C_REFLECTED_CLASS(TestGeomTemplate, eGeomTemplate)
public:
    explicit TestGeomTemplate(cBase* owner = nullptr) : eGeomTemplate(owner) {}
    const cType* GetInstanceType() const override { return TestRoomGeom::Type(); }
};
