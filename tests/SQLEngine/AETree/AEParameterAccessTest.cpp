// The types the engine settles for the markers of a prepared statement and
// what its executor writes of them into the implementation parameter
// descriptor: texts prepared on a data engine over fake tables of typed
// columns and a fake procedure, described into recording descriptions.
#include "../AEBuilder/AEBuilderTestSupport.h"
#include "AEProcedureTestFakes.h"
#include "ParameterSourceStub.h"

#include "DSI/Client/DSIColumn.h"
#include "SQLEngine/AEBuilder/AEStatementBuilder.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Core/IParameterDescriptions.h"
#include "DSI/Core/IQueryExecutor.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/AEParameterAccess.h"
#include "SQLEngine/Core/DSIExtParameterMetadata.h"
#include "SQLEngine/Core/DSIExtProcedure.h"
#include "SQLEngine/DSIExt/DSIExtQueryExecutor.h"
#include "Support/AutoPtr.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ParameterAccessTests
{
    using namespace QuarnAEBuilderTest;
    using QuarnAETreeTest::Narrow;

    struct ColumnSpec
    {
        const char16_t* m_name;
        quarn_int16 m_type;
        quarn_uint32 m_length = 0;
        quarn_int16 m_precision = 0;
        quarn_int16 m_scale = 0;
        quarn_int32 m_nullable = 1;
    };

    /// A table of the given typed columns.
    class TypedTable : public QuarnAETreeTest::FakeTable
    {
    public:
        TypedTable(const char16_t* in_name, const std::vector<ColumnSpec>& in_columns)
            : FakeTable({}, u"c", u"s", in_name)
        {
            for (const ColumnSpec& spec : in_columns)
            {
                AutoPtr<DSI::DSIColumnMetadata> metadata(new DSI::DSIColumnMetadata());
                metadata->m_name = quarn_wstring(spec.m_name);
                metadata->m_label = metadata->m_name;
                metadata->m_tableName = m_table;
                metadata->m_unnamed = false;
                metadata->m_nullable = spec.m_nullable;
                AutoPtr<Support::SqlTypeMetadata> type(
                    Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                        spec.m_type));
                if (0 != spec.m_length)
                {
                    type->SetLengthOrIntervalPrecision(spec.m_length);
                    type->SetOctetLength(spec.m_length);
                    metadata->m_columnLength = spec.m_length;
                }
                if (0 != spec.m_precision)
                {
                    type->SetPrecision(spec.m_precision);
                    type->SetScale(spec.m_scale);
                }
                m_columns.AddColumn(new DSI::DSIColumn(std::move(type), std::move(metadata)));
            }
        }
    };

    class TypedEngine : public TableEngine
    {
    public:
        explicit TypedEngine(DSI::IStatement* in_statement) : TableEngine(in_statement) {}

        std::shared_ptr<DSIExtProcedure> OpenProcedure(const quarn_wstring&, const quarn_wstring&,
                                                       const quarn_wstring& in_procedure) override
        {
            if ("proc" != Narrow(in_procedure))
            {
                return {};
            }
            m_procedure->Retain();
            return std::shared_ptr<DSIExtProcedure>(m_procedure.Get(), [](DSIExtProcedure* in_p) { in_p->Release(); });
        }

        SharedPtr<DSIExtProcedure> m_procedure{new QuarnAETreeTest::TestProcedure(
            {QuarnAETreeTest::TestParameterDeclaration(DSI::DSI_PARAM_INPUT, 0, false, u"who"),
             QuarnAETreeTest::TestParameterDeclaration(DSI::DSI_PARAM_INPUT_OUTPUT, 1, false, u"", SQL_INTEGER)},
            false)};
    };

    /// Records every write, as "n:Setter(value)", in the order made.
    class RecordingSource : public QuarnTesting::ParameterSourceStub
    {
    public:
        RecordingSource(quarn_uint16 in_number, std::vector<std::string>& io_log) : m_number(in_number), m_log(io_log) {}

        quarn_uint16 GetParameterNumber() override { return m_number; }
        DSI::DSIParameterType GetParameterType() override { return DSI::DSI_PARAM_INPUT; }
        quarn_int16 GetSQLType() override { return 0; }
        bool IsUnsigned() override { return false; }
        Support::SqlTypeMetadata* GetMetadata() override { return nullptr; }
        bool IsMetadataChanged() override { return false; }
        Support::SqlData* GetSqlDataForOutput() override { return nullptr; }
        bool IsPushedValue() override { return false; }
        bool IsNull() override { return true; }
        bool IsInputDefaultValue() override { return false; }
        const void* GetInputData(quarn_uint32&) override { return nullptr; }

        void SetName(const quarn_wstring& in_value) override { Log("SetName", Narrow(in_value)); }
        void SetUnnamed(bool in_value) override { Log("SetUnnamed", std::to_string(in_value)); }
        void SetSQLType(quarn_int16 in_value) override { Log("SetSQLType", std::to_string(in_value)); }
        void SetUnsigned(bool in_value) override { Log("SetUnsigned", std::to_string(in_value)); }
        void SetParameterType(DSI::DSIParameterType in_value) override
        {
            Log("SetParameterType", std::to_string(in_value));
        }
        void SetLength(quarn_uint32 in_value) override { Log("SetLength", std::to_string(in_value)); }
        void SetPrecision(quarn_int16 in_value) override { Log("SetPrecision", std::to_string(in_value)); }
        void SetScale(quarn_int16 in_value) override { Log("SetScale", std::to_string(in_value)); }
        void SetNullable(quarn_int16 in_value) override { Log("SetNullable", std::to_string(in_value)); }

    private:
        void Log(const char* in_setter, const std::string& in_value)
        {
            m_log.push_back(std::to_string(m_number) + ":" + in_setter + "(" + in_value + ")");
        }

        quarn_uint16 m_number;
        std::vector<std::string>& m_log;
    };

    class RecordingDescriptions : public DSI::IParameterDescriptions
    {
    public:
        DSI::IParameterSource* RegisterParameter(quarn_uint16 in_parameter) override
        {
            m_registered.push_back(in_parameter);
            Quarn::Support::AutoPtr<RecordingSource>& source = m_sources[in_parameter];
            if (!source)
            {
                source = Quarn::Support::MakeAutoPtr<RecordingSource>(in_parameter, m_writes);
            }
            return source.Get();
        }

        std::vector<quarn_uint16> m_registered;
        std::vector<std::string> m_writes;
        std::map<quarn_uint16, Quarn::Support::AutoPtr<RecordingSource>> m_sources;
    };

    /// The writes of one parameter, without its number, in the order made.
    std::vector<std::string> WritesOf(const RecordingDescriptions& in_descriptions, quarn_uint16 in_number)
    {
        const std::string prefix = std::to_string(in_number) + ":";
        std::vector<std::string> writes;
        for (const std::string& write : in_descriptions.m_writes)
        {
            if (0 == write.rfind(prefix, 0))
            {
                writes.push_back(write.substr(prefix.size()));
            }
        }
        return writes;
    }

    /// The value each setter was given for the parameter (the last, when twice).
    std::map<std::string, std::string> FieldsOf(const RecordingDescriptions& in_descriptions, quarn_uint16 in_number)
    {
        std::map<std::string, std::string> fields;
        for (const std::string& write : WritesOf(in_descriptions, in_number))
        {
            const size_t open = write.find('(');
            fields[write.substr(0, open)] = write.substr(open + 1, write.size() - open - 2);
        }
        return fields;
    }

    /// The setters called for the parameter, in order.
    std::vector<std::string> SettersOf(const RecordingDescriptions& in_descriptions, quarn_uint16 in_number)
    {
        std::vector<std::string> setters;
        for (const std::string& write : WritesOf(in_descriptions, in_number))
        {
            setters.push_back(write.substr(0, write.find('(')));
        }
        return setters;
    }

    const std::vector<std::string> UNNAMED_WRITES = {"SetSQLType", "SetUnsigned", "SetParameterType", "SetLength",
                                                     "SetPrecision", "SetScale", "SetNullable"};

    class ParameterAccessTest : public BuilderFixture
    {
    protected:
        TypedEngine& Typed()
        {
            if (!m_engine)
            {
                auto* engine = new TypedEngine(&m_statement);
                m_engine.Reset(engine);
                engine->m_tables["T"] = SharedPtr<DSIExtResultSet>(new TypedTable(
                    u"T", {{u"ID", SQL_INTEGER, 0, 0, 0, 0},
                           {u"NAME", SQL_VARCHAR, 10},
                           {u"PRICE", SQL_DECIMAL, 0, 12, 3},
                           {u"NOTE", SQL_WVARCHAR, 7},
                           {u"BIG", SQL_BIGINT}}));
            }
            return static_cast<TypedEngine&>(*m_engine);
        }

        /// Prepares the text and describes its parameters.  The executor is
        /// kept: the context's parameters are nodes of its tree, which the
        /// test reads afterwards.
        RecordingDescriptions Describe(const char16_t* in_sql, quarn_uint16* out_count = nullptr)
        {
            m_prepared.push_back(Typed().Prepare(quarn_wstring(in_sql)));
            DSI::IQueryExecutor* executor = m_prepared.back().Get();
            RecordingDescriptions descriptions;
            if (nullptr != out_count)
            {
                *out_count = executor->GetNumParams();
            }
            executor->PopulateParameters(&descriptions);
            return descriptions;
        }

        /// Builds the text (without an executor: the engine does not run
        /// writes yet), settles its markers and describes them.
        RecordingDescriptions BuildAndDescribe(const char16_t* in_sql)
        {
            Typed().GetContext()->ClearParameters();
            AEStatementBuilder builder(&Typed());
            m_built.push_back(builder.Build(Parse(in_sql)));
            RecordingDescriptions descriptions;
            for (AEParameter* parameter : Typed().GetContext()->GetNonDefaultParameters())
            {
                SettleParameterMetadata(parameter);
                DescribeParameter(parameter, &descriptions);
            }
            return descriptions;
        }

        std::vector<AutoPtr<AEStatement>> m_built;
        std::vector<AutoPtr<DSI::IQueryExecutor>> m_prepared;

        std::string PrepareKey(const char16_t* in_sql)
        {
            return KeyOf([&] { Typed().Prepare(quarn_wstring(in_sql)); });
        }
    };

    TEST_F(ParameterAccessTest, AMarkerTakesTheTypeOfWhatItIsComparedWith)
    {
        struct Case
        {
            const char16_t* m_sql;
            quarn_int16 m_type;
            std::string m_length;
            std::string m_precision;
            std::string m_scale;
        };
        const Case cases[] = {
            {u"SELECT ID FROM T WHERE NAME = ?", SQL_VARCHAR, "10", "", "0"},
            {u"SELECT ID FROM T WHERE ? < PRICE", SQL_DECIMAL, "", "12", "3"},
            {u"SELECT ID FROM T WHERE NAME LIKE ?", SQL_VARCHAR, "10", "", "0"},
            // A wide sibling keeps its length in characters.
            {u"SELECT ID FROM T WHERE NOTE <> ?", SQL_WVARCHAR, "7", "", "0"},
            // The negation passes the question on to the addition.
            {u"SELECT ID FROM T WHERE ID = -? + BIG", SQL_BIGINT, "", "19", "0"},
            // An IN list is searched before the tested value: a literal in
            // the list gives its type; a list of markers asks the tested
            // value, and a marker tested against markers finds nothing.
            {u"SELECT ID FROM T WHERE ID IN (?, BIG)", SQL_BIGINT, "", "19", "0"},
            // A numeric literal gives the widest type of its kind, so that
            // a client that binds the description passes any value of it.
            {u"SELECT ID FROM T WHERE BIG IN (?, 5)", SQL_BIGINT, "", "19", "0"},
            {u"SELECT ID FROM T WHERE ID = ? + 1", SQL_BIGINT, "", "19", "0"},
            {u"SELECT ID FROM T WHERE ID = {fn MOD(?, 3)}", SQL_BIGINT, "", "19", "0"},
            {u"SELECT ID FROM T WHERE PRICE = ? * 2", SQL_BIGINT, "", "19", "0"},
            {u"SELECT ID FROM T WHERE PRICE = ? + 1.5", SQL_DECIMAL, "", "38", "10"},
            {u"SELECT ID FROM T WHERE PRICE = ? * 0.5", SQL_DECIMAL, "", "38", "10"},
            {u"SELECT ID FROM T WHERE PRICE = ? - -0.125", SQL_DECIMAL, "", "38", "10"},
            {u"SELECT ID FROM T WHERE PRICE = {fn MOD(?, 2.5)}", SQL_DECIMAL, "", "38", "10"},
            {u"SELECT ID FROM T WHERE PRICE = ? + 0.000000000001", SQL_DECIMAL, "", "38", "12"},
            // A literal with an exponent is exact too in this engine.
            {u"SELECT ID FROM T WHERE PRICE = ? + 1.5E0", SQL_DECIMAL, "", "38", "10"},
            {u"SELECT ID FROM T WHERE ? = {ts '2024-02-29 13:45:30'}", SQL_TYPE_TIMESTAMP, "29", "9", "0"},
            // A column beside the literal still gives its own type.
            {u"SELECT ID FROM T WHERE ? + 1 = PRICE", SQL_BIGINT, "", "19", "0"},
            {u"SELECT ID FROM T WHERE ? + PRICE = 1", SQL_DECIMAL, "", "12", "3"},
            {u"SELECT ID FROM T WHERE BIG IN (?, ?)", SQL_BIGINT, "", "19", "0"},
            {u"SELECT ID FROM T WHERE ? IN (?, ?)", SQL_INTEGER, "", "10", "0"},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(Narrow(quarn_wstring(c.m_sql)));
            quarn_uint16 count = 0;
            RecordingDescriptions described = Describe(c.m_sql, &count);
            ASSERT_LE(1, count);
            EXPECT_EQ(1, described.m_registered.front());
            EXPECT_EQ(UNNAMED_WRITES, SettersOf(described, 1));
            std::map<std::string, std::string> fields = FieldsOf(described, 1);
            EXPECT_EQ(std::to_string(c.m_type), fields["SetSQLType"]);
            EXPECT_EQ("1", fields["SetParameterType"]);
            EXPECT_EQ("1", fields["SetNullable"]);
            if (!c.m_length.empty())
            {
                EXPECT_EQ(c.m_length, fields["SetLength"]);
            }
            if (!c.m_precision.empty())
            {
                EXPECT_EQ(c.m_precision, fields["SetPrecision"]);
            }
            EXPECT_EQ(c.m_scale, fields["SetScale"]);
        }
    }

    TEST_F(ParameterAccessTest, EachParameterIsDescribedOnceWithItsWritesTogetherTypeFirst)
    {
        quarn_uint16 count = 0;
        RecordingDescriptions described =
            Describe(u"SELECT ID FROM T WHERE NAME = ? AND ID > ? AND ? BETWEEN ID AND BIG", &count);
        EXPECT_EQ(3, count);
        // In the order the builder registered them; the tested value of
        // BETWEEN is built twice and still described once.
        std::vector<quarn_uint16> expected;
        for (AEParameter* parameter : Typed().GetContext()->GetNonDefaultParameters())
        {
            expected.push_back(parameter->GetIndex());
        }
        EXPECT_EQ(expected, described.m_registered);
        std::vector<quarn_uint16> sorted = described.m_registered;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ((std::vector<quarn_uint16>{1, 2, 3}), sorted);
        // One parameter's writes are not interleaved with another's; the type
        // comes before the fields that depend on it.
        ASSERT_EQ(21u, described.m_writes.size());
        for (size_t i = 0; i < described.m_writes.size(); ++i)
        {
            EXPECT_EQ(std::to_string(described.m_registered[i / 7]), described.m_writes[i].substr(0, 1)) << i;
        }
        EXPECT_EQ("12", FieldsOf(described, 1)["SetSQLType"]);
        EXPECT_EQ("4", FieldsOf(described, 2)["SetSQLType"]);
        EXPECT_EQ("4", FieldsOf(described, 3)["SetSQLType"]);
    }

    TEST_F(ParameterAccessTest, AnInsertValueTakesItsColumnsTypeAndNullability)
    {
        SetConnection(DSI::DSI_CONN_ACCESS_MODE, AttributeData::MakeNewUInt32AttributeData(0));
        SetConnection(DSI::DSI_CONN_DATA_SOURCE_READ_ONLY, AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"N")));
        RecordingDescriptions described = BuildAndDescribe(u"INSERT INTO T (NAME, ID) VALUES (?, ?)");
        EXPECT_EQ((std::vector<quarn_uint16>{1, 2}), described.m_registered);
        EXPECT_EQ("12", FieldsOf(described, 1)["SetSQLType"]);
        EXPECT_EQ("10", FieldsOf(described, 1)["SetLength"]);
        EXPECT_EQ("1", FieldsOf(described, 1)["SetNullable"]);
        // ID is declared without nulls.
        EXPECT_EQ("4", FieldsOf(described, 2)["SetSQLType"]);
        EXPECT_EQ("0", FieldsOf(described, 2)["SetNullable"]);

        RecordingDescriptions byPosition = BuildAndDescribe(u"INSERT INTO T VALUES (?, ?, ?, ?, ?)");
        EXPECT_EQ("0", FieldsOf(byPosition, 1)["SetNullable"]);
        EXPECT_EQ("3", FieldsOf(byPosition, 3)["SetSQLType"]);
        EXPECT_EQ("12", FieldsOf(byPosition, 3)["SetPrecision"]);
        EXPECT_EQ("3", FieldsOf(byPosition, 3)["SetScale"]);
        EXPECT_EQ("-9", FieldsOf(byPosition, 4)["SetSQLType"]);
        EXPECT_EQ("7", FieldsOf(byPosition, 4)["SetLength"]);
    }

    TEST_F(ParameterAccessTest, AScalarSubQueryOfAMarkerTakesTheTypeOfWhatItIsComparedWith)
    {
        RecordingDescriptions described = BuildAndDescribe(u"SELECT ID FROM T WHERE PRICE = (SELECT ?)");
        EXPECT_EQ("3", FieldsOf(described, 1)["SetSQLType"]);
        EXPECT_EQ("3", FieldsOf(described, 1)["SetScale"]);
        RecordingDescriptions reversed = BuildAndDescribe(u"SELECT ID FROM T WHERE (SELECT ?) <> NOTE");
        EXPECT_EQ("-9", FieldsOf(reversed, 1)["SetSQLType"]);
        // Two such sub-queries say nothing of each other.
        RecordingDescriptions both = BuildAndDescribe(u"SELECT ID FROM T WHERE (SELECT ?) = (SELECT ?)");
        EXPECT_EQ("4", FieldsOf(both, 1)["SetSQLType"]);
    }

    TEST_F(ParameterAccessTest, AMarkerAloneInTheSelectListOfAnInsertTakesItsColumnsType)
    {
        SetConnection(DSI::DSI_CONN_ACCESS_MODE, AttributeData::MakeNewUInt32AttributeData(0));
        SetConnection(DSI::DSI_CONN_DATA_SOURCE_READ_ONLY, AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"N")));
        RecordingDescriptions described = BuildAndDescribe(u"INSERT INTO T (ID, NOTE, PRICE) SELECT 1, ?, ?");
        EXPECT_EQ("-9", FieldsOf(described, 1)["SetSQLType"]);
        EXPECT_EQ("7", FieldsOf(described, 1)["SetLength"]);
        EXPECT_EQ("3", FieldsOf(described, 2)["SetSQLType"]);
        EXPECT_EQ("3", FieldsOf(described, 2)["SetScale"]);
        // Beside something that types it, a marker keeps that type.
        RecordingDescriptions inExpression = BuildAndDescribe(u"INSERT INTO T (ID, NOTE) SELECT 1, ? + 1.5");
        EXPECT_EQ("3", FieldsOf(inExpression, 1)["SetSQLType"]);
    }

    TEST_F(ParameterAccessTest, FunctionArgumentsAndTopTakeTheirDeclaredTypes)
    {
        // The count of a TOP is an unsigned BIGINT.
        RecordingDescriptions top = Describe(u"SELECT TOP ? ID FROM T");
        EXPECT_EQ(std::to_string(SQL_BIGINT), FieldsOf(top, 1)["SetSQLType"]);
        EXPECT_EQ("1", FieldsOf(top, 1)["SetUnsigned"]);

        // A function's argument takes the argument's declared type, not the
        // function's result or the column the result is compared with.
        RecordingDescriptions length = Describe(u"SELECT ID FROM T WHERE ID = LENGTH(?)");
        EXPECT_EQ(UNNAMED_WRITES, SettersOf(length, 1));
        EXPECT_NE(std::to_string(SQL_INTEGER), FieldsOf(length, 1)["SetSQLType"]);
        RecordingDescriptions absolute = Describe(u"SELECT ID FROM T WHERE NAME = CAST(ABS(?) AS VARCHAR(4))");
        EXPECT_EQ(UNNAMED_WRITES, SettersOf(absolute, 1));
        EXPECT_NE(std::to_string(SQL_VARCHAR), FieldsOf(absolute, 1)["SetSQLType"]);
    }

    TEST_F(ParameterAccessTest, ANamedProcedureParameterGivesItsNameAndDirection)
    {
        RecordingDescriptions described = Describe(u"{CALL proc(?, ?)}");
        EXPECT_EQ((std::vector<quarn_uint16>{1, 2}), described.m_registered);
        EXPECT_EQ((std::vector<std::string>{"SetName(who)", "SetUnnamed(0)", "SetSQLType(12)", "SetUnsigned(1)",
                                            "SetParameterType(1)", "SetLength(12)", "SetPrecision(0)", "SetScale(0)",
                                            "SetNullable(1)"}),
                  WritesOf(described, 1));
        // (Character types count as unsigned, as ODBC describes them.) An
        // unnamed declaration writes no name; its direction is its own.
        EXPECT_EQ(UNNAMED_WRITES, SettersOf(described, 2));
        EXPECT_EQ("4", FieldsOf(described, 2)["SetSQLType"]);
        EXPECT_EQ("2", FieldsOf(described, 2)["SetParameterType"]);
    }

    TEST_F(ParameterAccessTest, MarkersWithNothingToTakeATypeFromAreIntegersOrRefusedAtPrepare)
    {
        // A select list is not searched for a sibling, two markers give each
        // other nothing, and a null test compares with nothing: INTEGER.
        for (const char16_t* sql :
             {u"SELECT ? FROM T", u"SELECT ID FROM T WHERE ID = ? + ?", u"SELECT ID FROM T WHERE ? IS NULL"})
        {
            RecordingDescriptions described = Describe(sql);
            EXPECT_EQ(std::to_string(SQL_INTEGER), FieldsOf(described, 1)["SetSQLType"]) << Narrow(quarn_wstring(sql));
        }
        // Where no marker may stand, the prepare stops before any executor
        // exists (so the fallback mode can still send the text on).
        EXPECT_EQ("DynParamNotAllowed", PrepareKey(u"SELECT ID FROM T ORDER BY ?"));
    }

    TEST_F(ParameterAccessTest, SettlingTypesTheMarkerOnceAndAStatementWithoutMarkersWritesNothing)
    {
        AutoPtr<DSI::IQueryExecutor> executor = Typed().Prepare(quarn_wstring(u"SELECT ID FROM T WHERE NAME = ?"));
        AEParameter* parameter = Typed().GetContext()->GetNonDefaultParameters().at(0);
        Support::SqlTypeMetadata* settled = parameter->GetMetadata();
        ASSERT_NE(nullptr, settled);
        SettleParameterMetadata(parameter);
        EXPECT_EQ(settled, parameter->GetMetadata());

        RecordingDescriptions none = Describe(u"SELECT ID FROM T WHERE ID = 1");
        EXPECT_TRUE(none.m_registered.empty());
        EXPECT_TRUE(none.m_writes.empty());
    }

    TEST_F(ParameterAccessTest, AMarkerTestedAgainstASubQueryTakesItsColumnsType)
    {
        // Typing the marker must not ask the sub-query (a relational node)
        // for a type of its own: it takes the type of the sub-query's column.
        RecordingDescriptions in = Describe(u"SELECT ID FROM T WHERE ? IN (SELECT NAME FROM T)");
        EXPECT_EQ(std::to_string(SQL_VARCHAR), FieldsOf(in, 1)["SetSQLType"]);
        EXPECT_EQ("10", FieldsOf(in, 1)["SetLength"]);
        RecordingDescriptions notIn = Describe(u"SELECT ID FROM T WHERE ? NOT IN (SELECT PRICE FROM T)");
        EXPECT_EQ(std::to_string(SQL_DECIMAL), FieldsOf(notIn, 1)["SetSQLType"]);
        // Inside the sub-query a marker is typed where it stands.
        RecordingDescriptions inside = Describe(u"SELECT ID FROM T WHERE ID IN (SELECT ID FROM T WHERE NAME = ?)");
        EXPECT_EQ(std::to_string(SQL_VARCHAR), FieldsOf(inside, 1)["SetSQLType"]);
    }
}
