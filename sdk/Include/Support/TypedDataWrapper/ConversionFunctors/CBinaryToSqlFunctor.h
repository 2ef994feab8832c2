// The routines of C BINARY into the 40 SQL types. Character and binary
// columns take the bytes as they are, within the column size (times the
// code-unit width of a character column's encoding); a longer value is
// StrRightTruncErr and nothing is stored. Every other column takes the
// bytes of its value structure: exactly the structure's size (TIME: its
// packed 10 bytes), else NumericValOutOfRange/2. The copied image is checked
// before it is stored, since the engine and the driver read it as a value:
// BIT 0 or 1 and a well-formed exact number within the column's precision
// (else NumericValOutOfRange), a valid date, time or timestamp (else
// InvalidDatetimeFormat), a valid interval with a sign flag of 0 or 1 (else
// IntervalFieldOverflow), a GUID flag of 0 or 1. A refused image stores
// nothing. GUID, NUMERIC and DECIMAL also take the ODBC structures an
// application knows: the 16-byte SQLGUID and the 19-byte SQL_NUMERIC_STRUCT
// (its own scale; its precision byte is not read).
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/TypedDataWrapper/ConversionFunctors/CCharToSqlFunctor.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDayMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWHourSecondInterval.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWType.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

#include <cstddef>
#include <cstring>

namespace Quarn
{
namespace Support
{
    class IConversionSettings;

    namespace CToSqlDetail
    {
        /// The byte limit of a character or binary column for C BINARY: its
        /// column size, times the code-unit width of a character column's
        /// encoding; 0 for no limit.
        quarn_uint32 GetBinaryByteLimit(const SqlTypeMetadata& in_target);

        /// Whether the image of a value of the SQL type id may be stored;
        /// posts the result when not. in_precision is the column's.
        bool CheckValueImage(int in_sqlTypeId, const void* in_image, quarn_int16 in_precision,
                             IConversionListener* in_listener);

        /// The size of the form that the SQL type id also takes from C
        /// BINARY: 16 for GUID (its bytes in the value's order, as a GUID
        /// read as C BINARY gives them), 19 (SQL_NUMERIC_STRUCT) for NUMERIC
        /// and DECIMAL, 0 for every other type.
        constexpr quarn_int32 GetOdbcImageSize(int in_sqlTypeId)
        {
            return (TDW_SQL_GUID == in_sqlTypeId)
                       ? 16
                       : (((TDW_SQL_NUMERIC == in_sqlTypeId) || (TDW_SQL_DECIMAL == in_sqlTypeId)) ? 19 : 0);
        }

        /// The form at in_source as the image of the value structure of the
        /// SQL type id (a GUID marked valid, the exact number of the numeric
        /// structure).
        void ReadOdbcImage(int in_sqlTypeId, const void* in_source, void* out_image);
    }

    /// C BINARY into a character or binary column.
    class CBinaryToBytesFunctor : public CToSqlByteCopyFunctor
    {
    public:
        CBinaryToBytesFunctor(const SqlCTypeMetadata& in_source, const SqlTypeMetadata& in_target,
                              IConversionSettings*)
            : CToSqlByteCopyFunctor(CToSqlDetail::GetBinaryByteLimit(in_target), in_source.GetAvailableSize())
        {
        }
    };

    /// C BINARY into the fixed-size SQL type S.
    template <int S>
    class CBinaryToFixedFunctor
    {
    public:
        using Value = SqlToSqlDetail::ValueType<S>;

        /// The bytes a value must have: TIME comes packed, without the two
        /// bytes between its seconds and its fraction.
        static constexpr quarn_int32 IMAGE_SIZE =
            (TDW_SQL_TYPE_TIME == S) ? 10 : static_cast<quarn_int32>(sizeof(Value));

        CBinaryToFixedFunctor(const SqlCTypeMetadata&, const SqlTypeMetadata& in_target, IConversionSettings*)
            : m_precision(in_target.GetPrecision())
        {
        }

        quarn_uint32 GetTargetSize(quarn_int32) const { return sizeof(Value); }

        void operator()(const void* in_source, quarn_int32 in_sourceLength, void* io_target,
                        quarn_int32* io_targetLength, IConversionListener* in_listener) const
        {
            *io_targetLength = static_cast<quarn_int32>(sizeof(Value));
            constexpr quarn_int32 ODBC_SIZE = CToSqlDetail::GetOdbcImageSize(S);
            const bool odbcLayout = (0 != ODBC_SIZE) && (ODBC_SIZE == in_sourceLength);
            if ((IMAGE_SIZE != in_sourceLength) && !odbcLayout)
            {
                in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
                return;
            }
            alignas(Value) unsigned char image[sizeof(Value)] = {};
            if (odbcLayout)
            {
                CToSqlDetail::ReadOdbcImage(S, in_source, image);
            }
            else if constexpr (TDW_SQL_TYPE_TIME == S)
            {
                // Hour, minute and second, then the fraction after the padding.
                constexpr quarn_size_t FIELDS = 3 * sizeof(quarn_uint16);
                std::memcpy(image, in_source, FIELDS);
                std::memcpy(image + offsetof(TDWTime, Fraction), static_cast<const unsigned char*>(in_source) + FIELDS,
                            sizeof(quarn_uint32));
            }
            else
            {
                std::memcpy(image, in_source, sizeof(Value));
            }
            if (CToSqlDetail::CheckValueImage(S, image, m_precision, in_listener))
            {
                std::memcpy(io_target, image, sizeof(Value));
            }
        }

    private:
        quarn_int16 m_precision;
    };
}
}
