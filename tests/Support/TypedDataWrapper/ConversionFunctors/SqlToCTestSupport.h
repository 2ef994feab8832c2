// Helpers of the SQL-to-C routine and converter tests: a listener that keeps
// every posted result, a call of one routine with a given capacity, and a
// fixture that makes converters through the factory for real source values
// and target records.
#pragma once

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../PlatformAbstraction/PlatformTestSupport.h"
#include "Support/AutoPtr.h"
#include "Support/IWarningListener.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCTable.h"
#include "Support/TypedDataWrapper/IConversionSettings.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWTime.h"

namespace sql_to_c_test
{
using namespace Quarn::Support;

// One posted result as the tests compare it: its key and its direction (the
// overflow direction, or the fraction direction for FractionalTrunc); "" when
// nothing was posted.
struct Posted
{
    std::string key;
    int info = -1;

    bool operator==(const Posted& in_other) const { return (key == in_other.key) && (info == in_other.info); }
};

inline std::ostream& operator<<(std::ostream& io_stream, const Posted& in_posted)
{
    return io_stream << (in_posted.key.empty() ? "(nothing)" : in_posted.key) << "/" << in_posted.info;
}

inline Posted Describe(const ConversionResult* in_result)
{
    Posted posted;
    if (nullptr == in_result)
    {
        return posted;
    }
    posted.key = in_result->GetMessageKey().GetAsAnsiString(ENC_UTF8);
    posted.info = (CONV_FRACTIONAL_TRUNCATION == in_result->GetConversionState())
        ? in_result->GetFractionalTruncationInfo()
        : in_result->GetOverflowInfo();
    return posted;
}

const Posted NOTHING{};
inline Posted OutOfRange(int in_info) { return Posted{ "NumericValOutOfRange", in_info }; }
inline Posted FractionCut(int in_info) { return Posted{ "FractionalTrunc", in_info }; }
inline Posted FieldOverflow(int in_info) { return Posted{ "IntervalFieldOverflow", in_info }; }
const Posted TEXT_CUT{ "StrRightTrunc", 2 };
const Posted TEXT_CUT_ERROR{ "StrRightTruncErr", 2 };
const Posted INVALID_CHAR{ "InvalidCharValForCast", 2 };

// Keeps every result posted, in order.
class RecordingListener : public IConversionListener
{
public:
    void Post(const ConversionResult& in_result) override { m_posted.push_back(Describe(&in_result)); }

    Posted Last() const { return m_posted.empty() ? Posted{} : m_posted.back(); }
    quarn_size_t Count() const { return m_posted.size(); }

private:
    std::vector<Posted> m_posted;
};

// What one routine call produced.
struct Outcome
{
    quarn_int32 length;
    Posted posted;
};

// Runs a routine with the capacity as the in/out length.
template <typename F>
Outcome RunRoutine(F& io_functor, const void* in_source, quarn_int32 in_sourceLength, void* io_target,
            quarn_int32 in_capacity)
{
    RecordingListener listener;
    quarn_int32 length = in_capacity;
    io_functor(in_source, in_sourceLength, io_target, &length, &listener);
    EXPECT_LE(listener.Count(), 1u) << "a routine posts at most once here";
    return Outcome{ length, listener.Last() };
}

// How a value's text reads into character buffers too short for it. A step
// holds from its room (the characters before the terminator) up to the next
// step's room; the first step starts at room 0.
enum CutKind
{
    CUT_REFUSED,  // 22003, nothing written
    CUT_PREFIX,   // the first room characters of the whole text, 01004
    CUT_MANTISSA, // the exponent kept whole after the mantissa's first
                  // characters (a point left last dropped), 01004
    CUT_TEXT,     // the step's text, 01004
    CUT_WHOLE     // the whole text, nothing posted
};

struct CutStep
{
    quarn_int32 room;
    CutKind kind;
    const char* text = nullptr; // CUT_TEXT only
};

// What a room of the steps keeps: nullptr when it is refused.
inline const char* KeptText(const std::string& in_whole, const std::vector<CutStep>& in_steps, quarn_int32 in_room,
                            std::string& out_kept, Posted& out_posted)
{
    const CutStep* step = &in_steps.front();
    for (const CutStep& s : in_steps)
    {
        if (s.room <= in_room)
        {
            step = &s;
        }
    }
    out_posted = TEXT_CUT;
    switch (step->kind)
    {
    case CUT_REFUSED:
        out_posted = OutOfRange(2);
        return nullptr;
    case CUT_PREFIX:
        out_kept = in_whole.substr(0, static_cast<size_t>(in_room));
        break;
    case CUT_MANTISSA:
    {
        const std::string exponent = in_whole.substr(in_whole.find('e'));
        out_kept = in_whole.substr(0, static_cast<size_t>(in_room) - exponent.size());
        if ('.' == out_kept.back())
        {
            out_kept.pop_back();
        }
        out_kept += exponent;
        break;
    }
    case CUT_TEXT:
        out_kept = step->text;
        break;
    case CUT_WHOLE:
        out_kept = in_whole;
        out_posted = NOTHING;
        break;
    }
    return out_kept.c_str();
}

// The value read as SQL_C_CHAR and as UTF-16 SQL_C_WCHAR into every buffer
// from 1 byte to a byte past its whole text and terminator: the state, the
// length (always the whole text's bytes where something is written), the
// contents, and that no byte past the buffer (and none at all when refused)
// was touched; a length probe posts nothing.
template <typename N, typename W>
void ExpectEveryBufferLength(N& io_narrow, W& io_wide, const void* in_source, quarn_int32 in_sourceLength,
                             const std::string& in_whole, const std::vector<CutStep>& in_steps)
{
    const quarn_int32 characters = static_cast<quarn_int32>(in_whole.size());
    for (quarn_int32 width = 1; width <= 2; ++width)
    {
        for (quarn_int32 bytes = 1; bytes <= width * (characters + 1) + 1; ++bytes)
        {
            const std::string label = in_whole + " in " + std::to_string(bytes) + (1 == width ? " bytes" : " wide bytes");
            std::string kept;
            Posted expected;
            const char* text = KeptText(in_whole, in_steps, bytes / width - 1, kept, expected);
            unsigned char buffer[128];
            std::memset(buffer, 'x', sizeof(buffer));
            const Outcome outcome = (1 == width) ? RunRoutine(io_narrow, in_source, in_sourceLength, buffer, bytes)
                                                 : RunRoutine(io_wide, in_source, in_sourceLength, buffer, bytes);
            EXPECT_EQ(expected, outcome.posted) << label;
            quarn_int32 untouchedFrom = 0;
            if (nullptr != text)
            {
                EXPECT_EQ(width * characters, outcome.length) << label;
                std::string written;
                for (quarn_int32 at = 0; (at + width <= bytes) && (0 != buffer[at]); at += width)
                {
                    written += static_cast<char>(buffer[at]);
                    EXPECT_TRUE((1 == width) || (0 == buffer[at + 1])) << label;
                }
                EXPECT_EQ(std::string(text), written) << label;
                untouchedFrom = width * (static_cast<quarn_int32>(written.size()) + 1);
                EXPECT_LE(untouchedFrom, bytes) << label << ": no terminator";
            }
            for (quarn_int32 at = untouchedFrom; at < static_cast<quarn_int32>(sizeof(buffer)); ++at)
            {
                if ('x' != buffer[at])
                {
                    ADD_FAILURE() << label << ": byte " << at << " written";
                    break;
                }
            }
        }
        const Outcome probe = (1 == width) ? RunRoutine(io_narrow, in_source, in_sourceLength, nullptr, 0)
                                           : RunRoutine(io_wide, in_source, in_sourceLength, nullptr, 0);
        EXPECT_EQ(width * characters, probe.length) << in_whole;
        EXPECT_EQ(NOTHING, probe.posted) << in_whole;
    }
}

// The ODBC SQL type code of a SQL type id (an interval has the code of the
// C interval of the same fields).
inline quarn_int16 SqlCodeOf(int in_tdwSqlType)
{
    if ((in_tdwSqlType >= TDW_SQL_INTERVAL_DAY) && (in_tdwSqlType <= TDW_SQL_INTERVAL_YEAR_TO_MONTH))
    {
        return TDWTypeTables::GetODBCTypeForTDWType(in_tdwSqlType - TDW_SQL_INTERVAL_DAY + TDW_C_INTERVAL_DAY);
    }
    return TDWTypeTables::GetODBCTypeForTDWType(in_tdwSqlType);
}

// Date and time values with any fields, also out of range.
inline TDWDate MakeDate(quarn_int16 in_year, quarn_uint16 in_month, quarn_uint16 in_day)
{
    TDWDate date;
    date.Year = in_year;
    date.Month = in_month;
    date.Day = in_day;
    return date;
}

inline TDWTime MakeTime(quarn_uint16 in_hour, quarn_uint16 in_minute, quarn_uint16 in_second,
                        quarn_uint32 in_fraction)
{
    TDWTime time;
    time.Hour = in_hour;
    time.Minute = in_minute;
    time.Second = in_second;
    time.Fraction = in_fraction;
    return time;
}

// The two numeric-text switches as given, and the interval padding and the
// two fraction-zero switches as given (off unless named).
class Switches : public IConversionSettings
{
public:
    Switches(bool in_keepLeadingZero, bool in_truncateZero, bool in_padInterval = false,
             bool in_keepFractionZero = false)
        : m_keepLeadingZero(in_keepLeadingZero),
          m_truncateZero(in_truncateZero),
          m_padInterval(in_padInterval),
          m_keepFractionZero(in_keepFractionZero)
    {
    }
    bool KeepNumStringLeadingZero() override { return m_keepLeadingZero; }
    bool TruncateNumStringZero() override { return m_truncateZero; }
    bool PadLeadingIntervalField() override { return m_padInterval; }
    bool KeepTimestampStringFractionZero() override { return m_keepFractionZero; }
    bool KeepTimeStringFractionZero() override { return m_keepFractionZero; }

private:
    bool m_keepLeadingZero;
    bool m_truncateZero;
    bool m_padInterval;
    bool m_keepFractionZero;
};

class NullWarningListener : public IWarningListener
{
public:
    void Post(const PostedDiagnostic&) override {}
};

// Makes source values and target records and their converters through a
// factory that holds the SQL-to-C table.
class ConverterFixture : public ::testing::Test
{
protected:
    ConverterFixture() : m_sqlMetaFactory(ENC_UTF8, ENC_UTF16_LE)
    {
        SqlConverterFactory::RegisterSqlToCTableBuilder(&InitSqlToCTable);
        m_converterFactory = MakeAutoPtr<SqlConverterFactory>();
    }

    // A value of the SQL type holding the bytes (a character value in the
    // given encoding when one is given).
    SqlData& MakeSource(quarn_int16 in_sqlType, const void* in_bytes, quarn_uint32 in_length,
                        EncodingType in_encoding = ENC_INVALID)
    {
        m_sqlMetas.emplace_back(m_sqlMetaFactory.CreateNewSqlTypeMetadata(in_sqlType));
        if (ENC_INVALID != in_encoding)
        {
            m_sqlMetas.back()->SetEncoding(in_encoding);
        }
        m_sources.emplace_back(m_sqlDataFactory.CreateNewSqlData(m_sqlMetas.back().Get()).Detach());
        SqlData& source = *m_sources.back();
        source.SetLength(in_length);
        if (nullptr != in_bytes)
        {
            std::memcpy(source.GetBuffer(), in_bytes, in_length);
        }
        return source;
    }

    // A target record of the C type over the buffer, with the octet length
    // (the bound buffer length) for the types that are not fixed-length.
    SqlCData& MakeTarget(quarn_int16 in_cType, void* in_buffer, quarn_uint32 in_octetLength = 0,
                         EncodingType in_encoding = ENC_INVALID)
    {
        m_targets.emplace_back(MakeAutoPtr<SqlCData>(&m_cMetaFactory, in_cType));
        SqlCData& target = *m_targets.back();
        target.SetDataPointer(in_buffer);
        target.SetBufferValid(nullptr != in_buffer);
        target.GetMetadata()->SetOctetLength(in_octetLength);
        if (ENC_INVALID != in_encoding)
        {
            target.GetMetadata()->SetEncoding(in_encoding);
        }
        return target;
    }

    AutoPtr<ISqlToCConverter> MakeConverter(SqlData& in_source, SqlCData& in_target)
    {
        return m_converterFactory->CreateNewSqlToCConverter(&in_source, &in_target, &m_warnings);
    }

    // Converts once; the returned result description and the record's length.
    Posted Convert(ISqlToCConverter& io_converter, SqlData& in_source, SqlCData& io_target)
    {
        AutoPtr<ConversionResult> result = io_converter.Convert(in_source, io_target);
        return Describe(result.Get());
    }

    platform_test::PlatformScope m_platform;
    SqlTypeMetadataFactory m_sqlMetaFactory;
    SqlDataFactory m_sqlDataFactory;
    SqlCTypeMetadataFactory m_cMetaFactory;
    AutoPtr<SqlConverterFactory> m_converterFactory;
    std::vector<AutoPtr<SqlTypeMetadata>> m_sqlMetas;
    std::vector<AutoPtr<SqlData>> m_sources;
    std::vector<AutoPtr<SqlCData>> m_targets;
    NullWarningListener m_warnings;
};
}
