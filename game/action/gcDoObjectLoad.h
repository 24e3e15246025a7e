#pragma once
// Drives the running map's batches of objects loaded in the background:
// opens a batch for an entity (told when the objects have arrived), queues
// entity templates named in a table's cells, closes the batch, or schedules
// the deletion of the objects loaded into a group. Runs on every peer.
#include "core/cHandle.h"
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcTableTemplate;

class gcDoObjectLoad : public gcAction
{
    C_REFLECTED_CLASS(gcDoObjectLoad, gcAction)
    GC_NODE_FRAME(gcDoObjectLoad)
public:
    enum eOperation : int32_t
    {
        kQueue = 0,
        kDeleteGroup = 1,
        kBeginBatch = 2,
        kEndBatch = 3,
    };

    explicit gcDoObjectLoad(cBase* owner = nullptr)
        : gcAction(owner), m_group(this), m_row(this), m_column(this), m_entity(this)
    {
    }

    // 1.0 whatever was handed on: a missing table, row, column, GUID or
    // running map hands on nothing.
    float Evaluate() const override;
    // The table the handle names; null when it names nothing live or an
    // object that is not a table.
    gcTableTemplate* GetTable() const;

    void SetOperation(int32_t operation) { m_nOperation = operation; }
    int32_t GetOperation() const { return m_nOperation; }
    cHandleT<gcTableTemplate>& GetTableHandle() { return m_table; }
    gcDesiredValue& GetGroup() { return m_group; }
    gcDesiredValue& GetRow() { return m_row; }
    gcDesiredValue& GetColumn() { return m_column; }
    gcDesiredEntity& GetEntity() { return m_entity; }

private:
    void Queue() const;

    int32_t m_nOperation = kQueue;
    cHandleT<gcTableTemplate> m_table;
    gcDesiredValue m_group;
    gcDesiredValue m_row;
    gcDesiredValue m_column;
    gcDesiredEntity m_entity;
};
