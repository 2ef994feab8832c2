// AEInsert: INSERT INTO table [(columns)] source. The node checks itself when
// it is made: the source's width against the target columns, every source
// column's type against its target column through the data engine's
// conversions, and columns named twice; DEFAULT markers and numeric literals
// of VALUES rows take their target column's type.
#pragma once

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/AERowCountStatement.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

namespace Quarn
{
namespace SQLEngine
{
    using AEInsertBase = AEBinaryExprT<AERowCountStatement, AETable, AERelationalExpr, Support::AutoPtr<AETable>,
                                       Support::AutoPtr<AERelationalExpr>>;

    class AEInsert : public AEInsertBase
    {
    public:
        /// in_columns may be empty (all columns of the table in order) but not
        /// null; any failed check leaves no node.
        AEInsert(Support::AutoPtr<AETable> in_target, Support::AutoPtr<AEValueList> in_columns,
                 Support::AutoPtr<AERelationalExpr> in_source, DSIExtDataEngineContext* in_context);

        ~AEInsert() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AEInsert* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_STMT_INSERT; }
        quarn_wstring GetLogString() const override;

        /// 0 the target table, 1 the source, 2 the column list when it names columns.
        quarn_uint32 GetChildCount() const override;
        const AENode* GetChild(quarn_uint32 in_index) const override;
        AENode* GetChild(quarn_uint32 in_index) override;

        /// The width and duplicates once; the type conversions every time.
        void Validate() override;

        AE_OVERRIDE_DOWNCAST(Insert)

        const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override;

        /// Owned by the node; never null.
        AEValueList* GetInsertColumnList() const { return m_insertColumnList.Get(); }

        DSIExtDataEngineContext* GetContext() const { return m_context; }

        /// Whether the source reads the data engine's table the rows go into;
        /// computed once.
        bool IsTargetReferencedInSource();

    private:
        AEInsert(const AEInsert& in_other);

        void ValidateNumberColumns();
        void UpdateDefaultAndLiteralMetadata();

        /// The type of target column i, from the list or the table.
        Support::SqlTypeMetadata* TargetColumnType(quarn_uint16 in_index);
        void TypeSelectedMarkers();

        Support::AutoPtr<AEValueList> m_insertColumnList;
        DSIExtDataEngineContext* m_context;
        bool m_isSelfReferenceComputed = false;
        bool m_isSelfReferenced = false;
        bool m_isValidated = false;
    };
}
}
