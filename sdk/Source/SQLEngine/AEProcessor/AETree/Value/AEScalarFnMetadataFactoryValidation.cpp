// AEScalarFnMetadataFactory: the checks of a built-in scalar function's
// arguments (count, type class, literal values), the domain rules of the
// numeric functions at build time and at run time, and the keyword checks of
// CAST, CONVERT, TIMESTAMPADD and TIMESTAMPDIFF.
#include "SQLEngine/AETree/Value/AEScalarFnMetadataFactory.h"

#include <sql.h>
#include <sqlext.h>

#include <cmath>

#include "AEScalarFnArgHelpers.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Core/QRNameConstants.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/CustomBehaviorProvider.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace Quarn
{
namespace SQLEngine
{
    using namespace ScalarFnArgs;

namespace
{
    /// The targets of each type class, in the order they are tried; a
    /// class's list ends at 0.
    const quarn_int16* TargetsOf(ArgTypeClass in_class)
    {
        // Targets come in the order shown, and the first one the provider can convert to ends the
        // search in ValidateArgumentType. The arrays are static, so the returned pointer stays
        // valid after the call. 0 can serve as the end mark because no listed type code has that
        // value; a new list must end with it too, or the caller's loop runs past the array.
        static const quarn_int16 s_char[] = {SQL_CHAR, SQL_VARCHAR, SQL_LONGVARCHAR, SQL_WCHAR, SQL_WVARCHAR,
                                             SQL_WLONGVARCHAR, 0};
        static const quarn_int16 s_numeric[] = {SQL_NUMERIC, SQL_DECIMAL, 0};
        static const quarn_int16 s_float[] = {SQL_FLOAT, SQL_REAL, 0};
        // The list holds integer types only, but membership is not the test: a VARCHAR argument
        // passes for this class when the provider supports converting VARCHAR to one of these
        // four.
        static const quarn_int16 s_integer[] = {SQL_INTEGER, SQL_TINYINT, SQL_SMALLINT, SQL_BIGINT, 0};
        // Both the ODBC 3 codes (SQL_TYPE_DATE, SQL_TYPE_TIMESTAMP) and the ODBC 2 codes
        // (SQL_DATE, SQL_TIMESTAMP) are listed, because they are different numbers and a
        // conversion table may know either. The character types at the end let in a source that
        // converts to text but to no date type.
        static const quarn_int16 s_date[] = {SQL_TYPE_DATE, SQL_TYPE_TIMESTAMP, SQL_DATE, SQL_TIMESTAMP,
                                             SQL_CHAR,      SQL_VARCHAR,        SQL_WCHAR, SQL_WVARCHAR, 0};
        static const quarn_int16 s_time[] = {SQL_TYPE_TIME, SQL_TYPE_TIMESTAMP, SQL_TIME, SQL_TIMESTAMP,
                                             SQL_CHAR,      SQL_VARCHAR,        SQL_WCHAR, SQL_WVARCHAR, 0};
        static const quarn_int16 s_datetime[] = {SQL_TYPE_TIMESTAMP, SQL_TYPE_TIME, SQL_TYPE_DATE, SQL_TIMESTAMP,
                                                 SQL_TIME,           SQL_DATE,      SQL_CHAR,      SQL_VARCHAR,
                                                 SQL_WCHAR,          SQL_WVARCHAR,  0};
        // The thirteen ODBC interval codes come first, then the same four character types that
        // close the date and time lists.
        static const quarn_int16 s_interval[] = {SQL_INTERVAL_DAY,
                                                 SQL_INTERVAL_DAY_TO_HOUR,
                                                 SQL_INTERVAL_DAY_TO_MINUTE,
                                                 SQL_INTERVAL_DAY_TO_SECOND,
                                                 SQL_INTERVAL_HOUR,
                                                 SQL_INTERVAL_HOUR_TO_MINUTE,
                                                 SQL_INTERVAL_HOUR_TO_SECOND,
                                                 SQL_INTERVAL_MINUTE,
                                                 SQL_INTERVAL_MINUTE_TO_SECOND,
                                                 SQL_INTERVAL_MONTH,
                                                 SQL_INTERVAL_SECOND,
                                                 SQL_INTERVAL_YEAR,
                                                 SQL_INTERVAL_YEAR_TO_MONTH,
                                                 SQL_CHAR,
                                                 SQL_VARCHAR,
                                                 SQL_WCHAR,
                                                 SQL_WVARCHAR,
                                                 0};
        // Narrower on purpose of use than ARG_INTEGER in one respect and wider in another:
        // SQL_BIGINT is not a target here, while SQL_NUMERIC is. The two classes are therefore not
        // interchangeable in the table below.
        static const quarn_int16 s_length[] = {SQL_NUMERIC, SQL_TINYINT, SQL_SMALLINT, SQL_INTEGER, 0};
        switch (in_class)
        {
            case ARG_CHAR: return s_char;
            case ARG_NUMERIC: return s_numeric;
            case ARG_FLOAT: return s_float;
            case ARG_INTEGER: return s_integer;
            case ARG_DATE: return s_date;
            case ARG_TIME: return s_time;
            case ARG_DATETIME: return s_datetime;
            case ARG_INTERVAL: return s_interval;
            case ARG_LENGTH: return s_length;
            // ARG_ANY has no list and ends in the null return. The caller has to deal with it
            // before looping, since the loop dereferences the pointer at once;
            // ValidateArgumentType returns early for this class.
            case ARG_ANY: break;
        }
        return nullptr;
    }

    // Selects which reader ReadLiteral applies to an argument that is a literal.
    // TakesIntegerLiteral also looks at this value, so changing a row's entry to or from Integer
    // changes that answer as well.
    enum class LiteralCheck
    {
        None,
        Double,
        Integer,
        Timestamp
    };

    /// One row of the argument checks: the count, the name the count error
    /// reports (null: the name as called), the class of each argument and
    /// the literal reading of each.
    struct ArgRule
    {
        // Bounds both loops in ValidateMetadata, so array entries at or beyond this count are not
        // looked at there.
        quarn_uint32 m_count;
        const char16_t* m_countName;
        // Four is the widest row (INSERT). The helper in RuleOf writes into these arrays without a
        // bounds check, so a function with five arguments needs both arrays widened first.
        ArgTypeClass m_classes[4];
        LiteralCheck m_literals[4];
    };

    // One-letter spellings for the table in RuleOf. They sit in the unnamed namespace and so are
    // visible in this source file only.
    constexpr LiteralCheck N = LiteralCheck::None;
    constexpr LiteralCheck D = LiteralCheck::Double;
    constexpr LiteralCheck I = LiteralCheck::Integer;
    constexpr LiteralCheck T = LiteralCheck::Timestamp;

    /// The plain rows; the functions checked by members of their own are
    /// absent (false).
    bool RuleOf(QRScalarFnId in_fnId, ArgRule& out_rule)
    {
        // Fills out_rule and returns true, so that a case can return the call directly. The rule
        // is first reset to ARG_ANY and N in all four places and then overwritten from the front,
        // which is why a list may be shorter than the count: REPEAT's {N, I} leaves places 2 and 3
        // at N, and an empty list means that no literal is read.
        auto row = [&](quarn_uint32 in_count, const char16_t* in_name, std::initializer_list<ArgTypeClass> in_classes,
                       std::initializer_list<LiteralCheck> in_literals) {
            out_rule = ArgRule{in_count, in_name, {ARG_ANY, ARG_ANY, ARG_ANY, ARG_ANY}, {N, N, N, N}};
            int i = 0;
            for (ArgTypeClass c : in_classes)
            {
                out_rule.m_classes[i++] = c;
            }
            i = 0;
            for (LiteralCheck l : in_literals)
            {
                out_rule.m_literals[i++] = l;
            }
            return true;
        };
        switch (in_fnId)
        {
            case QR_FN_ASCII: return row(1, u"ASCII", {ARG_CHAR}, {});
            case QR_FN_CHAR: return row(1, u"CHAR", {ARG_INTEGER}, {I});
            case QR_FN_CONCAT: return row(2, u"CONCAT", {ARG_CHAR, ARG_CHAR}, {});
            case QR_FN_INSERT: return row(4, u"INSERT", {ARG_CHAR, ARG_LENGTH, ARG_LENGTH, ARG_CHAR}, {});
            // These four share a row without a fixed name, so a wrong argument count is reported
            // under the name the caller passed in.
            case QR_FN_LCASE:
            case QR_FN_LOWER:
            case QR_FN_UCASE:
            case QR_FN_UPPER: return row(1, nullptr, {ARG_CHAR}, {});
            case QR_FN_LEFT: return row(2, u"LEFT", {ARG_CHAR, ARG_LENGTH}, {});
            case QR_FN_LENGTH: return row(1, u"LENGTH", {ARG_CHAR}, {});
            // The two argument counts of LOCATE have separate ids but one reported name.
            // SUBSTRING, CURRENT_TIME, CURRENT_TIMESTAMP and RAND are split the same way, so the
            // id must already match the count when it arrives here.
            case QR_FN_LOCATE2: return row(2, u"LOCATE", {ARG_CHAR, ARG_CHAR}, {});
            case QR_FN_LOCATE3: return row(3, u"LOCATE", {ARG_CHAR, ARG_CHAR, ARG_LENGTH}, {});
            case QR_FN_LTRIM: return row(1, u"LTRIM", {ARG_CHAR}, {});
            case QR_FN_REPEAT: return row(2, u"REPEAT", {ARG_CHAR, ARG_INTEGER}, {N, I});
            case QR_FN_REPLACE: return row(3, u"REPLACE", {ARG_CHAR, ARG_CHAR, ARG_CHAR}, {});
            case QR_FN_RIGHT: return row(2, u"RIGHT", {ARG_CHAR, ARG_LENGTH}, {});
            case QR_FN_RTRIM: return row(1, u"RTRIM", {ARG_CHAR}, {});
            case QR_FN_SOUNDEX: return row(1, u"SOUNDEX", {ARG_CHAR}, {});
            case QR_FN_SPACE: return row(1, u"SPACE", {ARG_LENGTH}, {I});
            case QR_FN_SUBSTRING3: return row(3, u"SUBSTRING", {ARG_CHAR, ARG_LENGTH, ARG_LENGTH}, {});
            case QR_FN_SUBSTRING2: return row(2, u"SUBSTRING", {ARG_CHAR, ARG_LENGTH}, {});
            case QR_FN_CURDATE: return row(0, u"CURDATE", {}, {});
            case QR_FN_CURTIME: return row(0, u"CURTIME", {}, {});
            case QR_FN_CURRENT_DATE: return row(0, u"CURRENT_DATE", {}, {});
            case QR_FN_CURRENT_TIME: return row(0, u"CURRENT_TIME", {}, {});
            case QR_FN_CURRENT_TIME1: return row(1, u"CURRENT_TIME", {ARG_LENGTH}, {I});
            case QR_FN_CURRENT_TIMESTAMP: return row(0, u"CURRENT_TIMESTAMP", {}, {});
            case QR_FN_CURRENT_TIMESTAMP1: return row(1, u"CURRENT_TIMESTAMP", {ARG_LENGTH}, {I});
            case QR_FN_DAYNAME: return row(1, u"DAYNAME", {ARG_DATE}, {T});
            case QR_FN_DAYOFMONTH: return row(1, u"DAYOFMONTH", {ARG_DATE}, {T});
            case QR_FN_DAYOFWEEK: return row(1, u"DAYOFWEEK", {ARG_DATE}, {T});
            case QR_FN_DAYOFYEAR: return row(1, u"DAYOFYEAR", {ARG_DATE}, {T});
            case QR_FN_HOUR: return row(1, u"HOUR", {ARG_TIME}, {T});
            case QR_FN_MINUTE: return row(1, u"MINUTE", {ARG_TIME}, {T});
            // MONTH has an empty literal list, as do MONTHNAME, QUARTER and YEAR: their argument's
            // type is checked, but a literal is not read as a timestamp here, unlike for DAYNAME
            // or WEEK.
            case QR_FN_MONTH: return row(1, u"MONTH", {ARG_DATE}, {});
            case QR_FN_MONTHNAME: return row(1, u"MONTHNAME", {ARG_DATE}, {});
            case QR_FN_NOW: return row(0, u"NOW", {}, {});
            case QR_FN_QUARTER: return row(1, u"QUARTER", {ARG_DATE}, {});
            case QR_FN_SECOND: return row(1, u"SECOND", {ARG_TIME}, {T});
            case QR_FN_WEEK: return row(1, u"WEEK", {ARG_DATE}, {T});
            case QR_FN_WEEK_ISO: return row(1, u"WEEK_ISO", {ARG_DATE}, {T});
            case QR_FN_YEAR: return row(1, u"YEAR", {ARG_DATE}, {});
            case QR_FN_ABS: return row(1, u"ABS", {ARG_NUMERIC}, {D});
            case QR_FN_ATAN: return row(1, u"ATAN", {ARG_FLOAT}, {D});
            case QR_FN_CEILING: return row(1, u"CEILING", {ARG_NUMERIC}, {D});
            case QR_FN_COS: return row(1, u"COS", {ARG_FLOAT}, {D});
            case QR_FN_DEGREES: return row(1, u"DEGREES", {ARG_NUMERIC}, {D});
            case QR_FN_EXP: return row(1, u"EXP", {ARG_FLOAT}, {D});
            case QR_FN_FLOOR: return row(1, u"FLOOR", {ARG_NUMERIC}, {D});
            case QR_FN_PI: return row(0, u"PI", {}, {});
            case QR_FN_RADIANS: return row(1, u"RADIANS", {ARG_NUMERIC}, {D});
            case QR_FN_RAND0: return row(0, u"RAND", {}, {});
            case QR_FN_RAND1: return row(1, u"RAND", {ARG_INTEGER}, {I});
            // The two entries differ by position: the first literal is read as a double, the
            // second as an integer. For ROUND and TRUNCATE, TakesIntegerLiteral is therefore true
            // for position 1 and false for position 0.
            case QR_FN_ROUND: return row(2, u"ROUND", {ARG_NUMERIC, ARG_INTEGER}, {D, I});
            case QR_FN_SIGN: return row(1, u"SIGN", {ARG_NUMERIC}, {D});
            case QR_FN_SIN: return row(1, u"SIN", {ARG_FLOAT}, {D});
            case QR_FN_TAN: return row(1, u"TAN", {ARG_FLOAT}, {D});
            case QR_FN_TRUNCATE: return row(2, u"TRUNCATE", {ARG_NUMERIC, ARG_INTEGER}, {D, I});
            case QR_FN_DATABASE: return row(0, u"DATABASE", {}, {});
            case QR_FN_NULL: return row(0, u"NULL", {}, {});
            case QR_FN_USER: return row(0, u"USER", {}, {});
            // out_rule is left untouched here. TakesIntegerLiteral relies on the false result to
            // answer no for functions without a row.
            default: return false;
        }
    }

    /// The name a type error reports: the function's by id (EXTRACT, which
    /// has no text of its own among the ids, by its keyword).
    quarn_wstring NameById(QRScalarFnId in_fnId)
    {
        return (QR_FN_EXTRACT == in_fnId) ? quarn_wstring(u"EXTRACT") : QRGetStringForScalarFn(in_fnId);
    }

    quarn_wstring SqlTypeNameOf(quarn_int16 in_sqlType)
    {
        return quarn_wstring(Support::SqlDataTypeUtilities::GetSqlTypeName(in_sqlType));
    }

    // The value read is thrown away; the call is made for the reader's own rejection of text that
    // does not fit. An argument that is not a direct literal has no value yet and is passed over,
    // so only its type is checked at this stage.
    void ReadLiteral(AEValueExpr* in_argument, LiteralCheck in_check)
    {
        if ((LiteralCheck::None == in_check) || !HasDirectLiteralChild(in_argument))
        {
            return;
        }
        switch (in_check)
        {
            case LiteralCheck::Double: (void)GetDoubleLiteralValue(in_argument); break;
            case LiteralCheck::Integer: (void)GetIntegerLiteralValue(in_argument); break;
            case LiteralCheck::Timestamp: (void)GetTimestampLiteralValue(in_argument); break;
            // Already ruled out by the test above; the case is there so that the switch names
            // every enumerator.
            case LiteralCheck::None: break;
        }
    }

    // The domain errors carry only a fixed name; they are built when thrown.
    [[noreturn]] void ThrowDomainError(const char16_t* in_fnName)
    {
        // Marked noreturn, so callers need no statement after it. The name passed in is the
        // function's fixed upper-case name, not the spelling used in the query.
        QR_THROW(QRSqlErrorException(QR_ERR_SCALAR_FN_DOMAIN_ERROR, QRV_LOCALIZABLE_STRING_VEC1(quarn_wstring(in_fnName))));
    }

    [[noreturn]] void ThrowDivisionByZero()
    {
        QR_THROW(QRSqlErrorException(QR_ERR_DIVISION_BY_ZERO));
    }

    /// The type keyword's literal text (the second argument).
    const quarn_wstring& TypeKeywordOf(AEValueList* in_args)
    {
        // Positions count from 0, so 1 is the second argument. The argument count is not checked
        // here: ValidateCast and ValidateConvert call CheckMinNumArgs with 2 before they come to
        // this point.
        AEValueExpr* keyword = ArgumentOf(in_args, 1);
        if (!IsLiteral(keyword))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // Handed out as a reference, not as a copy, so the caller must not keep it longer than the
        // argument list it came from.
        return keyword->GetAsLiteral()->GetLiteralValue();
    }
}

    // Static entry point: it builds a factory on the stack for the given context and runs the
    // member overload on it. The factory lasts for this one call, and a failed check leaves as an
    // exception, since there is no return value.
    void AEScalarFnMetadataFactory::ValidateMetadata(DSIExtDataEngineContext* in_context, const quarn_wstring& in_fnName,
                                                     QRScalarFnId in_fnId, AEValueList* in_arguments)
    {
        AEScalarFnMetadataFactory factory(in_context);
        factory.ValidateMetadata(in_fnName, in_fnId, in_arguments);
    }

    void AEScalarFnMetadataFactory::ValidateMetadata(const quarn_wstring& in_fnName, QRScalarFnId in_fnId,
                                                     AEValueList* in_arguments)
    {
        // Relies on QR_FN_UPPER being the highest valid id; an id added after it would be refused
        // here. The cast to unsigned also turns a negative id into a large number, so one
        // comparison covers both ends of the range.
        if (static_cast<quarn_uint32>(in_fnId) > static_cast<quarn_uint32>(QR_FN_UPPER))
        {
            QR_THROW(QRSqlErrorException(QR_ERR_INVALID_SCALAR_FN_NAME, QRV_LOCALIZABLE_STRING_VEC1(in_fnName)));
        }
        // Functions with a rule that a table row cannot express go to a member of their own and
        // return. These are the domain checks, the type and interval keywords, and the arguments
        // compared with each other. A function belongs either here or in RuleOf; a row for one of
        // these ids would not be reached from this method.
        switch (in_fnId)
        {
            case QR_FN_EXTRACT: ValidateExtract(in_arguments); return;
            case QR_FN_TIMESTAMPADD: ValidateTimestampAdd(in_arguments); return;
            case QR_FN_TIMESTAMPDIFF: ValidateTimestampDiff(in_arguments); return;
            case QR_FN_ACOS: ValidateACosArgs(in_arguments); return;
            case QR_FN_ASIN: ValidateASinArgs(in_arguments); return;
            case QR_FN_ATAN2: ValidateATan2Args(in_arguments); return;
            case QR_FN_COT: ValidateCotArgs(in_arguments); return;
            case QR_FN_LOG: ValidateLogArgs(in_arguments); return;
            case QR_FN_LOG10: ValidateLog10Args(in_arguments); return;
            case QR_FN_SQRT: ValidateSqrtArgs(in_arguments); return;
            case QR_FN_MOD: ValidateModArgs(in_arguments); return;
            case QR_FN_POWER: ValidatePower(in_arguments); return;
            case QR_FN_IFNULL: ValidateIfNull(in_arguments); return;
            case QR_FN_CONVERT: ValidateConvert(in_arguments); return;
            case QR_FN_CAST: ValidateCast(in_arguments); return;
            default: break;
        }
        // Value-initialised, so the count is 0 and no field is indeterminate even before RuleOf
        // fills it.
        ArgRule rule{};
        const bool found = RuleOf(in_fnId, rule);
        QUARN_ASSERT(found);
        (void)found;
        // The count is checked before any argument is fetched, because the loops below index the
        // list up to m_count.
        CheckNumArgs(in_arguments, rule.m_count, (nullptr == rule.m_countName) ? in_fnName : quarn_wstring(rule.m_countName));
        // LOWER and UPPER are typed as LCASE and UCASE.
        const QRScalarFnId typedAs = (QR_FN_LOWER == in_fnId) ? QR_FN_LCASE : (QR_FN_UPPER == in_fnId) ? QR_FN_UCASE : in_fnId;
        // typedAs only decides the name in a type error, so UPPER over an unsuitable type is
        // reported under the text of UCASE's id. The loop index counts from 0 while the reported
        // argument number counts from 1, hence i + 1.
        for (quarn_uint32 i = 0; i < rule.m_count; ++i)
        {
            Support::SqlTypeMetadata* metadata = GetOperandMetadata(ArgumentOf(in_arguments, i));
            QUARN_ASSERT(metadata);
            ValidateArgumentType(typedAs, metadata->GetSqlType(), rule.m_classes[i], static_cast<quarn_uint16>(i + 1));
        }
        // A second pass, so that all types are settled before any literal is read. With ROUND, an
        // unsuitable type in argument 2 is reported ahead of a malformed number in argument 1.
        for (quarn_uint32 i = 0; i < rule.m_count; ++i)
        {
            ReadLiteral(ArgumentOf(in_arguments, i), rule.m_literals[i]);
        }
    }

    // Tells whether the argument at a position, counted from 0, is one whose literal is read as an
    // integer. It answers from the same table the validation uses, plus the two functions with
    // integer arguments that have no row there. It does not look at the argument itself, and it
    // does not check the argument count except for POWER.
    bool AEScalarFnMetadataFactory::TakesIntegerLiteral(DSIExtDataEngineContext* in_context, QRScalarFnId in_fnId,
                                                        AEValueList* in_arguments, quarn_uint32 in_position)
    {
        switch (in_fnId)
        {
            case QR_FN_TIMESTAMPADD:
                // Position 1 is the count of intervals, which ValidateTimestampAdd reads with
                // LiteralCheck::Integer. The two places must stay in step.
                return 1 == in_position;
            // The factory is built only when the position and the argument count fit, since &&
            // stops at the first false operand. It is needed because the kind of exponent is a
            // member's answer that depends on the context, the same one ValidatePower asks for.
            case QR_FN_POWER:
            {
                // An integer exponent is one whatever the base: a fraction
                // there would be cut into it and change the answer.
                return (1 == in_position) && (CountOf(in_arguments) >= 2) &&
                       !AEScalarFnMetadataFactory(in_context).IsPowerExponentFloat();
            }
            default:
            {
                ArgRule rule{};
                // The order matters: RuleOf must succeed before the rule is read, and the position
                // must be below the count before it indexes m_literals. A position past the last
                // argument gives false.
                return RuleOf(in_fnId, rule) && (in_position < rule.m_count) &&
                       (LiteralCheck::Integer == rule.m_literals[in_position]);
            }
        }
    }

    // Accepts the type when the provider can convert it to at least one target of the class. For a
    // VARCHAR argument of ABS it asks for VARCHAR to NUMERIC, then VARCHAR to DECIMAL, and throws
    // only if both are refused. in_argNumber counts from 1 and, like in_fnId, serves the error
    // text alone.
    void AEScalarFnMetadataFactory::ValidateArgumentType(QRScalarFnId in_fnId, quarn_int16 in_sqlType,
                                                         ArgTypeClass in_class, quarn_uint16 in_argNumber)
    {
        // Depends on ARG_ANY being the last enumerator. A larger value would get a null list from
        // TargetsOf, which the loop below would dereference.
        if (static_cast<quarn_uint32>(in_class) > static_cast<quarn_uint32>(ARG_ANY))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if (ARG_ANY == in_class)
        {
            return;
        }
        QUARN_ASSERT(m_context);
        // Asked of the context's provider, so the accepted types can differ from one context to
        // another. This is also why the check is a member and not a free helper like ReadLiteral.
        DSIExtSupportedConversions* conversions = m_context->GetCustomBehaviorProvider()->GetSupportedConversions();
        for (const quarn_int16* target = TargetsOf(in_class); 0 != *target; ++target)
        {
            if (conversions->IsSupportedConversion(in_sqlType, *target))
            {
                return;
            }
        }
        QR_THROW(QRSqlErrorException(
            QR_ERR_INCOMP_ARG_TYPE_FOR_SCALAR_FN,
            QRV_LOCALIZABLE_STRING_VEC3(SqlTypeNameOf(in_sqlType), Support::NumberConverter::ConvertUInt32ToWString(in_argNumber),
                                        NameById(in_fnId))));
    }

    // IFNULL has no fixed type class: its two arguments are checked against each other, by asking
    // whether the first one's type converts to the second one's. The direction matters, as a
    // conversion may be supported one way only.
    void AEScalarFnMetadataFactory::ValidateIfNull(AEValueList* in_args)
    {
        CheckNumArgs(in_args, 2, quarn_wstring(u"IFNULL"));
        Support::SqlTypeMetadata* first = ArgumentOf(in_args, 0)->GetMetadata();
        Support::SqlTypeMetadata* second = ArgumentOf(in_args, 1)->GetMetadata();
        QUARN_ASSERT(first && "meta1");
        QUARN_ASSERT(second && "meta2");
        DSIExtSupportedConversions* conversions = m_context->GetCustomBehaviorProvider()->GetSupportedConversions();
        if (!conversions->IsSupportedConversion(first->GetSqlType(), second->GetSqlType()))
        {
            QR_THROW(QRSqlErrorException(QR_ERR_INCOMP_ARG_TYPE_FOR_SCALAR_FN,
                                         QRV_LOCALIZABLE_STRING_VEC3(SqlTypeNameOf(second->GetSqlType()),
                                                                     quarn_wstring(u"2"), NameById(QR_FN_IFNULL))));
        }
    }

    void AEScalarFnMetadataFactory::ValidateExtract(AEValueList* in_args)
    {
        CheckNumArgs(in_args, 2, quarn_wstring(u"EXTRACT"));
        AEValueExpr* source = ArgumentOf(in_args, 1);
        Support::SqlTypeMetadata* metadata = source->GetMetadata();
        QUARN_ASSERT(metadata);
        // An interval source is accepted as it stands. ARG_DATETIME lists no interval types, and
        // an interval literal would not read as a timestamp, so both checks below are skipped for
        // it.
        if (metadata->IsIntervalType())
        {
            return;
        }
        ValidateArgumentType(QR_FN_EXTRACT, metadata->GetSqlType(), ARG_DATETIME, 1);
        ReadLiteral(source, LiteralCheck::Timestamp);
    }

    // ---- domain rules, build time ----

    void AEScalarFnMetadataFactory::ValidateACosArgs(AEValueList* in_args)
    {
        CheckNumArgs(in_args, 1, quarn_wstring(u"ACOS"));
        AEValueExpr* argument = ArgumentOf(in_args, 0);
        ValidateArgumentType(QR_FN_ACOS, GetOperandMetadata(argument)->GetSqlType(), ARG_FLOAT, 1);
        if (HasDirectLiteralChild(argument))
        {
            ValidateACosArgs(GetDoubleLiteralValue(argument));
        }
    }

    void AEScalarFnMetadataFactory::ValidateASinArgs(AEValueList* in_args)
    {
        CheckNumArgs(in_args, 1, quarn_wstring(u"ASIN"));
        AEValueExpr* argument = ArgumentOf(in_args, 0);
        ValidateArgumentType(QR_FN_ASIN, GetOperandMetadata(argument)->GetSqlType(), ARG_FLOAT, 1);
        if (HasDirectLiteralChild(argument))
        {
            ValidateASinArgs(GetDoubleLiteralValue(argument));
        }
    }

    void AEScalarFnMetadataFactory::ValidateCotArgs(AEValueList* in_args)
    {
        CheckNumArgs(in_args, 1, quarn_wstring(u"COT"));
        AEValueExpr* argument = ArgumentOf(in_args, 0);
        ValidateArgumentType(QR_FN_COT, GetOperandMetadata(argument)->GetSqlType(), ARG_FLOAT, 1);
        if (HasDirectLiteralChild(argument))
        {
            ValidateCotArgs(GetDoubleLiteralValue(argument));
        }
    }

    // Only a literal's value can be judged now: LOG(0) is refused here, LOG(0.5) passes, and for
    // any other argument the type alone is checked.
    void AEScalarFnMetadataFactory::ValidateLogArgs(AEValueList* in_args)
    {
        CheckNumArgs(in_args, 1, quarn_wstring(u"LOG"));
        AEValueExpr* argument = ArgumentOf(in_args, 0);
        ValidateArgumentType(QR_FN_LOG, GetOperandMetadata(argument)->GetSqlType(), ARG_FLOAT, 1);
        if (HasDirectLiteralChild(argument))
        {
            ValidateLogArgs(GetDoubleLiteralValue(argument));
        }
    }

    void AEScalarFnMetadataFactory::ValidateLog10Args(AEValueList* in_args)
    {
        CheckNumArgs(in_args, 1, quarn_wstring(u"LOG10"));
        AEValueExpr* argument = ArgumentOf(in_args, 0);
        ValidateArgumentType(QR_FN_LOG10, GetOperandMetadata(argument)->GetSqlType(), ARG_FLOAT, 1);
        if (HasDirectLiteralChild(argument))
        {
            ValidateLog10Args(GetDoubleLiteralValue(argument));
        }
    }

    void AEScalarFnMetadataFactory::ValidateSqrtArgs(AEValueList* in_args)
    {
        CheckNumArgs(in_args, 1, quarn_wstring(u"SQRT"));
        AEValueExpr* argument = ArgumentOf(in_args, 0);
        ValidateArgumentType(QR_FN_SQRT, GetOperandMetadata(argument)->GetSqlType(), ARG_FLOAT, 1);
        if (HasDirectLiteralChild(argument))
        {
            ValidateSqrtArgs(GetDoubleLiteralValue(argument));
        }
    }

    void AEScalarFnMetadataFactory::ValidateATan2Args(AEValueList* in_args)
    {
        CheckNumArgs(in_args, 2, quarn_wstring(u"ATAN2"));
        AEValueExpr* y = ArgumentOf(in_args, 0);
        AEValueExpr* x = ArgumentOf(in_args, 1);
        ValidateArgumentType(QR_FN_ATAN2, GetOperandMetadata(y)->GetSqlType(), ARG_FLOAT, 1);
        ValidateArgumentType(QR_FN_ATAN2, GetOperandMetadata(x)->GetSqlType(), ARG_FLOAT, 2);
        // Kept in variables because they are used twice: to decide whether to read each value, and
        // to decide whether the pair can be judged.
        const bool yIsLiteral = HasDirectLiteralChild(y);
        const bool xIsLiteral = HasDirectLiteralChild(x);
        // Each literal must read as a number, even when the other is not one.
        const double yValue = yIsLiteral ? GetDoubleLiteralValue(y) : 0.0;
        const double xValue = xIsLiteral ? GetDoubleLiteralValue(x) : 0.0;
        // The rule concerns the pair, so both values must be known. The 0.0 standing in for a
        // non-literal must not reach it: for ATAN2(0, column) it would make the pair (0, 0) and
        // refuse a valid call.
        if (yIsLiteral && xIsLiteral)
        {
            ValidateATan2Args(yValue, xValue);
        }
    }

    void AEScalarFnMetadataFactory::ValidateModArgs(AEValueList* in_args)
    {
        CheckNumArgs(in_args, 2, quarn_wstring(u"MOD"));
        AEValueExpr* dividend = ArgumentOf(in_args, 0);
        AEValueExpr* divisor = ArgumentOf(in_args, 1);
        ValidateArgumentType(QR_FN_MOD, GetOperandMetadata(dividend)->GetSqlType(), ARG_NUMERIC, 1);
        ValidateArgumentType(QR_FN_MOD, GetOperandMetadata(divisor)->GetSqlType(), ARG_NUMERIC, 2);
        if (HasDirectLiteralChild(dividend))
        {
            (void)GetDoubleLiteralValue(dividend);
        }
        // Only the divisor has a forbidden value, so MOD(column, 0) is refused at build time
        // although the dividend is unknown. A literal dividend has been read before this, so
        // malformed text there is reported ahead of a zero divisor.
        if (HasDirectLiteralChild(divisor))
        {
            ValidateModArgs(GetDoubleLiteralValue(divisor));
        }
    }

    void AEScalarFnMetadataFactory::ValidatePower(AEValueList* in_args)
    {
        CheckNumArgs(in_args, 2, quarn_wstring(u"POWER"));
        AEValueExpr* base = ArgumentOf(in_args, 0);
        AEValueExpr* exponent = ArgumentOf(in_args, 1);
        // Fetched once and used for the type class, the literal reading and the choice of overload
        // below, so that these agree. TakesIntegerLiteral asks the same question.
        const bool floatExponent = IsPowerExponentFloat();
        ValidateArgumentType(QR_FN_POWER, GetOperandMetadata(base)->GetSqlType(), ARG_NUMERIC, 1);
        ValidateArgumentType(QR_FN_POWER, GetOperandMetadata(exponent)->GetSqlType(),
                             floatExponent ? ARG_FLOAT : ARG_INTEGER, 2);
        // Over a column or an expression too: the exponent's literal is
        // read as it is beside a literal base.
        if (!floatExponent && HasDirectLiteralChild(exponent))
        {
            (void)GetIntegerLiteralValue(exponent);
        }
        // The domain rule needs both values. With only one literal the check ends here, and a
        // malformed literal base beside a column exponent has not been read.
        if (!HasDirectLiteralChild(base) || !HasDirectLiteralChild(exponent))
        {
            return;
        }
        const double baseValue = GetDoubleLiteralValue(base);
        // The type of the second argument selects the overload: a double exponent gets the extra
        // rule for negative bases, an integer one does not need it.
        if (floatExponent)
        {
            ValidatePowerArgs(baseValue, GetDoubleLiteralValue(exponent));
        }
        else
        {
            ValidatePowerArgs(baseValue, GetIntegerLiteralValue(exponent));
        }
    }

    // ---- domain rules, run time ----

    void AEScalarFnMetadataFactory::ValidateACosArgs(double in_value)
    {
        // Both ends are allowed: -1.0 and 1.0 pass, 1.0000001 does not.
        if ((in_value < -1.0) || (in_value > 1.0))
        {
            ThrowDomainError(u"ACOS");
        }
    }

    void AEScalarFnMetadataFactory::ValidateASinArgs(double in_value)
    {
        if ((in_value < -1.0) || (in_value > 1.0))
        {
            ThrowDomainError(u"ASIN");
        }
    }

    void AEScalarFnMetadataFactory::ValidateATan2Args(double in_y, double in_x)
    {
        // Only the origin is refused, as it has no angle; (0, 1) and (1, 0) pass. Negative zero
        // compares equal to 0.0, so (-0.0, 0.0) is refused too.
        if ((0.0 == in_y) && (0.0 == in_x))
        {
            ThrowDomainError(u"ATAN2");
        }
    }

    void AEScalarFnMetadataFactory::ValidateCotArgs(double in_value)
    {
        // The cotangent divides by the tangent, which is 0 here. Only an exact zero, of either
        // sign, is refused; a tiny value such as 1e-300 passes.
        if (0.0 == in_value)
        {
            ThrowDomainError(u"COT");
        }
    }

    void AEScalarFnMetadataFactory::ValidateLogArgs(double in_value)
    {
        // Zero is refused along with the negative values, in contrast to SQRT, which accepts it.
        if (in_value <= 0.0)
        {
            ThrowDomainError(u"LOG");
        }
    }

    void AEScalarFnMetadataFactory::ValidateLog10Args(double in_value)
    {
        if (in_value <= 0.0)
        {
            ThrowDomainError(u"LOG10");
        }
    }

    void AEScalarFnMetadataFactory::ValidateSqrtArgs(double in_value)
    {
        if (in_value < 0.0)
        {
            ThrowDomainError(u"SQRT");
        }
    }

    void AEScalarFnMetadataFactory::ValidatePowerArgs(double in_base, double in_exponent)
    {
        // Zero to a negative power would be a division by zero. POWER(0, 0) and POWER(0, 2) pass.
        // A base of -0.0 is caught here too, and is not below 0.0 for the next test.
        if ((0.0 == in_base) && (in_exponent < 0.0))
        {
            ThrowDomainError(u"POWER");
        }
        // A negative base has a real result only for a whole exponent. For -8 and 0.5, modf gives
        // the fraction 0.5 and the call is refused; for -8 and -2.0 it gives -0.0, which equals
        // 0.0, and the call passes.
        if (in_base < 0.0)
        {
            double whole = 0.0;
            const double fraction = std::modf(in_exponent, &whole);
            // A NaN exponent has a NaN fraction, which is not 0 either.
            if (!(0.0 == fraction))
            {
                ThrowDomainError(u"POWER");
            }
        }
    }

    // An integer exponent is whole by its type, so negative bases need no test and only zero to a
    // negative power remains.
    void AEScalarFnMetadataFactory::ValidatePowerArgs(double in_base, quarn_int32 in_exponent)
    {
        if ((0.0 == in_base) && (in_exponent < 0))
        {
            ThrowDomainError(u"POWER");
        }
    }

    void AEScalarFnMetadataFactory::ValidateModArgs(double in_divisor)
    {
        // Raises the division-by-zero error, not the domain error the other numeric functions use,
        // so a caller that tells errors apart sees MOD differently.
        if (0.0 == in_divisor)
        {
            ThrowDivisionByZero();
        }
    }

    void AEScalarFnMetadataFactory::ValidateModArgs(const Support::TDWExactNumericType& in_divisor)
    {
        // Asks the exact value itself, so no rounding through double can turn a very small divisor
        // into zero.
        if (in_divisor.IsZero())
        {
            ThrowDivisionByZero();
        }
    }

    // ---- CAST, CONVERT, TIMESTAMPADD and TIMESTAMPDIFF ----

    void AEScalarFnMetadataFactory::ValidateCast(AEValueList* in_args)
    {
        // The lower bound has to be checked before TypeKeywordOf reads the second argument. A
        // third and a fourth argument are allowed but only counted here; their values are not
        // examined.
        CheckMinNumArgs(in_args, 2, quarn_wstring(u"CAST"));
        CheckMaxNumArgs(in_args, 4, quarn_wstring(u"CAST"));
        const quarn_wstring& keyword = TypeKeywordOf(in_args);
        // 0 means that the keyword names no type, so an unknown name is reported before the source
        // type is looked at.
        const quarn_int16 target = LookupCastTypeName(keyword);
        if (0 == target)
        {
            QR_THROW(QRSqlErrorException(QR_ERR_INVALID_SQL_TYPE_SPECIFIED, QRV_LOCALIZABLE_STRING_VEC1(keyword)));
        }
        Support::SqlTypeMetadata* source = GetOperandMetadata(ArgumentOf(in_args, 0));
        QUARN_ASSERT(source);
        DSIExtSupportedConversions* conversions = m_context->GetCustomBehaviorProvider()->GetSupportedConversions();
        // Asks for exactly one target, the type named, and not for any member of a class as
        // ValidateArgumentType does. The error names both the source type and the keyword as
        // written.
        if (!conversions->IsSupportedConversion(source->GetSqlType(), target))
        {
            QR_THROW(QRSqlErrorException(QR_ERR_CAST_CONV_NOT_SUPPORTED,
                                         QRV_LOCALIZABLE_STRING_VEC2(source->GetTypeName(), keyword)));
        }
    }

    void AEScalarFnMetadataFactory::ValidateConvert(AEValueList* in_args)
    {
        CheckMinNumArgs(in_args, 2, quarn_wstring(u"CONVERT"));
        CheckMaxNumArgs(in_args, 4, quarn_wstring(u"CONVERT"));
        const quarn_wstring& keyword = TypeKeywordOf(in_args);
        // CONVERT takes its keyword from a different lookup than CAST, the one for ODBC type
        // names, so a name accepted by one need not be accepted by the other. Its errors differ as
        // well, and the one for an unknown keyword carries no text.
        const quarn_int16 target = QRGetSqlTypeForOdbcTypeName(keyword);
        if (0 == target)
        {
            QR_THROW(QRSqlErrorException(QR_ERR_INVALID_SECOND_ARG_FOR_CONVERT));
        }
        Support::SqlTypeMetadata* source = GetOperandMetadata(ArgumentOf(in_args, 0));
        QUARN_ASSERT(source);
        DSIExtSupportedConversions* conversions = m_context->GetCustomBehaviorProvider()->GetSupportedConversions();
        if (!conversions->IsSupportedConversion(source->GetSqlType(), target))
        {
            QR_THROW(QRSqlErrorException(QR_ERR_CONVERT_CONV_NOT_SUPPORTED,
                                         QRV_LOCALIZABLE_STRING_VEC2(source->GetTypeName(), keyword)));
        }
    }

    void AEScalarFnMetadataFactory::ValidateTimestampAdd(AEValueList* in_args)
    {
        CheckNumArgs(in_args, 3, quarn_wstring(u"TIMESTAMPADD"));
        AEValueExpr* interval = ArgumentOf(in_args, 0);
        // Must come before GetAsLiteral below. Anything but a literal in the keyword's place
        // raises the invalid-argument error, whereas a literal that is no interval keyword gets
        // the SQL error for the first argument.
        if (!IsLiteral(interval))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if (!IsTimestampIntervalKeyword(interval->GetAsLiteral()->GetLiteralValue()))
        {
            QR_THROW(QRSqlErrorException(QR_ERR_INVALID_FIRST_ARG_FOR_TSADD));
        }
        AEValueExpr* count = ArgumentOf(in_args, 1);
        AEValueExpr* timestamp = ArgumentOf(in_args, 2);
        // Argument numbers start at 2 because the interval keyword is argument 1 and has no type
        // check. Both types are checked before either literal is read, the same order as in
        // ValidateMetadata.
        ValidateArgumentType(QR_FN_TIMESTAMPADD, GetOperandMetadata(count)->GetSqlType(), ARG_INTEGER, 2);
        ValidateArgumentType(QR_FN_TIMESTAMPADD, GetOperandMetadata(timestamp)->GetSqlType(), ARG_DATETIME, 3);
        ReadLiteral(count, LiteralCheck::Integer);
        ReadLiteral(timestamp, LiteralCheck::Timestamp);
    }

    // Follows the same steps as ValidateTimestampAdd, with an error code of its own for the
    // keyword. Here both remaining arguments are points in time, so neither is read as an integer.
    void AEScalarFnMetadataFactory::ValidateTimestampDiff(AEValueList* in_args)
    {
        CheckNumArgs(in_args, 3, quarn_wstring(u"TIMESTAMPDIFF"));
        AEValueExpr* interval = ArgumentOf(in_args, 0);
        if (!IsLiteral(interval))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if (!IsTimestampIntervalKeyword(interval->GetAsLiteral()->GetLiteralValue()))
        {
            QR_THROW(QRSqlErrorException(QR_ERR_INVALID_FIRST_ARG_FOR_TSDIFF));
        }
        AEValueExpr* start = ArgumentOf(in_args, 1);
        AEValueExpr* end = ArgumentOf(in_args, 2);
        ValidateArgumentType(QR_FN_TIMESTAMPDIFF, GetOperandMetadata(start)->GetSqlType(), ARG_DATETIME, 2);
        ValidateArgumentType(QR_FN_TIMESTAMPDIFF, GetOperandMetadata(end)->GetSqlType(), ARG_DATETIME, 3);
        // Each literal is read independently, so a malformed start is reported even when the end
        // is a column. The order of the two values is not compared.
        ReadLiteral(start, LiteralCheck::Timestamp);
        ReadLiteral(end, LiteralCheck::Timestamp);
    }
}
}
