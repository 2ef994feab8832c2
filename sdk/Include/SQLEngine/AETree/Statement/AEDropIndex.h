// AEDropIndex: DROP INDEX on a table the data engine has opened.
#pragma once

#include "SQLEngine/AETree/AEDDLStatementBase.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/Core/DSIExtSimpleResultSet.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEDropIndex : public AETerminalExprT<AEDDLStatementBase>
    {
    public:
        /// The name is copied; the table is shared.
        AEDropIndex(const quarn_wstring& in_indexName, Support::SharedPtr<DSIExtSimpleResultSet> in_table);

        ~AEDropIndex() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AEDropIndex* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_STMT_DROPINDEX; }
        quarn_wstring GetLogString() const override;
        void Validate() override;

        AE_OVERRIDE_DOWNCAST(DropIndex)

        /// "DROP INDEX" (-2).
        const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override;

        const quarn_wstring& GetIndexName() const { return m_indexName; }
        Support::SharedPtr<DSIExtSimpleResultSet> GetTable() const { return m_table; }

    private:
        quarn_wstring m_indexName;
        Support::SharedPtr<DSIExtSimpleResultSet> m_table;
    };
}
}
