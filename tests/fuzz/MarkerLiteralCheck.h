// A parameter marker against the literal it stands for, through the engine
// over the typed in-memory tables of EngineFuzzSupport.h.  A statement is a
// SQL text in which each '@' is the value: it runs once with the binding's
// literal in place of each '@'; with a marker there, bound with the
// binding's C and SQL types, it is prepared once and run twice, and run once
// more by SQLExecDirect.  The fuzz target of markers and the check over the
// engine's function table share this judgement, and both hold every value
// they read against its column's description.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../common/marker_known_disagreements.h"
#include "../common/value_fits_description.h"
#include "EngineFuzzSupport.h"
#include "FuzzReach.h"
#include "ODBC/CInterface/CInterfaceDescriptor.h"
#include "ODBC/CInterface/CInterfaceStatementData.h"

namespace QuarnMarkerCheck
{
    using namespace QuarnEngineFuzz;
    namespace CD = Quarn::ODBC::CInterfaceStatementData;
    namespace CR = Quarn::ODBC::CInterfaceDescriptor;

    constexpr std::size_t MAX_ROWS = 64;
    constexpr std::size_t MAX_MARKERS = 8;
    constexpr SQLLEN CELL_BYTES = 4096;

    /// How a client gives the marker its type: as it binds the value, or
    /// as SQLDescribeParam describes the marker after SQLPrepare, the value
    /// then sent as text (PHP odbc, PDO_ODBC, DBD::ODBC) or as a double
    /// (node's odbc package) with the described type, size and digits.
    enum class Way
    {
        BOUND,
        DESCRIBED_TEXT,
        DESCRIBED_DOUBLE
    };

    /// A value as a client binds it, and as the same value is written in SQL.
    struct Binding
    {
        const char* m_name;
        const char* m_literal;
        SQLSMALLINT m_cType;
        SQLSMALLINT m_sqlType;
        SQLULEN m_size;
        SQLSMALLINT m_digits;
        bool m_null;
        Way m_way = Way::BOUND;
        /// The value's text, as a client that describes the marker sends it.
        const char* m_text = "";
    };

    /// The values are ones the tables hold, so that comparisons find rows;
    /// 42 is past the arguments that take a small count (a precision, a
    /// length), the large integer one a double cannot hold, and a NULL is bound
    /// as text and as an integer, as clients bind one.
    inline const std::vector<Binding>& Bindings()
    {
        static const std::vector<Binding> s_bindings = {
            {"integer", "2", SQL_C_SLONG, SQL_INTEGER, 10, 0, false},
            {"integer-42", "42", SQL_C_SLONG, SQL_INTEGER, 10, 0, false},
            {"bigint", "2", SQL_C_SBIGINT, SQL_BIGINT, 19, 0, false},
            {"bigint-large", "9007199254740993", SQL_C_SBIGINT, SQL_BIGINT, 19, 0, false},
            {"double", "-1.5E0", SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, false},
            {"decimal-text", "-1.5", SQL_C_CHAR, SQL_DECIMAL, 18, 4, false},
            {"decimal-numeric", "-1.5", SQL_C_NUMERIC, SQL_NUMERIC, 18, 4, false},
            {"text", "'Gina'", SQL_C_CHAR, SQL_VARCHAR, 40, 0, false},
            {"wide", "'\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e'", SQL_C_WCHAR, SQL_WVARCHAR, 40, 0, false},
            {"binary", "0xCAFE", SQL_C_BINARY, SQL_VARBINARY, 40, 0, false},
            {"date", "{d '2024-02-29'}", SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0, false},
            {"timestamp", "{ts '1970-01-01 00:00:00.001'}", SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3, false},
            {"null-text", "NULL", SQL_C_CHAR, SQL_VARCHAR, 40, 0, true},
            {"null-integer", "NULL", SQL_C_SLONG, SQL_INTEGER, 10, 0, true},
            // As described (the SQL type here is the value's kind only): an
            // integer past a SMALLINT, a decimal of more fraction digits than
            // a literal beside it has, text and a date.
            {"described-integer", "70000", SQL_C_CHAR, SQL_INTEGER, 0, 0, false, Way::DESCRIBED_TEXT, "70000"},
            {"described-decimal", "0.25", SQL_C_CHAR, SQL_DECIMAL, 0, 0, false, Way::DESCRIBED_TEXT, "0.25"},
            {"described-text", "'Gina'", SQL_C_CHAR, SQL_VARCHAR, 0, 0, false, Way::DESCRIBED_TEXT, "Gina"},
            {"described-date", "{d '2024-02-29'}", SQL_C_CHAR, SQL_TYPE_DATE, 0, 0, false, Way::DESCRIBED_TEXT,
             "2024-02-29"},
            {"described-double", "3.141592653589793", SQL_C_CHAR, SQL_DOUBLE, 0, 0, false, Way::DESCRIBED_TEXT,
             "3.141592653589793"},
            {"node-double", "3.141592653589793", SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, false, Way::DESCRIBED_DOUBLE,
             "3.141592653589793"},
            {"described-timestamp", "{ts '2024-02-29 13:45:30.123'}", SQL_C_CHAR, SQL_TYPE_TIMESTAMP, 0, 0, false,
             Way::DESCRIBED_TEXT, "2024-02-29 13:45:30.123"},
            {"node-integer", "70000", SQL_C_DOUBLE, SQL_INTEGER, 0, 0, false, Way::DESCRIBED_DOUBLE, "70000"},
            {"node-decimal", "0.25", SQL_C_DOUBLE, SQL_DECIMAL, 0, 0, false, Way::DESCRIBED_DOUBLE, "0.25"},
        };
        return s_bindings;
    }

    inline const Binding* FindBinding(const std::string& in_name)
    {
        for (const Binding& binding : Bindings())
        {
            if (in_name == binding.m_name)
            {
                return &binding;
            }
        }
        return nullptr;
    }

    union Value
    {
        /// Room for the text of a number of the engine's 134 digits.
        char m_text[192];
        SQLWCHAR m_wide[32];
        SQL_NUMERIC_STRUCT m_numeric;
        SQL_DATE_STRUCT m_date;
        SQL_TIMESTAMP_STRUCT m_stamp;
        SQLDOUBLE m_double;
        SQLINTEGER m_int32;
        SQLBIGINT m_int64;
    };

    /// The binding's value, the one of its literal; its length or indicator.
    inline SQLLEN Fill(const Binding& in_binding, Value& out_value)
    {
        std::memset(&out_value, 0, sizeof(out_value));
        if (in_binding.m_null)
        {
            return SQL_NULL_DATA;
        }
        if (Way::DESCRIBED_TEXT == in_binding.m_way)
        {
            std::strcpy(out_value.m_text, in_binding.m_text);
            return SQL_NTS;
        }
        if (Way::DESCRIBED_DOUBLE == in_binding.m_way)
        {
            out_value.m_double = std::strtod(in_binding.m_text, nullptr);
            return sizeof(SQLDOUBLE);
        }
        switch (in_binding.m_cType)
        {
            case SQL_C_SLONG:
                out_value.m_int32 = static_cast<SQLINTEGER>(std::strtol(in_binding.m_literal, nullptr, 10));
                return sizeof(SQLINTEGER);
            case SQL_C_SBIGINT:
                out_value.m_int64 = std::strtoll(in_binding.m_literal, nullptr, 10);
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
            {
                // The literal's text, a character literal's without its quotes.
                const char* text = in_binding.m_literal;
                std::size_t length = std::strlen(text);
                if ((length >= 2) && ('\'' == text[0]))
                {
                    ++text;
                    length -= 2;
                }
                length = std::min(length, sizeof(out_value.m_text) - 1);
                std::memcpy(out_value.m_text, text, length);
                out_value.m_text[length] = '\0';
                return SQL_NTS;
            }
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
        /// The first value that does not fit its column's description.
        std::string m_misfit;
    };

    inline void Failure(SQLHSTMT in_statement, Answer& out_answer)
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

    struct ColumnDescription
    {
        SQLSMALLINT m_type = 0;
        SQLULEN m_size = 0;
        SQLSMALLINT m_digits = 0;
        SQLLEN m_unsigned = SQL_FALSE;
    };

    /// The rows of a run and, after the execution, whether each value fits
    /// what the columns are described as.
    inline void ReadAnswer(SQLHSTMT in_statement, SQLRETURN in_rc, Answer& out_answer)
    {
        out_answer = Answer();
        if (!SQL_SUCCEEDED(in_rc))
        {
            Failure(in_statement, out_answer);
            return;
        }
        SQLSMALLINT columns = 0;
        CS::SQLNumResultCols(in_statement, &columns);
        std::vector<ColumnDescription> descriptions(static_cast<std::size_t>(std::max<SQLSMALLINT>(columns, 0)));
        for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(descriptions.size()); ++column)
        {
            ColumnDescription& description = descriptions[column - 1];
            SQLSMALLINT nameLength = 0;
            SQLSMALLINT nullable = 0;
            CS::SQLDescribeColW(in_statement, column, nullptr, 0, &nameLength, &description.m_type,
                                &description.m_size, &description.m_digits, &nullable);
            CS::SQLColAttributeW(in_statement, column, SQL_DESC_UNSIGNED, nullptr, 0, nullptr,
                                 &description.m_unsigned);
        }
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
                std::vector<char> cell(CELL_BYTES, '\0');
                SQLLEN indicator = 0;
                if (!SQL_SUCCEEDED(
                        CS::SQLGetData(in_statement, column, SQL_C_CHAR, cell.data(), CELL_BYTES, &indicator)))
                {
                    Failure(in_statement, out_answer);
                    return;
                }
                if (SQL_NULL_DATA == indicator)
                {
                    cells.emplace_back("NULL");
                    continue;
                }
                cells.emplace_back(cell.data());
                const ColumnDescription& description = descriptions[column - 1];
                const char* misfit = quarn_value_misfit(description.m_type, description.m_size, description.m_digits,
                                                        SQL_TRUE == description.m_unsigned, cell.data());
                if ((nullptr != misfit) && out_answer.m_misfit.empty())
                {
                    out_answer.m_misfit = "column " + std::to_string(column) + " '" + cells.back() +
                                          "' described type " + std::to_string(description.m_type) + " size " +
                                          std::to_string(description.m_size) + " digits " +
                                          std::to_string(description.m_digits) + ": " + misfit;
                }
            }
            out_answer.m_rows.push_back(std::move(cells));
        }
        std::sort(out_answer.m_rows.begin(), out_answer.m_rows.end());
    }

    /// The text of a value without the zeros that end a fraction.
    inline std::string TrimFraction(std::string in_text)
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

    inline bool SameCell(const std::string& in_a, const std::string& in_b)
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

    /// Whether the rows are alike: each cell the same text or number, or
    /// with in_exact the same text but for the zeros that end a fraction
    /// (an exact number the same to its last digit).
    inline bool SameRows(const Answer& in_a, const Answer& in_b, bool in_exact = false)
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
                const std::string& a = in_a.m_rows[r][c];
                const std::string& b = in_b.m_rows[r][c];
                if (in_exact ? (TrimFraction(a) != TrimFraction(b)) : !SameCell(a, b))
                {
                    return false;
                }
            }
        }
        return true;
    }

    inline bool SameAnswer(const Answer& in_a, const Answer& in_b)
    {
        if (in_a.m_failed || in_b.m_failed)
        {
            return in_a.m_failed && in_b.m_failed && (in_a.m_state == in_b.m_state) && (in_a.m_native == in_b.m_native);
        }
        return SameRows(in_a, in_b);
    }

    /// The description SQLDescribeParam gives a marker.
    struct MarkerDescription
    {
        SQLSMALLINT m_type = 0;
        SQLULEN m_size = 0;
        SQLSMALLINT m_digits = 0;
    };

    /// For a value sent as described: whether every marker's description
    /// holds it as it is (quarn_description_holds). One that does not is
    /// cut or converted by the client, not by the engine as its literal is,
    /// and is judged by the agreement of its runs alone.
    inline bool HeldAsDescribed(const Binding& in_binding, const std::vector<MarkerDescription>& in_described)
    {
        const std::string text = in_binding.m_text;
        const std::size_t dot = text.find('.');
        const int fraction = (std::string::npos == dot) ? 0 : static_cast<int>(text.size() - dot - 1);
        const char kind = quarn_type_kind(in_binding.m_sqlType);
        return std::all_of(in_described.begin(), in_described.end(), [&](const MarkerDescription& in_d) {
            return quarn_description_holds(kind, ('n' == kind) ? fraction : 0, in_d.m_type, in_d.m_digits);
        });
    }

    /// A refusal a marker may meet where its literal runs: the documented
    /// one of a sort or grouping key, and the value not converting into the
    /// type its place gives it. A NULL converts into every type, and a value
    /// its description holds is a value of that place: neither may be
    /// refused so.
    inline bool AcceptedRefusal(const Answer& in_marker, const Binding& in_binding,
                                const std::vector<MarkerDescription>& in_described)
    {
        static const std::array<const char16_t*, 6> CONVERSIONS = {u"07006", u"22003", u"22007",
                                                                    u"22008", u"22018", u"22001"};
        if (4110 == in_marker.m_native)
        {
            return true;
        }
        if (in_binding.m_null)
        {
            return false;
        }
        if (Way::BOUND != in_binding.m_way)
        {
            return !HeldAsDescribed(in_binding, in_described);
        }
        return std::any_of(CONVERSIONS.begin(), CONVERSIONS.end(),
                           [&](const char16_t* in_state) { return in_marker.m_state == in_state; });
    }

    /// The runs of one statement with one binding.
    struct Outcome
    {
        std::string m_markerText;
        Answer m_literal;
        Answer m_prepared[2];
        Answer m_direct;
        /// What SQLDescribeParam gave each marker, for a binding as described.
        std::vector<MarkerDescription> m_described;
        /// Empty when the marker answers as its literal; else what differs.
        std::string m_finding;
    };

    /// What SQLDescribeParam gives each of the prepared statement's markers.
    inline SQLRETURN DescribeMarkers(SQLHSTMT in_statement, std::size_t in_markers,
                                     std::vector<MarkerDescription>& out_described)
    {
        out_described.assign(in_markers, MarkerDescription());
        SQLRETURN rc = SQL_SUCCESS;
        for (SQLUSMALLINT m = 1; SQL_SUCCEEDED(rc) && (m <= in_markers); ++m)
        {
            MarkerDescription& d = out_described[m - 1];
            SQLSMALLINT nullable = 0;
            rc = CR::SQLDescribeParam(in_statement, m, &d.m_type, &d.m_size, &d.m_digits, &nullable);
        }
        return rc;
    }

    /// Binds the value to each of the statement's markers: with the
    /// binding's types, or as the markers are described.
    inline SQLRETURN BindMarkers(SQLHSTMT in_statement, const Binding& in_binding, std::size_t in_markers,
                                 Value& io_value, std::array<SQLLEN, MAX_MARKERS>& io_lengths,
                                 const std::vector<MarkerDescription>& in_described = {})
    {
        SQLRETURN rc = SQL_SUCCESS;
        for (SQLUSMALLINT m = 1; SQL_SUCCEEDED(rc) && (m <= in_markers); ++m)
        {
            const bool described = (Way::BOUND != in_binding.m_way) && (m <= in_described.size());
            rc = CD::SQLBindParameter(in_statement, m, SQL_PARAM_INPUT, in_binding.m_cType,
                                      described ? in_described[m - 1].m_type : in_binding.m_sqlType,
                                      described ? in_described[m - 1].m_size : in_binding.m_size,
                                      described ? in_described[m - 1].m_digits : in_binding.m_digits, &io_value,
                                      sizeof(io_value), &io_lengths[m - 1]);
            if (SQL_SUCCEEDED(rc) && (SQL_C_NUMERIC == in_binding.m_cType))
            {
                SQLHDESC descriptor = SQL_NULL_HDESC;
                CS::SQLGetStmtAttrW(in_statement, SQL_ATTR_APP_PARAM_DESC, &descriptor, 0, nullptr);
                CR::SQLSetDescField(descriptor, static_cast<SQLSMALLINT>(m), SQL_DESC_PRECISION,
                                    reinterpret_cast<SQLPOINTER>(2), 0);
                CR::SQLSetDescField(descriptor, static_cast<SQLSMALLINT>(m), SQL_DESC_SCALE,
                                    reinterpret_cast<SQLPOINTER>(1), 0);
                CR::SQLSetDescField(descriptor, static_cast<SQLSMALLINT>(m), SQL_DESC_DATA_PTR, &io_value, 0);
            }
        }
        return rc;
    }

    inline SQLHSTMT NewStatement()
    {
        SQLHANDLE statement = SQL_NULL_HANDLE;
        if (SQL_SUCCESS != CI::SQLAllocHandle(SQL_HANDLE_STMT, Connection(), &statement))
        {
            std::abort();
        }
        return statement;
    }

    /// The judgement of the runs: the two executions of the prepared marker
    /// and its direct execution answer alike; where the literal runs, the
    /// marker answers its values or meets an accepted refusal; where the
    /// literal is refused, so is the marker; every value read fits its
    /// column's description.
    inline std::string Judge(const Outcome& in_outcome, const Binding& in_binding)
    {
        const Answer& literal = in_outcome.m_literal;
        const Answer& marker = in_outcome.m_prepared[0];
        const std::pair<const char*, const Answer*> runs[] = {{"literal", &literal},
                                                              {"prepared", &marker},
                                                              {"again", &in_outcome.m_prepared[1]},
                                                              {"direct", &in_outcome.m_direct}};
        // A value cut by its description before the engine sees it is not
        // the literal's, and its runs are only held alike.
        const bool cutByDescription =
            (Way::BOUND != in_binding.m_way) && !HeldAsDescribed(in_binding, in_outcome.m_described);
        for (const auto& [label, answer] : runs)
        {
            if (!answer->m_misfit.empty() && (!cutByDescription || (answer == &literal)))
            {
                return std::string("a value of the ") + label + " run does not fit its column's description: " +
                       answer->m_misfit;
            }
        }
        if (!SameAnswer(marker, in_outcome.m_prepared[1]))
        {
            return "the second run of the prepared marker answers otherwise";
        }
        if (!SameAnswer(marker, in_outcome.m_direct))
        {
            return "SQLExecDirect of the marker answers otherwise than SQLPrepare and SQLExecute";
        }
        if (cutByDescription)
        {
            return {};
        }
        if (!literal.m_failed && !marker.m_failed && !SameRows(literal, marker))
        {
            return "the marker answers otherwise than the literal";
        }
        if (!literal.m_failed && marker.m_failed && !AcceptedRefusal(marker, in_binding, in_outcome.m_described))
        {
            return "the marker is refused where the literal runs";
        }
        if (literal.m_failed && !marker.m_failed)
        {
            return "the marker runs where the literal is refused";
        }
        return {};
    }

    /// Runs the statement with the binding: its literal, its marker prepared
    /// and run twice, and its marker run directly; the outcome's finding is
    /// empty when they agree.
    inline Outcome Check(const Binding& in_binding, const std::string& in_text)
    {
        Outcome outcome;
        std::string literalText;
        std::size_t markers = 0;
        for (const char c : in_text)
        {
            literalText += ('@' == c) ? std::string(in_binding.m_literal) : std::string(1, c);
            outcome.m_markerText += ('@' == c) ? '?' : c;
            markers += ('@' == c) ? 1 : 0;
        }
        if ((0 == markers) || (MAX_MARKERS < markers))
        {
            return outcome;
        }

        const SQLHSTMT statement = NewStatement();
        std::u16string wide = WideText(literalText);
        ReadAnswer(statement, CS::SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(wide.data()), SQL_NTS),
                   outcome.m_literal);
        CI::SQLFreeStmt(statement, SQL_CLOSE);

        Value value;
        std::array<SQLLEN, MAX_MARKERS> lengths;
        lengths.fill(Fill(in_binding, value));
        wide = WideText(outcome.m_markerText);
        SQLRETURN rc = CS::SQLPrepareW(statement, reinterpret_cast<SQLWCHAR*>(wide.data()), SQL_NTS);
        if (SQL_SUCCEEDED(rc))
        {
            QuarnFuzz::NoteParsed();
            if (Way::BOUND != in_binding.m_way)
            {
                rc = DescribeMarkers(statement, markers, outcome.m_described);
            }
        }
        if (SQL_SUCCEEDED(rc))
        {
            rc = BindMarkers(statement, in_binding, markers, value, lengths, outcome.m_described);
        }
        if (!SQL_SUCCEEDED(rc))
        {
            // Refused once, before either run.
            ReadAnswer(statement, rc, outcome.m_prepared[0]);
            outcome.m_prepared[1] = outcome.m_prepared[0];
        }
        for (Answer& run : outcome.m_prepared)
        {
            if (SQL_SUCCEEDED(rc))
            {
                ReadAnswer(statement, CS::SQLExecute(statement), run);
                CI::SQLFreeStmt(statement, SQL_CLOSE);
            }
        }
        CI::SQLFreeHandle(SQL_HANDLE_STMT, statement);

        // The same marker bound first and run by SQLExecDirect, on a
        // statement of its own (as the prepared one described it; a client
        // that describes has nothing to bind when the text is refused).
        if ((Way::BOUND != in_binding.m_way) && outcome.m_described.empty())
        {
            outcome.m_direct = outcome.m_prepared[0];
        }
        else
        {
            const SQLHSTMT direct = NewStatement();
            rc = BindMarkers(direct, in_binding, markers, value, lengths, outcome.m_described);
            if (SQL_SUCCEEDED(rc))
            {
                rc = CS::SQLExecDirectW(direct, reinterpret_cast<SQLWCHAR*>(wide.data()), SQL_NTS);
            }
            ReadAnswer(direct, rc, outcome.m_direct);
            CI::SQLFreeHandle(SQL_HANDLE_STMT, direct);
        }

        outcome.m_finding = Judge(outcome, in_binding);
        return outcome;
    }

    inline std::string Show(const char* in_label, const Answer& in_answer)
    {
        std::string text = std::string("  ") + in_label + ": ";
        if (in_answer.m_failed)
        {
            text += "failed ";
            for (const char16_t c : in_answer.m_state)
            {
                text.push_back(static_cast<char>(c));
            }
            return text + " (" + std::to_string(in_answer.m_native) + ")\n";
        }
        text += std::to_string(in_answer.m_rows.size()) + " row(s)";
        for (const auto& row : in_answer.m_rows)
        {
            text += " [";
            for (std::size_t c = 0; c < row.size(); ++c)
            {
                text += ((0 == c) ? "" : ", ") + row[c];
            }
            text += "]";
        }
        return text + "\n";
    }

    inline std::string Show(const Outcome& in_outcome, const Binding& in_binding)
    {
        return in_outcome.m_finding + ": " + in_outcome.m_markerText + " with " + in_binding.m_name + "\n" +
               Show("literal", in_outcome.m_literal) + Show("prepared", in_outcome.m_prepared[0]) +
               Show("again", in_outcome.m_prepared[1]) + Show("direct", in_outcome.m_direct);
    }

    inline const QuarnKnownDisagreement* FindKnown(const std::string& in_markerText, const Binding& in_binding)
    {
        return quarn_known_disagreement(in_markerText.c_str(), in_binding.m_name);
    }
}
