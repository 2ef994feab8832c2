// AEMetadataUtils: how the tree sizes the values it computes: precision and
// scale of exact numeric results, column sizes and octet lengths, the merged
// column attributes and collation, and the common type of two compared values
// or of a set operation's column pair. The result type itself comes from
// AESqlTypesLookupTable.
#pragma once

#include "SQLEngine/AETree/AESqlTypesLookupTable.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace DSI
{
    class DSIColumnMetadata;
}

namespace Support
{
    class SqlTypeMetadata;
}

namespace SQLEngine
{
    class AEValueExpr;

    /// The operator id of the attribute merge for a comparison: collation
    /// conflicts are errors there.
    constexpr quarn_int32 QR_OP_COMPARISON = -1;

    class AEMetadataUtils
    {
    public:
        AEMetadataUtils() = delete;

        static quarn_int16 CalcPrecision(quarn_int32 in_operatorId, quarn_int16 in_p1, quarn_int16 in_p2, quarn_int16 in_s1,
                                         quarn_int16 in_s2);
        static quarn_int16 CalcScale(quarn_int32 in_operatorId, quarn_int16 in_p1, quarn_int16 in_p2, quarn_int16 in_s1,
                                     quarn_int16 in_s2);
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
    };
}
}
