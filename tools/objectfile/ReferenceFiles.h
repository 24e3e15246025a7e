#pragma once
// Writers of the stored forms of script references, into an
// ObjectFileWriter: the explicit handle, the base and selection blocks, the
// references of the common shape, value holders, enumeration entries and
// entity references. Script data on the disc and the tests write them alike.
#include "core/cGUID.h"
#include "tools/objectfile/ObjectFileWriter.h"

#include <cstdint>
#include <functional>

namespace ReferenceFiles
{
using Body = std::function<void(ObjectFileWriter&)>;

// A stored handle naming an object by type and GUID, or none when the GUID
// is not valid.
struct Explicit
{
    uint32_t typeId = 0;
    cGUID guid;
    // The object is loaded from its own file when it is not there yet.
    bool load = false;
};
void Handle(ObjectFileWriter& w, const Explicit& e);
// A polymorphic object that body writes, or none.
void Object(ObjectFileWriter& w, const Body& body);

// The base block around the owned relationship (relationship writes the
// polymorphic object; none when null).
void Base(ObjectFileWriter& w, const Body& relationship = nullptr, uint32_t version = 1);
// The common selection block: primary source and explicit object.
void Selection(ObjectFileWriter& w, int32_t primary, const Explicit& e = {}, uint32_t version = 3);

// A reference of the common shape.
struct Common
{
    uint32_t version = 1;
    uint32_t baseVersion = 1;
    int32_t primary = 7;
    Explicit object;
    Body relationship;
};
void CommonBlock(ObjectFileWriter& w, const Common& c);

// A value holder's block around an expression (none when null).
void Value(ObjectFileWriter& w, const Body& expression = nullptr, uint32_t version = 1);
// An enumeration entry's block (the enumeration not stored in place).
struct Entry
{
    uint32_t version = 5;
    uint32_t nestedVersion = 2;
    uint8_t source = 0;
    uint8_t position = 0;
    cGUID enumeration; // none when not valid
    uint32_t sub = 0;
    Body offset;
};
void EntryBlock(ObjectFileWriter& w, const Entry& e);

// An entity reference's block.
struct Entity
{
    uint32_t version = 3;
    uint32_t baseVersion = 1;
    uint8_t primary = 1;
    uint8_t hop1 = 0;
    uint8_t hop2 = 0;
    Explicit entity;
    Entry name;
    Body relationship;
};
void EntityBlock(ObjectFileWriter& w, const Entity& e);
// An entity-template reference's block (entity writes the polymorphic
// entity reference; none when null).
struct EntityTemplate
{
    uint32_t version = 2;
    uint32_t baseVersion = 1;
    int32_t primary = 7;
    Explicit object;
    Body entity;
    Body relationship;
};
void EntityTemplateBlock(ObjectFileWriter& w, const EntityTemplate& t);

// A camera reference's block.
void CameraBlock(ObjectFileWriter& w, int32_t kind, const Entity& entity, uint32_t version = 1);

// A UI template instance reference's block (version 1): the base block, the
// instance selection (version 4: source, parent value, explicit instance),
// then the relationship entry.
struct UIInstance
{
    uint8_t source = 1;
    uint8_t parent = 0;
    Explicit instance;
    Entry relationship;
};
void UIInstanceBlock(ObjectFileWriter& w, const UIInstance& i);
// A UI widget reference's block (version 2): the base block, the widget
// selection (version 2: source, relation, template, widget sub-handle), then
// the instance selection (version 4).
struct UIWidget
{
    uint8_t source = 1;
    uint8_t relation = 0;
    Explicit widgetTemplate;
    uint32_t widget = 0;
    uint8_t instanceSource = 1;
    uint8_t instanceParent = 0;
    Explicit instance;
};
void UIWidgetBlock(ObjectFileWriter& w, const UIWidget& u);
} // namespace ReferenceFiles
