#pragma once
// Writers of the stored forms of the test value and the test relationship
// (tests/support/TestReferences.h); the reference writers they build on are
// the object-file writers'.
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
using ReferenceFiles::CameraBlock;
using ReferenceFiles::Common;
using ReferenceFiles::CommonBlock;
using ReferenceFiles::Entity;
using ReferenceFiles::EntityBlock;
using ReferenceFiles::EntityTemplate;
using ReferenceFiles::EntityTemplateBlock;
using ReferenceFiles::Entry;
using ReferenceFiles::EntryBlock;
using ReferenceFiles::Explicit;
using ReferenceFiles::Handle;
using ReferenceFiles::Object;
using ReferenceFiles::Selection;
using ReferenceFiles::UIInstance;
using ReferenceFiles::UIInstanceBlock;
using ReferenceFiles::UIWidget;
using ReferenceFiles::UIWidgetBlock;
using ReferenceFiles::Value;

// The test constant value as a polymorphic object.
void Constant(ObjectFileWriter& w, float value);
// The test relationship as a polymorphic object.
void Relationship(ObjectFileWriter& w, int32_t tag, const Entry& name = {}, uint32_t partVersion = 2);
} // namespace RefWriter
