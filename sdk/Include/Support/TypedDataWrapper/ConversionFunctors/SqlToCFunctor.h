// The routines that deliver one SQL value into one application buffer.
//
// Every supported pair (SQL type id, C type id) has one routine: the call
// operator of SqlToCFunctor<S, C>.  The groups of source types specialise the
// template in their own headers; a pair whose specialisation is not visible
// has no routine.  A routine reads the source bytes, writes the C value (or
// nothing for a length-only request, a null target), reports the length of
// what it produced in bytes and posts problems with the value to a listener
// instead of throwing.  The state a routine needs (capacity, encoding,
// precision ...) is copied into the functor once, when its converter is made.
//
// All routines share one call shape:
//   (source bytes, source length, target or null, in/out length, listener)
// where the in/out length holds the room of this call on entry.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <cstring>
#include <limits>
#include <type_traits>

namespace Quarn
{
namespace Support
{
    class IConversionSettings;
    class SqlCTypeMetadata;
    class SqlTypeMetadata;

    /// The routine of one pair; the source groups specialise it.
    template <int SqlTypeId, int CTypeId, typename Enable = void>
    struct SqlToCFunctor;

    /// A converted length too large for 32 bits; the converter hands it on
    /// as SQL_NO_TOTAL.
    constexpr quarn_int32 SQL_TO_C_LENGTH_TOO_LARGE = static_cast<quarn_int32>(0x80000005u);

    /// The listener of one per-value conversion: keeps a copy of the result
    /// posted last.
    class ConversionResultHolder final : public IConversionListener
    {
    public:
        ConversionResultHolder() = default;
        ConversionResultHolder(const ConversionResultHolder&) = delete;
        ConversionResultHolder& operator=(const ConversionResultHolder&) = delete;

        void Post(const ConversionResult& in_result) override { m_result = in_result.Clone(); }

        const ConversionResult* GetResult() const { return m_result.Get(); }

        /// Hands the held result over; the holder is empty afterwards.
        AutoPtr<ConversionResult> TakeResult() { return std::move(m_result); }

    private:
        AutoPtr<ConversionResult> m_result;
    };

    namespace SqlToCDetail
    {
        /// The room a description gives a target, as a 32-bit byte count.
        quarn_int32 GetTargetCapacity(const SqlCTypeMetadata& in_target);

        /// The room of this call: the capacity the converter was made with,
        /// cut to the capacity the caller passes now (a buffer bound again, or
        /// a smaller buffer handed to a later call, must never be overrun).
        inline quarn_int32 GetCallCapacity(quarn_int32 in_madeWith, const quarn_int32* in_targetLength)
        {
            const quarn_int32 now = (*in_targetLength < 0) ? 0 : *in_targetLength;
            return (now < in_madeWith) ? now : in_madeWith;
        }

        /// A switch of the conversion settings: first the answer of the
        /// settings of the source description's factory, then, when given,
        /// that of the converter factory's own settings, which wins.
        bool ReadConversionSwitch(const SqlTypeMetadata& in_source, IConversionSettings* in_settings,
                                  bool (IConversionSettings::*in_switch)());

        /// The value at an unaligned address.
        template <typename T>
        inline T Load(const void* in_source)
        {
            T value;
            std::memcpy(&value, in_source, sizeof(T));
            return value;
        }

        template <typename T>
        inline void Store(void* io_target, T in_value)
        {
            std::memcpy(io_target, &in_value, sizeof(T));
        }
    }

    /// Functors without state take the construction arguments and ignore them.
    struct StatelessSqlToCFunctor
    {
        StatelessSqlToCFunctor() = default;
        StatelessSqlToCFunctor(const SqlTypeMetadata&, const SqlCTypeMetadata&, IConversionSettings*) {}
    };

    /// The identity copy of an N-byte value: no check, nothing posted.
    template <quarn_size_t N>
    struct FixedSizeCopyFunctor : StatelessSqlToCFunctor
    {
        using StatelessSqlToCFunctor::StatelessSqlToCFunctor;

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener*) const
        {
            *io_targetLength = static_cast<quarn_int32>(N);
            if (nullptr != io_target)
            {
                std::memcpy(io_target, in_source, N);
            }
        }
    };

    /// The routine of the number sources into C intervals of more than one
    /// field: such a conversion never has a meaning.
    struct IntervalFieldOverflowFunctor : StatelessSqlToCFunctor
    {
        using StatelessSqlToCFunctor::StatelessSqlToCFunctor;

        void operator()(const void*, quarn_int32, void*, quarn_int32*, IConversionListener* in_listener) const
        {
            in_listener->Post(ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(CONV_INFO_NOT_APPLICABLE));
        }
    };

    /// The raw bytes of a character or binary value into C BINARY.
    class RawBytesToBinaryFunctor
    {
    public:
        RawBytesToBinaryFunctor(const SqlTypeMetadata&, const SqlCTypeMetadata& in_target, IConversionSettings*);

        void operator()(const void* in_source, quarn_int32 in_sourceLength, void* io_target,
                        quarn_int32* io_targetLength, IConversionListener* in_listener) const
        {
            *io_targetLength = SqlToCDetail::GetCallCapacity(m_capacity, io_targetLength);
            quarn_int32 sourceLength = in_sourceLength;
            ConversionUtilities::CopyBytesWithTruncation(in_source, &sourceLength, io_target, io_targetLength,
                                                         in_listener);
        }

    private:
        quarn_int32 m_capacity;
    };

    /// The raw bytes of character and binary values into C BINARY.
    template <int S, int C>
    struct SqlToCFunctor<S, C,
                         std::enable_if_t<(S >= TDW_SQL_CHAR) && (S <= TDW_SQL_LONGVARBINARY) && (TDW_SQL_BIT != S) &&
                                          (TDW_C_BINARY == C)>> : RawBytesToBinaryFunctor
    {
        using RawBytesToBinaryFunctor::RawBytesToBinaryFunctor;
    };
}
}
