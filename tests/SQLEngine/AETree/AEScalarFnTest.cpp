// Scalar-function nodes: built-in calls with the factory's types, CAST with
// its format, and the data engine's custom functions with borrowed types.
#include "AETreeTestSupport.h"

#include <sqlext.h>

#include "SQLEngine/AETree/Value/AECastFn.h"
#include "SQLEngine/AETree/Value/AECustomScalarFn.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/Value/AEScalarFnMetadataFactory.h"
#include "Support/AutoPtr.h"

namespace QuarnAETreeTest
{
namespace
{
    /// A call as the builder makes it: the factory's three results.
    Support::AutoPtr<AEScalarFn> Call(FakeContext& io_context, const char16_t* in_name, QRScalarFnId in_id,
                                      SharedPtr<AEValueList> in_arguments)
    {
        // The factory fills these three, so they start empty. It reads the argument list through a
        // raw pointer before the list is attached to a node, which means the types are settled
        // first and the node takes them as given.
        Support::AutoPtr<Support::SqlTypeMetadata> type;
        Support::AutoPtr<DSI::DSIColumnMetadata> column;
        AESqlTypeMetadataList args;
        AEScalarFnMetadataFactory::MakeNewMetadata(&io_context, quarn_wstring(in_name), in_id, in_arguments.Get(), type,
                                                   column, args);
        // Result type and column are moved, so the new node is their sole owner and the two locals
        // are spent. The argument list is shared: a test that keeps its own pointer to it can
        // still change an argument afterwards.
        return Support::AutoPtr<AEScalarFn>(new AEScalarFn(quarn_wstring(in_name), in_id, std::move(type),
                                                           std::move(column), in_arguments, args));
    }

    /// A data engine's function whose result type the test replaces.
    class TestCustomFn : public DSIExtCustomScalarFn
    {
    public:
        // Gives every input and the result the type SQL_INTEGER. The input count matters to the
        // equality test, where two functions of the same name differ in nothing else.
        TestCustomFn(const char16_t* in_name, size_t in_inputs) : m_name(in_name)
        {
            for (size_t i = 0; i < in_inputs; ++i)
            {
                m_inputs.emplace_back(NewType(SQL_INTEGER));
            }
            // The view holds plain pointers to objects owned by m_inputs, so it is built once the
            // loop is done. Changing m_inputs later would leave the view stale.
            m_inputView = ViewMetadataList(m_inputs);
            m_output.Reset(NewType(SQL_INTEGER));
        }

        void GetName(quarn_wstring& out_name) override { out_name = m_name; }
        const std::vector<Support::SqlTypeMetadata*>& GetInputMetadata() override { return m_inputView; }
        Support::SqlTypeMetadata* GetOutputMetadata() override { return m_output.Get(); }
        // Makes the first argument's type the result type. The return value tells the caller
        // whether the output object was replaced: true after a change, false for an empty list or
        // a type that already matches.
        bool UpdateMetadata(const std::vector<Support::SqlTypeMetadata*>& in_argumentMetadata, bool in_isFirst) override
        {
            m_lastArgumentCount = in_argumentMetadata.size();
            m_lastFirstFlag = in_isFirst;
            // The test for an empty list has to come first, because the second half reads element
            // 0.
            if (in_argumentMetadata.empty() || (in_argumentMetadata[0]->GetSqlType() == m_output->GetSqlType()))
            {
                return false;
            }
            // Replaces the object: a node that still pointed at the old one
            // would read freed memory.
            m_output.Reset(in_argumentMetadata[0]->Clone());
            return true;
        }

        quarn_wstring m_name;
        AESqlTypeMetadataList m_inputs;
        std::vector<Support::SqlTypeMetadata*> m_inputView;
        Support::AutoPtr<Support::SqlTypeMetadata> m_output;
        // Both start values differ from what the test expects after an update (1 argument, flag
        // false), so an update that failed to reach this object would show.
        size_t m_lastArgumentCount = 99;
        bool m_lastFirstFlag = true;
    };

    class AEScalarFnTest : public ::testing::Test
    {
    protected:
        // Declared first, so it is constructed before the context and destroyed after it. Like any
        // fixture member it also outlives the nodes that are local to a test body.
        TypeFactoryGuard m_factory;
        FakeContext m_context;
    };

    TEST_F(AEScalarFnTest, ChildrenAndFlagsFollowTheArgumentList)
    {
        Support::AutoPtr<AEScalarFn> pi = Call(m_context, u"PI", QR_FN_PI, SharedPtr<AEValueList>());
        EXPECT_EQ(0u, pi->GetChildCount());
        EXPECT_FALSE(pi->HasArguments());
        EXPECT_FALSE(pi->HasMoreThanTwoArgs());
        EXPECT_FALSE(pi->ContainsParameter());
        // Without an argument list there is no child to ask for, and the call is an invalid
        // operation. With a list attached, an index past the end is an invalid argument instead,
        // as the ATAN2 part shows.
        EXPECT_THROW(pi->GetChild(0), QRInvalidOperationException);
        std::vector<AENode*> pointers;
        pi->CollectChildPointers(pointers);
        // The child count is 0, yet collecting the children yields one entry, a null for the
        // absent list. Code that walks collected pointers has to expect nulls.
        ASSERT_EQ(1u, pointers.size());
        EXPECT_EQ(nullptr, pointers[0]);
        EXPECT_EQ(SQL_DOUBLE, pi->GetMetadata()->GetSqlType());
        EXPECT_TRUE(pi->IsUnnamed());
        EXPECT_EQ("AEScalarFn: PI", Narrow(pi->GetLogString()));

        SharedPtr<AEValueList> two = Arguments({Typed(SQL_DOUBLE), Typed(SQL_DOUBLE)});
        Support::AutoPtr<AEScalarFn> atan2 = Call(m_context, u"ATAN2", QR_FN_ATAN2, two);
        EXPECT_FALSE(atan2->HasMoreThanTwoArgs());
        // The argument list is the node's single child, however many arguments it holds: ATAN2 has
        // two arguments and two argument types, but a child count of 1.
        EXPECT_EQ(1u, atan2->GetChildCount());
        EXPECT_EQ(two.Get(), atan2->GetChild(0));
        // Building the call made it the parent of the list that was passed in, without copying the
        // list.
        EXPECT_EQ(atan2.Get(), two->GetParent());
        EXPECT_THROW(atan2->GetChild(1), QRInvalidArgumentException);
        EXPECT_EQ(2u, atan2->GetArgsMetadata().size());

        // Three arguments, one of them holding a dynamic parameter.
        TestValue* flagged = nullptr;
        SharedPtr<AEValueExpr> withParameter = Typed(SQL_INTEGER, &flagged);
        // Set on the value before the call is built. The call has to report it from two levels
        // down, through its list to the second of three arguments.
        flagged->SetContainsParameter(true);
        Support::AutoPtr<AEScalarFn> three = Call(m_context, u"LOCATE", QR_FN_LOCATE3,
                                                  Arguments({Typed(SQL_INTEGER), withParameter, Typed(SQL_INTEGER)}));
        EXPECT_TRUE(three->HasMoreThanTwoArgs());
        EXPECT_TRUE(three->ContainsParameter());

        // The list is attached once; the first stays.
        EXPECT_THROW(three->SetArguments(Arguments({Typed(SQL_INTEGER)})), QRInvalidOperationException);
        // A null list is refused as a bad argument even though this node has no list yet. That is
        // a different error from the one for attaching a second list.
        EXPECT_THROW(pi->SetArguments(SharedPtr<AEValueList>()), QRInvalidArgumentException);
        EXPECT_EQ(3u, three->GetArguments()->GetChildCount());
    }

    TEST_F(AEScalarFnTest, EqualityByIdAndByNameForUnknownFunctions)
    {
        // (name, id, name, id, equal)
        struct Case
        {
            const char16_t* m_leftName;
            QRScalarFnId m_leftId;
            const char16_t* m_rightName;
            QRScalarFnId m_rightId;
            bool m_equal;
        };
        // The last two rows share one id, QR_FN_NOT_BUILT_IN, so the id cannot tell the functions
        // apart and the name has to. The pair myfn and MYFN shows that this name comparison
        // ignores case.
        const Case cases[] = {
            {u"abs", QR_FN_ABS, u"ABS", QR_FN_ABS, true},
            {u"ABS", QR_FN_ABS, u"SIGN", QR_FN_SIGN, false},
            {u"myfn", QR_FN_NOT_BUILT_IN, u"MYFN", QR_FN_NOT_BUILT_IN, true},
            {u"myfn", QR_FN_NOT_BUILT_IN, u"otherfn", QR_FN_NOT_BUILT_IN, false},
        };
        for (const Case& c : cases)
        {
            // The nodes are built directly, without the factory, which would refuse an unknown
            // name. Result type and arguments are the same on both sides, leaving name and id as
            // the only difference.
            AESqlTypeMetadataList none;
            AEScalarFn left(quarn_wstring(c.m_leftName), c.m_leftId, Support::AutoPtr<Support::SqlTypeMetadata>(NewType(SQL_DOUBLE)),
                            Support::AutoPtr<DSI::DSIColumnMetadata>(), SharedPtr<AEValueList>(), none);
            AEScalarFn right(quarn_wstring(c.m_rightName), c.m_rightId,
                             Support::AutoPtr<Support::SqlTypeMetadata>(NewType(SQL_DOUBLE)),
                             Support::AutoPtr<DSI::DSIColumnMetadata>(), SharedPtr<AEValueList>(), none);
            EXPECT_EQ(c.m_equal, left.IsEqual(&right)) << Narrow(quarn_wstring(c.m_leftName));
        }

        // A CAST is never a plain call, whatever the ids.
        AESqlTypeMetadataList none;
        AEScalarFn plain(quarn_wstring(u"CAST"), QR_FN_CAST, Support::AutoPtr<Support::SqlTypeMetadata>(NewType(SQL_INTEGER)),
                         Support::AutoPtr<DSI::DSIColumnMetadata>(), SharedPtr<AEValueList>(), none);
        AECastFn cast(quarn_wstring(u"CAST"), QR_FN_CAST, Support::AutoPtr<Support::SqlTypeMetadata>(NewType(SQL_INTEGER)),
                      Support::AutoPtr<DSI::DSIColumnMetadata>(), SharedPtr<AEValueList>(), none, quarn_wstring(u"YYYY"));
        AECastFn otherFormat(quarn_wstring(u"CAST"), QR_FN_CAST,
                             Support::AutoPtr<Support::SqlTypeMetadata>(NewType(SQL_INTEGER)),
                             Support::AutoPtr<DSI::DSIColumnMetadata>(), SharedPtr<AEValueList>(), none, quarn_wstring(u"MM"));
        // Name, id and type agree, so the node's class is what sets them apart. Both directions
        // are asked because each side runs its own IsEqual, and the answers must match.
        EXPECT_FALSE(plain.IsEqual(&cast));
        EXPECT_FALSE(cast.IsEqual(&plain));
        EXPECT_FALSE(cast.IsEqual(&otherFormat));
        // The clone has to carry the format along. A copy that lost it would be unequal to its
        // source, just as the cast with format MM is.
        Support::AutoPtr<AECastFn> castCopy(cast.Clone());
        EXPECT_TRUE(cast.IsEqual(castCopy.Get()));
        EXPECT_EQ(castCopy.Get(), castCopy->GetAsCastFn());
        // Asking a plain call for its cast view throws instead of returning null, even when the
        // call carries the id QR_FN_CAST.
        EXPECT_THROW(plain.GetAsCastFn(), QRInvalidOperationException);
        EXPECT_EQ("AECastFn: FORMAT: \"YYYY\"", Narrow(cast.GetLogString()));
    }

    TEST_F(AEScalarFnTest, UpdateMetadataTakesOverEveryChangedFieldAndKeepsTheAlias)
    {
        // A raw handle to the value inside the list. The test changes the argument's type through
        // it while the call keeps holding the same list.
        TestValue* argument = nullptr;
        SharedPtr<AEValueList> arguments = Arguments({Typed(SQL_INTEGER, &argument)});
        Support::AutoPtr<AEScalarFn> abs = Call(m_context, u"ABS", QR_FN_ABS, arguments);
        // The alias is set before the first update, so that each later replacement of the metadata
        // has a chance to lose it.
        abs->SetName(quarn_wstring(u"magnitude"));
        EXPECT_EQ(SQL_INTEGER, abs->GetMetadata()->GetSqlType());

        // An argument of another type: result and argument type follow.
        argument->SetType(NewType(SQL_BIGINT));
        abs->UpdateMetadata(&m_context);
        EXPECT_EQ(SQL_BIGINT, abs->GetMetadata()->GetSqlType());
        ASSERT_EQ(1u, abs->GetArgsMetadata().size());
        EXPECT_EQ(SQL_BIGINT, abs->GetArgsMetadata()[0]->GetSqlType());

        // Only precision and scale change: still taken over.
        Support::SqlTypeMetadata* decimal = NewType(SQL_DECIMAL);
        decimal->SetPrecision(10);
        decimal->SetScale(2);
        argument->SetType(decimal);
        abs->UpdateMetadata(&m_context);
        // Remembers the object for precision 10 and scale 2. It is used later for an address
        // comparison and must not be read again, since the next update replaces it.
        Support::SqlTypeMetadata* narrow = abs->GetMetadata();
        decimal = NewType(SQL_DECIMAL);
        decimal->SetPrecision(12);
        decimal->SetScale(4);
        argument->SetType(decimal);
        abs->UpdateMetadata(&m_context);
        // Both types are SQL_DECIMAL, so comparing type ids alone would miss the step from (10, 2)
        // to (12, 4). A new object shows that precision and scale are compared too.
        EXPECT_NE(narrow, abs->GetMetadata());
        EXPECT_EQ(12, abs->GetMetadata()->GetPrecision());
        EXPECT_EQ(4, abs->GetMetadata()->GetScale());
        EXPECT_EQ(4, abs->GetArgsMetadata()[0]->GetScale());

        // Unchanged types leave the objects in place.
        Support::SqlTypeMetadata* kept = abs->GetMetadata();
        // Nothing changed since the last update, so the same address is expected: pointers that
        // callers hold to the metadata survive an update without effect.
        abs->UpdateMetadata(&m_context);
        EXPECT_EQ(kept, abs->GetMetadata());

        // The alias survived every replacement.
        quarn_wstring name;
        abs->GetName(name);
        EXPECT_EQ("magnitude", Narrow(name));
        abs->GetLabel(name);
        EXPECT_EQ("magnitude", Narrow(name));
        EXPECT_FALSE(abs->IsUnnamed());
    }

    TEST_F(AEScalarFnTest, FailedUpdateLeavesTheMetadata)
    {
        AESqlTypeMetadataList none;
        // The constructor accepts a name that no built-in function has. The error arises when the
        // metadata is updated.
        AEScalarFn unknown(quarn_wstring(u"nosuchfn"), QR_FN_NOT_BUILT_IN,
                           Support::AutoPtr<Support::SqlTypeMetadata>(NewType(SQL_VARCHAR)),
                           Support::AutoPtr<DSI::DSIColumnMetadata>(), SharedPtr<AEValueList>(), none);
        Support::SqlTypeMetadata* before = unknown.GetMetadata();
        EXPECT_EQ("InvalidScalarFnName", Narrow(SqlErrorKeyOf([&] { unknown.UpdateMetadata(&m_context); })));
        // The old object is still in place, so the lookup has to fail before any member is
        // replaced.
        EXPECT_EQ(before, unknown.GetMetadata());
        // The result type is the one required piece. The null column and null argument list passed
        // here are accepted by the constructor calls above.
        EXPECT_THROW(AEScalarFn(quarn_wstring(u"PI"), QR_FN_PI, Support::AutoPtr<Support::SqlTypeMetadata>(),
                                Support::AutoPtr<DSI::DSIColumnMetadata>(), SharedPtr<AEValueList>(), none),
                     QRInvalidArgumentException);
    }

    TEST_F(AEScalarFnTest, ClonesCopyArgumentsAndTheirTypes)
    {
        SharedPtr<AEValueList> arguments = Arguments({Typed(SQL_INTEGER), Typed(SQL_INTEGER)});
        Support::AutoPtr<AEScalarFn> round = Call(m_context, u"ROUND", QR_FN_ROUND, arguments);
        Support::AutoPtr<AEScalarFn> copy(round->Clone());
        EXPECT_EQ(nullptr, copy->GetParent());
        // A list has one parent, so the clone needs a list of its own. Sharing it would leave one
        // of the two calls with a list that points to the other.
        ASSERT_NE(arguments.Get(), copy->GetArguments());
        EXPECT_EQ(copy.Get(), copy->GetArguments()->GetParent());
        EXPECT_EQ(2u, copy->GetArguments()->GetChildCount());
        ASSERT_EQ(2u, copy->GetArgsMetadata().size());
        // The argument types are copied as objects, not shared, so replacing them in one call
        // leaves the other's untouched.
        EXPECT_NE(round->GetArgsMetadata()[1].Get(), copy->GetArgsMetadata()[1].Get());
        EXPECT_EQ(SQL_INTEGER, copy->GetArgsMetadata()[1]->GetSqlType());
        EXPECT_TRUE(round->IsEquivalent(copy.Get()));
    }

    TEST_F(AEScalarFnTest, CustomFunctionsBorrowTheFunctionObjectsType)
    {
        SharedPtr<TestCustomFn> fn(new TestCustomFn(u"MyFn", 1));
        TestValue* argument = nullptr;
        AECustomScalarFn call(fn, Arguments({Typed(SQL_INTEGER, &argument)}));
        EXPECT_EQ("AECustomScalarFn: MyFn", Narrow(call.GetLogString()));
        // The addresses are equal: the node points to the type inside the function object and
        // makes no copy. That type therefore has to be fetched again whenever the function
        // replaces it.
        EXPECT_EQ(fn->GetOutputMetadata(), call.GetMetadata());
        EXPECT_EQ(0, call.GetCollatingCoercibility());
        EXPECT_EQ(1u, call.GetInputMetadata().size());
        {
            // The inner block ends the copy's life while the function object and the first call go
            // on. A node that deleted its borrowed type would do the damage here.
            Support::AutoPtr<AECustomScalarFn> copy(call.Clone());
            EXPECT_EQ(fn->GetOutputMetadata(), copy->GetMetadata());
            EXPECT_TRUE(call.IsEqual(copy.Get()));
        }
        // Destroying the copy left the function object's type intact.
        EXPECT_EQ(SQL_INTEGER, fn->GetOutputMetadata()->GetSqlType());

        // The function object decides; the node re-borrows the new object.
        call.UpdateMetadata(&m_context);
        // Argument and output are both SQL_INTEGER at this point, so the function reported no
        // change. The recorded count shows that it was asked all the same.
        EXPECT_EQ(1u, fn->m_lastArgumentCount);
        EXPECT_FALSE(fn->m_lastFirstFlag);
        // SQL_DOUBLE differs from the current output, so this time the function frees its old type
        // object and creates another. The node has to pick up the new address.
        argument->SetType(NewType(SQL_DOUBLE));
        call.UpdateMetadata(&m_context);
        EXPECT_EQ(fn->GetOutputMetadata(), call.GetMetadata());
        EXPECT_EQ(SQL_DOUBLE, call.GetMetadata()->GetSqlType());

        // Different argument lists are equal; different input counts are not.
        AECustomScalarFn bare(fn, SharedPtr<AEValueList>());
        EXPECT_TRUE(call.IsEqual(&bare));
        EXPECT_EQ(0u, bare.GetChildCount());
        SharedPtr<TestCustomFn> wider(new TestCustomFn(u"MyFn", 2));
        AECustomScalarFn other(wider, SharedPtr<AEValueList>());
        EXPECT_FALSE(call.IsEqual(&other));
        // Differs from the first function in letter case alone and counts as another function.
        // Names of unknown plain calls, in contrast, compare without regard to case.
        SharedPtr<TestCustomFn> renamed(new TestCustomFn(u"MYFN", 1));
        AECustomScalarFn otherCase(renamed, SharedPtr<AEValueList>());
        EXPECT_FALSE(call.IsEqual(&otherCase));
        // The function object is required because the node takes its name and types from it. An
        // empty argument list is allowed, as the calls above show.
        EXPECT_THROW(AECustomScalarFn(SharedPtr<DSIExtCustomScalarFn>(), SharedPtr<AEValueList>()),
                     QRInvalidArgumentException);
    }
}
}
