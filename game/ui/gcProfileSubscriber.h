#pragma once
// The player profiles that the game settings listed, as a list data source.
// The item of a listed profile is its profile number + 1, and the row of an
// item is that number, so rows and numbers agree while the listed profiles
// carry the numbers 0, 1, 2 and so on in order.
#include "core/cListSubscriber.h"

class gcProfileSubscriber : public cListSubscriber
{
    C_REFLECTED_CLASS(gcProfileSubscriber, cListSubscriber)
public:
    static constexpr unsigned kVersion = 1;

    explicit gcProfileSubscriber(cBase* owner = nullptr) : cListSubscriber(owner) {}
    // Leaves the ring it joined when still linked.
    ~gcProfileSubscriber() override;

    void AssignCopy(const cBase* source) override;
    // A block of version 1 holding the list subscriber's block; another
    // version is skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;

    // Once, while detached: sets the attached flag and joins the settings'
    // profile ring, which replays the listed profiles through OnAdded.
    void Attach() override;
    // Leaves the ring it joined, then clears the view state.
    void Detach() override;
    // The item's number; -1 for no item.
    int GetIndex(void* item) const override;
    // The item of the listed profile at row; null outside the listing or
    // without settings.
    void* GetItem(int row) const override;
    void SetItem(int, void*) override {}

private:
    cListSubscriber** m_ppRing = nullptr;
};
