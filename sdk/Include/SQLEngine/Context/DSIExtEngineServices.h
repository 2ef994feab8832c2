// DSIExtEngineServices: the per-statement bundle of the engine's default
// behaviour objects, owned by the engine context.  A data engine puts its own
// objects in by overriding the creators; each creator replaces the object of
// its slot.
#pragma once

#include "SQLEngine/Context/DSIExtColumnFactory.h"
#include "SQLEngine/Core/DSIExtCustomObjectFactory.h"
#include "SQLEngine/Context/DSIExtGeneratedNameBuilder.h"
#include "SQLEngine/Core/DSIExtSortKeyGetterFactory.h"
#include "SQLEngine/Core/DSIExtSupportedConversions.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace DSI
{
    class IConnection;
}
namespace Support
{
    class SqlTypeMetadata;
}

namespace SQLEngine
{
    class DSIExtDataSource;
    class ETCellComparator;

    /// The data engine's own comparators of index key values, asked before
    /// the execution tree picks the standard comparator of a key column's
    /// type. The default has none of its own.
    class DSIExtCellComparatorFactory
    {
    public:
        virtual ~DSIExtCellComparatorFactory() = default;

        /// A comparator of two non-NULL values of the type, owned by the
        /// caller, or null to have the standard one.
        virtual Support::AutoPtr<ETCellComparator> CreateCellComparator(const Support::SqlTypeMetadata* in_metadata);
    };

    class DSIExtEngineServices
    {
    public:
        /// The connection may be null.
        explicit DSIExtEngineServices(DSI::IConnection* in_connection) : m_connection(in_connection) {}
        virtual ~DSIExtEngineServices() = default;

        DSIExtEngineServices(const DSIExtEngineServices&) = delete;
        DSIExtEngineServices& operator=(const DSIExtEngineServices&) = delete;

        /// Binds the bundle to its data engine and runs the creators: the
        /// cell-comparator factory, the custom-object factory, the column
        /// factory, the sort-key getter factory, the generated-name builder
        /// and the hash-aggregation checker, in this order.  The supported
        /// conversions are made apart from it (the engine context calls their
        /// creator right after), so that a data engine's creator sees a bound
        /// bundle.
        virtual void Initialize(DSIExtDataSource* in_dataEngine);

        // Each creator replaces the object of its slot.
        virtual void CreateCellComparatorFactory()
        {
            m_cellComparatorFactory = Support::MakeAutoPtr<DSIExtCellComparatorFactory>();
        }
        virtual void CreateCustomObjectFactory() { m_customObjectFactory = Support::MakeAutoPtr<DSIExtCustomObjectFactory>(); }

        /// The column factory of the bound data engine.
        virtual void CreateColumnFactory() { CreateColumnFactory(m_dataEngine); }
        virtual void CreateColumnFactory(DSIExtDataSource* in_dataEngine)
        {
            m_columnFactory = Support::MakeAutoPtr<DSIExtColumnFactory>(in_dataEngine);
        }
        virtual void CreateGeneratedNameBuilder() { m_generatedNameBuilder = Support::MakeAutoPtr<DSIExtGeneratedNameBuilder>(); }
        virtual void CreateSortKeyGetterFactory() { m_sortKeyGetterFactory = Support::MakeAutoPtr<DSIExtSortKeyGetterFactory>(); }
        virtual void CreateSupportedConversions() { m_supportedConversions = Support::MakeAutoPtr<DSIExtSupportedConversions>(); }
        /// The checker reads the connection's data-type utilities when there
        /// is a connection.
        virtual void CreateHashAggregationTypeChecker()
        {
            m_hashAggregationTypeChecker = Support::MakeAutoPtr<DSIExtHashAggregationTypeChecker>(m_connection);
        }

        /// Each null until its creator ran.
        DSIExtCellComparatorFactory* GetCellComparatorFactory() const { return m_cellComparatorFactory.Get(); }
        DSIExtCustomObjectFactory* GetCustomObjectFactory() const { return m_customObjectFactory.Get(); }
        DSIExtColumnFactory* GetColumnFactory() const { return m_columnFactory.Get(); }
        DSIExtGeneratedNameBuilder* GetGeneratedNameBuilder() const { return m_generatedNameBuilder.Get(); }
        DSIExtSupportedConversions* GetSupportedConversions() const { return m_supportedConversions.Get(); }
        DSIExtHashAggregationTypeChecker* GetHashAggregationTypeChecker() const
        {
            return m_hashAggregationTypeChecker.Get();
        }
        DSIExtSortKeyGetterFactory* GetSortKeyGetterFactory() const { return m_sortKeyGetterFactory.Get(); }

        DSIExtDataSource* GetDataEngine() const { return m_dataEngine; }
        DSI::IConnection* GetConnection() const { return m_connection; }

    protected:
        Support::AutoPtr<DSIExtCellComparatorFactory> m_cellComparatorFactory;
        Support::AutoPtr<DSIExtCustomObjectFactory> m_customObjectFactory;
        Support::AutoPtr<DSIExtColumnFactory> m_columnFactory;
        Support::AutoPtr<DSIExtGeneratedNameBuilder> m_generatedNameBuilder;
        Support::AutoPtr<DSIExtSupportedConversions> m_supportedConversions;
        Support::AutoPtr<DSIExtHashAggregationTypeChecker> m_hashAggregationTypeChecker;
        Support::AutoPtr<DSIExtSortKeyGetterFactory> m_sortKeyGetterFactory;

    private:
        DSIExtDataSource* m_dataEngine = nullptr;
        DSI::IConnection* m_connection;
    };
}
}
