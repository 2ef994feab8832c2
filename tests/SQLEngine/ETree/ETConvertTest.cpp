// The conversion node over the SQL-to-SQL converters: literal operands
// converted once (their NULL and their warning kept), values of other
// operands converted per row, and delivery in pieces (re-encoding, binary
// as hexadecimal text, restarts at offset 0).
#include "ETValueTestSupport.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/Value/ETConvert.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/IWarningListener.h"
#include "Support/PlatformAbstraction/Platform.h"

namespace QuarnETreeTest
{
namespace
{
    using Support::AutoPtr;
    using Support::SharedPtr;

    // Counts what a conversion posts. Nothing resets the count, so a test that fetches several
    // times compares the number before and after each fetch.
    class CountingListener : public Support::IWarningListener
    {
    public:
        void Post(const Support::PostedDiagnostic& in_diagnostic) override
        {
            ++m_posts;
            m_lastKey = in_diagnostic.m_messageKey.GetAsAnsiString(Support::ENC_UTF8);
        }
        int m_posts = 0;
        std::string m_lastKey;
    };

    // Builds conversion nodes over fed operands and reads their values the way a consumer would.
    // Each test gets its own fixture object, so warning counts start at zero in each of them.
    class ETConvertTest : public TypeFactoryFixture
    {
    protected:
        // Wide text goes through the platform's encoding converters.
        static void SetUpTestSuite() { Support::Platform::InitializePlatform(false, Support::DriverType::DRIVER); }
        // Runs once after the last test of the suite, so the encoding converters stay available to
        // all the tests in between.
        static void TearDownTestSuite() { Support::Platform::UninitializePlatform(); }

        // Gives the length and the column size the same number, so a reader of either one sees the
        // same limit.
        AutoPtr<Support::SqlTypeMetadata> Sized(quarn_int16 in_type, quarn_uint32 in_length)
        {
            AutoPtr<Support::SqlTypeMetadata> type = Type(in_type);
            type->SetLengthOrIntervalPrecision(in_length);
            type->SetColumnSize(in_length);
            return type;
        }

        // Both types go in as raw pointers that the test's own AutoPtrs still own. The tests
        // therefore declare source and target before the node: locals die in reverse order, so the
        // node is gone before the types it was given.
        AutoPtr<ETConvert> Convert(const Support::SqlTypeMetadata* in_source, SharedPtr<ETValueExpr> in_operand,
                                   const Support::SqlTypeMetadata* in_target)
        {
            return AutoPtr<ETConvert>(new ETConvert(in_source, in_operand, in_target, &m_listener, nullptr));
        }

        /// Every piece of the node's value at most in_maxSize bytes long, from
        /// offset 0; the number of pieces in out_pieces.
        std::string Fetch(ETConvert& in_node, const Support::SqlTypeMetadata* in_target, quarn_int64 in_maxSize,
                          int* out_pieces = nullptr, bool* out_isNull = nullptr)
        {
            ETDataRequest request(const_cast<Support::SqlTypeMetadata*>(in_target), false);
            // The callers pass -1 to get the whole value in a single piece.
            request.SetMaxSize(in_maxSize);
            std::string all;
            int pieces = 0;
            // The bound ends the loop for a node that reports more data without end; the test then
            // fails on its comparison instead of hanging.
            for (; pieces < 1000; )
            {
                Support::SqlData* data = request.GetSqlData();
                // Cleared before each call, so a NULL seen afterwards was set by the node for this
                // piece.
                data->SetNull(false);
                const bool more = in_node.RetrieveData(request);
                ++pieces;
                if (out_isNull)
                {
                    *out_isNull = data->IsNull();
                }
                // NULL ends the read whatever the node said about more data. It counts as one
                // piece and leaves the text empty, so a caller that must tell NULL from an empty
                // value has to pass out_isNull.
                if (data->IsNull())
                {
                    break;
                }
                // Appended by length and not as a C string, since wide text and binary values hold
                // zero bytes.
                all.append(static_cast<const char*>(data->GetBuffer()), data->GetLength());
                if (!more)
                {
                    break;
                }
                // Moves on by the bytes delivered, not by the size asked for. A value of 24 bytes
                // read with a limit of 10 is asked for at offsets 0, 10 and 20, and gives pieces
                // of 10, 10 and 4 bytes.
                request.SetOffset(request.GetOffset() + data->GetLength());
            }
            if (out_pieces)
            {
                *out_pieces = pieces;
            }
            return all;
        }

        // Passed by address to each node. As a member of the fixture it outlives the nodes, which
        // are locals of the test bodies.
        CountingListener m_listener;
    };

    // Surplus decimals are cut, not rounded, while surplus integral digits are an error.
    TEST_F(ETConvertTest, ACastHoldsAnExactValueToTheTypeItNames)
    {
        // (value, target precision and scale, the text, or the digits of the
        // overflow); a column's value as a literal's.
        struct Case
        {
            const char* m_value;
            quarn_int16 m_precision;
            quarn_int16 m_scale;
            // Null marks a case that must overflow; m_digits is then set instead, so exactly one
            // of the two is given.
            const char* m_text;
            const char* m_digits;
        };
        // The digits of an overflow are counted at the target's scale: 123456.5 at scale 1 has six
        // integral digits and one decimal, so 7, which is more than the precision of 5. 1234.56
        // keeps one decimal, which makes five digits, and fits. 99999 is the largest value that
        // DECIMAL(5,0) holds.
        const Case cases[] = {
            {"1234.56", 5, 1, "1234.5", nullptr},
            {"-1234.56", 5, 1, "-1234.5", nullptr},
            {"123456.5", 5, 1, nullptr, "7"},
            {"12345678901234567890", 10, 0, nullptr, "20"},
            {"1234567890123456789012345678901234567890", 38, 0, nullptr, "40"},
            {"0.1234567890123456789", 38, 10, "0.1234567890", nullptr},
            {"99999", 5, 0, "99999", nullptr},
        };
        // A literal is converted through the node's cache and a column on every row, so both paths
        // have to apply the same limits.
        for (const ETNodeType node : {ET_NT_LITERAL, ET_NT_COLUMN_REF})
        {
            for (const Case& test : cases)
            {
                const Support::TDWExactNumericType value(test.m_value, static_cast<quarn_int32>(std::strlen(test.m_value)),
                                                         true);
                AutoPtr<Support::SqlTypeMetadata> source = Type(SQL_DECIMAL);
                // Two of the values go beyond this declared type, one with 40 digits and one with
                // 19 decimals. The limits must be checked against the value that arrives, not
                // against what the source type promises.
                source->SetPrecision(38);
                source->SetScale(10);
                AutoPtr<Support::SqlTypeMetadata> target = Type(SQL_DECIMAL);
                target->SetPrecision(test.m_precision);
                target->SetScale(test.m_scale);
                ValueFeed* feed = nullptr;
                SharedPtr<ETValueExpr> operand = ValueFeed::Of(value, &feed);
                // Set before the conversion node is built, so the operand already shows its final
                // kind whenever the node asks for it.
                feed->m_type = node;
                AutoPtr<ETConvert> cast = Convert(source.Get(), operand, target.Get());
                cast->MarkAsCast(true);
                if (nullptr == test.m_text)
                {
                    // The fetch must throw; what is compared are the parameters of its message.
                    // The size is asserted first because the next check indexes the second one,
                    // the digit count.
                    const std::vector<std::string> parameters =
                        ParametersOf<QRSqlEngineException>([&] { Fetch(*cast, target.Get(), -1); });
                    ASSERT_EQ(4u, parameters.size()) << test.m_value;
                    EXPECT_EQ(test.m_digits, parameters[1]) << test.m_value;
                    continue;
                }
                const std::string bytes = Fetch(*cast, target.Get(), -1);
                // The value arrives as the bytes of a TDWExactNumericType object. The size is
                // asserted first, as the copy below reads that many bytes.
                ASSERT_EQ(sizeof(Support::TDWExactNumericType), bytes.size());
                Support::TDWExactNumericType converted;
                // Copied into a real object because the string's buffer promises no alignment for
                // this type.
                std::memcpy(&converted, bytes.data(), sizeof(converted));
                // Compared as text, so the scale counts too: 0.1234567890 has to keep its final
                // zero.
                EXPECT_EQ(test.m_text, converted.ToString(true)) << test.m_value;
            }
        }
    }

    TEST_F(ETConvertTest, ACastOfAFloatingValueToAnExactTypeTakesItsShortestDecimal)
    {
        // (value, target scale, the text): the decimal that reads back as the
        // value, not its 17 significant digits (0.10000000000000001), then
        // held to the scale the cast names.
        struct Case
        {
            double m_value;
            quarn_int16 m_scale;
            const char* m_text;
        };
        // 3.141592653589793 has 15 decimals and is filled with two zeros to reach scale 17.
        // -123.456 at scale 2 is cut towards zero to -123.45, where rounding would give -123.46.
        // 1e20 must come out as all of its 21 digits, without an exponent.
        const Case cases[] = {
            {0.1, 17, "0.10000000000000000"},
            {3.141592653589793, 17, "3.14159265358979300"},
            {-123.456, 2, "-123.45"},
            {1e20, 0, "100000000000000000000"},
        };
        for (const Case& test : cases)
        {
            AutoPtr<Support::SqlTypeMetadata> source = Type(SQL_DOUBLE);
            AutoPtr<Support::SqlTypeMetadata> target = Type(SQL_DECIMAL);
            target->SetPrecision(38);
            target->SetScale(test.m_scale);
            AutoPtr<ETConvert> cast = Convert(source.Get(), ValueFeed::Of(test.m_value), target.Get());
            cast->MarkAsCast(true);
            const std::string bytes = Fetch(*cast, target.Get(), -1);
            ASSERT_EQ(sizeof(Support::TDWExactNumericType), bytes.size());
            Support::TDWExactNumericType converted;
            std::memcpy(&converted, bytes.data(), sizeof(converted));
            EXPECT_EQ(test.m_text, converted.ToString(true)) << test.m_value;
        }
    }

    // The warning depends on what the cut removes: blanks may go silently, any other character may
    // not. It is told once per opening of the cast, however many pieces or fetches the value
    // takes.
    TEST_F(ETConvertTest, ACastToACharacterTypeCutsToItsLengthAndWarnsForLostTextOutsideAFetch)
    {
        // (text, target, the value, whether it warns); read whole and in
        // pieces of two bytes alike.
        struct Case
        {
            const char* m_text;
            quarn_int16 m_type;
            quarn_uint32 m_length;
            const char* m_value;
            bool m_warns;
        };
        // "abc" with five blanks loses only blanks at length 5 and stays silent, while "abc  x"
        // loses the x and warns. Only CHAR fills a short value with blanks. In the last case four
        // characters take seven bytes: three of two bytes each, then the x.
        const Case cases[] = {
            {"abcdefgh", SQL_VARCHAR, 5, "abcde", true},
            {"abcdefgh", SQL_CHAR, 5, "abcde", true},
            {"ab", SQL_CHAR, 5, "ab   ", false},
            {"ab", SQL_VARCHAR, 5, "ab", false},
            {"abc     ", SQL_VARCHAR, 5, "abc  ", false},
            {"abc  x", SQL_VARCHAR, 5, "abc  ", true},
            // Characters, not bytes: a two-byte character is one.
            {"\xC3\xA4\xC3\xB6\xC3\xBCxyz", SQL_VARCHAR, 4, "\xC3\xA4\xC3\xB6\xC3\xBCx", true},
        };
        for (const Case& test : cases)
        {
            // Pieces of two bytes make the cut fall inside a piece: five characters arrive as 2, 2
            // and 1 bytes, and the last piece must still end the value at its length.
            for (const quarn_int64 piece : {quarn_int64(-1), quarn_int64(2)})
            {
                AutoPtr<Support::SqlTypeMetadata> source = Sized(SQL_VARCHAR, 20);
                AutoPtr<Support::SqlTypeMetadata> target = Sized(test.m_type, test.m_length);
                AutoPtr<ETConvert> cast =
                    Convert(source.Get(), ValueFeed::Text(test.m_text, nullptr, ET_NT_COLUMN_REF), target.Get());
                cast->MarkAsCast(true);
                // The listener is shared by all the cases, so only the difference across a fetch
                // says anything about that fetch.
                const int before = m_listener.m_posts;
                EXPECT_EQ(test.m_value, Fetch(*cast, target.Get(), piece)) << test.m_text << " " << piece;
                EXPECT_EQ(test.m_warns ? 1 : 0, m_listener.m_posts - before) << test.m_text << " " << piece;
                // Made while a fetch reads the row (nested scopes too), the
                // same value without a warning; after the scopes the cast has
                // told its cut for this opening, and tells it again once it is
                // opened again (the next execution).
                {
                    ETConvert::FetchScope fetch;
                    {
                        // The inner scope has ended before the fetch below, while the outer one is
                        // still open. If the end of any scope turned warnings back on, the fetch
                        // would post one.
                        ETConvert::FetchScope inner;
                    }
                    const int inFetch = m_listener.m_posts;
                    EXPECT_EQ(test.m_value, Fetch(*cast, target.Get(), piece)) << test.m_text << " " << piece;
                    EXPECT_EQ(0, m_listener.m_posts - inFetch) << test.m_text << " " << piece;
                }
                const int after = m_listener.m_posts;
                // The value itself is of no interest here; the fetch only shows that the cut,
                // already told before the scope, is not told again.
                Fetch(*cast, target.Get(), piece);
                EXPECT_EQ(0, m_listener.m_posts - after) << test.m_text << " " << piece;
                cast->Open();
                const int reopened = m_listener.m_posts;
                EXPECT_EQ(test.m_value, Fetch(*cast, target.Get(), piece)) << test.m_text << " " << piece;
                // A second fetch within the same opening, so the count below must be one for both
                // fetches together.
                Fetch(*cast, target.Get(), piece);
                EXPECT_EQ(test.m_warns ? 1 : 0, m_listener.m_posts - reopened) << test.m_text << " " << piece;
                // A cast whose value the result does not hold cuts untold.
                cast->TellCut(false);
                // Opened again first, since a cast that had already told its cut would be silent
                // anyway and the check below would prove nothing.
                cast->Open();
                const int untold = m_listener.m_posts;
                EXPECT_EQ(test.m_value, Fetch(*cast, target.Get(), piece)) << test.m_text << " " << piece;
                EXPECT_EQ(0, m_listener.m_posts - untold) << test.m_text << " " << piece;
            }
        }
        // The text of a number, cut, would be another number.
        AutoPtr<Support::SqlTypeMetadata> integer = Type(SQL_INTEGER);
        AutoPtr<Support::SqlTypeMetadata> short3 = Sized(SQL_VARCHAR, 3);
        // 123456 does not fit into three characters. Unlike the texts above it raises an error and
        // no "123" is delivered.
        AutoPtr<ETConvert> cast = Convert(integer.Get(), ValueFeed::Of(quarn_int32(123456)), short3.Get());
        cast->MarkAsCast(true);
        EXPECT_THROW(Fetch(*cast, short3.Get(), -1), Support::ErrorException);
    }

    TEST_F(ETConvertTest, ALiteralIsConvertedOnceAndItsNullKept)
    {
        AutoPtr<Support::SqlTypeMetadata> source = Sized(SQL_VARCHAR, 10);
        AutoPtr<Support::SqlTypeMetadata> target = Type(SQL_INTEGER);
        ValueFeed* literal = nullptr;
        // The feed hands out a raw pointer to itself while the node's operand keeps it alive, so
        // the counter can be read as long as the node exists.
        AutoPtr<ETConvert> node = Convert(source.Get(), ValueFeed::Null(&literal), target.Get());
        ASSERT_TRUE(node->UsesCache());
        for (int row = 0; row < 3; ++row)
        {
            bool isNull = false;
            Fetch(*node, target.Get(), -1, nullptr, &isNull);
            EXPECT_TRUE(isNull) << row;
        }
        // Three rows, one read of the operand: a NULL result has to count as a filled cache, or
        // each row would read the literal again.
        EXPECT_EQ(1, literal->m_retrieves);
    }

    // The conversion runs once but its warning belongs to every row, so the node has to keep the
    // warning beside the value and post it again on each fetch.
    TEST_F(ETConvertTest, ALiteralsWarningIsPostedForEveryRow)
    {
        // 1.5 as an INTEGER loses its fraction: a warning, and the value 1.
        AutoPtr<Support::SqlTypeMetadata> source = Type(SQL_DOUBLE);
        AutoPtr<Support::SqlTypeMetadata> target = Type(SQL_INTEGER);
        ValueFeed* literal = nullptr;
        AutoPtr<ETConvert> node = Convert(source.Get(), ValueFeed::Of(1.5, &literal), target.Get());
        for (int row = 1; row <= 3; ++row)
        {
            const std::string value = Fetch(*node, target.Get(), -1);
            ASSERT_EQ(sizeof(quarn_int32), value.size());
            quarn_int32 converted = 0;
            std::memcpy(&converted, value.data(), sizeof(converted));
            EXPECT_EQ(1, converted);
            // The total equals the row number: one post on the first row, two after the second,
            // three after the third.
            EXPECT_EQ(row, m_listener.m_posts) << row;
        }
        EXPECT_EQ(1, literal->m_retrieves);
    }

    TEST_F(ETConvertTest, ANegatedLiteralIsKeptLikeALiteral)
    {
        AutoPtr<Support::SqlTypeMetadata> source = Type(SQL_INTEGER);
        AutoPtr<Support::SqlTypeMetadata> target = Sized(SQL_VARCHAR, 3);
        SharedPtr<ETValueExpr> literal = ValueFeed::Of(quarn_int32(5));
        ValueFeed* negation = nullptr;
        SharedPtr<ETValueExpr> operand = ValueFeed::Of(quarn_int32(-5), &negation);
        negation->m_type = ET_NT_UNARY_ARITHMETIC;
        // A raw pointer, so the local SharedPtr must keep the literal alive. The child only shows
        // what is being negated; the feed itself already delivers -5.
        negation->m_child = literal.Get();
        AutoPtr<ETConvert> node = Convert(source.Get(), operand, target.Get());
        EXPECT_TRUE(node->UsesCache());
        EXPECT_EQ("-5", Fetch(*node, target.Get(), -1));
        EXPECT_EQ("-5", Fetch(*node, target.Get(), -1));
        // Two fetches, one read: the minus sign over a literal must not push the operand onto the
        // path converted per row.
        EXPECT_EQ(1, negation->m_retrieves);
    }

    TEST_F(ETConvertTest, OtherOperandsAreConvertedOnEveryRow)
    {
        AutoPtr<Support::SqlTypeMetadata> source = Type(SQL_INTEGER);
        AutoPtr<Support::SqlTypeMetadata> target = Sized(SQL_VARCHAR, 20);
        ValueFeed* column = nullptr;
        SharedPtr<ETValueExpr> operand = ValueFeed::Of(quarn_int32(17), &column);
        column->m_type = ET_NT_COLUMN_REF;
        AutoPtr<ETConvert> node = Convert(source.Get(), operand, target.Get());
        EXPECT_FALSE(node->UsesCache());
        EXPECT_EQ("17", Fetch(*node, target.Get(), -1));
        // Changes the value between two fetches of the same node, as moving to the next row would.
        // A kept result would still read "17".
        column->Set(quarn_int32(-300));
        EXPECT_EQ("-300", Fetch(*node, target.Get(), -1));
        // Only the flag changes and -300 stays in the feed, so the result must follow the flag and
        // not the bytes behind it.
        column->m_isNull = true;
        bool isNull = false;
        Fetch(*node, target.Get(), -1, nullptr, &isNull);
        EXPECT_TRUE(isNull);
        // One read for each of the three fetches, the NULL row included.
        EXPECT_EQ(3, column->m_retrieves);

        // A value the target type cannot hold is an error of the row.
        AutoPtr<Support::SqlTypeMetadata> text = Sized(SQL_VARCHAR, 10);
        AutoPtr<Support::SqlTypeMetadata> integer = Type(SQL_INTEGER);
        // The text starts with digits, yet the x after them must fail the whole value; it may not
        // become 12.
        AutoPtr<ETConvert> bad = Convert(text.Get(), ValueFeed::Text("12x", nullptr, ET_NT_COLUMN_REF), integer.Get());
        EXPECT_THROW(Fetch(*bad, integer.Get(), -1), Support::ErrorException);
    }

    TEST_F(ETConvertTest, BinaryBecomesUpperCaseHexadecimalTextInPieces)
    {
        AutoPtr<Support::SqlTypeMetadata> source = Sized(SQL_VARBINARY, 10);
        AutoPtr<Support::SqlTypeMetadata> target = Sized(SQL_VARCHAR, 20);
        AutoPtr<ETConvert> node = Convert(source.Get(), ValueFeed::Text("\x0A\xFF", nullptr, ET_NT_COLUMN_REF), target.Get());
        int pieces = 0;
        // Two bytes make four characters. With a limit of 3 they arrive as "0AF" and "F", so a
        // piece may end between the two digits of one byte.
        EXPECT_EQ("0AFF", Fetch(*node, target.Get(), 3, &pieces));
        EXPECT_EQ(2, pieces);
        EXPECT_EQ("0AFF", Fetch(*node, target.Get(), 64, &pieces));
        EXPECT_EQ(1, pieces);

        // And back: text to bytes, in pieces, as the whole conversion gives them.
        AutoPtr<Support::SqlTypeMetadata> text = Sized(SQL_VARCHAR, 20);
        AutoPtr<Support::SqlTypeMetadata> bytes = Sized(SQL_VARBINARY, 10);
        AutoPtr<ETConvert> back = Convert(text.Get(), ValueFeed::Text("0AFF10", nullptr, ET_NT_COLUMN_REF), bytes.Get());
        const std::string whole = Fetch(*back, bytes.Get(), -1);
        EXPECT_EQ(std::string("\x0A\xFF\x10", 3), whole);
        // The same node is read a second time, now byte by byte: six digits make three bytes,
        // hence three pieces.
        EXPECT_EQ(whole, Fetch(*back, bytes.Get(), 1, &pieces));
        EXPECT_EQ(3, pieces);

        // Wide text too: the bytes are not re-encoded on the way out.
        AutoPtr<Support::SqlTypeMetadata> wide = Sized(SQL_WVARCHAR, 20);
        // The length of 8 is given because the wide text has zero bytes, at which a plain C string
        // would end. Four wide characters make two bytes.
        AutoPtr<ETConvert> fromWide =
            Convert(wide.Get(), ValueFeed::Text(std::string("0\0A\0F\0F\0", 8), nullptr, ET_NT_COLUMN_REF), bytes.Get());
        EXPECT_EQ(std::string("\x0A\xFF", 2), Fetch(*fromWide, bytes.Get(), 1, &pieces));
        EXPECT_EQ(2, pieces);
    }

    TEST_F(ETConvertTest, ReEncodedTextArrivesInPiecesAndRestartsAtOffsetZero)
    {
        AutoPtr<Support::SqlTypeMetadata> source = Sized(SQL_VARCHAR, 100);
        AutoPtr<Support::SqlTypeMetadata> target = Sized(SQL_WVARCHAR, 100);
        ValueFeed* column = nullptr;
        AutoPtr<ETConvert> node =
            Convert(source.Get(), ValueFeed::Text("hello, world", &column, ET_NT_COLUMN_REF), target.Get());
        const std::string wide("h\0e\0l\0l\0o\0,\0 \0w\0o\0r\0l\0d\0", 24);
        int pieces = 0;
        // Twelve characters become 24 bytes, delivered as 10, 10 and 4.
        EXPECT_EQ(wide, Fetch(*node, target.Get(), 10, &pieces));
        EXPECT_EQ(3, pieces);
        // The operand was read once for all three pieces, so later pieces come from text the node
        // already holds.
        EXPECT_EQ(1, column->m_retrieves);

        // A fetch that stops after the first piece; the next one at offset 0
        // starts the value again instead of going on.
        ETDataRequest request(target.Get(), false);
        // Four bytes are two wide characters, which leaves most of the value undelivered when this
        // request is given up.
        request.SetMaxSize(4);
        EXPECT_TRUE(node->RetrieveData(request));
        EXPECT_EQ(std::string("h\0e\0", 4), std::string(static_cast<const char*>(request.GetSqlData()->GetBuffer()),
                                                         request.GetSqlData()->GetLength()));
        // The operand changes while the rest of the old value is still pending. The next fetch
        // must deliver "ok" alone, with nothing left over from "hello, world".
        column->m_bytes.assign({ 'o', 'k' });
        EXPECT_EQ(std::string("o\0k\0", 4), Fetch(*node, target.Get(), 10));
    }

    TEST_F(ETConvertTest, ItsFaceGivesAValueOfTheTargetTypeAndTheReverseConverter)
    {
        AutoPtr<Support::SqlTypeMetadata> source = Type(SQL_INTEGER);
        AutoPtr<Support::SqlTypeMetadata> target = Sized(SQL_VARCHAR, 20);
        AutoPtr<ETConvert> node = Convert(source.Get(), ValueFeed::Of(quarn_int32(1)), target.Get());
        ETConvertBase* face = node->GetAsETConvertBase();
        ASSERT_EQ(node.Get(), face);
        Support::SqlData* value = face->GetTargetSqlData();
        // The same object on every call, so a caller may hold on to the pointer between calls.
        EXPECT_EQ(value, face->GetTargetSqlData());
        EXPECT_EQ(SQL_VARCHAR, value->GetMetadata()->GetSqlType());
        EXPECT_NE(nullptr, face->GetReverseConverter());
        EXPECT_EQ(&m_listener, face->GetWarningListener());
        EXPECT_EQ(ET_NT_CONVERT, node->GetNodeType());
        // The operand is the only child, so index 1 is already out of range.
        EXPECT_THROW(node->GetChild(1), QRInvalidArgumentException);
    }
}
}
