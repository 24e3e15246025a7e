#pragma once
// Writers of the stored forms of references, enumeration entries, value
// holders and the test relationship (tests/support/TestReferences.h), into
// an ObjectFileWriter.
#include "core/cGUID.h"
#include "tools/objectfile/ObjectFileWriter.h"
#include "tools/objectfile/ReferenceFiles.h"

#include <cstdint>
#include <functional>

namespace RefWriter
{
// The common reference blocks are the object-file writers'.
using ReferenceFiles::Base;
using ReferenceFiles::Body;
using ReferenceFiles::Common;
using ReferenceFiles::CommonBlock;
using ReferenceFiles::Entity;
using ReferenceFiles::EntityBlock;
using ReferenceFiles::Entry;
using ReferenceFiles::EntryBlock;
using ReferenceFiles::Explicit;
using ReferenceFiles::Handle;
using ReferenceFiles::Object;
using ReferenceFiles::Selection;
using ReferenceFiles::Value;

// The test constant value as a polymorphic object.
void Constant(ObjectFileWriter& w, float value);

// The test relationship as a polymorphic object.
void Relationship(ObjectFileWriter& w, int32_t tag, const Entry& name = {}, uint32_t partVersion = 2);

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
} // namespace RefWriter
