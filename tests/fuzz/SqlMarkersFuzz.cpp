// A parameter marker against the literal it stands for, through the engine
// over the typed in-memory tables.  The input is a binding's name, a colon
// and a SQL text in which each '@' is the value: the text runs once with the
// binding's literal in place of each '@' and, prepared, twice with a marker
// there, bound with the binding's C and SQL types.  Where both run, they
// answer the same rows (values read as text; numbers within a relative
// 1e-12, a fraction's trailing zeros aside, rows in any order); the two runs
// of the marker answer alike.  A marker may be refused where its literal
// runs only with the documented refusal of markers in a sort or grouping
// key (4110), or with a conversion failure of the value into the type the
// statement gives the marker; a literal may fail where a marker, typed by
// its place, runs.  Anything else, a crash, an assertion or a sanitizer
// report, is a finding.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "EngineFuzzSupport.h"
#include "FuzzSupport.h"
#include "ODBC/CInterface/CInterfaceDescriptor.h"
#include "ODBC/CInterface/CInterfaceStatementData.h"

namespace
{
    using namespace QuarnEngineFuzz;
    namespace CD = Quarn::ODBC::CInterfaceStatementData;
    namespace CR = Quarn::ODBC::CInterfaceDescriptor;

    constexpr std::size_t MAX_ROWS = 64;
    constexpr std::size_t MAX_MARKERS = 8;
    constexpr SQLLEN CELL_BYTES = 256;

    /// A value as a client binds it, and as the same value is written in SQL.
    struct Binding
    {
        const char* m_name;
        const char* m_literal;
        SQLSMALLINT m_cType;
        SQLSMALLINT m_sqlType;
        SQLULEN m_size;
        SQLSMALLINT m_digits;
    };

    /// The values are ones the tables hold, so that comparisons find rows.
    const Binding BINDINGS[] = {
        {"integer", "2", SQL_C_SLONG, SQL_INTEGER, 10, 0},
        {"bigint", "2", SQL_C_SBIGINT, SQL_BIGINT, 19, 0},
        {"double", "-1.5E0", SQL_C_DOUBLE, SQL_DOUBLE, 15, 0},
        {"decimal-text", "-1.5", SQL_C_CHAR, SQL_DECIMAL, 18, 4},
        {"decimal-numeric", "-1.5", SQL_C_NUMERIC, SQL_NUMERIC, 18, 4},
        {"text", "'Gina'", SQL_C_CHAR, SQL_VARCHAR, 40, 0},
        {"wide", "'\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e'", SQL_C_WCHAR, SQL_WVARCHAR, 40, 0},
        {"binary", "0xCAFE", SQL_C_BINARY, SQL_VARBINARY, 40, 0},
        {"date", "{d '2024-02-29'}", SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0},
        {"timestamp", "{ts '1970-01-01 00:00:00.001'}", SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3},
    };

    union Value
    {
        char m_text[64];
        SQLWCHAR m_wide[32];
        SQL_NUMERIC_STRUCT m_numeric;
        SQL_DATE_STRUCT m_date;
        SQL_TIMESTAMP_STRUCT m_stamp;
        SQLDOUBLE m_double;
        SQLINTEGER m_int32;
        SQLBIGINT m_int64;
    };

    /// The binding's value, the one of its literal; its length.
    SQLLEN Fill(const Binding& in_binding, Value& out_value)
    {
        std::memset(&out_value, 0, sizeof(out_value));
        switch (in_binding.m_cType)
        {
            case SQL_C_SLONG:
                out_value.m_int32 = 2;
                return sizeof(SQLINTEGER);
            case SQL_C_SBIGINT:
                out_value.m_int64 = 2;
                return sizeof(SQLBIGINT);
            case SQL_C_DOUBLE:
                out_value.m_double = -1.5;
                return sizeof(SQLDOUBLE);
            case SQL_C_NUMERIC:
                // -1.5: 15 at scale 1, the precision and scale the descriptor says.
                out_value.m_numeric.precision = 2;
                out_value.m_numeric.scale = 1;
                out_value.m_numeric.sign = 0;
                out_value.m_numeric.val[0] = 15;
                return sizeof(SQL_NUMERIC_STRUCT);
            case SQL_C_CHAR:
                std::strcpy(out_value.m_text, (SQL_DECIMAL == in_binding.m_sqlType) ? "-1.5" : "Gina");
                return SQL_NTS;
            case SQL_C_WCHAR:
                out_value.m_wide[0] = 0x65e5;
                out_value.m_wide[1] = 0x672c;
                out_value.m_wide[2] = 0x8a9e;
                return 3 * sizeof(SQLWCHAR);
            case SQL_C_BINARY:
                out_value.m_text[0] = static_cast<char>(0xca);
                out_value.m_text[1] = static_cast<char>(0xfe);
                return 2;
            case SQL_C_TYPE_DATE:
                out_value.m_date = {2024, 2, 29};
                return sizeof(SQL_DATE_STRUCT);
            default:
                out_value.m_stamp = {1970, 1, 1, 0, 0, 0, 1000000};
                return sizeof(SQL_TIMESTAMP_STRUCT);
        }
    }

    struct Answer
    {
        bool m_failed = false;
        std::u16string m_state;
        SQLINTEGER m_native = 0;
        std::vector<std::vector<std::string>> m_rows;
    };

    void Failure(SQLHSTMT in_statement, Answer& out_answer)
    {
        SQLWCHAR state[6] = {};
        SQLWCHAR text[1024] = {};
        SQLSMALLINT length = 0;
        out_answer.m_failed = true;
        out_answer.m_native = 0;
        CI::SQLGetDiagRecW(SQL_HANDLE_STMT, in_statement, 1, state, &out_answer.m_native, text, 1024, &length);
        RequireCleanRefusal(text, out_answer.m_native);
        out_answer.m_state.assign(reinterpret_cast<const char16_t*>(state));
    }

    void ReadAnswer(SQLHSTMT in_statement, SQLRETURN in_rc, Answer& out_answer)
    {
        out_answer = Answer();
        if (!SQL_SUCCEEDED(in_rc))
        {
            Failure(in_statement, out_answer);
            return;
        }
        SQLSMALLINT columns = 0;
        CS::SQLNumResultCols(in_statement, &columns);
        for (std::size_t row = 0; (0 < columns) && (row < MAX_ROWS); ++row)
        {
            const SQLRETURN rc = CS::SQLFetch(in_statement);
            if (SQL_NO_DATA == rc)
            {
                break;
            }
            if (!SQL_SUCCEEDED(rc))
            {
                Failure(in_statement, out_answer);
                return;
            }
            std::vector<std::string> cells;
            for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(columns); ++column)
            {
                char cell[CELL_BYTES] = {};
                SQLLEN indicator = 0;
                if (!SQL_SUCCEEDED(CS::SQLGetData(in_statement, column, SQL_C_CHAR, cell, CELL_BYTES, &indicator)))
                {
                    Failure(in_statement, out_answer);
                    return;
                }
                cells.emplace_back((SQL_NULL_DATA == indicator) ? "NULL" : cell);
            }
            out_answer.m_rows.push_back(std::move(cells));
        }
        std::sort(out_answer.m_rows.begin(), out_answer.m_rows.end());
    }

    /// The text of a value without the zeros that end a fraction.
    std::string TrimFraction(std::string in_text)
    {
        const std::size_t dot = in_text.rfind('.');
        if ((std::string::npos == dot) ||
            (std::string::npos != in_text.find_first_not_of("0123456789", dot + 1)))
        {
            return in_text;
        }
        while ((in_text.size() > dot + 1) && ('0' == in_text.back()))
        {
            in_text.pop_back();
        }
        if (in_text.size() == dot + 1)
        {
            in_text.pop_back();
        }
        return in_text;
    }

    bool SameCell(const std::string& in_a, const std::string& in_b)
    {
        if (TrimFraction(in_a) == TrimFraction(in_b))
        {
            return true;
        }
        char* endA = nullptr;
        char* endB = nullptr;
        const double a = std::strtod(in_a.c_str(), &endA);
        const double b = std::strtod(in_b.c_str(), &endB);
        if (in_a.empty() || in_b.empty() || ('\0' != *endA) || ('\0' != *endB))
        {
            return false;
        }
        if (std::isnan(a) || std::isnan(b))
        {
            return std::isnan(a) && std::isnan(b);
        }
        return std::fabs(a - b) <= 1e-12 * std::fmax(std::fabs(a), std::fabs(b));
    }

    bool SameRows(const Answer& in_a, const Answer& in_b)
    {
        if (in_a.m_rows.size() != in_b.m_rows.size())
        {
            return false;
        }
        for (std::size_t r = 0; r < in_a.m_rows.size(); ++r)
        {
            if (in_a.m_rows[r].size() != in_b.m_rows[r].size())
            {
                return false;
            }
            for (std::size_t c = 0; c < in_a.m_rows[r].size(); ++c)
            {
                if (!SameCell(in_a.m_rows[r][c], in_b.m_rows[r][c]))
                {
                    return false;
                }
            }
        }
        return true;
    }

    bool SameAnswer(const Answer& in_a, const Answer& in_b)
    {
        if (in_a.m_failed || in_b.m_failed)
        {
            return in_a.m_failed && in_b.m_failed && (in_a.m_state == in_b.m_state) && (in_a.m_native == in_b.m_native);
        }
        return SameRows(in_a, in_b);
    }

    /// A refusal a marker may meet where its literal runs: the documented
    /// one of a sort or grouping key, and the value not converting into the
    /// type its place gives it.
    bool AcceptedRefusal(const Answer& in_marker)
    {
        static const std::array<const char16_t*, 6> CONVERSIONS = {u"07006", u"22003", u"22007",
                                                                    u"22008", u"22018", u"22001"};
        if (4110 == in_marker.m_native)
        {
            return true;
        }
        return std::any_of(CONVERSIONS.begin(), CONVERSIONS.end(),
                           [&](const char16_t* in_state) { return in_marker.m_state == in_state; });
    }

    [[noreturn]] void Finding(const char* in_what, const std::string& in_text, const Binding& in_binding,
                              const Answer& in_literal, const Answer& in_marker)
    {
        const auto show = [](const char* in_label, const Answer& in_answer) {
            if (in_answer.m_failed)
            {
                std::fprintf(stderr, "  %s: failed, native %d\n", in_label, static_cast<int>(in_answer.m_native));
                return;
            }
            std::fprintf(stderr, "  %s: %zu row(s)", in_label, in_answer.m_rows.size());
            for (const auto& row : in_answer.m_rows)
            {
                std::fprintf(stderr, " [");
                for (const auto& cell : row)
                {
                    std::fprintf(stderr, "%s,", cell.c_str());
                }
                std::fprintf(stderr, "]");
            }
            std::fprintf(stderr, "\n");
        };
        std::fprintf(stderr, "%s: %s with %s\n", in_what, in_text.c_str(), in_binding.m_name);
        show("literal", in_literal);
        show("marker", in_marker);
        std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    const std::string input = QuarnFuzz::Text(in_data, in_size);
    const std::size_t colon = input.find(':');
    if (std::string::npos == colon)
    {
        return 0;
    }
    const std::string name = input.substr(0, colon);
    const std::string text = input.substr(colon + 1);
    const auto found = std::find_if(std::begin(BINDINGS), std::end(BINDINGS),
                                    [&](const Binding& in_binding) { return name == in_binding.m_name; });
    const Binding& binding = (std::end(BINDINGS) != found) ? *found : BINDINGS[name.size() % std::size(BINDINGS)];
    std::string literalText;
    std::string markerText;
    std::size_t markers = 0;
    for (const char c : text)
    {
        literalText += ('@' == c) ? std::string(binding.m_literal) : std::string(1, c);
        markerText += ('@' == c) ? '?' : c;
        markers += ('@' == c) ? 1 : 0;
    }
    if ((0 == markers) || (MAX_MARKERS < markers))
    {
        return 0;
    }

    const SQLHDBC connection = Connection();
    SQLHANDLE statement = SQL_NULL_HANDLE;
    if (SQL_SUCCESS != CI::SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement))
    {
        std::abort();
    }
    Answer literal;
    std::u16string wide = WideText(literalText);
    ReadAnswer(statement, CS::SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(wide.data()), SQL_NTS), literal);
    CI::SQLFreeStmt(statement, SQL_CLOSE);

    // The marker's statement: prepared once, its value bound to each marker,
    // run twice.
    Answer marker[2];
    Value value;
    std::array<SQLLEN, MAX_MARKERS> lengths;
    lengths.fill(Fill(binding, value));
    wide = WideText(markerText);
    SQLRETURN rc = CS::SQLPrepareW(statement, reinterpret_cast<SQLWCHAR*>(wide.data()), SQL_NTS);
    if (SQL_SUCCEEDED(rc))
    {
        QuarnFuzz::NoteParsed();
    }
    for (SQLUSMALLINT m = 1; SQL_SUCCEEDED(rc) && (m <= markers); ++m)
    {
        rc = CD::SQLBindParameter(statement, m, SQL_PARAM_INPUT, binding.m_cType, binding.m_sqlType, binding.m_size,
                                  binding.m_digits, &value, sizeof(value), &lengths[m - 1]);
        if (SQL_SUCCEEDED(rc) && (SQL_C_NUMERIC == binding.m_cType))
        {
            SQLHDESC descriptor = SQL_NULL_HDESC;
            CS::SQLGetStmtAttrW(statement, SQL_ATTR_APP_PARAM_DESC, &descriptor, 0, nullptr);
            CR::SQLSetDescField(descriptor, static_cast<SQLSMALLINT>(m), SQL_DESC_PRECISION,
                                reinterpret_cast<SQLPOINTER>(2), 0);
            CR::SQLSetDescField(descriptor, static_cast<SQLSMALLINT>(m), SQL_DESC_SCALE,
                                reinterpret_cast<SQLPOINTER>(1), 0);
            CR::SQLSetDescField(descriptor, static_cast<SQLSMALLINT>(m), SQL_DESC_DATA_PTR, &value, 0);
        }
    }
    if (!SQL_SUCCEEDED(rc))
    {
        // Refused once, before either run.
        ReadAnswer(statement, rc, marker[0]);
        marker[1] = marker[0];
    }
    for (Answer& run : marker)
    {
        if (SQL_SUCCEEDED(rc))
        {
            ReadAnswer(statement, CS::SQLExecute(statement), run);
            CI::SQLFreeStmt(statement, SQL_CLOSE);
        }
    }
    CI::SQLFreeHandle(SQL_HANDLE_STMT, statement);

    if (!SameAnswer(marker[0], marker[1]))
    {
        Finding("the second run of the marker answers otherwise", markerText, binding, marker[0], marker[1]);
    }
    if (!literal.m_failed && !marker[0].m_failed && !SameRows(literal, marker[0]))
    {
        Finding("the marker answers otherwise than the literal", markerText, binding, literal, marker[0]);
    }
    if (!literal.m_failed && marker[0].m_failed && !AcceptedRefusal(marker[0]))
    {
        Finding("the marker is refused where the literal runs", markerText, binding, literal, marker[0]);
    }
    return 0;
}
