// The game types registered before main (looked up by id only, so the
// static registrations are what is tested) and the framework's statics.
// Add each new game type and static here.
#include "game/runtime/gcConfig.h"
#include "game/runtime/gcGame.h"
#include "game/runtime/gcGameInit.h"
#include "game/runtime/gcSystemUI.h"
#include "tests/support/TypeTable.h"

#include <gtest/gtest.h>

// Checks what the game framework has in place by the time the tests begin, in two independent
// parts. The first test writes out a table of types and hands it to ExpectTypesRegistered, without
// preparing anything itself. The second works from a snapshot: a test environment, added while the
// program's own statics are being initialised, copies values from gcGame, gcConfig and gcSystemUI
// into g_start before the first test, and the test compares that copy with fixed expectations. The
// copy has to come first, so the result does not depend on which tests ran earlier. The second
// test also calls gcGameInit::Run twice and reads a few values live.
TEST(GameTypes, EveryGameTypeIsRegisteredAtStartUp)
{
    using Expected = ExpectedType;
    // The first column is the id, and the fourth holds the id of another type: gcAction gives
    // 0x6A, which is the gcExpression row. Rows need not follow that order, since gcUIGroup names
    // 0x84 well before the gcUIWidget row that has it, and ids such as 1 to 5, 0x17 or 0x187 have
    // no row here. The strings are not unique: "tsk" stands in three rows and "Light" names two
    // types, so only the id tells rows apart. The fifth and sixth columns are either both set or
    // both null. The array takes its length from its rows, so a new type needs no count changed.
    const Expected expected[] = {
        {0x6A, "gcExpression", "Expression", 1, nullptr, nullptr, 0, false},
        {0x6B, "gcAction", "Action", 0x6A, nullptr, nullptr, 0, false},
        {0x6C, "gcValue", "Value", 0x6A, nullptr, nullptr, 0x80, false},
        {0x6D, "gcLValue", "L-Value", 0x6C, nullptr, nullptr, 0x80, false},
        {0x69, "gcEvent", "Event", 1, nullptr, nullptr, 0, true},
        {0x116, "gcMessageHandler", "Message Handler", 1, nullptr, nullptr, 0, true},
        {0x7B, "gcConstant", "Constant", 3, "Constants", "k", 5, true},
        {0x165, "gcExternalVariable", "External Variable", 3, "External Variables", "ekv", 0x21, true},
        {0x74, "gcFunction", "Function", 3, "Functions", "fn", 5, true},
        {0xB6, "gcStateMachine", "State Machine", 3, "StateMachines", "sm", 5, true},
        {0x2C6, "gcPlannerTask", "Planner Task", 3, "Planner Tasks", "tsk", 5, false},
        {0x11C, "gcStringTable", "StringTable", 3, "StringTables", "stb", 5, true},
        {0x216, "gcTableTemplate", "TableTemplate", 3, "TableTemplates", "tt", 5, true},
        {0x79, "gcVariable", "Variable", 3, "Variables", "kv", 4, true},
        {0xDD, "gcTimer", "Timer", 3, "Timers", "tim", 4, true},
        {0x9B, "gcTrigger", "Trigger", 3, "Triggers", "trg", 0, true},
        {0x7C, "gcConstantGroup", nullptr, 4, nullptr, nullptr, 0x10, true},
        {0x167, "gcExternalVariableGroup", nullptr, 4, nullptr, nullptr, 0x30, true},
        {0x75, "gcFunctionGroup", nullptr, 4, nullptr, nullptr, 0x10, true},
        {0x7A, "gcVariableGroup", nullptr, 4, nullptr, nullptr, 0, true},
        {0xDE, "gcTimerGroup", nullptr, 4, nullptr, nullptr, 0, true},
        {0x9C, "gcTriggerGroup", nullptr, 4, nullptr, nullptr, 0, true},
        {0xB7, "gcStateMachineGroup", nullptr, 4, nullptr, nullptr, 0x10, true},
        {0x2C7, "gcPlannerTaskGroup", nullptr, 4, nullptr, nullptr, 0x10, true},
        {0x88, "gcStringTableGroup", nullptr, 4, nullptr, nullptr, 0x10, true},
        {0x217, "gcTableTemplateGroup", nullptr, 4, nullptr, nullptr, 0x10, true},
        {0x12C, "gcDesiredObject", "Desired Object", 1, nullptr, nullptr, 0, false},
        {0x131, "gcObjectRelationship", "Object Relationship", 1, nullptr, nullptr, 0, false},
        {0x132, "gcEntityRelationship", "Entity Relationship", 0x131, nullptr, nullptr, 0, true},
        {0x206, "gcEntityTemplateRelationship", "Entity Template Relationship", 0x131, nullptr, nullptr, 0, true},
        {0x1A5, "gcDesiredEnumerationEntry", "Desired Enumeration Entry", 1, nullptr, nullptr, 0, true},
        {0x2C1, "gcDesiredEnumeration", "Desired Enumeration", 0x12C, nullptr, nullptr, 0, true},
        {0x225, "gcDesiredPortal", "Desired Portal", 0x12C, nullptr, nullptr, 0, true},
        {0x212, "gcDesiredSkin", "Desired Skin", 0x12C, nullptr, nullptr, 0, true},
        {0x12E, "gcDesiredTrigger", "Desired Trigger", 0x12C, nullptr, nullptr, 0, true},
        {0x12F, "gcDesiredTimer", "Desired Timer", 0x12C, nullptr, nullptr, 0, true},
        {0xEB, "gcDesiredTableTemplate", "Desired TableTemplate", 0x12C, nullptr, nullptr, 0, true},
        {0x1D0, "gcDesiredStringTable", "Desired StringTable", 0x12C, nullptr, nullptr, 0, true},
        {0x16E, "gcDesiredSprite", "Desired Sprite", 0x12C, nullptr, nullptr, 0, true},
        {0xCE4110A0, "gcDesiredSoundGroup", "Desired SoundGroup", 0x12C, nullptr, nullptr, 0, true},
        {0x1FC, "gcDesiredSoundEffect", "Desired SoundEffect", 0x12C, nullptr, nullptr, 0, true},
        {0x14D, "gcDesiredPoint", "Desired Point", 0x12C, nullptr, nullptr, 0, true},
        {0x13F, "gcDesiredPath", "Desired Path", 0x12C, nullptr, nullptr, 0, true},
        {0x1CF, "gcDesiredEntityAttack", "Desired EntityAttack", 0x12C, nullptr, nullptr, 0, true},
        {0x1FF, "gcDesiredEntityAnimation", "Desired EntityAnimation", 0x12C, nullptr, nullptr, 0, true},
        {0x286, "gcDesiredLight", "Desired Light", 0x12C, nullptr, nullptr, 0, true},
        {0x2528, "gcDesiredGraph", "Desired Graph", 0x12C, nullptr, nullptr, 0, true},
        {0x169300C5, "gcDesiredScoreboard", "Desired Scoreboard", 0x12C, nullptr, nullptr, 0, true},
        {0x12D, "gcDesiredEntity", "Desired Entity", 0x12C, nullptr, nullptr, 0, true},
        {0x1A6, "gcDesiredEntityTemplate", "Desired EntityTemplate", 0x12C, nullptr, nullptr, 0, true},
        {0xA6, "gcDesiredCamera", "Desired Camera", 1, nullptr, nullptr, 0, true},
        {0x8C, "gcEntity", "Entity", 3, "Entities", "ent", 4, true},
        {0x8E, "gcEntityTemplate", "Entity Template", 3, "EntityTemplates", "et", 5, true},
        {0x1CD, "gcEntityAttack", "Entity Attack", 3, "EntityAttack", "eat", 5, true},
        {0xBE, "gcPlayer", "Player", 1, nullptr, nullptr, 0, true},
        {0xA0, "gcEntityGeomConfig", "Generic SubGeom", 1, nullptr, nullptr, 0, true},
        {0xA1, "gcEntitySoundConfig", "Entity Sound Config", 1, nullptr, nullptr, 0, true},
        {0xA2, "gcEntityRumbleConfig", "Entity Rumble Config", 1, nullptr, nullptr, 0, true},
        {0x99, "gcEntityController", "Entity Controller", 2, nullptr, nullptr, 0, false},
        {0x9A, "gcEntityControllerTemplate", "Entity Controller Template", 1, nullptr, nullptr, 0, false},
        {0xB8, "gcCreatureControllerTemplate", "Creature Controller Template", 0x9A, nullptr, nullptr, 0, false},
        {0xB9, "gcCreatureController", "Creature Controller", 0x99, nullptr, nullptr, 0, false},
        {0xBA, "gcBipedControllerTemplate", "Biped Controller Template", 0xB8, nullptr, nullptr, 0, true},
        {0xBB, "gcBipedController", "Biped Controller", 0xB9, nullptr, nullptr, 0, true},
        {0x142, "gcRigidBodyControllerTemplate", "Rigid Body Controller Template", 0x9A, nullptr, nullptr, 0, true},
        {0x143, "gcRigidBodyController", "Rigid Body Controller", 0x99, nullptr, nullptr, 0, true},
        {0x23B, "gcVehicleControllerTemplate", "Vehicle Controller Template", 0xB8, nullptr, nullptr, 0, false},
        {0x23C, "gcVehicleController", "Vehicle Controller", 0xB9, nullptr, nullptr, 0, false},
        {0x6B8ED3D5, "gcGroundVehicleControllerTemplate", "Ground Vehicle Controller Template", 0x23B, nullptr,
         nullptr, 0, true},
        {0x29DB11F8, "gcGroundVehicleController", "Ground Vehicle Controller", 0x23C, nullptr, nullptr, 0, true},
        {0x1442CF4A, "gcAirVehicleControllerTemplate", "Air Vehicle Controller Template", 0x23B, nullptr, nullptr, 0,
         true},
        {0x9525D5DE, "gcAirVehicleController", "Air Vehicle Controller", 0x23C, nullptr, nullptr, 0, true},
        {0x104, "gcPartialEntityControllerTemplate", "Partial Entity Controller Template", 1, nullptr, nullptr, 0,
         false},
        {0x105, "gcPartialEntityController", "Partial Entity Controller", 1, nullptr, nullptr, 0, true},
        {0x10E, "gcLookAtController", "Look At Controller", 0x105, nullptr, nullptr, 0, true},
        {0xB85311E8, "gcIkController", "Inverse Kinematic Controller", 0x105, nullptr, nullptr, 0, true},
        {0x107, "gcPartialBodyController", "Partial Body Controller", 0x105, nullptr, nullptr, 0, true},
        {0x10D, "gcLookAtControllerTemplate", "LookAt Controller Template", 0x104, nullptr, nullptr, 0, true},
        {0x48F2775F, "gcIkControllerTemplate", "Inverse Kinematic Controller Template", 0x104, nullptr, nullptr, 0,
         true},
        {0x106, "gcPartialBodyControllerTemplate", "Partial Body Controller Template", 0x104, nullptr, nullptr, 0,
         true},
        {0x1D5, "gcSubGeomController", "Sub Geom Controller", 1, nullptr, nullptr, 0, false},
        {0xE1, "gcDynamicModelConfig", "Model", 0xA0, nullptr, nullptr, 0, true},
        {0x29E, "gcLightConfig", "Light", 0xA0, nullptr, nullptr, 0, true},
        {0x255, "gcGeomTrailConfig", "GeomTrail", 0xA0, nullptr, nullptr, 0, true},
        {0x1D6, "gcGeomCurveConfig", "Geom Curve", 0xA0, nullptr, nullptr, 0, true},
        {0x1F9, "gcParticleSystemConfig", "Particle System", 0xA0, nullptr, nullptr, 0, true},
        {0xE2, "gcDynamicModelController", "DynamicModel Controller", 0x1D5, nullptr, nullptr, 0, true},
        {0x29F, "gcLightController", "Light Controller", 0x1D5, nullptr, nullptr, 0, true},
        {0x254, "gcGeomTrailController", "GeomTrail Controller", 0x1D5, nullptr, nullptr, 0, true},
        {0x1D7, "gcGeomCurveController", "Geom Curve Controller", 0x1D5, nullptr, nullptr, 0, true},
        {0x1F8, "gcParticleSystemController", "Particle System Controller", 0x1D5, nullptr, nullptr, 0, true},
        {0x145, "gcEntityAttackHelper", "Entity Attack Helper", 1, nullptr, nullptr, 0, true},
        {0xEE, "gcViewport", "Viewport", 1, nullptr, nullptr, 0, true},
        {0xB3, "gcRegionBase", "Region Base", 5, nullptr, nullptr, 0, false},
        {0x65, "gcMap", "Map", 0xB3, "Maps", "map", 1, true},
        {0x63, "gcGameGlobals", "Globals", 5, nullptr, nullptr, 0, true},
        {0x64, "gcGame", "Game", 5, "Games", "gam", 1, true},
        {0x28D, "gcConfig", "GameCore Config", 1, nullptr, nullptr, 0, true},
        {0x1B8, "gcConfiguration", "Configuration", 3, "Configurations", "cfg", 1, true},
        {0x2CD, "gcPlannerPrimitiveTask", "Primitive Task", 0x2C6, "Planner Tasks", "tsk", 5, true},
        {0x2CE, "gcPlannerCompoundTask", "Compound Task", 0x2C6, "Planner Tasks", "tsk", 5, true},
        {0x2C8, "gcPlannerMethod", "Method", 2, nullptr, nullptr, 0, true},
        {0xB5, "gcState", "State", 2, nullptr, nullptr, 0, true},
        {0xC8, "gcStateFunction", "State Function", 2, nullptr, nullptr, 0, true},
        {0xD9, "gcStateHandlerBase", "State HandlerBase", 1, nullptr, nullptr, 0, true},
        {0xD1, "gcStateHandler", "State Handler", 0xD9, nullptr, nullptr, 0, true},
        {0xDA, "gcStateDefaultHandler", "State Default Handler", 0xD9, nullptr, nullptr, 0, true},
        {0x71, "gcDoComment", "Comment", 0x6B, nullptr, nullptr, 0, true},
        {0x87, "gcString", "String", 1, nullptr, nullptr, 0, true},
        {0x215, "gcDesiredString", "Desired String", 0x12C, nullptr, nullptr, 0, true},
        {0x170, "gcStringValue", "String Value", 1, nullptr, nullptr, 0, false},
        {0x171, "gcStringLValue", "String LValue", 0x170, nullptr, nullptr, 0, false},
        {0xEA, "gcFormatString", "Format String", 0x170, nullptr, nullptr, 0, true},
        {0x153, "gcDesiredEventParams", "Event Params", 1, nullptr, nullptr, 0, true},
        {0xC6B2F8DB, "gcDesiredSurfaceProperty", "Desired Surface Property", 1, nullptr, nullptr, 0, true},
        {0x18F, "gcLoadingScreen", "Loading Screen", 5, "LoadingScreens", "ls", 1, true},
        {0x66, "gcRegion", "Region", 0xB3, "Regions", "rgn", 1, true},
        {0xFE, "gcRegionSet", "Region Set", 1, nullptr, nullptr, 0, true},
        {0x113, "gcRegionSetGroup", "Region Set Group", 2, nullptr, nullptr, 0, true},
        {0x1BE, "gcStreamedCinematicConfig", "StreamedCinematicConfig", 1, nullptr, nullptr, 0, true},
        {0x114, "gcStreamedCinematicConfigGroup", "StreamedCinematicConfig Group", 2, nullptr, nullptr, 0, true},
        {0xB48D79DF, "gcUITemplate", "UI Template", 3, "UITemplates", "ui", 5, true},
        {0x81, "gcUIDialog", "Dialog Template", 0xB48D79DF, "UITemplates", "ui", 5, true},
        {0x82, "gcUIGeom", "UI Geom", 0x17, nullptr, nullptr, 0, true},
        {0x83, "gcUIGeomTemplate", "UI Geom Template", 0x22, "GeomTemplates", "gt", 5, true},
        {0x8B, "gcUITemplateGroup", nullptr, 4, nullptr, nullptr, 0x10, true},
        {0x2A7, "gcUITemplateInstanceGroup", nullptr, 4, nullptr, nullptr, 0, true},
        {0x85, "gcUIGroup", "UI Group", 0x84, nullptr, nullptr, 0, true},
        {0xC3E82354, "gcUIGroupInstance", "UI Group Instance", 0x1EC64893, nullptr, nullptr, 0, true},
        {0xA28D1B71, "gcUIAnimation", "UI Animation", 3, "UIAnimations", "uan", 5, true},
        {0xAC71CC61, "gcUIAnimationNode", "UI Animation Node", 1, nullptr, nullptr, 0, true},
        {0x8065089C, "gcUIAnimationTrack", "UI Animation Track", 1, nullptr, nullptr, 0, false},
        {0x8942980C, "gcUIAnimationTrackFloat", "UI Animation Track Float", 0x8065089C, nullptr, nullptr, 0, true},
        {0xD023D958, "gcUIAnimationTrackHandle", "UI Animation Track Handle", 0x8065089C, nullptr, nullptr, 0, true},
        {0x33D8C4B1, "gcUIAnimationTrackStringHandle", "UI Animation Track String Handle", 0x8065089C, nullptr,
         nullptr, 0, true},
        {0x2B2, "gcUIAnimationGroup", nullptr, 4, nullptr, nullptr, 0x10, true},
        {0x1B3, "gcGameSettings", "Game Settings", 1, nullptr, nullptr, 0, true},
        {0xAD, "gcNamedSet", "Named Set", 1, nullptr, nullptr, 0, false},
        {0xAE, "gcFloatSet", "Float Set", 0xAD, nullptr, nullptr, 0, true},
        {0xAF, "gcBoolSet", "Bool Set", 0xAD, nullptr, nullptr, 0, true},
        {0x1ED, "gcStringSet", "String Set", 0xAD, nullptr, nullptr, 0, true},
        {0x1F6, "gcProfile", "Profile", 2, nullptr, nullptr, 0, true},
        {0x1DF, "gcDoConsoleOp", "ConsoleOp", 0x6B, nullptr, nullptr, 0, true},
        {0x1E0, "gcValConsoleInfo", "Console Info", 0x6C, nullptr, nullptr, 0x80, true},
        {0x241, "gcTableColumn", "TableColumn", 1, nullptr, nullptr, 0, false},
        {0x242, "gcTableColumnByte", "TableColumnByte", 0x241, nullptr, nullptr, 0, true},
        {0x243, "gcTableColumnShort", "TableColumnShort", 0x241, nullptr, nullptr, 0, true},
        {0x244, "gcTableColumnFloat", "TableColumnFloat", 0x241, nullptr, nullptr, 0, true},
        {0x245, "gcTableColumnStringTable", "TableColumnStringTable", 0x241, nullptr, nullptr, 0, true},
        {0x246, "gcTableColumnStringBuffer", "TableColumnStringBuffer", 0x241, nullptr, nullptr, 0, true},
        {0x247, "gcTableColumnGUID", "TableColumnGUID", 0x241, nullptr, nullptr, 0, true},
        {0x219, "gcTableString", "Table String", 0x171, nullptr, nullptr, 0, true},
        {0x17B, "gcStringTableValue", "StringTable Value", 0x170, nullptr, nullptr, 0, true},
        {0x7ABC85D2, "gcUITemplateInstance", "UI Template Instance", 3, nullptr, nullptr, 0, true},
        {0x4FFA0C5B, "gcUIDialogInstance", "Dialog Instance", 0x7ABC85D2, nullptr, nullptr, 0, true},
        {0x84, "gcUIWidget", "UI Widget", 2, nullptr, nullptr, 0, false},
        {0x1EC64893, "gcUIWidgetInstance", "UI Widget Instance", 1, nullptr, nullptr, 0, false},
        {0x8CCAB06D, "gcUITemplateWidgetInstance", "UI Template Widget Instance", 0x1EC64893, nullptr, nullptr, 0, true},
        {0x9FF938D2, "gcDesiredUITemplateInstance", "Desired UITemplateInstance", 0x12C, nullptr, nullptr, 0, true},
        {0x16D, "gcDesiredUITemplate", "Desired UITemplate", 0x12C, nullptr, nullptr, 0, true},
        {0x1E9, "gcDesiredUIWidget", "Desired UIWidget", 0x12C, nullptr, nullptr, 0, true},
        {0x200, "gcUITextBox", "UI TextBox", 0x84, nullptr, nullptr, 0, true},
        {0x6B1A8F96, "gcUITextBoxInstance", "UI TextBox Instance", 0x1EC64893, nullptr, nullptr, 0, true},
        {0x201, "gcUISprite", "UI Sprite", 0x84, nullptr, nullptr, 0, true},
        {0xEF7F8415, "gcUISpriteInstance", "UI Sprite Instance", 0x1EC64893, nullptr, nullptr, 0, true},
        {0x205, "gcUIButton", "UI Button", 0x201, nullptr, nullptr, 0, true},
        {0x75B25FBC, "gcUIButtonInstance", "UI Button Instance", 0xEF7F8415, nullptr, nullptr, 0, true},
        {0x7F, "gcUICheckBox", "UI Checkbox", 0x201, nullptr, nullptr, 0, true},
        {0x7F6D0448, "gcUICheckBoxInstance", "UI Checkbox Instance", 0xEF7F8415, nullptr, nullptr, 0, true},
        {0xE114461D, "gcUIRadar", "UI Radar", 0x84, nullptr, nullptr, 0, true},
        {0x9C959990, "gcUIRadarInstance", "UI Radar Instance", 0x1EC64893, nullptr, nullptr, 0, true},
        {0xAA37A917, "gcUIBorder", "UI Border", 0x85, nullptr, nullptr, 0, true},
        {0x4FDAC398, "gcUIBorderInstance", "UI Border Group Instance", 0xC3E82354, nullptr, nullptr, 0, true},
        {0x617A8A92, "gcUIScrollBox", "UI ScrollBox", 0x85, nullptr, nullptr, 0, true},
        {0xE51B89D2, "gcUIScrollBoxInstance", "UI ScrollBox Instance", 0xC3E82354, nullptr, nullptr, 0, true},
        {0x86, "gcUIListBox", "UI ListBox", 0x85, nullptr, nullptr, 0, true},
        {0x9313D8A8, "gcUIListBoxInstance", "UI ListBox Instance", 0xC3E82354, nullptr, nullptr, 0, true},
        {0x1B5, "gcSaveGameSubscriber", "Save Game Subscriber", 0x187, nullptr, nullptr, 0, true},
        {0x1EF, "gcProfileSubscriber", "Profiles Subscriber", 0x187, nullptr, nullptr, 0, true},
        {0x203, "gcGenericSubscriber", "Generic Subscriber", 0x187, nullptr, nullptr, 0, true},
        {0xBF, "gcUIMarquee", "UI Marquee", 0x200, nullptr, nullptr, 0, true},
        {0xD908849F, "gcUIMarqueeInstance", "UI Marquee Instance", 0x6B1A8F96, nullptr, nullptr, 0, true},
        {0x173, "gcUIEditBox", "UI Editbox", 0x200, nullptr, nullptr, 0, true},
        {0x7F6A2594, "gcUIEditBoxInstance", "UI Editbox Instance", 0x6B1A8F96, nullptr, nullptr, 0, true},
        {0x17A, "gcUITextString", "UI Text String", 0x171, nullptr, nullptr, 0, true},
        {0x23CD4D67, "gcUIPropertyString", "UI Property String", 0x171, nullptr, nullptr, 0, true},
        {0xF0502BC1, "gcUIProperty", "UI Property", 1, nullptr, nullptr, 0, false},
        {0xFBE08691, "gcUIPropertyVariable", "UI Property Variable", 0xF0502BC1, nullptr, nullptr, 0, true},
        {0xAC34E4D9, "gcUIPropertyRelationship", "UI Property Relationship", 0xF0502BC1, nullptr, nullptr, 0, true},
        {0xA4A4420E, "gcUIPropertyWidget", "UI Property Widget", 0xF0502BC1, nullptr, nullptr, 0, true},
        {0x54AF7055, "gcUIPropertyInitializer", "UI Property Initializer", 1, nullptr, nullptr, 0, false},
        {0xAD48A8B4, "gcUIPropertyInitializerFloat", "UI Property Float Initializer", 0x54AF7055, nullptr, nullptr, 0,
         true},
        {0x422CD051, "gcUIPropertyInitializerHandle", "UI Property Object Initializer", 0x54AF7055, nullptr, nullptr,
         0, true},
        {0x05FD0C0A, "gcUIPropertyInitializerString", "UI Property Text Initializer", 0x54AF7055, nullptr, nullptr, 0,
         true},
        {0x6111CCDB, "gcUITemplateWidget", "UI Template Widget", 0x84, nullptr, nullptr, 0, true},
        {0xD0E6F5A4, "gcUITemplateInstanceRelationship", "UITemplate Relationship", 0x131, nullptr, nullptr, 0, true},
        {0x55D40D7C, "gcUIPropertyObjectRelationship", "UIProperty Relationship", 0x131, nullptr, nullptr, 0, true},
        {0xA3, "gcUserStrings", "Users", 0x170, nullptr, nullptr, 0, true},
        {0x1CC, "gcGameStrings", "Game", 0x170, nullptr, nullptr, 0, true},
        {0x1A9, "gcLanguageStrings", "Language Strings", 0x170, nullptr, nullptr, 0, true},
        {0x24B, "gcEventString", "Event String", 0x170, nullptr, nullptr, 0, true},
        {0xF8, "gcNetworkConfigStrings", "Network Config Strings", 0x170, nullptr, nullptr, 0, true},
        {0x8BD96F7B, "gcNetworkUserStrings", "Network User Strings", 0x171, nullptr, nullptr, 0, true},
        {0x71C4DED1, "gcSessionStrings", "Session Strings", 0x171, nullptr, nullptr, 0, true},
        {0xFE10FB71, "gcScoreboardStrings", "Scoreboard Strings", 0x170, nullptr, nullptr, 0, true},
        {0x1EE, "gcProfileString", "Profile String", 0x171, nullptr, nullptr, 0, true},
        {0x67, "gcStaticInstance", "Static Instance", 3, "StaticInstances", "sti", 0, true},
        {0x68, "gcStaticInstanceGroup", nullptr, 4, nullptr, nullptr, 0, true},
        {0x57CB4092, "gcPrefab", "Prefab", 3, "Prefabs", "sti", 0, true},
        {0x7BB69363, "gcPrefabGroup", nullptr, 4, nullptr, nullptr, 0, true},
        {0x01B29A77, "gcPrefabInstance", "Prefab Instance", 1, nullptr, nullptr, 0, false},
        {0x27C, "gcLightInstance", "Light", 0x5E8A5E00, "Lights", "lte", 0x24, true},
        {0x8D, "gcEntityGroup", nullptr, 4, nullptr, nullptr, 0, true},
        {0x8F, "gcEntityTemplateGroup", nullptr, 4, nullptr, nullptr, 0x10, true},
        {0x1CE, "gcEntityAttackGroup", nullptr, 4, nullptr, nullptr, 0x10, true},
        {0x16B, "gcStreamedCinematic", "StreamedCinematic", 5, "Cinematics", "cin", 1, true},
        {0x163, "gcCinematic", "Cinematic", 3, "Cinematics", "cin", 0, true},
        {0x164, "gcCinematicEvent", "Cinematic Event", 1, nullptr, nullptr, 0, true},
        {0x168, "gcCinematicGroup", nullptr, 4, nullptr, nullptr, 0, true},
        {0x169, "gcCinematicInstance", "Cinematic Instance", 1, nullptr, nullptr, 0, true},
        {0x209, "gcExternalCinematic", "External Cinematic", 3, "Cinematics", "ecn", 1, true},
        {0x20A, "gcExternalCinematicGroup", nullptr, 4, nullptr, nullptr, 0x10, true},
        {0x0FFB438A, "gcPrefabTemplate", "Prefab Template", 3, "PrefabTemplates", "pft", 5, true},
        {0xB0EB18CF, "gcPrefabTemplateGroup", nullptr, 4, nullptr, nullptr, 0x10, true},
        {0x18A570A6, "gcPrefabEntry", "Prefab Entry", 1, nullptr, nullptr, 0, true},
        {0xDBD0F358, "gcEntityPrefabInstance", "Entity Prefab Instance", 0x01B29A77, nullptr, nullptr, 0, true},
        {0xDF232FB9, "gcStaticInstancePrefabInstance", "Static Prefab Instance", 0x01B29A77, nullptr, nullptr, 0,
         true},
        {0x2041EF18, "gcLightInstancePrefabInstance", "Light Prefab Instance", 0x01B29A77, nullptr, nullptr, 0, true},
    };
    // The table is passed as a whole, after the test has done nothing but build it. No start-up
    // call comes before this line, so a type has to owe its registration to static initialisation,
    // not to something this test ran.
    ExpectTypesRegistered(expected);
}

namespace
{
// The framework's statics as start-up leaves them, taken before any test
// runs: other tests run maps and the system interface, which change them.
struct StartValues
{
    // The defaults are placeholders that the expectations below reject, so a snapshot that was
    // never taken shows up as failures instead of passing by accident. Here the test wants false,
    // so the field starts as true. Keep to this when adding a field: start it at a value the test
    // does not accept.
    bool gamePoolHasMemory = true;
    // Starts at 1 because the test expects 0 bytes allocated. With a default of 0, a missing
    // snapshot would look the same as an untouched pool.
    size_t gamePoolAllocated = 1;
    // An int rather than a bool, which leaves room for a third value: -1 means not yet read, while
    // the test asks for 0. A bool could not tell "not read" from one of its two real answers.
    int updateTimeScaled = -1;
    // The expected scale is 1.0, so 0.0 serves as the value that cannot pass.
    float updateTimeScale = 0.0f;
    // The one flag here that is expected to be true, hence its start at false, the reverse of the
    // two other bools.
    bool systemUIMade = false;
    bool systemUIBusy = true;
    // The type is held as a plain int, so that it can start at -1 without needing an enumerator
    // for "not read". Both the snapshot and the expectation cast to int to match.
    int systemUIType = -1;
    // Expected to be 0, so a negative count marks the field as not yet filled in.
    int optionCount = -1;
    // Also expected to be 0. Any other number would do as the start value; this one differs from
    // the -1 used above, which makes it recognisable in a failure message.
    int defaultOption = -2;
    // The test expects null for the three pointers, so each needs a start value that is certainly
    // not null. A member's own address is one that is always at hand: it needs no other object and
    // can never equal nullptr. The pointers are only compared, never followed, so what they point
    // at does not matter.
    const void* showEvent = &showEvent;
    const void* resultEvent = &resultEvent;
    // Kept as an untyped address like the two events, so the struct does not depend on the
    // object's type. It holds no reference and does not keep the object alive, which is enough for
    // a comparison with null.
    const void* object = &object;
};
// Written by FrameworkStartValues::SetUp and read by the last test. It lives at namespace scope
// because the environment and the test are separate objects that GoogleTest creates itself, with
// no direct way to pass values between them. Tests should treat it as read-only, since a change
// would be seen by whatever reads it next.
StartValues g_start;

// Takes the snapshot at the one moment that suits it. GoogleTest sets environments up inside
// RUN_ALL_TESTS, so static initialisation in all source files is over, and no test body has run
// yet. Reading the statics from an initialiser in this file would be too early, as the order of
// initialisation between source files is not fixed. Reading them in the test would be too late,
// once another test has changed them. There is no TearDown, because SetUp only reads the framework
// and leaves nothing to undo.
class FrameworkStartValues : public ::testing::Environment
{
public:
    // Copies plain values, not references, so later changes to the framework do not reach g_start.
    // It makes no checks of its own: a wrong value is reported by the test that reads it, under
    // that test's name. A new field in StartValues needs a line here as well, or it keeps its
    // placeholder and its expectation fails.
    void SetUp() override
    {
        // Only whether the pool has memory is kept, not the address, because the expectation is
        // about null or not null. The allocator is reached through the pool without a null check,
        // so the pool must already have its allocator at this point, even while that allocator has
        // no memory behind it.
        g_start.gamePoolHasMemory = gcGame::s_gamePool.GetAllocator()->GetStart() != nullptr;
        g_start.gamePoolAllocated = gcGame::s_gamePool.GetAllocator()->GetAllocatedSize();
        // Cast to int to fit the field that uses -1 for "not read". A setting that is off arrives
        // as 0, the number the test compares with.
        g_start.updateTimeScaled = static_cast<int>(gcConfig::s_updateTimeScaled);
        g_start.updateTimeScale = gcConfig::s_fUpdateTimeScale;
        // A reference to the single instance, not a copy, so the getters below read the live
        // object. What they return is stored at once, and the reference is gone when SetUp ends.
        const gcSystemUI& ui = gcSystemUI::s_instance;
        // A thread id other than 0 is taken as the sign that the system interface was made. The id
        // itself differs from run to run and could not be compared with a fixed number, so just
        // the yes or no is stored.
        g_start.systemUIMade = ui.GetThreadId() != 0u;
        g_start.systemUIBusy = ui.IsBusy();
        // The enumerator is turned into its number here, and the test does the same with
        // kUITypeNone, so the two sides compare as ints.
        g_start.systemUIType = static_cast<int>(ui.GetUIType());
        g_start.optionCount = ui.GetOptionCount();
        g_start.defaultOption = ui.GetDefaultOption();
        g_start.showEvent = ui.GetShowEvent();
        g_start.resultEvent = ui.GetResultEvent();
        // GetObject returns a wrapper, and Get takes the raw pointer out of it. Storing the bare
        // address means the snapshot does not hold on to the object while the other tests run.
        g_start.object = ui.GetObject().Get();
    }
};
// The variable exists for its initialiser: that is what makes the call before main, in time for
// RUN_ALL_TESTS, without a custom main. GoogleTest takes ownership of the environment and deletes
// it, so it must not be deleted here or be an object with static storage. The pointer is never
// read, hence maybe_unused. Environments are set up in the order they were added, so one added
// earlier that starts the framework would change what this one records.
[[maybe_unused]] ::testing::Environment* const g_startValues =
    ::testing::AddGlobalTestEnvironment(new FrameworkStartValues);
} // namespace

// Mixes two sources on purpose. Expectations on g_start describe the state before any test and
// hold whatever ran in between, even the two Run calls at the top of this test. The pool's name
// and the last thread id check read the live objects, so they must also hold after start-up has
// been run again and after other tests. EXPECT rather than ASSERT is used throughout, so one wrong
// value does not hide the rest.
TEST(GameTypes, StartUpBuildsTheFrameworksStaticsAndMayRunAgain)
{
    // Called twice in a row, so that the second call certainly finds start-up already done. It
    // must report success then too, which is what lets a caller run it without first asking
    // whether it has run. Neither call can affect the g_start checks, as the snapshot was taken
    // earlier.
    EXPECT_TRUE(gcGameInit::Run());
    EXPECT_TRUE(gcGameInit::Run());
    // Compared as text with EXPECT_STREQ, since EXPECT_EQ on C strings would compare their
    // addresses. It is read live, so the name has to survive both the repeated start-up and
    // whatever earlier tests did with the pool.
    EXPECT_STREQ(gcGame::s_gamePool.GetName(), "Game");
    EXPECT_FALSE(g_start.gamePoolHasMemory) << "no memory until the game gives it some";
    // Goes with the check above: a pool without memory must also report nothing allocated. An
    // untouched placeholder would be 1 and fail here.
    EXPECT_EQ(g_start.gamePoolAllocated, 0u);
    EXPECT_EQ(g_start.updateTimeScaled, 0);
    // An exact comparison is fine, because 1.0 is represented exactly in a float and the value is
    // copied, not computed.
    EXPECT_EQ(g_start.updateTimeScale, 1.0f);
    EXPECT_TRUE(g_start.systemUIMade);
    // The same condition that systemUIMade recorded, now asked of the live instance. Together the
    // two checks say that the thread existed before the tests and that the id is still not 0 after
    // start-up has been run again.
    EXPECT_NE(gcSystemUI::s_instance.GetThreadId(), 0u);
    EXPECT_FALSE(g_start.systemUIBusy) << "made suspended";
    // kUITypeNone is named instead of writing its number, so the check follows the enumeration if
    // its values change. The cast is needed because the snapshot holds an int.
    EXPECT_EQ(g_start.systemUIType, static_cast<int>(gcSystemUI::kUITypeNone));
    // From here on the checks describe an interface with nothing on show: no options, default
    // option 0, and no events or object attached.
    EXPECT_EQ(g_start.optionCount, 0);
    EXPECT_EQ(g_start.defaultOption, 0);
    // The placeholder was the field's own address, so null can only have come from SetUp. The same
    // holds for the two pointers after it.
    EXPECT_EQ(g_start.showEvent, nullptr);
    EXPECT_EQ(g_start.resultEvent, nullptr);
    EXPECT_EQ(g_start.object, nullptr);
}
