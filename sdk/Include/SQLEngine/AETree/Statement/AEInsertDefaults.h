// AEInsertDefaults: INSERT INTO table DEFAULT VALUES; its only child is the
// target table.
#pragma once

#include "SQLEngine/AETree/AERowCountStatement.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/AEUnaryExprT.h"

namespace Quarn
{
namespace SQLEngine
{
    using AEInsertDefaultsBase = AEUnaryExprT<AERowCountStatement, AETable, Support::AutoPtr<AETable>>;

    class AEInsertDefaults : public AEInsertDefaultsBase
    {
    public:
        /// "InvalidArgument" for a null table.
        explicit AEInsertDefaults(Support::AutoPtr<AETable> in_table);

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AEInsertDefaults* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_STMT_INSERTDEFAULTS; }
        quarn_wstring GetLogString() const override;
        const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override;
        AE_OVERRIDE_DOWNCAST(InsertDefaults)

    private:
        AEInsertDefaults(const AEInsertDefaults& in_other);
    };
}
}
