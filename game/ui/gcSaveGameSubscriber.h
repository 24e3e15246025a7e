#pragma once
// The saved games that one player profile listed, as a list data source.
// The profile is chosen by a script value, evaluated afresh on every call;
// the item of a listed saved game is its slot number + 1.
#include "core/cListSubscriber.h"
#include "game/ref/gcDesiredValue.h"

class gcProfile;

class gcSaveGameSubscriber : public cListSubscriber
{
    C_REFLECTED_CLASS(gcSaveGameSubscriber, cListSubscriber)
public:
    static constexpr unsigned kOldestVersion = 1;
    static constexpr unsigned kNewestVersion = 2;
    // The first version that stores the profile index.
    static constexpr unsigned kProfileIndexVersion = 2;

    explicit gcSaveGameSubscriber(cBase* owner = nullptr) : cListSubscriber(owner), m_profileIndex(this) {}
    // Leaves the ring it joined when still linked; frees the profile index.
    ~gcSaveGameSubscriber() override;

    // The view state, then a copy of the profile index.
    void AssignCopy(const cBase* source) override;
    // Versions 1 and 2: the list subscriber's block, then (from version 2)
    // the profile index. Another version or a failing part is skipped and
    // the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // Once, while detached: sets the attached flag and joins the chosen
    // profile's saved-game ring, which replays its listed saved games.
    // Without a chosen profile it only sets the flag.
    void Attach() override;
    // Leaves the ring it joined at Attach (whatever profile the index names
    // now), then clears the view state.
    void Detach() override;
    // The row of the chosen profile's first listed saved game with the
    // item's slot; -1 for no item or none.
    int GetIndex(void* item) const override;
    // The item of the chosen profile's listed saved game at row; null
    // outside the listing or without a chosen profile.
    void* GetItem(int row) const override;
    void SetItem(int, void*) override {}

    // The profile the index names now; null when none.
    gcProfile* GetChosenProfile() const;
    gcDesiredValue& GetProfileIndex() { return m_profileIndex; }

private:
    gcDesiredValue m_profileIndex;
    cListSubscriber** m_ppRing = nullptr;
};
