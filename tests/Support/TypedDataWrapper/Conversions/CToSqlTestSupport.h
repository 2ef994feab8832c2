// Helpers of the C-to-SQL converter tests: a fixture that makes application
// values of C types, SQL targets, their converters through a factory with
// the built-in tables, and the conversion of one value.
#pragma once

#include "SqlToSqlTestSupport.h"

#include "Support/AutoPtr.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/TypedDataWrapper/ConversionFunctors/CCharToSqlFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/CNumericToSqlFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/CToSqlFunctor.h"
#include "Support/TypedDataWrapper/Conversions/CToSqlTable.h"
#include "Support/TypedDataWrapper/Conversions/QrvCToSqlConverter.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"

#include <cstring>
#include <deque>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

namespace c_to_sql_test
{
using namespace Quarn::Support;
using sql_to_c_test::Describe;
using sql_to_c_test::FieldOverflow;
using sql_to_c_test::FractionCut;
using sql_to_c_test::INVALID_CHAR;
using sql_to_c_test::NOTHING;
using sql_to_c_test::NullWarningListener;
using sql_to_c_test::OutOfRange;
using sql_to_c_test::Posted;
using sql_to_c_test::SqlCodeOf;
using sql_to_c_test::TEXT_CUT;
using sql_to_c_test::TEXT_CUT_ERROR;
using sql_to_sql_test::TestSettings;

// The bytes of a marked target: room for the reserve of any text pair.
constexpr quarn_uint32 MARKED_BYTES = 256;

// Application values, SQL targets and their converters through a factory
// that holds the built-in tables.
class CToSqlFixture : public ::testing::Test
{
protected:
    CToSqlFixture() : m_sqlMetaFactory(ENC_UTF8, ENC_UTF16_LE)
    {
        m_factory = MakeAutoPtr<SqlConverterFactory>();
        m_factory->SetConversionSettings(&m_settings);
    }

    // A target of the SQL type id (an encoding and a column size or leading
    // precision when given).
    SqlData& MakeTarget(int in_tdwType, quarn_uint32 in_length = 0, EncodingType in_encoding = ENC_INVALID)
    {
        const bool isUnsigned = (TDW_SQL_UTINYINT == in_tdwType) || (TDW_SQL_USMALLINT == in_tdwType) ||
                                (TDW_SQL_UINTEGER == in_tdwType) || (TDW_SQL_UBIGINT == in_tdwType);
        m_sqlMetas.emplace_back(m_sqlMetaFactory.CreateNewSqlTypeMetadata(SqlCodeOf(in_tdwType), isUnsigned));
        SqlTypeMetadata& meta = *m_sqlMetas.back();
        if (ENC_INVALID != in_encoding)
        {
            meta.SetEncoding(in_encoding);
        }
        if (0 != in_length)
        {
            meta.SetLengthOrIntervalPrecision(in_length);
        }
        else if (meta.IsCharacterType() || meta.IsWideCharacterType() || meta.IsBinaryType())
        {
            meta.SetLengthOrIntervalPrecision(0);
        }
        m_targets.emplace_back(m_dataFactory.CreateNewSqlData(&meta).Detach());
        return *m_targets.back();
    }

    // An application value of the C type over the bytes (kept by the fixture).
    SqlCData& MakeSource(quarn_int16 in_cType, const void* in_bytes, quarn_int32 in_length,
                         EncodingType in_encoding = ENC_INVALID)
    {
        m_bytes.emplace_back(static_cast<const char*>(in_bytes), static_cast<quarn_size_t>(in_length));
        m_sources.emplace_back(MakeAutoPtr<SqlCData>(&m_cMetaFactory, in_cType));
        SqlCData& source = *m_sources.back();
        source.SetDataPointer(m_bytes.back().data());
        source.SetDataLength(in_length);
        source.GetMetadata()->SetOctetLength(static_cast<quarn_uint32>(in_length));
        if (ENC_INVALID != in_encoding)
        {
            source.GetMetadata()->SetEncoding(in_encoding);
        }
        return source;
    }

    template <typename T>
    SqlCData& MakeInteger(quarn_int16 in_cType, T in_value, quarn_int16 in_scale = 0)
    {
        SqlCData& source = MakeSource(in_cType, &in_value, sizeof(T));
        source.GetMetadata()->SetScale(in_scale);
        return source;
    }

    AutoPtr<ICToSqlConverter> MakeConverter(SqlCData& in_source, SqlData& in_target)
    {
        return m_factory->CreateNewCToSqlConverter(&in_source, &in_target, &m_warnings);
    }

    Posted Convert(ICToSqlConverter& io_converter, SqlCData& in_source, SqlData& io_target)
    {
        return Describe(io_converter.Convert(in_source, io_target).Get());
    }

    // Makes the converter of the pair and converts once.
    Posted Convert(SqlCData& in_source, SqlData& io_target)
    {
        AutoPtr<ICToSqlConverter> converter = MakeConverter(in_source, io_target);
        return Convert(*converter, in_source, io_target);
    }

    // A target whose bytes are all 0x5A, to see what a refusal leaves.
    SqlData& Marked(int in_sqlType, quarn_uint32 in_length = 0, EncodingType in_encoding = ENC_INVALID)
    {
        SqlData& target = MakeTarget(in_sqlType, in_length, in_encoding);
        target.GetMetadata()->SetLengthOrIntervalPrecision(in_length);
        if (target.GetMetadata()->IsCharacterType() || target.GetMetadata()->IsWideCharacterType())
        {
            target.SetLength(MARKED_BYTES);  // room for any reserve
        }
        std::memset(target.GetBuffer(), 0x5A, target.GetLength());
        return target;
    }

    static bool Untouched(const SqlData& in_target)
    {
        return std::string(static_cast<const char*>(in_target.GetBuffer()), in_target.GetLength()) ==
               std::string(in_target.GetLength(), 0x5A);
    }

    // The ASCII text as code units of in_width bytes.
    static std::string Units(const std::string& in_text, int in_width, bool in_bigEndian)
    {
        std::string bytes;
        for (const char c : in_text)
        {
            std::string unit(static_cast<size_t>(in_width), '\0');
            unit[in_bigEndian ? in_width - 1 : 0] = c;
            bytes += unit;
        }
        return bytes;
    }

    static std::string TextOf(const SqlData& in_target)
    {
        return std::string(static_cast<const char*>(in_target.GetBuffer()), in_target.GetLength());
    }

    // One text case: the column, what is posted, the bytes the target holds
    // ("" with untouched: the marks stay), its length and converted length.
    struct TextCase
    {
        const char* name;
        SqlCData* source;
        int sqlType;
        quarn_uint32 columnSize;
        EncodingType encoding;
        Posted posted;
        std::string bytes;
        bool untouched;
        quarn_uint32 length;
        quarn_int32 converted;
    };

    // Converts each case into a marked target of its column.
    void ExpectTexts(const std::vector<TextCase>& in_cases)
    {
        for (const TextCase& c : in_cases)
        {
            SqlData& target = Marked(c.sqlType, c.columnSize, c.encoding);
            EXPECT_EQ(c.posted, Convert(*c.source, target)) << c.name;
            if (c.untouched)
            {
                EXPECT_TRUE(Untouched(target)) << c.name << ": nothing written";
            }
            else
            {
                EXPECT_EQ(c.bytes, TextOf(target)) << c.name;
            }
            EXPECT_EQ(c.length, target.GetLength()) << c.name;
            EXPECT_EQ(c.converted, target.GetConvertedLength()) << c.name;
        }
    }

    template <typename T>
    static T ValueOf(const SqlData& in_target)
    {
        T value;
        std::memcpy(&value, in_target.GetBuffer(), sizeof(T));
        return value;
    }

    platform_test::PlatformScope m_platform;
    TestSettings m_settings;
    SqlTypeMetadataFactory m_sqlMetaFactory;
    SqlDataFactory m_dataFactory;
    SqlCTypeMetadataFactory m_cMetaFactory;
    AutoPtr<SqlConverterFactory> m_factory;
    std::vector<AutoPtr<SqlTypeMetadata>> m_sqlMetas;
    std::vector<AutoPtr<SqlData>> m_targets;
    std::deque<std::string> m_bytes;  // stable addresses for the sources
    std::vector<AutoPtr<SqlCData>> m_sources;
    NullWarningListener m_warnings;
};

}
