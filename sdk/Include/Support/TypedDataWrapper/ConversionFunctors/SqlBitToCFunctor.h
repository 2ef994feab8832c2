// The routines whose source is an SQL BIT: the numeric targets receive the
// byte as it is, within the room of the target; the text targets get the
// character 1 for any non-zero byte and 0 otherwise.
#pragma once

#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlIntegerToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctor.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <type_traits>

namespace Quarn
{
namespace Support
{
    namespace SqlToCDetail
    {
        /// The character and terminator of a bit into C CHAR within the room.
        void WriteBitAsChar(quarn_uint8 in_bit, void* io_target, quarn_int32* io_targetLength,
                            quarn_int32 in_capacity, IConversionListener* in_listener);

        /// The bit as a numeric structure of precision 1 and scale 0.
        void WriteBitAsNumeric(quarn_uint8 in_bit, void* io_target);
    }

    /// The byte as a value of T (or as the numeric structure), when the room
    /// of the target holds it.
    template <typename T>
    class BitToNumberFunctor
    {
    public:
        // Only the capacity is kept from the target description. The source description and the
        // settings go unused, since a bit has no precision, scale or length that could change the
        // result.
        BitToNumberFunctor(const SqlTypeMetadata&, const SqlCTypeMetadata& in_target, IConversionSettings*)
            : m_capacity(SqlToCDetail::GetTargetCapacity(in_target))
        {
        }

        // The steps run in a fixed order: work out the room, report the size, refuse a target that
        // is too small, then write. The source length is ignored because exactly one byte is read.
        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            // The numeric structure counts as 19 bytes, the length ApproxToNumericFunctor reports
            // too; other targets count their own size, such as 1 for quarn_uint8.
            constexpr quarn_int32 size = std::is_same_v<T, tagSQL_NUMERIC_STRUCT> ? 19 : sizeof(T);
            // This must come before the next assignment: the helper is handed io_targetLength,
            // which is overwritten with the size straight afterwards.
            const quarn_int32 capacity = SqlToCDetail::GetCallCapacity(m_capacity, io_targetLength);
            *io_targetLength = size;
            // The full size has already been reported when this test fails, so a double with a
            // room of 4 bytes gives length 8, an out-of-range result and an untouched target.
            if (capacity < size)
            {
                in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
                return;
            }
            // With no target buffer the call still reports the size, and it posts nothing.
            if (nullptr == io_target)
            {
                return;
            }
            const quarn_uint8 bit = *static_cast<const quarn_uint8*>(in_source);
            // The choice has to be made at compile time, because a byte cannot be cast to the
            // numeric structure and the other branch would not compile for it.
            if constexpr (std::is_same_v<T, tagSQL_NUMERIC_STRUCT>)
            {
                SqlToCDetail::WriteBitAsNumeric(bit, io_target);
            }
            else
            {
                // The byte is converted without being reduced to 0 or 1, so a stored 5 reaches a
                // double as 5.0.
                SqlToCDetail::Store(io_target, static_cast<T>(bit));
            }
        }

    private:
        quarn_int32 m_capacity;
    };

    /// The character 1 or 0 and a terminator.
    class BitToCharFunctor
    {
    public:
        BitToCharFunctor(const SqlTypeMetadata&, const SqlCTypeMetadata& in_target, IConversionSettings*)
            : m_capacity(SqlToCDetail::GetTargetCapacity(in_target))
        {
        }

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            // The capacity is computed as an argument, so it is settled before WriteBitAsChar can
            // store a new length through the same pointer.
            SqlToCDetail::WriteBitAsChar(*static_cast<const quarn_uint8*>(in_source), io_target, io_targetLength,
                                         SqlToCDetail::GetCallCapacity(m_capacity, io_targetLength), in_listener);
        }

    private:
        quarn_int32 m_capacity;
    };

    /// The character as one code unit of the driver-manager wide encoding in
    /// force when the converter was made.
    class BitToWCharFunctor
    {
    public:
        // The encoding is read once here, so a later change of the driver-manager encoding does
        // not affect a converter that already exists.
        BitToWCharFunctor(const SqlTypeMetadata&, const SqlCTypeMetadata& in_target, IConversionSettings*)
            : m_capacity(SqlToCDetail::GetTargetCapacity(in_target)),
              m_encoding(quarn_wstring::GetDriverManagerEncoding())
        {
        }

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const;

    private:
        quarn_int32 m_capacity;
        EncodingType m_encoding;
    };

    /// The bit as the one field of a C interval.
    template <int CTypeId>
    class BitToIntervalFunctor
    {
    public:
        // Unlike ApproxToIntervalFunctor, this keeps no fraction precision, because a whole byte
        // has no fraction to scale.
        BitToIntervalFunctor(const SqlTypeMetadata&, const SqlCTypeMetadata& in_target, IConversionSettings*)
            : m_leadingPrecision(in_target.GetLengthOrIntervalPrecision())
        {
        }

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            *io_targetLength = 28;
            // A bit has one digit: only a leading precision of 0 is too small,
            // and that overflows upwards whatever the bit.
            if (0 == m_leadingPrecision)
            {
                // The interval is filled with the value 0 under a leading precision of 1, which
                // one digit fits. No listener is passed, so the overflow posted next is the only
                // result that comes from this branch.
                SqlToCDetail::WriteSingleFieldInterval(0, false, SqlToCDetail::GetSingleFieldIntervalCode(CTypeId), 1,
                                                       io_target, nullptr);
                in_listener->Post(ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(CONV_INFO_ABOVE));
                return;
            }
            // The whole byte is passed as the magnitude and false as the sign, together with the
            // real leading precision and the listener, so the helper can post its own results.
            SqlToCDetail::WriteSingleFieldInterval(*static_cast<const quarn_uint8*>(in_source), false,
                                                   SqlToCDetail::GetSingleFieldIntervalCode(CTypeId),
                                                   m_leadingPrecision, io_target, in_listener);
        }

    private:
        quarn_uint32 m_leadingPrecision;
    };

    // ---- the pairs ----

    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<(TDW_SQL_BIT == S) && (TDW_C_CHAR == C)>> : BitToCharFunctor
    {
        using BitToCharFunctor::BitToCharFunctor;
    };

    // The conditions of these specializations exclude one another, so a pair of type ids matches
    // one of them at most; an overlap would make the choice ambiguous and fail to compile. Each
    // one inherits its base's constructor, so all are built from the same three arguments.
    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<(TDW_SQL_BIT == S) && (TDW_C_WCHAR == C)>> : BitToWCharFunctor
    {
        using BitToWCharFunctor::BitToWCharFunctor;
    };

    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<(TDW_SQL_BIT == S) && (TDW_C_BIT == C)>> : FixedSizeCopyFunctor<1>
    {
        using FixedSizeCopyFunctor<1>::FixedSizeCopyFunctor;
    };

    // Binary output is treated as a one-byte number, so it shares the room test: a room of 0 is
    // out of range.
    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<(TDW_SQL_BIT == S) && (TDW_C_BINARY == C)>>
        : BitToNumberFunctor<quarn_uint8>
    {
        using BitToNumberFunctor<quarn_uint8>::BitToNumberFunctor;
    };

    // Naming the structure as T selects both the 19-byte size and the WriteBitAsNumeric branch.
    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<(TDW_SQL_BIT == S) && (TDW_C_NUMERIC == C)>>
        : BitToNumberFunctor<tagSQL_NUMERIC_STRUCT>
    {
        using BitToNumberFunctor<tagSQL_NUMERIC_STRUCT>::BitToNumberFunctor;
    };

    // The size tested and reported follows the C integer type that the id maps to.
    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<(TDW_SQL_BIT == S) && SqlToCDetail::IsCIntegerId(C)>>
        : BitToNumberFunctor<SqlToCDetail::CIntegerType<C>>
    {
        using BitToNumberFunctor<SqlToCDetail::CIntegerType<C>>::BitToNumberFunctor;
    };

    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<(TDW_SQL_BIT == S) && (TDW_C_FLOAT == C)>>
        : BitToNumberFunctor<quarn_double32>
    {
        using BitToNumberFunctor<quarn_double32>::BitToNumberFunctor;
    };

    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<(TDW_SQL_BIT == S) && (TDW_C_DOUBLE == C)>>
        : BitToNumberFunctor<quarn_double64>
    {
        using BitToNumberFunctor<quarn_double64>::BitToNumberFunctor;
    };

    // The C type id is passed on as a template argument, from which the base derives the interval
    // code.
    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<(TDW_SQL_BIT == S) && SqlToCDetail::IsCSingleFieldIntervalId(C)>>
        : BitToIntervalFunctor<C>
    {
        using BitToIntervalFunctor<C>::BitToIntervalFunctor;
    };

    // A lone bit does not fill an interval of several fields, so these pairs go to the shared
    // overflow routine instead of BitToIntervalFunctor.
    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<(TDW_SQL_BIT == S) && SqlToCDetail::IsCMultiFieldIntervalId(C)>>
        : IntervalFieldOverflowFunctor
    {
        using IntervalFieldOverflowFunctor::IntervalFieldOverflowFunctor;
    };
}
}
