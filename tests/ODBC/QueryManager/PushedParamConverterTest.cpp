// SQLPutData pieces converted and pushed to the data store.

#include "ParamConversionFixture.h"

#include <functional>

#include "ODBC/QueryManager/PushedParamConverter.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"

using namespace ParamConversionTest;
using Quarn::ODBC::IPushTarget;
using Quarn::ODBC::PushedParamConverter;

namespace PushedParamConverterTests
{
    /// What reached the data store: one entry per push.
    struct Pushes : IPushTarget
    {
        // One recorded push. A default and a null both leave m_bytes empty, so the two marks are
        // needed to tell them from an empty value.
        struct Entry
        {
            quarn_uint32 m_set;
            quarn_uint16 m_parameter;
            bool m_isDefault;
            bool m_isNull;
            std::string m_bytes;
        };
        void Push(quarn_uint32 in_set, quarn_uint16 in_parameter, SqlData* in_value) override
        {
            // A null pointer stands for a default and must be tested before the value is looked
            // at. The bytes are copied out during the call, so an entry does not depend on the
            // value afterwards.
            const bool isDefault = (nullptr == in_value);
            const bool isNull = !isDefault && in_value->IsNull();
            m_pushes.push_back({in_set, in_parameter, isDefault, isNull,
                                (isDefault || isNull) ? std::string() : Fixture::Bytes(*in_value)});
        }
        // Joins the bytes in push order, which lets a test compare the content without fixing
        // where the chunks end. Nulls and defaults add nothing.
        std::string Joined() const
        {
            std::string all;
            for (const auto& push : m_pushes)
            {
                all += push.m_bytes;
            }
            return all;
        }
        std::vector<Entry> m_pushes;
    };

    class PushedParamConverterTest : public Fixture
    {
    protected:
        // Each call replaces the converter before it, so a reference from an earlier call is no
        // longer valid, and no held-back bytes carry over. A limit of 0 leaves the converter its
        // own limit.
        PushedParamConverter& Converter(quarn_uint32 in_chunkLimit = 0)
        {
            m_converter = Quarn::Support::MakeAutoPtr<PushedParamConverter>(&m_listener, &m_factory, &m_cFactory, nullptr,
                                                                 in_chunkLimit);
            return *m_converter;
        }
        SqlCTypeMetadata* CMeta(quarn_int16 in_cType, EncodingType in_encoding = ENC_UTF8)
        {
            return CValue(in_cType, in_encoding).GetMetadata();
        }
        /// The state of the error the call raised, with the set and parameter it names.
        static DiagState Failure(const std::function<void()>& in_call, quarn_signed_native in_set = 1,
                                 quarn_int32 in_parameter = 1)
        {
            try
            {
                in_call();
            }
            catch (const ErrorException& e)
            {
                // The position is checked here, where an error has been caught. The non-fatal form
                // of the check is needed because the function returns a value.
                EXPECT_EQ(in_set, e.GetRowNumber());
                EXPECT_EQ(in_parameter, e.GetColumnNumber());
                return e.GetDiagState();
            }
            // Stands for a call that went through, and is used in this sense by the tables of
            // expected failures.
            return DIAG_INVALID;
        }

        Quarn::Support::AutoPtr<PushedParamConverter> m_converter;
        // For tests that follow one converter from start to end; tests with several cases use a
        // local recorder for each, so that counts and bytes do not mix.
        Pushes m_pushes;
    };
}
using namespace PushedParamConverterTests;

TEST_F(PushedParamConverterTest, ALongValueGoesOutInChunksOfTheLimit)
{
    PushedParamConverter& converter = Converter();
    // A column size of 0 sets no bound here, so the 200000 characters below are not refused as too
    // long.
    AutoPtr<SqlData> target = Value(SQL_VARCHAR, 0, ENC_UTF8);
    converter.OnNewPushedParam(1, 1, CMeta(SQL_C_CHAR), *target, false);
    const std::string value(200000, 'q');
    converter.PutData(value.data(), static_cast<SQLLEN>(value.size()), m_pushes);
    // 200000 is 3 times 65532 plus 3404. The short last chunk also goes out within PutData,
    // without a call to finish the parameter.
    ASSERT_EQ(4u, m_pushes.m_pushes.size());
    EXPECT_EQ(65532u, m_pushes.m_pushes[0].m_bytes.size());
    EXPECT_EQ(65532u, m_pushes.m_pushes[2].m_bytes.size());
    EXPECT_EQ(3404u, m_pushes.m_pushes[3].m_bytes.size());
    EXPECT_EQ(value, m_pushes.Joined());
    EXPECT_TRUE(converter.HasReceivedData());
}

TEST_F(PushedParamConverterTest, TheChunkThatPassesTheColumnSizeIsRefusedBeforeItGoesOut)
{
    PushedParamConverter& converter = Converter();
    AutoPtr<SqlData> target = Value(SQL_VARCHAR, 25, ENC_UTF8);
    converter.OnNewPushedParam(2, 3, CMeta(SQL_C_CHAR), *target, false);
    converter.PutData("0123456789", 10, m_pushes);
    converter.PutData("0123456789", 10, m_pushes);
    // The running total decides: 10 and 20 fit into 25, 30 does not. The third piece is refused
    // whole, without its first 5 characters being sent, while the 20 already pushed stay with the
    // data store.
    EXPECT_EQ(DIAG_STR_RIGHT_TRUNC_ERR, Failure([&] { converter.PutData("0123456789", 10, m_pushes); }, 2, 3));
    EXPECT_EQ(2u, m_pushes.m_pushes.size());
    EXPECT_EQ(20u, m_pushes.Joined().size());
}

TEST_F(PushedParamConverterTest, ACharacterSplitAcrossPiecesArrivesWhole)
{
    // "a€b" in UTF-8 (the euro sign is E2 82 AC), cut inside the euro sign
    // at each place, into a UTF-16 column.
    const std::string utf8 = "a\xE2\x82\xAC" "b";
    // The length is given because the text contains zero bytes, at which a plain literal would
    // end. The literals are split before the b, which would otherwise be read as another
    // hexadecimal digit of the escape. The euro sign is 20AC, so AC comes first in little-endian
    // order.
    const std::string utf16("a\0\xAC\x20" "b\0", 6);
    // The five bytes allow cuts 1 to 4. Cuts 2 and 3 fall inside the euro sign, 1 and 4 on its
    // borders.
    for (size_t cut = 1; cut < utf8.size(); ++cut)
    {
        Pushes pushes;
        PushedParamConverter& converter = Converter();
        AutoPtr<SqlData> target = Value(SQL_WVARCHAR, 0, ENC_UTF16_LE);
        converter.OnNewPushedParam(1, 1, CMeta(SQL_C_CHAR), *target, false);
        // With cut 2 this piece ends in E2, which is no character by itself. The converter has to
        // hold it until the next piece brings 82 AC.
        converter.PutData(utf8.data(), static_cast<SQLLEN>(cut), pushes);
        converter.PutData(utf8.data() + cut, static_cast<SQLLEN>(utf8.size() - cut), pushes);
        converter.FinishCurrentParameter(pushes);
        EXPECT_EQ(utf16, pushes.Joined()) << "cut after " << cut;
    }
    // One byte at a time.
    Pushes pushes;
    PushedParamConverter& converter = Converter();
    AutoPtr<SqlData> target = Value(SQL_WVARCHAR, 0, ENC_UTF16_LE);
    converter.OnNewPushedParam(1, 1, CMeta(SQL_C_CHAR), *target, false);
    for (char c : utf8)
    {
        // The pointer is to a loop variable that changes with each round, so bytes held back for a
        // later piece have to be copied by the converter.
        converter.PutData(&c, 1, pushes);
    }
    // Nothing incomplete is left after the final b, so the whole text has arrived even without
    // FinishCurrentParameter.
    EXPECT_EQ(utf16, pushes.Joined());
}

TEST_F(PushedParamConverterTest, UTF16PiecesCutInsideASurrogatePair)
{
    // U+1F600 is D83D DE00 in UTF-16; into a UTF-8 column it is F0 9F 98 80.
    const std::string utf16("x\0\x3D\xD8\x00\xDE", 6);
    // Cuts 1, 3 and 5 split a two-byte unit, 4 separates the two surrogates, and 2 falls cleanly
    // between the x and the pair.
    for (size_t cut : {1, 2, 3, 4, 5})
    {
        Pushes pushes;
        PushedParamConverter& converter = Converter();
        AutoPtr<SqlData> target = Value(SQL_VARCHAR, 0, ENC_UTF8);
        converter.OnNewPushedParam(1, 1, CMeta(SQL_C_WCHAR, ENC_UTF16_LE), *target, false);
        converter.PutData(utf16.data(), static_cast<SQLLEN>(cut), pushes);
        converter.PutData(utf16.data() + cut, static_cast<SQLLEN>(utf16.size() - cut), pushes);
        EXPECT_EQ("x\xF0\x9F\x98\x80", pushes.Joined()) << "cut after " << cut;
    }
}

TEST_F(PushedParamConverterTest, PieceSequencesAndTheirRefusals)
{
    // One PutData call and the state it should fail with; DIAG_INVALID means that it should
    // succeed.
    struct Step
    {
        const char* m_data;
        SQLLEN m_length;
        DiagState m_failure;
    };
    struct Case
    {
        const char* m_name;
        quarn_int16 m_cType;
        quarn_int16 m_sqlType;
        std::vector<Step> m_steps;
        size_t m_pushCount;
    };
    // A null or a default is a complete value, so nothing may follow it, nor may either follow
    // data. A null pointer with length 0 is a null as the first piece, but is refused after data.
    // Pieces can be joined when both sides are character or binary; otherwise the first piece is
    // converted and pushed at once, so "12" is already gone when "3" arrives.
    const Case cases[] = {
        {"null, then data", SQL_C_CHAR, SQL_VARCHAR,
         {{nullptr, SQL_NULL_DATA, DIAG_INVALID}, {"x", 1, DIAG_NULL_CONCAT}}, 1},
        {"default, then null", SQL_C_CHAR, SQL_VARCHAR,
         {{nullptr, SQL_DEFAULT_PARAM, DIAG_INVALID}, {nullptr, SQL_NULL_DATA, DIAG_NULL_CONCAT}}, 1},
        {"data, then null", SQL_C_CHAR, SQL_VARCHAR,
         {{"x", 1, DIAG_INVALID}, {nullptr, SQL_NULL_DATA, DIAG_NULL_CONCAT}}, 1},
        {"data, then a null pointer", SQL_C_BINARY, SQL_VARBINARY,
         {{"x", 1, DIAG_INVALID}, {nullptr, 0, DIAG_NULL_CONCAT}}, 1},
        {"a null pointer with a length", SQL_C_CHAR, SQL_VARCHAR, {{nullptr, 3, DIAG_INVALID_NULL_PTR}}, 0},
        {"a null pointer, length 0: null", SQL_C_CHAR, SQL_VARCHAR, {{nullptr, 0, DIAG_INVALID}}, 1},
        {"length -7", SQL_C_CHAR, SQL_VARCHAR, {{"x", -7, DIAG_INVALID_STR_OR_BUFFER_LENGTH}}, 0},
        {"an integer in two pieces", SQL_C_SLONG, SQL_INTEGER,
         {{"\1\0\0\0", 4, DIAG_INVALID}, {"\1\0\0\0", 4, DIAG_NON_CHAR_NON_BINARY_SENT_IN_PIECES}}, 1},
        {"text into an integer in two pieces", SQL_C_CHAR, SQL_INTEGER,
         {{"12", 2, DIAG_INVALID}, {"3", 1, DIAG_NON_CHAR_NON_BINARY_SENT_IN_PIECES}}, 1},
        {"an integer into text in two pieces", SQL_C_SLONG, SQL_VARCHAR,
         {{"\7\0\0\0", 4, DIAG_INVALID}, {"\7\0\0\0", 4, DIAG_NON_CHAR_NON_BINARY_SENT_IN_PIECES}}, 1},
    };
    for (const Case& c : cases)
    {
        Pushes pushes;
        // A new converter for each case, since a refused sequence would leave its state behind for
        // the next one.
        PushedParamConverter& converter = Converter();
        AutoPtr<SqlData> target = Value(c.m_sqlType, 0, ENC_UTF8);
        converter.OnNewPushedParam(1, 1, CMeta(c.m_cType), *target, false);
        for (const Step& step : c.m_steps)
        {
            EXPECT_EQ(step.m_failure, Failure([&] { converter.PutData(step.m_data, step.m_length, pushes); }))
                << c.m_name;
        }
        // The count is taken after all steps, so it also shows that a refused piece pushed
        // nothing.
        EXPECT_EQ(c.m_pushCount, pushes.m_pushes.size()) << c.m_name;
    }
}

TEST_F(PushedParamConverterTest, WhatEachKindPushes)
{
    // A default is pushed as nothing but the mark.
    {
        Pushes pushes;
        PushedParamConverter& converter = Converter();
        AutoPtr<SqlData> target = Value(SQL_VARCHAR, 0, ENC_UTF8);
        converter.OnNewPushedParam(4, 2, CMeta(SQL_C_CHAR), *target, false);
        converter.PutData(nullptr, SQL_DEFAULT_PARAM, pushes);
        ASSERT_EQ(1u, pushes.m_pushes.size());
        EXPECT_TRUE(pushes.m_pushes[0].m_isDefault);
        EXPECT_EQ(4u, pushes.m_pushes[0].m_set);
        EXPECT_EQ(2u, pushes.m_pushes[0].m_parameter);
    }
    // Text into an integer: converted whole.
    {
        Pushes pushes;
        PushedParamConverter& converter = Converter();
        AutoPtr<SqlData> target = Value(SQL_INTEGER);
        converter.OnNewPushedParam(1, 1, CMeta(SQL_C_CHAR), *target, false);
        // SQL_NTS makes the converter measure the text up to its terminating zero, here 4
        // characters.
        converter.PutData("1234", SQL_NTS, pushes);
        ASSERT_EQ(1u, pushes.m_pushes.size());
        // What was pushed is the integer in its memory form, not its digits, so the recorded bytes
        // are read back as a number.
        EXPECT_EQ(1234, *static_cast<const quarn_int32*>(static_cast<const void*>(pushes.m_pushes[0].m_bytes.data())));
    }
    // Hexadecimal text into binary, a digit pair cut between pieces.
    {
        Pushes pushes;
        // The small limit makes the five resulting bytes too many for a single chunk.
        PushedParamConverter& converter = Converter(4);
        AutoPtr<SqlData> target = Value(SQL_VARBINARY, 0);
        converter.OnNewPushedParam(1, 1, CMeta(SQL_C_CHAR), *target, false);
        // Seven digits give 41 42 43 and a lone 4, which is held back. The next piece supplies its
        // partner, so 44 and then 45 complete "ABCDE".
        converter.PutData("4142434", 7, pushes);
        converter.PutData("445", 3, pushes);
        EXPECT_EQ("ABCDE", pushes.Joined());
    }
    // Binary data measured up to its first zero byte.
    {
        Pushes pushes;
        PushedParamConverter& converter = Converter();
        AutoPtr<SqlData> target = Value(SQL_VARBINARY, 0);
        converter.OnNewPushedParam(1, 1, CMeta(SQL_C_BINARY), *target, false);
        converter.PutData("ab\0cd", SQL_NTS, pushes);
        EXPECT_EQ("ab", pushes.Joined());
    }
    // An integer into text longer than the column: refused, nothing pushed.
    {
        Pushes pushes;
        PushedParamConverter& converter = Converter();
        // 123456 needs six characters and the column takes three. The number is converted whole
        // before anything is sent, so unlike a long text it leaves no earlier chunk behind.
        AutoPtr<SqlData> target = Value(SQL_VARCHAR, 3, ENC_UTF8);
        converter.OnNewPushedParam(1, 1, CMeta(SQL_C_SLONG), *target, false);
        const quarn_int32 value = 123456;
        EXPECT_EQ(DIAG_STR_RIGHT_TRUNC_ERR, Failure([&] { converter.PutData(&value, 4, pushes); }));
        EXPECT_TRUE(pushes.m_pushes.empty());
    }
}

TEST_F(PushedParamConverterTest, SetsOfOneParameterAndSkippedRows)
{
    PushedParamConverter& converter = Converter();
    AutoPtr<SqlData> target = Value(SQL_VARCHAR, 0, ENC_UTF8);
    SqlCTypeMetadata* cMeta = CMeta(SQL_C_CHAR);
    // The same target serves all three sets, so the null of set 1 must not show up in the value of
    // set 2.
    converter.OnNewPushedParam(1, 1, cMeta, *target, false);
    converter.PutData(nullptr, SQL_NULL_DATA, m_pushes);
    // The next set starts ready again.
    converter.OnNewPushedParam(2, 1, cMeta, *target, false);
    // Making the next set current clears what was received. Without that, "abc" would be refused
    // as data following a null.
    EXPECT_FALSE(converter.HasReceivedData());
    converter.PutData("abc", 3, m_pushes);
    // A skipped row converts and checks, and pushes nothing.
    converter.OnNewPushedParam(3, 1, cMeta, *target, true);
    converter.PutData("zzz", 3, m_pushes);
    // The skipped row still counts as having received its data, although the number of pushes
    // stays at 2.
    EXPECT_TRUE(converter.HasReceivedData());
    ASSERT_EQ(2u, m_pushes.m_pushes.size());
    EXPECT_TRUE(m_pushes.m_pushes[0].m_isNull);
    EXPECT_EQ("abc", m_pushes.m_pushes[1].m_bytes);
    EXPECT_EQ(2u, m_pushes.m_pushes[1].m_set);
}

TEST_F(PushedParamConverterTest, APairWithoutAConverterIsRefusedWhenTheParameterBecomesCurrent)
{
    PushedParamConverter& converter = Converter();
    AutoPtr<SqlData> target = Value(SQL_INTEGER);
    // The refusal comes before any data is put, and the error already names the set and parameter
    // passed in, 5 and 2.
    EXPECT_EQ(DIAG_RESTRICTED_DATA_TYPE_ATTR_VIOLATION,
              Failure([&] { converter.OnNewPushedParam(5, 2, CMeta(SQL_C_INTERVAL_DAY_TO_HOUR), *target, false); }, 5, 2));
}
