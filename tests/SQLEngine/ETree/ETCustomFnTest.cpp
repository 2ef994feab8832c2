// Scalar functions of a data engine evaluated by the engine: through SQL text
// on a fake data engine that offers REPEATN(n BIGINT, s VARCHAR), each
// argument is packed by position into a parameter value of its input's type
// (converted to it, the type id normalised), the function object executes
// once per value (also for a value read in pieces), and its errors pass
// through unchanged; a node over constant arguments is constant.
#include "ETSqlRunSupport.h"
#include "ETValueTestSupport.h"

#include <string>
#include <vector>

#include "SQLEngine/ETree/Value/ScalarFunctions/ETCustomFn.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/TDWType.h"

namespace QuarnSqlRunTest
{
namespace
{
    using QuarnAETreeTest::NewType;

    /// REPEATN(n, s): s written n times; n < 0 fails with "DivisionByZero".
    /// Without inputs (the nullary form) it answers "x".
    class RepeatFn : public DSIExtCustomScalarFn
    {
    public:
        // The nullary form leaves the input lists empty, and the name and Execute both go by that.
        // The output type is the same in either form.
        explicit RepeatFn(bool in_nullary)
        {
            if (!in_nullary)
            {
                m_types.emplace_back(NewType(SQL_BIGINT));
                m_types.emplace_back(NewType(SQL_VARCHAR));
                m_types.back()->SetLengthOrIntervalPrecision(20);
                // Plain pointers to the objects that m_types owns, in the order of the arguments.
                m_inputs = {m_types[0].Get(), m_types[1].Get()};
            }
            m_output.Reset(NewType(SQL_VARCHAR));
            m_output->SetLengthOrIntervalPrecision(200);
        }

        void GetName(quarn_wstring& out_name) override { out_name = quarn_wstring(m_inputs.empty() ? u"X" : u"REPEATN"); }
        const std::vector<Support::SqlTypeMetadata*>& GetInputMetadata() override { return m_inputs; }
        Support::SqlTypeMetadata* GetOutputMetadata() override { return m_output.Get(); }
        bool UpdateMetadata(const std::vector<Support::SqlTypeMetadata*>&, bool) override { return false; }

        // Works out the whole result at once and stores it; RetrieveData then only hands out
        // slices of it. One call here therefore serves any number of pieces.
        void Execute(const std::vector<DSIExtInputParameterValue*>& in_parameters) override
        {
            ++m_executes;
            // Holds the arguments of the latest execution only, so after a query it describes the
            // last row.
            m_seen.clear();
            for (DSIExtInputParameterValue* parameter : in_parameters)
            {
                // Clears what an earlier row may have left, so the flag read below belongs to this
                // row's argument.
                parameter->GetDataRequest().GetSqlData()->SetNull(false);
                parameter->RetrieveValue();
                m_seen.push_back(std::to_string(parameter->GetPosition()) + ":" +
                                 std::to_string(static_cast<int>(parameter->GetSqlType())));
            }
            if (in_parameters.empty())
            {
                m_result = "x";
                return;
            }
            const Support::SqlData* count = in_parameters[0]->GetDataRequest().GetSqlData();
            const Support::SqlData* text = in_parameters[1]->GetDataRequest().GetSqlData();
            // NULL in, NULL out: the function object's own rule.
            m_isNull = count->IsNull() || text->IsNull();
            // The text of an earlier row stays in m_result. That does no harm, because
            // RetrieveData looks at m_isNull before it touches the text.
            if (m_isNull)
            {
                return;
            }
            // Reads the buffer as 64 bits, which holds only because the engine converts the
            // argument to the declared BIGINT input first, even for an INTEGER column.
            const quarn_int64 n = *static_cast<const quarn_int64*>(count->GetBuffer());
            if (n < 0)
            {
                QR_THROW(QRSqlErrorException(QR_ERR_DIVISION_BY_ZERO));
            }
            const std::string piece(static_cast<const char*>(text->GetBuffer()), text->GetLength());
            // With n = 0 the loop adds nothing and the result is an empty text, not NULL.
            m_result.clear();
            for (quarn_int64 i = 0; i < n; ++i)
            {
                m_result += piece;
            }
        }

        // Returns true while bytes remain after this piece. The nine bytes of "abcabcabc" with a
        // limit of 4 come as 4, 4 and 1 from offsets 0, 4 and 8, and only the last call returns
        // false.
        bool RetrieveData(Support::SqlData* out_data, quarn_int64 in_offset, quarn_int64 in_maxSize) override
        {
            if (m_isNull)
            {
                out_data->SetNull(true);
                return false;
            }
            // An offset past the end is held to the end, so the subtraction below cannot wrap
            // around and the piece is empty.
            const size_t offset = std::min(static_cast<size_t>(in_offset), m_result.size());
            // A negative limit means everything from the offset on.
            const size_t length = (in_maxSize < 0) ? m_result.size() - offset
                                                    : std::min(static_cast<size_t>(in_maxSize), m_result.size() - offset);
            // The length is set before the buffer is asked for, so the pointer used for the copy
            // is taken after any change of size.
            out_data->SetLength(static_cast<quarn_uint32>(length));
            if (0 != length)
            {
                std::memcpy(out_data->GetBuffer(), m_result.data() + offset, length);
            }
            out_data->SetNull(false);
            return offset + length < m_result.size();
        }

        std::vector<Quarn::Support::AutoPtr<Support::SqlTypeMetadata>> m_types;
        std::vector<Support::SqlTypeMetadata*> m_inputs;
        Quarn::Support::AutoPtr<Support::SqlTypeMetadata> m_output;
        std::string m_result;
        std::vector<std::string> m_seen;
        int m_executes = 0;
        bool m_isNull = false;
    };

    class FnTableEngine : public QuarnAEBuilderTest::TableEngine
    {
    public:
        using TableEngine::TableEngine;

        // Name and argument count must both match; for anything else the empty pointer says that
        // the engine has no such function.
        SharedPtr<DSIExtCustomScalarFn> OpenScalarFunction(const quarn_wstring& in_name, quarn_uint16 in_count) override
        {
            if ((quarn_wstring(u"REPEATN") == in_name && (2 == in_count)) || (quarn_wstring(u"X") == in_name && (0 == in_count)))
            {
                // Each opening makes a new object and replaces the one kept here, so its counters
                // start at zero for each statement.
                m_function = SharedPtr<RepeatFn>(new RepeatFn(0 == in_count));
                return SharedPtr<DSIExtCustomScalarFn>(m_function.Get());
            }
            return {};
        }

        SharedPtr<RepeatFn> m_function;
    };

    class ETCustomFnTest : public SqlRunFixture
    {
    protected:
        void SetUp() override
        {
            // The engine must be in place before the tables are added. Its exact type matters too,
            // as Function() casts down to it.
            m_engine = Quarn::Support::MakeAutoPtr<FnTableEngine>(&m_statement);
            AddDefaultTables();
        }

        // Usable only after a statement with one of the functions has been built, since m_function
        // is empty until then.
        RepeatFn& Function() { return *static_cast<FnTableEngine&>(Engine()).m_function; }
    };

    TEST_F(ETCustomFnTest, ArgumentsArePackedByPositionInTheirInputsTypesAndEachValueExecutesOnce)
    {
        // A (INTEGER) reaches the BIGINT input converted; B (VARCHAR) the
        // VARCHAR input, whose id reads as CHAR. Rows: A = 1, 2, 3, 4, NULL.
        EXPECT_EQ((std::vector<std::string>{"Gina", "BobBob", "GusGusGus", "NULL", "NULL"}),
                  Run(u"SELECT REPEATN(A, B) FROM T"));
        // The two rows with a NULL argument count as well: the engine calls the function for them
        // and leaves the NULL rule to it.
        EXPECT_EQ(5, Function().m_executes) << "once per row";
        EXPECT_EQ((std::vector<std::string>{"0:" + std::to_string(Support::TDW_SQL_SBIGINT),
                                            "1:" + std::to_string(Support::TDW_SQL_CHAR)}),
                  Function().m_seen);

        // A value read in three pieces executes the function once.
        AutoPtr<ETStatement> tree = Materialize(Build(u"SELECT REPEATN(3, 'abc') FROM U WHERE C = 1"));
        // The tree is driven by hand from here on, so the test can choose the size of the pieces:
        // open, move to a row, then read its column.
        ETRelationalExpr* root = static_cast<ETQuery*>(tree.Get())->GetRelationalExpr();
        root->Open(ETRelationalExpr::Context());
        ETMoveRequest next;
        next.m_direction = DSI::DSI_DIR_NEXT;
        ASSERT_TRUE(root->Move(next));
        // Taken after the move, so the comparison at the end covers only the reading of this one
        // value.
        const int before = Function().m_executes;
        ETDataRequest request(root->GetColumn(0)->GetMetadata(), false);
        std::string value;
        bool more = true;
        for (int piece = 0; more; ++piece)
        {
            // Fails on a fourth round, which also ends the loop if the node never stops reporting
            // more data.
            ASSERT_GT(3, piece);
            // The next offset is the number of bytes collected so far: 0, 4, then 8.
            request.SetOffset(static_cast<quarn_int64>(value.size()));
            request.SetMaxSize(4);
            more = root->RetrieveData(0, request);
            value.append(static_cast<const char*>(request.GetSqlData()->GetBuffer()), request.GetSqlData()->GetLength());
        }
        EXPECT_EQ("abcabcabc", value);
        EXPECT_EQ(before + 1, Function().m_executes);
        root->Close();
    }

    TEST_F(ETCustomFnTest, TheFunctionsErrorsPassThroughUnchanged)
    {
        try
        {
            // For A = 1 the first argument is -1, and a negative count makes Execute throw.
            Run(u"SELECT REPEATN(0 - A, B) FROM T");
            ADD_FAILURE() << "no error";
        }
        catch (const QRSqlErrorException& e)
        {
            // Caught as the very type the function threw and with its key intact, so nothing on
            // the way up wrapped or replaced it.
            EXPECT_EQ(u"DivisionByZero", e.GetLocalizableDiagnostic().GetMessageKey());
        }
        // A function object that only describes its types evaluates nothing.
        class Describing : public DSIExtCustomScalarFn
        {
        public:
            // The class overrides neither Execute nor RetrieveData, so the behaviour of the base
            // class is what the node meets.
            void GetName(quarn_wstring& out_name) override { out_name = quarn_wstring(u"D"); }
            const std::vector<Support::SqlTypeMetadata*>& GetInputMetadata() override { return m_inputs; }
            Support::SqlTypeMetadata* GetOutputMetadata() override { return m_output.Get(); }
            bool UpdateMetadata(const std::vector<Support::SqlTypeMetadata*>&, bool) override { return false; }
            std::vector<Support::SqlTypeMetadata*> m_inputs;
            Quarn::Support::AutoPtr<Support::SqlTypeMetadata> m_output{NewType(SQL_INTEGER)};
        };
        SharedPtr<DSIExtCustomScalarFn> describing(new Describing());
        ETCustomFn node(describing, AutoPtr<ETValueList>());
        ETDataRequest request(describing->GetOutputMetadata(), false);
        // Offset 0 starts a value and offset 4 asks for a later piece of one; both must end in the
        // same error.
        for (quarn_int64 offset : {0, 4})
        {
            request.SetOffset(offset);
            try
            {
                node.RetrieveData(request);
                ADD_FAILURE() << "no error at offset " << offset;
            }
            catch (const Support::ErrorException& e)
            {
                EXPECT_EQ(u"FuncNotSupported", e.GetMessageKeyOrText());
            }
        }
    }

    TEST_F(ETCustomFnTest, ANodeIsConstantWhenEveryArgumentIs)
    {
        // Without arguments: constant, and still executed at every value.
        SharedPtr<RepeatFn> nullary(new RepeatFn(true));
        ETCustomFn none(SharedPtr<DSIExtCustomScalarFn>(nullary.Get()), AutoPtr<ETValueList>());
        // With no argument there is none that could vary, so the node counts as constant.
        EXPECT_TRUE(none.IsConstant());
        EXPECT_EQ(0u, none.GetChildCount());
        EXPECT_EQ(u"ETCustomFn: X", none.GetLogString());
        none.Open();
        ETDataRequest request(nullary->GetOutputMetadata(), false);
        request.SetMaxSize(-1);
        none.RetrieveData(request);
        // Neither call moves the offset, so each one starts the value anew and the function
        // executes twice. Being constant does not make the node keep its result.
        none.RetrieveData(request);
        EXPECT_EQ(2, nullary->m_executes);
        none.Close();

        SharedPtr<RepeatFn> binary(new RepeatFn(false));
        QuarnETreeTest::ValueFeed* first = nullptr;
        QuarnETreeTest::ValueFeed* second = nullptr;
        AutoPtr<ETValueList> arguments(new ETValueList());
        // The order of appending is the position of the argument: the count first, then the text.
        arguments->AppendNode(QuarnETreeTest::ValueFeed::Of(quarn_int64(2), &first));
        arguments->AppendNode(QuarnETreeTest::ValueFeed::Text("ab", &second));
        first->m_constant = true;
        second->m_constant = true;
        // The list moves into the node, which keeps the feeds alive, so the raw pointers first and
        // second remain usable below.
        ETCustomFn node(SharedPtr<DSIExtCustomScalarFn>(binary.Get()), std::move(arguments));
        EXPECT_TRUE(node.IsConstant());
        // Changed after the node was built: the answer must come from the arguments at the time of
        // the call, and a single varying one is enough to turn it to false.
        second->m_constant = false;
        EXPECT_FALSE(node.IsConstant());
        EXPECT_EQ(2u, node.GetChildCount());
    }
}
}
