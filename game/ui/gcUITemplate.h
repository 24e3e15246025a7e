#pragma once
// A user-interface template ("UITemplates", "ui"): the stored description of
// a dialog that the runtime opens on a user interface. So far its type, so
// that the game can name the dialogs it opens; its widgets and reading come
// with the user interface.
#include "core/cObject.h"

class gcUITemplate : public cObject
{
    C_REFLECTED_CLASS(gcUITemplate, cObject)
public:
    explicit gcUITemplate(cBase* owner = nullptr) : cObject(owner) {}
};
