// REAL, FLOAT and DOUBLE into text: 7 significant digits for REAL and 15
// for the doubles, plain decimal notation for magnitudes from 10^-p to
// 2147483647, otherwise the exponent form with three exponent digits; NaN
// and the infinities have fixed spellings.  A text cut for lack of room loses
// fraction digits only and keeps an exponent whole (FractionalTrunc); when
// the digits before the point or the exponent do not fit, nothing is stored
// (NumericValOutOfRange).
//
// The converters also take an application's value (their C-to-SQL entry),
// for which the text is followed by a zero code unit.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"

namespace Quarn
{
namespace Support
{
    class SqlCData;

    namespace SqlToSqlDetail
    {
        template <typename T>
        AutoPtr<ConversionResult> WriteApproxNumberText(T in_value, SqlData& io_target, bool in_wide,
                                                                bool in_terminate);

        /// The value of an application's buffer (T at its data address).
        template <typename T>
        T LoadApplicationValue(const SqlCData& in_source);

        bool IsApplicationNull(SqlCData& in_source, SqlData& io_target);
    }

    template <typename T, bool Wide>
    class ApproxNumToTextCvt final : public SqlToSqlCvt<ApproxNumToTextCvt<T, Wide>>, public ICToSqlConverter
    {
    public:
        using SqlToSqlCvt<ApproxNumToTextCvt<T, Wide>>::Convert;

        AutoPtr<ConversionResult> ConvertValue(SqlData& in_source, SqlData& io_target)
        {
            return SqlToSqlDetail::WriteApproxNumberText(SqlToSqlDetail::Load<T>(in_source), io_target, Wide, false);
        }

        AutoPtr<ConversionResult> Convert(SqlCData& in_source, SqlData& io_target) override
        {
            if (SqlToSqlDetail::IsApplicationNull(in_source, io_target))
            {
                return nullptr;
            }
            return SqlToSqlDetail::WriteApproxNumberText(SqlToSqlDetail::LoadApplicationValue<T>(in_source),
                                                         io_target, Wide, true);
        }
    };

    template <typename T>
    using ApproxNumToCharCvt = ApproxNumToTextCvt<T, false>;
    template <typename T>
    using ApproxNumToWCharCvt = ApproxNumToTextCvt<T, true>;
}
}
