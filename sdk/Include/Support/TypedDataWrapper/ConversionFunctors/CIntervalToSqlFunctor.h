// The routines of the thirteen C interval parameters (the application's
// interval structure) into their SQL targets: the interval's literal text in
// a character column of any width and encoding, the value of a single-field
// interval as an integer or an exact number, and the same span in the fields
// of an SQL interval of its group.
//
// The structure's sign counts only when it is 1; which of its fields are read
// follows the C type alone, never the structure's own type code. Text is
// checked field by field (hour to 23, minute and second to 59, month to 11
// after the leading field) and written whole or not at all, with no
// terminator.
#pragma once

#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlIntervalToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctor.h"
#include "Support/TypedDataWrapper/Conversions/IntervalFields.h"
#include "Support/TypedDataWrapper/IConversionSettings.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <algorithm>
#include <limits>
#include <type_traits>

namespace Quarn
{
namespace Support
{
    class IConversionListener;

    /// The fraction in_fraction in units of ten to the minus in_sourcePrecision
    /// seconds, in units of ten to the minus in_targetPrecision. What cannot be
    /// carried exactly (a negative precision, a fraction into or out of
    /// precision 0, digits cut or a product beyond 32 bits) is
    /// IntervalFieldOverflow/2 and gives 0.
    quarn_uint32 RescaleIntervalFraction(quarn_uint32 in_fraction, quarn_int16 in_sourcePrecision,
                                         quarn_int16 in_targetPrecision, IConversionListener* in_listener);

    namespace CToSqlDetail
    {
        /// The largest leading and fractional precisions a C interval may
        /// carry: its fields hold at most nine digits.
        constexpr quarn_uint32 MAX_C_INTERVAL_LEADING_PRECISION = 9;
        constexpr quarn_int16 MAX_C_INTERVAL_FRACTIONAL_PRECISION = 9;

        /// Refuses, when the converter is made, a leading precision above 9
        /// or a fractional precision outside 0 to 9, so that no value is
        /// ever formed or scaled with them.
        void CheckCIntervalPrecisions(quarn_uint32 in_leadingPrecision, quarn_int16 in_precision);

        /// One more than the longest text of the C interval kind (0 DAY ...
        /// 12 YEAR_TO_MONTH) at the two precisions: a sign, the leading
        /// digits, three characters per further field and, with seconds and
        /// a precision above 0, the point and its digits.
        constexpr quarn_uint32 IntervalTextRoom(int in_kind, quarn_uint32 in_leadingPrecision, quarn_int16 in_precision)
        {
            constexpr quarn_uint32 further[] = { 0, 1, 2, 3, 0, 1, 2, 0, 1, 0, 0, 0, 1 };
            const bool fraction = SqlToCDetail::HasSecondsKind(in_kind) && (in_precision > 0);
            return 2 + in_leadingPrecision + 3 * further[in_kind] +
                   (fraction ? 1 + static_cast<quarn_uint32>(in_precision) : 0);
        }

        /// The text of the C interval of the kind in the room at io_length
        /// (bytes), narrow or in the encoding's code units. A field out of
        /// its range is IntervalFieldOverflow/2, a leading field wider than
        /// the leading precision InvalidLeadingPrecision, a text longer than
        /// the room StrRightTruncErr: each writes nothing and leaves
        /// io_length. A fraction wider than its precision is
        /// InvalidFractionalPrecision and is written as zeros.
        void WriteCIntervalText(int in_kind, const void* in_source, quarn_uint32 in_leadingPrecision,
                                quarn_int16 in_precision, bool in_pad, void* io_target, quarn_int32* io_length,
                                bool in_wide, EncodingType in_encoding, IConversionListener* in_listener);

        /// The C interval of the kind into the SQL interval in_targetId of its
        /// group, every field of the target written. A field after the
        /// leading one out of its range, or a fraction with more digits than
        /// the source precision, is IntervalFieldOverflow/2 with nothing
        /// written. Otherwise the target is written whatever is posted, in
        /// this order: a leading total beyond 32 bits or the target leading
        /// precision (stored as 0), a non-zero part finer than the target's
        /// last unit, a fraction that does not rescale (all /2), and last a
        /// leading field wider than the target leading precision (/0, or /1
        /// when negative).
        void WriteCIntervalInterval(int in_kind, int in_targetId, const void* in_source,
                                    quarn_int16 in_sourcePrecision, quarn_int16 in_targetPrecision,
                                    quarn_uint32 in_targetLeadingPrecision, void* io_target, quarn_int32* io_length,
                                    IConversionListener* in_listener);

        /// The leading field of a single-field C interval into an integer of
        /// the range [in_min, in_max]; out of range is NumericValOutOfRange,
        /// /0 above and /1 below (every negative value into an unsigned
        /// type). A second's fraction dropped is FractionalTrunc by sign.
        bool ReadCIntervalForInteger(int in_kind, const void* in_source, quarn_int64 in_min, quarn_uint64 in_max,
                                     quarn_int64& out_value, IConversionListener* in_listener);

        /// A single-field C interval into NUMERIC or DECIMAL with at most
        /// in_integerDigits digits before the point; the value keeps its own
        /// scale (in_scale neither cuts nor pads it): a second carries every
        /// non-zero digit of its fraction of in_precision places.
        void WriteCIntervalExact(int in_kind, const void* in_source, quarn_int16 in_precision,
                                 quarn_uint32 in_integerDigits, quarn_int16 in_scale, void* io_target,
                                 quarn_int32* io_length, IConversionListener* in_listener);
    }

    /// The literal text of the C interval C (no keyword, quotes or
    /// qualifier) within min(column size, longest text + 1) characters.
    template <int C, bool Wide>
    class CIntervalToTextFunctor
    {
    public:
        static constexpr int KIND = SqlToCDetail::CIntervalKind(C);

        CIntervalToTextFunctor(const SqlCTypeMetadata& in_source, const SqlTypeMetadata& in_target,
                               IConversionSettings* in_settings)
            : m_leadingPrecision(in_source.GetLengthOrIntervalPrecision()),
              m_precision(in_source.GetPrecision()),
              m_encoding(in_target.GetEncoding()),
              m_pad(SqlToCDetail::ReadConversionSwitch(in_target, in_settings,
                                                       &IConversionSettings::PadLeadingIntervalField))
        {
            CToSqlDetail::CheckCIntervalPrecisions(m_leadingPrecision, m_precision);
            m_capacity = std::min(in_target.GetLengthOrIntervalPrecision(),
                                  CToSqlDetail::IntervalTextRoom(KIND, m_leadingPrecision, m_precision)) *
                         (Wide ? EncodingInfo::GetNumBytesInCodeUnit(m_encoding) : 1);
        }

        quarn_uint32 GetTargetSize(quarn_int32) const { return m_capacity; }

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            CToSqlDetail::WriteCIntervalText(KIND, in_source, m_leadingPrecision, m_precision, m_pad, io_target,
                                             io_targetLength, Wide, m_encoding, in_listener);
        }

    private:
        quarn_uint32 m_leadingPrecision;
        quarn_int16 m_precision;
        EncodingType m_encoding;
        bool m_pad;
        quarn_uint32 m_capacity = 0;
    };

    /// A single-field C interval C into the integer TV, negated when negative.
    template <int C, typename TV>
    struct CIntervalToIntegerFunctor
    {
        CIntervalToIntegerFunctor(const SqlCTypeMetadata&, const SqlTypeMetadata&, IConversionSettings*) {}

        quarn_uint32 GetTargetSize(quarn_int32) const { return sizeof(TV); }

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            *io_targetLength = static_cast<quarn_int32>(sizeof(TV));
            quarn_int64 value = 0;
            if (CToSqlDetail::ReadCIntervalForInteger(SqlToCDetail::CIntervalKind(C), in_source,
                                                      static_cast<quarn_int64>(std::numeric_limits<TV>::min()),
                                                      static_cast<quarn_uint64>(std::numeric_limits<TV>::max()),
                                                      value, in_listener))
            {
                // In range: the value is a TV (an unsigned 64-bit one is carried in its bits).
                SqlToCDetail::Store(io_target, static_cast<TV>(value));
            }
        }
    };

    /// A single-field C interval C into NUMERIC or DECIMAL.
    template <int C>
    class CIntervalToExactFunctor
    {
    public:
        CIntervalToExactFunctor(const SqlCTypeMetadata& in_source, const SqlTypeMetadata& in_target,
                                IConversionSettings*)
            : m_precision(in_source.GetPrecision()),
              m_integerDigits((in_target.GetPrecision() > in_target.GetScale())
                                  ? static_cast<quarn_uint32>(in_target.GetPrecision() - in_target.GetScale())
                                  : 0),
              m_scale(std::max<quarn_int16>(in_target.GetScale(), 0))
        {
            CToSqlDetail::CheckCIntervalPrecisions(in_source.GetLengthOrIntervalPrecision(), m_precision);
        }

        quarn_uint32 GetTargetSize(quarn_int32) const { return sizeof(TDWExactNumericType); }

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            CToSqlDetail::WriteCIntervalExact(SqlToCDetail::CIntervalKind(C), in_source, m_precision,
                                              m_integerDigits, m_scale, io_target, io_targetLength, in_listener);
        }

    private:
        quarn_int16 m_precision;
        quarn_uint32 m_integerDigits;
        quarn_int16 m_scale;
    };

    /// The C interval C into the SQL interval S (type ids) of its group.
    template <int C, int S>
    class CIntervalToIntervalFunctor
    {
    public:
        CIntervalToIntervalFunctor(const SqlCTypeMetadata& in_source, const SqlTypeMetadata& in_target,
                                   IConversionSettings*)
            : m_sourcePrecision(in_source.GetPrecision()),
              m_targetPrecision(in_target.GetPrecision()),
              m_targetLeadingPrecision(in_target.GetLengthOrIntervalPrecision())
        {
            CToSqlDetail::CheckCIntervalPrecisions(in_source.GetLengthOrIntervalPrecision(), m_sourcePrecision);
        }

        quarn_uint32 GetTargetSize(quarn_int32) const { return SqlToSqlDetail::IntervalSizeOf(S); }

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            CToSqlDetail::WriteCIntervalInterval(SqlToCDetail::CIntervalKind(C), S, in_source, m_sourcePrecision,
                                                 m_targetPrecision, m_targetLeadingPrecision, io_target,
                                                 io_targetLength, in_listener);
        }

    private:
        quarn_int16 m_sourcePrecision;
        quarn_int16 m_targetPrecision;
        quarn_uint32 m_targetLeadingPrecision;
    };
}
}
