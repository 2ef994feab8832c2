// AEDropTable: DROP TABLE by its three-part name.
#pragma once

#include "SQLEngine/AETree/AEDDLStatementBase.h"
#include "SQLEngine/AETree/AETerminalExprT.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEDropTable : public AETerminalExprT<AEDDLStatementBase>
    {
    public:
        AEDropTable(const quarn_wstring& in_catalogName, const quarn_wstring& in_schemaName, const quarn_wstring& in_tableName);

        ~AEDropTable() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AEDropTable* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_STMT_DROPTABLE; }
        quarn_wstring GetLogString() const override;
        void Validate() override;

        AE_OVERRIDE_DOWNCAST(DropTable)

        /// "DROP TABLE" (32).
        const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override;

        const quarn_wstring& GetCatalogName() const { return m_catalogName; }
        const quarn_wstring& GetSchemaName() const { return m_schemaName; }
        const quarn_wstring& GetTableName() const { return m_tableName; }

    private:
        quarn_wstring m_catalogName;
        quarn_wstring m_schemaName;
        quarn_wstring m_tableName;
    };
}
}
