// DSIExtDataSource: what the engine's stages ask of the data source behind a
// statement: its properties and the statement's context, its tables,
// procedures, functions and native objects, and the tables it creates and
// drops.  The SQL data engine derives from it and adds what only the engine's
// entry does (prepare, executors, catalog requests); a data source overrides
// the operations it offers.
#pragma once

#include "DSI/Client/DSIDataEngine.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtEngineServices.h"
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

    class DSIExtDataSource : public DSI::DSIDataEngine
    {
    public:
        /// With in_useDefaultProperties the standard property values are
        /// stored; "InvalidArgument" for a null statement.
        DSIExtDataSource(DSI::IStatement* in_statement, bool in_useDefaultProperties);
        ~DSIExtDataSource() override;

        /// The statement's context, made on the first call and kept for the
        /// data engine's life.
        Support::SharedPtr<DSIExtDataEngineContext> GetContext();

        /// The writer that fills a new table of that definition row by row
        /// (the caller owns it), or null when the data source cannot make
        /// one; "FuncNotSupported" unless a data source creates tables so.
        virtual Support::AutoPtr<DSIExtTableWriter> BeginCreateTable(TableSpecification* in_specification);

        /// "FuncNotSupported" unless a data source creates tables.
        virtual void CreateTable(TableSpecification* in_specification);

        /// Whether OpenTable finds the table.
        virtual bool DoesTableExist(const quarn_wstring& in_catalog, const quarn_wstring& in_schema,
                                    const quarn_wstring& in_table);

        /// "FuncNotSupported" unless a data source drops tables.
        virtual void DropTable(const quarn_wstring& in_catalog, const quarn_wstring& in_schema,
                               const quarn_wstring& in_table, quarn_int32 in_dropOption);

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

        virtual Support::AutoPtr<DSIExtEngineServices> CreateEngineServices();

        DSI::IStatement* GetParentStatement() const { return GetStatement(); }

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
