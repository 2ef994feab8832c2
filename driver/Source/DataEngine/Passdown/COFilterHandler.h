// COFilterHandler: the driver's filter handler, through which the optimizer
// offers the WHERE condition over one driver table to Cassandra, whole and
// then conjunct by conjunct.  The translator makes clause records, the
// builder judges them; at the end the combined WHERE text goes to the
// table, which puts it into the SELECT it sends.
#pragma once

#include "DataEngine/Passdown/COFilterBuilder.h"
#include "DataEngine/Passdown/COFilterTranslator.h"
#include "SQLEngine/Passdown/DSIExtAbstractBooleanExprHandler.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    class COFilterHandler : public SQLEngine::DSIExtAbstractBooleanExprHandler
    {
    public:
        // The table's filter of an earlier execution is cleared.
        COFilterHandler(Support::SharedPtr<SQLEngine::DSIExtResultSet> in_table, bool in_isOrderedPartitioner,
                        Support::IWarningListener* in_listener, Support::ILogger* in_log);
        ~COFilterHandler() override;

        bool CanHandleMoreClauses() override;
        Support::SharedPtr<SQLEngine::DSIExtResultSet> TakeResult() override;
        bool PassdownAnd(SQLEngine::AEAnd* in_node) override;
        bool PassdownComparison(SQLEngine::AEComparison* in_node) override;
        bool PassdownInPredicate(SQLEngine::AEInPredicate* in_node) override;
        bool PassdownLikePredicate(SQLEngine::AELikePredicate* in_node) override;
        bool PassdownNot(SQLEngine::AENot* in_node) override;
        bool PassdownNullPredicate(SQLEngine::AENullPredicate* in_node) override;
        bool PassdownOr(SQLEngine::AEOr* in_node) override;

    private:
        COTable* Table() const;
        // Refuses a clause of these kinds; raises the search-column error
        // when the clause names that column.
        bool RefuseChecked(const std::vector<COFilterComparison>& in_clauses);
        bool IsServerBefore22() const;

        Support::AutoPtr<COFilterBuilder> m_builder;
        Support::AutoPtr<COFilterTranslator> m_translator;
        Support::SharedPtr<SQLEngine::DSIExtResultSet> m_table;
        Support::ILogger* m_log;
    };
}
}
