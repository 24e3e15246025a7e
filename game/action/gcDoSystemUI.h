#pragma once
// Asks the platform for a system dialog (a title, a message and one to
// three options) and hands its showing and its result to two events, or
// closes the dialog. The request goes to the system-UI holder
// (gcSystemUI::s_instance), which runs the shown event at once.
#include "core/cBasePtr.h"
#include "game/ref/gcDesiredObject.h"
#include "game/ref/gcDesiredValue.h"
#include "game/ref/gcStringValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcEvent.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoSystemUI : public gcAction
{
    C_REFLECTED_CLASS(gcDoSystemUI, gcAction)
    GC_NODE_FRAME(gcDoSystemUI)
public:
    // The buffer each text is fetched into.
    static constexpr int kTextCapacity = 2048;
    static constexpr int kMaxStyle = 3;

    explicit gcDoSystemUI(cBase* owner = nullptr)
        : gcAction(owner), m_style(this), m_title(this), m_message(this), m_option1(this), m_option2(this),
          m_option3(this), m_shown(this, "onShown"), m_result(this, "onHidden"), m_object(this)
    {
    }
    // A request still naming this action's events is dropped, so a late
    // result never runs an event that is gone.
    ~gcDoSystemUI() override;

    // Close: closes the dialog, 1.0, nothing else evaluated. Otherwise 0.0,
    // a dialog shown included; nothing is recorded and no event runs while
    // the holder's thread is busy or for a style outside 0 to 3.
    float Evaluate() const override;

    gcDesiredValue& GetStyle() { return m_style; }
    void SetTitle(gcStringValue* text) { gcNodeFrame::Take(m_title, text, this); }
    void SetMessage(gcStringValue* text) { gcNodeFrame::Take(m_message, text, this); }
    // Option i (0 to 2).
    void SetOption(int i, gcStringValue* text);
    void SetOptionCount(int32_t count) { m_nOptionCount = count; }
    void SetKind(bool kind) { m_bKind = kind; }
    void SetClose(bool close) { m_bClose = close; }
    void SetObject(gcDesiredObject* object) { gcNodeFrame::Take(m_object, object, this); }
    int32_t GetOptionCount() const { return m_nOptionCount; }
    bool GetKind() const { return m_bKind; }
    bool GetClose() const { return m_bClose; }
    gcEvent& GetShownEvent() { return m_shown; }
    gcEvent& GetResultEvent() { return m_result; }
    gcDesiredObject* GetObject() const { return m_object.Get(); }
    gcStringValue* GetTitle() const { return m_title.Get(); }

private:
    gcDesiredValue m_style;
    cBasePtrT<gcStringValue> m_title;
    cBasePtrT<gcStringValue> m_message;
    int32_t m_nOptionCount = 1;
    cBasePtrT<gcStringValue> m_option1;
    cBasePtrT<gcStringValue> m_option2;
    cBasePtrT<gcStringValue> m_option3;
    bool m_bKind = false;
    bool m_bClose = false;
    gcEvent m_shown;
    gcEvent m_result;
    cBasePtrT<gcDesiredObject> m_object;
};
