#pragma once
// A data table with typed columns, stored in a file of its own
// ("TableTemplates", "tt"). So far only its type record: columns, rows and
// queries come with the tables.
#include "core/cObject.h"

class gcTableTemplate : public cObject
{
    C_REFLECTED_CLASS(gcTableTemplate, cObject)
public:
    explicit gcTableTemplate(cBase* owner = nullptr) : cObject(owner) {}
};
