#pragma once
// The model behind a data-bound list of the user interface.
//
// A data source keeps its subscribers in a ring through their previous and
// next links and holds the ring's head; it announces every item added,
// removed and every clearing to all of them (NotifyAdd, NotifyRemove,
// NotifyClear). The base class turns the announcements into the view state
// that a list widget draws from: the item count, the selected row and the
// first visible row, kept in step with the number of rows the widget shows.
// Derived classes supply the items and attach to their source.
//
// While the source announces only removals of items it announced, the state
// holds: with no items, selected and first visible are -1; otherwise the
// selection lies in 0 .. count - 1 after Select, OnRemoved and the OnAdded
// that ends an empty selection.
#include "core/cBase.h"

class cListSubscriber : public cBase
{
    C_REFLECTED_CLASS(cListSubscriber, cBase)
public:
    explicit cListSubscriber(cBase* owner = nullptr) : cBase(owner) {}
    // Does not leave the ring: the owner detaches the subscriber first.
    ~cListSubscriber() override = default;

    // Copies the view state; neither the ring links nor the owner.
    cListSubscriber& operator=(const cListSubscriber& other);
    void AssignCopy(const cBase* source) override;

    // The stored form is an empty block of version 1; any other version is
    // skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // The display name of the object's type (empty when it has none).
    void GetName(char* out) const override;

    virtual bool IsModifiable() const { return false; }
    // Sets the attached flag; derived classes then subscribe to their source,
    // which replays its items through OnAdded.
    virtual void Attach();
    // When attached: clears the view state and the flag. Derived classes
    // leave their source's ring first.
    virtual void Detach();
    virtual int GetIndex(void* item) const = 0;
    virtual void* GetItem(int row) const = 0;
    virtual void SetItem(int row, void* item) = 0;
    virtual void OnAdded(void* item);
    // Announced while the item is still in the source, so GetIndex finds it;
    // an item it does not find changes nothing.
    virtual void OnRemoved(void* item);
    virtual void OnCleared();

    void SetNumVisible(int rows) { m_numVisible = rows; }
    // Selects the row clamped to the items and scrolls it into view; with no
    // items the selection and the first visible row become -1.
    void Select(int row);

    bool IsAttached() const { return m_attached; }
    int GetSelected() const { return m_selected; }
    int GetFirstVisible() const { return m_firstVisible; }
    int GetCount() const { return m_count; }
    int GetNumVisible() const { return m_numVisible; }
    cListSubscriber* GetPrev() const { return m_pPrev; }
    cListSubscriber* GetNext() const { return m_pNext; }
    bool IsLinked() const { return m_pPrev && m_pNext; }

    // The data source's side. Each subscriber of the ring is called once, in
    // ring order from the head; a subscriber may leave the ring during its
    // own call. A null head calls nothing.
    static void NotifyAdd(cListSubscriber*& head, void* item);
    static void NotifyRemove(cListSubscriber*& head, void* item);
    static void NotifyClear(cListSubscriber*& head);

    // Links the subscriber into the ring before the head (at its tail); into
    // an empty ring as the head, linked to itself both ways. A subscriber
    // that is already linked stays where it is.
    static void LinkToRing(cListSubscriber*& head, cListSubscriber* subscriber);
    // Takes a linked subscriber out of the ring (the head moves on when it
    // was the head; the ring becomes empty when it was alone) and clears its
    // links. A subscriber that is not linked is left as it is.
    static void UnlinkFromRing(cListSubscriber*& head, cListSubscriber* subscriber);

protected:
    cListSubscriber(const cListSubscriber& other) = delete;
    // Clears the view state and the attached flag.
    void ClearState();

private:
    enum class eNotice
    {
        kAdded,
        kRemoved,
        kCleared,
    };
    static void Notify(cListSubscriber*& head, eNotice notice, void* item);
    void KeepSelectionInView();

    cListSubscriber* m_pPrev = nullptr;
    cListSubscriber* m_pNext = nullptr;
    bool m_attached = false;
    int m_selected = -1;
    int m_firstVisible = -1;
    int m_count = 0;
    int m_numVisible = 0;
};
