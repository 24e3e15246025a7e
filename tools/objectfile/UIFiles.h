#pragma once
// Writers of the stored forms of UI templates: widget nodes with their
// children, group widgets, float sets, UI templates (versions 1 to 4),
// dialog templates (any version) and UI animations with their nodes and
// tracks (any version), UI geom templates (any version), properties,
// initializers, template widgets and the UI relationships, into an
// ObjectFileWriter. Counts can be stored other than what is written, so
// readers can be fed damaged files.
#include "core/cGUID.h"
#include "tools/objectfile/EventFiles.h"
#include "tools/objectfile/ObjectFileWriter.h"
#include "tools/objectfile/SceneFiles.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace UIFiles
{
using Body = std::function<void(ObjectFileWriter&)>;

constexpr uint32_t kNoType = 0xFFFFFFFF;
constexpr uint32_t kGroupTypeId = 0x85;
constexpr uint32_t kFloatSetTypeId = 0xAE;
constexpr uint32_t kTemplateTypeId = 0xB48D79DF;
constexpr uint32_t kDialogTypeId = 0x81;
constexpr uint32_t kGeomTemplateTypeId = 0x83;
constexpr uint32_t kEnumerationTypeId = 0xAB;
constexpr uint32_t kRootSubHandle = 0x7FFFFFFF;
constexpr uint32_t kAnimationTypeId = 0xA28D1B71;
constexpr uint32_t kAnimationNodeTypeId = 0xAC71CC61;
constexpr uint32_t kTrackFloatTypeId = 0x8942980C;
constexpr uint32_t kTrackHandleTypeId = 0xD023D958;
constexpr uint32_t kTrackStringTypeId = 0x33D8C4B1;

// A reference as object files store it: an object of typeId named by its
// GUID (not stored in place), or none when the GUID is not valid.
struct Ref
{
    uint32_t typeId = kEnumerationTypeId;
    cGUID guid;
    // The object is loaded from its own file when it is not there yet.
    bool load = false;
};
void Reference(ObjectFileWriter& w, const Ref& r);

// A stored array of polymorphic elements: the count (count, or the number
// written when unset), then what elements writes.
struct Elements
{
    std::optional<int32_t> count;
    int32_t written = 0;
    Body elements;
};
void ElementArray(ObjectFileWriter& w, const Elements& e);

// A list of references with its count (the number of references when unset).
struct Refs
{
    std::vector<Ref> refs;
    std::optional<int32_t> count;
};
void RefList(ObjectFileWriter& w, const Refs& r);

// The text box's own fields (type id 0x200), stored after its node block.
// The counts are stored as given (the number written when unset).
constexpr uint32_t kTextBoxTypeId = 0x200;
constexpr uint32_t kFontStyleTypeId = 0xD7E6D82A;
constexpr uint32_t kStringTableTypeId = 0x11C;
constexpr uint32_t kSpriteTypeId = 0x3D;
struct TextBox
{
    uint32_t version = 3;
    uint16_t flags = 0;
    uint8_t origin = 4;
    Ref fontStyle{kFontStyleTypeId, cGUID()};
    Ref table{kStringTableTypeId, cGUID()};
    uint32_t subHandle = 0;
    uint16_t capacity = 0;
    uint8_t numberParams = 0;
    uint8_t fitMode = 0;
    std::vector<int32_t> stringCapacities;
    std::optional<int32_t> stringCount;
    std::vector<Ref> sprites;
    std::optional<int32_t> spriteCount;
    float localSize[2] = {};
    float maxSize[2] = {};
};

// The sprite widget's own fields (type id 0x201), stored after its node
// block.
constexpr uint32_t kSpriteWidgetTypeId = 0x201;
struct SpriteWidget
{
    uint32_t version = 8;
    uint32_t drawFlags = 0;
    Ref sprite{kSpriteTypeId, cGUID()};
    float size[2] = {-4.0f, -4.0f};
};
// The border's own fields (type id 0xAA37A917), stored after its group
// block (the node's size is the group size).
constexpr uint32_t kBorderTypeId = 0xAA37A917;
struct Border
{
    uint32_t version = 1;
    uint32_t flags = 0;
    float minContentSize[2] = {};
    float margins[4] = {}; // left, bottom, right, top
    Ref sprite{kSpriteTypeId, cGUID()};
};
// The scroll box (type id 0x617A8A92): its block holds the group block.
constexpr uint32_t kScrollBoxTypeId = 0x617A8A92;
struct ScrollBox
{
    uint32_t version = 1;
};

// Properties and initializers (stored as polymorphic elements: the type id,
// then a block of version holding the base block of baseVersion with the
// name, then the kind's fields).
constexpr uint32_t kPropertyVariableTypeId = 0xFBE08691;
constexpr uint32_t kPropertyRelationshipTypeId = 0xAC34E4D9;
constexpr uint32_t kPropertyWidgetTypeId = 0xA4A4420E;
constexpr uint32_t kInitializerFloatTypeId = 0xAD48A8B4;
constexpr uint32_t kInitializerHandleTypeId = 0x422CD051;
constexpr uint32_t kInitializerStringTypeId = 0x05FD0C0A;
constexpr uint32_t kTemplateWidgetTypeId = 0x6111CCDB;
// An enumeration value: the enumeration's reference, then the entry's
// sub-handle.
struct EnumValue
{
    Ref enumeration;
    uint32_t sub = 0;
};
void EnumValueData(ObjectFileWriter& w, const EnumValue& v);
// A property. A variable or relationship property stores binding; a widget
// property its key type, the widget's template and sub-handle.
struct Property
{
    uint32_t typeId = kPropertyVariableTypeId;
    uint32_t version = 1;
    uint32_t baseVersion = 1;
    EnumValue name;
    EnumValue binding;
    uint32_t keyType = 16;
    Ref widgetTemplate{kTemplateTypeId, cGUID()};
    uint32_t widget = 0;
};
// The property's block (without the type id), and the property as a
// polymorphic element (its type id, then the block).
void PropertyBlock(ObjectFileWriter& w, const Property& p);
void PropertyObject(ObjectFileWriter& w, const Property& p);
// An initializer: a float, an object reference or a string-table entry by
// its type id.
struct Initializer
{
    uint32_t typeId = kInitializerFloatTypeId;
    uint32_t version = 1;
    uint32_t baseVersion = 1;
    EnumValue name;
    float value = 0.0f;
    Ref object{kEnumerationTypeId, cGUID()};
    Ref table{kStringTableTypeId, cGUID()};
    uint32_t sub = 0;
};
void InitializerBlock(ObjectFileWriter& w, const Initializer& i);
void InitializerObject(ObjectFileWriter& w, const Initializer& i);
// The template widget's own fields, stored after its node block: the
// embedded template and the initializers (count as given, else the number
// written).
struct TemplateWidget
{
    uint32_t version = 1;
    Ref embedded{kTemplateTypeId, cGUID()};
    std::vector<Initializer> initializers;
    std::optional<int32_t> initializerCount;
};
// The relationship to a template instance's slot: a block of version
// holding the relationship block (baseVersion, the entry's blocks written by
// entry), then the instance selection (selectorVersion; from 4 the source
// and flag bytes, before it a 32-bit source) and the explicit instance.
constexpr uint32_t kTemplateInstanceRelationshipTypeId = 0xD0E6F5A4;
constexpr uint32_t kPropertyObjectRelationshipTypeId = 0x55D40D7C;
constexpr uint32_t kTemplateInstanceTypeId = 0x7ABC85D2;
struct InstanceRelationship
{
    uint32_t version = 1;
    uint32_t baseVersion = 2;
    Body entry;
    uint32_t selectorVersion = 4;
    uint32_t source = 1; // a byte from version 4 on
    uint8_t flag = 0;
    Ref instance{kTemplateInstanceTypeId, cGUID()};
};
void InstanceRelationshipBlock(ObjectFileWriter& w, const InstanceRelationship& r);
// The relationship to a property of an embedded instance: a block of
// version holding the relationship block (baseVersion, entry), then what
// widget and name write (the widget reference's and the name's blocks).
struct PropertyRelationship
{
    uint32_t version = 1;
    uint32_t baseVersion = 2;
    Body entry;
    Body widget;
    Body name;
};
void PropertyRelationshipBlock(ObjectFileWriter& w, const PropertyRelationship& r);

struct Node;
// The template widget's block: its version, the node block, then its fields.
void TemplateWidgetBlock(ObjectFileWriter& w, const Node& n, const TemplateWidget& t);
// List data sources: the saved games of a profile (type id 0x1B5,
// versions 1-2, the profile index from version 2), the listed profiles
// (0x1EF, version 1) and the generic list (0x203, version 2, the number of
// value slots). Each block holds the list subscriber's block first.
constexpr uint32_t kSaveGameSubscriberTypeId = 0x1B5;
constexpr uint32_t kProfileSubscriberTypeId = 0x1EF;
constexpr uint32_t kGenericSubscriberTypeId = 0x203;
struct ListSource
{
    uint32_t typeId = kGenericSubscriberTypeId;
    uint32_t version = 2;
    uint32_t baseVersion = 1;
    int32_t slots = 0;
    // The saved-game source's profile index: the polymorphic expression
    // its value holder stores (none when empty).
    std::function<void(ObjectFileWriter&)> profileIndex;
};
// The list box (type id 0x86): its block holds the group block, the list
// flags and the source as a polymorphic object (kNoType: none; with
// foreignSource an empty group node stands in the source's place).
constexpr uint32_t kListBoxTypeId = 0x86;
struct ListBox
{
    uint32_t version = 3;
    uint32_t flags = 0;
    ListSource source;
    bool foreignSource = false;
};
// The button (type id 0x205): its block holds the sprite widget's block;
// version 1 then stores a count (the number of sprites when unset) and the
// sprite references.
constexpr uint32_t kButtonTypeId = 0x205;
struct Button
{
    uint32_t version = 2;
    SpriteWidget sprite;
    std::vector<Ref> sprites;
    std::optional<int32_t> spriteCount;
};
// The check box (type id 0x7F): its block holds the sprite widget's block.
constexpr uint32_t kCheckBoxTypeId = 0x7F;
struct CheckBox
{
    uint32_t version = 4;
    SpriteWidget sprite;
};
// The radar (type id 0xE114461D): its block holds the node block, then its
// fields; each enumeration value is the enumeration's reference, then the
// entry's sub-handle.
constexpr uint32_t kRadarTypeId = 0xE114461D;
struct RadarEnum
{
    Ref enumeration;
    uint32_t subHandle = 0;
};
struct Radar
{
    uint32_t version = 2;
    uint32_t flags = 0;
    int32_t maxBlips = 50;
    float size[2] = {128.0f, 128.0f};
    Ref scale{0x7B, cGUID()}; // a constant
    RadarEnum sourceRelationship;
    RadarEnum category;
    RadarEnum kindVariable;
    RadarEnum blipSpriteSet;
    RadarEnum stalkSpriteSet;
};
// The marquee (type id 0xBF): its block holds the text box block, then its
// fields; version 2 adds 8 bytes after them.
constexpr uint32_t kMarqueeTypeId = 0xBF;
struct Marquee
{
    uint32_t version = 3;
    uint32_t flags = 0;
    int32_t pauseTime = 600;
    int32_t scrollSpeed = 32;
    uint8_t extra[8] = {}; // version 2 only
};
// The edit box (type id 0x173): its block holds the text box block, the
// blink time and the cursor sprite; from version 6 the allowed-characters
// table and entry.
constexpr uint32_t kEditBoxTypeId = 0x173;
struct EditBox
{
    uint32_t version = 6;
    int32_t blinkTime = 300;
    Ref cursorSprite{kSpriteTypeId, cGUID()};
    Ref allowedTable{kStringTableTypeId, cGUID()};
    uint32_t allowedSubHandle = 0;
};

// A widget node and its children. A kind that wraps the node (the group)
// writes its block of kindVersion around the node block and its size; a
// plain kind stores the node block alone. typeId kNoType stores no object.
struct Node
{
    uint32_t typeId = kGroupTypeId;
    bool wrapped = true;
    uint32_t kindVersion = 10;
    uint32_t version = 7;
    std::string name;
    uint32_t flags = 3;
    uint32_t subHandle = 0;
    Elements handlers;
    uint32_t neighbors[4] = {};
    uint32_t anchors[2] = {};
    uint8_t selfAlignment[2] = {};
    uint8_t targetAlignment[2] = {};
    uint8_t origin = 5;
    float position[3] = {};
    float rotation[3] = {};
    float scale[3] = {1.0f, 1.0f, 1.0f};
    float offset[3] = {};
    float opacity = 1.0f;
    std::vector<Node> children;
    std::optional<int32_t> childCount;
    float size[2] = {};
    // A text box (typeId kTextBoxTypeId) writes its block around the node.
    std::optional<TextBox> textBox;
    // The same for the sprite widget, the border and the scroll box.
    std::optional<SpriteWidget> sprite;
    std::optional<Border> border;
    std::optional<ScrollBox> scrollBox;
    // A template widget (typeId kTemplateWidgetTypeId).
    std::optional<TemplateWidget> templateWidget;
    std::optional<ListBox> listBox;
    // The same for the button, the check box and the radar.
    std::optional<Button> button;
    std::optional<CheckBox> checkBox;
    std::optional<Radar> radar;
};
// The node block (the children as polymorphic widgets).
void NodeBlock(ObjectFileWriter& w, const Node& n);
// The group's block: the node block, then the width and height.
void GroupBlock(ObjectFileWriter& w, const Node& n);
// The text box's block: its version, the node block, then its fields.
void TextBoxBlock(ObjectFileWriter& w, const Node& n, const TextBox& t);
// The sprite widget's block: its version, the node block, then its fields.
void SpriteWidgetBlock(ObjectFileWriter& w, const Node& n, const SpriteWidget& s);
// The border's block: its version, the group block, then its fields.
void BorderBlock(ObjectFileWriter& w, const Node& n, const Border& b);
// The scroll box's block: its version, then the group block.
void ScrollBoxBlock(ObjectFileWriter& w, const Node& n, const ScrollBox& s);
// The button's block: its version, the sprite widget's block, then in
// version 1 the sprite list.
void ButtonBlock(ObjectFileWriter& w, const Node& n, const Button& b);
// The check box's block: its version, then the sprite widget's block.
void CheckBoxBlock(ObjectFileWriter& w, const Node& n, const CheckBox& c);
// The radar's block: its version, the node block, then its fields (the
// maximum before the size).
void RadarBlock(ObjectFileWriter& w, const Node& n, const Radar& r);
// The marquee's block: its version, the text box block, then its fields.
void MarqueeBlock(ObjectFileWriter& w, const Node& n, const TextBox& t, const Marquee& m);
// The edit box's block: its version, the text box block, then its fields.
void EditBoxBlock(ObjectFileWriter& w, const Node& n, const TextBox& t, const EditBox& e);
// The node as a polymorphic widget: its type id, then its kind's block.
void Widget(ObjectFileWriter& w, const Node& n);

// A float set: its block, the named-set block with the enumeration, the
// count (the number of values when unset) and the values.
struct FloatSet
{
    uint32_t version = 1;
    uint32_t namedVersion = 1;
    Ref enumeration;
    std::vector<float> values;
    std::optional<uint32_t> count;
};
void FloatSetBlock(ObjectFileWriter& w, const FloatSet& s);
// The set as a polymorphic element (type id 0xAE, then its block).
void FloatSetObject(ObjectFileWriter& w, const FloatSet& s);

// A UI template block.
struct Template
{
    Template();

    uint32_t version = 4;
    std::string name = "Template";
    uint32_t flags = 0;
    uint32_t memorySize = 0;
    Ref stateMachine{0xB6, cGUID()};
    Elements handlers;
    std::vector<FloatSet> variableSets;
    std::optional<int32_t> variableSetCount;
    Refs relationshipSets;
    std::vector<Refs> defaultRelationships;
    std::optional<int32_t> defaultRowCount;
    Refs timeSinceSets; // from version 2
    Refs timerSets;     // from version 4
    Elements properties;
    int32_t widgetCount = 0;
    Node root;
};
void TemplateBlock(ObjectFileWriter& w, const Template& t);

// A dialog template block around a template block; the animations from
// version 12.
struct Dialog
{
    uint32_t version = 12;
    Template body;
    uint32_t flags = 0x2;
    uint32_t initialFocus = 0;
    Ref openAnimation{0xA28D1B71, cGUID()};
    Ref closeAnimation{0xA28D1B71, cGUID()};
};
void DialogBlock(ObjectFileWriter& w, const Dialog& d);

// A UI animation track. typeId picks the class: a float track writes its
// data graph (points, one curve type each, loop regions and the values), the
// handle and string tracks their key times and values. The counts are stored
// as given (the number written when unset).
struct Track
{
    uint32_t typeId = kTrackFloatTypeId;
    uint32_t version = 1;
    uint32_t keyTypeVersion = 1;
    uint32_t keyType = 0;
    // Float tracks.
    std::vector<float> xs;
    std::vector<float> values;
    std::vector<uint8_t> curveTypes;
    std::vector<std::array<int32_t, 3>> loopRegions;
    bool looping = false;
    // Handle and string tracks: times, then references (string tracks add
    // one sub-handle per reference).
    std::vector<int32_t> times;
    std::optional<uint32_t> timeCount;
    std::vector<Ref> refs;
    std::vector<uint32_t> subHandles;
    std::optional<uint32_t> refCount;
};
void TrackBlock(ObjectFileWriter& w, const Track& t);

struct AnimationNode
{
    uint32_t version = 1;
    uint32_t widget = 0;
    std::vector<Track> tracks;
    std::optional<int32_t> trackCount;
};
void AnimationNodeBlock(ObjectFileWriter& w, const AnimationNode& n);

struct Animation
{
    uint32_t version = 1;
    std::string name = "Animation";
    uint32_t flags = 0;
    int32_t stepTime = 20;
    std::vector<AnimationNode> nodes;
    std::optional<int32_t> nodeCount;
};
void AnimationBlock(ObjectFileWriter& w, const Animation& a);

// A UI geom template block: the dynamic-geom-template block, the panel's
// width, height and world size, from version 2 the flag byte, then the
// activation event's block.
struct GeomTemplate
{
    uint32_t version = 2;
    SceneFiles::DynamicGeomTemplate base;
    int32_t width = 640;
    int32_t height = 480;
    float worldSize = 1.0f;
    uint8_t flag = 0;
    ScriptWriter::Event event;
};
void GeomTemplateBlock(ObjectFileWriter& w, const GeomTemplate& t);

// Stand-alone files of one template, one dialog template or one UI geom
// template.
std::vector<uint8_t> TemplateFile(const cGUID& guid, const Template& t);
std::vector<uint8_t> DialogFile(const cGUID& guid, const Dialog& d);
std::vector<uint8_t> GeomTemplateFile(const cGUID& guid, const GeomTemplate& t);
// The source's block.
void ListSourceBlock(ObjectFileWriter& w, const ListSource& s);
// The source as a polymorphic object: its type id, then its block.
void ListSourceObject(ObjectFileWriter& w, const ListSource& s);
// The list box's block: its version, the group block, the flags, the
// source.
void ListBoxBlock(ObjectFileWriter& w, const Node& n, const ListBox& b);
} // namespace UIFiles
