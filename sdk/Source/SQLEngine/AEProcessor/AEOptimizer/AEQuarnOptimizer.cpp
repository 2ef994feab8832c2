// The optimizer driver.
#include "SQLEngine/AEOptimizer/AEQuarnOptimizer.h"

#include <string>
#include <vector>

#include "SQLEngine/AETree/AEQueryScope.h"
#include "SQLEngine/AEManipulator/AEDeMorgansProcessor.h"
#include "SQLEngine/AEManipulator/AETreeManipulator.h"
#include "SQLEngine/AEOptimizer/AEFilterOptimizer.h"
#include "SQLEngine/AEOptimizer/AEPassdownOpOptimizer.h"
#include "SQLEngine/AEOptimizer/AEReorderer.h"
#include "SQLEngine/AEOptimizer/AETreeLog.h"
#include "SQLEngine/AEOptimizer/AEValueExprSimplifier.h"
#include "SQLEngine/AETree/Relational/AEPivot.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Core/DSIExtDataEngineProperties.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/Passdown/DSIExtOperationHandlerFactory.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        // Drives the optimisation of one statement tree, changing it in place in a fixed order.
        // The logical rewrites come first, then the passdown to the data engine, then the
        // conversion of the PIVOT nodes that are left, and last the marking of inputs that are
        // scanned repeatedly. Properties of the data engine context switch the rewrites, the
        // marking and the debug dumps; the passdown depends only on whether there is a handler
        // factory. Each stage works on the tree the one before it left, so their order matters.
        const char* const OPTIMIZER_NAMESPACE = "Quarn::SQLEngine";

        /// A text property counts as on only when it is "Y" exactly; an
        /// absent one takes its default.
        bool IsYes(const Support::AttributeData* in_value, bool in_default)
        {
            return (nullptr == in_value) ? in_default : (in_value->GetWStringValue() == quarn_wstring(u"Y"));
        }
    }

    AEQuarnOptimizer::AEQuarnOptimizer(DSIExtExecutorContext* in_execCtx, quarn_uint32 in_parameterSetCount)
        : m_opHandlerFactory(nullptr), m_passdownInfo(nullptr), m_context(nullptr), m_parameterSetCount(in_parameterSetCount)
    {
        QUARN_ASSERT(in_execCtx);
        // The factory may be null, which turns the passdown off; the context is required, since
        // Optimize reads its properties.
        m_opHandlerFactory = in_execCtx->GetOperationHandlerFactory();
        m_context = in_execCtx->GetDataEngineContext();
        QUARN_ASSERT(m_context);
    }

    AEQuarnOptimizer::~AEQuarnOptimizer() = default;

    void AEQuarnOptimizer::Dump(AETreeLog* in_log, quarn_uint32 in_dumps, quarn_uint32 in_bit, const char* in_header,
                                quarn_uint32 in_ruleLength, const char16_t* in_graphVizFile, AENode* in_node)
    {
        // The log exists only when some dump was asked for, and each stage also needs its own bit
        // in the mask.
        if ((nullptr == in_log) || (0 == (in_dumps & in_bit)))
        {
            return;
        }
        // The title is followed by a rule of equals signs: "Post-ReOrder " has 13 characters, and
        // with a rule of 58 the line is 71 long.
        const std::string header = std::string(in_header) + std::string(in_ruleLength, '=');
        in_log->LogTrace(OPTIMIZER_NAMESPACE, "AEQuarnOptimizer", "Optimize", "%s", header.c_str());
        in_log->LogTree(in_node);
        // The GraphViz file comes on top of the log entry, so it is written only for a stage that
        // passed the test above.
        if (0 != (in_dumps & AE_DUMP_GRAPHVIZ))
        {
            AEGraphVizLog(quarn_wstring(in_graphVizFile)).DumpToLog(in_node);
        }
    }

    void AEQuarnOptimizer::Optimize(AENode* io_node)
    {
        QUARN_ASSERT(io_node);
        // An absent property leaves the rewrites on; a value other than "Y" turns them off.
        const bool rewrite = IsYes(m_context->GetProperty(DSIEXT_DATAENGINE_OPTIMIZE), true);
        const Support::AttributeData* dumpProperty = m_context->GetProperty(DSIEXT_DATAENGINE_DEBUG_DUMPS);
        const quarn_uint32 dumps = (nullptr == dumpProperty) ? 0 : dumpProperty->GetUInt32Value();
        Support::AutoPtr<AETreeLog> log;
        if (0 != dumps)
        {
            // Created only on demand, so that a run without dumps has no log object.
            log = Support::MakeAutoPtr<AETreeLog>(quarn_wstring(u"AETree.log"));
        }

        if (rewrite)
        {
            AEDeMorgansProcessor(m_context, io_node);
            Dump(log.Get(), dumps, AE_DUMP_POST_DEMORGAN, "Post-DeMorgan's ", 58, u"AETreePostDeMorgan.dot", io_node);
            // Reordering, filter optimisation and simplification are for queries; other statements
            // get just the De Morgan step.
            if (AE_NT_STMT_QUERY == io_node->GetNodeType())
            {
                AEReorderer(m_context).Optimize(io_node);
                Dump(log.Get(), dumps, AE_DUMP_POST_REORDER, "Post-ReOrder ", 58, u"AETreePostReOrder.dot", io_node);
                AEFilterOptimizer(m_context, m_passdownInfo).Optimize(io_node);
                Dump(log.Get(), dumps, AE_DUMP_POST_OPTIMIZE, "Post-Optimize ", 58, u"AETreePostOptimize.dot", io_node);
                AEValueExprSimplifier::Optimize(io_node);
                Dump(log.Get(), dumps, AE_DUMP_POST_SIMPLIFY, "Post-Simplify ", 58, u"AETreePostSimplify.dot", io_node);
            }
        }

        // Independent of the rewrite switch: with rewriting off, the tree is still offered to the
        // data engine.
        if (nullptr != m_opHandlerFactory)
        {
            // The count must be set before the passdown, which is when the factory is asked for
            // handlers.
            m_opHandlerFactory->SetParameterSetCount(m_parameterSetCount);
            AEPassdownOpOptimizer(m_opHandlerFactory).Optimize(io_node);
            Dump(log.Get(), dumps, AE_DUMP_POST_PASSDOWN, "Post-Passdown ", 58, u"AETreePostPassdown.dot", io_node);
        }

        // Every PIVOT left, the last of the walk first: one nested in another,
        // or standing after it, goes before it.
        std::vector<AEPivot*> pivots;
        // The nodes are collected first and converted afterwards, because a conversion changes the
        // tree under the walker.
        for (AETreeWalker walker(io_node); walker.HasMore();)
        {
            AENode* node = walker.GetNext();
            if (AE_NT_RX_PIVOT == node->GetNodeType())
            {
                // The PIVOT node has no downcast of its own.
                pivots.push_back(static_cast<AEPivot*>(node->GetAsRelationalExpr()));
            }
        }
        // With P1, P2 and P3 collected in this order, P3 is converted first and P1 last, so an
        // outer PIVOT is still valid when its turn comes.
        for (auto pivot = pivots.rbegin(); pivot != pivots.rend(); ++pivot)
        {
            // The factory can be null here, unlike in the passdown step above.
            AETreeManipulator::ConvertPivot(*pivot, m_opHandlerFactory);
        }
        // The mask has all bits set, so this final dump appears whenever a log exists.
        Dump(log.Get(), dumps, ~0u, "Post-Transformations ", 55, u"AETreePostTransformations.dot", io_node);

        // Off unless the property is "Y". It runs last so that the marks fall on the nodes of the
        // finished tree and not on ones a former stage replaces.
        if (IsYes(m_context->GetProperty(DSIEXT_DATAENGINE_TABLE_CACHING), false))
        {
            for (AETreeWalker walker(io_node); walker.HasMore();)
            {
                AENode* node = walker.GetNext();
                if (node->IsRelationalExpr())
                {
                    node->GetAsRelationalExpr()->MarkRepeatedlyScannedInputs();
                }
            }
        }
    }
}
}
