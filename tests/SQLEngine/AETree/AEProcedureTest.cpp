// Procedure calls: the declared parameters, argument counts with and without
// the return-value marker, output positions, DEFAULT, result sets, copies.
#include "AETreeTestSupport.h"

#include <sqlext.h>

#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Relational/AEProcedure.h"
#include "AEProcedureTestFakes.h"

namespace QuarnAETreeTest
{
namespace
{
    // Builds procedure-call nodes over fake declarations and checks what the constructor accepts,
    // which error it raises and what the finished node keeps. Each test pairs a procedure, from
    // Returning(), Plain() or its own declaration list, with arguments made mostly by Marker();
    // the last constructor flag says whether the first argument stands for the return value. A
    // construction that must fail runs inside a lambda, from which SqlErrorKeyOf reads the error
    // key and ParametersOf the message parameters. Markers point at the fixture's context, which
    // outlives the locals of a test body.
    class AEProcedureTest : public ::testing::Test
    {
    protected:
        // DEFAULT is written as a marker too: those calls pass AE_DEFAULT_VALUE_MARKER_INDEX
        // together with in_useDefault set.
        SharedPtr<AEValueExpr> Marker(quarn_uint16 in_index, bool in_useDefault = false)
        {
            return SharedPtr<AEValueExpr>(new AEParameter(in_index, in_useDefault, &m_context));
        }

        /// A procedure returning a value, with two inputs.
        SharedPtr<TestProcedure> Returning()
        {
            // The return value takes number 0, so the inputs are numbered 1 and 2. Only the first
            // input is named, which lets a test see from the name which declaration an argument
            // was matched with.
            return SharedPtr<TestProcedure>(new TestProcedure(
                {TestParameterDeclaration(5, 0), TestParameterDeclaration(1, 1, false, u"first"),
                 TestParameterDeclaration(1, 2)},
                true));
        }

        /// A procedure with two inputs and no return value.
        SharedPtr<TestProcedure> Plain()
        {
            // With no return value the inputs start at number 0, so "first" is declaration 0 here
            // but declaration 1 in Returning().
            return SharedPtr<TestProcedure>(
                new TestProcedure({TestParameterDeclaration(1, 0, false, u"first"), TestParameterDeclaration(1, 1)}, false));
        }

        TypeFactoryGuard m_factory;
        FakeContext m_context;
    };

    TEST_F(AEProcedureTest, ArgumentCountsFollowTheReturnValueMarker)
    {
        // Marker given and a return value declared: three arguments.
        AEProcedure withMarker(Returning(), Arguments({Marker(1), Marker(2), Marker(3)}), true);
        // All three declarations are expected, the return value included, so entry 1 is the input
        // "first". Its type and length 12 come from the fake declaration.
        EXPECT_EQ(3u, withMarker.GetExpectedArgMetadata().size());
        EXPECT_EQ(SQL_VARCHAR, withMarker.GetExpectedArgMetadata()[1]->GetSqlType());
        EXPECT_EQ(12u, withMarker.GetExpectedArgMetadata()[1]->GetLengthOrIntervalPrecision());

        // No marker: the return value is skipped.
        AEProcedure withoutMarker(Returning(), Arguments({Marker(1), Marker(2)}), false);
        // Getting this far is the main check: two arguments fit only if the return value is left
        // out of the three declarations.
        EXPECT_TRUE(withoutMarker.HasArguments());

        // A marker against a procedure that returns nothing leaves one argument.
        std::vector<quarn_wstring> parameters = ParametersOf<QRSqlErrorException>(
            [&] { AEProcedure(Plain(), Arguments({Marker(1), Marker(2)}), true); });
        // The parameters are the procedure's name, the number of declared parameters and the
        // number of arguments left. Two inputs are declared, and of the two markers given one is
        // spent on the return value, hence "2" and "1".
        ASSERT_EQ(3u, parameters.size());
        EXPECT_EQ("proc", Narrow(parameters[0]));
        EXPECT_EQ("2", Narrow(parameters[1]));
        EXPECT_EQ("1", Narrow(parameters[2]));
        // A null list counts as no arguments, so it fails as a wrong count against two inputs and
        // not as a null argument.
        EXPECT_EQ("InvalidNumberProcedureParameters",
                  Narrow(SqlErrorKeyOf([&] { AEProcedure(Plain(), SharedPtr<AEValueList>(), false); })));
    }

    TEST_F(AEProcedureTest, OutputPositionsAndDefaultsAreChecked)
    {
        // The return-value position must be a dynamic parameter.
        EXPECT_EQ(std::vector<quarn_wstring>{quarn_wstring(u"0")}, ParametersOf<QRSqlErrorException>([&] {
                      // The typed value sits where the return value would be written. The reported
                      // position counts from 0.
                      AEProcedure(Returning(), Arguments({Typed(SQL_INTEGER), Marker(1), Marker(2)}), true);
                  }));
        // An output declaration given a literal, at its given position.
        SharedPtr<TestProcedure> output(new TestProcedure(
            {TestParameterDeclaration(1, 0), TestParameterDeclaration(4, 1)}, false));
        // The marker satisfies the input at 0, so the error can only come from the second
        // argument.
        EXPECT_EQ("InvalidOutputParameter", Narrow(SqlErrorKeyOf([&] {
                      AEProcedure(output, Arguments({Marker(1), Typed(SQL_INTEGER)}), false);
                  })));
        // The same construction runs again because each helper reads one side of the exception.
        // Position "1" is the second argument, counted from 0.
        EXPECT_EQ(std::vector<quarn_wstring>{quarn_wstring(u"1")}, ParametersOf<QRSqlErrorException>([&] {
                      AEProcedure(output, Arguments({Marker(1), Typed(SQL_INTEGER)}), false);
                  }));
        // DEFAULT where the declaration has none: the position counted from 1.
        EXPECT_EQ(std::vector<quarn_wstring>{quarn_wstring(u"2")}, ParametersOf<QRSqlErrorException>([&] {
                      // DEFAULT is the second argument and is reported as "2", whereas the output
                      // errors above would call the same place "1".
                      AEProcedure(Plain(), Arguments({Marker(1), Marker(AE_DEFAULT_VALUE_MARKER_INDEX, true)}), false);
                  }));
        SharedPtr<TestProcedure> defaulted(
            new TestProcedure({TestParameterDeclaration(1, 0), TestParameterDeclaration(1, 1, true)}, false));
        // The same arguments as in the refused call pass once declaration 1 has a default. The
        // child count is 1 because the argument list is the child, however many arguments it
        // holds.
        AEProcedure accepted(defaulted, Arguments({Marker(1), Marker(AE_DEFAULT_VALUE_MARKER_INDEX, true)}), false);
        EXPECT_EQ(1u, accepted.GetChildCount());
    }

    TEST_F(AEProcedureTest, DeclarationsAreCheckedOnce)
    {
        struct Case
        {
            std::vector<TestParameterDeclaration> m_declarations;
            const char* m_key;
            // Null means that the error carries no parameters.
            const char* m_parameter;
        };
        // Every case opens with a valid input at 0, so a later declaration is to blame: number 1
        // used twice, number 3 among two declarations, a default on an output, and a return value
        // at 1 instead of 0.
        const std::vector<Case> cases = {
            {{TestParameterDeclaration(1, 0), TestParameterDeclaration(1, 1), TestParameterDeclaration(1, 1)},
             "DuplicateParameterIndex", "1"},
            {{TestParameterDeclaration(1, 0), TestParameterDeclaration(1, 3)}, "InvalidParameterIndex", "3"},
            {{TestParameterDeclaration(1, 0), TestParameterDeclaration(4, 1, true)}, "InvalidDefaultParam", "1"},
            {{TestParameterDeclaration(1, 0), TestParameterDeclaration(5, 1)}, "InvalidReturnValueIndex", nullptr},
        };
        for (const Case& c : cases)
        {
            SharedPtr<TestProcedure> procedure(new TestProcedure(c.m_declarations, false));
            // Three markers are passed even where two parameters are declared. The declaration's
            // key is still expected, so the declarations have to be checked before the arguments
            // are counted.
            auto build = [&] { AEProcedure(procedure, Arguments({Marker(1), Marker(2), Marker(3)}), false); };
            EXPECT_EQ(c.m_key, Narrow(SqlErrorKeyOf(build)));
            // This second run builds from the same procedure object, so the error must be raised
            // again and not only at the first construction.
            std::vector<quarn_wstring> parameters = ParametersOf<QRSqlErrorException>(build);
            if (nullptr == c.m_parameter)
            {
                EXPECT_TRUE(parameters.empty());
            }
            else
            {
                EXPECT_EQ(std::vector<quarn_wstring>{quarn_wstring(c.m_parameter)}, parameters);
            }
        }

        // Exactly one result set.
        SharedPtr<TestProcedure> twoResults = Plain();
        // The declarations and the two markers fit each other, which leaves the result count as
        // the only reason to refuse.
        twoResults->m_results.m_count = 2;
        EXPECT_EQ("InvalidNumberStoredProcedureResults", Narrow(SqlErrorKeyOf([&] {
                      AEProcedure(twoResults, Arguments({Marker(1), Marker(2)}), false);
                  })));
    }

    TEST_F(AEProcedureTest, ChildrenCopiesAndResultColumns)
    {
        SharedPtr<TestProcedure> none(new TestProcedure({}, false));
        // A null list and the empty list further down both mean no arguments, but only the empty
        // one is a child: the child counts are 0 and 1.
        AEProcedure bare(none, SharedPtr<AEValueList>(), false);
        EXPECT_EQ(0u, bare.GetChildCount());
        EXPECT_FALSE(bare.HasArguments());
        // Without a list, asking for child 0 is an invalid operation. Once a list exists, an index
        // past it is an invalid argument, as with GetChild(1) below.
        EXPECT_THROW(bare.GetChild(0), QRInvalidOperationException);
        EXPECT_THROW(bare.GetArguments(), QRInvalidOperationException);
        EXPECT_EQ("AEProcedure: ", Narrow(bare.GetLogString()));
        // No current result: the columns cannot be described.
        EXPECT_THROW(bare.GetColumnCount(), AEInvalidAetException);

        AEProcedure empty(none, Arguments({}), false);
        EXPECT_EQ(1u, empty.GetChildCount());
        EXPECT_FALSE(empty.HasArguments());
        // An empty list may be replaced, a filled one not.
        SharedPtr<TestProcedure> plain = Plain();
        AEProcedure call(plain, Arguments({Marker(1), Marker(2)}), false);
        EXPECT_THROW(call.SetArguments(Arguments({Marker(3)})), QRInvalidOperationException);
        // Null is reported as a bad argument although this call is already filled, so the null
        // check comes before the check for existing arguments.
        EXPECT_THROW(call.SetArguments(SharedPtr<AEValueList>()), QRInvalidArgumentException);
        EXPECT_THROW(call.GetChild(1), QRInvalidArgumentException);

        // The copy shares the procedure object but owns a separate argument list whose parent is
        // the copy. Its origin leads back to the source node.
        Support::AutoPtr<AEProcedure> copy(call.Clone());
        EXPECT_EQ(plain.Get(), copy->GetProcedure().Get());
        EXPECT_EQ(&call, copy->GetOrigin());
        EXPECT_NE(call.GetArguments(), copy->GetArguments());
        EXPECT_EQ(copy.Get(), copy->GetArguments()->GetParent());
        EXPECT_EQ(2u, copy->GetExpectedArgMetadata().size());
    }

    TEST_F(AEProcedureTest, MarkersTakeTheDeclaredTypes)
    {
        // A marker for the return value of a procedure that returns nothing.
        SharedPtr<TestProcedure> plain(new TestProcedure({TestParameterDeclaration(1, 0, true, u"first")}, false));
        // One declaration plus the return-value marker makes two arguments. Argument 0 has no
        // declaration behind it and is expected to be an INTEGER output; argument 1 is matched
        // with declaration 0.
        AEProcedure call(plain, Arguments({Marker(1), Marker(2)}), true);
        AEParameter* returned = call.GetArguments()->GetChild(0)->GetAsValueExpr()->GetAsParameter();
        EXPECT_EQ(SQL_INTEGER, returned->GetMetadata()->GetSqlType());
        EXPECT_EQ(DSI_PARAM_OUTPUT, returned->GetParamType());
        AEParameter* argument = call.GetArguments()->GetChild(1)->GetAsValueExpr()->GetAsParameter();
        EXPECT_EQ(SQL_VARCHAR, argument->GetMetadata()->GetSqlType());
        EXPECT_EQ(12u, argument->GetMetadata()->GetLengthOrIntervalPrecision());
        EXPECT_EQ(DSI_PARAM_INPUT, argument->GetParamType());
        // The default comes from the declaration, since Marker(2) was made without the DEFAULT
        // flag.
        EXPECT_TRUE(argument->HasDefault());
        quarn_wstring name;
        argument->GetName(name);
        EXPECT_EQ("first", Narrow(name));
        EXPECT_FALSE(argument->IsUnnamed());

        // With a return value and no marker, argument 0 is declaration 1.
        AEProcedure shifted(Returning(), Arguments({Marker(1), Marker(2)}), false);
        AEParameter* first = shifted.GetArguments()->GetChild(0)->GetAsValueExpr()->GetAsParameter();
        first->GetMetadata();
        first->GetName(name);
        EXPECT_EQ("first", Narrow(name));
    }
}
}
