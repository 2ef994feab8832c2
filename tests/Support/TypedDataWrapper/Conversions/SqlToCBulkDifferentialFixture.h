// Column-at-a-time against value-at-a-time conversion: for every pair of a
// source family that has a column converter, the value-at-a-time table's
// converter runs row by row and the column converter over one block of the
// same values; every element's bytes (targets pre-filled with a pattern),
// every length word and every row's result must agree, for NULL rows, room
// of 0 to 3 bytes and more, both source layouts, column-wise and row-wise
// strides, the two numeric-text switches, the interval padding and the
// fraction-zero switches on and off, and the source precisions that shape
// date-time and interval text.
//
// The fixture is shared by the SqlToCBulkDifferential*Test.cpp sources, one
// per family of sources: every pair instantiates a converter and its
// comparison, and all of them in one source made a compile of more than
// 11 GB under the address sanitizer.  Those sources stay outside the unity
// batches (tests/CMakeLists.txt).
#pragma once

#include "../ConversionFunctors/SqlToCTestSupport.h"
#include "SqlToCBulkValues.h"

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/BulkSourceBlock.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/SqlToCBulkConverter.h"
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

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <utility>

#include "Support/TypedDataWrapper/ConversionFunctors/SqlApproxNumericToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlBinaryToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlBitToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToCharFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToDateTimeFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToIntervalFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlDateTimeToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlIntegerToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlIntervalToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlNumericToCFunctor.h"

namespace sql_to_c_bulk_differential_test
{
using namespace sql_to_c_test;

constexpr unsigned char PATTERN = 0xA5;

/// Keeps the last result posted for each row of a block.
class RowRecordingListener : public SqlToCBulkConversionListener
{
public:
    explicit RowRecordingListener(quarn_signed_native* in_row) : SqlToCBulkConversionListener(0, in_row, &m_sink) {}
    void Post(const ConversionResult& in_result) override { m_posted[*GetCurrentRowPointer()] = Describe(&in_result); }
    Posted At(quarn_signed_native in_row) const
    {
        const auto found = m_posted.find(in_row);
        return (m_posted.end() == found) ? NOTHING : found->second;
    }

private:
    NullWarningListener m_sink;
    std::map<quarn_signed_native, Posted> m_posted;
};

/// What one row gave.
struct RowOutcome
{
    std::string m_element;
    SQLLEN m_length;
    Posted m_posted;
    bool m_threw;
};

class SqlToCBulkDifferentialTest : public ConverterFixture
{
protected:
    SqlToCBulkDifferentialTest() { InitSqlToCTable(nullptr, m_table.data()); }

    /// The bulk converter of the pair, over the routine the column
    /// converter factory names for it.
    template <int S, int C>
    AutoPtr<ISqlToCBulkConverter> MakeBulk(const SqlTypeMetadata& in_source, const SqlCTypeMetadata& in_target,
                                           IConversionSettings* in_settings)
    {
        constexpr bool characterSource = (S >= TDW_SQL_CHAR) && (S <= TDW_SQL_WLONGVARCHAR);
        if constexpr (characterSource && ((TDW_C_CHAR == C) || (TDW_C_WCHAR == C)))
        {
            return VisitCharToCharFunctor(in_source.GetEncoding(), in_target.GetEncoding(), [&](auto in_functor) {
                using F = typename decltype(in_functor)::type;
                return AutoPtr<ISqlToCBulkConverter>(new SqlToCBulkConverter<F>(in_source, in_target, in_settings));
            });
        }
        else
        {
            return AutoPtr<ISqlToCBulkConverter>(
                new SqlToCBulkConverter<SqlToCFunctor<S, C>>(in_source, in_target, in_settings));
        }
    }

    /// Every row converted by the value-at-a-time converter of the pair.
    std::vector<RowOutcome> RunPerValue(int in_sqlType, int in_cType, SqlTypeMetadata& in_sourceMeta,
                                        SqlCTypeMetadata& in_targetMeta, IConversionSettings* in_settings,
                                        const std::vector<Value>& in_values, SQLLEN in_elementLength)
    {
        AutoPtr<ISqlToCConverter> converter;
        m_table[static_cast<size_t>(in_sqlType * TDW_TYPE_COUNT + in_cType)](converter, &in_sourceMeta,
                                                                            &in_targetMeta, in_settings);
        std::vector<RowOutcome> rows;
        for (const Value& value : in_values)
        {
            Quarn::Support::AutoPtr<SqlData> source(m_sqlDataFactory.CreateNewSqlData(&in_sourceMeta).Detach());
            std::string element(static_cast<size_t>(in_elementLength), static_cast<char>(PATTERN));
            SqlCData target(&m_cMetaFactory, &in_targetMeta);
            target.SetDataPointer(element.data());
            target.SetBufferValid(true);
            RowOutcome row{ {}, SQL_NULL_DATA, NOTHING, false };
            if (!value)
            {
                source->SetNull(true);
            }
            else
            {
                source->SetNull(false);
                source->SetLength(static_cast<quarn_uint32>(value->size()));
                std::memcpy(source->GetBuffer(), value->data(), value->size());
                try
                {
                    Quarn::Support::AutoPtr<ConversionResult> result = converter->Convert(*source, target);
                    row.m_posted = Describe(result.Get());
                    const quarn_signed_native length = target.GetConvertedLength();
                    row.m_length = (length < 0) ? SQLLEN{ SQL_NO_TOTAL } : SQLLEN{ length };
                }
                catch (...)
                {
                    row.m_threw = true;
                }
            }
            row.m_element = element;
            rows.push_back(row);
        }
        return rows;
    }

    /// The rows of one block through the column converter: layout 1 or 2,
    /// the target and length arrays column-wise or row-wise.
    std::vector<RowOutcome> RunBulk(ISqlToCBulkConverter& io_converter, const std::vector<Value>& in_values,
                                    SQLLEN in_elementLength, quarn_uint32 in_layout, bool in_rowWise)
    {
        constexpr size_t SOURCE_STRIDE = 128;
        const size_t count = in_values.size();
        std::string data(count * SOURCE_STRIDE, '\0');
        std::vector<quarn_int32> lengths(count * 2);
        std::vector<BulkSourcePair> pairs(count);
        std::vector<std::string> owned(count);
        for (size_t i = 0; i < count; ++i)
        {
            const quarn_int32 length =
                in_values[i] ? static_cast<quarn_int32>(in_values[i]->size()) : BULK_NULL_LENGTH;
            if (in_values[i])
            {
                EXPECT_LE(in_values[i]->size(), SOURCE_STRIDE);
                std::memcpy(&data[i * SOURCE_STRIDE], in_values[i]->data(), in_values[i]->size());
                owned[i] = *in_values[i];
            }
            lengths[i * 2] = length;
            pairs[i] = { in_values[i] ? owned[i].data() : nullptr, length };
        }
        const BulkStridedSourceBlock strided{ { BULK_LAYOUT_STRIDED, static_cast<quarn_uint32>(count) }, data.data(),
                                              SOURCE_STRIDE, lengths.data(), 2 * sizeof(quarn_int32) };
        const BulkPairsSourceBlock pairBlock{ { BULK_LAYOUT_PAIRS, static_cast<quarn_uint32>(count) },
                                              pairs.data() };
        const BulkSourceBlock& block = (BULK_LAYOUT_STRIDED == in_layout)
                                           ? static_cast<const BulkSourceBlock&>(strided)
                                           : static_cast<const BulkSourceBlock&>(pairBlock);

        // Row-wise: each row is one record of its element, padding, and its
        // length word; column-wise: two arrays.
        const size_t element = static_cast<size_t>(in_elementLength);
        const size_t recordSize = ((element + sizeof(SQLLEN) - 1) / sizeof(SQLLEN) + 2) * sizeof(SQLLEN);
        std::vector<SQLLEN> records(in_rowWise ? count * recordSize / sizeof(SQLLEN) : 0);
        std::string targets(in_rowWise ? 0 : std::max<size_t>(count * element, 1), static_cast<char>(PATTERN));
        std::vector<SQLLEN> words(in_rowWise ? 0 : count);
        char* target = nullptr;
        SQLLEN* lengthWords = nullptr;
        size_t targetStride = element;
        size_t lengthStride = sizeof(SQLLEN);
        if (in_rowWise)
        {
            std::memset(records.data(), PATTERN, records.size() * sizeof(SQLLEN));
            target = reinterpret_cast<char*>(records.data());
            lengthWords = reinterpret_cast<SQLLEN*>(target + recordSize - sizeof(SQLLEN));
            targetStride = recordSize;
            lengthStride = recordSize;
        }
        else
        {
            target = targets.data();
            lengthWords = words.data();
        }

        quarn_signed_native rowNumber = 1;
        RowRecordingListener listener(&rowNumber);
        EXPECT_EQ(count, io_converter.Convert(block, target, in_elementLength, targetStride, lengthWords,
                                              lengthStride, &listener));
        EXPECT_EQ(static_cast<quarn_signed_native>(count + 1), rowNumber);
        std::vector<RowOutcome> rows;
        for (size_t i = 0; i < count; ++i)
        {
            SQLLEN word;
            std::memcpy(&word, reinterpret_cast<const char*>(lengthWords) + i * lengthStride, sizeof(SQLLEN));
            rows.push_back({ std::string(target + i * targetStride, element), word,
                             listener.At(static_cast<quarn_signed_native>(i + 1)), false });
        }
        return rows;
    }

    /// Both paths over the values for one pair and one target description.
    template <int S, int C>
    void Compare(SqlTypeMetadata& in_sourceMeta, SqlCTypeMetadata& in_targetMeta, IConversionSettings* in_settings,
                 std::vector<Value> in_values, SQLLEN in_elementLength)
    {
        const std::vector<RowOutcome> expected =
            RunPerValue(S, C, in_sourceMeta, in_targetMeta, in_settings, in_values, in_elementLength);
        // A value whose routine throws leaves the block with its exception,
        // alone as in a block.
        std::vector<Value> kept;
        std::vector<RowOutcome> keptExpected;
        for (size_t i = 0; i < in_values.size(); ++i)
        {
            if (expected[i].m_threw)
            {
                AutoPtr<ISqlToCBulkConverter> alone = MakeBulk<S, C>(in_sourceMeta, in_targetMeta, in_settings);
                EXPECT_ANY_THROW(RunBulk(*alone, { in_values[i] }, in_elementLength, BULK_LAYOUT_STRIDED, false))
                    << S << " -> " << C << " row " << i;
                continue;
            }
            kept.push_back(in_values[i]);
            keptExpected.push_back(expected[i]);
        }
        for (const quarn_uint32 layout : { BULK_LAYOUT_STRIDED, BULK_LAYOUT_PAIRS })
        {
            for (const bool rowWise : { false, true })
            {
                AutoPtr<ISqlToCBulkConverter> bulk = MakeBulk<S, C>(in_sourceMeta, in_targetMeta, in_settings);
                const std::vector<RowOutcome> got = RunBulk(*bulk, kept, in_elementLength, layout, rowWise);
                for (size_t i = 0; i < kept.size(); ++i)
                {
                    const RowOutcome& want = keptExpected[i];
                    SCOPED_TRACE(testing::Message() << S << " -> " << C << " room " << in_elementLength << " layout "
                                                    << layout << (rowWise ? " row-wise" : " column-wise") << " row "
                                                    << i);
                    EXPECT_EQ(want.m_length, got[i].m_length);
                    EXPECT_EQ(want.m_posted, got[i].m_posted);
                    EXPECT_EQ(want.m_element, got[i].m_element);
                    m_writtenRows += (want.m_element != std::string(want.m_element.size(), static_cast<char>(PATTERN)))
                                         ? 1
                                         : 0;
                }
            }
        }
    }

    /// The settings that shape the pair's output: the numeric-text switches
    /// for the number sources, the fraction-zero switches for TIME and
    /// TIMESTAMP, the padding for the intervals, nothing for the others.
    static std::vector<Switches> SwitchesOf(int in_sqlType)
    {
        const bool interval =
            (in_sqlType >= TDW_SQL_INTERVAL_DAY) && (in_sqlType <= TDW_SQL_INTERVAL_YEAR_TO_MONTH);
        if (interval)
        {
            return { Switches(false, false, false), Switches(false, false, true) };
        }
        if ((TDW_SQL_TYPE_TIME == in_sqlType) || (TDW_SQL_TYPE_TIMESTAMP == in_sqlType))
        {
            return { Switches(false, false, false, false), Switches(false, false, false, true) };
        }
        if ((TDW_SQL_TYPE_DATE == in_sqlType) || (TDW_SQL_GUID == in_sqlType))
        {
            return { Switches(false, false) };
        }
        return { Switches(false, false), Switches(false, true), Switches(true, false), Switches(true, true) };
    }

    /// The source descriptions of the pair: intervals at the leading
    /// precisions 2 and 9, and the types with a seconds fraction at the
    /// fractional precisions 0, 3 and 9.
    std::vector<Quarn::Support::AutoPtr<SqlTypeMetadata>> SourcesOf(int in_sqlType)
    {
        const bool interval =
            (in_sqlType >= TDW_SQL_INTERVAL_DAY) && (in_sqlType <= TDW_SQL_INTERVAL_YEAR_TO_MONTH);
        const bool fraction = (TDW_SQL_TYPE_TIME == in_sqlType) || (TDW_SQL_TYPE_TIMESTAMP == in_sqlType) ||
                              (TDW_SQL_INTERVAL_SECOND == in_sqlType) ||
                              (TDW_SQL_INTERVAL_DAY_TO_SECOND == in_sqlType) ||
                              (TDW_SQL_INTERVAL_HOUR_TO_SECOND == in_sqlType) ||
                              (TDW_SQL_INTERVAL_MINUTE_TO_SECOND == in_sqlType);
        std::vector<Quarn::Support::AutoPtr<SqlTypeMetadata>> sources;
        for (const quarn_uint32 leading : interval ? std::vector<quarn_uint32>{ 2, 9 } : std::vector<quarn_uint32>{ 0 })
        {
            for (const quarn_int16 precision :
                 fraction ? std::vector<quarn_int16>{ 0, 3, 9 } : std::vector<quarn_int16>{ -1 })
            {
                sources.emplace_back(
                    m_sqlMetaFactory.CreateNewSqlTypeMetadata(SqlCodeOf(in_sqlType), IsUnsigned(in_sqlType)));
                if (interval)
                {
                    sources.back()->SetLengthOrIntervalPrecision(leading);
                }
                if (precision >= 0)
                {
                    sources.back()->SetPrecision(precision);
                }
            }
        }
        return sources;
    }

    /// One pair over the rooms and encodings that matter for its target.
    template <int S, int C>
    void ComparePair()
    {
        const std::vector<Value> values = ValuesOf(S);
        const bool text = (TDW_C_CHAR == C) || (TDW_C_WCHAR == C) || (TDW_C_BINARY == C);
        std::vector<EncodingType> encodings = { ENC_INVALID };
        if (TDW_C_CHAR == C)
        {
            encodings = { ENC_UTF8, ENC_LATIN1, ENC_CP1252, ENC_US_ASCII };
        }
        else if (TDW_C_WCHAR == C)
        {
            encodings = { ENC_UTF16_LE, ENC_UTF32_LE };
        }
        const std::vector<SQLLEN> rooms =
            text ? std::vector<SQLLEN>{ 0, 1, 2, 3, 4, 5, 7, 9, 13, 16, 24, 36, 37, 64 } : std::vector<SQLLEN>{ -1 };
        for (const Quarn::Support::AutoPtr<SqlTypeMetadata>& sourceMeta : SourcesOf(S))
        {
            for (Switches& switches : SwitchesOf(S))
            {
                for (const EncodingType encoding : encodings)
                {
                    for (const SQLLEN room : rooms)
                    {
                        SqlCData target(&m_cMetaFactory, TDWTypeTables::GetODBCTypeForTDWType(C));
                        SqlCTypeMetadata& targetMeta = *target.GetMetadata();
                        if (ENC_INVALID != encoding)
                        {
                            targetMeta.SetEncoding(encoding);
                        }
                        if (text)
                        {
                            targetMeta.SetOctetLength(static_cast<quarn_uint32>(room));
                        }
                        const SQLLEN elementLength = text ? room : SqlToCDetail::GetTargetCapacity(targetMeta);
                        Compare<S, C>(*sourceMeta, targetMeta, &switches, values, elementLength);
                    }
                }
            }
        }
    }

    template <int S, int... C>
    void CompareRow(std::integer_sequence<int, C...>)
    {
        (
            [this] {
                if constexpr (IsSqlToCBulkPair(S, C))
                {
                    ComparePair<S, C>();
                    ++m_comparedPairs;
                }
            }(),
            ...);
    }

    /// Every pair of the SQL ids First to Last.  Defined outside the class
    /// (so not inline): a test's source can leave a range to another source
    /// with an extern template declaration, which that source instantiates.
    template <int First, int Last>
    void CompareSources();

    std::array<SqlToCConverterCreator, TDW_TYPE_COUNT * TDW_TYPE_COUNT> m_table{};
    int m_comparedPairs = 0;
    /// Rows whose element the routine wrote (a check that rows are compared).
    int m_writtenRows = 0;
};

template <int First, int Last>
void SqlToCBulkDifferentialTest::CompareSources()
{
    if constexpr (First <= Last)
    {
        CompareRow<First>(std::make_integer_sequence<int, TDW_C_GUID + 1>());
        CompareSources<First + 1, Last>();
    }
}
}
