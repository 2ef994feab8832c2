// The routines of GUID and binary sources, and the copies of fixed-size SQL
// values into C BINARY: GUID text and structure, binary values as
// hexadecimal text, and value structures as bytes with every reserved or
// unused byte zeroed, so that no stale memory reaches the application.
#pragma once

#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctor.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <type_traits>

namespace Quarn
{
namespace Support
{
    struct TDWDate;
    struct TDWTime;
    struct TDWTimestamp;
    struct TDWGuid;
    struct TDWExactNumericType;

    namespace SqlToCDetail
    {
        /// The C BINARY form of a value structure: its size, and its bytes
        /// written with reserved and unused bytes zeroed.
        template <typename T>
        struct BinaryForm;

#define QUARN_BINARY_FORM(Type, Size)                                                                             \
    template <>                                                                                                   \
    struct BinaryForm<Type>                                                                                       \
    {                                                                                                             \
        static constexpr quarn_int32 SIZE = Size;                                                                 \
        static void Write(const void* in_value, void* out_bytes);                                                 \
    };
        QUARN_BINARY_FORM(TDWExactNumericType, 68)
        QUARN_BINARY_FORM(TDWDate, 6)
        QUARN_BINARY_FORM(TDWTime, 10)
        QUARN_BINARY_FORM(TDWTimestamp, 16)
        // A GUID's binary form is its 16 bytes in the value's own order, as
        // its text reads them (the first field's most significant byte
        // first), not the SQLGUID structure's.
        QUARN_BINARY_FORM(TDWGuid, 16)
#undef QUARN_BINARY_FORM

        /// The GUID text into C CHAR or as code units of the encoding.
        void WriteGuidText(const void* in_guid, void* io_target, quarn_int32* io_targetLength, quarn_int32 in_capacity,
                           EncodingType in_encoding, bool in_isWide, IConversionListener* in_listener);

        /// The hexadecimal text of the bytes into C CHAR or as code units of
        /// the encoding; a cut falls between whole bytes.
        void WriteHexText(const void* in_source, quarn_int32 in_sourceLength, void* io_target,
                          quarn_int32* io_targetLength, quarn_int32 in_capacity, EncodingType in_encoding,
                          bool in_isWide, IConversionListener* in_listener);
    }

    /// A value structure into C BINARY when the room holds all of it.
    template <typename T>
    class ValueToBinaryFunctor
    {
    public:
        ValueToBinaryFunctor(const SqlTypeMetadata&, const SqlCTypeMetadata& in_target, IConversionSettings*)
            : m_capacity(SqlToCDetail::GetTargetCapacity(in_target))
        {
        }

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            *io_targetLength = SqlToCDetail::GetCallCapacity(m_capacity, io_targetLength);
            if (*io_targetLength < SqlToCDetail::BinaryForm<T>::SIZE)
            {
                in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
                return;
            }
            *io_targetLength = SqlToCDetail::BinaryForm<T>::SIZE;
            if (nullptr != io_target)
            {
                SqlToCDetail::BinaryForm<T>::Write(in_source, io_target);
            }
        }

    private:
        quarn_int32 m_capacity;
    };

    /// Text of GUIDs (IsGuid) or of binary values, narrow or wide. The wide
    /// forms write the driver-manager wide encoding in force when the
    /// converter was made.
    template <bool IsGuid, bool IsWide>
    class ToTextFunctor
    {
    public:
        ToTextFunctor(const SqlTypeMetadata&, const SqlCTypeMetadata& in_target, IConversionSettings*)
            : m_capacity(SqlToCDetail::GetTargetCapacity(in_target)),
              m_encoding(IsWide ? quarn_wstring::GetDriverManagerEncoding() : ENC_US_ASCII)
        {
        }

        void operator()(const void* in_source, quarn_int32 in_sourceLength, void* io_target,
                        quarn_int32* io_targetLength, IConversionListener* in_listener) const
        {
            const quarn_int32 capacity = SqlToCDetail::GetCallCapacity(m_capacity, io_targetLength);
            if constexpr (IsGuid)
            {
                SqlToCDetail::WriteGuidText(in_source, io_target, io_targetLength, capacity, m_encoding, IsWide,
                                            in_listener);
            }
            else
            {
                SqlToCDetail::WriteHexText(in_source, in_sourceLength, io_target, io_targetLength, capacity,
                                           m_encoding, IsWide, in_listener);
            }
        }

    private:
        quarn_int32 m_capacity;
        EncodingType m_encoding;
    };

    /// The 16 bytes of the GUID structure.
    struct GuidToGuidFunctor : FixedSizeCopyFunctor<16>
    {
        using FixedSizeCopyFunctor<16>::FixedSizeCopyFunctor;
    };

    namespace SqlToCDetail
    {
        constexpr bool IsSqlBinaryId(int in_id)
        {
            return (in_id >= TDW_SQL_BINARY) && (in_id <= TDW_SQL_LONGVARBINARY);
        }

        /// The value structure of the fixed-size sources that copy into C BINARY here.
        template <int S>
        using FixedValueType = std::conditional_t<
            (TDW_SQL_NUMERIC == S) || (TDW_SQL_DECIMAL == S), TDWExactNumericType,
            std::conditional_t<TDW_SQL_TYPE_DATE == S, TDWDate,
                               std::conditional_t<TDW_SQL_TYPE_TIME == S, TDWTime,
                                                  std::conditional_t<TDW_SQL_TYPE_TIMESTAMP == S, TDWTimestamp,
                                                                     TDWGuid>>>>;

        constexpr bool IsFixedValueToBinarySource(int in_id)
        {
            return (TDW_SQL_NUMERIC == in_id) || (TDW_SQL_DECIMAL == in_id) || (TDW_SQL_TYPE_DATE == in_id) ||
                   (TDW_SQL_TYPE_TIME == in_id) || (TDW_SQL_TYPE_TIMESTAMP == in_id) || (TDW_SQL_GUID == in_id);
        }
    }

    // ---- the pairs ----

    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<SqlToCDetail::IsFixedValueToBinarySource(S) && (TDW_C_BINARY == C)>>
        : ValueToBinaryFunctor<SqlToCDetail::FixedValueType<S>>
    {
        using ValueToBinaryFunctor<SqlToCDetail::FixedValueType<S>>::ValueToBinaryFunctor;
    };

    template <int S, int C>
    struct SqlToCFunctor<S, C,
                         std::enable_if_t<((TDW_SQL_GUID == S) || SqlToCDetail::IsSqlBinaryId(S)) &&
                                          ((TDW_C_CHAR == C) || (TDW_C_WCHAR == C))>>
        : ToTextFunctor<TDW_SQL_GUID == S, TDW_C_WCHAR == C>
    {
        using ToTextFunctor<TDW_SQL_GUID == S, TDW_C_WCHAR == C>::ToTextFunctor;
    };

    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<(TDW_SQL_GUID == S) && (TDW_C_GUID == C)>> : GuidToGuidFunctor
    {
        using GuidToGuidFunctor::GuidToGuidFunctor;
    };
}
}
