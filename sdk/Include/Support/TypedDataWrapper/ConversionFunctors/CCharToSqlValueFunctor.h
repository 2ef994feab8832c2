// The routines of application text (C CHAR, C WCHAR) into the SQL types that
// are not text: BIT, the eight integers, NUMERIC and DECIMAL, REAL, FLOAT and
// DOUBLE, the three binary types (hexadecimal text), DATE, TIME, TIMESTAMP,
// GUID and the thirteen intervals.
//
// One template, CTextToValueFunctor<Body, Wide>: wide text is narrowed to one
// byte per code unit first (a unit above U+00FF is InvalidCharValForCast),
// then the target's body parses the bytes. The bodies run the parsers that
// the SQL-to-C direction shares (ConversionUtilities, the interval text
// fold), in their C-to-SQL mode; none parses text of its own but the
// hexadecimal one. A text that does not convert posts its result; the
// target's content is then not part of the value.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/IntervalParser/IntervalParser.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <type_traits>

namespace Quarn
{
namespace Support
{
    class IConversionSettings;

    namespace CToSqlDetail
    {
        /// The text as an exact value with every digit it has (KeepExact),
        /// NUMERIC or DECIMAL alike. A value past the engine's digits posts
        /// NumericValOutOfRange (1 for a negative value, else 0). True when
        /// out_value holds the value.
        bool ConvertCharToExact(const char* in_text, quarn_int32 in_length, TDWExactNumericType& out_value,
                                IConversionListener* in_listener);

        /// Hexadecimal text (an optional 0x or 0X before at least one more
        /// character, trailing spaces ignored) into bytes, within the capacity
        /// at io_length, which then receives the bytes written. An odd count
        /// of digits or any character that is not a digit is
        /// InvalidCharValForCast; more bytes than the capacity is
        /// StrRightTruncErr. Nothing is written on either.
        void ConvertHexCharToBinary(const char* in_text, quarn_int32 in_length, void* io_target,
                                    quarn_int32* io_length, IConversionListener* in_listener);

        /// Interval text folded into the value of the interval SQL type id.
        /// A part of the value lost in the fold, or fraction digits beyond
        /// the target's, is IntervalFieldOverflow after the folded value was
        /// written.
        void ConvertCharToInterval(const char* in_text, quarn_int32 in_length, int in_sqlTypeId,
                                   quarn_uint32 in_leadingPrecision, quarn_int16 in_precision,
                                   AutoPtr<IntervalParser>& io_parser, void* io_target, IConversionListener* in_listener);
    }

    /// Text into a target whose body reads narrow text. Body(source, target)
    /// copies what it needs of the descriptions; Body::GetTargetSize gives
    /// the target's size; Body's operator() sets the length and converts.
    template <typename Body, bool Wide>
    class CTextToValueFunctor : SqlToCDetail::TextOfSource<Wide>
    {
    public:
        CTextToValueFunctor(const SqlCTypeMetadata& in_source, const SqlTypeMetadata& in_target,
                            IConversionSettings*)
            : SqlToCDetail::TextOfSource<Wide>(in_source), m_body(in_source, in_target)
        {
        }

        quarn_uint32 GetTargetSize(quarn_int32 in_sourceLength) { return m_body.GetTargetSize(in_sourceLength); }

        void operator()(const void* in_source, quarn_int32 in_sourceLength, void* io_target,
                        quarn_int32* io_targetLength, IConversionListener* in_listener)
        {
            this->Parse(in_source, in_sourceLength, in_listener, [&](const char* in_text, quarn_int32 in_length) {
                m_body(in_text, in_length, io_target, io_targetLength, in_listener);
            });
        }

        const Body& GetBody() const { return m_body; }

    private:
        Body m_body;
    };

    namespace CToSqlDetail
    {
        /// A body whose target is a value of type T that reads nothing of the
        /// descriptions.
        template <typename T>
        struct FixedTextBody
        {
            FixedTextBody() = default;
            FixedTextBody(const SqlCTypeMetadata&, const SqlTypeMetadata&) {}

            quarn_uint32 GetTargetSize(quarn_int32) const { return sizeof(T); }
        };

        /// An integer: a fraction with a non-zero digit is StrRightTruncErr.
        template <typename T>
        struct IntegerTextBody : FixedTextBody<T>
        {
            using FixedTextBody<T>::FixedTextBody;

            void operator()(const char* in_text, quarn_int32 in_length, void* io_target, quarn_int32* io_length,
                            IConversionListener* in_listener) const
            {
                *io_length = static_cast<quarn_int32>(sizeof(T));
                T value{};
                if (SqlToCDetail::ParseInteger(in_text, in_length, true, &value, in_listener))
                {
                    SqlToCDetail::Store(io_target, value);
                }
            }
        };

        struct BitTextBody : FixedTextBody<quarn_uint8>
        {
            using FixedTextBody<quarn_uint8>::FixedTextBody;

            void operator()(const char* in_text, quarn_int32 in_length, void* io_target, quarn_int32* io_length,
                            IConversionListener* in_listener) const
            {
                *io_length = 1;
                ConversionUtilities::ConvertCharToBit(in_text, in_length, io_target, in_listener);
            }
        };

        /// REAL (a float) or FLOAT and DOUBLE (a double).
        template <typename T>
        struct ApproxTextBody : FixedTextBody<T>
        {
            using FixedTextBody<T>::FixedTextBody;

            void operator()(const char* in_text, quarn_int32 in_length, void* io_target, quarn_int32* io_length,
                            IConversionListener* in_listener) const
            {
                *io_length = static_cast<quarn_int32>(sizeof(T));
                ConversionUtilities::ConvertCharToDouble(in_text, in_length, io_target, io_length, in_listener,
                                                         std::is_same_v<T, quarn_double64>);
            }
        };

        /// NUMERIC or DECIMAL, the text's value whole.
        struct ExactTextBody : FixedTextBody<TDWExactNumericType>
        {
            using FixedTextBody<TDWExactNumericType>::FixedTextBody;

            void operator()(const char* in_text, quarn_int32 in_length, void* io_target, quarn_int32* io_length,
                            IConversionListener* in_listener) const
            {
                *io_length = static_cast<quarn_int32>(sizeof(TDWExactNumericType));
                TDWExactNumericType value;
                if (ConvertCharToExact(in_text, in_length, value, in_listener))
                {
                    SqlToCDetail::Store(io_target, value);
                }
            }
        };

        /// BINARY, VARBINARY and LONGVARBINARY: two digits a byte, within the
        /// column size (0: no limit).
        class BinaryTextBody
        {
        public:
            BinaryTextBody(const SqlCTypeMetadata& in_source, const SqlTypeMetadata& in_target);

            /// The most bytes the value can give: source length / (2 x the
            /// source's code-unit width), cut to the column size.
            quarn_uint32 GetTargetSize(quarn_int32 in_sourceLength) const;

            void operator()(const char* in_text, quarn_int32 in_length, void* io_target, quarn_int32* io_length,
                            IConversionListener* in_listener) const
            {
                ConvertHexCharToBinary(in_text, in_length, io_target, io_length, in_listener);
            }

        private:
            quarn_uint32 m_columnSize;
            quarn_uint32 m_unitWidth;
        };

        struct DateTextBody : FixedTextBody<TDWDate>
        {
            using FixedTextBody<TDWDate>::FixedTextBody;

            void operator()(const char* in_text, quarn_int32 in_length, void* io_target, quarn_int32* io_length,
                            IConversionListener* in_listener) const;
        };

        /// A value of type T at the target's fractional-seconds precision.
        template <typename T>
        class PrecisionTextBody : public FixedTextBody<T>
        {
        public:
            PrecisionTextBody(const SqlCTypeMetadata& in_source, const SqlTypeMetadata& in_target)
                : FixedTextBody<T>(in_source, in_target), m_precision(in_target.GetPrecision())
            {
            }

        protected:
            quarn_int16 m_precision;
        };

        struct TimeTextBody : PrecisionTextBody<TDWTime>
        {
            using PrecisionTextBody<TDWTime>::PrecisionTextBody;

            void operator()(const char* in_text, quarn_int32 in_length, void* io_target, quarn_int32* io_length,
                            IConversionListener* in_listener) const;
        };

        struct TimestampTextBody : PrecisionTextBody<TDWTimestamp>
        {
            using PrecisionTextBody<TDWTimestamp>::PrecisionTextBody;

            void operator()(const char* in_text, quarn_int32 in_length, void* io_target, quarn_int32* io_length,
                            IConversionListener* in_listener) const;
        };

        /// A GUID; the length is set to the value's size only for a valid text.
        struct GuidTextBody : FixedTextBody<TDWGuid>
        {
            using FixedTextBody<TDWGuid>::FixedTextBody;

            void operator()(const char* in_text, quarn_int32 in_length, void* io_target, quarn_int32* io_length,
                            IConversionListener* in_listener) const;
        };

        /// The interval of SQL type id S, of value type T; the literal parser
        /// is made with the first text that holds an apostrophe and kept.
        template <int S, typename T>
        class IntervalTextBody : public FixedTextBody<T>
        {
        public:
            IntervalTextBody(const SqlCTypeMetadata& in_source, const SqlTypeMetadata& in_target)
                : FixedTextBody<T>(in_source, in_target),
                  m_leadingPrecision(in_target.GetLengthOrIntervalPrecision()),
                  m_precision(in_target.GetPrecision())
            {
            }

            void operator()(const char* in_text, quarn_int32 in_length, void* io_target, quarn_int32* io_length,
                            IConversionListener* in_listener)
            {
                *io_length = static_cast<quarn_int32>(sizeof(T));
                ConvertCharToInterval(in_text, in_length, S, m_leadingPrecision, m_precision, m_parser, io_target,
                                      in_listener);
            }

            bool HasParser() const { return !m_parser.IsNull(); }

        private:
            quarn_uint32 m_leadingPrecision;
            quarn_int16 m_precision;
            AutoPtr<IntervalParser> m_parser;
        };
    }
}
}
