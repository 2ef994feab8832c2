// AESqlTypesLookupTable: the result type of a binary operator, a comparison or
// a set operation over two SQL types, or that they cannot be combined. The one
// authority on type compatibility in the tree; a lookup reads constants only.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace Support
{
    class SqlTypeMetadata;
}

namespace SQLEngine
{
    /// The operation a lookup is for. The underlying type is fixed, so that
    /// a value outside the list (from a caller's cast) is still a value of
    /// the type, which the lookups refuse, not undefined behaviour.
    enum AELUTCode : quarn_int32
    {
        AE_LTC_BINARY_PLUS = 0,
        AE_LTC_BINARY_MINUS = 1,
        AE_LTC_DIVIDE = 2,
        AE_LTC_MULTIPLY = 3,
        AE_LTC_BOOLEAN_OP = 4,
        AE_LTC_UNION = 5,
        AE_LTC_EXCEPT = 6,
        AE_LTC_INTERSECT = 7
    };

    /// The executor's ids of the set operations (the arithmetic ones are
    /// QRArithmeticFnId).
    constexpr quarn_int32 QR_OP_UNION = 8;
    constexpr quarn_int32 QR_OP_EXCEPT = 9;
    constexpr quarn_int32 QR_OP_INTERSECT = 10;

    class AESqlTypesLookupTable
    {
    public:
        AESqlTypesLookupTable() = delete;

        /// The result type; raises for a type without an index, a bad code
        /// (after both types are mapped) or an incompatible pair.
        static quarn_int16 GetEntry(
            AELUTCode in_code,
            quarn_int16 in_leftType,
            bool in_leftUnsigned,
            quarn_int16 in_rightType,
            bool in_rightUnsigned);

        static quarn_int16 GetEntry(
            AELUTCode in_code,
            const Support::SqlTypeMetadata* in_left,
            const Support::SqlTypeMetadata* in_right);

        static quarn_uint32 GetIndexForType(quarn_int16 in_sqlType);

        /// The type an unsigned integer is looked up as, next to a signed one.
        static quarn_int16 PromoteUnsignedType(quarn_int16 in_sqlType);

        static Support::quarn_wstring GetStringForLUTCode(AELUTCode in_code);

        static quarn_int32 LUTCodeToOperatorID(AELUTCode in_code);
    };
}
}
