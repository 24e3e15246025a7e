/*
 * Serialises UI templates, dialogs, animations, panels and list sources as nested versioned blocks
 * in an ObjectFileWriter. A writer opens a block, writes the block of the kind it builds on, then
 * adds its own fields and closes it, so field order and block pairing are the format. A template
 * reaches its widgets through its root group, and NodeBlock and Widget call each other to descend
 * the tree. Versions, type ids and counts come from the structs and are stored as given, without
 * being checked against each other.
 */
#include "tools/objectfile/UIFiles.h"

namespace UIFiles
{
namespace
{
// The array reference fixes the length at compile time, so a two-element size cannot be passed
// here by mistake.
void Floats(ObjectFileWriter& w, const float (&v)[3])
{
    w.F32(v[0]).F32(v[1]).F32(v[2]);
}
} // namespace

void Reference(ObjectFileWriter& w, const Ref& r)
{
    // With an invalid GUID the none form is stored: -1 first, then zeros, so typeId and load have
    // no effect.
    if (r.guid.IsValid())
        w.StoredHandle(0, r.typeId, r.guid.m_high, r.guid.m_low, 0, "", r.load);
    else
        w.StoredHandle(-1, 0, 0, 0, 0, "", false);
}

void ElementArray(ObjectFileWriter& w, const Elements& e)
{
    // The callback's output is not counted. A caller that sets elements must set written or count
    // too: a callback emitting two elements with written left at 0 stores a count of 0 in front of
    // them.
    w.S32(e.count.value_or(e.written));
    if (e.elements)
        e.elements(w);
}

void RefList(ObjectFileWriter& w, const Refs& r)
{
    // count replaces only the stored number. Two references with count 5 store 5, then just the
    // two references.
    w.S32(r.count.value_or(static_cast<int32_t>(r.refs.size())));
    for (const Ref& ref : r.refs)
        Reference(w, ref);
}

void NodeBlock(ObjectFileWriter& w, const Node& n)
{
    w.BeginBlock(n.version);
    // The name sits in a block of its own that closes before the flags, which belong to the node's
    // block.
    w.BeginBlock(1).Name(n.name, 0).EndBlock();
    w.U32(n.flags).U32(n.subHandle);
    ElementArray(w, n.handlers);
    for (uint32_t neighbor : n.neighbors)
        w.U32(neighbor);
    for (uint32_t anchor : n.anchors)
        w.U32(anchor);
    w.U8(n.selfAlignment[0]).U8(n.selfAlignment[1]).U8(n.targetAlignment[0]).U8(n.targetAlignment[1]);
    w.U8(n.origin);
    Floats(w, n.position);
    Floats(w, n.rotation);
    Floats(w, n.scale);
    Floats(w, n.offset);
    w.F32(n.opacity);
    // Children go out depth first inside this node's still open block. A child of kNoType writes
    // only its type id but still counts as one.
    w.S32(n.childCount.value_or(static_cast<int32_t>(n.children.size())));
    for (const Node& child : n.children)
        Widget(w, child);
    w.EndBlock();
}

void GroupBlock(ObjectFileWriter& w, const Node& n)
{
    // Two versions are in play: by default a block of version 10 wraps a node block of version 7.
    // The size follows the inner block and so comes after all descendants; a plain NodeBlock
    // leaves the size out.
    w.BeginBlock(n.kindVersion);
    NodeBlock(w, n);
    w.F32(n.size[0]).F32(n.size[1]);
    w.EndBlock();
}

void TextBoxBlock(ObjectFileWriter& w, const Node& n, const TextBox& t)
{
    w.BeginBlock(t.version);
    NodeBlock(w, n);
    w.U16(t.flags).U8(t.origin);
    Reference(w, t.fontStyle);
    Reference(w, t.table);
    // The widths are part of the layout: a 32-bit sub-handle, a 16-bit capacity, then two single
    // bytes.
    w.U32(t.subHandle).U16(t.capacity).U8(t.numberParams).U8(t.fitMode);
    w.S32(t.stringCount.value_or(static_cast<int32_t>(t.stringCapacities.size())));
    for (int32_t c : t.stringCapacities)
        w.S32(c);
    w.S32(t.spriteCount.value_or(static_cast<int32_t>(t.sprites.size())));
    for (const Ref& r : t.sprites)
        Reference(w, r);
    w.F32(t.localSize[0]).F32(t.localSize[1]).F32(t.maxSize[0]).F32(t.maxSize[1]);
    w.EndBlock();
}

void SpriteWidgetBlock(ObjectFileWriter& w, const Node& n, const SpriteWidget& s)
{
    w.BeginBlock(s.version);
    NodeBlock(w, n);
    w.U32(s.drawFlags);
    Reference(w, s.sprite);
    w.F32(s.size[0]).F32(s.size[1]);
    w.EndBlock();
}

void BorderBlock(ObjectFileWriter& w, const Node& n, const Border& b)
{
    w.BeginBlock(b.version);
    // This makes three levels, border, group and node, so the group's size is stored before the
    // border's own fields.
    GroupBlock(w, n);
    w.U32(b.flags).F32(b.minContentSize[0]).F32(b.minContentSize[1]);
    for (float margin : b.margins)
        w.F32(margin);
    Reference(w, b.sprite);
    w.EndBlock();
}

void ScrollBoxBlock(ObjectFileWriter& w, const Node& n, const ScrollBox& s)
{
    w.BeginBlock(s.version);
    GroupBlock(w, n);
    w.EndBlock();
}

void ButtonBlock(ObjectFileWriter& w, const Node& n, const Button& b)
{
    w.BeginBlock(b.version);
    SpriteWidgetBlock(w, n, b.sprite);
    // Tests for exactly 1: under the default version 2, sprites and spriteCount are ignored and
    // not even a zero count is stored.
    if (b.version == 1)
    {
        w.S32(b.spriteCount.value_or(static_cast<int32_t>(b.sprites.size())));
        for (const Ref& r : b.sprites)
            Reference(w, r);
    }
    w.EndBlock();
}

void CheckBoxBlock(ObjectFileWriter& w, const Node& n, const CheckBox& c)
{
    w.BeginBlock(c.version);
    SpriteWidgetBlock(w, n, c.sprite);
    w.EndBlock();
}

void RadarBlock(ObjectFileWriter& w, const Node& n, const Radar& r)
{
    w.BeginBlock(r.version);
    NodeBlock(w, n);
    w.U32(r.flags).S32(r.maxBlips).F32(r.size[0]).F32(r.size[1]);
    Reference(w, r.scale);
    // The order of this list is the stored order. The pointers refer to members of r, so nothing
    // is copied.
    for (const RadarEnum* e : {&r.sourceRelationship, &r.category, &r.kindVariable, &r.blipSpriteSet,
                               &r.stalkSpriteSet})
    {
        Reference(w, e->enumeration);
        w.U32(e->subHandle);
    }
    w.EndBlock();
}

void MarqueeBlock(ObjectFileWriter& w, const Node& n, const TextBox& t, const Marquee& m)
{
    w.BeginBlock(m.version);
    TextBoxBlock(w, n, t);
    w.U32(m.flags).S32(m.pauseTime).S32(m.scrollSpeed);
    // Only version 2 has these bytes; the default version 3 ends after the scroll speed, so a >=
    // test would be wrong here.
    if (m.version == 2)
        for (uint8_t b : m.extra)
            w.U8(b);
    w.EndBlock();
}

void EditBoxBlock(ObjectFileWriter& w, const Node& n, const TextBox& t, const EditBox& e)
{
    w.BeginBlock(e.version);
    TextBoxBlock(w, n, t);
    w.S32(e.blinkTime);
    Reference(w, e.cursorSprite);
    if (e.version >= 6)
    {
        Reference(w, e.allowedTable);
        w.U32(e.allowedSubHandle);
    }
    w.EndBlock();
}

void Widget(ObjectFileWriter& w, const Node& n)
{
    // typeId is stored but does not choose the block; the first optional set in the chain below
    // does. A node with both textBox and sprite goes out as a text box, so whoever sets an
    // optional must also set the matching typeId.
    w.TypeId(n.typeId);
    // The type id alone stands for no object, so the node's fields and children are dropped.
    if (n.typeId == kNoType)
        return;
    if (n.textBox)
        TextBoxBlock(w, n, *n.textBox);
    else if (n.sprite)
        SpriteWidgetBlock(w, n, *n.sprite);
    else if (n.border)
        BorderBlock(w, n, *n.border);
    else if (n.scrollBox)
        ScrollBoxBlock(w, n, *n.scrollBox);
    else if (n.templateWidget)
        TemplateWidgetBlock(w, n, *n.templateWidget);
    else if (n.listBox)
        ListBoxBlock(w, n, *n.listBox);
    else if (n.button)
        ButtonBlock(w, n, *n.button);
    else if (n.checkBox)
        CheckBoxBlock(w, n, *n.checkBox);
    else if (n.radar)
        RadarBlock(w, n, *n.radar);
    else if (n.wrapped)
        GroupBlock(w, n);
    else
        NodeBlock(w, n);
}

void FloatSetBlock(ObjectFileWriter& w, const FloatSet& s)
{
    w.BeginBlock(s.version);
    w.BeginBlock(s.namedVersion);
    Reference(w, s.enumeration);
    // The named-set block holds only the enumeration; the count and values belong to the outer
    // block.
    w.EndBlock();
    w.U32(s.count.value_or(static_cast<uint32_t>(s.values.size())));
    for (float v : s.values)
        w.F32(v);
    w.EndBlock();
}

void FloatSetObject(ObjectFileWriter& w, const FloatSet& s)
{
    w.TypeId(kFloatSetTypeId);
    FloatSetBlock(w, s);
}

Template::Template()
{
    // The root keeps the other Node defaults, which make it a group without children.
    root.name = "Main";
    root.subHandle = kRootSubHandle;
}

void TemplateBlock(ObjectFileWriter& w, const Template& t)
{
    w.BeginBlock(t.version);
    w.ObjectPart(t.name);
    w.U32(t.flags).U32(t.memorySize);
    Reference(w, t.stateMachine);
    ElementArray(w, t.handlers);
    w.S32(t.variableSetCount.value_or(static_cast<int32_t>(t.variableSets.size())));
    for (const FloatSet& s : t.variableSets)
        FloatSetObject(w, s);
    RefList(w, t.relationshipSets);
    // Rows may differ in length, as each stores its own count. Rows of one and three references
    // store 2, then 1 and its reference, then 3 and its references.
    w.S32(t.defaultRowCount.value_or(static_cast<int32_t>(t.defaultRelationships.size())));
    for (const Refs& row : t.defaultRelationships)
        RefList(w, row);
    // Lists an older version lacks are left out entirely, not stored empty. Version 3 writes
    // timeSinceSets but not timerSets; version 1 writes neither.
    if (t.version >= 2)
        RefList(w, t.timeSinceSets);
    if (t.version >= 4)
        RefList(w, t.timerSets);
    ElementArray(w, t.properties);
    // Not computed from the root's tree: it stays 0 unless the caller sets it.
    w.S32(t.widgetCount);
    // The root is written directly as a group, with no type id before it, so its typeId, wrapped
    // and optional kinds are ignored.
    GroupBlock(w, t.root);
    w.EndBlock();
}

void DialogBlock(ObjectFileWriter& w, const Dialog& d)
{
    w.BeginBlock(d.version);
    // The body carries its own version, independent of the dialog's, as well as the name.
    TemplateBlock(w, d.body);
    w.U32(d.flags).U32(d.initialFocus);
    if (d.version >= 12)
    {
        Reference(w, d.openAnimation);
        Reference(w, d.closeAnimation);
    }
    w.EndBlock();
}

void GeomTemplateBlock(ObjectFileWriter& w, const GeomTemplate& t)
{
    w.BeginBlock(t.version);
    SceneFiles::DynamicGeomTemplateBlock(w, t.base);
    w.S32(t.width).S32(t.height).F32(t.worldSize);
    // Version 1 has no placeholder for the flag, so the event follows the world size at once.
    if (t.version >= 2)
        w.U8(t.flag);
    ScriptWriter::EventBlock(w, t.event);
    w.EndBlock();
}

void TrackBlock(ObjectFileWriter& w, const Track& t)
{
    w.BeginBlock(t.version);
    w.BeginBlock(t.keyTypeVersion).U32(t.keyType).EndBlock();
    if (t.typeId == kTrackFloatTypeId)
    {
        // Three blocks open here. The innermost, of version 2, holds the points, curve types, loop
        // regions and looping flag and closes before the values, which belong to the middle block;
        // the last two closes end the middle and outer ones.
        w.BeginBlock(1).BeginBlock(1);
        w.BeginBlock(2);
        w.U32(static_cast<uint32_t>(t.xs.size()));
        for (float x : t.xs)
            w.F32(x);
        // Each array stores its own size, so keeping xs, curveTypes and values equally long is up
        // to the caller.
        w.U32(static_cast<uint32_t>(t.curveTypes.size()));
        for (uint8_t type : t.curveTypes)
            w.U8(type);
        w.U32(static_cast<uint32_t>(t.loopRegions.size()));
        for (const auto& r : t.loopRegions)
            w.S32(r[0]).S32(r[1]).S32(r[2]);
        w.Bool(t.looping);
        w.EndBlock();
        w.U32(static_cast<uint32_t>(t.values.size()));
        for (float v : t.values)
            w.F32(v);
        w.EndBlock().EndBlock();
    }
    else
    {
        w.U32(t.timeCount.value_or(static_cast<uint32_t>(t.times.size())));
        for (int32_t time : t.times)
            w.S32(time);
        w.U32(t.refCount.value_or(static_cast<uint32_t>(t.refs.size())));
        // Indexed because subHandles runs parallel to refs. Missing entries are stored as 0 and
        // surplus ones ignored: three references with sub-handles 7 and 9 store 7, 9 and 0.
        for (size_t i = 0; i < t.refs.size(); ++i)
        {
            Reference(w, t.refs[i]);
            if (t.typeId == kTrackStringTypeId)
                w.U32(i < t.subHandles.size() ? t.subHandles[i] : 0);
        }
    }
    w.EndBlock();
}

void AnimationNodeBlock(ObjectFileWriter& w, const AnimationNode& n)
{
    w.BeginBlock(n.version);
    w.U32(n.widget);
    w.S32(n.trackCount.value_or(static_cast<int32_t>(n.tracks.size())));
    for (const Track& t : n.tracks)
    {
        // The type id stands outside the track's block, and TrackBlock uses the same field to pick
        // the layout.
        w.TypeId(t.typeId);
        TrackBlock(w, t);
    }
    w.EndBlock();
}

void AnimationBlock(ObjectFileWriter& w, const Animation& a)
{
    w.BeginBlock(a.version);
    w.ObjectPart(a.name);
    w.U32(a.flags).S32(a.stepTime);
    w.S32(a.nodeCount.value_or(static_cast<int32_t>(a.nodes.size())));
    for (const AnimationNode& n : a.nodes)
    {
        w.TypeId(kAnimationNodeTypeId);
        AnimationNodeBlock(w, n);
    }
    w.EndBlock();
}

std::vector<uint8_t> TemplateFile(const cGUID& guid, const Template& t)
{
    // The callback holds t by reference, so it must not be kept beyond this call.
    return ObjectFile(guid.m_high, guid.m_low, kTemplateTypeId, [&](ObjectFileWriter& w) { TemplateBlock(w, t); });
}

std::vector<uint8_t> DialogFile(const cGUID& guid, const Dialog& d)
{
    return ObjectFile(guid.m_high, guid.m_low, kDialogTypeId, [&](ObjectFileWriter& w) { DialogBlock(w, d); });
}

std::vector<uint8_t> GeomTemplateFile(const cGUID& guid, const GeomTemplate& t)
{
    return ObjectFile(guid.m_high, guid.m_low, kGeomTemplateTypeId,
                      [&](ObjectFileWriter& w) { GeomTemplateBlock(w, t); });
}

void EnumValueData(ObjectFileWriter& w, const EnumValue& v)
{
    Reference(w, v.enumeration);
    w.U32(v.sub);
}

void PropertyObject(ObjectFileWriter& w, const Property& p)
{
    w.TypeId(p.typeId);
    PropertyBlock(w, p);
}

void PropertyBlock(ObjectFileWriter& w, const Property& p)
{
    w.BeginBlock(p.version);
    w.BeginBlock(p.baseVersion);
    EnumValueData(w, p.name);
    w.EndBlock();
    // Any other type id takes the binding form, so a new kind with its own fields needs a branch
    // here.
    if (p.typeId == kPropertyWidgetTypeId)
    {
        w.U32(p.keyType);
        Reference(w, p.widgetTemplate);
        w.U32(p.widget);
    }
    else
    {
        EnumValueData(w, p.binding);
    }
    w.EndBlock();
}

void InitializerObject(ObjectFileWriter& w, const Initializer& i)
{
    w.TypeId(i.typeId);
    InitializerBlock(w, i);
}

void InitializerBlock(ObjectFileWriter& w, const Initializer& i)
{
    w.BeginBlock(i.version);
    w.BeginBlock(i.baseVersion);
    EnumValueData(w, i.name);
    w.EndBlock();
    // Just one of the three payloads is stored. Any type id other than float or handle is written
    // as a string-table entry.
    if (i.typeId == kInitializerFloatTypeId)
        w.F32(i.value);
    else if (i.typeId == kInitializerHandleTypeId)
        Reference(w, i.object);
    else
    {
        Reference(w, i.table);
        w.U32(i.sub);
    }
    w.EndBlock();
}

void TemplateWidgetBlock(ObjectFileWriter& w, const Node& n, const TemplateWidget& t)
{
    w.BeginBlock(t.version);
    NodeBlock(w, n);
    Reference(w, t.embedded);
    // The initializers come after the whole node block, hence after the node's children.
    w.S32(t.initializerCount.value_or(static_cast<int32_t>(t.initializers.size())));
    for (const Initializer& i : t.initializers)
        InitializerObject(w, i);
    w.EndBlock();
}

void InstanceRelationshipBlock(ObjectFileWriter& w, const InstanceRelationship& r)
{
    w.BeginBlock(r.version);
    w.BeginBlock(r.baseVersion);
    // Calling an empty std::function throws, so an unset entry leaves the block without contents.
    if (r.entry)
        r.entry(w);
    w.EndBlock();
    w.BeginBlock(r.selectorVersion);
    // The two forms differ in size, two bytes against four. The cast keeps the low 8 bits, so a
    // source of 0x101 is stored as 1 from version 4 on; before it, flag is not stored.
    if (r.selectorVersion >= 4)
        w.U8(static_cast<uint8_t>(r.source)).U8(r.flag);
    else
        w.U32(r.source);
    Reference(w, r.instance);
    w.EndBlock();
    w.EndBlock();
}

void PropertyRelationshipBlock(ObjectFileWriter& w, const PropertyRelationship& r)
{
    w.BeginBlock(r.version);
    w.BeginBlock(r.baseVersion);
    if (r.entry)
        r.entry(w);
    w.EndBlock();
    // These write into the outer block, after the base block has closed. An unset one leaves no
    // mark in the output.
    if (r.widget)
        r.widget(w);
    if (r.name)
        r.name(w);
    w.EndBlock();
}

void ListSourceBlock(ObjectFileWriter& w, const ListSource& s)
{
    w.BeginBlock(s.version);
    // The base block has no fields, but its version is still stored.
    w.BeginBlock(s.baseVersion).EndBlock();
    if (s.typeId == kSaveGameSubscriberTypeId && s.version >= 2)
    {
        w.BeginBlock(1);
        // An unset profile index is stored as kNoType, so this block always holds a polymorphic
        // object. Version 1 omits the block altogether.
        if (s.profileIndex)
            s.profileIndex(w);
        else
            w.TypeId(kNoType);
        w.EndBlock();
    }
    if (s.typeId == kGenericSubscriberTypeId)
        w.S32(s.slots);
    w.EndBlock();
}

void ListSourceObject(ObjectFileWriter& w, const ListSource& s)
{
    w.TypeId(s.typeId);
    if (s.typeId != kNoType)
        ListSourceBlock(w, s);
}

void ListBoxBlock(ObjectFileWriter& w, const Node& n, const ListBox& b)
{
    w.BeginBlock(b.version);
    GroupBlock(w, n);
    w.U32(b.flags);
    // foreignSource takes precedence over source. The type id is written here because GroupBlock
    // does not write one.
    if (b.foreignSource)
    {
        w.TypeId(kGroupTypeId);
        GroupBlock(w, Node{});
    }
    else
        ListSourceObject(w, b.source);
    w.EndBlock();
}
} // namespace UIFiles
