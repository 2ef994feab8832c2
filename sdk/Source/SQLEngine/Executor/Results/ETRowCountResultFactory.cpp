// ETRowCountResultFactory: a kept tree per statement, the counts per
// parameter set; the statement kinds not built yet are refused here.
#include "SQLEngine/Results/ETRowCountResultFactory.h"

#include "DSI/TemporaryTable/DSIColumnsView.h"
#include "DSI/Client/DSIResults.h"
#include "DSI/Core/IParameterSet.h"
#include "SQLEngine/AETree/Statement/AEModifiedRows.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Core/QREngineStage.h"
#include "SQLEngine/Core/DSIExtResultSet.h"
#include "SQLEngine/Results/ETQueryResult.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    // The statement kinds whose execution-tree statements this build does not
    // make yet, one line each: KIND(name, AE class, visitor operation). A
    // statement of such a kind is refused where it is prepared (the default
    // query mode then runs its text as CQL). Delete a kind's line when its
    // statement materializer runs.
#define QUARN_ET_STATEMENTS_NOT_BUILT(KIND)                 \
    KIND(Merge, AEMerge, VisitMerge)

    // Runs statements that yield row counts and turns their outcome into results. A visitor first
    // refuses the statement kinds listed in the macro above. An execution then begins the
    // materialized statement, runs it set by set and stores each count in an ETRowCountResult.
    // MakeResults ends the execution, takes that object, erases the counts of sets that failed and
    // moves the rest into the caller's list.
    class StatementNotBuiltFinder : public AENodeVisitor
    {
    public:
#define QUARN_ET_FIND_STATEMENT(Name, AEClass, Visit) \
    void Visit(AEClass*) override { m_kind = u"" #Name; }
        // Expands to one visit override per listed kind; the Merge line becomes
        // VisitMerge(AEMerge*), which records the name Merge.
        QUARN_ET_STATEMENTS_NOT_BUILT(QUARN_ET_FIND_STATEMENT)
#undef QUARN_ET_FIND_STATEMENT

        void DefaultVisit(AENode*) override {}

        // Still null after the visit when the statement is of no listed kind, which is how
        // RefuseStatementNotBuilt lets it pass.
        const char16_t* m_kind = nullptr;
    };

    void RefuseStatementNotBuilt(AEStatement* in_statement)
    {
        QUARN_ASSERT(in_statement);
        StatementNotBuiltFinder finder;
        in_statement->AcceptVisitor(finder);
        if (nullptr != finder.m_kind)
        {
            ThrowEngineStageNotAvailable(Support::quarn_wstring(u"execution-tree statement for ") +
                                         Support::quarn_wstring(finder.m_kind));
        }
    }
}

    // The results object gets a record for every set up front, all empty until their set has run.
    // It keeps a plain pointer to the statement's SQL information, so the statement must outlive
    // the results.
    ETRowCountResultFactory::Execution::Execution(ETRowCountResultFactory* in_factory,
                                                  DSIExtExecutionContext* in_context, quarn_uint32 in_numParamSets) :
        Base::Execution(in_factory, in_context, in_numParamSets),
        m_results(new ETRowCountResult(in_numParamSets, in_factory->AggregatesRowCounts(),
                                       &in_factory->GetStatement()->GetExecutedSQLInfo()))
    {
    }

    // Called from this destructor because the members and overrides of this class are still in
    // place here; in a base destructor they would be gone.
    ETRowCountResultFactory::Execution::~Execution() { EndOnDestruction(); }

    void ETRowCountResultFactory::Execution::DoBeginExecution()
    {
        GetParentFactory().GetMaterializedStatement()->BeginExecution(GetSetsPerBegin());
    }

    void ETRowCountResultFactory::Execution::DoExecuteCurrentParameterSet(quarn_uint32 in_paramSet)
    {
        ETRowCountStatement* statement = GetParentFactory().GetMaterializedStatement();
        statement->ExecuteCurrentParamSet();
        QUARN_ASSERT(!m_results.IsNull() && "!m_results.IsNull()");
        quarn_uint64 count = 0;
        // The count means something only when this returns true; otherwise AddRowCount stores the
        // set as unknown and ignores the value.
        const bool isKnown = statement->GetRowCount(count);
        // The set number is an index from zero here, as AddRowCount requires; MoveInto adds the
        // one.
        m_results->AddRowCount(in_paramSet, count, isKnown);
    }

    ETRowCountResultFactory::ETRowCountResultFactory(AEStatement* in_statement, DSIExtExecutorContext* in_context,
                                                     bool in_aggregateRowCounts, bool in_aggregateResultSets) :
        Base(in_statement, in_context, in_aggregateRowCounts, in_aggregateResultSets)
    {
    }

    ETRowCountResultFactory::~ETRowCountResultFactory() = default;

    void ETRowCountResultFactory::CheckExecutable(AEStatement* in_statement) { RefuseStatementNotBuilt(in_statement); }

    Support::AutoPtr<ETResultFactory::Execution> ETRowCountResultFactory::CreateExecution(
        quarn_uint32 in_numParamSets, DSIExtExecutionContext* in_context)
    {
        // Counts of one set each are numbered in 16 bits.
        if (!AggregatesRowCounts() && (in_numParamSets > ETQueryResult::MAX_RESULT_SETS))
        {
            // The limit applies to separate counts only, since an aggregated execution gives a
            // single result however many sets it runs.
            QR_THROW(QRSqlErrorException(QR_ERR_OPT_FEAT_NOT_IMPL));
        }
        return Support::AutoPtr<ETResultFactory::Execution>(new Execution(this, in_context, in_numParamSets));
    }

    void ETRowCountResultFactory::DoEndExecution(Execution&)
    {
        QUARN_ASSERT(!m_materializedStmt.IsNull() && "!m_materializedStmt.IsNull()");
        m_materializedStmt->EndExecution();
    }

    void ETRowCountResultFactory::MakeResults(Support::AutoPtr<ETResultFactory::Execution> in_execution,
                                              DSI::IParameterSetStatusSet* in_statuses, DSI::DSIResults& io_results)
    {
        QUARN_ASSERT(!in_execution.IsNull() && "!in_execution.IsNull()");
        // The cast is unchecked and relies on the execution having come from CreateExecution of
        // this class.
        Execution* execution = static_cast<Execution*>(in_execution.Get());
        execution->EndExecution();
        Support::AutoPtr<ETRowCountResult> results = execution->TakeResults();
        QUARN_ASSERT(!results.IsNull());
        if (nullptr != in_statuses)
        {
            // Statuses are numbered from one, hence the downward loop that stops at 1 and does
            // nothing for a count of zero.
            for (quarn_uint32 set = in_statuses->GetStatusSetCount(); set >= 1; --set)
            {
                if (DSI::DSI_PARAM_SET_ERROR == in_statuses->GetStatus(set))
                {
                    // A failed set must not add to the total or show as a result: with counts 4, 2
                    // and 5 and set 2 in error, index 1 is erased and the total is 9. This has to
                    // happen before MoveInto, which finalizes a total, after which erasing throws.
                    results->EraseRowCount(set - 1);
                }
            }
        }
        ETRowCountResult::MoveInto(std::move(results), io_results);
        in_execution.Reset();
    }
}
}
