// The routines whose source is one of the eight SQL integer types: decimal
// text, bits, raw bytes, numeric structures, the C integers with their range
// checks, floating point and the C intervals.
//
// One template per target group, instantiated per pair through the
// specialisations of SqlToCFunctor at the end of this file.
#pragma once

#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctor.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <tuple>
#include <type_traits>
#include <utility>

namespace Quarn
{
namespace Support
{
    namespace SqlToCDetail
    {
        // The ids must be contiguous and in the order of SqlIntegerTypes, because SqlIntegerType
        // turns an id into a tuple index by subtracting the lowest one.
        constexpr bool IsSqlIntegerId(int in_id) { return (in_id >= TDW_SQL_STINYINT) && (in_id <= TDW_SQL_UBIGINT); }
        // The same rule ties this range to CIntegerTypes, which has eleven entries from
        // TDW_C_STINYINT to TDW_C_LONG.
        constexpr bool IsCIntegerId(int in_id) { return (in_id >= TDW_C_STINYINT) && (in_id <= TDW_C_LONG); }

        constexpr bool IsCSingleFieldIntervalId(int in_id)
        {
            // The six ids are listed one by one because they do not lie next to each other:
            // counted from TDW_C_INTERVAL_DAY they hold positions 0, 4, 7, 9, 10 and 11.
            return (TDW_C_INTERVAL_DAY == in_id) || (TDW_C_INTERVAL_HOUR == in_id) ||
                   (TDW_C_INTERVAL_MINUTE == in_id) || (TDW_C_INTERVAL_MONTH == in_id) ||
                   (TDW_C_INTERVAL_SECOND == in_id) || (TDW_C_INTERVAL_YEAR == in_id);
        }

        constexpr bool IsCMultiFieldIntervalId(int in_id)
        {
            // Defined as the rest of the interval range, so this test and the single-field one can
            // never both hold. Of the thirteen positions, six are single-field and seven remain
            // here.
            return (in_id >= TDW_C_INTERVAL_DAY) && (in_id <= TDW_C_INTERVAL_YEAR_TO_MONTH) &&
                   !IsCSingleFieldIntervalId(in_id);
        }

        /// The value type of an SQL integer id and of a C integer id.
        using SqlIntegerTypes = std::tuple<quarn_int8, quarn_uint8, quarn_int16, quarn_uint16, quarn_int32,
                                           quarn_uint32, quarn_int64, quarn_uint64>;
        using CIntegerTypes = std::tuple<quarn_int8, quarn_uint8, quarn_int8, quarn_int64, quarn_uint64, quarn_int16,
                                         quarn_uint16, quarn_int16, quarn_int32, quarn_uint32, quarn_int32>;

        // TDW_SQL_STINYINT gives index 0 and so quarn_int8; the last of the eight ids gives index
        // 7 and quarn_uint64. An id outside the range does not compile, since the tuple has no
        // such element.
        template <int SqlTypeId>
        using SqlIntegerType = std::tuple_element_t<SqlTypeId - TDW_SQL_STINYINT, SqlIntegerTypes>;
        // The tuple is not sorted by width and repeats types: indexes 0 and 2 are both quarn_int8,
        // 5 and 7 quarn_int16, 8 and 10 quarn_int32. Reordering either the ids or the tuple alone
        // would silently change the type written to the application's buffer.
        template <int CTypeId>
        using CIntegerType = std::tuple_element_t<CTypeId - TDW_C_STINYINT, CIntegerTypes>;

        /// The ODBC interval type code (SQL_IS_YEAR 1 ... SQL_IS_SECOND 6) of a
        /// single-field C interval id.
        constexpr quarn_int32 GetSingleFieldIntervalCode(int in_cTypeId)
        {
            // The codes do not follow the order of the ids, hence the explicit mapping. Any id not
            // named here yields 6, so callers must pass a single-field interval id; the
            // specialisation for those ids ensures it.
            return (TDW_C_INTERVAL_YEAR == in_cTypeId)     ? 1
                   : (TDW_C_INTERVAL_MONTH == in_cTypeId)  ? 2
                   : (TDW_C_INTERVAL_DAY == in_cTypeId)    ? 3
                   : (TDW_C_INTERVAL_HOUR == in_cTypeId)   ? 4
                   : (TDW_C_INTERVAL_MINUTE == in_cTypeId) ? 5
                                                           : 6;
        }

        /// Sets the type code and the one field of a single-field interval
        /// structure (an SQL_INTERVAL_STRUCT).
        void SetSingleField(void* io_interval, quarn_int32 in_intervalCode, quarn_uint32 in_field);

        /// Writes a magnitude into the field of a single-field interval of
        /// the leading precision; the interval results otherwise.
        void WriteSingleFieldInterval(quarn_uint64 in_magnitude, bool in_isNegative, quarn_int32 in_intervalCode,
                                      quarn_uint32 in_leadingPrecision, void* io_target,
                                      IConversionListener* in_listener);
    }

    /// Decimal text into C CHAR within the capacity.
    template <typename T>
    class IntegerToCharFunctor
    {
    public:
        IntegerToCharFunctor(const SqlTypeMetadata&, const SqlCTypeMetadata& in_target, IConversionSettings*)
            : m_capacity(SqlToCDetail::GetTargetCapacity(in_target))
        {
        }

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            // GetCallCapacity is handed the length pointer, so it has to run before anything below
            // overwrites that length.
            const quarn_int32 capacity = SqlToCDetail::GetCallCapacity(m_capacity, io_targetLength);
            const T value = SqlToCDetail::Load<T>(in_source);
            // Without a buffer only the length of the text is reported. This comes before the
            // capacity test, so a null target gets its length even when the capacity is 0.
            if (nullptr == io_target)
            {
                // The longest texts have 20 characters, -9223372036854775808 and
                // 18446744073709551615, which leaves one byte for a terminator.
                char text[21];
                *io_targetLength = ConversionUtilities::FormatInteger(value, text);
                return;
            }
            // A buffer with no room is reported here as out of range with length 0, and the
            // conversion routine is never called with a capacity of 0.
            if (0 == capacity)
            {
                *io_targetLength = 0;
                in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
                return;
            }
            // The length is passed by reference, so from here on the routine sets it and posts
            // whatever results from a short buffer.
            ConversionUtilities::ConvertIntegerToChar(value, static_cast<char*>(io_target), capacity,
                                                      *io_targetLength, in_listener);
        }

    private:
        quarn_int32 m_capacity;
    };

    /// Decimal text as code units of the target's encoding.
    template <typename T>
    class IntegerToWCharFunctor
    {
    public:
        IntegerToWCharFunctor(const SqlTypeMetadata&, const SqlCTypeMetadata& in_target, IConversionSettings*)
            : m_capacity(SqlToCDetail::GetTargetCapacity(in_target)), m_encoding(in_target.GetEncoding())
        {
        }

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            *io_targetLength = SqlToCDetail::GetCallCapacity(m_capacity, io_targetLength);
            // The length holds the capacity on entry, put there by the line above. Unlike the
            // narrow form, a null target and a zero capacity are not treated separately but go to
            // this routine as they are.
            ConversionUtilities::ConvertIntegerToWChar(SqlToCDetail::Load<T>(in_source), io_target, io_targetLength,
                                                       m_encoding, in_listener);
        }

    private:
        quarn_int32 m_capacity;
        EncodingType m_encoding;
    };

    /// 0 or 1; anything else is out of range.
    template <typename T>
    struct IntegerToBitFunctor : StatelessSqlToCFunctor
    {
        using StatelessSqlToCFunctor::StatelessSqlToCFunctor;

        // The length is set to 1 before the value is looked at, so it stays 1 when the value is
        // refused.
        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            *io_targetLength = 1;
            const T value = SqlToCDetail::Load<T>(in_source);
            // std::cmp_greater and std::cmp_less compare by mathematical value whatever the
            // signedness of T; for unsigned types the test against 0 is simply never true. Both
            // tests come before the null check, so a bad value is posted even without a buffer.
            if (std::cmp_greater(value, 1))
            {
                in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_ABOVE));
            }
            else if (std::cmp_less(value, 0))
            {
                in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_BELOW));
            }
            else if (nullptr != io_target)
            {
                *static_cast<quarn_uint8*>(io_target) = static_cast<quarn_uint8>(value);
            }
        }
    };

    /// The value's bytes as stored, when the capacity holds them. Also the
    /// routine of the other fixed-size sources of the same width.
    template <quarn_size_t N>
    class FixedSizeToBinaryFunctor
    {
    public:
        FixedSizeToBinaryFunctor(const SqlTypeMetadata&, const SqlCTypeMetadata& in_target, IConversionSettings*)
            : m_capacity(SqlToCDetail::GetTargetCapacity(in_target))
        {
        }

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            *io_targetLength = SqlToCDetail::GetCallCapacity(m_capacity, io_targetLength);
            // Binary data of a number is never cut short. With N of 8 and a capacity of 4, the
            // result is posted, the length stays 4 and no byte is written. The test precedes the
            // null check, so it applies to calls without a buffer too.
            if (*io_targetLength < static_cast<quarn_int32>(N))
            {
                // Neither above nor below applies, because the buffer is too small rather than the
                // value out of range.
                in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
                return;
            }
            *io_targetLength = static_cast<quarn_int32>(N);
            if (nullptr != io_target)
            {
                // The bytes keep the machine's own order, and copying them makes no demand on the
                // alignment of either pointer.
                std::memcpy(io_target, in_source, N);
            }
        }

    private:
        // The capacity from the target's metadata, combined with the caller's length by
        // GetCallCapacity on each call.
        quarn_int32 m_capacity;
    };

    /// The ODBC numeric structure of the target's precision and scale.
    template <typename T>
    class IntegerToNumericFunctor
    {
    public:
        IntegerToNumericFunctor(const SqlTypeMetadata&, const SqlCTypeMetadata& in_target, IConversionSettings*)
            : m_precision(static_cast<quarn_uint16>(in_target.GetPrecision())), m_scale(in_target.GetScale())
        {
        }

        // 19 is the size of SQL_NUMERIC_STRUCT: one byte each for precision, scale and sign, then
        // 16 bytes of value.
        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            *io_targetLength = 19;
            const TDWExactNumericType value(SqlToCDetail::Load<T>(in_source));
            // The integer is first made an exact numeric, so that this shared routine can apply
            // the target's precision and scale and post any result.
            ConversionUtilities::ConvertExactNumericToSqlNumericStruct(
                value, static_cast<tagSQL_NUMERIC_STRUCT*>(io_target), m_precision, m_scale, in_listener);
        }

    private:
        quarn_uint16 m_precision;
        quarn_int16 m_scale;
    };

    /// Between integer types: a value outside the target's range posts
    /// NumericValOutOfRange (0 above, 1 below) and writes nothing.
    template <typename S, typename T>
    struct IntegerToIntegerFunctor : StatelessSqlToCFunctor
    {
        using StatelessSqlToCFunctor::StatelessSqlToCFunctor;

        // The length is the size of the target type and is set even when the value is refused.
        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            *io_targetLength = static_cast<quarn_int32>(sizeof(T));
            const S value = SqlToCDetail::Load<S>(in_source);
            // A plain comparison would convert mixed signedness: -1 against a quarn_uint32 limit
            // would become 4294967295. The std::cmp functions keep it at -1, which the second test
            // posts as below. Likewise 300 into quarn_int8 exceeds 127 and is posted as above.
            if (std::cmp_greater(value, std::numeric_limits<T>::max()))
            {
                in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_ABOVE));
            }
            else if (std::cmp_less(value, std::numeric_limits<T>::min()))
            {
                in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_BELOW));
            }
            else if (nullptr != io_target)
            {
                // Both range tests have failed at this point, so the cast keeps the value exactly.
                SqlToCDetail::Store(io_target, static_cast<T>(value));
            }
        }
    };

    /// Same width and signedness: the plain copy.
    template <typename T>
    struct IntegerToIntegerFunctor<T, T> : FixedSizeCopyFunctor<sizeof(T)>
    {
        using FixedSizeCopyFunctor<sizeof(T)>::FixedSizeCopyFunctor;
    };

    /// The nearest float or double; large values lose low digits silently.
    template <typename S, typename T>
    struct IntegerToFloatingFunctor : StatelessSqlToCFunctor
    {
        using StatelessSqlToCFunctor::StatelessSqlToCFunctor;

        // The listener is unnamed because nothing can be posted: even the largest quarn_uint64,
        // about 1.8e19, is well within the range of a float.
        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener*) const
        {
            *io_targetLength = static_cast<quarn_int32>(sizeof(T));
            if (nullptr != io_target)
            {
                // A float holds 24 significant bits and a double 53, so 16777217 becomes 16777216
                // as a float, and 9007199254740993 becomes 9007199254740992 as a double.
                SqlToCDetail::Store(io_target, static_cast<T>(SqlToCDetail::Load<S>(in_source)));
            }
        }
    };

    /// The value as the one field of a C interval, within the leading precision.
    template <typename T, int CTypeId>
    class IntegerToIntervalFunctor
    {
    public:
        // For an interval target this metadata member supplies the leading precision, the number
        // of digits the field may have.
        IntegerToIntervalFunctor(const SqlTypeMetadata&, const SqlCTypeMetadata& in_target, IConversionSettings*)
            : m_leadingPrecision(in_target.GetLengthOrIntervalPrecision())
        {
        }

        // 28 is the size of SQL_INTERVAL_STRUCT: four bytes of type code, four for the sign with
        // its padding, and five 4-byte fields. The whole size is reported although only one field
        // carries the value.
        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            *io_targetLength = 28;
            const T value = SqlToCDetail::Load<T>(in_source);
            using U = std::make_unsigned_t<T>;
            // An interval structure stores its sign apart from its unsigned fields, so the sign is
            // determined separately; for an unsigned T it is always false.
            const bool isNegative = std::cmp_less(value, 0);
            const quarn_uint64 magnitude = isNegative ? static_cast<quarn_uint64>(U(0) - static_cast<U>(value))
                                                      : static_cast<quarn_uint64>(value);
            // A source value of 7 for TDW_C_INTERVAL_HOUR arrives here as magnitude 7, not
            // negative, with code 4. The check against the leading precision and the posting of
            // its results are left to this routine.
            SqlToCDetail::WriteSingleFieldInterval(magnitude, isNegative,
                                                   SqlToCDetail::GetSingleFieldIntervalCode(CTypeId),
                                                   m_leadingPrecision, io_target, in_listener);
        }

    private:
        quarn_uint32 m_leadingPrecision;
    };

    // ---- the pairs ----

    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<SqlToCDetail::IsSqlIntegerId(S) && (TDW_C_CHAR == C)>>
        : IntegerToCharFunctor<SqlToCDetail::SqlIntegerType<S>>
    {
        using IntegerToCharFunctor<SqlToCDetail::SqlIntegerType<S>>::IntegerToCharFunctor;
    };

    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<SqlToCDetail::IsSqlIntegerId(S) && (TDW_C_WCHAR == C)>>
        : IntegerToWCharFunctor<SqlToCDetail::SqlIntegerType<S>>
    {
        using IntegerToWCharFunctor<SqlToCDetail::SqlIntegerType<S>>::IntegerToWCharFunctor;
    };

    // TDW_C_BIT must lie outside the range of IsCIntegerId. If it were inside, this specialisation
    // and the integer one would both match and the pair would be ambiguous.
    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<SqlToCDetail::IsSqlIntegerId(S) && (TDW_C_BIT == C)>>
        : IntegerToBitFunctor<SqlToCDetail::SqlIntegerType<S>>
    {
        using IntegerToBitFunctor<SqlToCDetail::SqlIntegerType<S>>::IntegerToBitFunctor;
    };

    // Only the width is passed on, so signed and unsigned sources of one size share a functor:
    // quarn_int32 and quarn_uint32 both use N of 4.
    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<SqlToCDetail::IsSqlIntegerId(S) && (TDW_C_BINARY == C)>>
        : FixedSizeToBinaryFunctor<sizeof(SqlToCDetail::SqlIntegerType<S>)>
    {
        using FixedSizeToBinaryFunctor<sizeof(SqlToCDetail::SqlIntegerType<S>)>::FixedSizeToBinaryFunctor;
    };

    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<SqlToCDetail::IsSqlIntegerId(S) && (TDW_C_NUMERIC == C)>>
        : IntegerToNumericFunctor<SqlToCDetail::SqlIntegerType<S>>
    {
        using IntegerToNumericFunctor<SqlToCDetail::SqlIntegerType<S>>::IntegerToNumericFunctor;
    };

    // When both ids map to the same type, such as quarn_int8 for TDW_SQL_STINYINT and
    // TDW_C_STINYINT, the base is the partial specialisation that copies without range tests.
    // Types that differ only in signedness still get the checked form.
    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<SqlToCDetail::IsSqlIntegerId(S) && SqlToCDetail::IsCIntegerId(C)>>
        : IntegerToIntegerFunctor<SqlToCDetail::SqlIntegerType<S>, SqlToCDetail::CIntegerType<C>>
    {
        using IntegerToIntegerFunctor<SqlToCDetail::SqlIntegerType<S>,
                                      SqlToCDetail::CIntegerType<C>>::IntegerToIntegerFunctor;
    };

    // The C FLOAT target is the 32-bit type and C DOUBLE the 64-bit one.
    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<SqlToCDetail::IsSqlIntegerId(S) && (TDW_C_FLOAT == C)>>
        : IntegerToFloatingFunctor<SqlToCDetail::SqlIntegerType<S>, quarn_double32>
    {
        using IntegerToFloatingFunctor<SqlToCDetail::SqlIntegerType<S>, quarn_double32>::IntegerToFloatingFunctor;
    };

    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<SqlToCDetail::IsSqlIntegerId(S) && (TDW_C_DOUBLE == C)>>
        : IntegerToFloatingFunctor<SqlToCDetail::SqlIntegerType<S>, quarn_double64>
    {
        using IntegerToFloatingFunctor<SqlToCDetail::SqlIntegerType<S>, quarn_double64>::IntegerToFloatingFunctor;
    };

    // C itself is handed to the base, not just a value type, because the interval type code is
    // derived from the id.
    template <int S, int C>
    struct SqlToCFunctor<S, C,
                         std::enable_if_t<SqlToCDetail::IsSqlIntegerId(S) && SqlToCDetail::IsCSingleFieldIntervalId(C)>>
        : IntegerToIntervalFunctor<SqlToCDetail::SqlIntegerType<S>, C>
    {
        using IntegerToIntervalFunctor<SqlToCDetail::SqlIntegerType<S>, C>::IntegerToIntervalFunctor;
    };

    // The value plays no part in choosing this base: an integer has no split into several fields,
    // so each such pair gets the overflow functor whatever the source type. The base is not a
    // template, hence the plain using declaration.
    template <int S, int C>
    struct SqlToCFunctor<S, C,
                         std::enable_if_t<SqlToCDetail::IsSqlIntegerId(S) && SqlToCDetail::IsCMultiFieldIntervalId(C)>>
        : IntervalFieldOverflowFunctor
    {
        using IntervalFieldOverflowFunctor::IntervalFieldOverflowFunctor;
    };
}
}
