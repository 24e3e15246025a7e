// The demo's frames as a person sees them: a light brightens what lies
// inside its reach, falling off towards its radius, and adds nothing outside
// it nor to what stands between it and the camera; the rooms show their
// tiles; and no frame of the demo is washed out.
//
// What a light adds is read as the difference between two captures of the
// same scene, one with the light on and one with it off.
#include "game/camera/gcStreamedCinematic.h"
#include "game/entity/gcEntityGroup.h"
#include "game/runtime/gcRegion.h"
#include "game/runtime/gcStaticInstance.h"
#include "game/ui/gcUITemplate.h"
#include "engine/geom/eMeshInstanceDataManager.h"
#include "tests/support/PngPicture.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoDialog.h"
#include "tools/demodisc/DemoDisc.h"
#include "tools/demodisc/DemoOpening.h"
#include "tools/objectfile/ObjectFileWriter.h"
#include "tools/objectfile/RegionFiles.h"
#include "tools/objectfile/SceneFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace DemoLightingTestNs
{
namespace
{
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Where a point (x, d, z) shows for the camera at its start pose: at the
// origin looking along +y, a vertical field of view of 60 degrees on a 4:3
// screen.
struct Spot
{
    int x, y;
};
Spot Project(float x, float d, float z)
{
    const float t = 1.0f / std::tan(30.0f * 3.14159265f / 180.0f);
    const float s = t * 0.75f;
    return {static_cast<int>(320.0f * (1.0f + s * x / d)), static_cast<int>(240.0f * (1.0f - t * z / d))};
}

// A captured frame, 640 x 480 RGB.
struct Frame
{
    std::string name;
    std::vector<uint8_t> rgb;

    const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 3]; }
    // Luminance (BT.601 weights).
    double Luma(int x, int y) const
    {
        const uint8_t* p = At(x, y);
        return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    }
    // Anything but the black of start-up and shut-down.
    bool ShowsSomething() const
    {
        return std::any_of(rgb.begin(), rgb.end(), [](uint8_t c) { return c > 16; });
    }
};

// The frames of a capture folder in order, each checked to be 640 x 480.
std::vector<Frame> ReadFrames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    std::vector<Frame> frames;
    for (const std::string& name : names)
    {
        uint32_t width = 0, height = 0;
        Frame frame{name, ReadPngRgb(name, &width, &height)};
        EXPECT_EQ(width, uint32_t(kWidth)) << name;
        EXPECT_EQ(height, uint32_t(kHeight)) << name;
        if (width == uint32_t(kWidth) && height == uint32_t(kHeight))
            frames.push_back(std::move(frame));
    }
    return frames;
}

class DemoLitFrames : public testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = MakeTempFolder("lighting");
        ASSERT_FALSE(m_folder.empty());
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // The demo disc in a folder of its own, without the health-and-safety
    // pages (start-up does not hold on them).
    std::string Disc(const std::string& name) const
    {
        const std::string disc = m_folder + "/" + name;
        std::string error;
        EXPECT_TRUE(WriteDemoDisc(disc, &error)) << error;
        std::filesystem::remove_all(disc + "/Warning");
        return disc;
    }

    // The demo disc made a scene of one light, on or off: the first region
    // holds only the statics given (no walls, figure, boxes or walker) and
    // the one light, the second region no light, and without the opening's
    // cinematic the camera stays at its start pose.
    std::string Scene(const std::string& name, const DemoLight& light, const std::vector<DemoPlacement>& statics,
                      bool on) const
    {
        const std::string disc = Disc(name);
        std::filesystem::remove(disc + "/" + DiscPath(gcStreamedCinematic::Type(), kDemoOpeningCinematic));
        // The list dialog, which would cover the middle of the view, opens
        // empty: its template on this disc holds no widget.
        UIFiles::Dialog empty;
        empty.flags = 0;
        WriteHostFile(disc + "/" + DiscPath(gcUITemplate::Type(), kDemoListDialog),
                      UIFiles::DialogFile(kDemoListDialog, empty));
        RegionFiles::Region region = DemoRegion(0);
        std::vector<RegionFiles::StoredGroup> kept;
        for (RegionFiles::StoredGroup& group : region.base.groups)
        {
            if (group.typeId == gcEntityGroup::Type()->GetTypeId())
                continue;
            if (group.typeId == gcStaticInstanceGroup::Type()->GetTypeId())
            {
                group.objects.clear();
                for (const DemoPlacement& placement : statics)
                    group.objects.push_back(DemoStaticInstance(placement));
            }
            kept.push_back(group);
        }
        region.base.groups = kept;
        WriteHostFile(disc + "/" + DiscPath(gcRegion::Type(), kDemoRegions[0]),
                      RegionFiles::RegionFile(kDemoRegions[0], region));
        for (int i = 0; i < 2; ++i)
        {
            const std::vector<DemoLight> placed = i == 0 ? std::vector<DemoLight>{light} : std::vector<DemoLight>{};
            const SceneFiles::Lighting lighting = DemoLighting(i, placed, on);
            WriteHostFile(disc + "/" + DiscPath(eMeshInstanceDataManager::Type(), kDemoLighting[i]),
                          ObjectFile(kDemoLighting[i].m_high, kDemoLighting[i].m_low,
                                     eMeshInstanceDataManager::Type()->GetTypeId(),
                                     [&](ObjectFileWriter& w) { SceneFiles::LightingBlock(w, lighting); }));
        }
        return disc;
    }

    // A run of a few map frames on the disc, every frame captured: the last
    // frame that shows the map.
    Frame LastFrame(const std::string& disc) const
    {
        const std::string frames = disc + "-frames";
        const ProgramRun run = RunProgram("game", {"--retrace", "manual", "--disc", disc, "--flash", disc + "-flash",
                                                   "--frames", "3", "--capture", frames});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        std::vector<Frame> shown = ReadFrames(frames);
        while (!shown.empty() && !shown.back().ShowsSomething())
            shown.pop_back();
        EXPECT_FALSE(shown.empty()) << "no frame shows the map";
        return shown.empty() ? Frame{"", std::vector<uint8_t>(size_t(kWidth) * kHeight * 3)} : shown.back();
    }

    std::string m_folder;
};

// Over the demo as a user first runs it, every tenth frame: no frame that
// shows the map is bleached (the mean luminance stays at 235 or below, and
// at most 15 % of the pixels are white or nearly so in all three channels).
// The sanitizer build looks at the opening's first frames only.
TEST_F(DemoLitFrames, NoFrameOfTheDemoIsWashedOut)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const int frames = 120;
#else
    const int frames = 900;
#endif
    const std::string disc = Disc("disc");
    const std::string folder = m_folder + "/frames";
    const ProgramRun run = RunProgram("game", {"--retrace", "manual", "--disc", disc, "--flash", m_folder + "/flash",
                                               "--frames", std::to_string(frames), "--capture", folder,
                                               "--capture-every", "10"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    int looked = 0;
    for (const Frame& frame : ReadFrames(folder))
    {
        if (!frame.ShowsSomething())
            continue;
        ++looked;
        double sum = 0;
        int white = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                sum += frame.Luma(x, y);
                const uint8_t* p = frame.At(x, y);
                white += p[0] >= 250 && p[1] >= 250 && p[2] >= 250 ? 1 : 0;
            }
        EXPECT_LE(sum / (kWidth * kHeight), 235.0) << frame.name;
        EXPECT_LE(white, kWidth * kHeight * 15 / 100) << frame.name;
    }
    EXPECT_GE(looked, 3) << "frames that show the map";
}

// An omni light over a bare floor: the second room's light moved to two
// metres past the first room's far end, where its whole reach, the floor
// beyond it and the border of its screen rectangle are in view of the
// camera, and where the floor's colour is dark enough that what the light
// adds is not cut at white. Along the floor under the light, across the
// view, what the light adds falls from under the light to its radius and
// is nothing from 1.1 radii on; on the way out it never jumps by more than
// 8 levels, where the light's screen rectangle ends in particular.
TEST_F(DemoLitFrames, ALightFallsOffAlongTheFloorToItsRadiusAndAddsNothingBeyond)
{
    DemoLight light = DemoLights(0)[1];
    light.position[1] = kDemoRoomMax[1] + 2.0f;
    const Frame on = LastFrame(Scene("on", light, {}, true));
    const Frame off = LastFrame(Scene("off", light, {}, false));
    ASSERT_FALSE(HasFailure());

    // The floor under the light, seen along one row of the screen: a point
    // x to the side lies sqrt(x^2 + h^2) from the light.
    const float floor = kDemoRoomMin[2];
    const float h = light.position[2] - floor;
    const float r = kDemoLightRadius;
    const auto added = [&](int x, int y) { return on.Luma(x, y) - off.Luma(x, y); };
    const Spot under = Project(light.position[0], light.position[1], floor);
    const Spot atRadius = Project(light.position[0] + std::sqrt(r * r - h * h), light.position[1], floor);
    const Spot beyond = Project(light.position[0] + std::sqrt(1.21f * r * r - h * h), light.position[1], floor);
    // The light's screen rectangle bounds its reach's cube; its right border
    // on the row is where the cube's near corners show.
    const Spot border = Project(light.position[0] + r, light.position[1] - r, floor);
    ASSERT_LT(beyond.x, kWidth - 20) << "the floor beyond 1.1 radii is in view";
    ASSERT_GT(border.x, atRadius.x) << "the rectangle's border lies outside the radius";
    ASSERT_LT(border.x, kWidth - 20) << "the row crosses the rectangle's border";
    const int y = under.y;
    EXPECT_GE(added(under.x, y), 16.0) << "under the light, at " << under.x << ", " << y;
    // The captured frame is the copy out of the frame buffer, filtered
    // between neighbouring lines and rounded: at the tiles' joints what the
    // light adds reads up to a level and a half either way. Nowhere does the
    // light add more than 3 levels above the least it added nearer to the
    // middle: less than half a step of its falloff (a step is an eighth of
    // what it adds under the light).
    constexpr double kRounding = 3.0;
    EXPECT_LT(kRounding, added(under.x, y) / 16.0) << "the tolerance is below half a step of the falloff";
    double least = added(under.x, y);
    for (int x = under.x + 1; x <= atRadius.x; ++x)
    {
        EXPECT_LE(added(x, y), least + kRounding) << "at " << x << " of row " << y << ", nearer the middle " << least;
        least = std::min(least, added(x, y));
    }
    EXPECT_GT(added(under.x, y), added(atRadius.x - 4, y)) << "it falls off towards the radius";
    for (int x = beyond.x; x < kWidth; ++x)
        EXPECT_EQ(added(x, y), 0.0) << "at " << x << " of row " << y;
    for (int x = atRadius.x; x + 1 < kWidth; ++x)
        EXPECT_LE(std::fabs(added(x + 1, y) - added(x, y)), 8.0) << "from " << x << " to " << x + 1 << " of row " << y;
}

// The second room's light seen from the first room, with a box standing in
// the first room to the left: the box's near face lies where the light's
// reach shows on the screen, but in front of its reach, and the light adds
// nothing to it; it does light the floor under it. The face shows the
// tiles: along one row, at the same lighting, a joint and a tile differ.
TEST_F(DemoLitFrames, AWallInFrontOfALightIsNotLitAndShowsItsTiles)
{
    const DemoLight light = DemoLights(0)[1];
    DemoPlacement box = DemoPlacements(0)[0];
    ASSERT_EQ(box.mesh, kDemoBox);
    box.position = {-1.0f, 5.0f, kDemoRoomMin[2] + 1.0f};
    const Frame on = LastFrame(Scene("on", light, {box}, true));
    const Frame off = LastFrame(Scene("off", light, {box}, false));
    ASSERT_FALSE(HasFailure());

    // The box is 2 m across: its near face at y 4, from x -2 to 0 and from
    // the floor up 2 m; the light's reach starts beyond y 12. Where the face
    // and the middle of the reach's screen disc overlap, nothing changes.
    const float face = box.position[1] - 1.0f;
    ASSERT_LT(face + 2.0f, light.position[1] - kDemoLightRadius * 1.05f);
    const float inner = kDemoLightRadius * 0.7f;
    const Spot faceCorner = Project(box.position[0] + 0.9f, face, box.position[2] + 0.9f);
    const Spot reachCorner = Project(light.position[0] - inner, light.position[1], light.position[2] - inner);
    const Spot middle = Project(light.position[0], light.position[1], light.position[2]);
    int looked = 0;
    for (int y = std::max(faceCorner.y, middle.y); y <= reachCorner.y; ++y)
        for (int x = reachCorner.x; x <= faceCorner.x; ++x, ++looked)
            EXPECT_TRUE(std::equal(on.At(x, y), on.At(x, y) + 3, off.At(x, y))) << "the face at " << x << ", " << y;
    EXPECT_GT(looked, 1000);
    const Spot lit = Project(light.position[0] + 0.5f, light.position[1], kDemoRoomMin[2]);
    EXPECT_GT(on.Luma(lit.x, lit.y), off.Luma(lit.x, lit.y) + 16.0) << "the floor under the light";

    // One repeat of the tiles a metre, two tiles a repeat between joints a
    // sixteenth of a repeat wide: x -0.97 lies in a joint, x -0.75 in the
    // middle of a tile.
    const float z = box.position[2];
    const Spot joint = Project(-0.97f, face, z);
    const Spot tile = Project(-0.75f, face, z);
    ASSERT_EQ(joint.y, tile.y);
    EXPECT_GT(off.Luma(tile.x, tile.y), off.Luma(joint.x, joint.y) + 16.0)
        << "a tile at " << tile.x << " and a joint at " << joint.x << " of row " << tile.y;
}
} // namespace

} // namespace DemoLightingTestNs
