// AECreateTable: CREATE TABLE from a table definition.
#pragma once

#include "SQLEngine/AETree/AEDDLStatementBase.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/Core/TableSpecification.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace SQLEngine
{
    class AECreateTable : public AETerminalExprT<AEDDLStatementBase>
    {
    public:
        /// The table definition is shared and must not be null.
        explicit AECreateTable(Support::SharedPtr<TableSpecification> in_tableSpecification);

        ~AECreateTable() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AECreateTable* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_STMT_CREATETABLE; }
        quarn_wstring GetLogString() const override;
        void Validate() override;

        AE_OVERRIDE_DOWNCAST(CreateTable)

        /// "CREATE TABLE" (77).
        const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override;

        Support::SharedPtr<TableSpecification> GetTableSpecification() const { return m_tableSpecification; }

    private:
        Support::SharedPtr<TableSpecification> m_tableSpecification;
    };
}
}
