// AECreateTableAsSelect: CREATE TABLE ... AS a query; the query is its only
// child.
#pragma once

#include <vector>

#include "SQLEngine/AETree/AEDDLStatementBase.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    using AECreateTableAsSelectBase = AEUnaryExprT<AEDDLStatementBase, AERelationalExpr, Support::AutoPtr<AERelationalExpr>>;

    class AECreateTableAsSelect : public AECreateTableAsSelectBase
    {
    public:
        /// Note the order: schema before catalog. The query is required and
        /// the node becomes its parent.
        AECreateTableAsSelect(const quarn_wstring& in_schemaName, const quarn_wstring& in_catalogName,
                              const quarn_wstring& in_tableName, const std::vector<quarn_wstring>& in_columnNames,
                              Support::AutoPtr<AERelationalExpr> in_query);

        ~AECreateTableAsSelect() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;

        /// A separate tree: the copy's references point into the copy. A node
        /// whose query was taken out cannot be copied.
        AECreateTableAsSelect* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_STMT_CREATETABLEASSELECT; }
        quarn_wstring GetLogString() const override;
        void Validate() override;

        AE_OVERRIDE_DOWNCAST(CreateTableAsSelect)

        /// "CREATE TABLE" (77).
        const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override;

        const quarn_wstring& GetCatalogName() const { return m_catalogName; }
        const quarn_wstring& GetSchemaName() const { return m_schemaName; }
        const quarn_wstring& GetTableName() const { return m_tableName; }
        const std::vector<quarn_wstring>& GetColumnNames() const { return m_columnNames; }

    private:
        AECreateTableAsSelect(const AECreateTableAsSelect& in_other);

        quarn_wstring m_catalogName;
        quarn_wstring m_schemaName;
        quarn_wstring m_tableName;
        std::vector<quarn_wstring> m_columnNames;
    };
}
}
