// The filter handler's answers to the optimizer: each kind of boolean node
// translated, judged by the builder and, when taken, applied to the table.
#include "DataEngine/Passdown/COFilterHandler.h"

#include "Core/DSI/COError.h"
#include "Core/DSI/COReleaseVersion.h"
#include "Core/Client/CassandraClient.h"
#include "DataEngine/COTable.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Boolean/AENullPredicate.h"
#include "SQLEngine/AETree/Boolean/AELikePredicate.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/Boolean/AEOr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace
    {
        constexpr const char* HANDLER_NS = "Quarn::ZizedovirIROZ";
        constexpr const char* HANDLER_CLASS = "COFilterHandler";

        // Returns a borrowed pointer, valid while the shared pointer holds the table. Any other
        // kind of result set fails the assertion.
        COTable* FilterTableOf(const Support::SharedPtr<SQLEngine::DSIExtResultSet>& in_table)
        {
            COTable* table = dynamic_cast<COTable*>(in_table.Get());
            QUARN_ASSERT(nullptr != table);
            return table;
        }
    }

    // Members are initialised in the order of their declaration, so m_builder and m_translator
    // must be declared before m_table: both read in_table, which is empty once it has been moved
    // into m_table.
    COFilterHandler::COFilterHandler(Support::SharedPtr<SQLEngine::DSIExtResultSet> in_table,
                                     bool in_isOrderedPartitioner, Support::IWarningListener* in_listener,
                                     Support::ILogger* in_log)
        : m_builder(new COFilterBuilder(FilterTableOf(in_table), in_isOrderedPartitioner, in_log)),
          m_translator(new COFilterTranslator(FilterTableOf(in_table), in_listener, in_log)),
          m_table(std::move(in_table)),
          m_log(in_log)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, HANDLER_NS, HANDLER_CLASS, "COFilterHandler");
        // Drops any filter the table still carries, so a condition from earlier use cannot narrow
        // this query.
        Table()->ClearFilter();
    }

    COFilterHandler::~COFilterHandler() = default;

    // The cast can go unchecked because the constructor put the same pointer through the
    // dynamic_cast in FilterTableOf.
    COTable* COFilterHandler::Table() const { return static_cast<COTable*>(m_table.Get()); }

    // There is no point at which enough clauses have been seen: a later one may complete the
    // partition key and make earlier ones usable. Refusal happens clause by clause.
    bool COFilterHandler::CanHandleMoreClauses()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, HANDLER_NS, HANDLER_CLASS, "CanHandleMoreClauses");
        return true;
    }

    // An AND node is never taken as a whole. The joining is done in TakeResult, which writes the
    // separately recorded clauses with AND between them.
    bool COFilterHandler::PassdownAnd(SQLEngine::AEAnd*)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, HANDLER_NS, HANDLER_CLASS, "PassdownAnd");
        return false;
    }

    // No test of the translation is needed here, since AddComparison refuses a clause that is
    // marked empty or has no column.
    bool COFilterHandler::PassdownComparison(SQLEngine::AEComparison* in_node)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, HANDLER_NS, HANDLER_CLASS, "PassdownComparison");
        COFilterComparison clause;
        m_translator->TranslateComparison(in_node, clause);
        return m_builder->AddComparison(clause);
    }

    bool COFilterHandler::IsServerBefore22() const
    {
        // An unknown or unparsed release counts as older.
        CassandraClient* client = Table()->GetClient();
        static const std::vector<quarn_uint16> s_release22 = {2, 2, 0};
        // The order of the tests matters: the client is checked for null before it is used, and
        // the component list for emptiness before front() is read.
        return (nullptr == client) || client->GetReleaseVersionComponents().empty() ||
               (COReleaseVersion::UNPARSED_MAJOR == client->GetReleaseVersionComponents().front()) ||
               CassandraClient::IsVersionBelow(client->GetReleaseVersionComponents(), s_release22);
    }

    bool COFilterHandler::PassdownInPredicate(SQLEngine::AEInPredicate* in_node)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, HANDLER_NS, HANDLER_CLASS, "PassdownInPredicate");
        COFilterInPredicate clause;
        m_translator->TranslateInPredicate(in_node, clause);
        // Tested before anything else, so an IN on the search column is an error for the user
        // rather than a predicate quietly left to the engine.
        if (COFilterBuilder::IsSolrQuery(clause))
        {
            throw Support::ErrorException(Support::DIAG_GENERAL_ERROR, CO_MESSAGE_COMPONENT,
                                          Support::quarn_wstring(u"COUnsupportedSorlQuery"));
        }
        // Without a column there is nothing to send, so the engine keeps the predicate and the
        // server release is not looked up.
        if (clause.m_columns.empty())
        {
            return false;
        }
        // The forced setting outranks the release: AddInPredicate tests it first, so even a server
        // before 2.2 is then sent an IN on any single column.
        return m_builder->AddInPredicate(clause, IsServerBefore22(), Table()->IsInPredicatePassdownForced());
    }

    // Never takes a clause: it either returns false, leaving the node to the engine, or throws.
    // The search column has to raise an error in these nodes, because its condition is only
    // accepted as a plain equality.
    bool COFilterHandler::RefuseChecked(const std::vector<COFilterComparison>& in_clauses)
    {
        for (const COFilterComparison& clause : in_clauses)
        {
            if (COFilterBuilder::IsSolrQuery(clause))
            {
                throw Support::ErrorException(Support::DIAG_GENERAL_ERROR, CO_MESSAGE_COMPONENT,
                                              Support::quarn_wstring(u"COUnsupportedSorlQuery"));
            }
        }
        return false;
    }

    // The translation serves only the search check. Its clauses are local and never reach
    // m_builder, so a LIKE cannot change the WHERE text.
    bool COFilterHandler::PassdownLikePredicate(SQLEngine::AELikePredicate* in_node)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, HANDLER_NS, HANDLER_CLASS, "PassdownLikePredicate");
        std::vector<COFilterComparison> clauses;
        m_translator->TranslateLikePredicate(in_node, clauses);
        return RefuseChecked(clauses);
    }

    bool COFilterHandler::PassdownNot(SQLEngine::AENot* in_node)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, HANDLER_NS, HANDLER_CLASS, "PassdownNot");
        std::vector<COFilterComparison> clauses;
        m_translator->TranslateNot(in_node, clauses);
        return RefuseChecked(clauses);
    }

    bool COFilterHandler::PassdownNullPredicate(SQLEngine::AENullPredicate* in_node)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, HANDLER_NS, HANDLER_CLASS, "PassdownNullPredicate");
        std::vector<COFilterComparison> clauses;
        m_translator->TranslateNullPredicate(in_node, clauses);
        return RefuseChecked(clauses);
    }

    // The branches must not be recorded as separate clauses, because TakeResult joins clauses with
    // AND: x = 1 OR x = 2 would turn into a condition that no row meets.
    bool COFilterHandler::PassdownOr(SQLEngine::AEOr* in_node)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, HANDLER_NS, HANDLER_CLASS, "PassdownOr");
        std::vector<COFilterComparison> clauses;
        m_translator->TranslateOr(in_node, clauses);
        return RefuseChecked(clauses);
    }

    // Call it after all clauses have been offered. An empty pointer means no clause was recorded
    // and the table's filter was not set here; otherwise the same table object comes back, now
    // carrying the filter.
    Support::SharedPtr<SQLEngine::DSIExtResultSet> COFilterHandler::TakeResult()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, HANDLER_NS, HANDLER_CLASS, "TakeResult");
        if (m_table.IsNull() || m_builder->IsEmpty())
        {
            return {};
        }
        // Has to run before the Clear below, which empties the maps this text is built from.
        const Support::quarn_string text = m_builder->CombineFilterClausesAsUTF8(" AND ");
        Table()->SetFilter(Support::quarn_wstring(text.data(), static_cast<quarn_int32>(text.size()), Support::ENC_UTF8));
        // Leaves the builder empty, so a second call returns an empty pointer instead of setting
        // the filter again.
        m_builder->Clear();
        return m_table;
    }
}
}
