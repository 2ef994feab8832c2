// AEMetadataUtils: how the tree sizes the values it computes: precision and
// scale of exact numeric results, column sizes and octet lengths, the merged
// column attributes and collation, and the common type of two compared values
// or of a set operation's column pair. The result type itself comes from
// AESqlTypesLookupTable.
#pragma once

#include <vector>

#include "SQLEngine/AETree/AESqlTypesLookupTable.h"
#include "SQLEngine/Core/QRSqlErrorType.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace DSI
{
    class DSIColumnMetadata;
    class DSIResultSetColumns;
    class IColumn;
}

namespace Support
{
    class SqlTypeMetadata;
}

namespace SQLEngine
{
    class AEBooleanExpr;
    class AEQueryOperation;
    class AEValueExpr;
    class ICoercionHandler;

    /// The operator id of the attribute merge for a comparison: collation
    /// conflicts are errors there.
    constexpr quarn_int32 QR_OP_COMPARISON = -1;

    class AEMetadataUtils
    {
    public:
        AEMetadataUtils() = delete;

        struct ExactResultType
        {
            quarn_int16 m_precision;
            quarn_int16 m_scale;
        };

        /// The precision and scale of an exact result of two exact operands
        /// (p1, s1 the left one's), at most 38 digits: the type the operands
        /// need, and when that is wider than 38 digits, 38 digits of which the
        /// integer part keeps its room and the scale takes the rest (at least
        /// six digits, or its whole scale when smaller, for a product or a
        /// quotient). A value that then does not fit overflows at run time.
        static ExactResultType CalcExactResultType(quarn_int32 in_operatorId, quarn_int16 in_p1, quarn_int16 in_p2,
                                                   quarn_int16 in_s1, quarn_int16 in_s2);

        static quarn_int16 CalcMaxPrecision(quarn_int16 in_sqlType, quarn_int16 in_p1, quarn_int16 in_p2);
        static quarn_int16 CalcMaxScale(quarn_int16 in_sqlType, quarn_int16 in_precision, quarn_int16 in_s1, quarn_int16 in_s2);

        /// Character sizes add (concatenation) or take the larger (set
        /// operations), saturating at the largest 32-bit size.
        static quarn_uint32 CalcColumnSize(quarn_int16 in_sqlType, bool in_isSignedResult, quarn_uint32 in_leftSize,
                                           quarn_uint32 in_rightSize, quarn_int32 in_operatorId);

        /// Writes the result's octet length.
        static void CalcOctetLength(quarn_int32 in_operatorId, quarn_uint32 in_columnSize, const Support::SqlTypeMetadata* in_left,
                                    const Support::SqlTypeMetadata* in_right, Support::SqlTypeMetadata* io_result);

        /// Merges the operands' attributes into io_result (which may be
        /// in_left itself), then their collations.
        static void CoerceNullabilityAndSearchability(quarn_int32 in_operatorId, quarn_int16 in_sqlType, bool in_isSigned,
                                                      const DSI::DSIColumnMetadata* in_left,
                                                      const DSI::DSIColumnMetadata* in_right,
                                                      DSI::DSIColumnMetadata* io_result);

        static void CoerceCollationMetadata(quarn_int32 in_operatorId, const DSI::DSIColumnMetadata* in_left,
                                            const DSI::DSIColumnMetadata* in_right, DSI::DSIColumnMetadata* io_result);

        /// A character-string literal, or a marker whose type (the bound one,
        /// after a binding) is a character type: in a comparison either takes
        /// the other side's type, as text written in the statement does.
        static bool IsComparedAsCharacterLiteral(AEValueExpr* in_value);

        /// One value of a comparison: its type, and its node when it has one
        /// (a sub-query's column has none).
        struct ComparedOperand
        {
            const Support::SqlTypeMetadata* m_type;
            AEValueExpr* m_value;
        };

        /// Exact values compare by value: an integer or exact compared type
        /// becomes a DECIMAL that holds the integer digits and the scale of
        /// every operand, and text compared with one keeps its own digits (a
        /// character literal its own, any other text 64 after the point).
        /// An integer compared type stays when no text needs more: every
        /// character literal an integer that the type holds.
        static void FitExactComparedType(Support::AutoPtr<Support::SqlTypeMetadata>& io_type,
                                         const std::vector<ComparedOperand>& in_operands);

        /// After a binding, the compared type worked out again: a date-time
        /// compared as the same date-time type keeps the one it had (only
        /// the attributes of the bound description differ, and a column's
        /// values need no conversion for them); any other type is taken.
        static void KeepSameDatetimeType(Support::AutoPtr<Support::SqlTypeMetadata> in_before,
                                         AEBooleanExpr* io_predicate);

        /// The type both values are compared in; a character literal takes
        /// the other side's type.
        static Support::AutoPtr<Support::SqlTypeMetadata> CoerceTypeMetadataForComparison(
            const Support::SqlTypeMetadata* in_left, const Support::SqlTypeMetadata* in_right, bool in_leftIsCharLiteral,
            bool in_rightIsCharLiteral);
        static Support::AutoPtr<Support::SqlTypeMetadata> CoerceTypeMetadataForComparison(AEValueExpr* in_left,
                                                                                          AEValueExpr* in_right);

        /// The result type of one column pair of UNION, EXCEPT or INTERSECT.
        static Support::AutoPtr<Support::SqlTypeMetadata> CoerceTypeMetadataSetOp(const Support::SqlTypeMetadata* in_left,
                                                                                  const Support::SqlTypeMetadata* in_right,
                                                                                  AELUTCode in_code);

        /// The handler's type for one column pair of the set operation 8, 9
        /// or 10, or null when it leaves the decision to the engine.
        static Support::AutoPtr<Support::SqlTypeMetadata> CoerceTypeMetadataSetOpDSII(
            ICoercionHandler* in_handler, const Support::SqlTypeMetadata* in_left, const Support::SqlTypeMetadata* in_right,
            quarn_uint32 in_leftColumnSize, quarn_uint32 in_rightColumnSize, quarn_int32 in_setOprID);

        /// The handler's adjustment of a set operation's result column.
        static void CoerceColumnMetadataSetOpDSII(ICoercionHandler* in_handler, const DSI::DSIColumnMetadata* in_left,
                                                  const DSI::DSIColumnMetadata* in_right, DSI::DSIColumnMetadata* io_result,
                                                  quarn_int32 in_setOprID);

        /// The common type and description of several values (the branches
        /// of a CASE), combined pairwise under the UNION rules, the handler
        /// asked first. The description comes out unnamed.
        static void CoerceMetadataForUnion(ICoercionHandler* in_handler, const std::vector<DSI::IColumn*>& in_resultSetColumn,
                                           Support::AutoPtr<Support::SqlTypeMetadata>& out_metadata,
                                           Support::AutoPtr<DSI::DSIColumnMetadata>& out_columnMetadata);

        /// The result columns of UNION, EXCEPT or INTERSECT, one per column
        /// pair of the two branches (which must be of one width). A column
        /// that in_nullSides marks NULL on one side only (SET_SIDE_LEFT_NULL,
        /// SET_SIDE_RIGHT_NULL) is of the other side's type, and nullable.
        static constexpr quarn_uint8 SET_SIDE_LEFT_NULL = 1;
        static constexpr quarn_uint8 SET_SIDE_RIGHT_NULL = 2;
        static Support::AutoPtr<DSI::DSIResultSetColumns> GetMetadataColsForSetOperation(
            ICoercionHandler* in_handler, AEQueryOperation* in_left, AEQueryOperation* in_right, AELUTCode in_code,
            QRSqlErrorType in_errorType, const std::vector<quarn_uint8>* in_nullSides = nullptr);

        /// Descriptions of the operation's columns at the given positions, in
        /// that order: each a copy of the column's type and description under
        /// the name the operation gives it.
        static Support::AutoPtr<DSI::DSIResultSetColumns> CreateColumnsFromIndexes(AEQueryOperation* in_operation,
                                                                                  const std::vector<quarn_uint16>& in_indexes);

        /// Descriptions of all the operation's columns, in order.
        static Support::AutoPtr<DSI::DSIResultSetColumns> CreateRelationalColumnMetadata(AEQueryOperation* in_operation);
    };
}
}
