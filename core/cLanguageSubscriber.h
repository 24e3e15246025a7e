#pragma once
// The list of supported text languages for a user-interface list. Each item
// is a language carried as the bit pattern of the float (language + 1)
// (cLanguage::ItemFromLanguage); rows count only supported languages, in
// language order.
#include "core/cListSubscriber.h"

class cLanguageSubscriber : public cListSubscriber
{
    C_REFLECTED_CLASS(cLanguageSubscriber, cListSubscriber)
public:
    explicit cLanguageSubscriber(cBase* owner = nullptr) : cListSubscriber(owner) {}
    // Does not leave the ring: the owner detaches the subscriber first.
    ~cLanguageSubscriber() override = default;

    void AssignCopy(const cBase* source) override;
    // A block of version 1 holding the list subscriber's block; any other
    // version is skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;

    // Sets the attached flag when it is clear and subscribes to the language
    // list, which announces every supported language.
    void Attach() override;
    // Leaves the language list's ring when linked, then clears the view
    // state when attached.
    void Detach() override;
    // Rows before the item's language when it is supported, else -1.
    int GetIndex(void* item) const override;
    // The item of the row-th supported language; null past the last one.
    void* GetItem(int row) const override;
    void SetItem(int, void*) override {}
};
