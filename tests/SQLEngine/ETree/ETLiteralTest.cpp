// Literal nodes: the factory's choice of class by type, strict parsing and
// its errors, repeated delivery, binary and character literals in pieces.
#include "ETValueTestSupport.h"

#include <typeindex>

#include "SQLEngine/ETree/Value/ETLiteral.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

namespace QuarnETreeTest
{
namespace
{
    using Support::AutoPtr;

    // The key identifies the failure without depending on the wording of its text, so expected
    // errors below are plain string comparisons.
    std::string KeyOf(const Support::ErrorException& in_error)
    {
        return in_error.GetMessageKeyOrText().GetAsAnsiString(Support::ENC_UTF8);
    }

    // Make builds a literal from a type and its text, and ErrorOf runs the same path for its
    // failure. Value and Pieces read a literal back through an ETDataRequest: Value for fixed-size
    // results in one call, Pieces for variable-length ones in a loop over growing offsets.
    class ETLiteralTest : public TypeFactoryFixture
    {
    protected:
        // A null in_text becomes a default-constructed quarn_wstring, which stands for the NULL
        // literal; u"" is a real, empty value. The two must stay distinct, as the character test
        // checks both.
        AutoPtr<ETLiteral> Make(quarn_int16 in_type, const char16_t* in_text, bool in_unsigned = false)
        {
            AutoPtr<Support::SqlTypeMetadata> type = Type(in_type, in_unsigned);
            return ETLiteralFactory::MakeNewLiteral(in_text ? quarn_wstring(in_text) : quarn_wstring(), type.Get());
        }

        /// The message key the literal's construction fails with, or "" when it does not.
        std::string ErrorOf(quarn_int16 in_type, const char16_t* in_text, bool in_unsigned = false)
        {
            // Only ErrorException is turned into a key; another exception type leaves this helper
            // and fails the test. A factory that returns a null literal also yields "", since the
            // result is not looked at.
            try
            {
                Make(in_type, in_text, in_unsigned);
            }
            catch (const Support::ErrorException& e)
            {
                return KeyOf(e);
            }
            return std::string();
        }

        /// The value delivered into a request of the literal's own type.
        template <typename T>
        T Value(ETLiteral& in_literal, quarn_int16 in_type, bool in_unsigned = false)
        {
            // T must match the layout that in_type delivers, because the result is copied out as
            // raw bytes.
            AutoPtr<Support::SqlTypeMetadata> type = Type(in_type, in_unsigned);
            ETDataRequest request(type.Get(), true);
            // Starting from NULL makes the IsNull check below meaningful: the flag can only be
            // clear if RetrieveData cleared it.
            request.GetSqlData()->SetNull(true);
            // A false return means no more data remains, so a fixed-size value has to arrive whole
            // in one call.
            EXPECT_FALSE(in_literal.RetrieveData(request));
            EXPECT_FALSE(request.GetSqlData()->IsNull());
            T value;
            // Copying sizeof(T) bytes avoids reading the buffer through a T pointer, whose
            // alignment and type are not assured.
            std::memcpy(static_cast<void*>(&value), request.GetSqlData()->GetBuffer(), sizeof(T));
            return value;
        }

        /// Every piece of a variable-length value, fetched maxSize bytes at a time.
        std::string Pieces(ETLiteral& in_literal, quarn_int16 in_type, quarn_int64 in_maxSize, bool* out_isNull = nullptr)
        {
            AutoPtr<Support::SqlTypeMetadata> type = Type(in_type);
            ETDataRequest request(type.Get(), true);
            // Callers pass -1 to get the value without a size limit.
            request.SetMaxSize(in_maxSize);
            std::string all;
            // The bound turns a literal that keeps reporting more data into a test failure instead
            // of an endless loop.
            for (int guard = 0; guard < 100; ++guard)
            {
                // The opposite start to the one in Value: a NULL seen after the call was set by
                // the literal itself.
                request.GetSqlData()->SetNull(false);
                const bool more = in_literal.RetrieveData(request);
                Support::SqlData* data = request.GetSqlData();
                if (out_isNull)
                {
                    *out_isNull = data->IsNull();
                }
                // A NULL ends the loop with whatever was gathered, "" for a NULL literal;
                // out_isNull is what tells that from an empty value.
                if (data->IsNull())
                {
                    return all;
                }
                all.append(static_cast<const char*>(data->GetBuffer()), data->GetLength());
                if (!more)
                {
                    return all;
                }
                // The offset moves by the bytes actually delivered, not by in_maxSize. Five bytes
                // fetched two at a time are read at offsets 0, 2 and 4, the last piece holding one
                // byte.
                request.SetOffset(request.GetOffset() + data->GetLength());
            }
            ADD_FAILURE() << "no end of the value";
            return all;
        }
    };

    TEST_F(ETLiteralTest, TheTypePicksTheClassAndTheParser)
    {
        struct Case
        {
            quarn_int16 m_type;
            bool m_unsigned;
            const char16_t* m_text;
            // std::type_index wraps the type_info that typeid returns, so it can be stored in the
            // table and compared by value.
            std::type_index m_class;
        };
        // Several texts sit where only the right class can hold them: 200 is past the signed 8-bit
        // maximum of 127, 4000000000 is past the signed 32-bit maximum of 2147483647, and
        // -9223372036854775808 is the 64-bit minimum, whose magnitude has no positive 64-bit
        // counterpart. Both codes for each of date, time and timestamp must lead to one class.
        const Case cases[] = {
            { SQL_TINYINT, true, u"200", typeid(ETFixedLiteral<quarn_uint8>) },
            { SQL_TINYINT, false, u"-100", typeid(ETFixedLiteral<quarn_int8>) },
            { SQL_SMALLINT, false, u"-2", typeid(ETFixedLiteral<quarn_int16>) },
            { SQL_INTEGER, true, u"4000000000", typeid(ETFixedLiteral<quarn_uint32>) },
            { SQL_BIGINT, false, u"-9223372036854775808", typeid(ETFixedLiteral<quarn_int64>) },
            { SQL_REAL, false, u"1.5", typeid(ETFixedLiteral<quarn_double32>) },
            { SQL_FLOAT, false, u"1.5", typeid(ETFixedLiteral<quarn_double64>) },
            { SQL_DOUBLE, false, u"1.5", typeid(ETFixedLiteral<quarn_double64>) },
            { SQL_DECIMAL, false, u"1.50", typeid(ETFixedLiteral<Support::TDWExactNumericType>) },
            { SQL_DATE, false, u"2024-02-29", typeid(ETFixedLiteral<Support::TDWDate>) },
            { SQL_TYPE_DATE, false, u"2024-02-29", typeid(ETFixedLiteral<Support::TDWDate>) },
            { SQL_TIME, false, u"10:11:12", typeid(ETFixedLiteral<Support::TDWTime>) },
            { SQL_TYPE_TIME, false, u"10:11:12", typeid(ETFixedLiteral<Support::TDWTime>) },
            { SQL_TIMESTAMP, false, u"2024-02-29 10:11:12", typeid(ETFixedLiteral<Support::TDWTimestamp>) },
            { SQL_TYPE_TIMESTAMP, false, u"2024-02-29 10:11:12", typeid(ETFixedLiteral<Support::TDWTimestamp>) },
            { SQL_CHAR, false, u"x", typeid(ETVariableLiteral) },
            { SQL_WVARCHAR, false, u"x", typeid(ETVariableLiteral) },
            { SQL_VARBINARY, false, u"0A", typeid(ETBinaryLiteral) },
        };
        for (const Case& c : cases)
        {
            AutoPtr<ETLiteral> literal = Make(c.m_type, c.m_text, c.m_unsigned);
            ASSERT_FALSE(literal.IsNull()) << c.m_type;
            // typeid applied to a reference to a polymorphic object gives its dynamic class, which
            // is what the factory chose.
            ETLiteral& l = *literal;
            EXPECT_EQ(c.m_class, std::type_index(typeid(l))) << c.m_type;
            EXPECT_EQ(ET_NT_LITERAL, literal->GetNodeType());
            EXPECT_TRUE(literal->IsConstant());
        }
        // The temporary literal lives until the end of the full expression, so it is still valid
        // while Value reads it.
        EXPECT_EQ(200, Value<quarn_uint8>(*Make(SQL_TINYINT, u"200", true), SQL_TINYINT, true));
        EXPECT_EQ(4000000000u, Value<quarn_uint32>(*Make(SQL_INTEGER, u"4000000000", true), SQL_INTEGER, true));
        EXPECT_EQ(Support::TDWDate(2024, 2, 29), Value<Support::TDWDate>(*Make(SQL_DATE, u"2024-02-29"), SQL_TYPE_DATE));
        // For SQL_BIT the factory answers with a null pointer rather than an exception, so callers
        // have to test the result.
        EXPECT_TRUE(Make(SQL_BIT, u"1").IsNull());
    }

    TEST_F(ETLiteralTest, TextThatIsNotWhollyAValueIsRefused)
    {
        // The same text is accepted above for the unsigned type; here it exceeds 127. Below,
        // -40000 is under the 16-bit minimum of -32768.
        EXPECT_EQ("StrToNumConvFailedOverflow", ErrorOf(SQL_TINYINT, u"200"));
        EXPECT_EQ("StrToNumConvFailedUnderflow", ErrorOf(SQL_SMALLINT, u"-40000"));
        EXPECT_EQ("StrToNumConvFailed", ErrorOf(SQL_SMALLINT, u"12x"));
        EXPECT_EQ("StrToNumConvFailed", ErrorOf(SQL_SMALLINT, u""));
        EXPECT_EQ("StrToNumConvFailed", ErrorOf(SQL_INTEGER, u"-"));
        // The statement's fault: its state is that of a failed CAST.
        try
        {
            Make(SQL_SMALLINT, u"12x", false);
            ADD_FAILURE() << "12x made a SMALLINT";
        }
        catch (const Support::ErrorException& e)
        {
            EXPECT_EQ(Support::DIAG_INVALID_CHAR_VAL_FOR_CAST, e.GetDiagState());
        }
        // From here most checks ask only that construction fails, without fixing which key is
        // reported.
        EXPECT_NE("", ErrorOf(SQL_DOUBLE, u"1.5e"));
        EXPECT_NE("", ErrorOf(SQL_TYPE_DATE, u"2023-0x-01"));
        EXPECT_NE("", ErrorOf(SQL_DECIMAL, u"1.2.3"));
        EXPECT_NE("", ErrorOf(SQL_GUID, u"not a guid"));
        EXPECT_NE("", ErrorOf(SQL_INTERVAL_DAY, u"1:2"));
        EXPECT_EQ("DSIHexToBinaryConversionInvalidCharacterError", ErrorOf(SQL_VARBINARY, u"0G"));
    }

    TEST_F(ETLiteralTest, IntervalsParseWithTheTypesPrecisions)
    {
        AutoPtr<Support::SqlTypeMetadata> type = Type(SQL_INTERVAL_DAY_TO_SECOND);
        // Three leading digits are just enough for 123 days, and two fractional digits for .25.
        type->SetLengthOrIntervalPrecision(3);
        type->SetPrecision(2);
        AutoPtr<ETLiteral> literal = ETLiteralFactory::MakeNewLiteral(quarn_wstring(u"123 04:05:06.25"), type.Get());
        ASSERT_FALSE(literal.IsNull());
        Support::TDWDaySecondInterval value = Value<Support::TDWDaySecondInterval>(*literal, SQL_INTERVAL_DAY_TO_SECOND);
        EXPECT_EQ(123u, value.Day);
        EXPECT_EQ(6u, value.Second);
        // The same text is beyond a leading precision of 2.
        type->SetLengthOrIntervalPrecision(2);
        EXPECT_THROW(ETLiteralFactory::MakeNewLiteral(quarn_wstring(u"123 04:05:06.25"), type.Get()),
                     Support::ErrorException);
    }

    TEST_F(ETLiteralTest, AFixedLiteralDeliversTheSameValueEveryTime)
    {
        AutoPtr<ETLiteral> literal = Make(SQL_BIGINT, u"-42");
        EXPECT_EQ(-42, Value<quarn_int64>(*literal, SQL_BIGINT));
        EXPECT_EQ(-42, Value<quarn_int64>(*literal, SQL_BIGINT));
        // Opening, resetting and closing must not consume or clear the value, which is also
        // readable before Open and after Close.
        literal->Open();
        literal->Reset();
        literal->Close();
        EXPECT_EQ(-42, Value<quarn_int64>(*literal, SQL_BIGINT));
        EXPECT_EQ(0u, literal->GetChildCount());
        EXPECT_THROW(literal->GetChild(0), QRInvalidArgumentException);
    }

    TEST_F(ETLiteralTest, BinaryLiteralsDecodeHexDigitsAndComeInPieces)
    {
        // The explicit length gives the exact byte count, and the mixed-case digits show that both
        // cases decode.
        EXPECT_EQ(std::string("\x0A\xFF", 2), Pieces(*Make(SQL_VARBINARY, u"0aFF"), SQL_VARBINARY, -1));
        EXPECT_EQ(std::string("\x01\x23\x45\x67\x89", 5), Pieces(*Make(SQL_BINARY, u"0123456789"), SQL_VARBINARY, 2));

        // An empty literal delivers an empty value, not what the request held.
        AutoPtr<ETLiteral> empty = Make(SQL_VARBINARY, u"");
        AutoPtr<Support::SqlTypeMetadata> type = Type(SQL_VARBINARY);
        ETDataRequest request(type.Get(), true);
        // A nonzero starting length makes the zero below proof that the literal wrote it.
        request.GetSqlData()->SetLength(3);
        EXPECT_FALSE(empty->RetrieveData(request));
        EXPECT_EQ(0u, request.GetSqlData()->GetLength());
        EXPECT_FALSE(request.GetSqlData()->IsNull());
    }

    TEST_F(ETLiteralTest, CharacterLiteralsInTheRequestsEncodingNullAndEmpty)
    {
        EXPECT_EQ("abcdef", Pieces(*Make(SQL_VARCHAR, u"abcdef"), SQL_VARCHAR, 4));
        // Each character takes two bytes, low byte first, so the expected string needs its length
        // given to keep the embedded zeros.
        EXPECT_EQ(std::string("a\0b\0", 4), Pieces(*Make(SQL_WVARCHAR, u"ab"), SQL_WVARCHAR, -1));
        // One literal read into requests of two encodings.
        AutoPtr<ETLiteral> both = Make(SQL_CHAR, u"xy");
        EXPECT_EQ("xy", Pieces(*both, SQL_CHAR, -1));
        EXPECT_EQ(std::string("x\0y\0", 4), Pieces(*both, SQL_WCHAR, -1));
        // Reading the narrow form again after the wide one shows that a conversion made for one
        // request does not leak into the next.
        EXPECT_EQ("xy", Pieces(*both, SQL_VARCHAR, -1));

        bool isNull = false;
        EXPECT_EQ("", Pieces(*Make(SQL_VARCHAR, nullptr), SQL_VARCHAR, -1, &isNull));
        EXPECT_TRUE(isNull);
        // Pieces rewrites isNull on each fetch, so the true left by the NULL literal cannot carry
        // over into this check.
        EXPECT_EQ("", Pieces(*Make(SQL_VARCHAR, u""), SQL_VARCHAR, -1, &isNull));
        EXPECT_FALSE(isNull);
    }
}
}
