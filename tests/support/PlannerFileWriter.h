#pragma once
// Writers of the stored forms of planner tasks and methods into an
// ObjectFileWriter. Events are written with ScriptWriter (an event whose
// count is 0 is empty).
#include "tests/support/ScriptFileWriter.h"
#include "tools/objectfile/ObjectFileWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace PlannerWriter
{
constexpr uint32_t kPrimitiveTaskId = 0x2CD;
constexpr uint32_t kCompoundTaskId = 0x2CE;
constexpr uint32_t kMethodId = 0x2C8;

// An event returning value (the test return node), or an empty one.
ScriptWriter::Event Returning(float value);
ScriptWriter::Event Empty();

// A reference to a task stored in its own file ("Planner Tasks"), loaded
// when it is read.
struct TaskRef
{
    uint32_t typeId = kPrimitiveTaskId;
    uint32_t high = 0, low = 0;
};

struct Method
{
    uint32_t version = 2;
    std::string name = "Method";
    ScriptWriter::Event precondition = Empty();
    std::vector<TaskRef> subTasks;
    bool parametersEnabled = false;
    std::vector<float> parameters;
    bool loop = false;
    ScriptWriter::Event loopExit = Empty();
};
void MethodBlock(ObjectFileWriter& w, const Method& m);

struct Primitive
{
    uint32_t version = 2;
    uint32_t taskPartVersion = 1;
    std::string name = "Primitive";
    bool fixedCost = true;
    float cost = 10.0f;
    ScriptWriter::Event costEvent = Empty();
    ScriptWriter::Event precondition = Empty();
    ScriptWriter::Event op = Empty();
    bool waitForCompletion = false;
    ScriptWriter::Event completionCheck = Empty();
    int32_t checkInterval = 600;
    bool reported = false;
};
void PrimitiveBlock(ObjectFileWriter& w, const Primitive& p);

struct Compound
{
    uint32_t version = 3;
    std::string name = "Compound";
    bool firstValid = true;
    std::vector<Method> methods;
    // Writes a type id of another class in place of method i (-1: none).
    int foreignMethod = -1;
};
void CompoundBlock(ObjectFileWriter& w, const Compound& c);
} // namespace PlannerWriter
