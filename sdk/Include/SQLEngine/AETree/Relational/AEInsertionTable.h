// AEInsertionTable: the rows of INSERT ... VALUES as a relation over the
// target columns; every row has one value per target column.
#pragma once

#include "DSI/Core/IColumns.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/AutoPtr.h"

#include <memory>
#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    class AEInsertionTable : public AERelationalExpr
    {
    public:
        /// Takes the columns and moves every row out of in_rows; a row whose
        /// value count differs from the column count raises
        /// "InvalidNumberInsertValues" (value count, column count).
        AEInsertionTable(Support::AutoPtr<DSI::IColumns> in_targetColumns,
                         std::vector<Support::AutoPtr<AEValueList>>& in_rows);

        ~AEInsertionTable() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;

        /// Clones every row; the copy sees the same target columns, which
        /// live as long as any of the copies.
        AEInsertionTable* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_RX_INSERTIONTABLE; }
        quarn_wstring GetLogString() const override;

        quarn_uint32 GetChildCount() const override { return static_cast<quarn_uint32>(m_insertionRows.size()); }
        const AENode* GetChild(quarn_uint32 in_index) const override;
        AENode* GetChild(quarn_uint32 in_index) override;
        void CollectChildPointers(std::vector<AENode*>& io_pointers) override;

        quarn_uint16 GetColumnCount() override;
        DSI::IColumn* GetColumn(quarn_uint16 in_column) override;
        void SetDataNeeded(quarn_uint16, bool) override {}

        AE_OVERRIDE_DOWNCAST(InsertionTable)

    private:
        AEInsertionTable(const AEInsertionTable& in_other);

        std::shared_ptr<DSI::IColumns> m_targetColumns;
        std::vector<Support::AutoPtr<AEValueList>> m_insertionRows;
    };
}
}
