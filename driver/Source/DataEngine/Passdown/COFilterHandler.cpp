#include "DataEngine/Passdown/COFilterHandler.h"

#include "DataEngine/COTable.h"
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

        COTable* FilterTableOf(const Support::SharedPtr<SQLEngine::DSIExtResultSet>& in_table)
        {
            COTable* table = dynamic_cast<COTable*>(in_table.Get());
            QUARN_ASSERT(nullptr != table);
            return table;
        }
    }

    COFilterHandler::COFilterHandler(Support::SharedPtr<SQLEngine::DSIExtResultSet> in_table,
                                     bool in_isOrderedPartitioner, Support::IWarningListener* in_listener,
                                     Support::ILogger* in_log)
        : m_builder(new COFilterBuilder(FilterTableOf(in_table), in_isOrderedPartitioner, in_log)),
          m_translator(new COFilterTranslator(FilterTableOf(in_table), in_listener, in_log)),
          m_table(std::move(in_table)),
          m_log(in_log)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, HANDLER_NS, HANDLER_CLASS, "COFilterHandler");
        Table()->ClearFilter();
    }

    COFilterHandler::~COFilterHandler() = default;

    COTable* COFilterHandler::Table() const { return static_cast<COTable*>(m_table.Get()); }

    bool COFilterHandler::CanHandleMoreClauses()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, HANDLER_NS, HANDLER_CLASS, "CanHandleMoreClauses");
        return true;
    }

    bool COFilterHandler::PassdownAnd(SQLEngine::AEAnd*)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, HANDLER_NS, HANDLER_CLASS, "PassdownAnd");
        return false;
    }

    bool COFilterHandler::PassdownComparison(SQLEngine::AEComparison* in_node)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, HANDLER_NS, HANDLER_CLASS, "PassdownComparison");
        COFilterComparison clause;
        m_translator->TranslateComparison(in_node, clause);
        return m_builder->AddComparison(clause);
    }

    Support::SharedPtr<SQLEngine::DSIExtResultSet> COFilterHandler::TakeResult()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, HANDLER_NS, HANDLER_CLASS, "TakeResult");
        if (m_table.IsNull() || m_builder->IsEmpty())
        {
            return {};
        }
        const Support::quarn_string text = m_builder->CombineFilterClausesAsUTF8(" AND ");
        Table()->SetFilter(Support::quarn_wstring(text.data(), static_cast<quarn_int32>(text.size()), Support::ENC_UTF8));
        m_builder->Clear();
        return m_table;
    }
}
}
