// Function calls and CASE forms through the value builder: argument counts,
// types and literal values checked as the call is built, the domain rules of
// the mathematical functions at build and at run time, names folded to ids,
// custom functions of the data engine, and the CASE trees IF, NULLIF and
// COALESCE become.
#include "AEScalarFnTestSupport.h"

#include "SQLEngine/AEBuilder/AECaseExprBuilder.h"
#include "SQLEngine/AETree/Value/AEScalarFnMetadataFactory.h"
#include "SQLEngine/AEBuilder/AEScalarOrAggrFnBuilder.h"
#include "SQLEngine/AETree/Value/AECustomAggregateFn.h"
#include "SQLEngine/AETree/Value/AECustomScalarFn.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AESearchedCase.h"
#include "SQLEngine/AETree/Value/AESimpleCase.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Core/DSIExtDataEngineProperties.h"
#include "SQLEngine/Parser/PSLiteralParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSNullParseNode.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/PlatformAbstraction/NumericCast.h"

#include <unicode/locid.h>

#include <cmath>
#include <limits>

namespace FnCallAndCaseTests
{
    using namespace ScalarFnTestSupport;

    /// A compact text of a value tree: functions and CASE parts by name over
    /// their operands, literals by text, columns by name, markers as ?n.
    std::string Shape(const AENode* in_node)
    {
        auto children = [&](const std::string& in_name) {
            std::string text = in_name + "(";
            for (quarn_uint32 i = 0; i < in_node->GetChildCount(); ++i)
            {
                text += (0 == i ? "" : ", ") + Shape(in_node->GetChild(i));
            }
            return text + ")";
        };
        switch (in_node->GetNodeType())
        {
            case AE_NT_VX_SEARCHEDCASE: return children("CASE");
            case AE_NT_VX_SIMPLECASE: return children("SIMPLECASE");
            case AE_NT_VX_SEARCHEDWHENCLAUSE:
            case AE_NT_VX_SIMPLEWHENCLAUSE: return children("WHEN");
            case AE_NT_BX_NOT: return children("NOT");
            case AE_NT_BX_NULL: return children("ISNULL");
            case AE_NT_VX_NULL: return "NULL";
            case AE_NT_VX_SCALAR_FN:
                return children(Narrow(static_cast<const AEScalarFn*>(in_node)->GetScalarFnName()));
            case AE_NT_BX_COMPARISON:
            {
                std::string op = Narrow(in_node->GetLogString());
                return children(op.substr(op.rfind(' ') + 1));
            }
            case AE_NT_VALUELIST:
                return (1 == in_node->GetChildCount()) ? Shape(in_node->GetChild(0)) : children("");
            case AE_NT_VX_LITERAL: return Narrow(static_cast<const AELiteral*>(in_node)->GetLiteralValue());
            case AE_NT_VX_PARAMETER: return "?" + std::to_string(static_cast<const AEParameter*>(in_node)->GetIndex());
            case AE_NT_VX_COLUMN:
            {
                quarn_wstring name;
                const_cast<AEValueExpr*>(static_cast<const AEValueExpr*>(in_node))->GetName(name);
                return Narrow(name);
            }
            default: return children(Narrow(in_node->GetLogString()));
        }
    }

    struct CallCase
    {
        const char16_t* m_call;
        const char* m_expected;
    };

    class FnCallValidationTest : public FnBuilderFixture
    {
    protected:
        void ExpectErrors(const std::vector<CallCase>& in_cases)
        {
            for (const CallCase& row : in_cases)
            {
                EXPECT_EQ(row.m_expected, Error(row.m_call)) << Narrow(std::u16string(row.m_call));
            }
        }
    };

    TEST_F(FnCallValidationTest, CountsTypesAndLiteralArgumentsAreCheckedAsTheCallIsBuilt)
    {
        ExpectErrors({
            // Counts: the name of the function, without a count suffix.
            {u"ABS(I, I)", "InvalidScalarFnArgCount|ABS"},
            {u"NOW(1)", "InvalidScalarFnArgCount|NOW"},
            {u"SUBSTRING(V10)", "InvalidScalarFnArgCount|SUBSTRING"},
            // Types: the offending type, its 1-based position and the function.
            {u"ABS(DT)", "IncompatibleArgTypeForScalarFn|SQL_TYPE_DATE|1|ABS"},
            {u"LOCATE(V10, V10, DT)", "IncompatibleArgTypeForScalarFn|SQL_TYPE_DATE|3|LOCATE3"},
            {u"LOCATE(V10, V10, BI)", "no error"},
            {u"IFNULL(DT, I)", "IncompatibleArgTypeForScalarFn|SQL_INTEGER|2|IFNULL"},
            {u"IFNULL(V10, I)", "no error"},
            {u"IFNULL(I, DB)", "no error"},
            {u"EXTRACT(DAY FROM IDS6)", "no error"},
            // Literals that must read as the argument's type.
            {u"CHAR('x')", "ScalarFnIntegerLiteralConvError|x"},
            {u"CHAR(-7)", "no error"},
            {u"CHAR(-2147483647)", "no error"},
            // The sign is read with the digits: the smallest integer is one,
            // and a refusal names the value as written.
            {u"CHAR(-2147483648)", "no error"},
            {u"ROUND(5, -2147483648)", "no error"},
            {u"TRUNCATE(5, -2147483648)", "no error"},
            {u"REPEAT('a', -2147483648)", "no error"},
            {u"POWER(2, -2147483648)", "no error"},
            {u"CHAR(2147483648)", "ScalarFnIntegerLiteralConvError|2147483648"},
            {u"CHAR(-2147483649)", "ScalarFnIntegerLiteralConvError|-2147483649"},
            {u"ROUND(5, -2147483649)", "ScalarFnIntegerLiteralConvError|-2147483649"},
            // The timestamp parser's own error passes through.
            {u"DAYOFWEEK('abc')", "InvalidTimestampFormat|abc"},
            {u"DAYOFWEEK('2024-02-29 10:00:00')", "no error"},
            {u"DAYOFWEEK(-'abc')", "InvalidTimestampFormat|-abc"},
            {u"TIMESTAMPADD(SQL_TSI_DAY, 'x', TS6)", "ScalarFnIntegerLiteralConvError|x"},
            {u"TIMESTAMPDIFF(SQL_TSI_MONTH, 'nope', TS6)", "InvalidTimestampFormat|nope"},
            // Text is read as a number by the rule of a value: a literal's as
            // a marker's.
            {u"ATAN2('y', I)", "InvalidCharValForCast"},
            {u"MOD('z', I)", "InvalidCharValForCast"},
            {u"ATAN2(' 0.5 ', I)", "no error"},
        });
    }

    TEST_F(FnCallValidationTest, DomainRulesRefuseLiteralArgumentsOutsideTheFunctionsDomain)
    {
        ExpectErrors({
            {u"ACOS(1)", "no error"},
            {u"ASIN(-1)", "no error"},
            {u"ACOS(1.0000001)", "ScalarFnDomainError|ACOS"},
            {u"ASIN(-1.5)", "ScalarFnDomainError|ASIN"},
            {u"ATAN2(0, 0)", "ScalarFnDomainError|ATAN2"},
            {u"ATAN2(0, 1)", "no error"},
            {u"ATAN2(1, 0)", "no error"},
            {u"ATAN2(0, I)", "no error"},
            {u"COT(0)", "ScalarFnDomainError|COT"},
            {u"COT(-0.0)", "ScalarFnDomainError|COT"},
            {u"COT(1E-300)", "no error"},
            {u"LOG(0)", "ScalarFnDomainError|LOG"},
            {u"LOG(-1)", "ScalarFnDomainError|LOG"},
            {u"LOG10(0)", "ScalarFnDomainError|LOG10"},
            {u"LOG10(0.001)", "no error"},
            {u"SQRT(0)", "no error"},
            {u"SQRT(-0.0)", "no error"},
            {u"SQRT(-4)", "ScalarFnDomainError|SQRT"},
            {u"SQRT(-(-4))", "no error"},
            {u"SQRT(-DB)", "no error"},
            {u"POWER(0, 0)", "no error"},
            {u"POWER(0, -2)", "ScalarFnDomainError|POWER"},
            {u"POWER(-8, 2)", "no error"},
            // The exponent must be an integer unless the engine says otherwise.
            {u"POWER(-8, 0.5)", "ScalarFnIntegerLiteralConvError|0.5"},
            // Over a column or an expression as over a number written in:
            // the fraction would otherwise be cut into the exponent.
            {u"POWER(I, 0.5)", "ScalarFnIntegerLiteralConvError|0.5"},
            {u"POWER(DB, -1.5)", "ScalarFnIntegerLiteralConvError|-1.5"},
            {u"POWER(I + 1, 2.25)", "ScalarFnIntegerLiteralConvError|2.25"},
            {u"POWER(I, 2)", "no error"},
            {u"POWER(DB, -2)", "no error"},
            {u"POWER(I, DT)", "IncompatibleArgTypeForScalarFn|SQL_TYPE_DATE|2|POWER"},
            {u"MOD(5, 0)", "DivisionByZero"},
            {u"MOD(I, 0.0)", "DivisionByZero"},
            {u"MOD(7, I)", "no error"},
            {u"MOD(7, -0.0)", "DivisionByZero"},
        });
    }

    class FloatExponentTest : public FnCallValidationTest
    {
    protected:
        void SetUp() override
        {
            FnCallValidationTest::SetUp();
            // Lower case: the property's "Y" is read without regard to case.
            Engine().SetProperty(DSIEXT_DATAENGINE_CHECK_SCALAR_ARGUMENTS,
                                 AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"y")));
        }
    };

    TEST_F(FloatExponentTest, PowerTakesAFloatExponentAndChecksTheRealDomain)
    {
        EXPECT_EQ("DOUBLE <- DOUBLE, DOUBLE", Signature(Value(u"POWER(I, 2)").Get()));
        ExpectErrors({
            {u"POWER(-8, 0.5)", "ScalarFnDomainError|POWER"},
            {u"POWER(-8, 1.0)", "no error"},
            {u"POWER(8, 0.5)", "no error"},
            {u"POWER(0, -0.5)", "ScalarFnDomainError|POWER"},
            {u"POWER(DB, DB)", "no error"},
        });
    }

    TEST(ScalarFnRunTimeDomainTest, ValuesOutsideEachDomainRaiseTheFunctionsDomainError)
    {
        using Factory = AEScalarFnMetadataFactory;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        struct Row
        {
            const char* m_label;
            std::function<void()> m_check;
            const char* m_expected;
        };
        const std::vector<Row> rows = {
            {"ACOS 1", [] { Factory::ValidateACosArgs(1.0); }, "no error"},
            {"ACOS -1.0000001", [] { Factory::ValidateACosArgs(-1.0000001); }, "ScalarFnDomainError"},
            // NaN fails no comparison, so it passes every check but POWER's fraction test.
            {"ACOS NaN", [&] { Factory::ValidateACosArgs(nan); }, "no error"},
            {"ASIN inf", [&] { Factory::ValidateASinArgs(inf); }, "ScalarFnDomainError"},
            {"ATAN2 0,0", [] { Factory::ValidateATan2Args(0.0, 0.0); }, "ScalarFnDomainError"},
            {"ATAN2 -0,-0", [] { Factory::ValidateATan2Args(-0.0, -0.0); }, "ScalarFnDomainError"},
            {"ATAN2 0,inf", [&] { Factory::ValidateATan2Args(0.0, inf); }, "no error"},
            {"COT -0", [] { Factory::ValidateCotArgs(-0.0); }, "ScalarFnDomainError"},
            {"COT smallest", [] { Factory::ValidateCotArgs(std::numeric_limits<double>::denorm_min()); }, "no error"},
            {"LOG -0", [] { Factory::ValidateLogArgs(-0.0); }, "ScalarFnDomainError"},
            {"LOG NaN", [&] { Factory::ValidateLogArgs(nan); }, "no error"},
            {"LOG inf", [&] { Factory::ValidateLogArgs(inf); }, "no error"},
            {"LOG10 -inf", [&] { Factory::ValidateLog10Args(-inf); }, "ScalarFnDomainError"},
            {"SQRT -0", [] { Factory::ValidateSqrtArgs(-0.0); }, "no error"},
            {"SQRT -tiny", [] { Factory::ValidateSqrtArgs(-1e-300); }, "ScalarFnDomainError"},
            {"SQRT NaN", [&] { Factory::ValidateSqrtArgs(nan); }, "no error"},
            {"POWER 0^0 int", [] { Factory::ValidatePowerArgs(0.0, 0); }, "no error"},
            {"POWER 0^-1 int", [] { Factory::ValidatePowerArgs(0.0, -1); }, "ScalarFnDomainError"},
            {"POWER -0^-1 int", [] { Factory::ValidatePowerArgs(-0.0, -1); }, "ScalarFnDomainError"},
            {"POWER -8^3 int", [] { Factory::ValidatePowerArgs(-8.0, 3); }, "no error"},
            {"POWER -8^0.5", [] { Factory::ValidatePowerArgs(-8.0, 0.5); }, "ScalarFnDomainError"},
            {"POWER -8^2.0", [] { Factory::ValidatePowerArgs(-8.0, 2.0); }, "no error"},
            {"POWER 0^-0.5", [] { Factory::ValidatePowerArgs(0.0, -0.5); }, "ScalarFnDomainError"},
            {"POWER 2^NaN", [&] { Factory::ValidatePowerArgs(2.0, nan); }, "no error"},
            {"POWER -2^NaN", [&] { Factory::ValidatePowerArgs(-2.0, nan); }, "ScalarFnDomainError"},
            {"POWER NaN^0.5", [&] { Factory::ValidatePowerArgs(nan, 0.5); }, "no error"},
            {"POWER -inf^2.0", [&] { Factory::ValidatePowerArgs(-inf, 2.0); }, "no error"},
            {"MOD 0", [] { Factory::ValidateModArgs(0.0); }, "DivisionByZero"},
            {"MOD -0", [] { Factory::ValidateModArgs(-0.0); }, "DivisionByZero"},
            {"MOD NaN", [&] { Factory::ValidateModArgs(nan); }, "no error"},
            {"MOD exact 0.00",
             [] { Factory::ValidateModArgs(Support::TDWExactNumericType(quarn_wstring(u"0.00"), true)); },
             "DivisionByZero"},
            {"MOD exact -0.001",
             [] { Factory::ValidateModArgs(Support::TDWExactNumericType(quarn_wstring(u"-0.001"), true)); }, "no error"},
        };
        for (const Row& row : rows)
        {
            EXPECT_EQ(row.m_expected, KeyOf(row.m_check)) << row.m_label;
        }
    }

    TEST(ScalarFnNameTest, NamesAndArgumentCountsFoldToIds)
    {
        struct Row
        {
            const char16_t* m_name;
            quarn_uint32 m_count;
            QRScalarFnId m_id;
        };
        const Row rows[] = {
            {u"abs", 1, QR_FN_ABS},
            {u"Substring", 2, QR_FN_SUBSTRING2},
            {u"SUBSTRING", 3, QR_FN_SUBSTRING3},
            {u"locate", 2, QR_FN_LOCATE2},
            {u"LOCATE", 3, QR_FN_LOCATE3},
            {u"current_time", 0, QR_FN_CURRENT_TIME},
            {u"CURRENT_TIME", 1, QR_FN_CURRENT_TIME1},
            {u"current_timestamp", 1, QR_FN_CURRENT_TIMESTAMP1},
            {u"rand", 0, QR_FN_RAND0},
            {u"RAND", 1, QR_FN_RAND1},
            {u"week_iso", 1, QR_FN_WEEK_ISO},
            {u"IfNull", 2, QR_FN_IFNULL},
            {u"lower", 1, QR_FN_LOWER},
            {u"LCASE", 1, QR_FN_LCASE},
            {u"zzz", 1, QR_FN_NOT_BUILT_IN},
            {u"", 0, QR_FN_NOT_BUILT_IN},
        };
        for (const Row& row : rows)
        {
            EXPECT_EQ(row.m_id, AEScalarOrAggrFnBuilder::GetScalarFnID(quarn_wstring(row.m_name), row.m_count))
                << Narrow(std::u16string(row.m_name)) << "/" << row.m_count;
        }
        // Functions whose id depends on the count refuse the other counts.
        EXPECT_EQ("InvalidScalarFnArgCount|LOCATE",
                  [] {
                      std::vector<std::string> parameters;
                      std::string key = KeyOf([] { AEScalarOrAggrFnBuilder::GetScalarFnID(quarn_wstring(u"LOCATE"), 4); },
                                              &parameters);
                      return key + (parameters.empty() ? "" : "|" + parameters[0]);
                  }());
        for (const char16_t* name : {u"CURRENT_TIME", u"RAND", u"SUBSTRING", u"CURRENT_TIMESTAMP"})
        {
            EXPECT_EQ("InvalidScalarFnArgCount",
                      KeyOf([&] { AEScalarOrAggrFnBuilder::GetScalarFnID(quarn_wstring(name), 5); }))
                << Narrow(std::u16string(name));
        }
    }

    TEST(ScalarFnNameTest, FoldingIgnoresTheDefaultLocale)
    {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale previous = icu::Locale::getDefault();
        icu::Locale::setDefault(icu::Locale("tr", "TR"), status);
        ASSERT_TRUE(U_SUCCESS(status));
        // Dotted and dotless i must fold as ASCII, whatever the locale.
        EXPECT_EQ(QR_FN_SIN, AEScalarOrAggrFnBuilder::GetScalarFnID(quarn_wstring(u"sin"), 1));
        EXPECT_EQ(QR_FN_IFNULL, AEScalarOrAggrFnBuilder::GetScalarFnID(quarn_wstring(u"ifnull"), 2));
        EXPECT_EQ(QR_FN_NOT_BUILT_IN, AEScalarOrAggrFnBuilder::GetScalarFnID(quarn_wstring(u"s\u0131n"), 1));
        icu::Locale::setDefault(previous, status);
    }

    class FnCallBuilderTest : public FnBuilderFixture
    {
    protected:
        /// The value built as a select-list item, where aggregates may stand.
        SharedPtr<AEValueExpr> SelectItem(const std::u16string& in_value)
        {
            PSParseNode* statement = Parse((u"SELECT * FROM S WHERE " + in_value + u" IS NULL").c_str());
            SharedPtr<AEQueryScope> scope = ScopeOver(statement);
            scope->SetCurrentClause(AE_QS_SELECT_LIST);
            AEValueExprBuilder builder(scope);
            return builder.Build(FindKind(statement, PS_NT_ROW_VALUE_LIST)->GetChild(0));
        }
    };

    TEST_F(FnCallBuilderTest, BuiltInCallsKeepTheirWrittenNameAndArguments)
    {
        SharedPtr<AEValueExpr> call = Value(u"substring(V50, 2)");
        ASSERT_EQ(AE_NT_VX_SCALAR_FN, call->GetNodeType());
        EXPECT_EQ(QR_FN_SUBSTRING2, call->GetAsScalarFn()->GetScalarFnID());
        EXPECT_EQ("substring((V50, 2))", Shape(call.Get()));
        EXPECT_EQ(QR_FN_SUBSTRING3, Value(u"SUBSTRING(V50, 2, 3)")->GetAsScalarFn()->GetScalarFnID());

        SharedPtr<AEValueExpr> now = Value(u"NOW()");
        EXPECT_EQ(0u, now->GetChildCount());
        EXPECT_EQ(nullptr, now->GetAsScalarFn()->GetArguments());
        // The engine is asked first, with the name as written; a built-in name
        // of one argument is also asked for as an aggregate.
        EXPECT_EQ((std::vector<std::string>{"scalar substring/2", "scalar SUBSTRING/3", "scalar NOW/0"}),
                  Fn().m_lookups);
        Fn().m_lookups.clear();
        Value(u"ABS(I)");
        EXPECT_EQ((std::vector<std::string>{"scalar ABS/1", "aggregate ABS/0/1"}), Fn().m_lookups);
    }

    TEST_F(FnCallBuilderTest, UnknownNamesAreAskedOfTheEngineAsScalarThenAggregate)
    {
        EXPECT_EQ("InvalidScalarFnName|FOO", Error(u"FOO(1)"));
        EXPECT_EQ((std::vector<std::string>{"scalar FOO/1", "aggregate FOO/0/1"}), Fn().m_lookups);
        Fn().m_lookups.clear();
        EXPECT_EQ("InvalidSetFn|OTHER", Error(u"OTHER(DISTINCT I)"));
        EXPECT_EQ((std::vector<std::string>{"aggregate OTHER/1/1"}), Fn().m_lookups);
    }

    TEST_F(FnCallBuilderTest, CustomScalarFunctionsBindTheirArgumentTypes)
    {
        SharedPtr<AEValueExpr> call = Value(u"MYFN(V10, I)");
        ASSERT_EQ(AE_NT_VX_CUSTOM_SCALAR_FN, call->GetNodeType());
        EXPECT_EQ("VARCHAR(10), INTEGER",
                  Fn().m_scalar->m_bound[0] + ", " + Fn().m_scalar->m_bound[1]);
        EXPECT_EQ(std::vector<bool>{true}, Fn().m_scalar->m_firstFlags);
        EXPECT_EQ(2u, static_cast<AECustomScalarFn*>(call.Get())->GetArguments()->GetChildCount());
        EXPECT_EQ("INTEGER", Describe(call->GetMetadata()));
    }

    TEST_F(FnCallBuilderTest, CustomAggregatesAreOpenedWithTheirSetQuantifier)
    {
        SharedPtr<AEValueExpr> distinct = SelectItem(u"MYAGG(DISTINCT I)");
        ASSERT_EQ(AE_NT_VX_CUSTOM_AGGR_FN, distinct->GetNodeType());
        EXPECT_EQ(1, static_cast<AECustomAggregateFn*>(distinct.Get())->GetSetQuantifier());
        EXPECT_EQ((std::vector<std::string>{"aggregate MYAGG/1/1"}), Fn().m_lookups);
        EXPECT_EQ(1u, Fn().m_aggregate->m_boundCount);

        Fn().m_lookups.clear();
        SharedPtr<AEValueExpr> all = SelectItem(u"MYAGG(I)");
        ASSERT_EQ(AE_NT_VX_CUSTOM_AGGR_FN, all->GetNodeType());
        EXPECT_EQ((std::vector<std::string>{"scalar MYAGG/1", "aggregate MYAGG/0/1"}), Fn().m_lookups);
        EXPECT_EQ("BIGINT", Describe(all->GetMetadata()));

        EXPECT_EQ("NestedAggrFunctionNotAllowed", KeyOf([&] { SelectItem(u"MYAGG(SUM(I))"); }));
        EXPECT_EQ("AggrFunctionInWhere", Error(u"MYAGG(I)"));
    }

    TEST(NumericCastTest, NarrowingToSmallIntReportsTheBoundItCrossed)
    {
        auto narrow = [](quarn_uint32 in_value) {
            return Support::NumericCast<quarn_int16, quarn_uint32>(in_value, "narrow", "test", 1);
        };
        EXPECT_EQ(32767, narrow(32767u));
        for (quarn_uint32 value : {32768u, 65536u, 4294967295u})
        {
            std::vector<std::string> parameters;
            EXPECT_EQ("NumberCastError", KeyOf([&] { narrow(value); }, &parameters)) << value;
            std::string all;
            for (const std::string& parameter : parameters)
            {
                all += parameter + "|";
            }
            EXPECT_NE(std::string::npos, all.find(std::to_string(value))) << all;
            if (32768u == value)
            {
                EXPECT_NE(std::string::npos, all.find("maximum bound")) << all;
            }
        }
    }

    class CaseBuilderTest : public FnBuilderFixture
    {
    protected:
        std::string ShapeOf(const std::u16string& in_value) { return Shape(Value(in_value).Get()); }
    };

    TEST_F(CaseBuilderTest, CaseFormsBuildInClauseOrderWithAnOptionalElse)
    {
        EXPECT_EQ("SIMPLECASE(I, (WHEN(1, V10), WHEN(2, V5)))", ShapeOf(u"CASE I WHEN 1 THEN V10 WHEN 2 THEN V5 END"));
        EXPECT_EQ("CASE((WHEN(EQ(I, 1), V10), WHEN(EQ(I, 2), V5)), V3)",
                  ShapeOf(u"CASE WHEN I = 1 THEN V10 WHEN I = 2 THEN V5 ELSE V3 END"));
        EXPECT_EQ(2u, Value(u"CASE I WHEN 1 THEN V10 END")->GetChildCount());
        EXPECT_EQ("VARCHAR(10)", Describe(Value(u"CASE WHEN I = 1 THEN V10 ELSE V3 END")->GetMetadata()));
        EXPECT_EQ("IncompatibleBinaryOperandTypes|SQL_TYPE_DATE|SQL_INTEGER|union",
                  Error(u"CASE WHEN I = 1 THEN DT ELSE I END"));
    }

    TEST_F(CaseBuilderTest, IfNullIfAndCoalesceBecomeSearchedCases)
    {
        EXPECT_EQ(ShapeOf(u"CASE WHEN I > 1 THEN V10 ELSE V5 END"), ShapeOf(u"IF(I > 1, V10, V5)"));
        EXPECT_EQ("CASE(WHEN(EQ(I, 3), NULL), I)", ShapeOf(u"NULLIF(I, 3)"));
        EXPECT_EQ("CASE((WHEN(NOT(ISNULL(V3)), V3), WHEN(NOT(ISNULL(V5)), V5), WHEN(NOT(ISNULL(V10)), V10)))",
                  ShapeOf(u"COALESCE(V3, V5, V10)"));
        EXPECT_EQ("VARCHAR(10)", Describe(Value(u"COALESCE(V3, V5, V10)")->GetMetadata()));

        // The ELSE of NULLIF is a tree of its own, not the comparison's operand.
        SharedPtr<AEValueExpr> nullIf = Value(u"NULLIF(I, 3)");
        AECaseExprBase* form = static_cast<AECaseExprBase*>(nullIf.Get());
        const AENode* compared = form->GetWhenClauseList()->GetChild(0)->GetChild(0)->GetChild(0);
        EXPECT_NE(compared, static_cast<const AENode*>(form->GetElseClause()));
    }

    TEST_F(CaseBuilderTest, AMarkerTheRewriteRepeatsCountsOnce)
    {
        Value(u"NULLIF(?, 1)");
        EXPECT_EQ(1u, Context()->GetNonDefaultParameters().size());
        Value(u"COALESCE(?, I, ?)");
        EXPECT_EQ(2u, Context()->GetNonDefaultParameters().size());
    }

    TEST_F(CaseBuilderTest, MalformedCaseTreesAreRefused)
    {
        PSLiteralParseNode one(quarn_wstring(u"1"), PS_LITERAL_USINT);
        PSLiteralParseNode two(quarn_wstring(u"2"), PS_LITERAL_USINT);
        PSNullParseNode none;

        // A searched list holding a simple clause.
        PSNonTerminalParseNode simpleClause(PS_NT_SIMPLE_WHEN_CLAUSE);
        simpleClause.AddChild(&one);
        simpleClause.AddChild(&two);
        PSNonTerminalParseNode searchedList(PS_NT_SEARCHED_WHEN_CLAUSE_LIST);
        searchedList.AddChild(&simpleClause);
        PSNonTerminalParseNode searched(PS_NT_SEARCHED_CASE);
        searched.AddChild(&searchedList);
        searched.AddChild(&none);

        // An ELSE with two values.
        PSNonTerminalParseNode simpleList(PS_NT_SIMPLE_WHEN_CLAUSE_LIST);
        simpleList.AddChild(&simpleClause);
        PSNonTerminalParseNode twoElse(PS_NT_ELSE_CLAUSE);
        twoElse.AddChild(&one);
        twoElse.AddChild(&two);
        PSNonTerminalParseNode simple(PS_NT_SIMPLE_CASE);
        simple.AddChild(&one);
        simple.AddChild(&simpleList);
        simple.AddChild(&twoElse);

        // A searched CASE without its ELSE slot.
        PSNonTerminalParseNode short_(PS_NT_SEARCHED_CASE);
        short_.AddChild(&searchedList);

        for (PSParseNode* tree : {static_cast<PSParseNode*>(&searched), static_cast<PSParseNode*>(&simple),
                                  static_cast<PSParseNode*>(&short_)})
        {
            EXPECT_EQ("InvalidParseTree", KeyOf([&] { AECaseExprBuilder(TopScope()).Build(tree); }));
        }
    }
}
