#pragma once
// Sets the main text of a text box, or one of its string parameters, from
// one of three sources:
//   0  the string-table entry, moved by the index operand (truncated) to the
//      entry that many places after it in the same table
//   1  the string value (none: the empty text)
//   2  the string at the index operand (truncated) of the table the table
//      reference resolves to
// any other source sets nothing. The text goes into string parameter
// "parameter index" when the parameter switch is exactly 1, else into the
// main text.
//
// Answers 0.0 when no text box is found, and for source 2 without a table
// reference, without a table or with an index outside the table; else 1.0.
//
// Stored form: class-block versions 6 (the old form of the widget reference,
// see gcUIWidgetField.h) and 7.
#include "core/cBasePtr.h"
#include "core/cHandle.h"
#include "core/cSubHandleT.h"
#include "game/ref/gcDesiredStringTable.h"
#include "game/ref/gcDesiredUIWidget.h"
#include "game/ref/gcDesiredValue.h"
#include "game/ref/gcString.h"
#include "game/ref/gcStringValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoUISetText : public gcAction
{
    C_REFLECTED_CLASS(gcDoUISetText, gcAction)
    GC_NODE_FRAME(gcDoUISetText)
public:
    enum eTextSource : int32_t
    {
        kFromEntry = 0,
        kFromValue = 1,
        kFromTableIndex = 2,
    };

    explicit gcDoUISetText(cBase* owner = nullptr)
        : gcAction(owner), m_widget(this), m_stringValue(this), m_tableRef(this), m_index(this)
    {
    }

    float Evaluate() const override;

    // The slot the text goes to: the parameter index with the switch at 1,
    // else -1 (the main text).
    int GetSlot() const { return m_nParamSwitch == 1 ? m_nParamIndex : -1; }

    void SetTextSource(int32_t source) { m_nTextSource = source; }
    int32_t GetTextSource() const { return m_nTextSource; }
    void SetParamSwitch(int32_t on) { m_nParamSwitch = on; }
    int32_t GetParamSwitch() const { return m_nParamSwitch; }
    void SetParamIndex(int32_t index) { m_nParamIndex = index; }
    int32_t GetParamIndex() const { return m_nParamIndex; }
    gcDesiredUIWidget& GetWidget() { return m_widget; }
    void SetEntry(const gcStringTableEntry& entry)
    {
        m_table = entry.GetOwnerHandle();
        m_string = entry.GetSubHandle();
    }
    gcStringTableEntry GetEntry() const;
    // Take the node (null: none), owned by this action.
    void SetStringValue(gcStringValue* value) { gcNodeFrame::Take(m_stringValue, value, this); }
    gcStringValue* GetStringValue() const { return m_stringValue.Get(); }
    void SetTableRef(gcDesiredStringTable* table) { gcNodeFrame::Take(m_tableRef, table, this); }
    gcDesiredStringTable* GetTableRef() const { return m_tableRef.Get(); }
    gcDesiredValue& GetIndex() { return m_index; }

private:
    int32_t m_nTextSource = kFromEntry;
    int32_t m_nParamSwitch = 0;
    gcDesiredUIWidget m_widget;
    // The string-table entry: the table and the string's sub-handle.
    cHandleT<gcStringTable> m_table;
    cSubHandleT<gcString> m_string;
    cBasePtrT<gcStringValue> m_stringValue;
    cBasePtrT<gcDesiredStringTable> m_tableRef;
    gcDesiredValue m_index;
    int32_t m_nParamIndex = 0;
};
