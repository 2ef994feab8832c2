// The shared constant texts.  Each is a function-local static, so it exists
// from its first use on, whatever the order in which the library's objects
// are built, and the texts made from others find those complete.
#include "Support/SupportConstants.h"

#include "Support/PlatformAbstraction/NumberConverter.h"

namespace Quarn::Support::Constants {

// Gives each shared text an accessor function: a list macro generates most of them, and
// hand-written ones cover texts built from others, one formatted number and two tables of type
// names. Callers receive a reference or pointer to static storage, which they must not free. An
// accessor that needs another text calls that text's accessor, so the order of first use takes
// care of itself.
#define QUARN_DEFINE_WIDE_CONSTANT(name, text)  \
    const quarn_wstring& name()                  \
    {                                            \
        static const quarn_wstring s_text(text); \
        return s_text;                           \
    }
QUARN_SUPPORT_WIDE_CONSTANTS(QUARN_DEFINE_WIDE_CONSTANT)
#undef QUARN_DEFINE_WIDE_CONSTANT

const quarn_wstring& TraceDoubledQuote()
{
    // Going through TraceQuote() builds the single quote first if nothing has asked for it yet;
    // the result is that text twice in a row.
    static const quarn_wstring s_text(TraceQuote() + TraceQuote());
    return s_text;
}

const quarn_wstring& ConnStrEquals()
{
    static const quarn_wstring s_text(EqualsSign());
    return s_text;
}

const quarn_wstring& ConnStrSeparator()
{
    static const quarn_wstring s_text(Semicolon());
    return s_text;
}

const quarn_wstring& EmptyText()
{
    static const quarn_wstring s_text(u"");
    return s_text;
}

const quarn_wstring& Int64MinText()
{
    // The conversion runs on the first call only; later calls return the stored text.
    static const quarn_wstring s_text(NumberConverter::ConvertInt64ToWString(QUARN_INT64_MIN));
    return s_text;
}

// Returns the first of a run of names and puts their number in out_count. No end marker follows
// the last name, so a caller must stop at the count.
const quarn_wstring* GetSqlTypeNames(quarn_size_t& out_count)
{
    static const quarn_wstring s_names[] = {
        u"SQL_BIGINT", u"SQL_BINARY", u"SQL_BIT", u"SQL_CHAR", u"SQL_DATE", u"SQL_DECIMAL", u"SQL_DOUBLE",
        u"SQL_FLOAT", u"SQL_GUID", u"SQL_INTEGER", u"SQL_INTERVAL_DAY", u"SQL_INTERVAL_DAY_TO_HOUR",
        u"SQL_INTERVAL_DAY_TO_MINUTE", u"SQL_INTERVAL_DAY_TO_SECOND", u"SQL_INTERVAL_HOUR",
        u"SQL_INTERVAL_HOUR_TO_MINUTE", u"SQL_INTERVAL_HOUR_TO_SECOND", u"SQL_INTERVAL_MINUTE",
        u"SQL_INTERVAL_MINUTE_TO_SECOND", u"SQL_INTERVAL_MONTH", u"SQL_INTERVAL_SECOND", u"SQL_INTERVAL_YEAR",
        u"SQL_INTERVAL_YEAR_TO_MONTH", u"SQL_LONGVARBINARY", u"SQL_LONGVARCHAR", u"SQL_NUMERIC", u"SQL_REAL",
        u"SQL_SMALLINT", u"SQL_TIME", u"SQL_TIMESTAMP", u"SQL_TINYINT", u"SQL_TYPE_DATE", u"SQL_TYPE_TIME",
        u"SQL_TYPE_TIMESTAMP", u"SQL_VARBINARY", u"SQL_VARCHAR", u"SQL_WCHAR", u"SQL_WLONGVARCHAR",
        u"SQL_WVARCHAR"};
    // The division works on the array itself, so a name added above changes the count without
    // further edits.
    out_count = sizeof(s_names) / sizeof(s_names[0]);
    return s_names;
}

// Positions here do not match those of GetSqlTypeNames: index 0 is BINARY here and SQL_BIGINT
// there. The integer types appear as signed and unsigned pairs, such as SBIGINT and UBIGINT.
const quarn_wstring* GetShortTypeNames(quarn_size_t& out_count)
{
    static const quarn_wstring s_names[] = {
        u"BINARY", u"BIT", u"CHAR", u"DATE", u"DECIMAL", u"DOUBLE", u"FLOAT", u"GUID", u"INTERVAL_DAY",
        u"INTERVAL_DAY_TO_HOUR", u"INTERVAL_DAY_TO_MINUTE", u"INTERVAL_DAY_TO_SECOND", u"INTERVAL_HOUR",
        u"INTERVAL_HOUR_TO_MINUTE", u"INTERVAL_HOUR_TO_SECOND", u"INTERVAL_MINUTE", u"INTERVAL_MINUTE_TO_SECOND",
        u"INTERVAL_MONTH", u"INTERVAL_SECOND", u"INTERVAL_YEAR", u"INTERVAL_YEAR_TO_MONTH", u"LONGVARBINARY",
        u"LONGVARCHAR", u"NUMERIC", u"REAL", u"TIME", u"TIMESTAMP", u"TYPE_DATE", u"TYPE_TIME", u"TYPE_TIMESTAMP",
        u"VARBINARY", u"VARCHAR", u"WCHAR", u"WLONGVARCHAR", u"WVARCHAR", u"SBIGINT", u"UBIGINT", u"SINTEGER",
        u"UINTEGER", u"SSMALLINT", u"USMALLINT", u"STINYINT", u"UTINYINT"};
    out_count = sizeof(s_names) / sizeof(s_names[0]);
    return s_names;
}

} // namespace Quarn::Support::Constants

namespace Quarn::Support {

const quarn_wstring& g_int64MinStr()
{
    return Constants::Int64MinText();
}

} // namespace Quarn::Support
