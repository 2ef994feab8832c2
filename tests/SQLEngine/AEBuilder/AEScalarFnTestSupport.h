// Fixtures of the function-call and CASE tests: a data engine with a table of
// typed columns, custom functions of its own (MYFN, MYAGG) that record how
// they are asked for, and a type name BIGINT in its type information; and a
// compact text of a type ("VARCHAR(10)", "DECIMAL(10,2)", "TIMESTAMP(6)").
#pragma once

#include "AEBuilderTestSupport.h"

#include "DSI/Client/DSIColumn.h"
#include "SQLEngine/AEBuilder/AETableRefBuilder.h"
#include "SQLEngine/AEBuilder/AEValueExprBuilder.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/Core/DSIExtCustomScalarFn.h"
#include "SQLEngine/DSIExt/DSIExtTypeInfoMetadataSource.h"
#include "SQLEngine/Core/ICustomAggregateFn.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

#include <sqlext.h>

#include <string>
#include <vector>

namespace ScalarFnTestSupport
{
    using namespace QuarnAEBuilderTest;
    using QuarnAETreeTest::Narrow;

    using QuarnAETreeTest::NewType;

    /// "VARCHAR(10)", "DECIMAL(10,2)", "TIMESTAMP(6)", "INTERVAL_SECOND(4,2)", "INTEGER".
    inline std::string Describe(const Support::SqlTypeMetadata* in_type)
    {
        // A null type is a legal input and gives "none", so a call without metadata still yields a
        // readable Signature instead of a crash.
        if (nullptr == in_type)
        {
            return "none";
        }
        std::string name = Narrow(quarn_wstring(Support::SqlDataTypeUtilities::GetSqlTypeName(in_type->GetSqlType())));
        // The longer prefix has to come first: "SQL_TYPE_TIMESTAMP" also begins with "SQL_", and
        // cutting only that would leave "TYPE_TIMESTAMP". The break makes sure that no more than
        // one prefix is cut.
        for (const char* prefix : {"SQL_TYPE_", "SQL_"})
        {
            if (0 == name.rfind(prefix, 0))
            {
                name = name.substr(std::string(prefix).size());
                break;
            }
        }
        if (in_type->IsCharacterOrBinaryType())
        {
            return name + "(" + std::to_string(in_type->GetLengthOrIntervalPrecision()) + ")";
        }
        if (in_type->IsExactNumericType())
        {
            return name + "(" + std::to_string(in_type->GetPrecision()) + "," + std::to_string(in_type->GetScale()) + ")";
        }
        // For intervals the length getter returns the leading precision and GetPrecision the
        // fraction of the seconds, so column IS42 (length 4, precision 2) reads
        // "INTERVAL_SECOND(4,2)".
        if (in_type->IsIntervalType())
        {
            return name + "(" + std::to_string(in_type->GetLengthOrIntervalPrecision()) + "," +
                   std::to_string(in_type->GetPrecision()) + ")";
        }
        // Only TIME and TIMESTAMP show a precision here. A DATE falls through to the bare name
        // below, as do the other types that none of the checks picks out.
        if ((SQL_TYPE_TIME == in_type->GetSqlType()) || (SQL_TYPE_TIMESTAMP == in_type->GetSqlType()))
        {
            return name + "(" + std::to_string(in_type->GetPrecision()) + ")";
        }
        return name;
    }

    /// "result <- argument, argument" of a list of argument types.
    inline std::string Signature(const Support::SqlTypeMetadata* in_result, const AESqlTypeMetadataList& in_args)
    {
        std::string text = Describe(in_result) + " <-";
        for (size_t i = 0; i < in_args.size(); ++i)
        {
            // The separator brings its own space, so a call without arguments ends in "<-" with no
            // trailing blank, while two arguments read "INTEGER <- VARCHAR(10), INTEGER".
            text += std::string((0 == i) ? " " : ", ") + Describe(in_args[i].Get());
        }
        return text;
    }

    // Reads both sides from the call node itself, so the text shows the types after the node has
    // settled its metadata. The expression must be a scalar function call, as the converted
    // pointer is used without a check.
    inline std::string Signature(AEValueExpr* in_call)
    {
        AEScalarFn* call = in_call->GetAsScalarFn();
        return Signature(call->GetMetadata(), call->GetArgsMetadata());
    }

    /// A scalar function of the data engine; its result is INTEGER.
    class FakeScalarFn : public DSIExtCustomScalarFn
    {
    public:
        FakeScalarFn() : m_output(NewType(SQL_INTEGER)) {}
        void GetName(quarn_wstring& out_name) override { out_name = quarn_wstring(u"MYFN"); }
        const std::vector<Support::SqlTypeMetadata*>& GetInputMetadata() override { return m_inputs; }
        // The result type stays owned by m_output; callers get a plain pointer that lives as long
        // as this function object.
        Support::SqlTypeMetadata* GetOutputMetadata() override { return m_output.Get(); }
        // Records what the call was bound with and leaves m_output alone, so the result stays
        // INTEGER whatever the arguments are. Types are kept as text, which stays readable after
        // the argument nodes are gone.
        bool UpdateMetadata(const std::vector<Support::SqlTypeMetadata*>& in_types, bool in_isFirst) override
        {
            // Only the latest binding is kept in m_bound, whereas m_firstFlags grows by one entry
            // per call and so also tells how often the function was bound.
            m_bound.clear();
            for (Support::SqlTypeMetadata* type : in_types)
            {
                m_bound.push_back(Describe(type));
            }
            m_firstFlags.push_back(in_isFirst);
            return false;
        }

        // Declared parameter types, empty unless a test fills them. The pointers are not owned
        // here, so whoever adds a type must keep it alive as long as the function may be asked.
        std::vector<Support::SqlTypeMetadata*> m_inputs;
        Quarn::Support::AutoPtr<Support::SqlTypeMetadata> m_output;
        std::vector<std::string> m_bound;
        std::vector<bool> m_firstFlags;
    };

    /// An aggregate of the data engine, opened with a set quantifier.
    class FakeAggregateFn : public ICustomAggregateFn
    {
    public:
        // The quantifier is the one passed to OpenAggregateFunction and is handed back unchanged
        // by GetSetQuantifier, so a test can follow it from the SQL text to the node.
        explicit FakeAggregateFn(quarn_int32 in_quantifier) : m_quantifier(in_quantifier), m_result(NewType(SQL_BIGINT)) {}
        void GetName(quarn_wstring& out_name) override { out_name = quarn_wstring(u"MYAGG"); }
        Support::SqlTypeMetadata* GetMetadata() override { return m_result.Get(); }
        quarn_int32 GetSetQuantifier() override { return m_quantifier; }
        bool UpdateMetadata(const std::vector<Support::SqlTypeMetadata*>& in_types, bool in_isFirst) override
        {
            // Each call overwrites the count and the flag, so they describe the last binding only.
            m_boundCount = in_types.size();
            m_firstFlag = in_isFirst;
            return false;
        }

        quarn_int32 m_quantifier;
        Quarn::Support::AutoPtr<Support::SqlTypeMetadata> m_result;
        // Starts at a value other than 0, so that a binding with no arguments can be told from no
        // binding at all.
        size_t m_boundCount = 99;
        bool m_firstFlag = false;
    };

    /// Lists the type name BIGINT (and nothing else) as the data source's.
    class BigintTypeInfo : public DSIExtTypeInfoMetadataSource
    {
    public:
        BigintTypeInfo() : DSIExtTypeInfoMetadataSource({}, true) {}

    protected:
        // Decides row by row: a row of another type is skipped, and the BIGINT row is emitted with
        // its type name set to "BIGINT".
        DSIExtTypeInfoAnswer PrepareType(DSIExtTypeInfoRow& io_row) override
        {
            if (SQL_BIGINT != io_row.m_dataType)
            {
                return TYPE_INFO_SKIP;
            }
            io_row.m_typeName = quarn_wstring(u"BIGINT");
            return TYPE_INFO_EMIT;
        }
    };

    // A table engine that also knows the functions MYFN and MYAGG. It logs each lookup and keeps
    // the function it last opened, so a test can check both whether the builder asked and what it
    // then did with the answer.
    class FnEngine : public TableEngine
    {
    public:
        explicit FnEngine(DSI::IStatement* in_statement) : TableEngine(in_statement) {}

        SharedPtr<DSIExtCustomScalarFn> OpenScalarFunction(const quarn_wstring& in_name, quarn_uint16 in_count) override
        {
            // Logged before the name is compared, so names the engine does not know show up too.
            // MYFN with two arguments is logged as "scalar MYFN/2".
            m_lookups.push_back("scalar " + Narrow(in_name) + "/" + std::to_string(in_count));
            if (quarn_wstring(u"MYFN") == in_name)
            {
                m_scalar = SharedPtr<FakeScalarFn>(new FakeScalarFn());
                // The returned pointer and m_scalar share one object, which is how a test reads
                // what the builder recorded in it. The second SharedPtr is made from the raw
                // pointer, so this relies on the reference count living in the object itself.
                return SharedPtr<DSIExtCustomScalarFn>(m_scalar.Get());
            }
            // An empty pointer tells the caller that the engine has no function of this name.
            return {};
        }

        SharedPtr<ICustomAggregateFn> OpenAggregateFunction(const quarn_wstring& in_name, quarn_int32 in_quantifier,
                                                            quarn_uint16 in_count) override
        {
            // The quantifier stands between name and count, as in "aggregate
            // MYAGG/<quantifier>/1", so a lookup with the wrong one is visible even if the name is
            // refused.
            m_lookups.push_back("aggregate " + Narrow(in_name) + "/" + std::to_string(in_quantifier) + "/" +
                                std::to_string(in_count));
            if (quarn_wstring(u"MYAGG") == in_name)
            {
                // Every match makes a new object, so m_aggregate shows the last one opened and not
                // an earlier call in the same statement.
                m_aggregate = SharedPtr<FakeAggregateFn>(new FakeAggregateFn(in_quantifier));
                return SharedPtr<ICustomAggregateFn>(m_aggregate.Get());
            }
            return {};
        }

        using DSIExtSqlDataEngine::MakeNewMetadataTable;
        // Overriding one overload would hide the base class's others of that name; the
        // using-declaration above keeps them reachable.
        AutoPtr<DSI::DSIMetadataSource> MakeNewMetadataTable(DSI::DSIMetadataTableId in_id,
                                                             const DSI::DSIMetadataRestrictions&, const quarn_wstring&,
                                                             const quarn_wstring&, bool) override
        {
            if (DSI::DSI_MDT_TYPE_INFO == in_id)
            {
                return AutoPtr<DSI::DSIMetadataSource>(new BigintTypeInfo());
            }
            // Other metadata tables get no source from this engine.
            return {};
        }

        // Scalar and aggregate lookups share this one list, so their relative order can be tested
        // as well.
        std::vector<std::string> m_lookups;
        SharedPtr<FakeScalarFn> m_scalar;
        SharedPtr<FakeAggregateFn> m_aggregate;
    };

    // One column of a typed table. A length of 0 and a precision or scale of -1 mean "not given"
    // and leave what NewType has set.
    struct ColumnSpec
    {
        const char16_t* m_name;
        quarn_int16 m_type;
        quarn_uint32 m_length;
        quarn_int16 m_precision;
        quarn_int16 m_scale;
    };

    /// The table S: character columns named by type and length (V10 is
    /// VARCHAR(10), W40 WVARCHAR(40), LV and WLV the longest), numbers,
    /// dates and intervals.
    inline std::vector<ColumnSpec> TypedColumns()
    {
        // 2147483647 is 2^31 - 1, the largest signed 32-bit value. Sums of lengths that include
        // such a column no longer fit a signed 32-bit integer.
        const quarn_uint32 longest = 2147483647u;
        return {{u"V3", SQL_VARCHAR, 3, -1, -1},       {u"V5", SQL_VARCHAR, 5, -1, -1},
                {u"V10", SQL_VARCHAR, 10, -1, -1},     {u"V30", SQL_VARCHAR, 30, -1, -1},
                {u"V50", SQL_VARCHAR, 50, -1, -1},     {u"V1000", SQL_VARCHAR, 1000, -1, -1},
                {u"V2000", SQL_VARCHAR, 2000, -1, -1}, {u"V2097", SQL_VARCHAR, 2097, -1, -1},
                {u"V3000", SQL_VARCHAR, 3000, -1, -1}, {u"V4097", SQL_VARCHAR, 4097, -1, -1},
                {u"V5000", SQL_VARCHAR, 5000, -1, -1}, {u"LV", SQL_LONGVARCHAR, longest, -1, -1},
                {u"W5", SQL_WVARCHAR, 5, -1, -1},      {u"W10", SQL_WVARCHAR, 10, -1, -1},
                {u"W40", SQL_WVARCHAR, 40, -1, -1},    {u"WLV", SQL_WLONGVARCHAR, longest, -1, -1},
                {u"I", SQL_INTEGER, 0, -1, -1},        {u"BI", SQL_BIGINT, 0, -1, -1},
                {u"DB", SQL_DOUBLE, 0, -1, -1},        {u"D102", SQL_DECIMAL, 0, 10, 2},
                {u"D84", SQL_DECIMAL, 0, 8, 4},        {u"DT", SQL_TYPE_DATE, 0, -1, -1},
                {u"TS6", SQL_TYPE_TIMESTAMP, 0, 6, -1}, {u"B20", SQL_BINARY, 20, -1, -1},
                {u"IS42", SQL_INTERVAL_SECOND, 4, 2, -1}, {u"IDS6", SQL_INTERVAL_DAY_TO_SECOND, 2, 6, -1},
                {u"IYM", SQL_INTERVAL_YEAR_TO_MONTH, 2, -1, -1}};
    }

    // Starts from a fake table without columns and adds them one by one, since the plain
    // column-name list of FakeTable carries no types.
    inline SharedPtr<DSIExtResultSet> MakeTypedTable(const char16_t* in_name, const std::vector<ColumnSpec>& in_columns)
    {
        auto* table = new QuarnAETreeTest::FakeTable({}, u"", u"", in_name);
        for (const ColumnSpec& spec : in_columns)
        {
            AutoPtr<DSI::DSIColumnMetadata> metadata(new DSI::DSIColumnMetadata());
            metadata->m_name = quarn_wstring(spec.m_name);
            metadata->m_label = quarn_wstring(spec.m_name);
            metadata->m_tableName = quarn_wstring(in_name);
            metadata->m_unnamed = false;
            AutoPtr<Support::SqlTypeMetadata> type(NewType(spec.m_type));
            // Column D102 skips this step and gets precision 10 and scale 2 below; V10 gets length
            // 10 and skips the other two.
            if (0 != spec.m_length)
            {
                type->SetLengthOrIntervalPrecision(spec.m_length);
            }
            // Here 0 counts as given, unlike for the length: a precision of 0 is a meaningful
            // value, for example for a timestamp without fractions.
            if (spec.m_precision >= 0)
            {
                type->SetPrecision(spec.m_precision);
            }
            if (spec.m_scale >= 0)
            {
                type->SetScale(spec.m_scale);
            }
            // Type and metadata move into the column, so both pointers must be filled completely
            // before this line.
            table->m_columns.AddColumn(new DSI::DSIColumn(std::move(type), std::move(metadata)));
        }
        return SharedPtr<DSIExtResultSet>(table);
    }

    // Searches depth first and tests a node before its children, so the outermost, leftmost match
    // wins. Returns null if there is none; the node found still belongs to the parse tree.
    inline PSParseNode* FindKind(PSParseNode* in_node, PSNonTerminalType in_type)
    {
        // Only parent nodes have a non-terminal type and children to look at, so leaves end the
        // search here.
        if ((nullptr == in_node) || (PS_DT_PARENT != in_node->GetDataType()))
        {
            return nullptr;
        }
        if (in_type == in_node->GetNonTerminalType())
        {
            return in_node;
        }
        for (quarn_uint32 i = 0; i < in_node->GetChildCount(); ++i)
        {
            if (PSParseNode* found = FindKind(in_node->GetChild(i), in_type))
            {
                return found;
            }
        }
        return nullptr;
    }

    /// Value expressions over the table S, built through the value builder
    /// from the text "SELECT * FROM S WHERE <value> IS NULL".
    class FnBuilderFixture : public BuilderFixture
    {
    protected:
        // The engine is replaced in the constructor because SetUp runs later and already adds its
        // table to the new one.
        FnBuilderFixture() { m_engine = Quarn::Support::MakeAutoPtr<FnEngine>(&m_statement); }

        void SetUp() override { Engine().m_tables["S"] = MakeTypedTable(u"S", TypedColumns()); }

        // The cast holds only while m_engine is the FnEngine from the constructor; a derived
        // fixture that installs another engine must not call this.
        FnEngine& Fn() { return static_cast<FnEngine&>(Engine()); }

        // Gives a scope that knows the first table reference of the statement. The table has to be
        // built before the value, or the column names in the value would find nothing to bind to.
        SharedPtr<AEQueryScope> ScopeOver(PSParseNode* in_statement)
        {
            SharedPtr<AEQueryScope> scope = TopScope();
            AETableRefBuilder tables(scope);
            // The fixture keeps the table expression, as the builder is gone on return while the
            // value may still refer to the table's columns.
            m_tables.push_back(tables.Build(FindKind(in_statement, PS_NT_TABLE_REFERENCE)));
            scope->SetCurrentClause(AE_QS_WHERE);
            return scope;
        }

        SharedPtr<AEValueExpr> Value(const std::u16string& in_value)
        {
            PSParseNode* statement = Parse((u"SELECT * FROM S WHERE " + in_value + u" IS NULL").c_str());
            AEValueExprBuilder builder(ScopeOver(statement));
            // The operand of IS NULL is a row value list with the wanted value as its first child.
            // As the search goes from the outside in, a list nested within the value, such as in a
            // CASE condition, is not taken by mistake.
            return builder.Build(FindKind(statement, PS_NT_ROW_VALUE_LIST)->GetChild(0));
        }

        /// The error key and its parameters joined by "|", or "no error".
        std::string Error(const std::u16string& in_value)
        {
            std::vector<std::string> parameters;
            // The value built is dropped; only the error matters here. A key K with parameters a
            // and b gives "K|a|b".
            std::string text = KeyOf([&] { Value(in_value); }, &parameters);
            for (const std::string& parameter : parameters)
            {
                text += "|" + parameter;
            }
            return text;
        }

        DSIExtDataEngineContext* Context() { return Engine().GetContext().Get(); }

        std::vector<AutoPtr<AERelationalExpr>> m_tables;
    };
}
