#pragma once
// Writers of the stored forms of scene objects and their templates, for the
// scene tests and the seeds of the scene fuzz target. Each writes the
// object's block (inside whatever file or block holds it); a version other
// than the one the runtime reads is written as given, so tests can store the
// forms the readers refuse.
#include "tools/objectfile/ObjectFileWriter.h"

#include <cstdint>
#include <string>

namespace SceneFiles
{
// The geom block: a version and no fields.
void GeomBlock(ObjectFileWriter& w, uint32_t version = 1);
// The static-geom block: its version, holding a geom block.
void StaticGeomBlock(ObjectFileWriter& w, uint32_t version = 1, uint32_t geomVersion = 1);
// The dynamic-geom block: its version, holding a geom block.
void DynamicGeomBlock(ObjectFileWriter& w, uint32_t version = 1, uint32_t geomVersion = 1);

struct DynamicGeomTemplate
{
    uint32_t version = 3;
    // The geom-template block inside, holding the stored-object part.
    uint32_t geomTemplateVersion = 1;
    std::string name;
    uint16_t objectFlags = 0;
    // Version 2 stores one more word, which the runtime does not use.
    uint32_t unusedWord = 0;
};
// The dynamic-geom-template block.
void DynamicGeomTemplateBlock(ObjectFileWriter& w, const DynamicGeomTemplate& t);
} // namespace SceneFiles
