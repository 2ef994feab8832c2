// DSIExtSqlDataEngine: the data engine that puts the SQL engine behind the
// data store interface.  One exists per statement.  It holds the data-engine
// properties, prepares SQL text (parse, build, executor) and offers the
// operations through which a data source supplies its tables, catalog walks
// and passdown; a data source derives from it.
#pragma once

#include "DSI/DSIDataEngine.h"
#include "DSI/DSIMetadataSource.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/Core/DSIExtDefaultBehavior.h"
#include "SQLEngine/DSIExt/DSIExtEngineServices.h"
#include "SQLEngine/DSIExt/DSIExtMetadataHelper.h"
#include "SQLEngine/DSIExt/DSIExtOperationHandlerFactory.h"
#include "SQLEngine/Core/DSIExtResultSet.h"
#include "SQLEngine/Core/DSIExtTableWriter.h"
#include "Support/AttributeData.h"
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
    class TableSpecification;

    // What a data source may offer the builder for function calls and
    // procedure calls; none of them exists by default.
    class DSIExtAggregateFunction;
    class DSIExtProcedure;
    class DSIExtScalarFunction;
    class DSIExtNativeResultSet;
    class DSIExtNativeValueExpr;
    class DSIExtCustomScalarFn;
    class ICustomAggregateFn;

    typedef std::map<quarn_int32, Support::AutoPtr<Support::AttributeData>> DSIExtPropertyMap;

    class DSIExtSqlDataEngine : public DSI::DSIDataEngine
    {
    public:
        /// With in_useDefaultProperties the standard property values are
        /// stored; "InvalidArgument" for a null statement.
        DSIExtSqlDataEngine(DSI::IStatement* in_statement, bool in_useDefaultProperties);
        ~DSIExtSqlDataEngine() override;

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

        /// The statement's context, made on the first call and kept for the
        /// data engine's life.
        Support::SharedPtr<DSIExtDataEngineContext> GetContext();

        /// An execution with parameter sets begins, and ends (once, however
        /// it ends).  Nothing happens by default.
        virtual void OnExecutionStarted(DSIExtExecutionContext* in_context);
        virtual void OnExecutionFinished(DSIExtExecutionContext* in_context);

        /// The writer that fills a new table of that definition row by row
        /// (the caller owns it), or null when the data source cannot make
        /// one; "FuncNotSupported" unless a data source creates tables so.
        virtual std::unique_ptr<DSIExtTableWriter> BeginCreateTable(TableSpecification* in_specification);

        /// "FuncNotSupported" unless a data source creates tables.
        virtual void CreateTable(TableSpecification* in_specification);

        /// Whether OpenTable finds the table.
        virtual bool DoesTableExist(const quarn_wstring& in_catalog, const quarn_wstring& in_schema,
                                    const quarn_wstring& in_table);

        /// "FuncNotSupported" unless a data source drops tables.
        virtual void DropTable(const quarn_wstring& in_catalog, const quarn_wstring& in_schema,
                               const quarn_wstring& in_table, quarn_int32 in_dropOption);

        /// Writes "ParseTree.log" when property 7 is "Y".
        virtual void OnSqlParsed(const quarn_wstring& in_sqlQuery, PSParseNode* in_parseTree);

        /// Borrowed; "InvalidDataEngineProp" for a key without a value.
        virtual const Support::AttributeData* GetProperty(quarn_int32 in_key);
        virtual const DSIExtPropertyMap& GetProperties() { return m_properties; }

        /// Takes the value over; a value held under the key is deleted.
        virtual void SetProperty(quarn_int32 in_key, Support::AttributeData* in_value);

        virtual std::shared_ptr<DSIExtAggregateFunction> OpenCustomAggregateFunction(const quarn_wstring& in_name,
                                                                                     quarn_int32 in_setQuantifier,
                                                                                     quarn_uint16 in_argumentCount);
        virtual std::shared_ptr<DSIExtProcedure> OpenProcedure(const quarn_wstring& in_catalog,
                                                               const quarn_wstring& in_schema,
                                                               const quarn_wstring& in_procedure);
        virtual std::shared_ptr<DSIExtScalarFunction> OpenCustomScalarFunction(const quarn_wstring& in_name,
                                                                               quarn_uint16 in_argumentCount);

        /// The data source's table, or null when there is none of that name.
        virtual Support::SharedPtr<DSIExtResultSet> OpenTable(const quarn_wstring& in_catalog,
                                                              const quarn_wstring& in_schema,
                                                              const quarn_wstring& in_table,
                                                              quarn_int32 in_openType) = 0;

        /// An object for a query in the data store's own language, whose
        /// passed parameters carry the given names; "FuncNotSupported" unless
        /// a data source runs native queries.
        virtual Support::SharedPtr<DSIExtNativeResultSet> CreateNativeResultSet(
            const quarn_wstring& in_nativeText, const std::vector<quarn_wstring>& in_parameterNames);

        /// The same for a native value; "FuncNotSupported" by default.
        virtual Support::SharedPtr<DSIExtNativeValueExpr> CreateNativeValueExpression(
            const quarn_wstring& in_nativeText, const std::vector<quarn_wstring>& in_parameterNames);

        /// None by default: nothing is passed down.
        virtual Support::AutoPtr<DSIExtOperationHandlerFactory> CreateOperationHandlerFactory();

        virtual Support::AutoPtr<DSIExtDefaultBehavior> CreateDefaultBehavior();

        /// None by default: the generic catalog sources that walk the data
        /// source's tables then fail.
        virtual Support::AutoPtr<DSIExtMetadataHelper> CreateMetadataHelper();

        virtual Support::AutoPtr<DSIExtEngineServices> CreateEngineServices();

        /// The executor of a prepared statement list, its results prepared.
        virtual Support::AutoPtr<DSI::IQueryExecutor> CreateQueryExecutor(Support::AutoPtr<AEStatements> in_statements);

        DSI::IStatement* GetParentStatement() const { return GetStatement(); }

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

        /// The data source's own scalar function of the name (as the
        /// statement wrote it) and argument count; none by default, so every
        /// call is one of the engine's functions.
        virtual Support::SharedPtr<DSIExtCustomScalarFn> OpenScalarFunction(const quarn_wstring& in_name,
                                                                            quarn_uint16 in_argumentCount);

        /// The data source's own aggregate of the name, opened with the set
        /// quantifier (0 ALL, 1 DISTINCT); none by default.
        virtual Support::SharedPtr<ICustomAggregateFn> OpenAggregateFunction(const quarn_wstring& in_name,
                                                                             quarn_int32 in_setQuantifier,
                                                                             quarn_uint16 in_argumentCount);

    private:
        DSIExtPropertyMap m_properties;
        Support::SharedPtr<DSIExtDataEngineContext> m_context;
    };
}
}
