// The engine-backed data engine: the prepare road from SQL text to a query
// executor with its debug dumps, and the defaults of the engine's own hooks.
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"

#include "SQLEngine/Core/DSIExtCustomScalarFn.h"
#include "SQLEngine/Core/ICustomAggregateFn.h"

#include "DSI/Core/DSIException.h"
#include "DSI/Logging/DSILog.h"
#include "DSI/Core/IStatement.h"
#include "SQLEngine/AEBuilder/AEStatementBuilder.h"
#include "SQLEngine/AETree/Statement/AEStatements.h"
#include "SQLEngine/AEOptimizer/AETreeDump.h"
#include "SQLEngine/AEOptimizer/AETreeLog.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/AEParameterAccess.h"
#include "SQLEngine/Core/QREngineStage.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/DSIExtDataEngineProperties.h"
#include "SQLEngine/Core/DSIExtNativeResultSet.h"
#include "SQLEngine/Core/DSIExtNativeValueExpr.h"
#include "SQLEngine/DSIExt/DSIExtQueryExecutor.h"
#include "SQLEngine/Materializer/ETQuarnMaterializer.h"
#include "SQLEngine/Parser/ParseStatement.h"
#include "SQLEngine/Parser/PSParseTreeLog.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Logging/QuarnLog.h"

#include <string>

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    const char* const DSE_NS = "Quarn::SQLEngine";
    const char* const DSE_CLASS = "DSIExtSqlDataEngine";

    bool DseIsExactlyYes(const Support::AttributeData* in_value)
    {
        return in_value->GetWStringValue() == quarn_wstring(u"Y");
    }

    const std::string DSE_DUMP_RULE(58, '=');
}

    DSIExtSqlDataEngine::DSIExtSqlDataEngine(DSI::IStatement* in_statement, bool in_useDefaultProperties) :
        DSIExtDataSource(in_statement, in_useDefaultProperties)
    {
    }

    DSIExtSqlDataEngine::~DSIExtSqlDataEngine() = default;

    DSIExtSqlDataEngine* DSIExtSqlDataEngine::OfContext(DSIExtDataEngineContext* in_context)
    {
        QUARN_ASSERT(nullptr != in_context);
        DSIExtSqlDataEngine* engine = dynamic_cast<DSIExtSqlDataEngine*>(in_context->GetDataEngine());
        if (nullptr == engine)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return engine;
    }

    Support::AutoPtr<DSI::IQueryExecutor> DSIExtSqlDataEngine::Prepare(const quarn_wstring& in_sqlQuery)
    {
        return PrepareUtf8(in_sqlQuery.GetAsAnsiString(Support::ENC_UTF8), in_sqlQuery);
    }

    Support::AutoPtr<DSI::IQueryExecutor> DSIExtSqlDataEngine::PrepareUtf8(const Support::quarn_string& in_utf8Query,
                                                                           const quarn_wstring& in_sqlQuery)
    {
        DSI::IStatement* statement = GetStatement();
        QUARN_LOG_FUNCTION_ENTRANCE(statement->GetLog(), DSE_NS, DSE_CLASS, "Prepare");
        // The executor made here takes the direct-execution mark; a text that
        // fails takes it too, so the next text on this engine is prepared
        // for as many executions as it is given.
        struct DirectMarkClearer
        {
            DSIExtSqlDataEngine& m_engine;
            ~DirectMarkClearer() { m_engine.ClearDirectExecution(); }
        } clearer{*this};

        const bool skipParserLimits = DseIsExactlyYes(GetProperty(DSIEXT_DATAENGINE_SKIP_PARSER_LIMITS));
        Support::AutoPtr<PSRootParseNode> parseTree =
            ParseUtf8Statement(statement->GetParentConnection(), in_utf8Query, skipParserLimits);

        Support::SharedPtr<DSIExtDataEngineContext> context = GetContext();
        // The parameters of an earlier text of the statement are not this one's.
        context->ClearParameters();
        OnSqlParsed(in_sqlQuery, parseTree->GetRootNode());

        std::shared_ptr<AEStatement> algebra;
        try
        {
            algebra = BuildAEStatement(parseTree->GetRootNode(), this);
        }
        catch (const Support::BadTypeMetadataException& e)
        {
            // A precision or scale out of range that the builder meets comes
            // from the text (CURRENT_TIME(20), TIMESTAMP(-1)): the statement is
            // at fault, as with any other refusal of its text.
            QUARN_THROW(Support::ErrorException(Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION,
                                                e.GetLocalizableDiagnostic()));
        }
        // Every node of a marker, also one built twice, takes its type; a
        // node that the building dropped again (the second of two equal
        // aggregates over a marker, as COALESCE makes) has none to take.
        context->ForgetDroppedParameters();
        for (AEParameter* parameter : context->GetParameters())
        {
            QUARN_ASSERT(nullptr != parameter && "param");
            if (!parameter->IsDefaultValueMarker())
            {
                SettleParameterMetadata(parameter);
            }
        }

        const quarn_uint32 dumps = context->GetProperty(DSIEXT_DATAENGINE_DEBUG_DUMPS)->GetUInt32Value();
        if (0 != (dumps & DSIEXT_DUMP_AETREE_PRE_OPTIMIZE))
        {
            AETreeLog log(quarn_wstring(u"AETree.log"));
            QUARN_LOG_TRACE(&log, DSE_NS, DSE_CLASS, "Prepare", "Pre-Optimize %s", DSE_DUMP_RULE.c_str());
            DumpAETree(log, algebra.get());
            if (0 != (dumps & DSIEXT_DUMP_AETREE_GRAPHVIZ))
            {
                WriteAETreeGraphViz(quarn_wstring(u"AETreePreOptimize.dot"), algebra.get());
            }
        }

        // A statement that needs an execution node this build does not carry
        // (or reads a common table expression, in a query or in the query of
        // a write) stops here, where the fallback mode can still run its text
        // as CQL, instead of at its first execution.
        ETQuarnMaterializer::CheckExecutable(algebra.get());

        Support::AutoPtr<AEStatements> statements(new AEStatements());
        statements->AddStatement(std::move(algebra));
        return CreateQueryExecutor(std::move(statements));
    }

    void DSIExtSqlDataEngine::OnExecutionStarted(DSIExtExecutionContext*) {}

    void DSIExtSqlDataEngine::OnExecutionFinished(DSIExtExecutionContext*) {}

    void DSIExtSqlDataEngine::OnSqlParsed(const quarn_wstring&, PSParseNode* in_parseTree)
    {
        if (!DseIsExactlyYes(GetProperty(DSIEXT_DATAENGINE_LOG_PARSE_TREE)))
        {
            return;
        }
        PSParseTreeLog log(quarn_wstring(u"ParseTree.log"));
        log.SetLogLevel(Support::LOG_TRACE);
        QUARN_LOG_TRACE(&log, DSE_NS, DSE_CLASS, "OnSqlParsed", "ParseTree %s", DSE_DUMP_RULE.c_str());
        log.LogParseTree(in_parseTree);
    }

    Support::AutoPtr<DSIExtOperationHandlerFactory> DSIExtSqlDataEngine::CreateOperationHandlerFactory()
    {
        return {};
    }

    Support::AutoPtr<DSIExtDefaultBehavior> DSIExtSqlDataEngine::CreateDefaultBehavior()
    {
        return Support::AutoPtr<DSIExtDefaultBehavior>(new DSIExtDefaultBehavior());
    }

    Support::AutoPtr<DSIExtMetadataHelper> DSIExtSqlDataEngine::CreateMetadataHelper()
    {
        return {};
    }

    Support::AutoPtr<DSI::IQueryExecutor> DSIExtSqlDataEngine::CreateQueryExecutor(
        Support::AutoPtr<AEStatements> in_statements)
    {
        Support::AutoPtr<DSIExtQueryExecutor> executor(
            new DSIExtQueryExecutor(std::move(in_statements), GetContext(), GetStatement()->GetLog()));
        executor->PrepareResults();
        return executor;
    }

}
}
