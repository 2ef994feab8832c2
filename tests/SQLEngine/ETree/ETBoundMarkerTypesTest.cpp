// Markers through the in-process engine: the type a marker takes at prepare
// comes from its place, so that a text that runs with a literal there
// prepares with a marker; after a binding, the comparisons over a marker work
// out their compared type from the bound type, so a bound value gives the
// rows the same value written in as a literal gives.
#include "ETSqlRunSupport.h"

#include "ParameterSourceStub.h"

#include "DSI/Core/IColumns.h"
#include "DSI/Core/IParameterSet.h"
#include "DSI/Core/IQueryExecutor.h"
#include "DSI/Core/IResult.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// A namespace of their own: the unity batch holds other tests with helpers
// of the same names.
namespace QuarnSqlRunTest::BoundMarkerTypes
{
namespace
{
    /// One input of one set: a type and the bytes of its value (none: NULL).
    class BoundValue : public QuarnTesting::ParameterSourceStub
    {
    public:
        BoundValue(quarn_uint16 in_number, quarn_int16 in_sqlType, std::string in_bytes, quarn_int16 in_precision = 0,
                   quarn_int16 in_scale = 0) :
            m_number(in_number), m_bytes(std::move(in_bytes))
        {
            m_type.Reset(
                Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                    in_sqlType));
            if (m_type->IsCharacterOrBinaryType() || m_type->IsWideCharacterType())
            {
                const quarn_uint32 bytes = std::max<quarn_uint32>(1, static_cast<quarn_uint32>(m_bytes.size()));
                m_type->SetLengthOrIntervalPrecision(m_type->IsWideCharacterType() ? std::max(1u, bytes / 2) : bytes);
                m_type->SetOctetLength(bytes);
            }
            if (0 != in_precision)
            {
                m_type->SetPrecision(in_precision);
                m_type->SetScale(in_scale);
            }
        }

        quarn_uint16 GetParameterNumber() override { return m_number; }
        DSI::DSIParameterType GetParameterType() override { return DSI::DSI_PARAM_INPUT; }
        quarn_int16 GetSQLType() override { return m_type->GetSqlType(); }
        bool IsUnsigned() override { return m_type->IsUnsigned(); }
        Support::SqlTypeMetadata* GetMetadata() override { return m_type.Get(); }
        bool IsMetadataChanged() override { return m_changed; }
        Support::SqlData* GetSqlDataForOutput() override { return nullptr; }
        bool IsPushedValue() override { return false; }
        bool IsNull() override { return m_null; }
        /// A NULL of the value's type (SQL_NULL_DATA).
        BoundValue& AsNull()
        {
            m_null = true;
            return *this;
        }
        /// Bound as in the execution before (the application changed nothing).
        BoundValue& AsBefore()
        {
            m_changed = false;
            return *this;
        }
        bool IsInputDefaultValue() override { return false; }
        const void* GetInputData(quarn_uint32& io_length) override
        {
            io_length = static_cast<quarn_uint32>(m_bytes.size());
            return m_bytes.data();
        }

    private:
        quarn_uint16 m_number;
        AutoPtr<Support::SqlTypeMetadata> m_type;
        std::string m_bytes;
        bool m_null = false;
        bool m_changed = true;
    };

    template <typename T>
    std::string BytesOf(const T& in_value)
    {
        return std::string(reinterpret_cast<const char*>(&in_value), sizeof(in_value));
    }

    using Set = std::vector<std::shared_ptr<BoundValue>>;

    std::shared_ptr<BoundValue> Int(quarn_uint16 in_number, quarn_int32 in_value)
    {
        return std::make_shared<BoundValue>(in_number, SQL_INTEGER, BytesOf(in_value));
    }
    std::shared_ptr<BoundValue> Big(quarn_uint16 in_number, quarn_int64 in_value)
    {
        return std::make_shared<BoundValue>(in_number, SQL_BIGINT, BytesOf(in_value));
    }
    std::shared_ptr<BoundValue> Double(quarn_uint16 in_number, double in_value)
    {
        return std::make_shared<BoundValue>(in_number, SQL_DOUBLE, BytesOf(in_value));
    }
    std::shared_ptr<BoundValue> Numeric(quarn_uint16 in_number, const char* in_text, quarn_int16 in_precision,
                                        quarn_int16 in_scale)
    {
        const Support::TDWExactNumericType value(in_text, static_cast<quarn_int32>(std::strlen(in_text)), true);
        return std::make_shared<BoundValue>(in_number, SQL_NUMERIC, BytesOf(value), in_precision, in_scale);
    }
    std::shared_ptr<BoundValue> Date(quarn_uint16 in_number, const char16_t* in_value)
    {
        return std::make_shared<BoundValue>(in_number, SQL_TYPE_DATE,
                                            BytesOf(Support::TDWDate(quarn_wstring(in_value), true)));
    }
    /// As SQLBindParameter describes a timestamp of column size 23 and 3 decimal digits.
    std::shared_ptr<BoundValue> Stamp(quarn_uint16 in_number, const char16_t* in_value)
    {
        auto value = std::make_shared<BoundValue>(in_number, SQL_TYPE_TIMESTAMP,
                                                  BytesOf(Support::TDWTimestamp(quarn_wstring(in_value), true)));
        value->GetMetadata()->SetPrecision(3);
        value->GetMetadata()->SetScale(3);
        value->GetMetadata()->SetLengthOrIntervalPrecision(23);
        return value;
    }
    std::shared_ptr<BoundValue> Text(quarn_uint16 in_number, const std::string& in_value)
    {
        return std::make_shared<BoundValue>(in_number, SQL_VARCHAR, in_value);
    }
    /// UTF-16 text, as SQL_C_WCHAR bound as SQL_WVARCHAR arrives.
    std::shared_ptr<BoundValue> Wide(quarn_uint16 in_number, const std::u16string& in_value)
    {
        return std::make_shared<BoundValue>(
            in_number, SQL_WVARCHAR,
            std::string(reinterpret_cast<const char*>(in_value.data()), in_value.size() * sizeof(char16_t)));
    }
    std::shared_ptr<BoundValue> Bytes(quarn_uint16 in_number, const std::string& in_value)
    {
        return std::make_shared<BoundValue>(in_number, SQL_VARBINARY, in_value);
    }
    std::shared_ptr<BoundValue> LongText(quarn_uint16 in_number, const std::string& in_value)
    {
        return std::make_shared<BoundValue>(in_number, SQL_LONGVARCHAR, in_value);
    }

    /// One set of inputs; the iterator is its own set.
    class OneSet : public DSI::IParameterSet, public DSI::IParameterSetIter
    {
    public:
        explicit OneSet(Set in_values) : m_values(std::move(in_values)) {}

        void GetParameters(std::vector<DSI::IParameterSource*>& out_parameters) override
        {
            out_parameters.clear();
            for (const auto& value : m_values)
            {
                out_parameters.push_back(value.get());
            }
        }
        quarn_uint16 GetParameterCount() override { return static_cast<quarn_uint16>(m_values.size()); }
        bool Next() override { return !std::exchange(m_moved, true); }
        DSI::IParameterSet* GetCurrentParameterSet() override { return this; }
        quarn_uint32 GetCurrentParameterSetNumber() override { return 1; }
        quarn_uint32 GetParameterSetCount() override { return 1; }
        bool IsEmpty() override { return false; }

    private:
        Set m_values;
        bool m_moved = false;
    };

    class OneStatus : public DSI::IParameterSetStatusSet
    {
    public:
        DSI::DSIParamSetStatus GetStatus(quarn_uint32) override { return m_status; }
        void SetStatus(quarn_uint32, DSI::DSIParamSetStatus in_status) override { m_status = in_status; }
        quarn_uint32 GetStatusSetCount() override { return 1; }
        bool IsEmpty() override { return false; }

        DSI::DSIParamSetStatus m_status = DSI::DSI_PARAM_SET_UNUSED;
    };

    class FirstError : public Support::IWarningListener
    {
    public:
        void Post(const Support::PostedDiagnostic& in_diagnostic) override
        {
            if (in_diagnostic.m_isError && m_key.empty())
            {
                m_key = QuarnAETreeTest::Narrow(in_diagnostic.m_messageKey);
            }
        }
        std::string m_key;
    };

    /// The text with each marker replaced by the literal, in order.
    std::string WithLiterals(const std::string& in_sql, const std::vector<std::string>& in_literals)
    {
        std::string text;
        size_t next = 0;
        for (char c : in_sql)
        {
            text += ('?' == c) ? in_literals.at(next++) : std::string(1, c);
        }
        EXPECT_EQ(next, in_literals.size()) << in_sql;
        return text;
    }

    struct MarkerCase
    {
        const char* m_sql;
        std::function<Set()> m_set;
        /// The values written in for the markers; none: no literal text to
        /// compare with.
        std::vector<std::string> m_literals;
        std::vector<std::string> m_rows;
    };

    class ETBoundMarkerTypesTest : public SqlRunFixture
    {
    protected:
        void SetUp() override
        {
            AddDefaultTables();
            AddTable(u"D", {{u"K", SQL_INTEGER}, {u"SIGNUP", SQL_TYPE_DATE}, {u"STAMP", SQL_TYPE_TIMESTAMP}},
                     {{quarn_int64(1), std::u16string(u"2024-01-30"), std::u16string(u"2024-01-30 10:00:00")},
                      {quarn_int64(2), std::u16string(u"2024-03-01"), std::u16string(u"2024-03-01 12:30:00")},
                      {quarn_int64(3), std::u16string(u"9999-01-01"), std::u16string(u"9999-01-01 00:00:00")},
                      {quarn_int64(4), std::u16string(u"1900-01-01"), std::u16string(u"1969-12-31 23:59:59.999")}});
        }

        /// The rows of one execution, each as its cells joined by "|", sorted;
        /// a failure gives the key of its error as the only row.
        std::vector<std::string> Rows(DSI::IQueryExecutor& io_executor, Set in_values)
        {
            OneSet inputs(std::move(in_values));
            OneSet outputs{Set{}};
            OneStatus status;
            FirstError error;
            std::vector<std::string> rows;
            try
            {
                io_executor.Execute(&error, &inputs, &outputs, &status);
                DSI::IResults* results = io_executor.GetResults();
                DSI::IResult* result = (nullptr == results) ? nullptr : results->GetCurrentResult();
                if ((DSI::DSI_PARAM_SET_ERROR == status.m_status) || (nullptr == result))
                {
                    return {"error " + error.m_key};
                }
                result->SetCursorType(SQL_CURSOR_FORWARD_ONLY);
                DSI::IColumns* columns = result->GetSelectColumns();
                struct Closer
                {
                    DSI::IResult* m_result;
                    ~Closer() { m_result->CloseCursor(); }
                } closer{result};
                while (result->Move(DSI::DSI_DIR_NEXT, 0))
                {
                    std::string row;
                    for (quarn_uint16 i = 0; i < columns->GetColumnCount(); ++i)
                    {
                        ETDataRequest cell(columns->GetColumn(i)->GetMetadata(), false);
                        Support::SqlData* data = cell.GetSqlData();
                        data->SetNull(false);
                        result->RetrieveData(i, data, static_cast<quarn_signed_native>(0),
                                           static_cast<quarn_unsigned_native>(DSI::RETRIEVE_ALL_DATA));
                        row += (0 == i ? "" : "|") + CellText(*data);
                    }
                    rows.push_back(row);
                }
            }
            catch (const Support::ErrorException& e)
            {
                return {"error " + QuarnAETreeTest::Narrow(e.GetMessageKeyOrText())};
            }
            std::sort(rows.begin(), rows.end());
            return rows;
        }

        /// The rows of the text with the values written in, or the key of the
        /// error that stopped it.
        std::vector<std::string> LiteralRows(const std::string& in_sql)
        {
            try
            {
                AutoPtr<DSI::IQueryExecutor> executor = Engine().Prepare(quarn_wstring(in_sql.c_str()));
                return Rows(*executor, {});
            }
            catch (const Support::ErrorException& e)
            {
                return {"error " + QuarnAETreeTest::Narrow(e.GetMessageKeyOrText())};
            }
        }

        /// The prepared text's marker types by number, as the executor describes them.
        std::vector<quarn_int16> MarkerTypes()
        {
            std::vector<quarn_int16> types;
            for (AEParameter* parameter : Engine().GetContext()->GetNonDefaultParameters())
            {
                types.push_back(parameter->GetMetadata()->GetSqlType());
            }
            return types;
        }

        /// The rows of the text with the literals written in (unless it has
        /// none) and of the prepared text with the values bound are the
        /// case's; the markers are of the types given, or as many as the
        /// literals.
        void ExpectRows(const MarkerCase& in_case, const std::vector<quarn_int16>* in_types = nullptr)
        {
            if (!in_case.m_literals.empty())
            {
                EXPECT_EQ(in_case.m_rows, LiteralRows(WithLiterals(in_case.m_sql, in_case.m_literals)));
            }
            AutoPtr<DSI::IQueryExecutor> executor = Engine().Prepare(quarn_wstring(in_case.m_sql));
            if (nullptr != in_types)
            {
                EXPECT_EQ(*in_types, MarkerTypes());
            }
            else
            {
                EXPECT_EQ(in_case.m_literals.size(), MarkerTypes().size());
            }
            EXPECT_EQ(in_case.m_rows, Rows(*executor, in_case.m_set()));
        }
    };

    TEST_F(ETBoundMarkerTypesTest, AComparisonOverAMarkerComparesInTheTypeOfTheBoundValueAsWithTheLiteral)
    {
        // A is INTEGER: the values bound are of other types and must not be
        // cut into it.
        const MarkerCase cases[] = {
            {"SELECT B FROM T WHERE A = ?", [] { return Set{Double(1, 2.5)}; }, {"2.5E0"}, {}},
            {"SELECT B FROM T WHERE A = ?", [] { return Set{Double(1, 2.0)}; }, {"2.0E0"}, {"Bob"}},
            {"SELECT B FROM T WHERE A = ?", [] { return Set{Big(1, 1099511627778LL)}; }, {"1099511627778"}, {}},
            {"SELECT B FROM T WHERE A < ?", [] { return Set{Big(1, 1099511627778LL)}; }, {"1099511627778"},
             {"Bob", "Gina", "Gus", "NULL"}},
            {"SELECT B FROM T WHERE A = ?", [] { return Set{Numeric(1, "2.5", 2, 1)}; }, {"2.5"}, {}},
            {"SELECT B FROM T WHERE A = ?", [] { return Set{Numeric(1, "3.0", 2, 1)}; }, {"3.0"}, {"Gus"}},
            {"SELECT B FROM T WHERE A <> ?", [] { return Set{Double(1, 2.5)}; }, {"2.5E0"},
             {"Bob", "Gina", "Gus", "NULL"}},
            // Text against the number is converted to the number's type, as
            // a character literal is.
            {"SELECT B FROM T WHERE A = ?", [] { return Set{Text(1, "2")}; }, {"'2'"}, {"Bob"}},
            {"SELECT B FROM T WHERE ? = A", [] { return Set{LongText(1, "3")}; }, {"'3'"}, {"Gus"}},
            {"SELECT B FROM T WHERE A BETWEEN ? AND ?", [] { return Set{Double(1, 1.5), Double(2, 2.5)}; },
             {"1.5E0", "2.5E0"}, {"Bob"}},
            {"SELECT B FROM T WHERE A NOT BETWEEN ? AND ?", [] { return Set{Double(1, 1.5), Double(2, 3.5)}; },
             {"1.5E0", "3.5E0"}, {"Gina", "NULL"}},
            {"SELECT B FROM T WHERE A IN (?, ?)", [] { return Set{Double(1, 2.5), Double(2, 3.0)}; },
             {"2.5E0", "3.0E0"}, {"Gus"}},
            {"SELECT B FROM T WHERE A IN (?)", [] { return Set{Big(1, 4294967297LL)}; }, {"4294967297"}, {}},
            {"SELECT B FROM T WHERE ? > ALL (SELECT A FROM T WHERE A IS NOT NULL)", [] { return Set{Double(1, 4.5)}; },
             {"4.5E0"}, {"Al", "Bob", "Gina", "Gus", "NULL"}},
            {"SELECT B FROM T WHERE ? = ANY (SELECT A FROM T)", [] { return Set{Double(1, 1.5)}; }, {"1.5E0"}, {}},
            // A bound type the column has too compares as the column's.
            {"SELECT K FROM D WHERE STAMP = ?", [] { return Set{Stamp(1, u"2024-03-01 12:30:00.000")}; },
             {"{ts '2024-03-01 12:30:00.000'}"}, {"2"}},
            {"SELECT K FROM D WHERE STAMP > ?", [] { return Set{Stamp(1, u"2024-01-30 10:00:00.001")}; },
             {"{ts '2024-01-30 10:00:00.001'}"}, {"2", "3"}},
            {"SELECT A, CASE A WHEN ? THEN 'y' ELSE 'n' END FROM T WHERE A < 3",
             [] { return Set{Double(1, 1.5)}; }, {"1.5E0"}, {"1|n", "2|n"}},
        };
        for (const MarkerCase& c : cases)
        {
            SCOPED_TRACE(c.m_sql);
            ExpectRows(c);
        }
    }

    TEST_F(ETBoundMarkerTypesTest, ANullMarkerTakesTheTypeOfItsPlaceWhateverTypeItIsBoundWith)
    {
        const auto nullOf = [](quarn_int16 in_sqlType) {
            auto value = std::make_shared<BoundValue>(1, in_sqlType, std::string());
            value->AsNull();
            return Set{value};
        };
        const MarkerCase cases[] = {
            {"SELECT {fn IFNULL(?, 'hello')}", [&] { return nullOf(SQL_INTEGER); }, {"NULL"}, {"hello"}},
            {"SELECT EXTRACT(YEAR FROM ?)", [&] { return nullOf(SQL_INTEGER); }, {"NULL"}, {"NULL"}},
            {"SELECT CAST(? AS DATE)", [&] { return nullOf(SQL_INTEGER); }, {"NULL"}, {"NULL"}},
            {"SELECT {fn CONVERT(?, SQL_TIMESTAMP)}", [&] { return nullOf(SQL_INTEGER); }, {"NULL"}, {"NULL"}},
            {"SELECT {fn CONVERT(?, SQL_GUID)}", [&] { return nullOf(SQL_INTEGER); }, {"NULL"}, {"NULL"}},
            {"SELECT 'x' || ?", [&] { return nullOf(SQL_INTEGER); }, {"NULL"}, {"NULL"}},
            {"SELECT COUNT(*) FROM T WHERE B IN (SELECT B FROM T WHERE B IN (?, 'Bob'))",
             [&] { return nullOf(SQL_INTEGER); }, {"NULL"}, {"1"}},
            {"SELECT SUM(A * ?) FROM T", [&] { return nullOf(SQL_VARCHAR); }, {"NULL"}, {"NULL"}},
            {"SELECT ? + 1", [&] { return nullOf(SQL_VARCHAR); }, {"NULL"}, {"NULL"}},
        };
        for (const MarkerCase& c : cases)
        {
            SCOPED_TRACE(c.m_sql);
            ExpectRows(c);
        }
        // A value after a NULL is of its bound type again, and a NULL after
        // a value of its place's, with the binding itself unchanged.
        AutoPtr<DSI::IQueryExecutor> executor = Engine().Prepare(quarn_wstring(u"SELECT {fn IFNULL(?, 'hello')}"));
        EXPECT_EQ(std::vector<std::string>{"hello"}, Rows(*executor, nullOf(SQL_INTEGER)));
        auto five = Int(1, 5);
        five->AsBefore();
        EXPECT_EQ(std::vector<std::string>{"5"}, Rows(*executor, {five}));
        Set again = nullOf(SQL_INTEGER);
        again.front()->AsBefore();
        EXPECT_EQ(std::vector<std::string>{"hello"}, Rows(*executor, again));
    }

    TEST_F(ETBoundMarkerTypesTest, TheSamePreparedTextComparesEachBindingInItsOwnType)
    {
        // An INTEGER binding after a DOUBLE one is compared as an integer
        // again, and the other way round.
        AutoPtr<DSI::IQueryExecutor> executor = Engine().Prepare(quarn_wstring(u"SELECT B FROM T WHERE A = ?"));
        EXPECT_EQ(std::vector<std::string>{"Bob"}, Rows(*executor, {Int(1, 2)}));
        EXPECT_EQ(std::vector<std::string>{}, Rows(*executor, {Double(1, 2.5)}));
        EXPECT_EQ(std::vector<std::string>{"Gus"}, Rows(*executor, {Int(1, 3)}));
        EXPECT_EQ(std::vector<std::string>{}, Rows(*executor, {Big(1, 4294967298LL)}));
        EXPECT_EQ(std::vector<std::string>{"Bob"}, Rows(*executor, {Text(1, "2")}));
    }

    TEST_F(ETBoundMarkerTypesTest, AMarkerTakesTheTypeItsPlaceAsksForAndPreparesWhereALiteralRuns)
    {
        struct Case
        {
            const char* m_sql;
            std::vector<quarn_int16> m_types;
            std::function<Set()> m_set;
            std::vector<std::string> m_literals;
        };
        const Case cases[] = {
            // COALESCE and NULLIF give one of their operands: the marker is
            // of the other operands' type.
            {"SELECT COALESCE(?, B) FROM T WHERE A = 1", {SQL_VARCHAR}, [] { return Set{Text(1, "x")}; }, {"'x'"}},
            {"SELECT COALESCE(B, ?) FROM T WHERE A = 4", {SQL_VARCHAR}, [] { return Set{Text(1, "x")}; }, {"'x'"}},
            {"SELECT COALESCE(?, ?, B) FROM T WHERE A = 2", {SQL_VARCHAR, SQL_VARCHAR},
             [] { return Set{Text(1, "x"), Text(2, "y")}; }, {"'x'", "'y'"}},
            {"SELECT NULLIF(?, B) FROM T WHERE A = 2", {SQL_VARCHAR}, [] { return Set{Text(1, "Bob")}; }, {"'Bob'"}},
            {"SELECT NULLIF(B, ?) FROM T WHERE A = 2", {SQL_VARCHAR}, [] { return Set{Text(1, "x")}; }, {"'x'"}},
            {"SELECT CASE WHEN A = 1 THEN ? ELSE B END FROM T WHERE A < 3", {SQL_VARCHAR},
             [] { return Set{Text(1, "one")}; }, {"'one'"}},
            {"SELECT CASE A WHEN 1 THEN B ELSE ? END FROM T WHERE A < 3", {SQL_VARCHAR},
             [] { return Set{Text(1, "other")}; }, {"'other'"}},
            // A marker alone in a select list takes the type of the column
            // beside it in the other input of a UNION, however deep.
            {"SELECT 'foo' UNION ALL SELECT ?", {SQL_WCHAR}, [] { return Set{Text(1, "a longer text")}; },
             {"'a longer text'"}},
            {"SELECT ? UNION ALL SELECT 'foo'", {SQL_WCHAR}, [] { return Set{Text(1, "bar")}; }, {"'bar'"}},
            {"SELECT B FROM T WHERE A = 1 UNION ALL SELECT ?", {SQL_VARCHAR}, [] { return Set{Text(1, "bar")}; },
             {"'bar'"}},
            {"SELECT ? AS X UNION SELECT ? UNION SELECT B FROM T", {SQL_VARCHAR, SQL_VARCHAR},
             [] { return Set{Text(1, "x"), Text(2, "Al")}; }, {"'x'", "'Al'"}},
            {"SELECT DISTINCT ?, A FROM T WHERE A = 1 UNION SELECT B, ? FROM T WHERE A = 2",
             {SQL_VARCHAR, SQL_INTEGER}, [] { return Set{Text(1, "x"), Int(2, 7)}; }, {"'x'", "7"}},
            // The NULL keyword gives a marker no type, whichever arm it is
            // in: the marker is typed by the arm of a type of its own.
            {"SELECT ? UNION ALL SELECT NULL UNION ALL SELECT 1.5", {SQL_DECIMAL},
             [] { return Set{Numeric(1, "2.75", 3, 2)}; }, {"2.75"}},
            {"SELECT NULL UNION ALL SELECT ? UNION ALL SELECT 1.5", {SQL_DECIMAL},
             [] { return Set{Numeric(1, "2.75", 3, 2)}; }, {"2.75"}},
            {"SELECT 1.5 UNION ALL SELECT ? UNION ALL SELECT NULL", {SQL_DECIMAL},
             [] { return Set{Numeric(1, "2.75", 3, 2)}; }, {"2.75"}},
            {"SELECT ? UNION ALL SELECT NULL UNION ALL SELECT A FROM T WHERE A = 1", {SQL_INTEGER},
             [] { return Set{Int(1, 7)}; }, {"7"}},
            {"SELECT NULL UNION ALL SELECT ? UNION ALL SELECT B FROM T WHERE A = 1", {SQL_VARCHAR},
             [] { return Set{Text(1, "x")}; }, {"'x'"}},
            // Among numbers the widest arm types the marker, whatever the
            // arms' order: an integer before a decimal is no integer marker.
            {"SELECT 7 UNION ALL SELECT ? UNION ALL SELECT 1.5", {SQL_DECIMAL},
             [] { return Set{Numeric(1, "2.75", 3, 2)}; }, {"2.75"}},
            {"SELECT ? UNION ALL SELECT 7 UNION ALL SELECT 1.5", {SQL_DECIMAL},
             [] { return Set{Numeric(1, "2.75", 3, 2)}; }, {"2.75"}},
            {"SELECT A FROM T WHERE A = 1 UNION SELECT ? UNION SELECT 1.5", {SQL_DECIMAL},
             [] { return Set{Numeric(1, "2.75", 3, 2)}; }, {"2.75"}},
            {"SELECT * FROM (SELECT 7 AS X UNION ALL SELECT ? UNION ALL SELECT 1.5) AS S", {SQL_DECIMAL},
             [] { return Set{Numeric(1, "2.75", 3, 2)}; }, {"2.75"}},
            {"SELECT COALESCE(?, 7, 1.5) FROM T WHERE A = 1", {SQL_DECIMAL},
             [] { return Set{Numeric(1, "2.75", 3, 2)}; }, {"2.75"}},
            {"SELECT COALESCE(MAX(?), MAX(A), 1.5) FROM T WHERE A = 1", {SQL_DECIMAL},
             [] { return Set{Numeric(1, "2.75", 3, 2)}; }, {"2.75"}},
            {"SELECT CASE WHEN A = 1 THEN ? WHEN A = 2 THEN 7 ELSE 1.5 END FROM T WHERE A < 4", {SQL_DECIMAL},
             [] { return Set{Numeric(1, "2.75", 3, 2)}; }, {"2.75"}},
            {"SELECT CASE A WHEN 2 THEN 7 WHEN 1 THEN ? ELSE 1.5 END FROM T WHERE A < 4", {SQL_DECIMAL},
             [] { return Set{Numeric(1, "2.75", 3, 2)}; }, {"2.75"}},
            // Markers and NULL in any order are typed alike.
            {"SELECT ? UNION ALL SELECT NULL UNION ALL SELECT ?", {SQL_WCHAR, SQL_WCHAR},
             [] { return Set{Text(1, "x"), Text(2, "y")}; }, {"'x'", "'y'"}},
            {"SELECT NULL UNION SELECT ? UNION SELECT ?", {SQL_WCHAR, SQL_WCHAR},
             [] { return Set{Text(1, "x"), Text(2, "y")}; }, {"'x'", "'y'"}},
            {"SELECT ? UNION ALL SELECT ? UNION ALL SELECT NULL", {SQL_WCHAR, SQL_WCHAR},
             [] { return Set{Text(1, "x"), Text(2, "y")}; }, {"'x'", "'y'"}},
            {"SELECT K FROM D WHERE SIGNUP + ? > {d '2024-02-15'}", {SQL_INTEGER}, [] { return Set{Int(1, 20)}; },
             {"20"}},
            {"SELECT K FROM D WHERE ? + SIGNUP > {d '2024-02-15'}", {SQL_INTEGER}, [] { return Set{Int(1, 20)}; },
             {"20"}},
            {"SELECT K FROM D WHERE SIGNUP - ? < {d '2024-01-15'}", {SQL_INTEGER}, [] { return Set{Int(1, 20)}; },
             {"20"}},
            {"SELECT K FROM D WHERE STAMP + ? > {ts '2024-02-15 00:00:00'}", {SQL_INTEGER},
             [] { return Set{Int(1, 20)}; }, {"20"}},
            {"SELECT K FROM D WHERE SIGNUP + -? < {d '2024-01-15'}", {SQL_INTEGER}, [] { return Set{Int(1, 20)}; },
             {"20"}},
            // A date less a date is a number: the marker there is a date.
            {"SELECT K FROM D WHERE ? - SIGNUP > 10", {SQL_TYPE_DATE}, [] { return Set{Date(1, u"2024-03-05")}; },
             {"{d '2024-03-05'}"}},
            // A NULL in an IN list gives a marker no type: the marker takes
            // the next value's, or the tested column's when there is none.
            {"SELECT B FROM T WHERE A IN (?, NULL)", {SQL_INTEGER}, [] { return Set{Int(1, 2)}; }, {"2"}},
            {"SELECT B FROM T WHERE A IN (NULL, ?)", {SQL_INTEGER}, [] { return Set{Int(1, 2)}; }, {"2"}},
            {"SELECT B FROM T WHERE A IN (NULL, -?, NULL)", {SQL_INTEGER}, [] { return Set{Int(1, -2)}; }, {"(-2)"}},
            {"SELECT B FROM T WHERE A IN (NULL, ?, 5)", {SQL_BIGINT}, [] { return Set{Big(1, 2)}; }, {"2"}},
            {"SELECT B FROM T WHERE A IN (?, 5, NULL)", {SQL_BIGINT}, [] { return Set{Big(1, 2)}; }, {"2"}},
            {"SELECT A FROM T WHERE B IN (NULL, ?)", {SQL_VARCHAR}, [] { return Set{Text(1, "Gus")}; }, {"'Gus'"}},
            {"SELECT B FROM T WHERE ? IN (NULL, A)", {SQL_INTEGER}, [] { return Set{Int(1, 3)}; }, {"3"}},
        };
        for (const Case& c : cases)
        {
            const std::string literal = WithLiterals(c.m_sql, c.m_literals);
            SCOPED_TRACE(c.m_sql);
            const std::vector<std::string> expected = LiteralRows(literal);
            ASSERT_FALSE(expected.empty());
            ASSERT_NE(0u, expected.front().rfind("error", 0)) << expected.front();
            AutoPtr<DSI::IQueryExecutor> executor;
            try
            {
                executor = Engine().Prepare(quarn_wstring(c.m_sql));
            }
            catch (const Support::ErrorException& e)
            {
                ADD_FAILURE() << QuarnAETreeTest::Narrow(e.GetMessageKeyOrText());
                continue;
            }
            EXPECT_EQ(c.m_types, MarkerTypes());
            EXPECT_EQ(expected, Rows(*executor, c.m_set()));
        }

        // Every marker of a long list with a NULL among them is the column's.
        std::string list = "SELECT B FROM T WHERE A IN (";
        for (int i = 0; i < 3000; ++i)
        {
            list += "?, ";
        }
        AutoPtr<DSI::IQueryExecutor> executor = Engine().Prepare(quarn_wstring((list + "NULL)").c_str()));
        EXPECT_EQ(std::vector<quarn_int16>(3000, SQL_INTEGER), MarkerTypes());
    }

    TEST_F(ETBoundMarkerTypesTest, AMarkerInAnAggregateThatCoalesceRepeatsIsOneParameter)
    {
        // COALESCE tests a value and gives it: the aggregate is built twice
        // and stands once in the grouping, so one of the two marker nodes
        // goes while the statement is built.
        const MarkerCase cases[] = {
            {"SELECT COALESCE(1, COUNT(?))", [] { return Set{Double(1, 2.5)}; }, {"{fn CONVERT(2.5, SQL_DOUBLE)}"}, {"1"}},
            {"SELECT COALESCE(NULL, COUNT(?))", [] { return Set{Text(1, "x")}; }, {"'x'"}, {"1"}},
            {"SELECT COALESCE(COUNT(?), 1)", [] { return Set{Int(1, 7)}; }, {"7"}, {"1"}},
            {"SELECT COALESCE(1, MAX(?))", [] { return Set{Int(1, 7)}; }, {"7"}, {"1"}},
            {"SELECT COALESCE(1, SUM(?))", [] { return Set{Int(1, 7)}; }, {"7"}, {"1"}},
            {"SELECT COALESCE(1, COUNT(A + ?)) FROM T", [] { return Set{Int(1, 7)}; }, {"7"}, {"1"}},
            {"SELECT COALESCE(A, COUNT(?)) FROM T GROUP BY A", [] { return Set{Int(1, 7)}; }, {"7"},
             {"1", "1", "2", "3", "4"}},
            // Each marker keeps its number, the first of them built twice.
            {"SELECT COALESCE(MAX(?), 0), MIN(?) FROM T", [] { return Set{Int(1, 7), Int(2, 8)}; }, {"7", "8"},
             {"7|8"}},
            {"SELECT COALESCE(SUM(?), 0) + ? FROM T", [] { return Set{Double(1, 1.5), Double(2, 0.25)}; },
             {"{fn CONVERT(1.5, SQL_DOUBLE)}", "{fn CONVERT(0.25, SQL_DOUBLE)}"}, {"7.75"}},
        };
        for (const MarkerCase& c : cases)
        {
            SCOPED_TRACE(c.m_sql);
            ExpectRows(c);
        }
    }

    TEST_F(ETBoundMarkerTypesTest, AnAggregateOfAMarkerIsOfTheBoundValuesTypeAsOfTheLiterals)
    {
        // Nothing in the statement types the argument of an aggregate: the
        // marker is an INTEGER when prepared and takes the bound type when
        // it runs, and so does the aggregate over it. T has five rows, A
        // 1 to 4 and a NULL.
        const MarkerCase cases[] = {
            {"SELECT SUM(?) FROM T", [] { return Set{Double(1, 2.5)}; }, {"{fn CONVERT(2.5, SQL_DOUBLE)}"}, {"12.5"}},
            {"SELECT SUM(A * ?) FROM T", [] { return Set{Double(1, 1.5)}; }, {"{fn CONVERT(1.5, SQL_DOUBLE)}"}, {"15"}},
            {"SELECT AVG(A * ?) FROM T", [] { return Set{Double(1, 1.5)}; }, {"{fn CONVERT(1.5, SQL_DOUBLE)}"}, {"3.75"}},
            {"SELECT MAX(?) FROM T", [] { return Set{Double(1, 5.5)}; }, {"{fn CONVERT(5.5, SQL_DOUBLE)}"}, {"5.5"}},
            {"SELECT MIN(?) FROM T", [] { return Set{Double(1, -2.25)}; }, {"{fn CONVERT(-2.25, SQL_DOUBLE)}"}, {"-2.25"}},
            {"SELECT MAX(?) FROM T", [] { return Set{Big(1, 1099511627778LL)}; }, {"1099511627778"},
             {"1099511627778"}},
            {"SELECT MAX(?) FROM T", [] { return Set{Text(1, "abc")}; }, {"'abc'"}, {"abc"}},
            {"SELECT MIN(?) FROM T", [] { return Set{LongText(1, std::string(5000, 'x'))}; }, {},
             {std::string(5000, 'x')}},
            {"SELECT MAX(?) FROM T", [] { return Set{Bytes(1, std::string("\x01\x00\x02", 3))}; }, {}, {"#3"}},
            {"SELECT MAX(?) FROM T", [] { return Set{Date(1, u"2024-01-02")}; }, {"{d '2024-01-02'}"},
             {"2024-01-02"}},
            {"SELECT MAX(?) FROM T", [] { return Set{Numeric(1, "2.25", 3, 2)}; }, {"2.25"}, {"2.25"}},
            {"SELECT MIN(?) FROM T", [] { return Set{Numeric(1, "-2.25", 3, 2)}; }, {"-2.25"}, {"-2.25"}},
            {"SELECT SUM(?) FROM T", [] { return Set{Numeric(1, "2.25", 3, 2)}; }, {"2.25"}, {"11.25"}},
            {"SELECT AVG(?) FROM T", [] { return Set{Numeric(1, "2.25", 3, 2)}; }, {"2.25"},
             {"2.2500000000000"}},
            {"SELECT SUM(A * ?) FROM T", [] { return Set{Numeric(1, "2.25", 3, 2)}; }, {"2.25"}, {"22.50"}},
            {"SELECT A, MAX(?) FROM T WHERE A < 3 GROUP BY A", [] { return Set{Text(1, "g")}; }, {"'g'"},
             {"1|g", "2|g"}},
            // The aggregate's type reaches what stands over it.
            {"SELECT (SELECT MAX(?) FROM T) FROM U WHERE C = 1", [] { return Set{Text(1, "abc")}; }, {"'abc'"},
             {"abc"}},
            {"SELECT (SELECT SUM(?) FROM T) FROM U WHERE C = 1", [] { return Set{Double(1, 0.5)}; },
             {"{fn CONVERT(0.5, SQL_DOUBLE)}"}, {"2.5"}},
            {"SELECT (SELECT ?) FROM U WHERE C = 1", [] { return Set{Numeric(1, "-2.25", 3, 2)}; }, {"-2.25"},
             {"-2.25"}},
            {"SELECT X FROM (SELECT MIN(?) AS X FROM T) AS D", [] { return Set{Date(1, u"2024-01-02")}; },
             {"{d '2024-01-02'}"}, {"2024-01-02"}},
            // SUM adds numbers: text is read as the number it writes.
            {"SELECT SUM(?) FROM T", [] { return Set{Text(1, "5")}; }, {"5"}, {"25"}},
            {"SELECT AVG(?) FROM T", [] { return Set{LongText(1, "5")}; }, {"5"}, {"5"}},
            {"SELECT AVG(?) FROM T", [] { return Set{Date(1, u"2024-01-02")}; }, {"{d '2024-01-02'}"},
             {"error InvalidOperandTypeForSetFn"}},
        };
        const std::vector<quarn_int16> prepared{SQL_INTEGER};
        for (const MarkerCase& c : cases)
        {
            SCOPED_TRACE(c.m_sql);
            ExpectRows(c, &prepared);
        }
    }

    TEST_F(ETBoundMarkerTypesTest, AnAggregateOfAMarkerTakesEachBindingsType)
    {
        AutoPtr<DSI::IQueryExecutor> executor = Engine().Prepare(quarn_wstring(u"SELECT MAX(?), SUM(A * ?) FROM T"));
        EXPECT_EQ((std::vector<std::string>{"7|20"}), Rows(*executor, {Int(1, 7), Int(2, 2)}));
        EXPECT_EQ((std::vector<std::string>{"abc|5"}), Rows(*executor, {Text(1, "abc"), Double(2, 0.5)}));
        EXPECT_EQ((std::vector<std::string>{"2.25|10"}), Rows(*executor, {Numeric(1, "2.25", 3, 2), Int(2, 1)}));
    }
    TEST_F(ETBoundMarkerTypesTest, ACharacterFunctionOverABoundMarkerTakesItsArgumentInTheBoundType)
    {
        // The argument is of the bound type, as the literal's is: wide text
        // is read as wide text (ASCII answers '?' past Latin-1, as of the
        // wide literal), and a binary value is no text.
        const MarkerCase cases[] = {
            {"SELECT {fn ASCII(?)}", [] { return Set{Wide(1, u"\u65e5\u672c")}; }, {"'\xe6\x97\xa5\xe6\x9c\xac'"},
             {"63"}},
            {"SELECT {fn ASCII(?)}", [] { return Set{Wide(1, u"\u00e9t\u00e9")}; }, {"'\xc3\xa9t\xc3\xa9'"},
             {"233"}},
            {"SELECT {fn ASCII(?)}", [] { return Set{Text(1, "Gina")}; }, {"'Gina'"}, {"71"}},
            {"SELECT {fn ASCII(?)}", [] { return Set{Wide(1, u"")}; }, {"''"}, {"NULL"}},
            {"SELECT {fn REPLACE('abc', 'abc', ?)}", [] { return Set{Bytes(1, "\xca\xfe")}; }, {"0xCAFE"},
             {"error IncompatibleBinaryOperandTypes"}},
            {"SELECT {fn REPLACE(?, 'b', 'x')}", [] { return Set{Bytes(1, "\xca\xfe")}; }, {"0xCAFE"},
             {"error IncompatibleBinaryOperandTypes"}},
            {"SELECT {fn REPLACE('abc', 'b', ?)}", [] { return Set{Text(1, "xyz")}; }, {"'xyz'"}, {"axyzc"}},
            {"SELECT {fn REPLACE('abc', 'b', ?)}", [] { return Set{Wide(1, u"\u00e9")}; }, {"'\xc3\xa9'"},
             {"a\xc3\xa9" "c"}},
            // Text longer than its bound column size is not cut.
            {"SELECT {fn LCASE({fn CONCAT(?, 'X')})}", [] { return Set{Text(1, std::string(300, 'A'))}; },
             {"'" + std::string(300, 'A') + "'"}, {std::string(300, 'a') + "x"}},
        };
        for (const MarkerCase& c : cases)
        {
            SCOPED_TRACE(c.m_sql);
            ExpectRows(c);
        }
    }
    TEST_F(ETBoundMarkerTypesTest, AnExponentMarkerOverAColumnIsHeldToAnIntegerAsItsLiteralIs)
    {
        // T's A is 1 to 4 and a NULL; a whole value bound as a double is
        // taken as the integer it holds.
        const MarkerCase cases[] = {
            {"SELECT {fn POWER(A, ?)} FROM T WHERE A = 3", [] { return Set{Double(1, 0.5)}; }, {"0.5"},
             {"error ScalarFnIntegerLiteralConvError"}},
            {"SELECT {fn POWER(A, ?)} FROM T WHERE A = 3", [] { return Set{Numeric(1, "2.5", 2, 1)}; }, {"2.5"},
             {"error ScalarFnIntegerLiteralConvError"}},
            {"SELECT {fn POWER(A, ?)} FROM T WHERE A = 3", [] { return Set{Double(1, 2.0)}; }, {"2"}, {"9"}},
            {"SELECT {fn POWER(A, ?)} FROM T WHERE A = 3", [] { return Set{Int(1, 3)}; }, {"3"}, {"27"}},
        };
        for (const MarkerCase& c : cases)
        {
            SCOPED_TRACE(c.m_sql);
            ExpectRows(c);
        }
    }

    TEST_F(ETBoundMarkerTypesTest, ABareNullBesideAMarkerLeavesItTheTypeOfTheResultsThatAreNotNull)
    {
        // The NULL keyword takes the type of the other results, as the
        // marker does: the marker is typed by the results that are not NULL,
        // and text bound there is the number it writes.
        const char* const texts[] = {
            "SELECT COALESCE(NULL, ?, 1.5)",
            "SELECT COALESCE(?, NULL, 1.5)",
            "SELECT COALESCE(NULL, NULL, ?, 1.5)",
            "SELECT CASE WHEN A = 1 THEN NULL WHEN A = 2 THEN ? ELSE 1.5 END FROM T WHERE A = 2",
            "SELECT CASE A WHEN 1 THEN NULL WHEN 2 THEN ? ELSE 1.5 END FROM T WHERE A = 2",
            "SELECT CASE A WHEN 1 THEN NULL WHEN 3 THEN 1.5 ELSE ? END FROM T WHERE A = 2",
        };
        for (const char* text : texts)
        {
            SCOPED_TRACE(text);
            const std::vector<std::string> literal = LiteralRows(WithLiterals(text, {"2.25"}));
            ASSERT_EQ(1u, literal.size());
            AutoPtr<DSI::IQueryExecutor> executor;
            ASSERT_NO_THROW(executor = Engine().Prepare(quarn_wstring(text)));
            EXPECT_EQ(std::vector<quarn_int16>{SQL_DECIMAL}, MarkerTypes());
            for (const std::string& row : {Rows(*executor, {Text(1, "2.25")}).front(),
                                           Rows(*executor, {Numeric(1, "2.25", 3, 2)}).front()})
            {
                EXPECT_EQ(std::stod(literal.front()), std::stod(row)) << row;
            }
            EXPECT_EQ(std::vector<std::string>{"error InvalidCharValForCast"}, Rows(*executor, {Text(1, "x")}));
        }
        // Only NULLs beside it: the marker keeps the type a NULL has.
        AutoPtr<DSI::IQueryExecutor> executor = Engine().Prepare(quarn_wstring(u"SELECT COALESCE(NULL, ?)"));
        EXPECT_EQ(std::vector<std::string>{"x"}, Rows(*executor, {Text(1, "x")}));
    }

    TEST_F(ETBoundMarkerTypesTest, TextBesideABitIsReadAsTheBitItWrites)
    {
        // The marker is a BIT there; the CAST only shows the value.
        const char* const coalesce = "SELECT CAST(COALESCE(?, CAST(1 AS BIT)) AS INTEGER)";
        const MarkerCase cases[] = {
            {coalesce, [] { return Set{Text(1, "1")}; }, {}, {"1"}},
            {coalesce, [] { return Set{Text(1, " 0 ")}; }, {}, {"0"}},
            {coalesce, [] { return Set{Wide(1, u"1")}; }, {}, {"1"}},
            {coalesce, [] { return Set{Text(1, "2")}; }, {}, {"error NumericValOutOfRange"}},
            {coalesce, [] { return Set{Text(1, "yes")}; }, {}, {"error InvalidCharValForCast"}},
            {"SELECT CAST(CASE WHEN A = 1 THEN ? ELSE CAST(0 AS BIT) END AS INTEGER) FROM T WHERE A < 3",
             [] { return Set{Text(1, "1")}; }, {}, {"0", "1"}},
        };
        const std::vector<quarn_int16> bit{SQL_BIT};
        for (const MarkerCase& c : cases)
        {
            SCOPED_TRACE(c.m_sql);
            ExpectRows(c, &bit);
        }
    }

    TEST_F(ETBoundMarkerTypesTest, KnownTextANumericFunctionCannotReadFailsWhenTheStatementRuns)
    {
        // The text a numeric function is typed by is read once, by the rule
        // of its value: text that is no number fails as the execution types
        // the call, as d + ? does, not at the fetch.
        struct Case
        {
            std::string m_value;
            std::string m_key;
        };
        const Case cases[] = {
            {"12\t", "InvalidCharValForCast"},
            {"abc", "InvalidCharValForCast"},
            {"1e400", "NumericValOutOfRange"},
        };
        for (const char* text : {"SELECT {fn ABS(?)}", "SELECT 2.5 + ?"})
        {
            AutoPtr<DSI::IQueryExecutor> executor = Engine().Prepare(quarn_wstring(text));
            for (const Case& c : cases)
            {
                SCOPED_TRACE(std::string(text) + " with " + c.m_value);
                OneSet inputs(Set{Text(1, c.m_value)});
                OneSet outputs{Set{}};
                OneStatus status;
                FirstError error;
                std::string key;
                try
                {
                    executor->Execute(&error, &inputs, &outputs, &status);
                    key = error.m_key;
                }
                catch (const Support::ErrorException& e)
                {
                    key = QuarnAETreeTest::Narrow(e.GetMessageKeyOrText());
                }
                EXPECT_EQ(c.m_key, key);
            }
        }
    }
}
}
