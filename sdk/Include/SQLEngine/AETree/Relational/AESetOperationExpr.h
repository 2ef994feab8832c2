// AESetOperationExpr: the base of the three set operations (AEUnion,
// AEExcept, AEIntersect), which combine two inputs column by column; their result columns are computed once, when the node is
// made (and again in each copy), so type clashes surface at prepare time.
#pragma once

#include "DSI/Core/DSIResultSetColumns.h"
#include "SQLEngine/AETree/Relational/AEBinaryRelationalExpr.h"
#include "SQLEngine/AETree/AESqlTypesLookupTable.h"
#include "SQLEngine/Core/QRSqlErrorType.h"

#include <functional>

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

        /// Whether in_test holds for item in_column of every select list
        /// that makes that column of a set operation's input: through
        /// DISTINCT and TOP and into both sides of each UNION, which
        /// in_afterUnion (when given) is shown once both sides hold.  False
        /// where a list lacks the item or an input is no projection.
        static bool EveryColumnItem(AERelationalExpr* in_input, quarn_uint16 in_column,
                                    const std::function<bool(AENode*)>& in_test,
                                    const std::function<void(AESetOperationExpr*)>& in_afterUnion = nullptr);

        /// Works out the result columns again, after the type of an input's
        /// column changed (a marker there took the other input's type).
        void RecomputeColumns();

        /// The same when the statement runs: a marker of an input takes the
        /// type bound for it, and the columns are those of the bound types
        /// whether or not the tree is copied for the execution.
        void UpdateMetadata(DSIExtDataEngineContext* in_context) override;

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
        AELUTCode m_code = AE_LTC_UNION;
        QRSqlErrorType m_error = QRSqlErrorType(0);
        bool m_isAll;
    };
}
}
