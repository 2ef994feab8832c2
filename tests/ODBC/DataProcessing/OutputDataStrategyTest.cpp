// Output data strategies: character and binary values delivered whole or in
// parts into application buffers (copy, transcoding, hexadecimal), with
// terminators, lengths and indicators, and the bounds that stop a data store
// which never finishes a value.
#include <cstring>
#include <string>
#include <vector>

#include "DataProcessing/StrategyFixture.h"
#include "DSI/Client/DSISqlToCEncodings.h"
#include "DSI/Core/IColumn.h"
#include "DSI/Core/IColumns.h"
#include "DSI/Client/ISqlToCBulkConverterFactory.h"
#include "ODBC/DataProcessing/OutputDataAnsiBinaryStrategy.h"
#include "ODBC/DataProcessing/OutputDataCopyStrategy.h"
#include "ODBC/DataProcessing/OutputDataWStreamStrategy.h"
#include "ODBC/DataProcessing/OutputParamAdaptor.h"
#include "ODBC/DataProcessing/VariableWidthCellConverter.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/IWarningListener.h"
#include "Support/TypedDataWrapper/BulkSourceBlock.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/ISqlToCBulkConverter.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

using namespace QuarnOdbcTest;
using namespace Quarn::ODBC;

namespace OutputDataStrategyTestDetail
{
    struct Part
    {
        OutputDataResult m_result;
        SQLLEN m_length;
        std::string m_bytes;
    };

    class OutputDataStrategyTest : public StatementObjectFixture
    {
    protected:
        /// A converter over the first column of a one-row result holding
        /// in_value; in_parts: read in parts as SQLGetData reads.
        void Make(SQLSMALLINT in_sqlType, const Cell& in_value, SQLSMALLINT in_cType, bool in_readAhead = false,
                  bool in_parts = false)
        {
            m_result = Quarn::Support::MakeAutoPtr<MemoryResult>(DsiConnection(), std::vector<SQLSMALLINT>{in_sqlType},
                                                      std::vector<std::vector<Cell>>{{in_value}});
            m_result->PositionOn(1);
            m_converter = Quarn::Support::MakeAutoPtr<VariableWidthCellConverter>(DsiConnection(), Diag(), m_result.Get(), 1,
                                                                       in_readAhead);
            m_target = Quarn::Support::MakeAutoPtr<Quarn::Support::SqlCData>(DsiConnection()->GetSqlCTypeMetadataFactory(),
                                                                  in_cType);
            m_target->SetDataPointer(m_buffer);
            m_converter->SetPartsContinue(in_parts);
            m_converter->SetTarget(m_target.Get());
            m_converter->Restart();
        }

        /// One part into a buffer of in_length bytes; the buffer is filled with
        /// 'X' first so that what was written shows.
        Part Read(SQLLEN in_length, bool in_withIndicator = true)
        {
            std::memset(m_buffer, 'X', sizeof(m_buffer));
            m_target->GetMetadata()->SetOctetLength(static_cast<quarn_uint32>(in_length));
            m_target->SetDataLength(in_length);
            SQLLEN length = -99;
            const OutputDataResult result = m_converter->Convert(&length, in_withIndicator ? &length : nullptr);
            size_t end = 0;
            while ((end < sizeof(m_buffer)) && ('X' != m_buffer[end]))
            {
                ++end;
            }
            return {result, length, std::string(m_buffer, end)};
        }

        Quarn::Support::AutoPtr<MemoryResult> m_result;
        Quarn::Support::AutoPtr<VariableWidthCellConverter> m_converter;
        Quarn::Support::AutoPtr<Quarn::Support::SqlCData> m_target;
        char m_buffer[64] = {};
    };

    void ExpectPart(const Part& in_part, OutputDataResult in_result, SQLLEN in_length, const std::string& in_bytes)
    {
        EXPECT_EQ(in_result, in_part.m_result);
        EXPECT_EQ(in_length, in_part.m_length);
        EXPECT_EQ(in_bytes, in_part.m_bytes);
    }

    class NoWarnings : public Quarn::Support::IWarningListener
    {
    public:
        void Post(const Quarn::Support::PostedDiagnostic&) override {}
    };

    const std::string Z1("\0", 1);
    const std::string Z2("\0\0", 2);

    TEST_F(OutputDataStrategyTest, CharacterCopyIsDeliveredInNullTerminatedParts)
    {
        Make(SQL_VARCHAR, std::string("abcdef"), SQL_C_CHAR);
        ASSERT_NE(nullptr, dynamic_cast<OutputDataCopyStrategy<1>*>(m_converter->GetStrategy()));
        ExpectPart(Read(6), OUTPUT_DATA_TRUNCATED, 6, "abcde" + Z1);
        ExpectPart(Read(6), OUTPUT_DATA_COMPLETE, 1, "f" + Z1);

        // Ten characters in four-byte parts: the whole remaining length each time.
        Make(SQL_VARCHAR, std::string("0123456789"), SQL_C_CHAR);
        ExpectPart(Read(4), OUTPUT_DATA_TRUNCATED, 10, "012" + Z1);
        ExpectPart(Read(4), OUTPUT_DATA_TRUNCATED, 7, "345" + Z1);
        ExpectPart(Read(4), OUTPUT_DATA_TRUNCATED, 4, "678" + Z1);
        ExpectPart(Read(4), OUTPUT_DATA_COMPLETE, 1, "9" + Z1);
    }

    TEST_F(OutputDataStrategyTest, BufferWithRoomForTheTerminatorOnly)
    {
        Make(SQL_VARCHAR, std::string("abc"), SQL_C_CHAR);
        m_result->m_knowsTotal = true;
        ExpectPart(Read(1), OUTPUT_DATA_TRUNCATED, 3, Z1);
        ExpectPart(Read(10), OUTPUT_DATA_COMPLETE, 3, "abc" + Z1);
    }

    TEST_F(OutputDataStrategyTest, EmptyAndNullValues)
    {
        for (SQLLEN length : {10, 1})
        {
            Make(SQL_VARCHAR, std::string(), SQL_C_CHAR);
            ExpectPart(Read(length), OUTPUT_DATA_COMPLETE, 0, Z1);
        }
        Make(SQL_VARCHAR, std::string(), SQL_C_CHAR);
        ExpectPart(Read(0), OUTPUT_DATA_COMPLETE, 0, "");

        Make(SQL_VARCHAR, Cell(), SQL_C_CHAR);
        ExpectPart(Read(10), OUTPUT_DATA_COMPLETE, SQL_NULL_DATA, "");
        EXPECT_TRUE(m_target->IsNull());
        Make(SQL_VARCHAR, Cell(), SQL_C_CHAR);
        ExpectPart(Read(10, false), OUTPUT_DATA_NULL_WITHOUT_INDICATOR, -99, "");
        Make(SQL_VARBINARY, Cell(), SQL_C_BINARY);
        ExpectPart(Read(10), OUTPUT_DATA_COMPLETE, SQL_NULL_DATA, "");
    }

    TEST_F(OutputDataStrategyTest, WideCopyUsesWholeCodeUnits)
    {
        // UTF-16LE text into a UTF-16LE buffer of 7 bytes: 6 usable, two
        // characters and a two-byte terminator.
        const std::string text("a\0b\0c\0", 6);
        Make(SQL_WVARCHAR, text, SQL_C_WCHAR);
        ASSERT_NE(nullptr, dynamic_cast<OutputDataCopyStrategy<2>*>(m_converter->GetStrategy()));
        ExpectPart(Read(7), OUTPUT_DATA_TRUNCATED, 6, std::string("a\0b\0", 4) + Z2);
        ExpectPart(Read(7), OUTPUT_DATA_COMPLETE, 2, std::string("c\0", 2) + Z2);
    }

    TEST_F(OutputDataStrategyTest, TranscodingFillsEveryUnitSplittingAPair)
    {
        // UTF-8 into UTF-16: the emoji needs a surrogate pair; a six-byte
        // buffer (two units and a terminator) takes the "a" and its lead, the
        // next one its trail and the "b", as an application counting units
        // expects; a four-byte one never comes back empty.
        Make(SQL_VARCHAR, std::string("a\xF0\x9F\x98\x80" "b"), SQL_C_WCHAR);
        ASSERT_NE(nullptr, dynamic_cast<OutputDataWStreamStrategy*>(m_converter->GetStrategy()));
        ExpectPart(Read(6), OUTPUT_DATA_TRUNCATED, SQL_NO_TOTAL, std::string("a\0\x3D\xD8", 4) + Z2);
        ExpectPart(Read(6), OUTPUT_DATA_COMPLETE, 4, std::string("\x00\xDE" "b\0", 4) + Z2);

        Make(SQL_VARCHAR, std::string("\xF0\x9F\x98\x80\xF0\x9F\x98\x80"), SQL_C_WCHAR);
        for (const char* unit : {"\x3D\xD8", "\x00\xDE", "\x3D\xD8"})
        {
            ExpectPart(Read(4), OUTPUT_DATA_TRUNCATED, SQL_NO_TOTAL, std::string(unit, 2) + Z2);
        }
        ExpectPart(Read(5), OUTPUT_DATA_COMPLETE, 2, std::string("\x00\xDE", 2) + Z2);
    }

    // Plain ASCII widens to UTF-16 without the stream when the whole value
    // and its terminator fit; one unit short, or a non-ASCII byte, and the
    // stream delivers it as ever, in parts with their lengths.
    TEST_F(OutputDataStrategyTest, AsciiTextWidensWholeOrInParts)
    {
        const std::string wide("a\0b\0c\0d\0", 8);
        struct Case
        {
            std::string m_text;
            SQLLEN m_room;
            OutputDataResult m_result;
            SQLLEN m_length;
            std::string m_bytes;
        };
        const std::vector<Case> cases = {
            {"abcd", 10, OUTPUT_DATA_COMPLETE, 8, wide + Z2},
            {"abcd", 64, OUTPUT_DATA_COMPLETE, 8, wide + Z2},
            {"abcd", 8, OUTPUT_DATA_TRUNCATED, SQL_NO_TOTAL, wide.substr(0, 6) + Z2},
            {"abcd", 9, OUTPUT_DATA_TRUNCATED, SQL_NO_TOTAL, wide.substr(0, 6) + Z2},
            {"", 2, OUTPUT_DATA_COMPLETE, 0, Z2},
            {"ab\xC3\xA9", 64, OUTPUT_DATA_COMPLETE, 6, std::string("a\0b\0\xE9\0", 6) + Z2},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.m_text + " into " + std::to_string(c.m_room));
            Make(SQL_VARCHAR, c.m_text, SQL_C_WCHAR);
            ASSERT_NE(nullptr, dynamic_cast<OutputDataWStreamStrategy*>(m_converter->GetStrategy()));
            ExpectPart(Read(c.m_room), c.m_result, c.m_length, c.m_bytes);
            EXPECT_EQ(OUTPUT_DATA_TRUNCATED == c.m_result, m_converter->GetStrategy()->HasDataRemaining());
        }
        // The rest of a truncated value comes next, and a second value after
        // a whole one starts from its own beginning.
        Make(SQL_VARCHAR, std::string("abcd"), SQL_C_WCHAR);
        ExpectPart(Read(8), OUTPUT_DATA_TRUNCATED, SQL_NO_TOTAL, wide.substr(0, 6) + Z2);
        ExpectPart(Read(8), OUTPUT_DATA_COMPLETE, 2, std::string("d\0", 2) + Z2);
        m_result = Quarn::Support::MakeAutoPtr<MemoryResult>(DsiConnection(), std::vector<SQLSMALLINT>{SQL_VARCHAR},
                                                  std::vector<std::vector<Cell>>{{std::string("xy")}, {std::string("abcd")}});
        m_result->PositionOn(1);
        m_converter = Quarn::Support::MakeAutoPtr<VariableWidthCellConverter>(DsiConnection(), Diag(), m_result.Get(), 1, false);
        m_converter->SetTarget(m_target.Get());
        m_converter->Restart();
        ExpectPart(Read(64), OUTPUT_DATA_COMPLETE, 4, std::string("x\0y\0", 4) + Z2);
        m_result->PositionOn(2);
        m_converter->Restart();
        ExpectPart(Read(64), OUTPUT_DATA_COMPLETE, 8, wide + Z2);
    }

    TEST_F(OutputDataStrategyTest, TranscodedLengthWithReadAhead)
    {
        Make(SQL_VARCHAR, std::string("\xC3\xA9" "abcdef"), SQL_C_WCHAR, true);
        Part first = Read(6);
        EXPECT_EQ(OUTPUT_DATA_TRUNCATED, first.m_result);
        EXPECT_EQ(14, first.m_length); // seven characters of two bytes each
    }

    TEST_F(OutputDataStrategyTest, BinaryAsHexadecimalAndAsBytes)
    {
        Make(SQL_VARBINARY, std::string("\x01\x23\x45\x67\x89", 5), SQL_C_CHAR);
        m_result->m_knowsTotal = true;
        ExpectPart(Read(7), OUTPUT_DATA_TRUNCATED, 10, "012345" + Z1);
        ExpectPart(Read(7), OUTPUT_DATA_COMPLETE, 4, "6789" + Z1);

        Make(SQL_VARBINARY, std::string("ABCDEFGHIJ"), SQL_C_BINARY);
        m_result->m_knowsTotal = true;
        ExpectPart(Read(4), OUTPUT_DATA_TRUNCATED, 10, "ABCD");
        ExpectPart(Read(4), OUTPUT_DATA_TRUNCATED, 6, "EFGH");
        ExpectPart(Read(4), OUTPUT_DATA_COMPLETE, 2, "IJ");

        // Without a known total and without reading ahead the rest is unknown.
        Make(SQL_VARBINARY, std::string("ABCDEFGHIJ"), SQL_C_BINARY);
        ExpectPart(Read(4), OUTPUT_DATA_TRUNCATED, SQL_NO_TOTAL, "ABCD");
    }

    // Character data read in parts with SQLGetData fills every unit but the
    // terminator's, hexadecimal text included: an application that reads a
    // long binary value as text in parts (PHP's PDO_ODBC does, 255
    // characters at a time without a total) counts on full parts.  An odd
    // room ends a part with a byte's first digit and begins the next with
    // its second.
    TEST_F(OutputDataStrategyTest, PartsOfAValueTheResultHoldsSayHowMuchRemains)
    {
        // A result that reports no total for a chunk. Read in parts
        // (SQLGetData), every part gives the length of what remains in the
        // buffer's units, whatever the strategy; read once without reading
        // ahead (a bound column), the first part's length stays unknown.
        struct Case
        {
            SQLSMALLINT m_sqlType;
            SQLSMALLINT m_cType;
            SQLLEN m_room;
            SQLLEN m_whole;
            SQLLEN m_perPart;
        };
        // Longer than one chunk of a bound read, which would find its end.
        const std::string text(40, 'q');
        const Case cases[] = {
            {SQL_VARCHAR, SQL_C_CHAR, 4, 40, 3},
            {SQL_VARCHAR, SQL_C_WCHAR, 8, 80, 6},
            {SQL_VARBINARY, SQL_C_BINARY, 4, 40, 4},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(c.m_cType));
            std::vector<SQLLEN> expected;
            for (SQLLEN rest = c.m_whole; rest > 0; rest -= c.m_perPart)
            {
                expected.push_back(rest);
            }
            Make(c.m_sqlType, text, c.m_cType, false, true);
            std::vector<SQLLEN> lengths;
            Part part;
            do
            {
                part = Read(c.m_room);
                lengths.push_back(part.m_length);
            } while ((OUTPUT_DATA_TRUNCATED == part.m_result) && (lengths.size() < 100));
            EXPECT_EQ(expected, lengths);

            Make(c.m_sqlType, text, c.m_cType);
            EXPECT_EQ(SQL_NO_TOTAL, Read(c.m_room).m_length);
        }
    }

    TEST_F(OutputDataStrategyTest, HexadecimalTextFillsEveryPartAndSplitsAByteBetweenTwo)
    {
        const std::string bytes("\x01\x23\x45\x67\x89", 5);
        // A value read once (a bound column) is cut between whole bytes.
        Make(SQL_VARBINARY, bytes, SQL_C_CHAR);
        m_result->m_knowsTotal = true;
        ExpectPart(Read(8), OUTPUT_DATA_TRUNCATED, 10, "012345" + Z1);

        Make(SQL_VARBINARY, bytes, SQL_C_CHAR, false, true);
        m_result->m_knowsTotal = true;
        ExpectPart(Read(8), OUTPUT_DATA_TRUNCATED, 10, "0123456" + Z1);
        ExpectPart(Read(8), OUTPUT_DATA_COMPLETE, 3, "789" + Z1);

        // A source that reports no total for a chunk: read in parts, the
        // value is taken whole once, so every part still knows the rest.
        Make(SQL_VARBINARY, bytes, SQL_C_CHAR, false, true);
        ExpectPart(Read(4), OUTPUT_DATA_TRUNCATED, 10, "012" + Z1);
        ExpectPart(Read(4), OUTPUT_DATA_TRUNCATED, 7, "345" + Z1);
        ExpectPart(Read(4), OUTPUT_DATA_TRUNCATED, 4, "678" + Z1);
        ExpectPart(Read(4), OUTPUT_DATA_COMPLETE, 1, "9" + Z1);

        // Room for one digit: every call gives the next one, to the last.
        Make(SQL_VARBINARY, std::string("\xAB\xCD", 2), SQL_C_CHAR, false, true);
        m_result->m_knowsTotal = true;
        ExpectPart(Read(2), OUTPUT_DATA_TRUNCATED, 4, "A" + Z1);
        ExpectPart(Read(2), OUTPUT_DATA_TRUNCATED, 3, "B" + Z1);
        ExpectPart(Read(2), OUTPUT_DATA_TRUNCATED, 2, "C" + Z1);
        ExpectPart(Read(2), OUTPUT_DATA_COMPLETE, 1, "D" + Z1);

        // Parts of every room put together give the value's digits.
        for (SQLLEN room = 2; room <= 12; ++room)
        {
            Make(SQL_VARBINARY, bytes, SQL_C_CHAR, false, true);
            std::string text;
            Part part;
            int calls = 0;
            do
            {
                part = Read(room);
                text += part.m_bytes.substr(0, part.m_bytes.size() - 1);
                EXPECT_EQ(std::string(1, '\0'), part.m_bytes.substr(part.m_bytes.size() - 1)) << room;
            } while ((OUTPUT_DATA_TRUNCATED == part.m_result) && (++calls < 20));
            EXPECT_EQ("0123456789", text) << room;
            EXPECT_EQ(OUTPUT_DATA_COMPLETE, part.m_result) << room;
        }

        // Read ahead, the length counts the carried digit.
        Make(SQL_VARBINARY, bytes, SQL_C_CHAR, true, true);
        ExpectPart(Read(6), OUTPUT_DATA_TRUNCATED, 10, "01234" + Z1);

        // Wide text: the digit units in the driver-manager encoding (UTF-16LE
        // here), the second digit of the cut byte first in the next part.
        Make(SQL_VARBINARY, std::string("\xAB\xCD", 2), SQL_C_WCHAR, false, true);
        m_result->m_knowsTotal = true;
        ExpectPart(Read(8), OUTPUT_DATA_TRUNCATED, 8, std::string("A\0B\0C\0", 6) + Z2);
        ExpectPart(Read(8), OUTPUT_DATA_COMPLETE, 2, std::string("D\0", 2) + Z2);

        // A new value starts without the digit an earlier one left.
        Make(SQL_VARBINARY, bytes, SQL_C_CHAR, false, true);
        ExpectPart(Read(4), OUTPUT_DATA_TRUNCATED, 10, "012" + Z1);
        m_converter->Restart();
        ExpectPart(Read(12), OUTPUT_DATA_COMPLETE, 10, "0123456789" + Z1);
    }

    TEST_F(OutputDataStrategyTest, ReadAheadFindsTheLengthOfABoundValueWithinItsBudget)
    {
        // The memory result, as a data store does, reports an unknown total
        // until the last chunk.
        Make(SQL_VARCHAR, std::string(100, 'q'), SQL_C_CHAR, true);
        ExpectPart(Read(11), OUTPUT_DATA_TRUNCATED, 100, std::string(10, 'q') + Z1);
        Make(SQL_VARBINARY, std::string(100, 'q'), SQL_C_BINARY, true);
        ExpectPart(Read(10), OUTPUT_DATA_TRUNCATED, 100, std::string(10, 'q'));
        // Longer than may be read ahead: unknown.
        for (SQLSMALLINT cType : {SQL_C_CHAR, SQL_C_WCHAR, SQL_C_BINARY})
        {
            Make(SQL_VARCHAR, std::string(200000, 'q'), cType, true);
            EXPECT_EQ(SQL_NO_TOTAL, Read(11).m_length) << cType;
        }
    }

    TEST_F(OutputDataStrategyTest, OnlyTheBlockConverterKnowsATranscodedLengthBeyondTheReadAheadBudget)
    {
        // The per-row fetch reads a value ahead only within its budget, so a
        // transcoded value cut to the buffer has no total when its rest lies
        // beyond it; the column-at-a-time converter holds the whole value and
        // gives its length.  That is the one way the two paths differ: the
        // bytes, the truncation and every length within the budget agree.
        const auto viaBlock = [this](const std::string& in_text, SQLLEN in_room) {
            Quarn::DSI::IColumn* column = m_result->GetSelectColumns()->GetColumn(0);
            Quarn::Support::SqlCTypeMetadata* target = m_target->GetMetadata();
            target->SetEncoding(Quarn::DSI::GetSqlToCTextEncoding(DsiConnection(), Quarn::Support::TDW_C_WCHAR));
            target->SetOctetLength(static_cast<quarn_uint32>(in_room));
            Quarn::Support::AutoPtr<Quarn::Support::ISqlToCBulkConverter> converter =
                DsiConnection()->GetSqlToCBulkConverterFactory()->Create(*column->GetMetadata(), *target, nullptr);
            EXPECT_FALSE(converter.IsNull());
            quarn_int32 sourceLength = static_cast<quarn_int32>(in_text.size());
            const Quarn::Support::BulkStridedSourceBlock block{ { Quarn::Support::BULK_LAYOUT_STRIDED, 1 },
                                                                in_text.data(), in_text.size(), &sourceLength,
                                                                sizeof(quarn_int32) };
            NoWarnings warnings;
            quarn_signed_native row = 1;
            Quarn::Support::SqlToCBulkConversionListener listener(0, &row, &warnings);
            std::memset(m_buffer, 'X', sizeof(m_buffer));
            SQLLEN length = -99;
            converter->Convert(block, m_buffer, in_room, sizeof(m_buffer), &length, sizeof(SQLLEN), &listener);
            EXPECT_EQ(1u, listener.GetWarningRows().size()) << "the cut is a warning";
            size_t end = 0;
            while ((end < sizeof(m_buffer)) && ('X' != m_buffer[end]))
            {
                ++end;
            }
            return Part{ OUTPUT_DATA_TRUNCATED, length, std::string(m_buffer, end) };
        };
        // Two-byte characters: the budget holds the first value, not the second.
        for (const size_t characters : { size_t{ 100 }, size_t{ 200000 } })
        {
            const bool withinBudget = characters < 1000;
            std::string text;
            for (size_t i = 0; i < characters; ++i)
            {
                text += "\xC3\xA9";
            }
            Make(SQL_VARCHAR, text, SQL_C_WCHAR, true);
            const Part perRow = Read(12);
            const Part block = viaBlock(text, 12);
            const SQLLEN whole = static_cast<SQLLEN>(2 * characters);
            EXPECT_EQ(OUTPUT_DATA_TRUNCATED, perRow.m_result);
            EXPECT_EQ(perRow.m_bytes, block.m_bytes) << characters;
            EXPECT_EQ(withinBudget ? whole : SQLLEN{ SQL_NO_TOTAL }, perRow.m_length) << characters;
            EXPECT_EQ(whole, block.m_length) << characters;
        }
    }

    TEST_F(OutputDataStrategyTest, ADataStoreThatNeverFinishesIsStopped)
    {
        // Empty chunks with more data claimed for ever: every strategy
        // reports invalid source data instead of looping.
        struct Case
        {
            SQLSMALLINT m_sqlType;
            SQLSMALLINT m_cType;
            bool m_readAhead;
        };
        for (const Case& c : {Case{SQL_VARCHAR, SQL_C_CHAR, false}, Case{SQL_VARCHAR, SQL_C_CHAR, true},
                              Case{SQL_VARCHAR, SQL_C_WCHAR, false}, Case{SQL_VARCHAR, SQL_C_BINARY, true},
                              Case{SQL_VARBINARY, SQL_C_CHAR, true}, Case{SQL_VARBINARY, SQL_C_BINARY, false}})
        {
            Make(c.m_sqlType, std::string("abc"), c.m_cType, c.m_readAhead);
            m_result->m_endlessEmpty = true;
            EXPECT_THROW(Read(8), Quarn::Support::ErrorException) << c.m_cType;
            EXPECT_LT(m_result->m_retrievals, 10) << c.m_cType;
        }
    }

    TEST_F(OutputDataStrategyTest, OutputParameterValueComesInOneChunk)
    {
        Make(SQL_VARCHAR, std::string("xyz"), SQL_C_CHAR);
        Quarn::Support::AutoPtr<Quarn::Support::SqlData> data(DsiConnection()->GetSqlDataFactory()->CreateNewSqlData(
            m_result->m_columns.GetColumn(0)->GetMetadata()));
        OutputParamAdaptor adaptor(data.Get(), 1);
        adaptor.Restart();
        EXPECT_EQ(data.Get(), adaptor.GetData(5, 1));
        EXPECT_FALSE(adaptor.DataRemaining());
        EXPECT_THROW(adaptor.GetData(0, 10), Quarn::Support::ErrorException);
    }
}
