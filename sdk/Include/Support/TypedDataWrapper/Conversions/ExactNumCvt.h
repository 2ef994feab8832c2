// The SQL-to-SQL converters into and out of NUMERIC and DECIMAL: numbers into
// exact numbers fitted to the target's precision and scale, exact numbers
// into integers and floating point, into other precisions and scales, and
// into plain decimal text.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <type_traits>

namespace Quarn
{
namespace Support
{
    class ErrorException;

    namespace SqlToSqlDetail
    {
        /// An exact number fitted to the target's precision and scale.
        AutoPtr<ConversionResult> WriteExactNumber(const TDWExactNumericType& in_value, SqlData& io_target);

        /// The plain decimal text into a narrow or wide target.
        AutoPtr<ConversionResult> WriteExactNumericText(const TDWExactNumericType& in_value,
                                                                SqlData& io_target, bool in_wide,
                                                                bool in_keepLeadingZero, bool in_truncateZero);
    }

    /// The most significant digits a value converted into the exact type
    /// may have: the engine's limit (134) for a column that keeps any number
    /// of digits, and for an exact source (a number or text) into a
    /// DECIMAL; the declared precision otherwise (a floating value into a
    /// DECIMAL, anything into a NUMERIC).
    quarn_int32 ExactDigitLimit(bool in_exactSource, const SqlTypeMetadata& in_target);

    /// 22003 "ParamValueNotHeld": the value of parameter in_parameter cannot
    /// be held exactly by the exact number it goes into, of at most
    /// in_digits digits. The set and parameter give the diagnostic's row and
    /// column numbers (-1: not known).
    [[noreturn]] void ThrowParamValueNotHeld(quarn_uint16 in_parameter, quarn_int32 in_digits,
                                             quarn_signed_native in_set = -1, quarn_int32 in_column = -1);

    /// Whether the error is ThrowParamValueNotHeld's, which names its
    /// parameter already.
    bool IsParamValueNotHeld(const ErrorException& in_error);

    /// A floating value (float or double) into the exact target, fitted to
    /// its scale and precision; NaN and the infinities are out of range.
    AutoPtr<ConversionResult> ApproxNumToNumeric(const quarn_double32* in_value, SqlData& io_target);
    AutoPtr<ConversionResult> ApproxNumToNumeric(const quarn_double64* in_value, SqlData& io_target);

    class QRVExactNumToQRVExactNumCvt final : public SqlToSqlCvt<QRVExactNumToQRVExactNumCvt>
    {
    public:
        static bool Accepts(const SqlTypeMetadata& in_source, const SqlTypeMetadata& in_target)
        {
            return in_source.IsExactNumericType() && in_target.IsExactNumericType();
        }

        AutoPtr<ConversionResult> ConvertValue(SqlData& in_source, SqlData& io_target);

        /// The source value rescaled to the target type's scale (cut toward
        /// zero: FractionalTrunc), and within ExactDigitLimit
        /// (NumericValOutOfRange by the source's sign); an overflowing rescale
        /// is out of range too. The source precision is not used.
        static AutoPtr<ConversionResult> ConvertNumeric(const TDWExactNumericType* in_sourceData,
                                                                quarn_uint16 in_sourcePrecision,
                                                                TDWExactNumericType* io_targetData,
                                                                const SqlTypeMetadata* in_targetMeta);
    };

    template <typename T>
    class NumToQRVExactNumCvt final : public SqlToSqlCvt<NumToQRVExactNumCvt<T>>
    {
    public:
        static bool Accepts(const SqlTypeMetadata& in_source, const SqlTypeMetadata& in_target)
        {
            return (in_source.IsIntegerType() || in_source.IsApproximateNumericType()) &&
                   in_target.IsExactNumericType();
        }

        AutoPtr<ConversionResult> ConvertValue(SqlData& in_source, SqlData& io_target)
        {
            const T value = SqlToSqlDetail::Load<T>(in_source);
            if constexpr (std::is_floating_point_v<T>)
            {
                return ApproxNumToNumeric(&value, io_target);
            }
            else
            {
                return SqlToSqlDetail::WriteExactNumber(TDWExactNumericType(value), io_target);
            }
        }
    };

    namespace SqlToSqlDetail
    {
        /// The exact value into an integer of type T (nothing meaningful is
        /// written when it is out of range).
        template <typename T>
        AutoPtr<ConversionResult> ExactNumericToInteger(const TDWExactNumericType& in_value, T& out_value);

        AutoPtr<ConversionResult> ExactNumericToFloating(const TDWExactNumericType& in_value,
                                                                 quarn_double32& out_value);
        AutoPtr<ConversionResult> ExactNumericToFloating(const TDWExactNumericType& in_value,
                                                                 quarn_double64& out_value);
    }

    template <typename T>
    class QRVExactNumToNumCvt final : public SqlToSqlCvt<QRVExactNumToNumCvt<T>>
    {
    public:
        static bool Accepts(const SqlTypeMetadata& in_source, const SqlTypeMetadata& in_target)
        {
            return in_source.IsExactNumericType() &&
                   (in_target.IsIntegerType() || in_target.IsApproximateNumericType());
        }

        AutoPtr<ConversionResult> ConvertValue(SqlData& in_source, SqlData& io_target)
        {
            io_target.SetConvertedLength(static_cast<quarn_int32>(sizeof(T)));
            const TDWExactNumericType& value = *static_cast<const TDWExactNumericType*>(in_source.GetBuffer());
            T converted{};
            AutoPtr<ConversionResult> result;
            if constexpr (std::is_floating_point_v<T>)
            {
                result = SqlToSqlDetail::ExactNumericToFloating(value, converted);
            }
            else
            {
                result = SqlToSqlDetail::ExactNumericToInteger<T>(value, converted);
            }
            if ((nullptr == result) || (CONV_FRACTIONAL_TRUNCATION == result->GetConversionState()))
            {
                SqlToSqlDetail::Store<T>(io_target, converted);
            }
            return result;
        }
    };

    /// Plain decimal text of an exact number, sized to hold it whole, with
    /// the two number-text settings of the moment the converter was made.
    template <bool Wide>
    class ExactNumToTextCvt final : public SqlToSqlCvt<ExactNumToTextCvt<Wide>>
    {
    public:
        explicit ExactNumToTextCvt(IConversionSettings* in_settings)
            : m_keepLeadingZero(SqlToSqlDetail::ReadSwitch(in_settings, &IConversionSettings::KeepNumStringLeadingZero)),
              m_truncateZero(SqlToSqlDetail::ReadSwitch(in_settings, &IConversionSettings::TruncateNumStringZero))
        {
        }

        static bool Accepts(const SqlTypeMetadata& in_source, const SqlTypeMetadata& in_target)
        {
            return in_source.IsExactNumericType() &&
                   (Wide ? in_target.IsWideCharacterType() : in_target.IsCharacterType());
        }

        AutoPtr<ConversionResult> ConvertValue(SqlData& in_source, SqlData& io_target)
        {
            return SqlToSqlDetail::WriteExactNumericText(*static_cast<const TDWExactNumericType*>(in_source.GetBuffer()),
                                                         io_target, Wide, m_keepLeadingZero, m_truncateZero);
        }

        bool KeepsLeadingZero() const { return m_keepLeadingZero; }
        bool TruncatesZero() const { return m_truncateZero; }

    private:
        bool m_keepLeadingZero;
        bool m_truncateZero;
    };

    using QRVExactNumToCharCvt = ExactNumToTextCvt<false>;
    using QRVExactNumToWCharCvt = ExactNumToTextCvt<true>;
}
}
