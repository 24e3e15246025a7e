/*
 * Appends the stored forms of script references to a writer the caller owns, field by field in
 * stored order. Larger forms are built from smaller ones: Object and Handle write the leaves,
 * Base, Selection, Value and EntryBlock wrap them, and the remaining functions nest those inside
 * one outer block. The writer keeps a stack of open blocks, so a BeginBlock left without its
 * EndBlock would shift the end offsets of the blocks around it.
 */
#include "tools/objectfile/ReferenceFiles.h"

namespace ReferenceFiles
{

namespace
{
constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr uint32_t kEnumerationId = 0xAB;
} // namespace

void Object(ObjectFileWriter& w, const Body& body)
{
    // A body that is set must write its own type id first, since nothing is added here; an empty
    // one becomes the lone id 0xFFFFFFFF.
    if (body)
        body(w);
    else
        w.TypeId(kNone);
}

void Handle(ObjectFileWriter& w, const Explicit& e)
{
    // load goes out as the handle's inline flag, but no object data is written after it.
    if (e.guid.IsValid())
        w.StoredHandle(0, e.typeId, e.guid.m_high, e.guid.m_low, 0, "", e.load);
    else
        w.StoredHandle(-1, 0, 0, 0, 0, "", false);
}

void Base(ObjectFileWriter& w, const Body& relationship, uint32_t version)
{
    w.BeginBlock(version);
    Object(w, relationship);
    w.EndBlock();
}

void Selection(ObjectFileWriter& w, int32_t primary, const Explicit& e, uint32_t version)
{
    w.BeginBlock(version);
    w.S32(primary);
    Handle(w, e);
    w.EndBlock();
}

void CommonBlock(ObjectFileWriter& w, const Common& c)
{
    w.BeginBlock(c.version);
    Base(w, c.relationship, c.baseVersion);
    Selection(w, c.primary, c.object);
    w.EndBlock();
}

void Value(ObjectFileWriter& w, const Body& expression, uint32_t version)
{
    w.BeginBlock(version);
    Object(w, expression);
    w.EndBlock();
}

void EntryBlock(ObjectFileWriter& w, const Entry& e)
{
    w.BeginBlock(e.version);
    const bool nested = e.version >= 5;
    // From version 5 the source and position are bytes in a nested block that also holds the
    // handle and sub. Version 4 stores the source as a full word, drops position and opens no
    // nested block.
    if (nested)
        w.BeginBlock(e.nestedVersion).U8(e.source).U8(e.position);
    else
        w.U32(e.source);
    Handle(w, {kEnumerationId, e.enumeration});
    w.U32(e.sub);
    if (nested)
        w.EndBlock();
    Value(w, e.offset);
    w.EndBlock();
}

void EntityBlock(ObjectFileWriter& w, const Entity& e)
{
    w.BeginBlock(e.version);
    Base(w, e.relationship, e.baseVersion);
    w.BeginBlock(2).U8(e.primary).U8(e.hop1).U8(e.hop2);
    Handle(w, e.entity);
    w.EndBlock();
    EntryBlock(w, e.name);
    w.EndBlock();
}

void EntityTemplateBlock(ObjectFileWriter& w, const EntityTemplate& t)
{
    w.BeginBlock(t.version);
    Base(w, t.relationship, t.baseVersion);
    Selection(w, t.primary, t.object);
    Object(w, t.entity);
    w.EndBlock();
}

void CameraBlock(ObjectFileWriter& w, int32_t kind, const Entity& entity, uint32_t version)
{
    w.BeginBlock(version);
    w.S32(kind);
    EntityBlock(w, entity);
    w.EndBlock();
}

void UIInstanceBlock(ObjectFileWriter& w, const UIInstance& i)
{
    w.BeginBlock(1);
    Base(w);
    w.BeginBlock(4).U8(i.source).U8(i.parent);
    Handle(w, i.instance);
    w.EndBlock();
    EntryBlock(w, i.relationship);
    w.EndBlock();
}

void UIWidgetBlock(ObjectFileWriter& w, const UIWidget& u)
{
    w.BeginBlock(2);
    Base(w);
    w.BeginBlock(2).U8(u.source).U8(u.relation);
    Handle(w, u.widgetTemplate);
    w.U32(u.widget).EndBlock();
    w.BeginBlock(4).U8(u.instanceSource).U8(u.instanceParent);
    Handle(w, u.instance);
    w.EndBlock();
    w.EndBlock();
}

} // namespace ReferenceFiles
