// Helpers of the SQL-to-SQL converter tests: a fixture that makes source and
// target values of SQL types, their converters through a factory, and the
// conversion of one value with the description of its result.
#pragma once

#include "../ConversionFunctors/SqlToCTestSupport.h"

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlTable.h"
#include "Support/TypedDataWrapper/IConversionSettings.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <cstring>
#include <string>
#include <vector>

namespace sql_to_sql_test
{
using namespace Quarn::Support;
using sql_to_c_test::Describe;
using sql_to_c_test::FieldOverflow;
using sql_to_c_test::FractionCut;
using sql_to_c_test::INVALID_CHAR;
using sql_to_c_test::NOTHING;
using sql_to_c_test::OutOfRange;
using sql_to_c_test::Posted;
using sql_to_c_test::SqlCodeOf;
using sql_to_c_test::TEXT_CUT;

// Settings whose answers a test sets.
class TestSettings : public IConversionSettings
{
public:
    bool KeepNumStringLeadingZero() override { return m_keepLeadingZero; }
    bool TruncateNumStringZero() override { return m_truncateZero; }
    bool PadLeadingIntervalField() override { return m_padLeadingField; }
    bool KeepTimestampStringFractionZero() override { return m_keepTimestampFractionZero; }
    bool KeepTimeStringFractionZero() override { return m_keepTimeFractionZero; }

    bool m_keepLeadingZero = false;
    bool m_truncateZero = false;
    bool m_padLeadingField = false;
    bool m_keepTimestampFractionZero = false;
    bool m_keepTimeFractionZero = false;
};

class SqlToSqlFixture : public ::testing::Test
{
protected:
    SqlToSqlFixture() : m_sqlMetaFactory(ENC_UTF8, ENC_UTF16_LE)
    {
        SqlConverterFactory::RegisterSqlToSqlTableBuilder(&InitSqlToSqlTable);
        m_factory = MakeAutoPtr<SqlConverterFactory>();
        m_factory->SetConversionSettings(&m_settings);
    }

    // A value of the type id (unsigned integer ids included); an encoding for
    // a character type when given.
    SqlData& MakeValue(int in_tdwType, EncodingType in_encoding = ENC_INVALID)
    {
        const bool isUnsigned = (TDW_SQL_UTINYINT == in_tdwType) || (TDW_SQL_USMALLINT == in_tdwType) ||
                                (TDW_SQL_UINTEGER == in_tdwType) || (TDW_SQL_UBIGINT == in_tdwType);
        m_metas.emplace_back(m_sqlMetaFactory.CreateNewSqlTypeMetadata(SqlCodeOf(in_tdwType), isUnsigned));
        if (ENC_INVALID != in_encoding)
        {
            m_metas.back()->SetEncoding(in_encoding);
        }
        m_values.emplace_back(m_dataFactory.CreateNewSqlData(m_metas.back().Get()).Detach());
        return *m_values.back();
    }

    // A NUMERIC or DECIMAL target of the precision and scale.
    SqlData& MakeExact(int in_tdwType, quarn_int16 in_precision, quarn_int16 in_scale)
    {
        SqlData& value = MakeValue(in_tdwType);
        value.GetMetadata()->SetPrecision(in_precision);
        value.GetMetadata()->SetScale(in_scale);
        return value;
    }

    template <typename T>
    SqlData& MakeFixed(int in_tdwType, const T& in_value)
    {
        SqlData& value = MakeValue(in_tdwType);
        EXPECT_EQ(sizeof(T), value.GetLength());
        std::memcpy(value.GetBuffer(), &in_value, sizeof(T));
        return value;
    }

    SqlData& MakeBytes(int in_tdwType, const void* in_bytes, quarn_uint32 in_length,
                       EncodingType in_encoding = ENC_INVALID)
    {
        SqlData& value = MakeValue(in_tdwType, in_encoding);
        value.SetLength(in_length);
        if (0 != in_length)
        {
            std::memcpy(value.GetBuffer(), in_bytes, in_length);
        }
        return value;
    }

    SqlData& MakeText(int in_tdwType, const std::string& in_text, EncodingType in_encoding = ENC_INVALID)
    {
        return MakeBytes(in_tdwType, in_text.data(), static_cast<quarn_uint32>(in_text.size()), in_encoding);
    }

    // UTF-16LE text of a narrow literal (one code unit per byte).
    SqlData& MakeWideText(int in_tdwType, const std::u16string& in_text)
    {
        return MakeBytes(in_tdwType, in_text.data(), static_cast<quarn_uint32>(2 * in_text.size()), ENC_UTF16_LE);
    }

    AutoPtr<ISqlToSqlConverter> MakeConverter(SqlData& in_source, SqlData& in_target)
    {
        return m_factory->CreateNewSqlToSqlConverter(&in_source, &in_target, &m_warnings);
    }

    // Makes the converter of the pair and converts once.
    Posted Convert(SqlData& in_source, SqlData& io_target)
    {
        AutoPtr<ISqlToSqlConverter> converter = MakeConverter(in_source, io_target);
        AutoPtr<ConversionResult> result = converter->Convert(in_source, io_target);
        return Describe(result.Get());
    }

    template <typename T>
    static T ValueOf(const SqlData& in_value)
    {
        T value;
        std::memcpy(&value, in_value.GetBuffer(), sizeof(T));
        return value;
    }

    static std::string BytesOf(const SqlData& in_value)
    {
        return std::string(static_cast<const char*>(in_value.GetBuffer()), in_value.GetLength());
    }

    // An interval value of the type id with the leading and fractional
    // precisions.
    SqlData& MakeInterval(int in_tdwType, quarn_uint32 in_leadingPrecision, quarn_int16 in_precision = 6)
    {
        SqlData& value = MakeValue(in_tdwType);
        value.GetMetadata()->SetLengthOrIntervalPrecision(in_leadingPrecision);
        if (HasSeconds(in_tdwType))
        {
            value.GetMetadata()->SetPrecision(in_precision);
        }
        return value;
    }

    // An interval source holding the fields (leading first, the fraction
    // last for the types with seconds) and the sign.
    SqlData& MakeIntervalValue(int in_tdwType, const std::vector<quarn_uint32>& in_fields, bool in_isNegative,
                               quarn_uint32 in_leadingPrecision = 9, quarn_int16 in_precision = 6)
    {
        SqlData& value = MakeInterval(in_tdwType, in_leadingPrecision, in_precision);
        EXPECT_EQ(in_fields.size(), FieldCount(in_tdwType));
        char* bytes = static_cast<char*>(value.GetBuffer());
        std::memset(bytes, 0, value.GetLength());
        std::memcpy(bytes, in_fields.data(), 4 * in_fields.size());
        bytes[4 * in_fields.size()] = in_isNegative ? 1 : 0;
        return value;
    }

    static bool HasSeconds(int in_tdwType)
    {
        return (TDW_SQL_INTERVAL_DAY_TO_SECOND == in_tdwType) || (TDW_SQL_INTERVAL_HOUR_TO_SECOND == in_tdwType) ||
               (TDW_SQL_INTERVAL_MINUTE_TO_SECOND == in_tdwType) || (TDW_SQL_INTERVAL_SECOND == in_tdwType);
    }

    // The 32-bit fields of each interval type, the fraction counted.
    static quarn_size_t FieldCount(int in_tdwType)
    {
        static const quarn_size_t counts[] = { 1, 2, 3, 5, 1, 2, 4, 1, 3, 1, 2, 1, 2 };
        return counts[in_tdwType - TDW_SQL_INTERVAL_DAY];
    }

    // The fields of an interval value, then 1 for a negative value and 0
    // for a positive one.
    static std::vector<quarn_uint32> IntervalWords(const SqlData& in_value)
    {
        const quarn_size_t count = FieldCount(in_value.GetMetadata()->GetTDWType());
        std::vector<quarn_uint32> words(count);
        const char* bytes = static_cast<const char*>(in_value.GetBuffer());
        std::memcpy(words.data(), bytes, 4 * count);
        words.push_back((0 != bytes[4 * count]) ? 1u : 0u);
        return words;
    }

    static std::string ExactText(const SqlData& in_value)
    {
        const TDWExactNumericType& number = *static_cast<const TDWExactNumericType*>(in_value.GetBuffer());
        return number.ToString(true);
    }

    platform_test::PlatformScope m_platform;
    TestSettings m_settings;
    SqlTypeMetadataFactory m_sqlMetaFactory;
    SqlDataFactory m_dataFactory;
    AutoPtr<SqlConverterFactory> m_factory;
    std::vector<AutoPtr<SqlTypeMetadata>> m_metas;
    std::vector<AutoPtr<SqlData>> m_values;
    sql_to_c_test::NullWarningListener m_warnings;
};
}
