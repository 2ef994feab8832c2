// DSIExtDataEngineContext: the per-statement state that the SQL engine
// consults while it builds, optimises and executes a statement: a snapshot of
// the data-engine properties, a cache of connection properties, the
// statement's memory context and cancel flag, the registered dynamic
// parameters, scope ids of common table expressions, the map of the data
// source's type names and the engine services bundle.  The data engine makes
// it on first use and shares it with its executors.
#pragma once

#include "DSI/MemoryManager/IMemoryContext.h"
#include "SQLEngine/Context/CustomBehaviorProvider.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/ThreadSafeSharedObject.h"

#include <atomic>
#include <map>
#include <memory>
#include <vector>

namespace Quarn
{
namespace DSI
{
    class IStatement;
    class StatementMemoryContext;
}

namespace Support
{
    class IWarningListener;
    class SqlCDataPool;
    class SqlConverterFactory;
    class SqlDataFactory;
    class SqlTypeMetadataFactory;
}

namespace SQLEngine
{
    using Support::quarn_wstring;

    class AEParameter;
    class DSIExtEngineServices;
    class DSIExtDataSource;

    class DSIExtDataEngineContext : public DSI::IMemoryContext
    {
    public:
        /// Takes a snapshot of the data engine's properties and sets up the
        /// engine services; "InvalidArgument" for a null statement or data
        /// engine.
        DSIExtDataEngineContext(DSI::IStatement* in_statement, DSIExtDataSource* in_dataEngine);

        const std::atomic<bool>* GetCancelFlag() override;
        const void* GetQueryID() override;
        quarn_uint32 GetTimeout() override;

        /// The statement's memory context (the memory manager's view of it).
        DSI::IMemoryContext* GetMemoryContext();

        /// The statement's query timeout in milliseconds (0: none).
        quarn_uint32 GetQueryTimeout() { return GetTimeout(); }

        virtual DSIExtEngineServices* GetEngineServices() { return m_engineServices.Get(); }

        /// The snapshot's value; "InvalidDataEngineProp" for a key it lacks.
        virtual const Support::AttributeData* GetProperty(quarn_int32 in_key) const;

        /// The data engine's replaceable behaviour (coercion handler,
        /// supported conversions); not owned, alive as long as the context.
        /// A context of a data engine that replaces nothing keeps the defaults.
        virtual CustomBehaviorProvider* GetCustomBehaviorProvider() { return &CustomBehaviorProvider::GetDefault(); }

        /// Fetched from the connection once, then answered from the cache;
        /// null when the connection has none.
        virtual const Support::AttributeData* GetConnectionProperty(quarn_int32 in_key);

        /// Whether property 0 was "Y" (in any letter case) when the context was made.
        bool GetProperty0Flag() const { return m_property0Flag; }

        /// Whether the application is a wide one (DSI_CONN_ANSI_APP 0).
        bool IsWideApplication() const { return m_isWideApplication; }

        /// Called by the builders for every dynamic parameter they create.
        /// The node is kept, not owned; the index of a non-default one is
        /// read here (a marker registered twice under one index counts once).
        /// A rewrite may drop a node it built twice (an aggregate that an
        /// equal one stands for), so the context watches the node's lifetime
        /// and ForgetDroppedParameters takes such a node off the lists.
        template <typename TParameter>
        void RegisterParameter(TParameter* in_parameter, bool in_takesDefaultValue)
        {
            // The node's type is complete where a statement registers its
            // markers; the context keeps them by pointer only.
            RegisterParameter(in_parameter, in_parameter->GetIndex(), in_parameter->GetLifetime(),
                              in_takesDefaultValue);
        }
        void RegisterParameter(AEParameter* in_parameter, quarn_uint16 in_index, std::weak_ptr<const void> in_lifetime,
                               bool in_takesDefaultValue);
        /// Takes the nodes destroyed since their registration off every list;
        /// a number whose first node went is listed with its next live one.
        void ForgetDroppedParameters();
        /// Forgets the registered parameters (a new text is being prepared).
        void ClearParameters();
        /// Every parameter node registered, a marker built twice with each node.
        const std::vector<AEParameter*>& GetParameters() const { return m_parameters; }
        const std::vector<AEParameter*>& GetAllParameters() const { return m_parameters; }
        const std::vector<AEParameter*>& GetNonDefaultParameters() const { return m_nonDefaultParameters; }
        const std::vector<AEParameter*>& GetDefaultParameters() const { return m_defaultParameters; }

        /// 1, 2, 3 ...
        quarn_uint32 GenerateCommonTableExprScopeID();

        /// The SQL type of a data source's type name (in any letter case), 0
        /// when it has none; the map is read from the type information once.
        quarn_int16 GetDataTypeForTypeName(const quarn_wstring& in_typeName);

        /// The environment's client kind (0 the ODBC layer, 3 an OLE DB client).
        quarn_int32 GetEnvironmentClientKind();
        bool IsODBC2Application();

        void SetCanceled(bool in_canceled);

        Support::SqlCDataPool* GetCDataPool();
        Support::SqlConverterFactory* GetConverterFactory();
        Support::SqlDataFactory* GetSqlDataFactory();
        Support::SqlTypeMetadataFactory* GetSqlTypeMetadataFactory();

        DSI::IStatement* GetStatement() const { return m_statement; }
        DSIExtDataSource* GetDataEngine() const { return m_dataEngine; }
        Support::IWarningListener* GetWarningListener() const { return m_warningListener; }

        /// 30 characters, a letter "A" to "Z" and then letters and digits.
        static quarn_wstring GenerateRandomIdentifier();

    protected:
        /// A context without a statement, for engine parts that supply the
        /// connection properties themselves; it has a cancel flag of its own
        /// and none of the statement's services.
        DSIExtDataEngineContext();

        ~DSIExtDataEngineContext() override;

    private:
        void BuildTypeNameMap();

        std::map<quarn_int32, Support::AutoPtr<Support::AttributeData>> m_connectionProperties;
        std::map<quarn_int32, Support::AutoPtr<Support::AttributeData>> m_properties;
        std::map<quarn_wstring, quarn_int16> m_typeNames;
        /// One registration, in the order the builders reached the markers.
        struct RegisteredParameter
        {
            AEParameter* m_node;
            std::weak_ptr<const void> m_lifetime;
            quarn_uint16 m_index;
            bool m_takesDefaultValue;
        };
        void ListParameter(const RegisteredParameter& in_registration);

        std::vector<RegisteredParameter> m_registrations;
        std::vector<AEParameter*> m_parameters;
        std::vector<AEParameter*> m_nonDefaultParameters;
        std::vector<AEParameter*> m_defaultParameters;
        /// The parameter numbers already in m_nonDefaultParameters.
        std::vector<bool> m_registeredIndices;
        DSIExtDataSource* m_dataEngine;
        Support::IWarningListener* m_warningListener;
        Support::AutoPtr<DSIExtEngineServices> m_engineServices;
        DSI::IStatement* m_statement;
        Support::SharedPtr<DSI::StatementMemoryContext> m_memoryContext;
        quarn_uint32 m_nextCteScopeId;
        bool m_isWideApplication;
        bool m_property0Flag;
        bool m_isTypeNameMapBuilt;
        std::atomic<bool> m_ownCancelFlag;
    };
}
}
