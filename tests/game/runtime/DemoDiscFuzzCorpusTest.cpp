// The demo disc's objects as seeds of the fuzz targets that read them, each
// in its target's input form, written by the disc's own writers; checks
// that the committed corpus matches them. Run with GAME_UPDATE_CORPUS=1 to
// (re)write them.
#include "game/runtime/gcLoadingScreen.h"
#include "tests/support/FuzzCorpus.h"
#include "tools/demodisc/DemoCampfire.h"
#include "tools/demodisc/DemoDialog.h"
#include "tools/demodisc/DemoDisc.h"
#include "tools/demodisc/DemoNavigation.h"
#include "tools/demodisc/DemoOpening.h"
#include "tools/demodisc/DemoPause.h"
#include "tools/demodisc/DemoScript.h"
#include "tools/demodisc/DemoWalker.h"
#include "tools/objectfile/CinematicFiles.h"
#include "tools/objectfile/ControllerFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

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
    // The second region too, and each region's floor as the navigation
    // reader's input (DemoNavigation.h).
    CheckOrWriteSeed(corpus / "fuzz_regions" / "demo_region_1",
                     Seed(0, [](auto& w) { RegionFiles::RegionBlock(w, DemoRegion(1)); }));
    for (int region = 0; region < 2; ++region)
        CheckOrWriteSeed(corpus / "fuzz_navmesh" / ("demo_floor_" + std::to_string(region)),
                         Seed(0, [region](auto& w) { RegionFiles::NavBlockWrite(w, DemoNavBlock(region)); }));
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
TEST(DemoDiscFuzzCorpus, ScriptSeedsAreTheDiscsObjects)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    // The action target inside its enclosing block: selector 0 an action
    // list (Beat's completion), 1 one action (the map's started event's).
    const auto actions = [](uint8_t selector, const ScriptWriter::Body& body) {
        ObjectFileWriter w;
        w.BeginBlock(1);
        body(w);
        w.EndBlock();
        return SelectorSeed(selector, w.Finish());
    };
    const ScriptWriter::Event completed = DemoBeatCompleted();
    CheckOrWriteSeed(corpus / "fuzz_actions" / "demo_script_beat",
                     actions(0, [&](ObjectFileWriter& w) { ScriptWriter::List(w, completed.count, completed.actions); }));
    CheckOrWriteSeed(corpus / "fuzz_actions" / "demo_script_start", actions(1, DemoBeatActivate));
    // The value target: two of the values the script sets from.
    for (const auto& [name, value] : {std::pair{"demo_script_passes_before", &DemoPassesBeforeValue},
                                      std::pair{"demo_script_other_set", &DemoOtherSetValue}})
    {
        ObjectFileWriter w;
        value(w);
        CheckOrWriteSeed(corpus / "fuzz_values" / name, w.Finish());
    }
    // The region target's selector 0: region 2. (The map and its group of
    // two sets are the map and group seeds above.)
    CheckOrWriteSeed(corpus / "fuzz_regions" / "demo_script_region2",
                     Seed(0, [](auto& w) { RegionFiles::RegionBlock(w, DemoRegion2()); }));
    // The region-content target's selectors 1 timer, 2 variable.
    CheckOrWriteSeed(corpus / "fuzz_region_content" / "demo_script_beat",
                     SelectorSeed(1, [](ObjectFileWriter& w) { TimerFiles::TimerBlock(w, DemoBeatTimer()); }));
    CheckOrWriteSeed(corpus / "fuzz_region_content" / "demo_script_pass", SelectorSeed(2, [](ObjectFileWriter& w) {
                         TimerFiles::VariableBlock(w, DemoVariable(kDemoPassVariable));
                     }));
}

// The pause dialog's objects (DemoPause.h) seed the targets that read them.
TEST(DemoDiscFuzzCorpus, PauseSeedsAreTheDiscsObjects)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    // The UI template target's selector 1: a dialog template; the UI
    // animation target's even selector: played once.
    CheckOrWriteSeed(corpus / "fuzz_ui_templates" / "demo_pause_dialog",
                     SelectorSeed(1, [](ObjectFileWriter& w) { UIFiles::DialogBlock(w, DemoPauseDialog()); }));
    // The list dialog: its template (the UI template target's selector 1),
    // its framed panel with the title and the list box as one widget node
    // (the widget target's block of version 1 around a polymorphic node),
    // and its font, style and frame grid (the font target's selectors 0, 1
    // and 3).
    CheckOrWriteSeed(corpus / "fuzz_ui_templates" / "demo_list_dialog",
                     SelectorSeed(1, [](ObjectFileWriter& w) { UIFiles::DialogBlock(w, DemoListDialog()); }));
    CheckOrWriteSeed(corpus / "fuzz_widgets" / "demo_list_panel", ObjectFileSeed([](ObjectFileWriter& w) {
                         w.BeginBlock(1);
                         UIFiles::Widget(w, DemoListDialog().body.root.children.at(0));
                         w.EndBlock();
                     }));
    const std::filesystem::path font = corpus / "fuzz_font";
    CheckOrWriteSeed(font / "demo_font", SelectorSeed(0, [](ObjectFileWriter& w) { FontFiles::FontBlock(w, DemoFont()); }));
    CheckOrWriteSeed(font / "demo_style",
                     SelectorSeed(1, [](ObjectFileWriter& w) { FontFiles::FontStyleBlock(w, DemoFontStyle()); }));
    CheckOrWriteSeed(font / "demo_frame_grid",
                     SelectorSeed(3, [](ObjectFileWriter& w) { FontFiles::SpriteGridBlock(w, DemoFrameGrid()); }));
    CheckOrWriteSeed(corpus / "fuzz_ui_animations" / "demo_pause_close", SelectorSeed(0, [](ObjectFileWriter& w) {
                         UIFiles::AnimationBlock(w, DemoPauseCloseAnimation());
                     }));
    // The action target's selector 1: one polymorphic action in the
    // enclosing block.
    const auto action = [](const std::function<void(ObjectFileWriter&)>& body) {
        ObjectFileWriter w;
        w.BeginBlock(1);
        body(w);
        w.EndBlock();
        return SelectorSeed(1, w.Finish());
    };
    const std::filesystem::path actions = corpus / "fuzz_actions";
    CheckOrWriteSeed(actions / "demo_pause_watch", action(DemoPauseWatchAction));
    CheckOrWriteSeed(actions / "demo_pause_bars",
                     action([](ObjectFileWriter& w) { DemoPauseBarsFade(w, true, kDemoPauseBarHeights[1]); }));
    CheckOrWriteSeed(actions / "demo_pause_hide", action(DemoPauseHideAction));
    // The value target: the timer's condition.
    ObjectFileWriter pressed;
    DemoPausePressedValue(pressed);
    CheckOrWriteSeed(corpus / "fuzz_values" / "demo_pause_pressed", pressed.Finish());
}

// The opening's objects (DemoOpening.h) seed the targets that read them.
TEST(DemoDiscFuzzCorpus, OpeningSeedsAreTheDiscsObjects)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    // The cinematic target's selectors: 0 a cinematic, 3 a streamed
    // cinematic (its groups and cinematic), 4 a configuration, 5 a named
    // list of configurations.
    const std::filesystem::path cinematics = corpus / "fuzz_cinematics";
    CheckOrWriteSeed(cinematics / "demo_opening_cinematic", SelectorSeed(0, [](ObjectFileWriter& w) {
                         CinematicWriter::CinematicBlock(w, DemoOpeningCinematic());
                     }));
    CheckOrWriteSeed(cinematics / "demo_opening_streamed", SelectorSeed(3, [](ObjectFileWriter& w) {
                         CinematicWriter::StreamedCinematicBlock(
                             w, 2, [](ObjectFileWriter& out) { RegionFiles::StoredGroups(out, {}); },
                             DemoOpeningCinematic());
                     }));
    CheckOrWriteSeed(cinematics / "demo_opening_config", SelectorSeed(4, [](ObjectFileWriter& w) {
                         CinematicWriter::ConfigBlock(w, DemoOpeningConfig());
                     }));
    CheckOrWriteSeed(cinematics / "demo_opening_config_list", SelectorSeed(5, [](ObjectFileWriter& w) {
                         CinematicWriter::ConfigGroupBlock(w, "Opening", {[](ObjectFileWriter& out) {
                                                               CinematicWriter::ConfigObject(out, DemoOpeningConfig());
                                                           }});
                     }));
    // The action target's selector 0: an action list in one enclosing
    // block; the map's started event's list, and the camera actions of the
    // cinematic's events and its end in one list.
    const auto list = [](uint32_t count, const ScriptWriter::Body& actions) {
        ObjectFileWriter w;
        w.BeginBlock(1);
        ScriptWriter::List(w, count, actions);
        w.EndBlock();
        return SelectorSeed(0, w.Finish());
    };
    const std::vector<ScriptWriter::Body> started = DemoMapStartedActions();
    CheckOrWriteSeed(corpus / "fuzz_actions" / "demo_opening_started",
                     list(static_cast<uint32_t>(started.size()), [started](ObjectFileWriter& w) {
                         for (const ScriptWriter::Body& action : started)
                             action(w);
                     }));
    const CinematicWriter::Cinematic cinematic = DemoOpeningCinematic();
    std::vector<ScriptWriter::Event> lists;
    for (const CinematicWriter::Event& event : cinematic.events)
        lists.push_back(event.onEvent);
    lists.push_back(cinematic.onEnded);
    uint32_t count = 0;
    for (const ScriptWriter::Event& event : lists)
        count += event.count;
    CheckOrWriteSeed(corpus / "fuzz_actions" / "demo_opening_camera", list(count, [lists](ObjectFileWriter& w) {
                         for (const ScriptWriter::Event& event : lists)
                             if (event.actions)
                                 event.actions(w);
                     }));
}
// The music, the crackle, the smoke and the campfire (DemoCampfire.h) seed
// the targets that read them.
TEST(DemoDiscFuzzCorpus, CampfireSeedsAreTheDiscsObjects)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    // The audio-object target's selectors: 1 reverb, 3 sample, 8 effect.
    const std::filesystem::path audio = corpus / "fuzz_audio_objects";
    CheckOrWriteSeed(audio / "demo_room_reverb",
                     SelectorSeed(1, [](ObjectFileWriter& w) { AudioFiles::ReverbBlock(w, DemoRoomReverb()); }));
    CheckOrWriteSeed(audio / "demo_music_sample", SelectorSeed(3, [](ObjectFileWriter& w) {
                         AudioFiles::SoundDataBlock(w, DemoMusicSampleData());
                     }));
    CheckOrWriteSeed(audio / "demo_crackle_sample", SelectorSeed(3, [](ObjectFileWriter& w) {
                         AudioFiles::SoundDataBlock(w, DemoCrackleSampleData());
                     }));
    CheckOrWriteSeed(audio / "demo_music_effect",
                     SelectorSeed(8, [](ObjectFileWriter& w) { AudioFiles::EffectBlock(w, DemoMusicEffect()); }));
    CheckOrWriteSeed(audio / "demo_crackle_effect",
                     SelectorSeed(8, [](ObjectFileWriter& w) { AudioFiles::EffectBlock(w, DemoCrackleEffect()); }));
    // The effect-template target's selector 0: the smoke's template.
    CheckOrWriteSeed(corpus / "fuzz_effect_templates" / "demo_smoke", SelectorSeed(0, [](ObjectFileWriter& w) {
                         EffectFiles::ParticleSystemTemplateBlock(w, DemoSmokeTemplate());
                     }));
    // The entity-object target's selectors: 0 entity template, 4 entity.
    const std::filesystem::path entities = corpus / "fuzz_entity_objects";
    CheckOrWriteSeed(entities / "demo_campfire_template", SelectorSeed(0, [](ObjectFileWriter& w) {
                         EntityFiles::TemplateBlock(w, DemoCampfireTemplate());
                     }));
    CheckOrWriteSeed(entities / "demo_campfire",
                     SelectorSeed(4, [](ObjectFileWriter& w) { EntityFiles::EntityBlock(w, DemoCampfireEntity()); }));
    // The action target's selector 1: the action that activates it.
    ObjectFileWriter w;
    w.BeginBlock(1);
    DemoCampfireActivate(w);
    w.EndBlock();
    CheckOrWriteSeed(corpus / "fuzz_actions" / "demo_campfire_activate", SelectorSeed(1, w.Finish()));
}
} // namespace DemoDiscFuzzCorpusTestNs
