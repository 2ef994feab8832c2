// Markers against their literals over the whole of the engine's scalar
// functions, in process and without a node, so that it runs with the unit
// tests and under the sanitizers.  The cases are made from the engine's
// tables, not written here: every function id with a text, called with each
// count of arguments the engine takes for its name, a marker at each
// argument position and the other arguments filled with the first literals
// (tried in a fixed order) with which the call runs; CAST to each SQL-92
// type name and CONVERT to each ODBC type name of the engine's type tables;
// and markers under aggregates and scalar sub-queries in UNION arms and
// comparisons.  Each case runs with every binding of MarkerLiteralCheck.h
// and is judged there, but for the cases of a fault that reads freed memory
// (marker_known_disagreements.h), which are not run while it stands.  A function whose name no literal call reaches is a
// finding too, so that a function added to the table cannot go unchecked.
//
//   sql_markers_table                 run every case
//   sql_markers_table --write FILE    also write the statements of the
//                                     functions, CAST and CONVERT, one a
//                                     line ("place<TAB>statement<TAB>values",
//                                     '@' the value; "forms" in place of
//                                     "values" for a clock read), for the
//                                     check through the driver manager
//                                     against a node
//   sql_markers_table --corpus DIR    judge the fuzz target's corpus instead
//   QUARN_MARKERS_VERBOSE=1           show every outcome, agreeing or not
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "MarkerLiteralCheck.h"
#include "SQLEngine/Core/QRUtils.h"

namespace
{
    using namespace QuarnMarkerCheck;

    struct TypeName
    {
        const char* m_name;
        int m_sqlType;
        bool m_odbc;
    };

    /// The type names of the engine's tables, read from them at configure time.
    const TypeName TYPE_NAMES[] = {
#include "SqlTypeNames.inc"
    };

    /// A statement to judge: where the marker stands, and the text ('@' the
    /// value, '#' the column and '%' the table of the binding's type).
    struct Case
    {
        std::string m_place;
        std::string m_text;
        bool m_compareValues = true;
    };

    /// The literals an argument other than the marker's is filled with,
    /// tried in this order: the first call of the name that runs with all of
    /// its arguments literals gives the fills.
    const char* const FILLS[] = {"'abc'", "1", "{ts '2024-02-29 13:45:30'}", "0.5E0", "SQL_TSI_DAY",
                                 "{d '2024-02-29'}"};

    /// The functions whose answer is the clock's: their values differ from
    /// run to run, so only their descriptions and refusals are held alike.
    const char* const CLOCK_READS[] = {"CURRENT_TIME", "CURRENT_TIMESTAMP", "CURDATE", "CURTIME", "CURRENT_DATE",
                                       "NOW"};

    /// The functions written in a syntax of their own, whose cases are made
    /// below from the type tables or by their keyword forms.
    const char* const OWN_SYNTAX[] = {"CAST", "CONVERT"};

    constexpr unsigned MAX_ARGUMENTS = 4;

    Answer RunLiteral(const std::string& in_text)
    {
        const SQLHSTMT statement = NewStatement();
        std::u16string wide = WideText(in_text);
        Answer answer;
        ReadAnswer(statement, CS::SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(wide.data()), SQL_NTS),
                   answer);
        CI::SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return answer;
    }

    std::string Call(const std::string& in_name, const std::vector<std::string>& in_arguments)
    {
        std::string text = "SELECT {fn " + in_name + "(";
        for (std::size_t i = 0; i < in_arguments.size(); ++i)
        {
            text += ((0 == i) ? "" : ", ") + in_arguments[i];
        }
        return text + ")}";
    }

    /// The names of the function table: each id's text, a two-form id's
    /// argument-count suffix taken off when the engine knows the name
    /// without it.
    std::vector<std::string> FunctionNames()
    {
        std::set<std::string> names;
        for (int id = 0;; ++id)
        {
            std::string name;
            try
            {
                name = QuarnAETreeTest::Narrow(
                    Quarn::SQLEngine::QRGetStringForScalarFn(static_cast<Quarn::SQLEngine::QRScalarFnId>(id)));
            }
            catch (...)
            {
                // The ids end at the first without a text; EXTRACT has an id
                // and no text, and is called by its keyword form.
                if (static_cast<int>(Quarn::SQLEngine::QR_FN_EXTRACT) == id)
                {
                    continue;
                }
                break;
            }
            const std::size_t digits = name.find_last_not_of("0123456789") + 1;
            if ((digits < name.size()) && (4243 == RunLiteral(Call(name, {"1"})).m_native) &&
                (4243 == RunLiteral(Call(name, {})).m_native))
            {
                name.resize(digits);
            }
            names.insert(name);
        }
        return {names.begin(), names.end()};
    }

    /// The first fills of `in_count` arguments with which the call runs;
    /// empty when none does.
    std::vector<std::string> FirstCall(const std::string& in_name, unsigned in_count)
    {
        constexpr std::size_t FILL_COUNT = std::size(FILLS);
        std::size_t combinations = 1;
        for (unsigned i = 0; i < in_count; ++i)
        {
            combinations *= FILL_COUNT;
        }
        for (std::size_t n = 0; n < combinations; ++n)
        {
            std::vector<std::string> arguments;
            for (std::size_t i = 0, rest = n; i < in_count; ++i, rest /= FILL_COUNT)
            {
                arguments.insert(arguments.begin(), FILLS[rest % FILL_COUNT]);
            }
            if (!RunLiteral(Call(in_name, arguments)).m_failed)
            {
                return arguments;
            }
        }
        return {};
    }

    bool Listed(const std::string& in_name, const char* const* in_begin, const char* const* in_end)
    {
        return std::any_of(in_begin, in_end, [&](const char* in_listed) { return in_name == in_listed; });
    }

    /// A case per function, argument count and argument position; the names
    /// that no call reaches into out_unreached.
    void FunctionCases(std::vector<Case>& io_cases, std::vector<std::string>& out_unreached)
    {
        for (const std::string& name : FunctionNames())
        {
            if (Listed(name, std::begin(OWN_SYNTAX), std::end(OWN_SYNTAX)))
            {
                continue;
            }
            bool reached = false;
            for (unsigned count = 0; count <= MAX_ARGUMENTS; ++count)
            {
                // Counts the engine refuses as counts need no search.
                if (4242 == RunLiteral(Call(name, std::vector<std::string>(count, "1"))).m_native)
                {
                    continue;
                }
                const std::vector<std::string> fills = FirstCall(name, count);
                if (fills.empty() && (0 != count))
                {
                    continue;
                }
                if ((0 == count) && RunLiteral(Call(name, {})).m_failed)
                {
                    continue;
                }
                reached = true;
                for (unsigned position = 0; position < count; ++position)
                {
                    std::vector<std::string> arguments = fills;
                    arguments[position] = "@";
                    io_cases.push_back({name + " argument " + std::to_string(position + 1) + " of " +
                                            std::to_string(count),
                                        Call(name, arguments),
                                        !Listed(name, std::begin(CLOCK_READS), std::end(CLOCK_READS))});
                }
            }
            if (!reached)
            {
                out_unreached.push_back(name);
            }
        }
        // EXTRACT has a keyword form of its own.
        for (const char* field : {"YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND"})
        {
            io_cases.push_back({std::string("EXTRACT ") + field, std::string("SELECT EXTRACT(") + field + " FROM @)"});
        }
    }

    bool IsLengthType(int in_sqlType)
    {
        return (SQL_CHAR == in_sqlType) || (SQL_VARCHAR == in_sqlType) || (SQL_LONGVARCHAR == in_sqlType) ||
               (SQL_WCHAR == in_sqlType) || (SQL_WVARCHAR == in_sqlType) || (SQL_WLONGVARCHAR == in_sqlType) ||
               (SQL_BINARY == in_sqlType) || (SQL_VARBINARY == in_sqlType) || (SQL_LONGVARBINARY == in_sqlType);
    }

    /// CAST to each SQL-92 name (bare, and with a length or a precision and
    /// scale where the type takes them), CONVERT to each ODBC name.
    void ConversionCases(std::vector<Case>& io_cases)
    {
        for (const TypeName& type : TYPE_NAMES)
        {
            const std::string name = type.m_name;
            if (type.m_odbc)
            {
                io_cases.push_back({"CONVERT to " + name, "SELECT {fn CONVERT(@, " + name + ")}"});
                continue;
            }
            std::vector<std::string> forms = {name};
            if (IsLengthType(type.m_sqlType))
            {
                forms.push_back(name + "(3)");
                forms.push_back(name + "(40)");
            }
            else if ((SQL_DECIMAL == type.m_sqlType) || (SQL_NUMERIC == type.m_sqlType))
            {
                forms.push_back(name + "(5,2)");
            }
            for (const std::string& form : forms)
            {
                io_cases.push_back({"CAST to " + form, "SELECT CAST(@ AS " + form + ")"});
            }
        }
    }

    /// Markers under aggregates and scalar sub-queries in the arms of a
    /// UNION and in comparisons, beside a column of the binding's type.
    void UnionCases(std::vector<Case>& io_cases)
    {
        const Case cases[] = {
            {"MAX in the first arm", "SELECT MAX(@) FROM % UNION ALL SELECT # FROM %"},
            {"MIN in the second arm", "SELECT # FROM % UNION ALL SELECT MIN(@) FROM %"},
            {"COALESCE over MAX in an arm", "SELECT COALESCE(MAX(@), MAX(#)) FROM % UNION ALL SELECT # FROM %"},
            {"scalar sub-query in the first arm", "SELECT (SELECT @) UNION ALL SELECT # FROM %"},
            {"aggregate sub-query in the second arm", "SELECT # FROM % UNION ALL SELECT (SELECT MAX(@))"},
            {"marker arm beside a column", "SELECT @ UNION ALL SELECT # FROM %"},
            {"marker arms", "SELECT @ UNION SELECT @"},
            {"ordered UNION", "SELECT @ FROM % UNION SELECT # FROM % ORDER BY 1"},
            {"comparison with an aggregate sub-query", "SELECT # FROM % WHERE # = (SELECT MAX(@) FROM %)"},
            {"comparison with a scalar sub-query", "SELECT COUNT(*) FROM % WHERE # <> (SELECT @)"},
            {"COALESCE of markers", "SELECT COALESCE(@, @)"},
            {"COALESCE with a column", "SELECT COALESCE(@, #) FROM %"},
        };
        io_cases.insert(io_cases.end(), std::begin(cases), std::end(cases));
    }

    /// Markers typed by a numeric literal beside them, and markers in the
    /// places where a NULL bound with a type it does not fit was refused.
    void LiteralNeighbourCases(std::vector<Case>& io_cases)
    {
        const Case cases[] = {
            {"sum with an integer", "SELECT @ + 1"},
            {"product with an integer", "SELECT @ * 2"},
            {"MOD by an integer", "SELECT {fn MOD(@, 3)}"},
            {"sum with a decimal", "SELECT @ + 1.5"},
            {"MOD by a decimal", "SELECT {fn MOD(@, 2.5)}"},
            {"product with a decimal", "SELECT @ * 0.5"},
            {"sum with a negative decimal", "SELECT @ - -0.125"},
            {"sum with an approximate number", "SELECT @ + 1.5E0"},
            {"comparison with a sum", "SELECT ID FROM NUMS WHERE ID = @ + 1"},
            {"comparison with a literal", "SELECT COUNT(*) FROM NUMS WHERE @ = 70000"},
            {"IN list of literals", "SELECT COUNT(*) FROM NUMS WHERE @ IN (1, 70000)"},
            {"CASE result beside a literal", "SELECT CASE WHEN ID = 1 THEN @ ELSE 0.5 END FROM NUMS"},
            {"COALESCE with a timestamp", "SELECT COALESCE(@, {ts '2000-01-01 00:00:00'})"},
            {"UNION arm beside a timestamp", "SELECT {ts '2000-01-01 00:00:00'} UNION ALL SELECT @"},
            {"UNION arm beside a decimal", "SELECT @ UNION SELECT 1.5"},
            {"CASE operand beside a decimal", "SELECT CASE @ WHEN 1.5 THEN 0 WHEN 70000 THEN 1 ELSE 2 END"},
            {"concatenation", "SELECT 'x' || @"},
            {"IN list of text in a sub-query", "SELECT COUNT(*) FROM (SELECT 1 AS X FROM NUMS WHERE @ IN (@, 'abc')) S"},
            {"SUM of a product", "SELECT SUM(ID * @) FROM NUMS"},
        };
        io_cases.insert(io_cases.end(), std::begin(cases), std::end(cases));
    }

    /// The table and column of the binding's type among the in-memory
    /// tables (a binary, which none holds, beside text).
    std::pair<std::string, std::string> ColumnOf(const Binding& in_binding)
    {
        switch (in_binding.m_sqlType)
        {
            case SQL_INTEGER: return {"NUMS", "ID"};
            case SQL_BIGINT: return {"NUMS", "BIG"};
            case SQL_DOUBLE: return {"NUMS", "D"};
            case SQL_DECIMAL:
            case SQL_NUMERIC: return {"NUMS", "DEC"};
            case SQL_WVARCHAR: return {"TXT", "WNAME"};
            case SQL_TYPE_DATE: return {"EVENTS", "DAY"};
            case SQL_TYPE_TIMESTAMP: return {"EVENTS", "AT"};
            default: return {"T", "B"};
        }
    }

    std::string Render(const std::string& in_text, const Binding& in_binding)
    {
        const auto [table, column] = ColumnOf(in_binding);
        std::string text;
        for (const char c : in_text)
        {
            text += ('%' == c) ? table : ('#' == c) ? column : std::string(1, c);
        }
        return text;
    }

    /// The known disagreements a case of this run matched.
    std::set<const QuarnKnownDisagreement*>& NeededEntries()
    {
        static std::set<const QuarnKnownDisagreement*> s_needed;
        return s_needed;
    }

    /// The outcome with the values of clock reads taken as equal: only the
    /// descriptions and the refusals are held alike. With in_exact the
    /// marker's values must be its literal's to the last digit.
    std::string Finding(const Case& in_case, const Binding& in_binding, bool in_exact = false)
    {
        const std::string text = Render(in_case.m_text, in_binding);
        std::string markerText = text;
        std::replace(markerText.begin(), markerText.end(), '@', '?');
        const QuarnKnownDisagreement* unrun = quarn_marker_case_not_run(markerText.c_str(), in_binding.m_name);
        if (nullptr != unrun)
        {
            std::printf("NOT RUN (%s): %s with %s\n", unrun->cause, markerText.c_str(), in_binding.m_name);
            NeededEntries().insert(unrun);
            return {};
        }
        Outcome outcome = Check(in_binding, text);
        if (nullptr != std::getenv("QUARN_MARKERS_VERBOSE"))
        {
            std::printf("%s", Show(outcome, in_binding).c_str());
        }
        if (!in_case.m_compareValues)
        {
            // The literal's values, or the marker's first where the literal
            // is refused.
            const Answer model = outcome.m_literal.m_failed ? outcome.m_prepared[0] : outcome.m_literal;
            for (Answer* answer : {&outcome.m_prepared[0], &outcome.m_prepared[1], &outcome.m_direct})
            {
                if (!answer->m_failed && !model.m_failed)
                {
                    answer->m_rows = model.m_rows;
                }
            }
            outcome.m_finding = Judge(outcome, in_binding);
        }
        if (in_exact && outcome.m_finding.empty() && !outcome.m_literal.m_failed && !outcome.m_prepared[0].m_failed &&
            !SameRows(outcome.m_literal, outcome.m_prepared[0], true))
        {
            outcome.m_finding = "the marker answers otherwise than the literal to the last digit";
        }
        if (outcome.m_finding.empty())
        {
            return {};
        }
        const QuarnKnownDisagreement* known = FindKnown(outcome.m_markerText, in_binding);
        if (nullptr != known)
        {
            NeededEntries().insert(known);
            std::printf("KNOWN (%s): %s with %s\n", known->cause, outcome.m_markerText.c_str(), in_binding.m_name);
            return {};
        }
        return in_case.m_place + ": " + Show(outcome, in_binding);
    }

    /// Numbers at their edges: halves and carries, signs, a fraction of 40
    /// digits, 40 and 134 digits.
    const std::vector<std::string>& EdgeNumbers()
    {
        static const std::vector<std::string> s_numbers = {
            "9.5", "-9.5", "0.95", "99.5", "99.99", "-0.25", "0",
            "0." + std::string(40, '1'),
            "1234567890123456789012345678901234567890",
            "-123456789012345678901234567890123456789.5",
            std::string(134, '9'),
        };
        return s_numbers;
    }

    /// Each edge number bound as a decimal (SQL_C_CHAR text as SQL_DECIMAL
    /// of its own digits, at most 38) and as text (SQL_VARCHAR), its literal
    /// the number and the character literal of it.
    const std::vector<Binding>& EdgeBindings()
    {
        static std::vector<std::string> s_texts;
        static std::vector<Binding> s_bindings;
        if (!s_bindings.empty())
        {
            return s_bindings;
        }
        s_texts.reserve(4 * EdgeNumbers().size());
        for (const std::string& number : EdgeNumbers())
        {
            s_texts.push_back("decimal " + number);
            s_texts.push_back(number);
            s_texts.push_back("text " + number);
            s_texts.push_back("'" + number + "'");
        }
        for (std::size_t i = 0; i < EdgeNumbers().size(); ++i)
        {
            const std::string& number = EdgeNumbers()[i];
            const std::size_t dot = number.find('.');
            const std::size_t fraction = (std::string::npos == dot) ? 0 : number.size() - dot - 1;
            const std::size_t digits = number.size() - ((std::string::npos == dot) ? 0 : 1) - (('-' == number[0]) ? 1 : 0);
            const SQLULEN precision = std::min<SQLULEN>(digits, 38);
            const SQLSMALLINT scale = static_cast<SQLSMALLINT>(std::min<std::size_t>(fraction, precision));
            s_bindings.push_back({s_texts[4 * i].c_str(), s_texts[4 * i + 1].c_str(), SQL_C_CHAR, SQL_DECIMAL, precision,
                                  scale, false});
            s_bindings.push_back({s_texts[4 * i + 2].c_str(), s_texts[4 * i + 3].c_str(), SQL_C_CHAR, SQL_VARCHAR,
                                  number.size(), 0, false});
        }
        return s_bindings;
    }

    /// The functions of numbers, whose markers bound as a decimal or as text
    /// answer their literals to the last digit.
    bool IsNumericFunctionCase(const Case& in_case)
    {
        static const char* const NAMES[] = {"ABS",  "ACOS",  "ASIN",  "ATAN",    "ATAN2", "CEILING", "COS",
                                            "COT",  "DEGREES", "EXP", "FLOOR",   "LOG",   "LOG10",   "MOD",
                                            "POWER", "RADIANS", "ROUND", "SIGN", "SIN",   "SQRT",    "TAN",
                                            "TRUNCATE"};
        const std::size_t blank = in_case.m_place.find(" argument ");
        return (std::string::npos != blank) &&
               Listed(in_case.m_place.substr(0, blank), std::begin(NAMES), std::end(NAMES));
    }

    /// Every case with each edge number written in: what runs answers values
    /// that fit their columns' descriptions (or is refused, never with
    /// HY000); the numeric functions' markers bound with the edge numbers
    /// answer their literals exactly.
    std::size_t EdgeFindings(const std::vector<Case>& in_cases, std::size_t& io_runs)
    {
        std::size_t findings = 0;
        for (const Case& c : in_cases)
        {
            for (const Binding& binding : EdgeBindings())
            {
                std::string text;
                for (const char ch : c.m_text)
                {
                    text += ('@' == ch) ? std::string(binding.m_literal) : std::string(1, ch);
                }
                ++io_runs;
                const Answer answer = RunLiteral(text);
                std::string finding;
                if (answer.m_failed && (u"HY000" == answer.m_state))
                {
                    finding = "refused with HY000 (" + std::to_string(answer.m_native) + ")";
                }
                else if (!answer.m_misfit.empty())
                {
                    finding = "a value does not fit its column's description: " + answer.m_misfit;
                }
                else if (IsNumericFunctionCase(c))
                {
                    // A decimal binding holds at most 38 digits: of a longer
                    // number it is another value, held as its type holds it.
                    const std::string literal = binding.m_literal;
                    const bool whole = (SQL_DECIMAL != binding.m_sqlType) ||
                                       (std::count_if(literal.begin(), literal.end(), [](char in_c) {
                                            return 0 != std::isdigit(static_cast<unsigned char>(in_c));
                                        }) <= 38);
                    ++io_runs;
                    finding = Finding(c, binding, whole);
                }
                if (!finding.empty())
                {
                    ++findings;
                    std::printf("FAIL %s with %s: %s\n", c.m_place.c_str(), binding.m_name, finding.c_str());
                }
            }
        }
        return findings;
    }

    std::vector<Case> CorpusCases(const std::filesystem::path& in_folder, std::vector<const Binding*>& out_bindings)
    {
        std::vector<Case> cases;
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(in_folder))
        {
            files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        for (const auto& file : files)
        {
            std::ifstream stream(file);
            std::string input((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
            const std::size_t colon = input.find(':');
            const Binding* binding = (std::string::npos == colon) ? nullptr : FindBinding(input.substr(0, colon));
            if (nullptr != binding)
            {
                cases.push_back({file.filename().string(), input.substr(colon + 1)});
                out_bindings.push_back(binding);
            }
        }
        return cases;
    }
}

int main(int argc, char** argv)
{
    std::string write;
    std::string corpus;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        (std::string(argv[i]) == "--write" ? write : corpus) = argv[i + 1];
    }
    std::vector<Case> cases;
    std::vector<const Binding*> corpusBindings;
    std::vector<std::string> unreached;
    if (corpus.empty())
    {
        FunctionCases(cases, unreached);
        ConversionCases(cases);
    }
    else
    {
        cases = CorpusCases(corpus, corpusBindings);
    }
    if (!write.empty())
    {
        std::ofstream out(write);
        for (const Case& c : cases)
        {
            out << c.m_place << '\t' << c.m_text << '\t' << (c.m_compareValues ? "values" : "forms") << '\n';
        }
    }
    std::size_t runs = 0;
    std::size_t findings = 0;
    if (corpus.empty())
    {
        findings += EdgeFindings(cases, runs);
        UnionCases(cases);
        LiteralNeighbourCases(cases);
    }

    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        for (const Binding& binding : Bindings())
        {
            if (!corpusBindings.empty() && (corpusBindings[i] != &binding))
            {
                continue;
            }
            ++runs;
            const std::string finding = Finding(cases[i], binding);
            if (!finding.empty())
            {
                ++findings;
                std::printf("FAIL %s", finding.c_str());
            }
        }
    }
    for (const std::string& name : unreached)
    {
        ++findings;
        std::printf("FAIL: no call of %s with up to %u literal arguments runs: give it cases of its own syntax\n",
                    name.c_str(), MAX_ARGUMENTS);
    }
    if (corpus.empty())
    {
        // The check through the driver manager binds other values and may
        // still need an entry that no case here does.
        for (const QuarnKnownDisagreement& known : QUARN_MARKER_CASES_NOT_RUN)
        {
            if (0 == NeededEntries().count(&known))
            {
                std::printf("NOTE: no case here is left unrun for \"%s\" (%s)\n", known.text, known.cause);
            }
        }
        for (const QuarnKnownDisagreement& known : QUARN_KNOWN_DISAGREEMENTS)
        {
            if (0 == NeededEntries().count(&known))
            {
                std::printf("NOTE: no case here needs the known disagreement \"%s\" (%s, %s)\n", known.text,
                            known.bindings, known.cause);
            }
        }
    }
    std::printf("%zu statements, %zu runs with a binding, %zu findings\n", cases.size(), runs, findings);
    return (0 == findings) ? 0 : 1;
}
