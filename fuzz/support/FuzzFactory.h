#pragma once
// A factory with a group of every registered type (stored inside other
// files or in files of their own), for targets whose objects live in groups
// and read references in a pool that can resolve them.
#include "core/cFactory.h"

class cFuzzFactory : public cFactory
{
    C_REFLECTED_CLASS(cFuzzFactory, cFactory)
public:
    explicit cFuzzFactory(cBase* owner = nullptr) : cFactory(owner) { CreateGroups(true, true, false); }
    ~cFuzzFactory() override { DeleteGroups(); }
    void AssignCopy(const cBase* source) override { cFactory::AssignCopy(source); }
};
