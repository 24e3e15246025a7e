#pragma once
// The list model over the scoreboard rows for user-interface lists: its
// items are the rows' keys. Attached subscribers form the scoreboard's
// subscriber ring (nwScoreboard::s_pSubscribers), in attachment order. The
// rows are read-only for lists.
#include "core/cListSubscriber.h"

class nwScoreboardRowSubscriber : public cListSubscriber
{
    C_REFLECTED_CLASS(nwScoreboardRowSubscriber, cListSubscriber)
public:
    explicit nwScoreboardRowSubscriber(cBase* owner = nullptr) : cListSubscriber(owner) {}
    // Leaves the ring when still in it.
    ~nwScoreboardRowSubscriber() override;

    void AssignCopy(const cBase* source) override;
    // A block of version 1 holding the list subscriber's block; any other
    // version is skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;

    // Attaches, then joins the end of the ring (the first forms a ring of
    // one and becomes its head).
    void Attach() override;
    // Leaves the ring when linked (its successor becomes the head when it
    // was the head), then clears the view state when attached.
    void Detach() override;
    // As nwScoreboard::FindRowIndex.
    int GetIndex(void* item) const override;
    // The key of row i; null when there is no such row.
    void* GetItem(int row) const override;
    void SetItem(int, void*) override {}
};
