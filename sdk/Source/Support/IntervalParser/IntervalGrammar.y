/* The grammar of an SQL interval literal, with or without the braces of an
 * ODBC escape. Generated into IntervalGrammar.cpp/.h at build time; the
 * scanner is IntervalLexer.cpp. The parser is pure: its state lives in the
 * IntervalParserContext it is given. */

%require "3.2"
%define api.pure full
%define api.prefix {quarn_interval_parser_}
%parse-param {Quarn::Support::IntervalParserContext* in_context}
%lex-param {void* QUARN_INTERVAL_SCANNER}

%code requires {
#include "Support/IntervalParser/IntervalParser.h"
#include <cstddef>
}

%code provides {
/* The scanner and the error routine, with the names the parser calls. */
int quarn_interval_parser_lex(QUARN_INTERVAL_PARSER_STYPE* out_value, void* in_scanner);
void quarn_interval_parser_error(Quarn::Support::IntervalParserContext* in_context, const char* in_message);
int quarn_interval_parser_parse(Quarn::Support::IntervalParserContext* in_context);
}

%code {
#define QUARN_INTERVAL_SCANNER (*in_context->m_scanner)

/* A stack that outgrows its first block is taken from the context's
 * allocator, so that a parse left by an exception holds nothing afterwards. */
#define YYMALLOC(size) (in_context->m_allocator.Malloc(size))
#define YYFREE(block) (in_context->m_allocator.Free(block))

namespace
{
    /// The qualifier of a range from its start and end fields.
    int IntervalRangeType(int in_start, int in_end)
    {
        using namespace Quarn::Support;
        if ((INTERVAL_LITERAL_YEAR == in_start) && (INTERVAL_LITERAL_MONTH == in_end)) return INTERVAL_LITERAL_YEAR_TO_MONTH;
        if ((INTERVAL_LITERAL_DAY == in_start) && (INTERVAL_LITERAL_HOUR == in_end)) return INTERVAL_LITERAL_DAY_TO_HOUR;
        if ((INTERVAL_LITERAL_DAY == in_start) && (INTERVAL_LITERAL_MINUTE == in_end)) return INTERVAL_LITERAL_DAY_TO_MINUTE;
        if ((INTERVAL_LITERAL_DAY == in_start) && (INTERVAL_LITERAL_SECOND == in_end)) return INTERVAL_LITERAL_DAY_TO_SECOND;
        if ((INTERVAL_LITERAL_HOUR == in_start) && (INTERVAL_LITERAL_MINUTE == in_end)) return INTERVAL_LITERAL_HOUR_TO_MINUTE;
        if ((INTERVAL_LITERAL_HOUR == in_start) && (INTERVAL_LITERAL_SECOND == in_end)) return INTERVAL_LITERAL_HOUR_TO_SECOND;
        if ((INTERVAL_LITERAL_MINUTE == in_start) && (INTERVAL_LITERAL_SECOND == in_end)) return INTERVAL_LITERAL_MINUTE_TO_SECOND;
        return INTERVAL_LITERAL_INVALID;
    }

    void SetLeadingPrecision(Quarn::Support::IntervalData& io_data, int in_precision, bool in_given)
    {
        io_data.m_leadingPrecision = static_cast<quarn_uint32>(in_precision);
        io_data.m_isLeadingPrecisionSet = in_given;
    }

    void SetFractionalPrecision(Quarn::Support::IntervalData& io_data, int in_precision, bool in_given)
    {
        io_data.m_fractionalPrecision = static_cast<quarn_uint16>(in_precision);
        io_data.m_isFractionalPrecisionSet = in_given;
    }
}

#define DATA (in_context->GetIntervalData())
}

%union {
    int m_number;
    struct
    {
        const char* m_data;
        std::size_t m_length;
    } m_text;
}

%token YEAR_T 258 MONTH_T 259 DAY_T 260 HOUR_T 261 MINUTE_T 262 SECOND_T 263 TO_T 264 INTERVAL_T 265
%token <m_text> INTERVALVALUE_T 266
%token <m_number> PRECISION_T 267

%type <m_number> NON_SECOND_DATETIME_FIELD SECOND_DATETIME_FIELD START_FIELD END_FIELD

%initial-action { DATA = Quarn::Support::IntervalData(); }

%start INTERVALLITERAL

%%

INTERVALLITERAL
    : INTERVAL_T SIGN INTERVALSTRING INTERVALQUALIFIER
    | '{' INTERVAL_T SIGN INTERVALSTRING INTERVALQUALIFIER '}'
    ;

SIGN
    : '+'   { DATA.m_isNegative = false; }
    | '-'   { DATA.m_isNegative = true; }
    | %empty { DATA.m_isNegative = false; }
    ;

INTERVALQUALIFIER
    : SINGLE_DATETIME_FIELD
    | START_FIELD TO_T END_FIELD { DATA.m_type = IntervalRangeType($1, $3); }
    ;

SINGLE_DATETIME_FIELD
    : NON_SECOND_DATETIME_FIELD INTERVAL_LEADING_FIELD_PRECISION_OPT { DATA.m_type = $1; }
    | SECOND_DATETIME_FIELD INTERVAL_SECONDS_LEADING_FIELD_AND_FRACTIONAL_PRECISION_OPT
      { DATA.m_type = Quarn::Support::INTERVAL_LITERAL_SECOND; }
    ;

START_FIELD
    : NON_SECOND_DATETIME_FIELD INTERVAL_LEADING_FIELD_PRECISION_OPT { $$ = $1; }
    ;

END_FIELD
    : NON_SECOND_DATETIME_FIELD { $$ = $1; }
    | SECOND_DATETIME_FIELD INTERVAL_FRACTIONAL_SECONDS_PRECISION_OPT { $$ = $1; }
    ;

INTERVAL_LEADING_FIELD_PRECISION_OPT
    : '(' PRECISION_T ')' { SetLeadingPrecision(DATA, $2, true); SetFractionalPrecision(DATA, 0, false); }
    | %empty { SetLeadingPrecision(DATA, 2, false); SetFractionalPrecision(DATA, 0, false); }
    ;

INTERVAL_FRACTIONAL_SECONDS_PRECISION_OPT
    : '(' PRECISION_T ')' { SetFractionalPrecision(DATA, $2, true); }
    | %empty { SetFractionalPrecision(DATA, 6, false); }
    ;

INTERVAL_SECONDS_LEADING_FIELD_AND_FRACTIONAL_PRECISION_OPT
    : '(' PRECISION_T ')' { SetLeadingPrecision(DATA, $2, true); SetFractionalPrecision(DATA, 6, false); }
    | '(' PRECISION_T ',' PRECISION_T ')' { SetLeadingPrecision(DATA, $2, true); SetFractionalPrecision(DATA, $4, true); }
    | %empty { SetLeadingPrecision(DATA, 2, false); SetFractionalPrecision(DATA, 6, false); }
    ;

NON_SECOND_DATETIME_FIELD
    : YEAR_T   { $$ = Quarn::Support::INTERVAL_LITERAL_YEAR; }
    | MONTH_T  { $$ = Quarn::Support::INTERVAL_LITERAL_MONTH; }
    | DAY_T    { $$ = Quarn::Support::INTERVAL_LITERAL_DAY; }
    | HOUR_T   { $$ = Quarn::Support::INTERVAL_LITERAL_HOUR; }
    | MINUTE_T { $$ = Quarn::Support::INTERVAL_LITERAL_MINUTE; }
    ;

SECOND_DATETIME_FIELD
    : SECOND_T { $$ = Quarn::Support::INTERVAL_LITERAL_SECOND; }
    ;

INTERVALSTRING
    : INTERVALVALUE_T { in_context->OnIntervalStringParsed(std::string_view($1.m_data, $1.m_length)); }
    ;

%%
