// DSIExtEngineServices: the per-statement bundle of the engine's default
// behaviour objects, owned by the engine context.  A data engine puts its own
// objects in by overriding the creators.
#pragma once

#include "SQLEngine/DSIExt/DSIExtSupportedConversions.h"

#include <memory>

namespace Quarn
{
namespace DSI
{
    class IConnection;
}

namespace SQLEngine
{
    class DSIExtSqlDataEngine;

    class DSIExtEngineServices
    {
    public:
        /// The connection may be null.
        explicit DSIExtEngineServices(DSI::IConnection* in_connection) : m_connection(in_connection) {}
        virtual ~DSIExtEngineServices() = default;

        DSIExtEngineServices(const DSIExtEngineServices&) = delete;
        DSIExtEngineServices& operator=(const DSIExtEngineServices&) = delete;

        /// Binds the bundle to its data engine.  The supported conversions are
        /// made apart from it (the engine context calls their creator right
        /// after), so that a data engine's creator sees a bound bundle.
        virtual void Initialize(DSIExtSqlDataEngine* in_dataEngine) { m_dataEngine = in_dataEngine; }

        /// Replaces the supported-conversions object.
        virtual void CreateSupportedConversions() { m_supportedConversions = std::make_unique<DSIExtSupportedConversions>(); }

        /// Null until its creator ran.
        DSIExtSupportedConversions* GetSupportedConversions() const { return m_supportedConversions.get(); }

        DSIExtSqlDataEngine* GetDataEngine() const { return m_dataEngine; }
        DSI::IConnection* GetConnection() const { return m_connection; }

    protected:
        std::unique_ptr<DSIExtSupportedConversions> m_supportedConversions;

    private:
        DSIExtSqlDataEngine* m_dataEngine = nullptr;
        DSI::IConnection* m_connection;
    };
}
}
