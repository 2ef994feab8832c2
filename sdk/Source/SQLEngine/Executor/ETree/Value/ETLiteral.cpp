// The literal nodes and the literal factory.
#include "SQLEngine/ETree/Value/ETLiteral.h"

#include <cmath>
#include <cstring>

#include "DSI/Core/DSITypeUtilities.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/NumberConversionException.h"
#include "Support/Exceptions/SupportError.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/PlatformAbstraction/ICU/IWideStringConverter.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"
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
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

namespace Quarn
{
namespace SQLEngine
{
    using namespace Support;

    // The value a fixed literal copies must be exactly the SqlData value the
    // request holds for its type (the length check of RetrieveData).
    static_assert(sizeof(TDWDate) == 6);
    static_assert(sizeof(TDWTime) == 12);
    static_assert(sizeof(TDWTimestamp) == 16);
    static_assert(sizeof(TDWGuid) == 20);
    static_assert(sizeof(TDWSingleFieldInterval) == 8);
    static_assert(sizeof(TDWYearMonthInterval) == 12);
    static_assert(sizeof(TDWDayHourInterval) == 12);
    static_assert(sizeof(TDWHourMinuteInterval) == 12);
    static_assert(sizeof(TDWSecondInterval) == 12);
    static_assert(sizeof(TDWDayMinuteInterval) == 16);
    static_assert(sizeof(TDWMinuteSecondInterval) == 16);
    static_assert(sizeof(TDWHourSecondInterval) == 20);
    static_assert(sizeof(TDWDaySecondInterval) == 24);

    namespace
    {
        template <typename T>
        constexpr bool HasFractionalSeconds = std::is_same_v<T, TDWSecondInterval> ||
                                              std::is_same_v<T, TDWDaySecondInterval> ||
                                              std::is_same_v<T, TDWHourSecondInterval> ||
                                              std::is_same_v<T, TDWMinuteSecondInterval>;

        template <typename T>
        constexpr bool IsInterval = HasFractionalSeconds<T> || std::is_same_v<T, TDWSingleFieldInterval> ||
                                    std::is_same_v<T, TDWYearMonthInterval> ||
                                    std::is_same_v<T, TDWDayHourInterval> ||
                                    std::is_same_v<T, TDWDayMinuteInterval> ||
                                    std::is_same_v<T, TDWHourMinuteInterval>;

        /// The strict parse of a literal's text into T.
        template <typename T>
        T Parse(const quarn_wstring& in_text)
        {
            if constexpr (std::is_same_v<T, quarn_int8>) { return NumberConverter::ConvertWStringToInt8(in_text, true); }
            else if constexpr (std::is_same_v<T, quarn_uint8>) { return NumberConverter::ConvertWStringToUInt8(in_text, true); }
            else if constexpr (std::is_same_v<T, quarn_int16>) { return NumberConverter::ConvertWStringToInt16(in_text, true); }
            else if constexpr (std::is_same_v<T, quarn_uint16>) { return NumberConverter::ConvertWStringToUInt16(in_text, true); }
            else if constexpr (std::is_same_v<T, quarn_int32>) { return NumberConverter::ConvertWStringToInt32(in_text, true); }
            else if constexpr (std::is_same_v<T, quarn_uint32>) { return NumberConverter::ConvertWStringToUInt32(in_text, true); }
            else if constexpr (std::is_same_v<T, quarn_int64>) { return NumberConverter::ConvertWStringToInt64(in_text, true); }
            else if constexpr (std::is_same_v<T, quarn_uint64>) { return NumberConverter::ConvertWStringToUInt64(in_text, true); }
            else if constexpr (std::is_same_v<T, quarn_double32> || std::is_same_v<T, quarn_double64>)
            {
                // A literal is digits: one that reads as an infinity is past
                // the type's range, as the same text bound as a parameter is.
                const T value = std::is_same_v<T, quarn_double32> ? NumberConverter::ConvertWStringToFloat(in_text, true)
                                                                   : NumberConverter::ConvertWStringToDouble(in_text, true);
                if (std::isinf(value))
                {
                    throw SupportException(SupportError(QU_ERR_NUMERIC_VAL_OUT_OF_RANGE));
                }
                return value;
            }
            else
            {
                T value;
                value.Set(in_text, true);
                return value;
            }
        }
    }

    void ETEncodeText(const quarn_wstring& in_text, EncodingType in_encoding, std::vector<char>& out_bytes)
    {
        out_bytes.clear();
        const quarn_int32 units = in_text.GetLength();
        if (0 == units)
        {
            return;
        }
        Platform* platform = Platform::GetPlatform();
        if (IWideStringConverter* converter = platform ? platform->GetWStringConverter() : nullptr)
        {
            const quarn_int32 length = converter->GetLengthAsEncoding(in_text, in_encoding);
            out_bytes.resize(static_cast<quarn_size_t>(length));
            bool isTruncated = false;
            const quarn_int32 written =
                converter->ConvertFromWString(in_text, out_bytes.data(), length, in_encoding, isTruncated);
            QUARN_ASSERT(!isTruncated);
            out_bytes.resize(static_cast<quarn_size_t>(written));
            return;
        }
        if (ENC_UTF16_LE == in_encoding)
        {
            const char* units16 = reinterpret_cast<const char*>(in_text.GetConstBuffer());
            out_bytes.assign(units16, units16 + units * 2);
            return;
        }
        const quarn_string narrow = in_text.GetAsAnsiString(in_encoding);
        out_bytes.assign(narrow.begin(), narrow.end());
    }

    void ETLiteral::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitLiteral(this);
    }

    ETNode* ETLiteral::GetChild(quarn_size_t) const { QR_THROW_INVALID_ARGUMENT(); }

    namespace
    {
        template <typename T>
        T ParseLiteral(const quarn_wstring& in_text, quarn_uint32 in_leadingPrecision, quarn_uint32 in_fractionalPrecision)
        {
            if constexpr (HasFractionalSeconds<T>)
            {
                return T(in_text, in_leadingPrecision, in_fractionalPrecision, true);
            }
            else if constexpr (IsInterval<T>)
            {
                return T(in_text, in_leadingPrecision, true);
            }
            else
            {
                // Text of the statement that is no number is its fault, as
                // a CAST of it is: 22018, not a general error.
                try
                {
                    return Parse<T>(in_text);
                }
                catch (const NumberConversionInvalidDataException& e)
                {
                    QUARN_THROW(ErrorException(DIAG_INVALID_CHAR_VAL_FOR_CAST, e.GetLocalizableDiagnostic()));
                }
            }
        }
    }

    // An interval given no precisions gets the SQL defaults: leading 2, fraction 6.
    template <typename T>
    ETFixedLiteral<T>::ETFixedLiteral(const quarn_wstring& in_value) : m_value(ParseLiteral<T>(in_value, 2, 6))
    {
    }

    template <typename T>
    ETFixedLiteral<T>::ETFixedLiteral(const quarn_wstring& in_value, quarn_uint32 in_leadingPrecision,
                                      quarn_uint32 in_fractionalPrecision) :
        m_value(ParseLiteral<T>(in_value, in_leadingPrecision, in_fractionalPrecision))
    {
    }

    template <typename T>
    quarn_wstring ETFixedLiteral<T>::GetLogString() const
    {
        return quarn_wstring(u"ETFixedLiteral");
    }

    template <typename T>
    bool ETFixedLiteral<T>::RetrieveData(ETDataRequest& io_request)
    {
        SqlData* data = io_request.GetSqlData();
        QUARN_ASSERT(data->GetLength() == sizeof(T));
        std::memcpy(data->GetBuffer(), &m_value, sizeof(T));
        data->SetNull(false);
        return false;
    }

    template class ETFixedLiteral<quarn_int8>;
    template class ETFixedLiteral<quarn_uint8>;
    template class ETFixedLiteral<quarn_int16>;
    template class ETFixedLiteral<quarn_uint16>;
    template class ETFixedLiteral<quarn_int32>;
    template class ETFixedLiteral<quarn_uint32>;
    template class ETFixedLiteral<quarn_int64>;
    template class ETFixedLiteral<quarn_uint64>;
    template class ETFixedLiteral<quarn_double32>;
    template class ETFixedLiteral<quarn_double64>;
    template class ETFixedLiteral<TDWExactNumericType>;
    template class ETFixedLiteral<TDWDate>;
    template class ETFixedLiteral<TDWTime>;
    template class ETFixedLiteral<TDWTimestamp>;
    template class ETFixedLiteral<TDWGuid>;
    template class ETFixedLiteral<TDWSingleFieldInterval>;
    template class ETFixedLiteral<TDWYearMonthInterval>;
    template class ETFixedLiteral<TDWDayHourInterval>;
    template class ETFixedLiteral<TDWDayMinuteInterval>;
    template class ETFixedLiteral<TDWHourMinuteInterval>;
    template class ETFixedLiteral<TDWSecondInterval>;
    template class ETFixedLiteral<TDWDaySecondInterval>;
    template class ETFixedLiteral<TDWHourSecondInterval>;
    template class ETFixedLiteral<TDWMinuteSecondInterval>;

    ETBinaryLiteral::ETBinaryLiteral(const quarn_wstring& in_value)
    {
        QUARN_ASSERT(in_value.GetLength() % 2 == 0);
        if (0 == in_value.GetLength())
        {
            return;
        }
        const quarn_string digits = in_value.GetAsAnsiString(ENC_UTF8);
        m_value.resize(digits.size() / 2);
        DSI::DSITypeUtilities::HexStringToBinary(digits.data(), digits.size(), m_value.data());
    }

    quarn_wstring ETBinaryLiteral::GetLogString() const { return quarn_wstring(u"ETBinaryLiteral"); }

    bool ETBinaryLiteral::RetrieveData(ETDataRequest& io_request)
    {
        if (m_value.empty())
        {
            // An explicit empty value, not whatever the request held before.
            SqlData* data = io_request.GetSqlData();
            data->SetLength(0);
            data->SetNull(false);
            return false;
        }
        return io_request.SatisfyWith(m_value.data(), static_cast<quarn_uint32>(m_value.size()));
    }

    ETVariableLiteral::ETVariableLiteral(const quarn_wstring& in_value) : m_value(in_value), m_encodedAs(ENC_UTF8) {}

    quarn_wstring ETVariableLiteral::GetLogString() const { return quarn_wstring(u"ETVariableLiteral"); }

    bool ETVariableLiteral::RetrieveData(ETDataRequest& io_request)
    {
        if (m_value.IsNull())
        {
            return io_request.SatisfyWith(nullptr, 0);
        }
        const EncodingType encoding = io_request.GetSqlData()->GetMetadata()->GetEncoding();
        if (!m_isEncoded || (encoding != m_encodedAs))
        {
            ETEncodeText(m_value, encoding, m_encoded);
            m_encodedAs = encoding;
            m_isEncoded = true;
        }
        static const char s_empty = 0;
        return io_request.SatisfyWith(m_encoded.empty() ? &s_empty : m_encoded.data(),
                                      static_cast<quarn_uint32>(m_encoded.size()));
    }

    namespace
    {
        template <typename T>
        AutoPtr<ETLiteral> Fixed(const quarn_wstring& in_value)
        {
            return AutoPtr<ETLiteral>(new ETFixedLiteral<T>(in_value));
        }

        template <typename T>
        AutoPtr<ETLiteral> Interval(const quarn_wstring& in_value, const SqlTypeMetadata* in_metadata)
        {
            return AutoPtr<ETLiteral>(new ETFixedLiteral<T>(in_value, in_metadata->GetLengthOrIntervalPrecision(),
                                                            static_cast<quarn_uint32>(in_metadata->GetPrecision())));
        }
    }

    AutoPtr<ETLiteral> ETLiteralFactory::MakeNewLiteral(const quarn_wstring& in_value,
                                                        const SqlTypeMetadata* in_sqlTypeMetadata)
    {
        QUARN_ASSERT(in_sqlTypeMetadata);
        if (in_sqlTypeMetadata->IsCharacterType() || in_sqlTypeMetadata->IsWideCharacterType())
        {
            return AutoPtr<ETLiteral>(new ETVariableLiteral(in_value));
        }
        if (in_sqlTypeMetadata->IsBinaryType())
        {
            return AutoPtr<ETLiteral>(new ETBinaryLiteral(in_value));
        }
        const bool isUnsigned = in_sqlTypeMetadata->IsUnsigned();
        switch (in_sqlTypeMetadata->GetSqlType())
        {
            case -6: // SQL_TINYINT
                return isUnsigned ? Fixed<quarn_uint8>(in_value) : Fixed<quarn_int8>(in_value);
            case 5: // SQL_SMALLINT
                return isUnsigned ? Fixed<quarn_uint16>(in_value) : Fixed<quarn_int16>(in_value);
            case 4: // SQL_INTEGER
                return isUnsigned ? Fixed<quarn_uint32>(in_value) : Fixed<quarn_int32>(in_value);
            case -5: // SQL_BIGINT
                return isUnsigned ? Fixed<quarn_uint64>(in_value) : Fixed<quarn_int64>(in_value);
            case 7: // SQL_REAL
                return Fixed<quarn_double32>(in_value);
            case 6: // SQL_FLOAT
            case 8: // SQL_DOUBLE
                return Fixed<quarn_double64>(in_value);
            case 2: // SQL_NUMERIC
            case 3: // SQL_DECIMAL
                return Fixed<TDWExactNumericType>(in_value);
            case 9:
            case 91:
                return Fixed<TDWDate>(in_value);
            case 10:
            case 92:
                return Fixed<TDWTime>(in_value);
            case 11:
            case 93:
                return Fixed<TDWTimestamp>(in_value);
            case -11: // SQL_GUID
                return Fixed<TDWGuid>(in_value);
            case 101:
            case 102:
            case 103:
            case 104:
            case 105:
                return Interval<TDWSingleFieldInterval>(in_value, in_sqlTypeMetadata);
            case 106:
                return Interval<TDWSecondInterval>(in_value, in_sqlTypeMetadata);
            case 107:
                return Interval<TDWYearMonthInterval>(in_value, in_sqlTypeMetadata);
            case 108:
                return Interval<TDWDayHourInterval>(in_value, in_sqlTypeMetadata);
            case 109:
                return Interval<TDWDayMinuteInterval>(in_value, in_sqlTypeMetadata);
            case 110:
                return Interval<TDWDaySecondInterval>(in_value, in_sqlTypeMetadata);
            case 111:
                return Interval<TDWHourMinuteInterval>(in_value, in_sqlTypeMetadata);
            case 112:
                return Interval<TDWHourSecondInterval>(in_value, in_sqlTypeMetadata);
            case 113:
                return Interval<TDWMinuteSecondInterval>(in_value, in_sqlTypeMetadata);
            default:
                return AutoPtr<ETLiteral>();
        }
    }
}
}
