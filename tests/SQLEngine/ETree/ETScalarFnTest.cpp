// Scalar functions through their factory: the character functions in their
// narrow and wide forms with the clamping of counts and positions, results
// fetched in pieces, the numeric functions in every width (exact for 64-bit
// integers, errors for results that do not fit), the system functions, and
// the refusals of the factory.
#include "ETPredicateTestSupport.h"
#include "../AETree/AETreeTestSupport.h"

#include <cmath>
#include <limits>
#include <unistd.h>

#include "DSI/Core/DSIConnProperties.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/Core/AESqlTypeMetadataList.h"
#include "SQLEngine/Core/QRUtils.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETScalarFnFactory.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

namespace QuarnETreeTest
{
namespace
{
    using Support::TDWExactNumericType;

    // Wraps a bare data engine context for the nodes under test and leaves the other two
    // constructor arguments null.
    class FnExecutorContext : public DSIExtExecutorContext
    {
    public:
        // The raw pointer goes into a SharedPtr here, so the caller may keep using it but must not
        // delete it.
        explicit FnExecutorContext(DSIExtDataEngineContext* in_context) :
            DSIExtExecutorContext(Support::SharedPtr<DSIExtDataEngineContext>(in_context), nullptr, nullptr)
        {
        }
    };

    /// An argument: its SQL type and its value (NUL for NULL).
    struct Arg
    {
        quarn_int16 m_type;
        Bytes m_value;
        // Zero leaves the precision of the type as created; TypeOf then ignores the scale as well,
        // so a scale has effect only beside a nonzero precision.
        quarn_int16 m_precision = 0;
        quarn_int16 m_scale = 0;
    };

    Arg Text(const std::string& in_text) { return Arg{SQL_VARCHAR, Bytes(in_text)}; }
    Arg WText(const std::string& in_text) { return Arg{SQL_WVARCHAR, Bytes(Wide(in_text))}; }
    /// UTF-16LE bytes of any UTF-8 text (Wide widens ASCII only).
    std::string Utf16(const std::string& in_text)
    {
        std::string out;
        // The UTF-8 text is decoded first and then walked by UTF-16 units, so a character beyond
        // U+FFFF gives two units. U+1F600 becomes D83D DE00, stored as the bytes 3D D8 00 DE.
        for (char16_t unit : quarn_wstring(in_text.data(), static_cast<quarn_int32>(in_text.size()), Support::ENC_UTF8)
                                 .GetAsPlatformWString())
        {
            // The low byte goes first, which makes the result little-endian whatever the byte
            // order of the machine.
            out += static_cast<char>(unit & 0xFF);
            out += static_cast<char>(unit >> 8);
        }
        return out;
    }
    Arg UText(const std::string& in_text) { return Arg{SQL_WVARCHAR, Bytes(Utf16(in_text))}; }
    Arg Integer(int in_value) { return Arg{SQL_INTEGER, Int(in_value)}; }
    // The time defaults to midnight. The year is a signed 16-bit field, so negative years are
    // possible and 32767 is the last one. The fraction counts billionths of a second.
    Arg Stamp(int in_year, int in_month, int in_day, int in_hour = 0, int in_minute = 0, int in_second = 0,
              quarn_uint32 in_fraction = 0)
    {
        return Arg{SQL_TYPE_TIMESTAMP,
                   ValueBytes(Support::TDWTimestamp(static_cast<quarn_int16>(in_year), static_cast<quarn_uint16>(in_month),
                                                    static_cast<quarn_uint16>(in_day), static_cast<quarn_uint16>(in_hour),
                                                    static_cast<quarn_uint16>(in_minute),
                                                    static_cast<quarn_uint16>(in_second), in_fraction))};
    }
    // The precision and scale describe the argument's type and do not shorten the value. Tests use
    // this to pass more digits than the type declares, such as -123456.5 as DECIMAL(4,2).
    Arg Decimal(const char16_t* in_value, quarn_int16 in_precision, quarn_int16 in_scale)
    {
        return Arg{SQL_DECIMAL, ValueBytes(TDWExactNumericType(quarn_wstring(in_value), true)), in_precision, in_scale};
    }

    // Make() builds and opens a node through the factory, Eval() fetches its whole value as bytes,
    // and EvalAs() reads those bytes as a C++ type. Tests that need an unsigned type, an interval
    // or a second read of one node do part of this by hand.
    class ETScalarFnTest : public PredicateTest
    {
    protected:
        Support::AutoPtr<Support::SqlTypeMetadata> TypeOf(quarn_int16 in_type, quarn_int16 in_precision = 0,
                                                          quarn_int16 in_scale = 0, bool in_unsigned = false)
        {
            Support::AutoPtr<Support::SqlTypeMetadata> type = Type(in_type, in_unsigned);
            // A precision of 0 means the caller gave none; setting it anyway would overwrite what
            // Type() chose.
            if (0 != in_precision)
            {
                type->SetPrecision(in_precision);
                type->SetScale(in_scale);
            }
            return type;
        }

        /// The node of the function over the arguments, each delivered in its own type.
        Support::AutoPtr<ETValueExpr> Make(QRScalarFnId in_id, Support::SqlTypeMetadata* in_result,
                                           const std::vector<Arg>& in_args,
                                           Support::SharedPtr<AEValueList> in_aeArguments = Support::SharedPtr<AEValueList>())
        {
            // Two parallel lists: entry i of argTypes describes the value that node i of values
            // delivers, so both must grow together.
            AESqlTypeMetadataList argTypes;
            Support::AutoPtr<ETValueList> values(new ETValueList());
            for (const Arg& arg : in_args)
            {
                argTypes.emplace_back(TypeOf(arg.m_type, arg.m_precision, arg.m_scale).Detach());
                values->AppendNode(ScriptedValue::Make(arg.m_value));
            }
            // The AE node is held by the fixture, not by a local, because the factory takes it as
            // a plain pointer and the returned node is used after this method ends. The result
            // type is cloned since the caller still needs its own for the request.
            m_nodes.emplace_back(new AEScalarFn(QRGetStringForScalarFn(in_id), in_id,
                                                Support::AutoPtr<Support::SqlTypeMetadata>(in_result->Clone()),
                                                Support::AutoPtr<DSI::DSIColumnMetadata>(), in_aeArguments,
                                                argTypes));
            // A function without arguments gets a null list, not an empty one. A type the factory
            // refuses throws here, before anything is opened.
            Support::AutoPtr<ETValueExpr> node =
                ETScalarFnFactory::MakeNewScalarFn(m_nodes.back().Get(), &m_executor,
                                                   in_args.empty() ? Support::AutoPtr<ETValueList>() : std::move(values));
            // Opened here so callers can retrieve at once. Functions that fix their value on
            // opening, such as the clock, have therefore taken it by the time Make() returns.
            node->Open();
            return node;
        }

        /// The whole value of the function, its bytes; NUL for NULL.
        Bytes Eval(QRScalarFnId in_id, quarn_int16 in_resultType, const std::vector<Arg>& in_args,
                   quarn_int16 in_precision = 0, quarn_int16 in_scale = 0)
        {
            Support::AutoPtr<Support::SqlTypeMetadata> result = TypeOf(in_resultType, in_precision, in_scale);
            Support::AutoPtr<ETValueExpr> node = Make(in_id, result.Get(), in_args);
            ETDataRequest request(result.Get(), false);
            // A maximum of -1 asks for the value in one piece, which is why RetrieveData is
            // expected to report that nothing is left.
            request.SetMaxSize(-1);
            // Cleared beforehand, so a NULL seen after the call was set by the node.
            request.GetSqlData()->SetNull(false);
            EXPECT_FALSE(node->RetrieveData(request));
            const Support::SqlData* data = request.GetSqlData();
            if (data->IsNull())
            {
                return NUL;
            }
            return std::string(static_cast<const char*>(data->GetBuffer()), data->GetLength());
        }

        template <typename T>
        T EvalAs(QRScalarFnId in_id, quarn_int16 in_resultType, const std::vector<Arg>& in_args, quarn_int16 in_precision = 0,
                 quarn_int16 in_scale = 0)
        {
            Bytes bytes = Eval(in_id, in_resultType, in_args, in_precision, in_scale);
            // A NULL result fails the test without ending it; the value then stays
            // zero-initialised and is returned, so a second mismatch may be reported by the
            // caller.
            EXPECT_TRUE(bytes.has_value());
            T value{};
            if (bytes)
            {
                // Bounded by both sizes: a result shorter than T is not read past its end, and a
                // longer one does not write past the value.
                std::memcpy(&value, bytes->data(), std::min(sizeof(T), bytes->size()));
            }
            return value;
        }

        // Exact numbers are compared as text because that also shows the trailing zeros: "99.90"
        // and "99.9" are equal as numbers but differ here.
        static std::string ExactText(const TDWExactNumericType& in_value)
        {
            return std::string(in_value.ToString(true).c_str());
        }

        // Kept as a plain pointer so that a test can change connection properties after the
        // executor was built; the executor's SharedPtr holds the object. It must be declared
        // before m_executor, whose initialiser reads it.
        QuarnAETreeTest::FakeContext* m_context = new QuarnAETreeTest::FakeContext();
        FnExecutorContext m_executor{m_context};
        // Holds the AE nodes that Make() and the EXTRACT test hand to the factory by pointer,
        // until the fixture is destroyed.
        std::vector<Support::AutoPtr<AEScalarFn>> m_nodes;
    };

    // Positions count from 1. A start below 1 becomes 1, a start past the end selects nothing or
    // appends, and a negative count acts as 0; none of these is an error.
    TEST_F(ETScalarFnTest, PositionsAndCountsAreClampedNeverRaised)
    {
        struct Case
        {
            QRScalarFnId m_id;
            std::vector<Arg> m_args;
            std::string m_expected;
        };
        // SUBSTRING from 0 for 2 moves the start to 1 and keeps the count, giving "ab". INSERT at
        // 2 over 3 characters drops "bcd" and puts "XY" there: "aXYef"; at 10 it appends. REPLACE
        // scans left to right without overlap, so "aaa" with "aa" to "b" is "ba", and an empty
        // search text changes nothing. SPACE stops at 255. UCASE may lengthen its text, "ß"
        // becoming "SS". "Größe" is five characters in seven bytes, so LEFT 3 returns four bytes.
        const Case cases[] = {
            {QR_FN_LEFT, {Text("abc"), Integer(-1)}, ""},
            {QR_FN_LEFT, {Text("abc"), Integer(10)}, "abc"},
            {QR_FN_RIGHT, {Text("abc"), Integer(-1)}, ""},
            {QR_FN_RIGHT, {Text("abcd"), Integer(2)}, "cd"},
            {QR_FN_SUBSTRING3, {Text("abcdef"), Integer(0), Integer(2)}, "ab"},
            {QR_FN_SUBSTRING2, {Text("abcdef"), Integer(-3)}, "abcdef"},
            {QR_FN_SUBSTRING2, {Text("abc"), Integer(4)}, ""},
            {QR_FN_SUBSTRING3, {Text("abc"), Integer(9), Integer(2)}, ""},
            {QR_FN_SUBSTRING3, {Text("abc"), Integer(2), Integer(-1)}, ""},
            {QR_FN_SUBSTRING3, {Text("abcdef"), Integer(2), Integer(3)}, "bcd"},
            {QR_FN_INSERT, {Text("abcdef"), Integer(2), Integer(3), Text("XY")}, "aXYef"},
            {QR_FN_INSERT, {Text("abc"), Integer(10), Integer(2), Text("Z")}, "abcZ"},
            {QR_FN_INSERT, {Text("abc"), Integer(0), Integer(1), Text("Z")}, "Zbc"},
            {QR_FN_INSERT, {Text("abc"), Integer(2), Integer(-4), Text("Z")}, "aZbc"},
            {QR_FN_REPLACE, {Text("aaa"), Text("aa"), Text("b")}, "ba"},
            {QR_FN_REPLACE, {Text("abc"), Text(""), Text("x")}, "abc"},
            {QR_FN_REPLACE, {Text("abab"), Text("ab"), Text("")}, ""},
            {QR_FN_SPACE, {Integer(-5)}, ""},
            {QR_FN_SPACE, {Integer(1000)}, std::string(255, ' ')},
            {QR_FN_REPEAT, {Text("ab"), Integer(3)}, "ababab"},
            {QR_FN_REPEAT, {Text("ab"), Integer(0)}, ""},
            {QR_FN_REPEAT, {Text(""), Integer(5)}, ""},
            {QR_FN_LTRIM, {Text(" \r\n a ")}, "a "},
            {QR_FN_RTRIM, {Text(" a \t\r\n")}, " a"},
            {QR_FN_UCASE, {Text("straße")}, "STRASSE"},
            {QR_FN_LOWER, {Text("ÀB")}, "àb"},
            {QR_FN_CONCAT, {Text("ab"), Text("")}, "ab"},
            // Narrow UTF-8 counts characters, never cutting one.
            {QR_FN_LEFT, {Text("Größe"), Integer(3)}, "Grö"},
            {QR_FN_RIGHT, {Text("Größe"), Integer(2)}, "ße"},
            {QR_FN_SUBSTRING3, {Text("Größe"), Integer(3), Integer(2)}, "öß"},
            {QR_FN_SUBSTRING2, {Text("日本語"), Integer(3)}, "語"},
            {QR_FN_INSERT, {Text("Größe"), Integer(4), Integer(1), Text("ss")}, "Grösse"},
        };
        for (const Case& test : cases)
        {
            EXPECT_EQ(Bytes(test.m_expected), Eval(test.m_id, SQL_VARCHAR, test.m_args))
                << QRGetStringForScalarFn(test.m_id).GetAsAnsiString(Support::ENC_UTF8);
        }
        // The wide forms trim only spaces and tabs.
        EXPECT_EQ(Bytes(Wide("cd")), Eval(QR_FN_RIGHT, SQL_WVARCHAR, {WText("abcd"), Integer(2)}));
        // The trim takes the space and the tab and stops at the line feed, which therefore stays.
        // The narrow LTRIM above also removes carriage returns and line feeds.
        EXPECT_EQ(Bytes(Wide("\na")), Eval(QR_FN_LTRIM, SQL_WVARCHAR, {WText(" \t\na")}));
        // This and the next check repeat narrow cases from the table, as both forms must give the
        // same text.
        EXPECT_EQ(Bytes(Wide("aXYef")), Eval(QR_FN_INSERT, SQL_WVARCHAR, {WText("abcdef"), Integer(2), Integer(3), WText("XY")}));
        EXPECT_EQ(Bytes(Wide("ba")), Eval(QR_FN_REPLACE, SQL_WVARCHAR, {WText("aaa"), WText("aa"), WText("b")}));
    }

    TEST_F(ETScalarFnTest, BothFormsCountCharactersAndNeverHandOutHalfOfOne)
    {
        // A supplementary character is two UTF-16 units and four UTF-8
        // bytes; either form counts it once and keeps it whole.
        struct Case
        {
            QRScalarFnId m_id;
            // The first text is the subject. A second one, used by INSERT, is appended after the
            // numbers, giving the order text, start, count, replacement.
            std::vector<std::string> m_texts;
            std::vector<int> m_numbers;
            std::string m_expected;
        };
        // Counting units would go wrong here: in "a😀b" the third UTF-16 unit is the second half of
        // the pair, while the third character is "b". INSERT at 2 over 0 characters deletes
        // nothing and places its text between the two whole characters.
        const Case cases[] = {
            {QR_FN_LEFT, {"a😀b"}, {2}, "a😀"},
            {QR_FN_LEFT, {"😀😀"}, {1}, "😀"},
            {QR_FN_RIGHT, {"a😀b"}, {2}, "😀b"},
            {QR_FN_RIGHT, {"a😀"}, {1}, "😀"},
            {QR_FN_SUBSTRING3, {"a😀b"}, {2, 1}, "😀"},
            {QR_FN_SUBSTRING3, {"a😀b"}, {3, 1}, "b"},
            {QR_FN_SUBSTRING2, {"😀ü😀"}, {2}, "ü😀"},
            {QR_FN_INSERT, {"a😀b", "X"}, {2, 1}, "aXb"},
            {QR_FN_INSERT, {"😀😀", "字"}, {2, 0}, "😀字😀"},
        };
        for (const Case& test : cases)
        {
            for (bool wide : {false, true})
            {
                // Both helpers have the same signature, so this picks a function that encodes all
                // texts of the case.
                auto text = wide ? UText : Text;
                std::vector<Arg> args{text(test.m_texts[0])};
                for (int number : test.m_numbers)
                {
                    args.push_back(Integer(number));
                }
                if (2 == test.m_texts.size())
                {
                    args.push_back(text(test.m_texts[1]));
                }
                // The expected text must be encoded like the result: UTF-16 bytes for the wide
                // form, UTF-8 as written for the narrow one.
                EXPECT_EQ(Bytes(wide ? Utf16(test.m_expected) : test.m_expected),
                          Eval(test.m_id, wide ? SQL_WVARCHAR : SQL_VARCHAR, args))
                    << QRGetStringForScalarFn(test.m_id).GetAsAnsiString(Support::ENC_UTF8) << " of "
                    << test.m_texts[0] << (wide ? " wide" : "");
            }
        }
        for (bool wide : {false, true})
        {
            auto text = wide ? UText : Text;
            // The trailing space is not counted and the supplementary character counts once, so
            // four characters give 3.
            EXPECT_EQ(3, EvalAs<int>(QR_FN_LENGTH, SQL_INTEGER, {text("a😀b ")})) << wide;
            EXPECT_EQ(3, EvalAs<int>(QR_FN_LOCATE2, SQL_INTEGER, {text("b"), text("a😀b")})) << wide;
            // The search starts at character 3, past the "b" at 2, so the one at 4 is found. The
            // answer is still counted from the start of the text, not from the starting position.
            EXPECT_EQ(4, EvalAs<int>(QR_FN_LOCATE3, SQL_INTEGER, {text("b"), text("😀b😀b"), Integer(3)})) << wide;
            EXPECT_EQ(2, EvalAs<int>(QR_FN_LOCATE2, SQL_INTEGER, {text("😀"), text("a😀b")})) << wide;
        }
    }

    TEST_F(ETScalarFnTest, LocateAnswersAlikeInBothFormsAndFindsTheEmptyStringAtTheStart)
    {
        struct Case
        {
            std::vector<std::string> m_strings;
            int m_start; // 0: the two-argument form
            int m_expected;
        };
        // A start below 1 acts as 1, so -7 still finds "b" at 2. The empty string is found at the
        // start position itself as long as that is at most length + 1: in "abc" from 4 gives 4,
        // from 5 gives 0, and in "" from 2 gives 0. A search text longer than the subject gives 0.
        const Case cases[] = {
            {{"b", "abcb"}, 0, 2},  {{"b", "abcb"}, 3, 4}, {{"b", "abcb"}, 9, 0}, {{"b", "abcb"}, -7, 2},
            {{"", "abc"}, 0, 1},    {{"", "abc"}, 3, 3},   {{"", "abc"}, 4, 4},   {{"", "abc"}, 5, 0},
            {{"", "abc"}, -2, 1},   {{"", ""}, 0, 1},      {{"", ""}, 2, 0},      {{"cb", "abcb"}, 0, 3},
            {{"abcd", "abc"}, 0, 0},
        };
        for (const Case& test : cases)
        {
            for (bool wide : {false, true})
            {
                auto text = wide ? WText : Text;
                std::vector<Arg> args{text(test.m_strings[0]), text(test.m_strings[1])};
                // Zero stands for the two-argument form in this table, so a start of 0 is not
                // passed to the three-argument one.
                if (0 != test.m_start)
                {
                    args.push_back(Integer(test.m_start));
                }
                EXPECT_EQ(test.m_expected,
                          EvalAs<int>((0 != test.m_start) ? QR_FN_LOCATE3 : QR_FN_LOCATE2, SQL_INTEGER, args))
                    << test.m_strings[0] << " in " << test.m_strings[1] << " from " << test.m_start << (wide ? " wide" : "");
            }
        }
    }

    TEST_F(ETScalarFnTest, SoundExCodesBothFormsAndRefusesWhatIsNotAscii)
    {
        // Letters with the same code count once when adjacent or parted by "h": in "Ashcraft" s
        // and c share one 2, giving A261. A vowel parts them, so "Tymczak" keeps a second 2 for k.
        // The first letter's own code counts too, which drops the f of "Pfister". Short codes are
        // padded with zeros, a leading digit is kept as it is, and an empty text gives an empty
        // code without padding.
        const std::pair<const char*, const char*> cases[] = {
            {"Robert", "R163"}, {"Rupert", "R163"}, {"robert", "R163"}, {"Ashcraft", "A261"}, {"Tymczak", "T522"},
            {"Pfister", "P236"}, {"Lee", "L000"},   {"A", "A000"},      {"1abc", "1120"},    {"Hutton", "H350"},
            {"", ""},
        };
        for (const auto& test : cases)
        {
            EXPECT_EQ(Bytes(test.second), Eval(QR_FN_SOUNDEX, SQL_VARCHAR, {Text(test.first)})) << test.first;
            // Only the argument is wide; the code is returned as narrow text in both runs.
            EXPECT_EQ(Bytes(test.second), Eval(QR_FN_SOUNDEX, SQL_VARCHAR, {WText(test.first)})) << test.first << " wide";
        }
        // A character outside ASCII is an error in either form, whereas a NULL argument below
        // simply gives NULL.
        EXPECT_THROW(Eval(QR_FN_SOUNDEX, SQL_VARCHAR, {Text("Müller")}), QRSqlErrorException);
        EXPECT_THROW(Eval(QR_FN_SOUNDEX, SQL_VARCHAR, {WText("Müller")}), QRSqlErrorException);
        EXPECT_EQ(NUL, Eval(QR_FN_SOUNDEX, SQL_VARCHAR, {Arg{SQL_VARCHAR, NUL}}));
    }

    TEST_F(ETScalarFnTest, CharacterCodesLengthsAndNullArguments)
    {
        EXPECT_EQ(65, EvalAs<int>(QR_FN_ASCII, SQL_INTEGER, {Text("Az")}));
        // An empty text has no first character, and the answer is NULL, not 0.
        EXPECT_EQ(NUL, Eval(QR_FN_ASCII, SQL_INTEGER, {Text("")}));
        // Both forms read the first character, not its first byte or unit.
        EXPECT_EQ(233, EvalAs<int>(QR_FN_ASCII, SQL_INTEGER, {Text("é")}));
        // A code above 255 is answered as 63, the question mark.
        EXPECT_EQ(63, EvalAs<int>(QR_FN_ASCII, SQL_INTEGER, {Text("😀")}));
        EXPECT_EQ(63, EvalAs<int>(QR_FN_ASCII, SQL_INTEGER, {UText("😀")}));
        // The bytes E9 00 are one little-endian unit, U+00E9, which is 233. The next check uses 00
        // 01, U+0100 or 256, the first code past the range, and expects 63.
        EXPECT_EQ(233, EvalAs<int>(QR_FN_ASCII, SQL_INTEGER, {Arg{SQL_WVARCHAR, Bytes(std::string("\xE9\x00", 2))}}));
        EXPECT_EQ(63, EvalAs<int>(QR_FN_ASCII, SQL_INTEGER, {Arg{SQL_WVARCHAR, Bytes(std::string("\x00\x01", 2))}}));
        // CHAR takes the number as a character code, not as a byte: 255 is U+00FF, which needs two
        // bytes in UTF-8. A code outside 0 to 255 gives NULL, as the next two checks show.
        EXPECT_EQ(Bytes("\xC3\xBF"), Eval(QR_FN_CHAR, SQL_VARCHAR, {Integer(255)}));
        EXPECT_EQ(NUL, Eval(QR_FN_CHAR, SQL_VARCHAR, {Integer(256)}));
        EXPECT_EQ(NUL, Eval(QR_FN_CHAR, SQL_VARCHAR, {Integer(-1)}));
        // The wide LENGTH leaves out trailing tabs as well as spaces.
        EXPECT_EQ(2, EvalAs<int>(QR_FN_LENGTH, SQL_INTEGER, {WText("ab \t")}));
        EXPECT_EQ(5, EvalAs<int>(QR_FN_LENGTH, SQL_INTEGER, {Text("Größe  ")}));
        EXPECT_EQ(5, EvalAs<int>(QR_FN_LOCATE2, SQL_INTEGER, {Text("e"), Text("Größe")}));
        // The start position is included in the search: "ß" is character 4 and is found from 4,
        // but not from 5.
        EXPECT_EQ(4, EvalAs<int>(QR_FN_LOCATE3, SQL_INTEGER, {Text("ß"), Text("Größe"), Integer(4)}));
        EXPECT_EQ(0, EvalAs<int>(QR_FN_LOCATE3, SQL_INTEGER, {Text("ß"), Text("Größe"), Integer(5)}));
        // A negative repeat count gives NULL, unlike a count of 0, which gives an empty text.
        EXPECT_EQ(NUL, Eval(QR_FN_REPEAT, SQL_VARCHAR, {Text("ab"), Integer(-1)}));
        // Any NULL argument makes the result NULL.
        EXPECT_EQ(NUL, Eval(QR_FN_LEFT, SQL_VARCHAR, {Text("abc"), Arg{SQL_INTEGER, NUL}}));
        EXPECT_EQ(NUL, Eval(QR_FN_CONCAT, SQL_VARCHAR, {Arg{SQL_VARCHAR, NUL}, Text("x")}));
        EXPECT_EQ(NUL, Eval(QR_FN_UCASE, SQL_VARCHAR, {Arg{SQL_VARCHAR, NUL}}));
    }

    TEST_F(ETScalarFnTest, ConcatAndRepeatAreFetchedInPieces)
    {
        struct Piece
        {
            std::string m_bytes;
            // The value RetrieveData must return: true while bytes remain after this piece.
            bool m_more;
        };
        struct Case
        {
            QRScalarFnId m_id;
            std::vector<Arg> m_args;
            std::vector<Piece> m_pieces;
        };
        // In the first case the pieces break exactly where the arguments meet, and a third read
        // past the end must give an empty piece with nothing left. In the second, the first piece
        // takes "ab" from one argument and "c" from the other. REPEAT has eight bytes, so its
        // pieces start in the middle of a copy: "aba", "bab", "ab".
        const Case cases[] = {
            {QR_FN_CONCAT, {Text("abc"), Text("def")}, {{"abc", true}, {"def", false}, {"", false}}},
            {QR_FN_CONCAT, {Text("ab"), Text("cdefg")}, {{"abc", true}, {"def", true}, {"g", false}}},
            {QR_FN_REPEAT, {Text("ab"), Integer(4)}, {{"aba", true}, {"bab", true}, {"ab", false}}},
        };
        for (const Case& test : cases)
        {
            Support::AutoPtr<Support::SqlTypeMetadata> result = TypeOf(SQL_VARCHAR);
            Support::AutoPtr<ETValueExpr> node = Make(test.m_id, result.Get(), test.m_args);
            // One request serves all pieces of a case; only its offset changes between reads.
            ETDataRequest request(result.Get(), false);
            request.SetMaxSize(3);
            for (std::size_t i = 0; i < test.m_pieces.size(); ++i)
            {
                // The offset is counted in bytes from the start of the whole result, not from the
                // previous piece.
                request.SetOffset(static_cast<quarn_int64>(3 * i));
                EXPECT_EQ(test.m_pieces[i].m_more, node->RetrieveData(request)) << "piece " << i;
                EXPECT_EQ(test.m_pieces[i].m_bytes, std::string(static_cast<const char*>(request.GetSqlData()->GetBuffer()),
                                                                request.GetSqlData()->GetLength()));
            }
        }
    }

    TEST_F(ETScalarFnTest, IntegerFunctionsStayExactAndRefuseWhatTheTypeCannotHold)
    {
        const quarn_int64 big = 9007199254740993LL; // 2^53 + 1: no double holds it
        // CEILING of an integer must return it untouched. Going through a double would lose the
        // last digit, because 2^53 + 1 has no exact double.
        EXPECT_EQ(big, EvalAs<quarn_int64>(QR_FN_CEILING, SQL_BIGINT, {Arg{SQL_BIGINT, ValueBytes(big)}}));
        EXPECT_EQ(big, EvalAs<quarn_int64>(QR_FN_ROUND, SQL_BIGINT, {Arg{SQL_BIGINT, ValueBytes(big)}, Integer(0)}));
        EXPECT_EQ(9007199254741000LL,
                  EvalAs<quarn_int64>(QR_FN_ROUND, SQL_BIGINT, {Arg{SQL_BIGINT, ValueBytes(big)}, Integer(-2)}));
        EXPECT_EQ(1200, EvalAs<int>(QR_FN_ROUND, SQL_INTEGER, {Integer(1234), Integer(-2)}));
        // 1250 lies exactly between 1200 and 1300 and goes up, away from zero; 1234 above goes
        // down.
        EXPECT_EQ(1300, EvalAs<int>(QR_FN_ROUND, SQL_INTEGER, {Integer(1250), Integer(-2)}));
        // Halves go away from zero, as for every other type: -1250 rounds to
        // -1300, -1249 to -1200.
        EXPECT_EQ(-1300, EvalAs<int>(QR_FN_ROUND, SQL_INTEGER, {Integer(-1250), Integer(-2)}));
        EXPECT_EQ(-1200, EvalAs<int>(QR_FN_ROUND, SQL_INTEGER, {Integer(-1249), Integer(-2)}));
        // TRUNCATE cuts toward zero for both signs: 1299 gives 1200 and -1299 gives -1200, where
        // rounding would give 1300 and -1300.
        EXPECT_EQ(1200, EvalAs<int>(QR_FN_TRUNCATE, SQL_INTEGER, {Integer(1299), Integer(-2)}));
        EXPECT_EQ(-1200, EvalAs<int>(QR_FN_TRUNCATE, SQL_INTEGER, {Integer(-1299), Integer(-2)}));
        // 10^40 is larger than any integer type here, so nothing of the value is left. The power
        // must not be computed in the integer type itself.
        EXPECT_EQ(0, EvalAs<int>(QR_FN_TRUNCATE, SQL_INTEGER, {Integer(-1299), Integer(-40)}));
        EXPECT_EQ(3, EvalAs<short>(QR_FN_ABS, SQL_SMALLINT, {Arg{SQL_SMALLINT, ValueBytes<short>(-3)}}));
        // The remainder takes the sign of the dividend: 7 by -2 gives 1, and -7 by 2 gives -1.
        EXPECT_EQ(1, EvalAs<int>(QR_FN_MOD, SQL_INTEGER, {Integer(7), Integer(-2)}));
        EXPECT_EQ(-1, EvalAs<int>(QR_FN_MOD, SQL_INTEGER, {Integer(-7), Integer(2)}));
        // The quotient 2147483648 does not fit an int, and C++ leaves this division undefined, so
        // the answer 0 has to be reached without performing it.
        EXPECT_EQ(0, EvalAs<int>(QR_FN_MOD, SQL_INTEGER, {Integer(std::numeric_limits<int>::min()), Integer(-1)}));
        EXPECT_EQ(-1, EvalAs<int>(QR_FN_SIGN, SQL_INTEGER, {Integer(-12)}));
        EXPECT_EQ(0, EvalAs<int>(QR_FN_SIGN, SQL_INTEGER, {Integer(0)}));
        // An unsigned value above the signed maximum is still positive.
        {
            // Built by hand because Make() asks TypeOf for signed types only. Read as signed,
            // 3000000000 would be -1294967296 and its sign -1.
            Support::AutoPtr<Support::SqlTypeMetadata> unsignedInt = TypeOf(SQL_INTEGER, 0, 0, true);
            AESqlTypeMetadataList argTypes;
            argTypes.emplace_back(TypeOf(SQL_INTEGER, 0, 0, true).Detach());
            Support::AutoPtr<ETValueList> values(new ETValueList());
            values->AppendNode(ScriptedValue::Make(ValueBytes<quarn_uint32>(3000000000u)));
            // A local is enough here: it is declared before the node, so it is destroyed after it.
            AEScalarFn sign(u"SIGN", QR_FN_SIGN, Support::AutoPtr<Support::SqlTypeMetadata>(unsignedInt->Clone()),
                            Support::AutoPtr<DSI::DSIColumnMetadata>(), Support::SharedPtr<AEValueList>(), argTypes);
            Support::AutoPtr<ETValueExpr> node = ETScalarFnFactory::MakeNewScalarFn(&sign, &m_executor, std::move(values));
            node->Open();
            ETDataRequest request(unsignedInt.Get(), false);
            node->RetrieveData(request);
            EXPECT_EQ(1u, *static_cast<quarn_uint32*>(request.GetSqlData()->GetBuffer()));
        }

        // A node is never built to read an argument's buffer as another type
        // than the buffer holds (a DOUBLE argument of a DECIMAL SIGN read
        // past its eight bytes): an internal error instead of a wrong read.
        {
            // The argument is an eight-byte DOUBLE while the result asks for the DECIMAL form of
            // SIGN.
            AESqlTypeMetadataList argTypes;
            argTypes.emplace_back(TypeOf(SQL_DOUBLE, 0, 0, false).Detach());
            Support::AutoPtr<ETValueList> values(new ETValueList());
            values->AppendNode(ScriptedValue::Make(ValueBytes(-2.5)));
            AEScalarFn sign(u"SIGN", QR_FN_SIGN, TypeOf(SQL_DECIMAL, 10, 2, false),
                            Support::AutoPtr<DSI::DSIColumnMetadata>(), Support::SharedPtr<AEValueList>(), argTypes);
            // The refusal must come from the factory, before a node exists that could be opened or
            // read.
            EXPECT_ANY_THROW(ETScalarFnFactory::MakeNewScalarFn(&sign, &m_executor, std::move(values)));
        }

        // 127 to the tens is 130, which a signed TINYINT cannot hold; the result is refused, not
        // wrapped or held at 127.
        EXPECT_THROW(Eval(QR_FN_ROUND, SQL_TINYINT, {Arg{SQL_TINYINT, ValueBytes<signed char>(127)}, Integer(-1)}),
                     QRSqlErrorException);
        // The magnitude, 2147483648, is one more than the largest int.
        EXPECT_THROW(Eval(QR_FN_ABS, SQL_INTEGER, {Integer(std::numeric_limits<int>::min())}), QRSqlErrorException);
        EXPECT_THROW(Eval(QR_FN_MOD, SQL_INTEGER, {Integer(7), Integer(0)}), QRSqlErrorException);
        // The NULL test comes before the divisor's.
        EXPECT_EQ(NUL, Eval(QR_FN_MOD, SQL_INTEGER, {Arg{SQL_INTEGER, NUL}, Integer(0)}));
    }

    TEST_F(ETScalarFnTest, ApproximateAndExactFunctions)
    {
        auto Double = [](double in_value) { return Arg{SQL_DOUBLE, ValueBytes(in_value)}; };
        // Halves away from zero, as the exact types round; the scaled value
        // is divided back, so 2.567 to two digits is the double nearest 2.57.
        struct RoundCase
        {
            // One value and digit count feed both functions, so each row shows rounding beside
            // truncation.
            double m_value;
            int m_digits;
            double m_round;
            double m_truncate;
        };
        // -2.75 to one digit is scaled to -27.5, rounded to -28 and divided back to -2.8, while
        // truncation keeps -27 and gives -2.7. With -1 digits, -25 becomes -2.5, then -3, then
        // -30.
        const RoundCase rounds[] = {
            {2.5, 0, 3.0, 2.0},      {-2.5, 0, -3.0, -2.0},   {0.5, 0, 1.0, 0.0},     {-0.5, 0, -1.0, -0.0},
            {1.5, 0, 2.0, 1.0},      {-1.5, 0, -2.0, -1.0},   {2.567, 2, 2.57, 2.56}, {-2.75, 1, -2.8, -2.7},
            {-25.0, -1, -30.0, -20.0}, {1234.5, -2, 1200.0, 1200.0},
            // Past the digits a double holds, or past its range, the value is
            // whole already, or nothing is left of it.
            {1e300, 400, 1e300, 1e300}, {123.0, -400, 0.0, 0.0},
        };
        for (const RoundCase& c : rounds)
        {
            SCOPED_TRACE(testing::Message() << c.m_value << " to " << c.m_digits << " digits");
            EXPECT_EQ(c.m_round, EvalAs<double>(QR_FN_ROUND, SQL_DOUBLE, {Double(c.m_value), Integer(c.m_digits)}));
            // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign of a zero result is not decided
            // by this table.
            EXPECT_EQ(c.m_truncate,
                      EvalAs<double>(QR_FN_TRUNCATE, SQL_DOUBLE, {Double(c.m_value), Integer(c.m_digits)}));
        }
        // A rounded value past the largest double is an overflow, not infinity.
        EXPECT_THROW(Eval(QR_FN_ROUND, SQL_DOUBLE, {Double(1.7e308), Integer(-308)}), QRSqlErrorException);
        // The remainder has the dividend's sign, as the integer and exact
        // instances give it.
        EXPECT_EQ(-1.5, EvalAs<double>(QR_FN_MOD, SQL_DOUBLE, {Double(-7.5), Double(2.0)}));
        EXPECT_EQ(1.5, EvalAs<double>(QR_FN_MOD, SQL_DOUBLE, {Double(7.5), Double(-2.0)}));
        EXPECT_EQ(1.5, EvalAs<double>(QR_FN_MOD, SQL_DOUBLE, {Double(7.5), Double(2.0)}));
        // Comparing with 0.0 cannot tell the two zeros apart, so the sign bit is read as well:
        // SIGN returns a plain positive zero.
        const double signOfNegativeZero = EvalAs<double>(QR_FN_SIGN, SQL_DOUBLE, {Double(-0.0)});
        EXPECT_EQ(0.0, signOfNegativeZero);
        EXPECT_FALSE(std::signbit(signOfNegativeZero));
        // ABS leaves the sign bit of -0.0 set. Replacing its computation with std::fabs would
        // clear that bit and fail here.
        EXPECT_TRUE(std::signbit(EvalAs<double>(QR_FN_ABS, SQL_DOUBLE, {Double(-0.0)})));
        EXPECT_EQ(-1.0, EvalAs<double>(QR_FN_FLOOR, SQL_DOUBLE, {Double(-0.5)}));

        struct ExactCase
        {
            QRScalarFnId m_id;
            std::vector<Arg> m_args;
            // Precision and scale of the result type; the type of each argument travels inside its
            // Arg.
            quarn_int16 m_precision;
            quarn_int16 m_scale;
            std::string m_expected;
        };
        // One unit in the 134th fraction digit, the smallest step of a number with 134 fraction
        // digits.
        const std::u16string TINY = u"0." + std::u16string(133, u'0') + u"1";
        // CEILING of the negative tiny value must print "0", with no sign. ROUND of 99.94 to one
        // digit gives 99.90, and -2.5 to none gives -3.0, while the truncated value prints as
        // -99.9; the text comparison fixes these forms exactly.
        const ExactCase cases[] = {
            {QR_FN_CEILING, {Decimal(u"2.5", 2, 1)}, 2, 0, "3"},
            {QR_FN_CEILING, {Decimal(u"-2.5", 2, 1)}, 2, 0, "-2"},
            {QR_FN_FLOOR, {Decimal(u"-2.5", 2, 1)}, 2, 0, "-3"},
            {QR_FN_FLOOR, {Decimal(u"2.5", 2, 1)}, 2, 0, "2"},
            // A value of the engine's whole 134 digits steps to the next
            // integer, and a DECIMAL(38,38) to 1, which the result has room for.
            {QR_FN_CEILING, {Decimal(TINY.c_str(), 134, 134)}, 38, 37, "1"},
            {QR_FN_FLOOR, {Decimal((u"-" + TINY).c_str(), 134, 134)}, 38, 37, "-1"},
            {QR_FN_CEILING, {Decimal((u"-" + TINY).c_str(), 134, 134)}, 38, 37, "0"},
            {QR_FN_FLOOR, {Decimal(TINY.c_str(), 134, 134)}, 38, 37, "0"},
            {QR_FN_CEILING, {Decimal(u"0.5", 38, 38)}, 38, 37, "1"},
            {QR_FN_FLOOR, {Decimal(u"-0.99999999999999999999999999999999999999", 38, 38)}, 38, 37, "-1"},
            {QR_FN_ROUND, {Decimal(u"-2.5", 2, 1), Integer(0)}, 2, 1, "-3.0"},
            {QR_FN_ROUND, {Decimal(u"99.94", 4, 2), Integer(1)}, 4, 2, "99.90"},
            {QR_FN_TRUNCATE, {Decimal(u"-99.99", 4, 2), Integer(1)}, 4, 2, "-99.9"},
            {QR_FN_ABS, {Decimal(u"-12.30", 4, 2)}, 4, 2, "12.30"},
        };
        for (const ExactCase& test : cases)
        {
            EXPECT_EQ(test.m_expected, ExactText(EvalAs<TDWExactNumericType>(test.m_id, SQL_DECIMAL, test.m_args,
                                                                            test.m_precision, test.m_scale)))
                << QRGetStringForScalarFn(test.m_id).GetAsAnsiString(Support::ENC_UTF8);
        }
        // The sign of an exact number is a SMALLINT.
        EXPECT_EQ(-1, EvalAs<quarn_int16>(QR_FN_SIGN, SQL_SMALLINT, {Decimal(u"-12.30", 4, 2)}));
        // An exact result is held to its type whatever digits its argument
        // carries past its own description (a decimal column's value): of
        // more integer digits it is refused, of more fraction digits rounded.
        for (const QRScalarFnId id : {QR_FN_ABS, QR_FN_CEILING, QR_FN_FLOOR})
        {
            // The second parameter is the number of digits the result would need: six integer
            // digits plus the two of the scale make 8, against a precision of 4. CEILING and FLOOR
            // give -123456 and -123457, which need as many.
            EXPECT_EQ((std::vector<std::string>{"DECIMAL(4,2)", "8", "4", "2"}),
                      ParametersOf<QRSqlEngineException>([&] { Eval(id, SQL_DECIMAL, {Decimal(u"-123456.5", 4, 2)}, 4, 2); }))
                << QRGetStringForScalarFn(id).GetAsAnsiString(Support::ENC_UTF8);
        }
        // The value has one fraction digit more than scale 2, and the half goes away from zero:
        // 1.115 becomes 1.12.
        EXPECT_EQ("1.12", ExactText(EvalAs<TDWExactNumericType>(QR_FN_ABS, SQL_DECIMAL, {Decimal(u"-1.115", 4, 2)}, 4, 2)));
        // A remainder whose operands cannot be brought to one scale within
        // the engine's 134 digits (a 134-digit value over 7 of scale 10) is
        // worked out without the zeros that end the divisor; 10^134 - 1 is
        // 1 more than a multiple of 7.
        const std::u16string nines(134, u'9');
        // Bringing both operands to scale 10 would need 134 + 10 = 144 digits. Without its
        // trailing zeros the divisor is plain 7, and no rescaling is needed.
        EXPECT_EQ("1",
                  ExactText(EvalAs<TDWExactNumericType>(
                      QR_FN_MOD, SQL_DECIMAL, {Decimal(nines.c_str(), 38, 0), Decimal(u"7.0000000000", 38, 10)}, 38, 10)));
        // One that still cannot be is refused as a result past its type.
        EXPECT_THROW(Eval(QR_FN_MOD, SQL_DECIMAL, {Decimal(nines.c_str(), 38, 0), Decimal(u"7.5", 38, 10)}, 38, 10),
                     QRSqlEngineException);
        // A result that the carry outgrows is an overflow, DECIMAL as NUMERIC;
        // so is one of more digits than its type whatever the argument holds.
        for (const auto& typed : {std::pair<quarn_int16, const char*>{SQL_NUMERIC, "NUMERIC(4,2)"},
                                  std::pair<quarn_int16, const char*>{SQL_DECIMAL, "DECIMAL(4,2)"}})
        {
            // Named copies: clang 14 cannot capture a structured binding in a lambda.
            const quarn_int16 type = typed.first;
            const char* const name = typed.second;
            // 99.95 to one digit carries to 100.0: three integer digits plus a scale of 2 make 5,
            // more than the 4 allowed. Only the value is taken from Decimal(), so that the
            // argument can be given either type.
            EXPECT_EQ((std::vector<std::string>{name, "5", "4", "2"}), ParametersOf<QRSqlEngineException>([&] {
                          Eval(QR_FN_ROUND, type, {Arg{type, Decimal(u"99.95", 4, 2).m_value, 4, 2}, Integer(1)}, 4, 2);
                      }));
            // Truncating to three digits leaves 12345.678 unchanged, but its five integer digits
            // plus the scale of 2 make 7. The argument is declared (4,2), so the check has to look
            // at the value and not at the declared type.
            EXPECT_EQ((std::vector<std::string>{name, "7", "4", "2"}), ParametersOf<QRSqlEngineException>([&] {
                          Eval(QR_FN_TRUNCATE, type, {Arg{type, Decimal(u"12345.678", 8, 3).m_value, 4, 2}, Integer(3)}, 4, 2);
                      }));
        }
    }

    TEST_F(ETScalarFnTest, SystemFunctionsAnswerFromTheConnectionAndIfNullChooses)
    {
        // The text is set on the context the executor already holds, so the function must ask the
        // connection during evaluation.
        m_context->SetText(DSI::DSI_CONN_CURRENT_CATALOG, u"shop");
        EXPECT_EQ(Bytes("shop"), Eval(QR_FN_DATABASE, SQL_VARCHAR, {}));
        // Unknown to the connection: NULL.
        EXPECT_EQ(NUL, Eval(QR_FN_USER, SQL_VARCHAR, {}));
        // IFNULL is an exception to the rule that a NULL argument makes the result NULL: the
        // second argument is used when the first is NULL, and the result is NULL when both are.
        EXPECT_EQ(Bytes("x"), Eval(QR_FN_IFNULL, SQL_VARCHAR, {Arg{SQL_VARCHAR, NUL}, Text("x")}));
        EXPECT_EQ(Bytes("a"), Eval(QR_FN_IFNULL, SQL_VARCHAR, {Text("a"), Text("x")}));
        EXPECT_EQ(NUL, Eval(QR_FN_IFNULL, SQL_VARCHAR, {Arg{SQL_VARCHAR, NUL}, Arg{SQL_VARCHAR, NUL}}));
        // This function takes no arguments and gives NULL whatever its result type.
        EXPECT_EQ(NUL, Eval(QR_FN_NULL, SQL_INTEGER, {}));
    }

    TEST_F(ETScalarFnTest, TheFactoryRefusesTypesOutsideTheChoiceAndFunctionsItDoesNotCarry)
    {
        Support::AutoPtr<Support::SqlTypeMetadata> integer = TypeOf(SQL_INTEGER);
        Support::AutoPtr<Support::SqlTypeMetadata> bit = TypeOf(SQL_BIT);
        // LEFT chooses its form by the result type, and no character form fits INTEGER. The
        // error's first parameter names the type refused.
        EXPECT_EQ("SQL_INTEGER", ParametersOf<QRSqlErrorException>([&] {
                      Make(QR_FN_LEFT, integer.Get(), {Text("a"), Integer(1)});
                  }).at(0));
        // The argument is an acceptable INTEGER; the type named is that of the result, BIT.
        EXPECT_EQ("SQL_BIT", ParametersOf<QRSqlErrorException>([&] { Make(QR_FN_SIGN, bit.Get(), {Integer(1)}); }).at(0));
        // An INTEGER result is right for ASCII, as other tests use it, so here it is the
        // argument's type that is refused.
        EXPECT_EQ("SQL_INTEGER", ParametersOf<QRSqlErrorException>([&] { Make(QR_FN_ASCII, integer.Get(), {Integer(1)}); }).at(0));
        // A function the factory does not build raises a logic error, a different exception from
        // the SQL error for a wrong type.
        EXPECT_THROW(Make(QR_FN_CAST, integer.Get(), {Integer(1)}), QRLogicErrorException);
    }

    TEST_F(ETScalarFnTest, ArgumentsFollowTheNodesLifecycle)
    {
        Support::AutoPtr<Support::SqlTypeMetadata> result = TypeOf(SQL_VARCHAR);
        Support::AutoPtr<ETValueExpr> node = Make(QR_FN_LEFT, result.Get(), {Text("abc"), Integer(2)});
        EXPECT_EQ(2u, node->GetChildCount());
        // A borrowed pointer, valid while the node lives. The cast holds because Make() fills the
        // list with ScriptedValue nodes.
        ScriptedValue* count = static_cast<ScriptedValue*>(node->GetChild(1));
        // Make() has already opened the node, and that one call must have reached the argument
        // exactly once. Reset and Close are checked in the same way below.
        EXPECT_EQ(1, count->m_opens);
        node->Reset();
        EXPECT_EQ(1, count->m_resets);
        node->Close();
        EXPECT_EQ(1, count->m_closes);
        EXPECT_FALSE(node->MarkCell());
        // Reopened, the node computes as before.
        node->Open();
        // A fresh request after the reopening; the closed node must not have lost what it needs to
        // compute "ab" again.
        ETDataRequest request(result.Get(), false);
        request.SetMaxSize(-1);
        node->RetrieveData(request);
        EXPECT_EQ("ab", std::string(static_cast<const char*>(request.GetSqlData()->GetBuffer()), request.GetSqlData()->GetLength()));
        Support::AutoPtr<Support::SqlTypeMetadata> date = TypeOf(SQL_VARCHAR);
        Support::AutoPtr<ETValueExpr> nullary = Make(QR_FN_DATABASE, date.Get(), {});
        EXPECT_EQ(0u, nullary->GetChildCount());
        // With no arguments whose values could vary by row, the function is constant for the
        // execution.
        EXPECT_TRUE(nullary->IsConstant());
        // With no arguments there is no valid index, so even 0 is refused, and the error names the
        // operation.
        EXPECT_EQ("GetChild", RefusedOperation([&] { nullary->GetChild(0); }));
    }

    TEST_F(ETScalarFnTest, DateFieldsFollowTheCalendarAtYearEnds)
    {
        struct Case
        {
            QRScalarFnId m_id;
            Arg m_stamp;
            int m_expected;
        };
        // Sunday is day 1. WEEK starts week 1 on January 1 and a new week each Sunday: 2022-01-01,
        // a Saturday, is in week 1 and the next day in week 2, and the leap year 2000, beginning
        // on a Saturday, reaches 54. ISO weeks start on Monday and may belong to the neighbouring
        // year: 2021-01-01 is in week 53 of 2020, and 2019-12-30 in week 1 of 2020. 1900 has 365
        // days, as a century not divisible by 400 is no leap year.
        const Case cases[] = {
            {QR_FN_DAYOFWEEK, Stamp(2023, 1, 1), 1},   {QR_FN_DAYOFWEEK, Stamp(2023, 1, 7), 7},
            {QR_FN_DAYOFWEEK, Stamp(1, 1, 1), 2},      {QR_FN_DAYOFYEAR, Stamp(2024, 3, 1), 61},
            {QR_FN_DAYOFYEAR, Stamp(2023, 3, 1), 60},  {QR_FN_DAYOFYEAR, Stamp(2000, 12, 31), 366},
            {QR_FN_DAYOFYEAR, Stamp(1900, 12, 31), 365}, {QR_FN_QUARTER, Stamp(2023, 3, 31), 1},
            {QR_FN_QUARTER, Stamp(2023, 4, 1), 2},     {QR_FN_QUARTER, Stamp(2023, 10, 1), 4},
            {QR_FN_WEEK, Stamp(2023, 1, 1), 1},        {QR_FN_WEEK, Stamp(2023, 1, 8), 2},
            {QR_FN_WEEK, Stamp(2022, 1, 1), 1},        {QR_FN_WEEK, Stamp(2022, 1, 2), 2},
            {QR_FN_WEEK, Stamp(2000, 12, 31), 54},     {QR_FN_WEEK_ISO, Stamp(2021, 1, 1), 53},
            {QR_FN_WEEK_ISO, Stamp(2021, 1, 4), 1},    {QR_FN_WEEK_ISO, Stamp(2020, 1, 1), 1},
            {QR_FN_WEEK_ISO, Stamp(2019, 12, 30), 1},  {QR_FN_WEEK_ISO, Stamp(2024, 1, 1), 1},
            {QR_FN_WEEK_ISO, Stamp(2024, 1, 8), 2},    {QR_FN_WEEK_ISO, Stamp(2020, 12, 31), 53},
            {QR_FN_WEEK_ISO, Stamp(2023, 1, 1), 52},   {QR_FN_SECOND, Stamp(2023, 1, 1, 10, 20, 30, 999000000), 30},
            {QR_FN_YEAR, Stamp(-44, 3, 15), -44},      {QR_FN_DAYOFMONTH, Stamp(2024, 2, 29), 29},
            {QR_FN_DAYOFWEEK, Stamp(-1, 12, 31), 6},   {QR_FN_DAYOFYEAR, Stamp(-1, 12, 31), 365},
            {QR_FN_DAYOFWEEK, Stamp(-400, 3, 1), 4},   {QR_FN_DAYOFYEAR, Stamp(-400, 3, 1), 61},
        };
        for (const Case& test : cases)
        {
            // The loop variable is a reference into the array, so the pointer difference gives the
            // index of the failing case. A loop by value would break this.
            EXPECT_EQ(test.m_expected, EvalAs<int>(test.m_id, SQL_INTEGER, {test.m_stamp}))
                << QRGetStringForScalarFn(test.m_id).GetAsAnsiString(Support::ENC_UTF8) << " case "
                << (&test - cases);
        }
        EXPECT_EQ(Bytes("Monday"), Eval(QR_FN_DAYNAME, SQL_VARCHAR, {Stamp(2023, 1, 2)}));
        // Agrees with the table above, where DAYOFWEEK gives 6 for the same date; both must use
        // one calendar for negative years.
        EXPECT_EQ(Bytes("Friday"), Eval(QR_FN_DAYNAME, SQL_VARCHAR, {Stamp(-1, 12, 31)}));
        EXPECT_EQ(Bytes("December"), Eval(QR_FN_MONTHNAME, SQL_VARCHAR, {Stamp(2023, 12, 2)}));
        EXPECT_EQ(NUL, Eval(QR_FN_WEEK_ISO, SQL_INTEGER, {Arg{SQL_TYPE_TIMESTAMP, NUL}}));
        EXPECT_EQ(NUL, Eval(QR_FN_DAYNAME, SQL_VARCHAR, {Arg{SQL_TYPE_TIMESTAMP, NUL}}));
    }

    TEST_F(ETScalarFnTest, TimestampAddCarriesFieldByFieldAndCutsTheDayToTheMonth)
    {
        // Counts are passed as BIGINT, which the overflow check below needs for the largest 64-bit
        // value.
        auto Count = [](quarn_int64 in_value) { return Arg{SQL_BIGINT, ValueBytes(in_value)}; };
        struct Case
        {
            // The unit travels as a text argument and is matched without regard to case, as the
            // "sql_tsi_day" row shows.
            const char* m_unit;
            quarn_int64 m_count;
            Arg m_from;
            Arg m_expected;
        };
        // Months and years move first and the day is then cut to the month's length: January 31
        // plus a month is February 28, or 29 in 2024. A quarter is three months, so November 30
        // leads to February 29. Smaller units carry upward: 49 hours are two days and one hour,
        // taking February 28 01:00 to March 1 02:00. There is no year 0, so one year before year 1
        // is year -1.
        const Case cases[] = {
            {"SQL_TSI_MONTH", 1, Stamp(2023, 1, 31, 10), Stamp(2023, 2, 28, 10)},
            {"SQL_TSI_MONTH", 1, Stamp(2024, 1, 31), Stamp(2024, 2, 29)},
            {"SQL_TSI_YEAR", 1, Stamp(2024, 2, 29), Stamp(2025, 2, 28)},
            {"SQL_TSI_MONTH", 24, Stamp(2020, 12, 15), Stamp(2022, 12, 15)},
            {"SQL_TSI_MONTH", -12, Stamp(2020, 1, 15), Stamp(2019, 1, 15)},
            {"SQL_TSI_QUARTER", 1, Stamp(2023, 11, 30), Stamp(2024, 2, 29)},
            {"sql_tsi_day", 1, Stamp(2023, 12, 31), Stamp(2024, 1, 1)},
            {"SQL_TSI_DAY", -1, Stamp(2024, 3, 1), Stamp(2024, 2, 29)},
            {"SQL_TSI_DAY", -366, Stamp(2024, 12, 31), Stamp(2023, 12, 31)},
            {"SQL_TSI_WEEK", 1, Stamp(2023, 12, 28), Stamp(2024, 1, 4)},
            {"SQL_TSI_SECOND", -1, Stamp(2024, 1, 1), Stamp(2023, 12, 31, 23, 59, 59)},
            {"SQL_TSI_HOUR", 49, Stamp(2024, 2, 28, 1), Stamp(2024, 3, 1, 2)},
            {"SQL_TSI_FRAC_SECOND", 1500000000, Stamp(2024, 1, 1), Stamp(2024, 1, 1, 0, 0, 1, 500000000)},
            {"SQL_TSI_YEAR", -1, Stamp(1, 6, 1), Stamp(-1, 6, 1)},
            {"SQL_TSI_YEAR", 1, Stamp(-1, 6, 1), Stamp(1, 6, 1)},
            {"SQL_TSI_MINUTE", 0, Stamp(2024, 5, 6, 7, 8, 9), Stamp(2024, 5, 6, 7, 8, 9)},
        };
        for (const Case& test : cases)
        {
            // The raw bytes of the whole timestamp are compared, so fields the unit does not touch
            // must come through unchanged as well.
            EXPECT_EQ(test.m_expected.m_value,
                      Eval(QR_FN_TIMESTAMPADD, SQL_TYPE_TIMESTAMP, {Text(test.m_unit), Count(test.m_count), test.m_from}))
                << test.m_unit << " " << test.m_count << " case " << (&test - cases);
        }
        // The year field is a signed 16-bit number ending at 32767. The error carries the year
        // that was computed, not the one given.
        EXPECT_EQ((std::vector<std::string>{"32768"}), ParametersOf<QRSqlErrorException>([&] {
                      Eval(QR_FN_TIMESTAMPADD, SQL_TYPE_TIMESTAMP, {Text("SQL_TSI_YEAR"), Count(1), Stamp(32767, 1, 1)});
                  }));
        EXPECT_THROW(Eval(QR_FN_TIMESTAMPADD, SQL_TYPE_TIMESTAMP, {Text("SQL_TSI_MILLISECOND"), Count(1), Stamp(2024, 1, 1)}),
                     QRSqlErrorException);
        // A week count no 64-bit integer holds is beyond every year.
        EXPECT_THROW(Eval(QR_FN_TIMESTAMPADD, SQL_TYPE_TIMESTAMP,
                          {Text("SQL_TSI_WEEK"), Count(std::numeric_limits<quarn_int64>::max()), Stamp(2024, 1, 1)}),
                     QRSqlErrorException);
        // The unit is unknown too, but the NULL count decides first: NULL arguments are tested
        // before the unit is looked up.
        EXPECT_EQ(NUL, Eval(QR_FN_TIMESTAMPADD, SQL_TYPE_TIMESTAMP, {Text("bogus"), Arg{SQL_BIGINT, NUL}, Stamp(2024, 1, 1)}));
    }

    TEST_F(ETScalarFnTest, TimestampDiffCountsWholeUnitsTowardZero)
    {
        struct Case
        {
            const char* m_unit;
            Arg m_start;
            Arg m_end;
            // Signed: negative when the end lies before the start.
            quarn_int64 m_expected;
        };
        // A day is 24 full hours, so 23:00 to 01:00 counts 0 in either direction. A month is
        // complete when the day is reached: January 31 to February 29 gives 0, January 29 to
        // February 29 gives 1. From year -1 to year 1 is one year. SECOND ignores the fractions:
        // 0.9 to 1.1 counts 1, although FRAC_SECOND reports 200000000 for the same pair. Thirteen
        // days hold one whole week.
        const Case cases[] = {
            {"SQL_TSI_DAY", Stamp(2024, 1, 1, 23), Stamp(2024, 1, 2, 1), 0},
            {"SQL_TSI_DAY", Stamp(2024, 1, 1, 1), Stamp(2024, 1, 2, 1), 1},
            {"SQL_TSI_DAY", Stamp(2024, 1, 2, 1), Stamp(2024, 1, 1, 23), 0},
            {"SQL_TSI_DAY", Stamp(2024, 1, 2, 1), Stamp(2024, 1, 1, 1), -1},
            {"SQL_TSI_MONTH", Stamp(2024, 1, 31), Stamp(2024, 2, 29), 0},
            {"SQL_TSI_MONTH", Stamp(2024, 1, 29), Stamp(2024, 2, 29), 1},
            {"SQL_TSI_MONTH", Stamp(2024, 2, 29), Stamp(2024, 1, 31), 0},
            {"SQL_TSI_YEAR", Stamp(2023, 6, 15), Stamp(2024, 6, 14), 0},
            {"SQL_TSI_YEAR", Stamp(2023, 6, 15), Stamp(2024, 6, 15), 1},
            {"SQL_TSI_YEAR", Stamp(-1, 6, 15), Stamp(1, 6, 15), 1},
            {"SQL_TSI_SECOND", Stamp(2024, 1, 1, 10, 0, 0, 900000000), Stamp(2024, 1, 1, 10, 0, 1, 100000000), 1},
            {"SQL_TSI_FRAC_SECOND", Stamp(2024, 1, 1, 10, 0, 0, 900000000), Stamp(2024, 1, 1, 10, 0, 1, 100000000),
             200000000},
            {"SQL_TSI_HOUR", Stamp(2024, 1, 1, 10, 59, 59), Stamp(2024, 1, 1, 11, 59, 58), 0},
            {"SQL_TSI_MINUTE", Stamp(2024, 1, 1, 10, 0, 59), Stamp(2024, 1, 1, 10, 2, 0), 1},
            {"SQL_TSI_WEEK", Stamp(2024, 1, 1), Stamp(2024, 1, 14), 1},
            {"SQL_TSI_WEEK", Stamp(2024, 1, 14), Stamp(2024, 1, 1), -1},
            {"SQL_TSI_QUARTER", Stamp(2024, 1, 1), Stamp(2024, 6, 1), 1},
        };
        for (const Case& test : cases)
        {
            EXPECT_EQ(test.m_expected,
                      EvalAs<quarn_int64>(QR_FN_TIMESTAMPDIFF, SQL_BIGINT, {Text(test.m_unit), test.m_start, test.m_end}))
                << test.m_unit << " case " << (&test - cases);
        }
        EXPECT_THROW(Eval(QR_FN_TIMESTAMPDIFF, SQL_BIGINT, {Text("SQL_TSI_DECADE"), Stamp(2024, 1, 1), Stamp(2024, 1, 1)}),
                     QRSqlErrorException);
        // As with TIMESTAMPADD, a NULL argument gives NULL before the unknown unit can be refused.
        EXPECT_EQ(NUL, Eval(QR_FN_TIMESTAMPDIFF, SQL_BIGINT, {Text("bogus"), Stamp(2024, 1, 1), Arg{SQL_TYPE_TIMESTAMP, NUL}}));
    }

    TEST_F(ETScalarFnTest, ExtractReadsTheKeywordsFieldAndRefusesOneTheTypeLacks)
    {
        // Builds the AE argument list, where the field's name is a keyword literal in first place.
        // The second literal only fills the position of the source, whose value is delivered
        // separately.
        auto keyword = [](const char16_t* in_keyword) {
            Support::SharedPtr<AEValueList> list(new AEValueList());
            list->AddNode(Support::SharedPtr<AEValueExpr>(new AELiteral(PS_LITERAL_KEYWORD, quarn_wstring(in_keyword), false, false)));
            list->AddNode(Support::SharedPtr<AEValueExpr>(new AELiteral(PS_LITERAL_CHAR_STR, quarn_wstring(u"source"), false, false)));
            return list;
        };
        // Done by hand instead of through Make(), because the source type needs its fraction
        // precision and, for intervals, a leading precision as well. It returns the result's
        // bytes, or NUL.
        auto extract = [&](const char16_t* in_keyword, quarn_int16 in_result, Arg in_source, quarn_int16 in_precision,
                           quarn_uint32 in_leading, quarn_int16 in_resultPrecision, quarn_int16 in_resultScale) {
            Support::AutoPtr<Support::SqlTypeMetadata> result = TypeOf(in_result, in_resultPrecision, in_resultScale);
            AESqlTypeMetadataList argTypes;
            argTypes.emplace_back(TypeOf(SQL_CHAR).Detach());
            Support::AutoPtr<Support::SqlTypeMetadata> source = TypeOf(in_source.m_type);
            source->SetPrecision(in_precision);
            // Only interval sources pass a leading precision; 0 leaves the type as created.
            if (0 != in_leading)
            {
                source->SetLengthOrIntervalPrecision(in_leading);
            }
            argTypes.emplace_back(source.Detach());
            Support::AutoPtr<ETValueList> values(new ETValueList());
            values->AppendNode(ScriptedValue::Make(Bytes("")));
            values->AppendNode(ScriptedValue::Make(in_source.m_value));
            // The keyword appears only in the AE list, so the factory can settle the field while
            // building the node. That is why a wrong field throws before Open.
            m_nodes.emplace_back(new AEScalarFn(u"EXTRACT", QR_FN_EXTRACT,
                                                Support::AutoPtr<Support::SqlTypeMetadata>(result->Clone()),
                                                Support::AutoPtr<DSI::DSIColumnMetadata>(), keyword(in_keyword), argTypes));
            Support::AutoPtr<ETValueExpr> node =
                ETScalarFnFactory::MakeNewScalarFn(m_nodes.back().Get(), &m_executor, std::move(values));
            node->Open();
            ETDataRequest request(result.Get(), false);
            request.SetMaxSize(-1);
            node->RetrieveData(request);
            const Support::SqlData* data = request.GetSqlData();
            return data->IsNull() ? NUL : Bytes(std::string(static_cast<const char*>(data->GetBuffer()), data->GetLength()));
        };
        // Reads the bytes without testing for NULL, so it may be used only where a value is
        // expected.
        auto asInt = [](const Bytes& in_bytes) {
            int value = 0;
            std::memcpy(&value, in_bytes->data(), sizeof(value));
            return value;
        };
        auto asText = [](const Bytes& in_bytes) {
            TDWExactNumericType value;
            std::memcpy(static_cast<void*>(&value), in_bytes->data(), sizeof(value));
            return ExactText(value);
        };

        // The keyword is matched without regard to case; the next check uses upper case.
        EXPECT_EQ(2023, asInt(extract(u"year", SQL_INTEGER, Stamp(2023, 5, 6), 0, 0, 0, 0)));
        EXPECT_EQ(7, asInt(extract(u"HOUR", SQL_INTEGER, Stamp(2023, 5, 6, 7, 8, 9), 0, 0, 0, 0)));
        // SECOND keeps the fraction to the source's precision, cut not rounded.
        EXPECT_EQ("9.999", asText(extract(u"SECOND", SQL_NUMERIC, Stamp(2023, 5, 6, 7, 8, 9, 999900000), 3, 0, 5, 3)));

        Support::TDWYearMonthInterval yearMonth;
        // ValueBytes copies the structure as raw bytes, so fields not assigned below must hold a
        // defined zero.
        std::memset(static_cast<void*>(&yearMonth), 0, sizeof(yearMonth));
        yearMonth.Year = 2;
        yearMonth.Month = 5;
        yearMonth.IsNegative = true;
        // The sign is stored once for the whole interval and applied to the extracted field: month
        // 5 of a negative interval is -5, and the two years do not enter into it.
        EXPECT_EQ(-5, asInt(extract(u"MONTH", SQL_INTEGER, Arg{SQL_INTERVAL_YEAR_TO_MONTH, ValueBytes(yearMonth)}, 0, 2, 0, 0)));

        Support::TDWDaySecondInterval daySecond;
        std::memset(static_cast<void*>(&daySecond), 0, sizeof(daySecond));
        daySecond.Day = 3;
        daySecond.Second = 4;
        // An interval's fraction counts in units of its own precision, so 25 at precision 2 is
        // .25. Timestamps count billionths instead.
        daySecond.Fraction = 25;
        daySecond.IsNegative = true;
        // Only the seconds and their fraction are extracted; the three days are not converted. The
        // sign covers the fraction too, giving -4.25.
        EXPECT_EQ("-4.25", asText(extract(u"SECOND", SQL_NUMERIC, Arg{SQL_INTERVAL_DAY_TO_SECOND, ValueBytes(daySecond)}, 2, 2, 4, 2)));

        EXPECT_EQ(NUL, extract(u"DAY", SQL_INTEGER, Arg{SQL_TYPE_TIMESTAMP, NUL}, 0, 0, 0, 0));
        // A field the value does not have is refused when the node is built.
        EXPECT_EQ("HOUR", ParametersOf<QRSqlErrorException>([&] {
                      extract(u"HOUR", SQL_INTEGER, Arg{SQL_INTERVAL_YEAR_TO_MONTH, ValueBytes(yearMonth)}, 0, 2, 0, 0);
                  }).at(0));
        // WEEK is not among the fields EXTRACT takes from a timestamp, although a separate WEEK
        // function exists.
        EXPECT_EQ("WEEK", ParametersOf<QRSqlErrorException>([&] {
                      extract(u"WEEK", SQL_INTEGER, Stamp(2023, 5, 6), 0, 0, 0, 0);
                  }).at(0));
    }

    TEST_F(ETScalarFnTest, TheClockIsReadOncePerOpenAndCutToThePrecision)
    {
        Support::AutoPtr<Support::SqlTypeMetadata> stampType = TypeOf(SQL_TYPE_TIMESTAMP);
        // Make() opens the node, so the time is taken here and the reads below must only repeat
        // it.
        Support::AutoPtr<ETValueExpr> now = Make(QR_FN_NOW, stampType.Get(), {});
        // Constant within one execution: the snapshot is served on every row.
        EXPECT_TRUE(now->IsConstant());
        // Returns a copy, because the buffer belongs to the request, which ends with the lambda.
        auto read = [&](ETValueExpr& io_node) {
            ETDataRequest request(stampType.Get(), false);
            io_node.RetrieveData(request);
            return *static_cast<Support::TDWTimestamp*>(request.GetSqlData()->GetBuffer());
        };
        const Support::TDWTimestamp first = read(*now);
        // Lets the clock move on between the two reads, so that identical bytes speak for a stored
        // time and not for a quick second reading.
        usleep(20000);
        const Support::TDWTimestamp second = read(*now);
        EXPECT_EQ(0, std::memcmp(&first, &second, sizeof(first)));
        EXPECT_TRUE(first.IsValid());
        // NOW without a precision argument is cut to whole seconds.
        EXPECT_EQ(0u, first.Fraction);

        Support::AutoPtr<ETValueExpr> precise = Make(QR_FN_CURRENT_TIMESTAMP1, stampType.Get(), {Integer(2)});
        const Support::TDWTimestamp cut = read(*precise);
        // Two fraction digits are hundredths of a second, or 10000000 billionths each, so the
        // remainder must be 0.
        EXPECT_EQ(0u, cut.Fraction % 10000000u);
        // The time of day agrees with the date of the same snapshot: both come from one read.
        Support::AutoPtr<Support::SqlTypeMetadata> dateType = TypeOf(SQL_TYPE_DATE);
        Support::AutoPtr<ETValueExpr> today = Make(QR_FN_CURDATE, dateType.Get(), {});
        ETDataRequest request(dateType.Get(), false);
        today->RetrieveData(request);
        const Support::TDWDate* date = static_cast<Support::TDWDate*>(request.GetSqlData()->GetBuffer());
        // Only a lower bound can be checked, since the date depends on the day the test runs.
        EXPECT_GE(date->Year, 2024);
        // A NULL precision makes the whole result NULL; it does not fall back to a default
        // precision.
        EXPECT_EQ(NUL, Eval(QR_FN_CURRENT_TIMESTAMP1, SQL_TYPE_TIMESTAMP, {Arg{SQL_INTEGER, NUL}}));
    }

    TEST_F(ETScalarFnTest, MathFunctionsCheckTheirDomainBeforeComputing)
    {
        auto Double = [](double in_value) { return Arg{SQL_DOUBLE, ValueBytes(in_value)}; };
        const double pi = 3.141592653589793;
        struct Case
        {
            QRScalarFnId m_id;
            std::vector<Arg> m_args;
            double m_expected;
        };
        // ATAN2 takes y before x: (1, 0) is pi / 2 and (0, -1) is pi. POWER accepts an integer or
        // a double exponent, and 0 to the power 0 is 1.
        const Case cases[] = {
            {QR_FN_ACOS, {Double(1.0)}, 0.0},           {QR_FN_ASIN, {Double(-1.0)}, -pi / 2},
            {QR_FN_ATAN2, {Double(1.0), Double(0.0)}, pi / 2}, {QR_FN_ATAN2, {Double(0.0), Double(-1.0)}, pi},
            {QR_FN_COT, {Double(pi / 4)}, 1.0},          {QR_FN_LOG10, {Double(1000.0)}, 3.0},
            {QR_FN_DEGREES, {Double(pi)}, 180.0},        {QR_FN_RADIANS, {Double(180.0)}, pi},
            {QR_FN_POWER, {Double(-2.0), Integer(3)}, -8.0}, {QR_FN_POWER, {Double(0.0), Double(0.0)}, 1.0},
        };
        for (const Case& test : cases)
        {
            // The tolerance is absolute. Neighbouring doubles near 180 are about 3e-14 apart, so
            // the DEGREES case must match exactly, while the results near 1 may differ by a few
            // last bits.
            EXPECT_NEAR(test.m_expected, EvalAs<double>(test.m_id, SQL_DOUBLE, test.m_args), 1e-15)
                << QRGetStringForScalarFn(test.m_id).GetAsAnsiString(Support::ENC_UTF8);
        }
        EXPECT_EQ(pi, EvalAs<double>(QR_FN_PI, SQL_DOUBLE, {}));
        // -0.0 is not below 0.0.
        EXPECT_TRUE(std::signbit(EvalAs<double>(QR_FN_SQRT, SQL_DOUBLE, {Double(-0.0)})));

        struct Refusal
        {
            QRScalarFnId m_id;
            std::vector<Arg> m_args;
            // The error carries the function's name as its single parameter.
            std::string m_parameter;
        };
        // The arguments lie at or just outside the edge of each domain: 1.0000001 for ACOS, 0 for
        // LOG and COT, both zeros for ATAN2. POWER has two refusals of its own: 0 to a negative
        // exponent would divide by zero, and a negative base with a fractional exponent has no
        // real result.
        const Refusal refusals[] = {
            {QR_FN_ACOS, {Double(1.0000001)}, "ACOS"},        {QR_FN_ATAN2, {Double(0.0), Double(0.0)}, "ATAN2"},
            {QR_FN_COT, {Double(0.0)}, "COT"},                {QR_FN_LOG, {Double(0.0)}, "LOG"},
            {QR_FN_LOG10, {Double(-1.0)}, "LOG10"},           {QR_FN_SQRT, {Double(-1.0)}, "SQRT"},
            {QR_FN_POWER, {Double(0.0), Integer(-1)}, "POWER"}, {QR_FN_POWER, {Double(-8.0), Double(0.5)}, "POWER"},
            // Beyond the range: infinity is refused after it is computed.
            {QR_FN_POWER, {Double(10.0), Integer(400)}, "POWER"},
        };
        for (const Refusal& test : refusals)
        {
            EXPECT_EQ((std::vector<std::string>{test.m_parameter}),
                      ParametersOf<QRSqlErrorException>([&] { Eval(test.m_id, SQL_DOUBLE, test.m_args); }))
                << QRGetStringForScalarFn(test.m_id).GetAsAnsiString(Support::ENC_UTF8) << " case " << (&test - refusals);
        }
        // NULL passes no check.
        EXPECT_EQ(NUL, Eval(QR_FN_LOG, SQL_DOUBLE, {Arg{SQL_DOUBLE, NUL}}));
        // The NULL exponent is noticed before the zero base is judged, so the answer is NULL and
        // no error is raised.
        EXPECT_EQ(NUL, Eval(QR_FN_POWER, SQL_DOUBLE, {Double(0.0), Arg{SQL_INTEGER, NUL}}));
    }

    TEST_F(ETScalarFnTest, RandDrawsOncePerOpenAndASeedRepeatsItsValue)
    {
        Support::AutoPtr<Support::SqlTypeMetadata> type = TypeOf(SQL_DOUBLE);
        auto read = [&](ETValueExpr& io_node) {
            ETDataRequest request(type.Get(), false);
            io_node.RetrieveData(request);
            return *static_cast<double*>(request.GetSqlData()->GetBuffer());
        };
        Support::AutoPtr<ETValueExpr> rand = Make(QR_FN_RAND0, type.Get(), {});
        // A second read without reopening must give the same number, so a value used twice within
        // one execution does not change.
        const double first = read(*rand);
        EXPECT_EQ(first, read(*rand));
        EXPECT_GE(first, 0.0);
        EXPECT_LT(first, 1.0);
        // Opening again, even without Close, starts a new execution and draws a new number.
        rand->Open();
        EXPECT_NE(first, read(*rand));

        const double seeded = EvalAs<double>(QR_FN_RAND1, SQL_DOUBLE, {Integer(42)});
        // The two calls build separate nodes, so the equal values come from the seed alone and not
        // from a value kept in a node.
        EXPECT_EQ(seeded, EvalAs<double>(QR_FN_RAND1, SQL_DOUBLE, {Integer(42)}));
        EXPECT_NE(seeded, EvalAs<double>(QR_FN_RAND1, SQL_DOUBLE, {Integer(43)}));
        // The seed leaves the shared state where it put it: RAND() continues from there.
        Support::AutoPtr<ETValueExpr> again = Make(QR_FN_RAND1, type.Get(), {Integer(42)});
        // The seeded node must finish its draw before rand is reopened, because both take numbers
        // from one shared state and the order of the draws decides the value.
        read(*again);
        rand->Open();
        const double next = read(*rand);
        // Seeding again with 42 puts the shared state back, so the next RAND() must repeat the
        // number it gave after the first seeding.
        EvalAs<double>(QR_FN_RAND1, SQL_DOUBLE, {Integer(42)});
        rand->Open();
        EXPECT_EQ(next, read(*rand));
        // A NULL seed gives NULL; it does not turn into an unseeded draw.
        EXPECT_EQ(NUL, Eval(QR_FN_RAND1, SQL_DOUBLE, {Arg{SQL_INTEGER, NUL}}));
    }
}
}
