#include "tests/support/ReferenceFileWriter.h"

#include "tests/support/ScriptFileWriter.h"
#include "tests/support/TestReferences.h"

namespace RefWriter
{

void Constant(ObjectFileWriter& w, float value)
{
    w.TypeId(kTestConstantValueId).BeginBlock(1);
    ScriptWriter::ValuePart(w);
    w.F32(value);
    w.EndBlock();
}

void Relationship(ObjectFileWriter& w, int32_t tag, const Entry& name, uint32_t partVersion)
{
    w.TypeId(kTestRelationshipId).BeginBlock(1);
    w.BeginBlock(partVersion);
    EntryBlock(w, name);
    w.EndBlock();
    w.S32(tag);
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
} // namespace RefWriter
