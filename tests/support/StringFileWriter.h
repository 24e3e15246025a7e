#pragma once
// Writers of the stored forms of string references, format strings, event
// parameters, surface-property references and the test string values
// (tests/support/TestStringValues.h).
#include "tests/support/ReferenceFileWriter.h"
#include "tools/objectfile/StringFiles.h"

#include <cstdint>
#include <string>
#include <vector>

namespace StringWriter
{
using RefWriter::Body;
using RefWriter::Explicit;

// Strings and tables are the object-file writers'.
using StringFiles::String;
using StringFiles::StringBlock;
using StringFiles::StringObject;
using StringFiles::Table;
using StringFiles::TableBlock;

// A string reference's block.
struct Desired
{
    uint32_t version = 1;
    uint32_t selectionVersion = 3;
    uint8_t primary = 7;
    uint8_t position = 0;
    Explicit table;
    uint32_t sub = 0;
    Body operand;
    Body relationship;
};
void DesiredBlock(ObjectFileWriter& w, const Desired& d);
// The bare entry older owners stored.
void Entry(ObjectFileWriter& w, const Explicit& table, uint32_t sub);

// A format string as a polymorphic object.
struct Format
{
    uint32_t version = 1;
    Explicit table;
    uint32_t sub = 0;
    std::vector<Body> numbers;
    std::vector<Body> texts;
};
void FormatObject(ObjectFileWriter& w, const Format& f);

// The base part of a string value: the string-value block, inside the
// string-l-value block for an l-value.
void BasePart(ObjectFileWriter& w, bool lvalue);

// The fixed test string as a polymorphic object.
void FixedObject(ObjectFileWriter& w, bool writes, const std::string& text);

// An event parameters block. Version 3 writes entries as an array; older
// versions write oldEntry's plain block.
struct Params
{
    uint32_t version = 3;
    std::vector<Body> objects;
    std::vector<Body> entries;
    RefWriter::Entry oldEntry;
    Body text;
};
void ParamsBlock(ObjectFileWriter& w, const Params& p);

// A surface-property reference's block.
struct Surface
{
    uint32_t version = 1;
    uint32_t selectorVersion = 2;
    uint8_t source = 1;
    uint8_t position = 0;
    Explicit table;
    uint32_t entry = 0;
    Body offset;
};
void SurfaceBlock(ObjectFileWriter& w, const Surface& s);
} // namespace StringWriter
