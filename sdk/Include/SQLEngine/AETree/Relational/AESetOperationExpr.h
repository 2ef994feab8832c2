// AESetOperationExpr: the base of the three set operations (AEUnion,
// AEExcept, AEIntersect), which combine two inputs column by column; their result columns are computed once, when the node is
// made (and again in each copy), so type clashes surface at prepare time.
#pragma once

#include "DSI/Core/DSIResultSetColumns.h"
#include "SQLEngine/AETree/Relational/AEBinaryRelationalExpr.h"
#include "SQLEngine/AETree/AESqlTypesLookupTable.h"
#include "SQLEngine/Core/QRSqlErrorType.h"

#include <functional>
#include <vector>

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

        /// Whether a marker alone decides the item's type
        /// (AEParameter::DecidingMarker finds one), as a test for
        /// EveryColumnItem.
        static bool IsDecidingMarker(AENode* in_item);

        /// Whether the item is a marker (IsDecidingMarker) or a NULL that
        /// takes any type (AEParameter::IsTypelessNull): with a marker among
        /// them, such items make a column the markers decide, since a NULL
        /// gives a marker no type.  A test for EveryColumnItem.
        static bool IsMarkerOrTypelessNull(AENode* in_item);

        /// Whether no marker alone decides the item (the negation of
        /// IsDecidingMarker), as a test for EveryColumnItem.
        static bool HasNoDecidingMarker(AENode* in_item);

        /// Whether the item is the NULL keyword (renamed or not, as
        /// AEParameter::DecidingValue finds it), as a test for EveryColumnItem.
        static bool IsNullKeyword(AENode* in_item);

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
        /// What m_columnItems holds of a column: every item is a NULL that
        /// takes any type (AEParameter::IsTypelessNull), or a marker alone
        /// (IsDecidingMarker), either of those (IsMarkerOrTypelessNull), no
        /// marker (HasNoDecidingMarker), the NULL keyword (IsNullKeyword).
        enum ColumnItems : quarn_uint8
        {
            ITEMS_TYPELESS_NULL = 1,
            ITEMS_DECIDING_MARKER = 2,
            ITEMS_MARKER_OR_NULL = 4,
            ITEMS_NO_MARKER = 8,
            ITEMS_NULL_KEYWORD = 16
        };

        /// The bit of m_columnItems that answers in_test, or 0.
        static quarn_uint8 KeptAnswerOf(const std::function<bool(AENode*)>& in_test);

        Support::AutoPtr<DSI::DSIResultSetColumns> m_columns;
        /// Per column both inputs make, the ColumnItems that hold for every
        /// select list below, as the last InitializeMetadata found them:
        /// EveryColumnItem answers those tests of a UNION from here, so a
        /// chain of n UNIONs, each asking them of the chain below it, costs
        /// n steps and not the square of n.
        std::vector<quarn_uint8> m_columnItems;
        ICoercionHandler* m_coercionHandler;
        AELUTCode m_code = AE_LTC_UNION;
        QRSqlErrorType m_error = QRSqlErrorType(0);
        bool m_isAll;
    };
}
}
