// The column-at-a-time converter template: the two standard layouts, NULL
// rows, the length words in SQLLEN, the row numbers the listener sees, the
// refused layouts, the custom entry with its fix-up, and the column listener
// of bulk fetches.
#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "Support/AutoPtr.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/IWarningListener.h"
#include "Support/TypedDataWrapper/BulkSourceBlock.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToCharFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlIntegerToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlToCBulkConverter.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "TDWErrorCatcher.h"

namespace QuarnSqlToCBulkConverterTest {

using namespace Quarn::Support;

// Runs the bulk converter over small source blocks with a routine that records what it is given,
// then checks the targets, the length words and the row counter. The fixture describes the same
// values as a strided block and as pairs, and fills the outputs with patterns so that untouched
// places show. One row counter is shared by pointer among converter, listener and routine: it
// names the row in work and moves on after each row, NULL rows included. Custom layouts go to an
// overridable entry, whose words the converter then turns into final indicators. The listener
// passes every diagnostic on and files its row as a warning or an error.
class RecordingWarningListener : public IWarningListener
{
public:
    void Post(const PostedDiagnostic& in_diagnostic) override { m_posted.push_back(in_diagnostic); }
    std::vector<PostedDiagnostic> m_posted;
};

/// What the routine saw for each row it was called for.
struct RoutineCall
{
    std::string m_value;
    // The length is recorded as it was passed, so it can be larger than the at most 8 bytes kept
    // in m_value.
    quarn_int32 m_sourceLength;
    void* m_target;
    // The length argument works both ways: on entry it holds the room in the target, and the
    // routine replaces it with the resulting length.
    quarn_int32 m_room;
    quarn_signed_native m_row;
};

/// A routine that records its calls, leaves the next of a list of lengths
/// (or the source length) and, when asked, posts a warning for every row.
struct RecordingFunctor
{
    RecordingFunctor(std::vector<RoutineCall>* io_calls, std::vector<quarn_int32> in_lengths, bool in_post,
                     const quarn_signed_native* in_row)
        : m_calls(io_calls), m_lengths(std::move(in_lengths)), m_post(in_post), m_row(in_row)
    {
    }

    void operator()(const void* in_source, quarn_int32 in_sourceLength, void* io_target,
                    quarn_int32* io_targetLength, IConversionListener* in_listener)
    {
        // At most one element of the fixture's arrays is read or written.
        const quarn_int32 visible = std::clamp(in_sourceLength, 0, 8);
        // The call is recorded before anything is written, because the room in *io_targetLength is
        // overwritten further down.
        m_calls->push_back({ std::string(static_cast<const char*>(in_source), static_cast<size_t>(visible)),
                             in_sourceLength, io_target, *io_targetLength, *m_row });
        // A null target asks for lengths only, so the copy is skipped while the length is still
        // set.
        if (nullptr != io_target)
        {
            std::memcpy(io_target, in_source, static_cast<size_t>(visible));
        }
        *io_targetLength = m_lengths.empty() ? in_sourceLength : m_lengths[(m_calls->size() - 1) % m_lengths.size()];
        if (m_post)
        {
            in_listener->Post(ConversionResult::MAKE_FRACTIONAL_TRUNCATION(CONV_INFO_ABOVE));
        }
    }

    std::vector<RoutineCall>* m_calls;
    // Used in turn, one for each call, starting again at the end. The call has already been
    // recorded when a length is picked, hence the size minus 1 as index. NULL rows make no call
    // and use up no entry.
    std::vector<quarn_int32> m_lengths;
    bool m_post;
    // Points to the live counter instead of holding a number, so each call sees the row as it
    // stands at that moment.
    const quarn_signed_native* m_row;
};

using RecordingConverter = SqlToCBulkConverter<RecordingFunctor>;

/// A converter of a data source's own layout: its custom entry writes the
/// given words and reports how many.
class CustomLayoutConverter : public RecordingConverter
{
public:
    // The in_place tag makes the base class build its functor from the arguments that follow,
    // without any type descriptions.
    CustomLayoutConverter(std::vector<RoutineCall>* io_calls, const quarn_signed_native* in_row,
                          std::vector<SQLLEN> in_words)
        : RecordingConverter(std::in_place, io_calls, std::vector<quarn_int32>(), false, in_row),
          m_words(std::move(in_words))
    {
    }

    quarn_uint32 m_layoutSeen = 0;

protected:
    quarn_uint32 ConvertCustom(const BulkSourceBlock& in_source, void*, SQLLEN, quarn_size_t, SQLLEN* in_lengths,
                               quarn_size_t in_lengthStride, SqlToCBulkConversionListener*) override
    {
        m_layoutSeen = in_source.m_layout;
        for (size_t i = 0; i < m_words.size(); ++i)
        {
            // The stride is in bytes, so the position is computed on a char pointer. The words
            // written here are raw and are finished by the converter after the return.
            std::memcpy(reinterpret_cast<char*>(in_lengths) + i * in_lengthStride, &m_words[i], sizeof(SQLLEN));
        }
        // This count, not the block's row count, tells the converter how many words to finish.
        return static_cast<quarn_uint32>(m_words.size());
    }

private:
    std::vector<SQLLEN> m_words;
};

// Differs from the lengths that the tests expect and from the negative indicators, so a word that
// still holds it was certainly not written.
constexpr SQLLEN UNTOUCHED = 0x5A5A;

/// Three values with the lengths given, their two source blocks and
/// column-wise target arrays.
class SqlToCBulkConverterTest : public ::testing::Test
{
protected:
    void SetUp() override { SetValues({ "hello", "xy", "abc" }, { 5, 2, 3 }); }

    // Rebuilds sources and outputs together, so a second call in one test also clears the results
    // of the first run. There must be a length for every value, but it need not match the size of
    // the text: NULL marks and extreme lengths are passed this way.
    void SetValues(std::vector<std::string> in_values, std::vector<quarn_int32> in_lengths)
    {
        m_values = std::move(in_values);
        m_lengths = std::move(in_lengths);
        m_pairs.clear();
        // The storage gets its full size before the loop takes addresses into it. Resizing it
        // later would leave the pointers in m_pairs dangling.
        m_data.assign(m_values.size() * DATA_STRIDE, '\0');
        for (size_t i = 0; i < m_values.size(); ++i)
        {
            std::memcpy(&m_data[i * DATA_STRIDE], m_values[i].data(), m_values[i].size());
            m_pairs.push_back({ &m_data[i * DATA_STRIDE], m_lengths[i] });
        }
        const quarn_uint32 count = static_cast<quarn_uint32>(m_values.size());
        m_strided = { { BULK_LAYOUT_STRIDED, count }, m_data.data(), DATA_STRIDE, m_lengths.data(),
                      sizeof(quarn_int32) };
        m_pairBlock = { { BULK_LAYOUT_PAIRS, count }, m_pairs.data() };
        m_targets.assign(m_values.size() * ELEMENT_LENGTH, '#');
        m_words.assign(m_values.size(), UNTOUCHED);
    }

    // Binds the arrays column by column: the targets lie ELEMENT_LENGTH bytes apart and the words
    // directly one after another.
    quarn_uint32 Convert(ISqlToCBulkConverter& io_converter, const BulkSourceBlock& in_block, bool in_nullTarget = false)
    {
        return io_converter.Convert(in_block, in_nullTarget ? nullptr : m_targets.data(), ELEMENT_LENGTH,
                                    ELEMENT_LENGTH, m_words.data(), sizeof(SQLLEN), &m_listener);
    }

    std::string Target(size_t in_row) const { return m_targets.substr(in_row * ELEMENT_LENGTH, ELEMENT_LENGTH); }

    // Twice the element length of the targets, so a converter that used one stride for both sides
    // would read or write the wrong place.
    static constexpr quarn_size_t DATA_STRIDE = 16;
    static constexpr SQLLEN ELEMENT_LENGTH = 8;

    std::vector<std::string> m_values;
    std::vector<quarn_int32> m_lengths;
    std::string m_data;
    std::vector<BulkSourcePair> m_pairs;
    BulkStridedSourceBlock m_strided{};
    BulkPairsSourceBlock m_pairBlock{};
    std::string m_targets;
    std::vector<SQLLEN> m_words;

    std::vector<RoutineCall> m_calls;
    RecordingWarningListener m_receiver;
    quarn_signed_native m_row = 1;
    // The column is given as 0 and appears as 1 in the diagnostics. The listener reads the row
    // through the pointer whenever something is posted.
    SqlToCBulkConversionListener m_listener{ 0, &m_row, &m_receiver };
};

TEST_F(SqlToCBulkConverterTest, EmptyBlockConvertsNothing)
{
    RecordingConverter converter(std::in_place, &m_calls, std::vector<quarn_int32>(), false, &m_row);
    for (BulkSourceBlock* block : { static_cast<BulkSourceBlock*>(&m_strided), static_cast<BulkSourceBlock*>(&m_pairBlock) })
    {
        // Only the count is changed. The data pointers stay valid, so the missing output is due to
        // the count alone.
        block->m_rowCount = 0;
        EXPECT_EQ(0u, Convert(converter, *block));
    }
    EXPECT_TRUE(m_calls.empty());
    EXPECT_EQ(1, m_row);
    EXPECT_EQ(std::vector<SQLLEN>(3, UNTOUCHED), m_words);
    EXPECT_EQ(std::string(24, '#'), m_targets);
}

TEST_F(SqlToCBulkConverterTest, BothLayoutsConvertAlike)
{
    // The second row is NULL and the fourth an empty string of length 0. The two must stay apart:
    // only the empty one reaches the routine.
    SetValues({ "hello", "", "ab", "" }, { 5, BULK_NULL_LENGTH, 2, 0 });
    RecordingConverter converter(std::in_place, &m_calls, std::vector<quarn_int32>(), false, &m_row);
    ASSERT_EQ(4u, Convert(converter, m_strided));
    const std::vector<SQLLEN> words = m_words;
    const std::string targets = m_targets;
    // A NULL row reads -1 in the full SQLLEN, not 4294967295, and keeps its element.
    EXPECT_EQ((std::vector<SQLLEN>{ 5, SQL_NULL_DATA, 2, 0 }), words);
    EXPECT_EQ("hello###", Target(0));
    EXPECT_EQ(std::string(8, '#'), Target(1));
    EXPECT_EQ("ab######", Target(2));
    ASSERT_EQ(3u, m_calls.size());
    EXPECT_EQ("hello", m_calls[0].m_value);
    EXPECT_EQ(ELEMENT_LENGTH, m_calls[0].m_room);
    // The second call belongs to the third row, because the NULL row before it was skipped. Its
    // target still lies at 2 * 8 = 16 bytes, so positions follow the row and not the number of
    // calls.
    EXPECT_EQ(m_targets.data() + 2 * ELEMENT_LENGTH, m_calls[1].m_target);
    // Four rows take the counter from 1 to 5, so the NULL row is counted as well.
    EXPECT_EQ(5, m_row);

    // Fills the outputs with their patterns again; otherwise the comparison could succeed on what
    // the first run left behind.
    SetValues({ "hello", "", "ab", "" }, { 5, BULK_NULL_LENGTH, 2, 0 });
    m_row = 1;
    m_calls.clear();
    ASSERT_EQ(4u, Convert(converter, m_pairBlock));
    EXPECT_EQ(words, m_words);
    EXPECT_EQ(targets, m_targets);
    EXPECT_EQ(3u, m_calls.size());
}

TEST_F(SqlToCBulkConverterTest, AllNullRowsCallNoRoutine)
{
    SetValues({ "", "", "" }, { BULK_NULL_LENGTH, BULK_NULL_LENGTH, BULK_NULL_LENGTH });
    RecordingConverter converter(std::in_place, &m_calls, std::vector<quarn_int32>(), false, &m_row);
    EXPECT_EQ(3u, Convert(converter, m_pairBlock));
    EXPECT_TRUE(m_calls.empty());
    EXPECT_EQ(std::vector<SQLLEN>(3, SQL_NULL_DATA), m_words);
    EXPECT_EQ(std::string(24, '#'), m_targets);
    EXPECT_EQ(4, m_row);
}

TEST_F(SqlToCBulkConverterTest, NegativeLengthsReadAsNoTotal)
{
    // The lengths the routine leaves, in turn: every negative one becomes
    // SQL_NO_TOTAL, the too-large marker among them; 0 stays 0.
    SetValues({ "a", "b", "c", "d", "e", "f" }, { 1, 1, 1, 1, 0x7FFFFFFF, static_cast<quarn_int32>(0x80000001u) });
    RecordingConverter converter(std::in_place, &m_calls,
                                 std::vector<quarn_int32>{ -7, -1, SQL_TO_C_LENGTH_TOO_LARGE, 0, 3, -2 }, false,
                                 &m_row);
    EXPECT_EQ(6u, Convert(converter, m_strided, true));
    // A -1 from the routine becomes SQL_NO_TOTAL although SQL_NULL_DATA is also -1. Otherwise an
    // unknown length would read as NULL; only the mark in the source makes a row NULL.
    EXPECT_EQ((std::vector<SQLLEN>{ SQL_NO_TOTAL, SQL_NO_TOTAL, SQL_NO_TOTAL, 0, 3, SQL_NO_TOTAL }), m_words);
    // Lengths with the top bit set other than the NULL mark reach the routine.
    ASSERT_EQ(6u, m_calls.size());
    EXPECT_EQ(0x7FFFFFFF, m_calls[4].m_sourceLength);
    EXPECT_EQ(static_cast<quarn_int32>(0x80000001u), m_calls[5].m_sourceLength);
}

TEST_F(SqlToCBulkConverterTest, NullTargetStaysNull)
{
    RecordingConverter converter(std::in_place, &m_calls, std::vector<quarn_int32>(), false, &m_row);
    EXPECT_EQ(3u, Convert(converter, m_strided, true));
    ASSERT_EQ(3u, m_calls.size());
    for (const RoutineCall& call : m_calls)
    {
        // The null pointer must be passed on as it is. Adding the row stride to it would give the
        // second row the address 8, which a routine would take for a real target.
        EXPECT_EQ(nullptr, call.m_target);
    }
    EXPECT_EQ((std::vector<SQLLEN>{ 5, 2, 3 }), m_words);
}

TEST_F(SqlToCBulkConverterTest, RowsAreNumberedAcrossBlocks)
{
    SetValues({ "a", "b", "c", "d", "e" }, { 1, 1, 1, 1, 1 });
    RecordingConverter converter(std::in_place, &m_calls, std::vector<quarn_int32>(), true, &m_row);
    // The vectors hold five values, but the first block is cut to three rows; the other two follow
    // in a second block of the other layout.
    m_strided.m_rowCount = 3;
    EXPECT_EQ(3u, Convert(converter, m_strided));
    EXPECT_EQ(4, m_row);
    // The second block starts at the fourth row of the arrays.
    BulkPairsSourceBlock second{ { BULK_LAYOUT_PAIRS, 2 }, m_pairs.data() + 3 };
    // The caller moves the target and word pointers on for each block, while the row number
    // continues by itself in the shared counter.
    EXPECT_EQ(2u, converter.Convert(second, m_targets.data() + 3 * ELEMENT_LENGTH, ELEMENT_LENGTH, ELEMENT_LENGTH,
                                    m_words.data() + 3, sizeof(SQLLEN), &m_listener));
    EXPECT_EQ(6, m_row);
    ASSERT_EQ(5u, m_calls.size());
    ASSERT_EQ(5u, m_receiver.m_posted.size());
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(static_cast<quarn_signed_native>(i + 1), m_calls[i].m_row);
        // The number the routine saw and the one in the diagnostic agree, so the counter is moved
        // on only after a row's routine has returned.
        EXPECT_EQ(static_cast<quarn_signed_native>(i + 1), m_receiver.m_posted[i].m_rowNumber);
        EXPECT_EQ(1, m_receiver.m_posted[i].m_columnNumber);
    }
    EXPECT_EQ((std::set<quarn_signed_native>{ 1, 2, 3, 4, 5 }), m_listener.GetWarningRows());
    EXPECT_EQ("e#######", Target(4));
}

TEST_F(SqlToCBulkConverterTest, AThrowLeavesTheFailingRowNamed)
{
    // A routine that fails on the value "xy" (a failure of the system, not
    // of the data): the rows before keep their results, the failing row's
    // word its preset, and the row number names it.
    struct FailingFunctor
    {
        void operator()(const void* in_source, quarn_int32 in_sourceLength, void*, quarn_int32* io_targetLength,
                        IConversionListener*) const
        {
            if (std::string(static_cast<const char*>(in_source), static_cast<size_t>(in_sourceLength)) == "xy")
            {
                throw std::bad_alloc();
            }
            *io_targetLength = in_sourceLength;
        }
    };
    SqlToCBulkConverter<FailingFunctor> converter(std::in_place);
    // Starting at 11 shows that the counter is used as the caller left it and is not set back to 1
    // for a block.
    m_row = 11;
    EXPECT_THROW(Convert(converter, m_strided), std::bad_alloc);
    // The first row moved the counter from 11 to 12. The second threw before it could move again,
    // so the caller can name the failed row from it.
    EXPECT_EQ(12, m_row);
    // The word of the failed row holds the room, 8, which was placed there before the routine ran.
    // The third row was never reached.
    EXPECT_EQ((std::vector<SQLLEN>{ 5, ELEMENT_LENGTH, UNTOUCHED }), m_words);
}

TEST_F(SqlToCBulkConverterTest, RowWiseArraysUseTheRowStride)
{
    // Rows of { SQLLEN length; quarn_int32 value; } as an application binds them.
    struct Row
    {
        SQLLEN m_length;
        quarn_int32 m_value;
    };
    const quarn_int32 values[] = { -5, 0, 2147483647 };
    const quarn_int32 lengths[] = { 4, BULK_NULL_LENGTH, 4 };
    // The source is packed, with 4 bytes from value to value, although the target rows are wider.
    // Source and target strides are independent.
    BulkStridedSourceBlock block{ { BULK_LAYOUT_STRIDED, 3 }, values, sizeof(quarn_int32), lengths,
                                  sizeof(quarn_int32) };
    AutoPtr<SqlTypeMetadata> integer(
        SqlTypeMetadataFactory(ENC_UTF8, ENC_UTF16_LE).CreateNewSqlTypeMetadata(SQL_INTEGER));
    SqlCTypeMetadataFactory cFactory;
    AutoPtr<SqlCTypeMetadata> slong(cFactory.CreateNewSqlCTypeMetadata(SQL_C_SLONG));
    SqlToCBulkConverter<SqlToCFunctor<TDW_SQL_SINTEGER, TDW_C_SLONG>> converter(*integer, *slong, nullptr);
    // Tells the caller that the words already hold SQL_NULL_DATA and SQL_NO_TOTAL where needed and
    // must not be translated again.
    EXPECT_TRUE(converter.WritesFinalIndicators());
    Row rows[3] = { { UNTOUCHED, 7 }, { UNTOUCHED, 7 }, { UNTOUCHED, 7 } };
    // Value and length share a row, so both strides are sizeof(Row) while the element length stays
    // that of the integer. With a SQLLEN of 8 bytes a row is 16 bytes with its padding.
    EXPECT_EQ(3u, converter.Convert(block, &rows[0].m_value, sizeof(quarn_int32), sizeof(Row), &rows[0].m_length,
                                    sizeof(Row), &m_listener));
    EXPECT_EQ(4, rows[0].m_length);
    EXPECT_EQ(-5, rows[0].m_value);
    EXPECT_EQ(SQL_NULL_DATA, rows[1].m_length);
    // The 7 from the setup survives: for a NULL row only the indicator is written, not the 0 in
    // the source.
    EXPECT_EQ(7, rows[1].m_value);
    EXPECT_EQ(2147483647, rows[2].m_value);
}

TEST_F(SqlToCBulkConverterTest, RoutinesCutToTheRoomOfTheCall)
{
    // The copy was made for 10 bytes; a block bound with 4 bytes a row is cut
    // to that room, posts the truncation under its row and reports the full
    // length.
    SetValues({ "abcdefgh", "ab" }, { 8, 2 });
    AutoPtr<SqlTypeMetadata> varchar(
        SqlTypeMetadataFactory(ENC_UTF8, ENC_UTF16_LE).CreateNewSqlTypeMetadata(SQL_VARCHAR));
    SqlCTypeMetadataFactory cFactory;
    AutoPtr<SqlCTypeMetadata> text(cFactory.CreateNewSqlCTypeMetadata(SQL_C_CHAR));
    text->SetOctetLength(10);
    SqlToCBulkConverter<CharToCharIdentEncCvtFunctor<1>> converter(*varchar, *text, nullptr);
    m_row = 7;
    // The room comes from the element length of this call, 4, and not from the octet length of 10
    // in the description.
    EXPECT_EQ(2u, converter.Convert(m_pairBlock, m_targets.data(), 4, 4, m_words.data(), sizeof(SQLLEN), &m_listener));
    // Four bytes hold \"abc\" and its terminator. The second row needs three bytes, so its fourth
    // keeps the '#'. The explicit size of 8 is needed because the expected text contains zero
    // bytes.
    EXPECT_EQ(std::string("abc\0ab\0#", 8), m_targets.substr(0, 8));
    // The first word is 8, the length of the uncut value, from which an application can see how
    // much room it would need.
    EXPECT_EQ((std::vector<SQLLEN>{ 8, 2 }), m_words);
    EXPECT_EQ((std::set<quarn_signed_native>{ 7 }), m_listener.GetWarningRows());
    EXPECT_EQ(9, m_row);
}

TEST_F(SqlToCBulkConverterTest, InvalidLayoutsAreRefused)
{
    RecordingConverter converter(std::in_place, &m_calls, std::vector<quarn_int32>(), false, &m_row);
    // These values are neither of the two standard layouts, and the last lies just below 0x8000,
    // where the custom range begins.
    for (const quarn_uint32 layout : { 0u, 3u, 0x7FFFu })
    {
        m_strided.m_layout = layout;
        const TDWTestSupport::CaughtError caught = TDWTestSupport::CatchError([&] { Convert(converter, m_strided); });
        EXPECT_TRUE(caught.m_thrown) << layout;
        EXPECT_EQ(u"InvalidArgument", caught.m_key);
        ASSERT_EQ(2u, caught.m_parameters.size());
        EXPECT_NE(std::u16string::npos, caught.m_parameters[0].find(u"SqlToCBulkConverter.h"));
        // The helper above yields the message key and its parameters; the second call checks the
        // exception type, which the key alone does not prove.
        EXPECT_THROW(Convert(converter, m_strided), InvalidArgumentException);
    }
    EXPECT_TRUE(m_calls.empty());
    EXPECT_EQ(1, m_row);
    // The layout is checked before the first row, so a refused block leaves words, targets and the
    // row counter as they were.
    EXPECT_EQ(std::vector<SQLLEN>(3, UNTOUCHED), m_words);
    EXPECT_EQ(std::string(24, '#'), m_targets);
}

TEST_F(SqlToCBulkConverterTest, CustomLayoutsGoToTheCustomEntry)
{
    // The mark is widened to SQLLEN first, so the neighbours computed from it below are SQLLEN
    // values too.
    const SQLLEN nullMark = BULK_NULL_LENGTH;
    // In: the words the custom entry writes; out: what the application sees.
    const std::vector<SQLLEN> written = { nullMark, -1, nullMark + 6, nullMark + 5, nullMark + 1, 7, 0, nullMark - 1 };
    // Only the exact mark becomes SQL_NULL_DATA. The values 1 and 5 above it pass unchanged, while
    // -1, the value 6 above and the one just below become SQL_NO_TOTAL. Lengths of 0 and more
    // stay.
    const std::vector<SQLLEN> finished = { SQL_NULL_DATA, SQL_NO_TOTAL, SQL_NO_TOTAL, nullMark + 5,
                                           nullMark + 1,  7,            0,            SQL_NO_TOTAL };
    for (const quarn_uint32 layout : { 0x8000u, 0xFFFFFFFFu })
    {
        CustomLayoutConverter converter(&m_calls, &m_row, written);
        std::vector<SQLLEN> words(written.size() + 1, UNTOUCHED);
        // The row count is 0, yet eight words are finished, because the custom entry's return
        // value decides how many there are.
        const BulkSourceBlock block{ layout, 0 };
        EXPECT_EQ(written.size(), converter.Convert(block, nullptr, ELEMENT_LENGTH, ELEMENT_LENGTH, words.data(),
                                                    sizeof(SQLLEN), &m_listener));
        EXPECT_EQ(layout, converter.m_layoutSeen);
        words.pop_back();
        EXPECT_EQ(finished, words);
        // The converter does not move the row counter for a custom block; numbering the rows is
        // left to the custom entry.
        EXPECT_EQ(1, m_row);
    }

    // A count of 0 touches no word.
    CustomLayoutConverter none(&m_calls, &m_row, {});
    // The reverse case: the block claims three rows, but the entry reports none, so the words must
    // stay untouched.
    const BulkSourceBlock block{ BULK_LAYOUT_CUSTOM_MIN, 3 };
    EXPECT_EQ(0u, Convert(none, block));
    EXPECT_EQ(std::vector<SQLLEN>(3, UNTOUCHED), m_words);
    EXPECT_TRUE(m_calls.empty());
}

TEST_F(SqlToCBulkConverterTest, DefaultCustomEntryRefusesTheBlock)
{
    RecordingConverter converter(std::in_place, &m_calls, std::vector<quarn_int32>(), false, &m_row);
    for (const quarn_uint32 layout : { 0x8000u, 0xFFFFFFFFu })
    {
        const BulkSourceBlock block{ layout, 3 };
        const TDWTestSupport::CaughtError caught = TDWTestSupport::CatchError([&] { Convert(converter, block); });
        EXPECT_TRUE(caught.m_thrown);
        EXPECT_EQ(u"InvalidOperation", caught.m_key);
        ASSERT_EQ(3u, caught.m_parameters.size());
        // The first parameter names the refused method and the second the source file. The third
        // is only required to be filled, so its wording may change freely.
        EXPECT_EQ(u"SqlToCBulkConverter::ConvertCustom", caught.m_parameters[0]);
        EXPECT_NE(std::u16string::npos, caught.m_parameters[1].find(u"SqlToCBulkConverter.h"));
        EXPECT_FALSE(caught.m_parameters[2].empty());
        EXPECT_THROW(Convert(converter, block), InvalidOperationException);
    }
    EXPECT_EQ(std::vector<SQLLEN>(3, UNTOUCHED), m_words);
    EXPECT_EQ(1, m_row);
    // The converter stays usable for a standard block.
    EXPECT_EQ(3u, Convert(converter, m_strided));
}

TEST(SqlToCBulkConverterInterfaceTest, RawLengthsByDefault)
{
    struct RawConverter : ISqlToCBulkConverter
    {
        quarn_uint32 Convert(const BulkSourceBlock&, void*, SQLLEN, quarn_size_t, SQLLEN*, quarn_size_t,
                             SqlToCBulkConversionListener*) override
        {
            return 0;
        }
    };
    // A converter that does not override the query reports raw lengths, so its caller has to
    // translate the words itself. SqlToCBulkConverter answers true.
    EXPECT_FALSE(RawConverter().WritesFinalIndicators());
}

TEST(SqlToCBulkConversionListenerTest, FilesRowsByOutcome)
{
    RecordingWarningListener receiver;
    quarn_signed_native row = 3;
    SqlToCBulkConversionListener listener(0, &row, &receiver);
    listener.Post(ConversionResult::MAKE_STRING_RIGHT_TRUNCATION());
    // The caller moves the row on, not the listener. The next diagnostic is filed under 4 because
    // the listener reads the variable at the time of the post.
    row = 4;
    listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(0));
    EXPECT_EQ(std::set<quarn_signed_native>{ 3 }, listener.GetWarningRows());
    // A value out of range is an error and a cut string only a warning, so each row ends up in one
    // set and not in both.
    EXPECT_EQ(std::set<quarn_signed_native>{ 4 }, listener.GetErrorRows());
    // Filing a row does not hold its diagnostic back: both reach the receiver, the warning as well
    // as the error.
    ASSERT_EQ(2u, receiver.m_posted.size());
    EXPECT_EQ(1, receiver.m_posted[1].m_columnNumber);
    EXPECT_EQ(4, receiver.m_posted[1].m_rowNumber);
    listener.Clear();
    EXPECT_TRUE(listener.GetErrorRows().empty());
}

} // namespace QuarnSqlToCBulkConverterTest
