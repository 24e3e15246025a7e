// The demo disc's objects as seeds of the fuzz targets that read them, each
// in its target's input form, written by the disc's own writers; checks
// that the committed corpus matches them. Run with GAME_UPDATE_CORPUS=1 to
// (re)write them.
#include "game/runtime/gcLoadingScreen.h"
#include "tests/support/FuzzCorpus.h"
#include "tools/demodisc/DemoDisc.h"
#include "tools/demodisc/DemoWalker.h"
#include "tools/objectfile/ControllerFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace DemoDiscFuzzCorpusTestNs
{
// A selector byte when given, then the block that write writes as a file.
template <class Write>
std::vector<uint8_t> Seed(std::optional<uint8_t> selector, Write write)
{
    ObjectFileWriter w;
    write(w);
    std::vector<uint8_t> out;
    if (selector)
        out.push_back(*selector);
    const std::vector<uint8_t> file = w.Finish();
    AppendBytes(out, file.data(), file.size());
    return out;
}

TEST(DemoDiscFuzzCorpus, SeedsAreTheDiscsObjects)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    CheckOrWriteSeed(corpus / "fuzz_game" / "demo", GameFiles::GameFile(kDemoGame, DemoGame()));
    CheckOrWriteSeed(corpus / "fuzz_loadingscreen" / "demo",
                     GameFiles::LoadingScreenFile(kDemoMapScreen, gcLoadingScreen::kVersion));
    // The map's selector: a map block, the preset in bits 1-2.
    CheckOrWriteSeed(corpus / "fuzz_map" / "demo", Seed(static_cast<uint8_t>(kDemoRegionPreset << 1), [](auto& w) {
                         MapFiles::MapBlock(w, DemoMap());
                     }));
    CheckOrWriteSeed(corpus / "fuzz_regions" / "demo_region",
                     Seed(0, [](auto& w) { RegionFiles::RegionBlock(w, DemoRegion(0)); }));
    CheckOrWriteSeed(corpus / "fuzz_regions" / "demo_group",
                     Seed(2, [](auto& w) { RegionFiles::GroupBlock(w, DemoMap().groups[0]); }));
    CheckOrWriteSeed(corpus / "fuzz_room_set" / "demo",
                     Seed(std::nullopt, [](auto& w) { LevelFiles::RoomSetBlock(w, DemoRoomSet(0)); }));
    CheckOrWriteSeed(corpus / "fuzz_room" / "demo",
                     Seed(std::nullopt, [](auto& w) { LevelFiles::RoomBlock(w, DemoRoom(1)); }));
    CheckOrWriteSeed(corpus / "fuzz_portal" / "demo",
                     Seed(std::nullopt, [](auto& w) { LevelFiles::PortalBlock(w, DemoPortal(2)); }));
    // The scene-object target's selectors: 4 static mesh, 5 lighting
    // object, 7 static-model template.
    const std::filesystem::path scene = corpus / "fuzz_scene_objects";
    CheckOrWriteSeed(scene / "demo_box", SelectorSeed(4, [](ObjectFileWriter& w) {
                         SceneFiles::StaticMeshBlock(w, DemoStaticMesh(kDemoBox));
                     }));
    CheckOrWriteSeed(scene / "demo_ramp", SelectorSeed(4, [](ObjectFileWriter& w) {
                         SceneFiles::StaticMeshBlock(w, DemoStaticMesh(kDemoRamp));
                     }));
    CheckOrWriteSeed(scene / "demo_floor", SelectorSeed(4, [](ObjectFileWriter& w) {
                         SceneFiles::StaticMeshBlock(w, DemoStaticMesh(kDemoFloor));
                     }));
    CheckOrWriteSeed(scene / "demo_lighting",
                     SelectorSeed(5, [](ObjectFileWriter& w) { SceneFiles::LightingBlock(w, DemoLighting(0)); }));
    CheckOrWriteSeed(scene / "demo_box_template", SelectorSeed(7, [](ObjectFileWriter& w) {
                         SceneFiles::StaticModelTemplateBlock(w, DemoModelTemplate(kDemoBox));
                     }));
    // The engine-object target's selectors: 14 a template then a material,
    // 15 a material type.
    const std::filesystem::path engine = corpus / "fuzz_engine_objects";
    CheckOrWriteSeed(engine / "demo_material", SelectorSeed(14, [](ObjectFileWriter& w) {
                         DemoMaterialTemplateBlock(w);
                         DemoMaterialBlock(w);
                     }));
    CheckOrWriteSeed(engine / "demo_material_type", SelectorSeed(15, DemoMaterialTypeBlock));
    // The entity-object target's selectors: 0 entity template, 4 entity.
    const std::filesystem::path entities = corpus / "fuzz_entity_objects";
    CheckOrWriteSeed(entities / "demo_template",
                     SelectorSeed(0, [](ObjectFileWriter& w) { EntityFiles::TemplateBlock(w, DemoEntityTemplate()); }));
    CheckOrWriteSeed(entities / "demo_entity",
                     SelectorSeed(4, [](ObjectFileWriter& w) { EntityFiles::EntityBlock(w, DemoEntity(0)); }));
    // The light target's selectors: 0 light template, 2 placed light, 4
    // omni kind template (then the light's radius, the camera's heading and
    // position, and a sixth float, in host order).
    const std::filesystem::path lights = corpus / "fuzz_lights";
    CheckOrWriteSeed(lights / "demo_lamp", SelectorSeed(0, [](ObjectFileWriter& w) {
                         SceneFiles::LightTemplateBlock(w, DemoLightTemplate(0));
                     }));
    CheckOrWriteSeed(lights / "demo_light", SelectorSeed(2, [](ObjectFileWriter& w) {
                         SceneFiles::LightInstanceBlock(w, DemoLightInstance(DemoLights(0)[0]));
                     }));
    std::vector<uint8_t> omni =
        SelectorSeed(4, [](ObjectFileWriter& w) { SceneFiles::OmniLightTemplateBlock(w, DemoLightKind()); });
    const float tail[6] = {3.0f, 0.0f, 0.0f, -4.0f, 0.5f, 0.0f};
    AppendBytes(omni, reinterpret_cast<const uint8_t*>(tail), sizeof tail);
    CheckOrWriteSeed(lights / "demo_omni", omni);
    // The light quads' material and the mask material after their template.
    CheckOrWriteSeed(engine / "demo_light_material", SelectorSeed(14, [](ObjectFileWriter& w) {
                         DemoLightMaterialTemplateBlock(w);
                         DemoLightMaterialBlock(w);
                     }));
    CheckOrWriteSeed(engine / "demo_light_mask", SelectorSeed(14, [](ObjectFileWriter& w) {
                         DemoLightMaterialTemplateBlock(w);
                         DemoLightMaskMaterialBlock(w);
                     }));
    // The figure's and the falling box's stored forms: the animation
    // target's clip and animation (odd selector) and transition table (bit
    // 7, odd); the skeletal-mesh target's whole mesh files (10); the model
    // target's template blocks (0); the controller target's keyframed (0)
    // and simulated (2) templates, each followed by its controller's block.
    const std::filesystem::path animation = corpus / "fuzz_animation";
    CheckOrWriteSeed(animation / "demo_swing", SelectorSeed(1, [](ObjectFileWriter& w) {
                         AnimationFiles::ClipBlock(w, DemoSwingClip());
                         AnimationFiles::AnimationBlock(w, DemoSwingAnimation());
                     }));
    CheckOrWriteSeed(animation / "demo_transition_table", SelectorSeed(0x81, [](ObjectFileWriter& w) {
                         AnimationFiles::TransitionTableBlock(w, DemoTransitionTable());
                     }));
    const std::filesystem::path meshes = corpus / "fuzz_dynamic_mesh";
    CheckOrWriteSeed(meshes / "demo_figure",
                     SelectorSeed(10, [](ObjectFileWriter& w) { ModelFiles::DynamicMeshBlock(w, DemoFigureMesh()); }));
    CheckOrWriteSeed(meshes / "demo_falling_box",
                     SelectorSeed(10, [](ObjectFileWriter& w) { ModelFiles::DynamicMeshBlock(w, DemoCrateMesh()); }));
    const std::filesystem::path models = corpus / "fuzz_dynamic_model";
    CheckOrWriteSeed(models / "demo_figure_template", SelectorSeed(0, [](ObjectFileWriter& w) {
                         ModelFiles::DynamicModelTemplateBlock(w, DemoFigureTemplate());
                     }));
    CheckOrWriteSeed(models / "demo_falling_box_template", SelectorSeed(0, [](ObjectFileWriter& w) {
                         ModelFiles::DynamicModelTemplateBlock(w, DemoCrateTemplate());
                     }));
    const std::filesystem::path controllers = corpus / "fuzz_controller_templates";
    const ModelFiles::DynamicModelTemplate figureTemplate = DemoFigureTemplate();
    CheckOrWriteSeed(controllers / "demo_figure_keyframed", SelectorSeed(0, [&](ObjectFileWriter& w) {
                         figureTemplate.mainControllerTemplate.write(w);
                         ControllerFiles::KeyframedControllerBlock(w);
                     }));
    const ModelFiles::DynamicModelTemplate boxTemplate = DemoCrateTemplate();
    CheckOrWriteSeed(controllers / "demo_falling_box_simulated", SelectorSeed(2, [&](ObjectFileWriter& w) {
                         boxTemplate.physicsControllerTemplates[1].write(w);
                         ControllerFiles::SimulatedControllerBlock(w);
                     }));
    // The BSP target's even selector: the stored block.
    CheckOrWriteSeed(corpus / "fuzz_bsp_tree" / "demo_hull",
                     Seed(0, [](auto& w) { LevelFiles::BspBlock(w, *DemoRoom(0).hull); }));
}
// The walker's objects (DemoWalker.h) seed the targets that read them.
TEST(DemoDiscFuzzCorpus, WalkerSeedsAreTheDiscsObjects)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    // The entity-object target's selectors: 0 entity template, 4 entity.
    const std::filesystem::path entities = corpus / "fuzz_entity_objects";
    CheckOrWriteSeed(entities / "demo_walker_template",
                     SelectorSeed(0, [](ObjectFileWriter& w) { EntityFiles::TemplateBlock(w, DemoWalkerTemplate()); }));
    CheckOrWriteSeed(entities / "demo_walker",
                     SelectorSeed(4, [](ObjectFileWriter& w) { EntityFiles::EntityBlock(w, DemoWalkerEntity()); }));
    // The controller target's selector 0: the simple controller template,
    // then its controller.
    CheckOrWriteSeed(corpus / "fuzz_controllers" / "demo_walker", SelectorSeed(0, [](ObjectFileWriter& w) {
                         EntityFiles::SimpleControllerTemplate t;
                         t.base.controllerId.subHandle = kDemoWalkerControllerId;
                         EntityFiles::SimpleControllerTemplateBlock(w, t);
                         EntityFiles::ControllerInstance instance;
                         instance.name = "Walker";
                         EntityFiles::ControllerInstanceBlock(w, instance);
                     }));
    // The value target: each value the walker's update sets from.
    for (const auto& [name, value] : {std::pair{"demo_walker_speed", &DemoWalkerSpeedValue},
                                      std::pair{"demo_walker_heading", &DemoWalkerHeadingValue}})
    {
        ObjectFileWriter w;
        value(w);
        CheckOrWriteSeed(corpus / "fuzz_values" / name, w.Finish());
    }
    // The state-machine target: no base machine (length 0), then the
    // walker's machine as the target's derived machine (B0:2).
    std::vector<uint8_t> machines = {0, 0};
    StateMachineFiles::Machine walker = DemoWalkerMachine();
    const std::vector<uint8_t> machine = StateMachineFiles::MachineFile(cGUID(0xB0, 2), walker);
    AppendBytes(machines, machine.data(), machine.size());
    CheckOrWriteSeed(corpus / "fuzz_state_machines" / "demo_walker", machines);
}
} // namespace DemoDiscFuzzCorpusTestNs
