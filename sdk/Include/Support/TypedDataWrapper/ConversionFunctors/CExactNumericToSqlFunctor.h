// The routines of the ODBC numeric structure (C NUMERIC) into its 26 SQL
// targets: decimal text (narrow and wide), BIT, NUMERIC and DECIMAL, the
// eight integers, REAL, FLOAT and DOUBLE, and the six single-field
// intervals; and the routine of C FLOAT and C DOUBLE into NUMERIC and
// DECIMAL.
//
// The structure's value is its 16 magnitude bytes at the scale of the C
// description (the application's descriptor precision and scale), never its
// own scale byte; any sign byte but 1 is negative. One template,
// CNumericToValueFunctor<Body>, reads the structure; the body of the target
// group converts the exact value. A value that does not fit posts its result
// and writes nothing.
#pragma once

#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/TypedDataWrapper/ConversionFunctors/CNumericToSqlFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlNumericToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"

#include <type_traits>

namespace Quarn
{
namespace Support
{
    class IConversionSettings;

    namespace CToSqlDetail
    {
        /// The value of the numeric structure at in_source at the scale.
        TDWExactNumericType ReadNumericStruct(const void* in_source, quarn_int16 in_scale);

        /// A parameter's value as NUMERIC or DECIMAL. The value keeps every
        /// digit and its own scale whatever precision and scale it is bound
        /// with (they describe the parameter, they neither cut, pad nor
        /// limit it: the column or expression it reaches decides); a value
        /// held with an exponent (1E2) keeps its negative scale. A value
        /// whose digits written out are past the engine's posts
        /// NumericValOutOfRange (1 for a negative value, else 0); false
        /// then.
        bool KeepExact(TDWExactNumericType& io_value, IConversionListener* in_listener);
    }

    /// C NUMERIC into the target of Body. Body(source, target, settings)
    /// copies what it needs; Body::GetTargetSize gives the target's size;
    /// Body's operator() takes the exact value.
    template <typename Body>
    class CNumericToValueFunctor
    {
    public:
        CNumericToValueFunctor(const SqlCTypeMetadata& in_source, const SqlTypeMetadata& in_target,
                               IConversionSettings* in_settings)
            : m_scale(in_source.GetScale()), m_body(in_source, in_target, in_settings)
        {
        }

        quarn_uint32 GetTargetSize(quarn_int32) const { return m_body.GetTargetSize(); }

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            m_body(CToSqlDetail::ReadNumericStruct(in_source, m_scale), io_target, io_targetLength, in_listener);
        }

    private:
        quarn_int16 m_scale;
        Body m_body;
    };

    namespace CToSqlDetail
    {
        template <typename T>
        struct FixedExactBody
        {
            FixedExactBody(const SqlCTypeMetadata&, const SqlTypeMetadata&, IConversionSettings*) {}

            quarn_uint32 GetTargetSize() const { return sizeof(T); }
        };

        /// Decimal text within min(column size, 136) characters narrow, or
        /// min(column size, 137) code units wide (column size 0: the cap).
        template <bool Wide>
        class TextExactBody
        {
        public:
            TextExactBody(const SqlCTypeMetadata& in_source, const SqlTypeMetadata& in_target,
                          IConversionSettings* in_settings);

            quarn_uint32 GetTargetSize() const { return m_capacity; }

            void operator()(const TDWExactNumericType& in_value, void* io_target, quarn_int32* io_length,
                            IConversionListener* in_listener) const;

        private:
            EncodingType m_encoding;
            quarn_uint32 m_capacity;
            bool m_keepLeadingZero;
            bool m_truncateZero;
        };

        struct BitExactBody : FixedExactBody<quarn_uint8>
        {
            using FixedExactBody<quarn_uint8>::FixedExactBody;

            void operator()(const TDWExactNumericType& in_value, void* io_target, quarn_int32* io_length,
                            IConversionListener* in_listener) const
            {
                *io_length = 1;
                ConversionUtilities::ConvertExactNumericToBit(in_value, static_cast<quarn_uint8*>(io_target),
                                                              in_listener);
            }
        };

        /// NUMERIC or DECIMAL, the value whole (KeepExact).
        struct ExactExactBody : FixedExactBody<TDWExactNumericType>
        {
            using FixedExactBody<TDWExactNumericType>::FixedExactBody;

            void operator()(const TDWExactNumericType& in_value, void* io_target, quarn_int32* io_length,
                            IConversionListener* in_listener) const
            {
                *io_length = static_cast<quarn_int32>(sizeof(TDWExactNumericType));
                TDWExactNumericType value = in_value;
                if (KeepExact(value, in_listener))
                {
                    SqlToCDetail::Store(io_target, value);
                }
            }
        };

        /// An integer, REAL, FLOAT or DOUBLE (T). Out of range posts
        /// NumericValOutOfRange by sign; a dropped non-zero fraction of an
        /// integer is FractionalTrunc (1 for a positive value, 0 for a
        /// negative one) after the value was written.
        template <typename T>
        struct NumberExactBody : FixedExactBody<T>
        {
            using FixedExactBody<T>::FixedExactBody;

            void operator()(const TDWExactNumericType& in_value, void* io_target, quarn_int32* io_length,
                            IConversionListener* in_listener) const
            {
                *io_length = static_cast<quarn_int32>(sizeof(T));
                bool overflow = false;
                const T value = SqlToCDetail::ReadExactNumeric<T>(in_value, overflow);
                if (overflow)
                {
                    in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(
                        in_value.IsPositive() ? CONV_INFO_ABOVE : CONV_INFO_BELOW));
                    return;
                }
                SqlToCDetail::Store(io_target, value);
                if (std::is_integral_v<T> && in_value.HasFractionalPart())
                {
                    in_listener->Post(ConversionResult::MAKE_FRACTIONAL_TRUNCATION(
                        in_value.IsPositive() ? CONV_INFO_BELOW : CONV_INFO_ABOVE));
                }
            }
        };

        /// DAY, HOUR, MINUTE, MONTH and YEAR or, with Second, SECOND at the
        /// target's seconds precision. A whole part over 999999999 or with
        /// more digits than the leading precision is IntervalFieldOverflow/0
        /// and writes nothing; dropped fraction digits are FractionalTrunc/1
        /// after the interval was written.
        template <bool Second>
        class IntervalExactBody
        {
        public:
            using Interval = std::conditional_t<Second, TDWSecondInterval, TDWSingleFieldInterval>;

            IntervalExactBody(const SqlCTypeMetadata&, const SqlTypeMetadata& in_target, IConversionSettings*);

            quarn_uint32 GetTargetSize() const { return sizeof(Interval); }

            void operator()(const TDWExactNumericType& in_value, void* io_target, quarn_int32* io_length,
                            IConversionListener* in_listener) const;

        private:
            quarn_uint32 m_leadingPrecision;
            quarn_int16 m_secondsPrecision;
        };
    }

    /// C FLOAT (float) or C DOUBLE (double) into NUMERIC and DECIMAL: the
    /// shortest decimal that reads back as the value, whole whatever
    /// precision and scale it is bound with (KeepExact); a value past the
    /// engine's digits is NumericValOutOfRange by sign. NaN is
    /// NumericValOutOfRange/2 and an infinity /0 or /1; nothing is written
    /// for them.
    template <typename SV>
    class CApproxToExactFunctor
    {
    public:
        CApproxToExactFunctor(const SqlCTypeMetadata&, const SqlTypeMetadata&, IConversionSettings*) {}

        quarn_uint32 GetTargetSize(quarn_int32) const { return sizeof(TDWExactNumericType); }

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const;
    };
}
}
