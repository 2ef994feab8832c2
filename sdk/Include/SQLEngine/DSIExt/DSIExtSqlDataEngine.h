// DSIExtSqlDataEngine: the data engine that puts the SQL engine behind the
// data store interface.  One exists per statement.  On top of what the
// stages ask of a data source (DSIExtDataSource: properties, tables,
// functions, native objects) it prepares SQL text (parse, build, executor)
// and offers the operations through which a data source supplies its
// catalog walks and passdown; a data source derives from it.
#pragma once

#include "DSI/Client/DSIDataEngine.h"
#include "DSI/Client/DSIMetadataSource.h"
#include "SQLEngine/Context/DSIExtDataSource.h"
#include "SQLEngine/Core/DSIExtDefaultBehavior.h"
#include "SQLEngine/DSIExt/DSIExtMetadataHelper.h"
#include "SQLEngine/Passdown/DSIExtOperationHandlerFactory.h"
#include "Support/AutoPtr.h"

#include <map>
#include <memory>
#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    using Support::quarn_wstring;

    class AEStatements;
    struct AESortSpec;
    class DSIExtExecutionContext;
    class PSParseNode;

    class DSIExtSqlDataEngine : public DSIExtDataSource
    {
    public:
        /// See DSIExtDataSource for the properties.
        DSIExtSqlDataEngine(DSI::IStatement* in_statement, bool in_useDefaultProperties);
        ~DSIExtSqlDataEngine() override;

        /// The engine whose context it is: the executors and executions are
        /// made by an SQL data engine, whatever the context hands the stages.
        static DSIExtSqlDataEngine* OfContext(DSIExtDataEngineContext* in_context);

        using DSIDataEngine::Prepare;

        /// Parses and builds the text into an executor.  The parser's and the
        /// builder's errors pass on unchanged; nothing of a failed prepare
        /// remains.
        Support::AutoPtr<DSI::IQueryExecutor> Prepare(const quarn_wstring& in_sqlQuery) override;

        /// Prepare of a text already in the UTF-8 the parser reads (well
        /// formed, as a wide text's conversion gives it), parsed as it is;
        /// in_sqlQuery is the application's text, which OnSqlParsed sees.
        Support::AutoPtr<DSI::IQueryExecutor> PrepareUtf8(const Support::quarn_string& in_utf8Query,
                                                          const quarn_wstring& in_sqlQuery);

        /// An execution with parameter sets begins, and ends (once, however
        /// it ends).  Nothing happens by default.
        virtual void OnExecutionStarted(DSIExtExecutionContext* in_context);
        virtual void OnExecutionFinished(DSIExtExecutionContext* in_context);

        /// Writes "ParseTree.log" when property 7 is "Y".
        virtual void OnSqlParsed(const quarn_wstring& in_sqlQuery, PSParseNode* in_parseTree);

        /// None by default: nothing is passed down.
        virtual Support::AutoPtr<DSIExtOperationHandlerFactory> CreateOperationHandlerFactory();

        virtual Support::AutoPtr<DSIExtDefaultBehavior> CreateDefaultBehavior();

        /// None by default: the generic catalog sources that walk the data
        /// source's tables then fail.
        virtual Support::AutoPtr<DSIExtMetadataHelper> CreateMetadataHelper();

        /// The executor of a prepared statement list, its results prepared.
        virtual Support::AutoPtr<DSI::IQueryExecutor> CreateQueryExecutor(Support::AutoPtr<AEStatements> in_statements);

        // ---- catalog requests (DSIExtSqlDataEngineMetadata.cpp) ----

        /// A request without a source of the data source's gets the engine's
        /// generic one; catalog results whose order is defined are sorted.
        Support::AutoPtr<DSI::IResult> GetMetadataResultImplementation(
            DSI::DSIMetadataTableId in_metadataTableId, const DSI::DSIMetadataRestrictions& in_restrictions,
            Support::AutoPtr<DSI::DSIMetadataSource> in_source, DSI::DSIOutputMetadataColumnVector& io_columns,
            DSI::DSIMetadataFilterVector& io_filters) override;

        /// The generic source of the id; "FuncNotSupported" for a list the
        /// connection has no support for.
        virtual Support::AutoPtr<DSI::DSIMetadataSource> CreateDefaultMetadataImplementation(
            DSI::DSIMetadataTableId in_metadataTableId, const DSI::DSIMetadataRestrictions& in_restrictions);

        /// The sort keys of the id's result; none when it is not sorted.
        void BuildMetadataSortSpecs(DSI::DSIMetadataTableId in_metadataTableId,
                                    const DSI::DSIMetadataRestrictions& in_restrictions, bool in_isOLEDB,
                                    std::vector<AESortSpec>& out_keys);

        /// The data source's helper; "FuncNotSupported" when it has none.
        Support::AutoPtr<DSIExtMetadataHelper> GetMetadataHelper();
    };
}
}
