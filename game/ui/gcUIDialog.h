#pragma once
// A dialog template: a UI template that can be opened as a dialog, with a
// flag word that sets how the dialog behaves among the others, the widget
// focused when it opens and the animations played when it opens and closes.
// Its instances are dialog instances.
#include "core/cHandle.h"
#include "game/ui/gcUIAnimation.h"
#include "game/ui/gcUITemplate.h"

#include <cstdint>

class gcUIDialog : public gcUITemplate
{
    C_REFLECTED_CLASS(gcUIDialog, gcUITemplate)
public:
    // Dialog flags.
    static constexpr uint32_t kFlagExclusiveChild = 0x1;        // opens under no parent with a live child
    static constexpr uint32_t kFlagModal = 0x2;                 // counts in its interface's modal count
    static constexpr uint32_t kFlagSinglePlayerModal = 0x4;     // with 0x2: only with one local player, offline
    static constexpr uint32_t kFlagNoDefaultShown = 0x8;        // no "OnUIShown" for an unhandled shown
    static constexpr uint32_t kFlagNoDefaultHidden = 0x10;      // no "OnUIHidden" for an unhandled hidden
    static constexpr uint32_t kFlagNoDefaultConfirm = 0x20;     // no "OnUIConfirm" for an unhandled confirm
    static constexpr uint32_t kFlagNoDefaultBack = 0x40;        // no "OnUIBack" for an unhandled back
    static constexpr uint32_t kFlagNoDefaultFocusChange = 0x80; // no "OnUIFocusedChanged"
    static constexpr uint32_t kFlagUnused = 0x100;              // no meaning
    static constexpr uint32_t kFlagHidesParent = 0x200;         // the parent is not drawn while attached
    static constexpr uint32_t kFlagSystemModal = 0x400;         // only system-modal dialogs take input
    static constexpr uint32_t kFlagNeverFocused = 0x800;        // never takes the focus
    static constexpr uint32_t kFlagRunsOnlyUnpaused = 0x1000;   // not updated by a paused update
    static constexpr uint32_t kDefaultFlags = kFlagModal;
    static constexpr uint32_t kNewestVersion = 12;

    explicit gcUIDialog(cBase* owner = nullptr) : gcUITemplate(owner) {}

    // A block of version 11 or 12: the whole UI template block, the flags,
    // the initial-focus sub-handle and, from version 12, the open and close
    // animations. Another version, or a failing template block, is skipped
    // whole and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // The template's references, then both animations.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    // From a dialog template: the template's copy, then the four fields. A
    // source of another type changes nothing.
    void AssignCopy(const cBase* source) override;
    // gcUIDialogInstance.
    const cType* GetInstanceType() const override;

    uint32_t GetDialogFlags() const { return m_nFlags; }
    void SetDialogFlags(uint32_t flags) { m_nFlags = flags; }
    uint32_t GetInitialFocus() const { return m_initialFocus; }
    void SetInitialFocus(uint32_t subHandle) { m_initialFocus = subHandle; }
    const cHandleT<gcUIAnimation>& GetOpenAnimation() const { return m_openAnimation; }
    const cHandleT<gcUIAnimation>& GetCloseAnimation() const { return m_closeAnimation; }

private:
    uint32_t m_nFlags = kDefaultFlags;
    uint32_t m_initialFocus = 0;
    cHandleT<gcUIAnimation> m_openAnimation;
    cHandleT<gcUIAnimation> m_closeAnimation;
};
