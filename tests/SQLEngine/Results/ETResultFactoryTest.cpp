// A result factory runs one execution at a time.
#include "../ETree/ETreeTestSupport.h"

#include "SQLEngine/Results/ETResultFactory.h"

namespace QuarnETreeTest
{
namespace
{
    // Apart from building executions, the overrides are empty or return empty pointers, so what
    // the test sees of the current execution comes from the base classes.
    class NullFactory : public ETResultFactory
    {
    public:
        class NullExecution : public Execution
        {
        public:
            NullExecution(ETResultFactory* in_factory, quarn_uint32 in_sets) : Execution(in_factory, in_sets) {}
            void ExecuteCurrentParameterSet(quarn_uint32, const std::vector<DSI::IParameterSource*>&,
                                            const std::vector<DSI::IParameterSource*>&,
                                            const DSIExtPushedParamMap*) override
            {
            }
        };

        Support::AutoPtr<DSI::IColumns> CreatePreparedResultMetadata() override { return {}; }
        Support::AutoPtr<Execution> CreateStatementExecution(quarn_uint32 in_sets, bool, DSIExtExecutionContext*) override
        {
            // Handing over this factory ties the execution to it: the test then finds the same
            // object through GetCurrentExecution without any further call.
            return Support::AutoPtr<Execution>(new NullExecution(this, in_sets));
        }
        void MakeResults(Support::AutoPtr<Execution>, DSI::IParameterSetStatusSet*, DSI::DSIResults&) override {}
    };

    TEST(ETResultFactoryTest, ASecondExecutionWhileOneIsLiveIsRefused)
    {
        NullFactory factory;
        EXPECT_EQ(nullptr, factory.GetCurrentExecution());
        {
            // The inner scope sets the lifetime of this execution. Leaving it destroys the
            // execution, and that alone makes the factory report none afterwards.
            Support::AutoPtr<ETResultFactory::Execution> first = factory.CreateStatementExecution(3, false, nullptr);
            EXPECT_EQ(first.Get(), factory.GetCurrentExecution());
            EXPECT_EQ(3u, first->GetNumParamSets());

            // The refusal has to come as an exception with three parameters, the first being
            // "Execution". The size is asserted before indexing, so a shorter list ends the test
            // instead of reading past its end.
            std::vector<std::string> parameters =
                ParametersOf<QRInvalidOperationException>([&] { factory.CreateStatementExecution(1, false, nullptr); });
            ASSERT_EQ(3u, parameters.size());
            EXPECT_EQ("Execution", parameters[0]);
            EXPECT_EQ(first.Get(), factory.GetCurrentExecution()) << "the refused one takes nothing over";
        }
        EXPECT_EQ(nullptr, factory.GetCurrentExecution());

        // Once the first is gone a new one starts.
        Support::AutoPtr<ETResultFactory::Execution> next = factory.CreateStatementExecution(1, false, nullptr);
        EXPECT_EQ(next.Get(), factory.GetCurrentExecution());
    }
}
}
