// AEQuarnOptimizer: the optimizer of one execution. It runs the rewriting
// passes (switched by data-engine property 3), the passdown to the data
// engine, the PIVOT rewrite and the caching marks (property 2) in a fixed
// order, and writes the tree after each step when the debug-dump bits of
// property 4 ask for it.
#pragma once

#include "SQLEngine/AEOptimizer/AEOptimizer.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace SQLEngine
{
    class AETreeLog;
    class DSIExtDataEngineContext;
    class DSIExtExecutorContext;
    class DSIExtOperationHandlerFactory;
    class IPassdownInfo;

    /// The debug-dump bits of the optimizer's own dumps.
    enum AEOptimizerDump : quarn_uint32
    {
        AE_DUMP_POST_REORDER = 0x02,
        AE_DUMP_POST_OPTIMIZE = 0x04,
        AE_DUMP_POST_PASSDOWN = 0x08,
        AE_DUMP_POST_DEMORGAN = 0x10,
        AE_DUMP_GRAPHVIZ = 0x20,
        AE_DUMP_POST_SIMPLIFY = 0x40
    };

    class AEQuarnOptimizer : public AEOptimizer
    {
    public:
        /// The executor context and what it hands out outlive the optimizer.
        AEQuarnOptimizer(DSIExtExecutorContext* in_execCtx, quarn_uint32 in_parameterSetCount);
        ~AEQuarnOptimizer() override;

        /// io_node is the statement at the root of the tree; it stays the root.
        void Optimize(AENode* io_node) override;

    private:
        void Dump(AETreeLog* in_log, quarn_uint32 in_dumps, quarn_uint32 in_bit, const char* in_header,
                  quarn_uint32 in_ruleLength, const char16_t* in_graphVizFile, AENode* in_node);

        DSIExtOperationHandlerFactory* m_opHandlerFactory;
        IPassdownInfo* m_passdownInfo;
        DSIExtDataEngineContext* m_context;
        quarn_uint32 m_parameterSetCount;
    };
}
}
