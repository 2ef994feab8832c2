// The three set operations: UNION, EXCEPT and INTERSECT combine two inputs
// column by column; their result columns are computed once, when the node is
// made (and again in each copy), so type clashes surface at prepare time.
#pragma once

#include "DSI/Core/DSIResultSetColumns.h"
#include "SQLEngine/AETree/Relational/AEBinaryRelationalExpr.h"
#include "SQLEngine/AETree/AESqlTypesLookupTable.h"
#include "SQLEngine/Core/QRSqlErrorType.h"

namespace Quarn
{
namespace SQLEngine
{
    class ICoercionHandler;

    class AESetOperationExpr : public AEBinaryRelationalExpr
    {
    public:
        ~AESetOperationExpr() override;

        quarn_uint16 GetColumnCount() override;
        DSI::IColumn* GetColumn(quarn_uint16 in_column) override;

        /// Column i of the result needs column i of both inputs.
        void SetDataNeeded(quarn_uint16 in_column, bool in_isNeeded) override;

        /// True for the ALL forms: duplicates stay.
        bool IsAll() const { return m_isAll; }
        ICoercionHandler* GetCoercionHandler() const { return m_coercionHandler; }

    protected:
        /// The handler is required.
        AESetOperationExpr(ICoercionHandler* in_coercionHandler, Support::AutoPtr<AERelationalExpr> in_left,
                           Support::AutoPtr<AERelationalExpr> in_right, bool in_isAll);
        AESetOperationExpr(const AESetOperationExpr& in_other);

        /// Computes the result columns; a pair neither the handler nor the
        /// engine's table can combine raises in_error with both columns named
        /// "table.column".
        void InitializeMetadata(AELUTCode in_code, QRSqlErrorType in_error);

    private:
        Support::AutoPtr<DSI::DSIResultSetColumns> m_columns;
        ICoercionHandler* m_coercionHandler;
        bool m_isAll;
    };

    class AEUnion : public AESetOperationExpr
    {
    public:
        AEUnion(ICoercionHandler* in_coercionHandler, Support::AutoPtr<AERelationalExpr> in_left,
                Support::AutoPtr<AERelationalExpr> in_right, bool in_isAll);

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AEUnion* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_RX_UNION; }
        quarn_wstring GetLogString() const override;
        AE_OVERRIDE_DOWNCAST(Union)

    private:
        AEUnion(const AEUnion& in_other);
    };

    class AEExcept : public AESetOperationExpr
    {
    public:
        AEExcept(ICoercionHandler* in_coercionHandler, Support::AutoPtr<AERelationalExpr> in_left,
                 Support::AutoPtr<AERelationalExpr> in_right, bool in_isAll);

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AEExcept* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_RX_EXCEPT; }
        quarn_wstring GetLogString() const override;
        AE_OVERRIDE_DOWNCAST(Except)

    private:
        AEExcept(const AEExcept& in_other);
    };

    class AEIntersect : public AESetOperationExpr
    {
    public:
        AEIntersect(ICoercionHandler* in_coercionHandler, Support::AutoPtr<AERelationalExpr> in_left,
                    Support::AutoPtr<AERelationalExpr> in_right, bool in_isAll);

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AEIntersect* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_RX_INTERSECT; }
        quarn_wstring GetLogString() const override;
        AE_OVERRIDE_DOWNCAST(Intersect)

    private:
        AEIntersect(const AEIntersect& in_other);
    };
}
}
