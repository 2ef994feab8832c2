// AECreateIndex: CREATE INDEX on a table the data engine has opened.
#pragma once

#include <vector>

#include "SQLEngine/AETree/AEDDLStatementBase.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/Core/DSIExtIndexColumn.h"
#include "SQLEngine/Core/DSIExtSimpleResultSet.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace SQLEngine
{
    class AECreateIndex : public AETerminalExprT<AEDDLStatementBase>
    {
    public:
        /// The texts and columns are copied; the table is shared. A null
        /// index type means that none was written.
        AECreateIndex(const quarn_wstring& in_indexName, const std::vector<DSIExtIndexColumn>& in_columns,
                      const quarn_wstring& in_indexType, bool in_isUnique,
                      Support::SharedPtr<DSIExtSimpleResultSet> in_table);

        ~AECreateIndex() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AECreateIndex* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_STMT_CREATEINDEX; }
        quarn_wstring GetLogString() const override;
        void Validate() override;

        AE_OVERRIDE_DOWNCAST(CreateIndex)

        /// "CREATE INDEX" (-1).
        const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override;

        const quarn_wstring& GetIndexName() const { return m_indexName; }
        const std::vector<DSIExtIndexColumn>& GetIndexColumns() const { return m_columns; }
        const quarn_wstring& GetIndexType() const { return m_indexType; }
        bool IsUnique() const { return m_isUnique; }
        Support::SharedPtr<DSIExtSimpleResultSet> GetTable() const { return m_table; }

    private:
        quarn_wstring m_indexName;
        std::vector<DSIExtIndexColumn> m_columns;
        quarn_wstring m_indexType;
        bool m_isUnique;
        Support::SharedPtr<DSIExtSimpleResultSet> m_table;
    };
}
}
