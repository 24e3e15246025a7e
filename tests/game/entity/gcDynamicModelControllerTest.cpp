// The child-model controller: the model's scale and its axis bits, and the
// scale group.
#include "game/entity/gcDynamicModelConfig.h"
#include "game/entity/gcDynamicModelController.h"
#include "tests/game/entity/SubGeomKindFixture.h"
#include "tests/support/RecordingGeom.h"

#include <gtest/gtest.h>

namespace
{
class DynamicModelControllerTest : public SubGeomKindFixture
{
protected:
    gcDynamicModelController* For(eDynamicGeom* geom)
    {
        return ControllerFor<gcDynamicModelController>(nullptr, &m_config, geom);
    }
    static unsigned Axes(const eGeom& geom) { return geom.GetGeomFlags() & eGeom::kFlagScaleAxes; }

    gcDynamicModelConfig m_config;
};

TEST_F(DynamicModelControllerTest, ScaleKeepsAMinimumAndReplacesTheAxisBits)
{
    RecordingGeom model;
    model.SetGeomFlagsOnOff(eGeom::kFlagActive, 0);
    gcDynamicModelController* controller = For(&model);
    const struct
    {
        float scale;
        unsigned axes;
        float expected;
    } rows[] = {
        {0.0f, 0xE0, 0.00001f},
        {-3.0f, 0x20, 0.00001f},
        {2.5f, 0x40, 2.5f},
        {0.5f, 0x80, 0.5f},
        {4.0f, 0x00, 4.0f},
    };
    for (const auto& row : rows)
    {
        controller->SetScale(row.scale, row.axes);
        EXPECT_EQ(model.GetScale(), row.expected) << row.scale;
        EXPECT_EQ(Axes(model), row.axes) << row.scale;
        EXPECT_TRUE(model.IsActive()) << "the other flags stay";
    }
    // Without its model the controller changes nothing.
    gcDynamicModelController* none = For(nullptr);
    none->SetScale(3.0f, 0xE0);
}

TEST_F(DynamicModelControllerTest, TheScaleGroupRoundTrips)
{
    RecordingGeom source;
    gcDynamicModelController* writer = For(&source);
    RecordingGeom target;
    gcDynamicModelController* reader = For(&target);

    writer->SetScale(2.5f, 0x40);
    ASSERT_TRUE(Restore(*reader, Saved(*writer)));
    EXPECT_EQ(target.GetScale(), 2.5f);
    EXPECT_EQ(Axes(target), 0x40u);

    // No axis bit: the clear bit leaves the reader's model as it is.
    writer->SetScale(3.0f, 0);
    ASSERT_TRUE(Restore(*reader, Saved(*writer)));
    EXPECT_EQ(target.GetScale(), 2.5f);
    EXPECT_EQ(Axes(target), 0x40u);

    // Bits of the stream beyond the axis bits do not reach the model's
    // other flags.
    const unsigned before = target.GetGeomFlags();
    const auto forged = FadeThen(*writer, [](cOutStream& out) {
        out.Write(true);
        out.Write(0xFFu, 8, true);
        out.Write(1.5f, gcDynamicModelController::kScaleIntBits, gcDynamicModelController::kScaleFracBits, true);
    });
    ASSERT_TRUE(Restore(*reader, forged));
    EXPECT_EQ(target.GetScale(), 1.5f);
    EXPECT_EQ(target.GetGeomFlags(), (before & ~eGeom::kFlagScaleAxes) | eGeom::kFlagScaleAxes);

    // A stream that ends inside the group changes nothing.
    RecordingGeom untouched;
    gcDynamicModelController* cut = For(&untouched);
    auto bytes = forged;
    bytes.resize(bytes.size() - 2);
    EXPECT_FALSE(Restore(*cut, bytes));
    EXPECT_EQ(untouched.GetScale(), 1.0f);
}
} // namespace
