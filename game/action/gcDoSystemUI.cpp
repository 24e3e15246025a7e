/*
 * Turns the action's operands into one request on the shared gcSystemUI holder, or closes the
 * dialog. Evaluate turns away a busy holder or a bad style, then calls SetupUIOptions, sets the
 * texts and ends with Show. The holder is given the addresses of the two event members, which ties
 * the request to this action's lifetime.
 */
#include "game/action/gcDoSystemUI.h"

#include "core/cObject.h"
#include "core/cSaturate.h"
#include "game/runtime/gcSystemUI.h"

C_REFLECTED_TYPE(gcDoSystemUI, "System UI", 0x971FC82D, &gcDoSystemUI::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoSystemUI::s_members[] = {
    gcNodeField<&gcDoSystemUI::m_title>(),
    gcNodeField<&gcDoSystemUI::m_message>(),
    gcNodeField<&gcDoSystemUI::m_nOptionCount>(),
    gcNodeField<&gcDoSystemUI::m_option1>(),
    gcNodeField<&gcDoSystemUI::m_option2>(),
    gcNodeField<&gcDoSystemUI::m_option3>(),
    gcNodeField<&gcDoSystemUI::m_bKind>(),
    gcNodeField<&gcDoSystemUI::m_bClose>(),
    gcNodeField<&gcDoSystemUI::m_style>(3),
    gcNodeField<&gcDoSystemUI::m_shown>(4),
    gcNodeField<&gcDoSystemUI::m_result>(4),
    gcNodeField<&gcDoSystemUI::m_object>(5),
};
// The walk goes in declaration order: the style first.
constinit const uint8_t kSystemUIWalk[] = {8, 0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11};
// The walk entries are indexes into s_members, 8 being m_style, so adding or moving a member there
// means updating the walk too.
constinit const gcNodeDescription gcDoSystemUI::s_frame =
    gcNodeDescribe(gcNodeVersions(2, 5), s_members, kSystemUIWalk);
GC_NODE_FRAME_DEFINE(gcDoSystemUI, gcAction)

gcDoSystemUI::~gcDoSystemUI()
{
    // The request is identified by the event addresses; the destructor body runs before the
    // members are destroyed, so both events still exist here.
    gcSystemUI::s_instance.DropRequest(&m_shown, &m_result);
}

void gcDoSystemUI::SetOption(int i, gcStringValue* text)
{
    cBasePtrT<gcStringValue>* options[] = {&m_option1, &m_option2, &m_option3};
    if (i >= 0 && i < 3)
        gcNodeFrame::Take(*options[i], text, this);
}

float gcDoSystemUI::Evaluate() const
{
    gcSystemUI& ui = gcSystemUI::s_instance;
    // Handled before the busy test, so a close goes through even while the holder is busy.
    if (m_bClose)
    {
        ui.CloseDialog();
        return 1.0f;
    }
    if (ui.IsBusy())
        return 0.0f;
    const int32_t style = cFloatToInt(m_style.Evaluate());
    if (style < 0 || style > kMaxStyle)
        return 0.0f;
    // Stays empty when there is no reference or it does not resolve to a cObject; the request goes
    // out all the same.
    cHandle object;
    if (const gcDesiredObject* reference = m_object.Get())
    {
        cBase* resolved = reference->GetObject(true);
        if (resolved && resolved->IsA(cObject::Type()))
            object = cHandle(static_cast<cObject*>(resolved));
    }
    // The holder takes the style, then the option count, which it keeps
    // within the platform's range.
    ui.SetupUIOptions(static_cast<gcSystemUI::gcUIType>(m_bKind ? 1 : 0), style, m_nOptionCount, &m_shown, &m_result,
                      object);
    // One buffer serves all the texts, so each must be handed to the holder before the next fetch
    // overwrites it.
    char16_t text[kTextCapacity];
    auto fetch = [&text](const cBasePtrT<gcStringValue>& operand) -> const char16_t* {
        const gcStringValue* value = operand.Get();
        if (!value)
            return nullptr;
        // Gives an empty text if Get writes nothing; the write after Get caps a full buffer at
        // 2047 characters plus the terminator.
        text[0] = u'\0';
        value->Get(text, kTextCapacity);
        text[kTextCapacity - 1] = u'\0';
        return text;
    };
    if (const char16_t* t = fetch(m_title))
        ui.SetTitle(t);
    if (const char16_t* t = fetch(m_message))
        ui.SetMessage(t);
    if (const char16_t* t = fetch(m_option1))
        ui.SetOption(0, t);
    // Tests the action's own count, not the one the holder limits: a count of 0 still sends option
    // 1, and a count of 5 sends three options.
    if (m_nOptionCount > 1)
        if (const char16_t* t = fetch(m_option2))
            ui.SetOption(1, t);
    if (m_nOptionCount > 2)
        if (const char16_t* t = fetch(m_option3))
            ui.SetOption(2, t);
    ui.Show();
    return 0.0f;
}
