// DSIExtExecutorContext: what the materializer and the execution-tree
// operators see of their surroundings while a prepared statement runs: the
// warning listener, the statement's cancel flag and memory context, the
// passdown factory, the default behaviour object, the statement being
// materialized and a random-number state.  It lives as long as the executor.
#pragma once

#include "DSI/MemoryManager/IMemoryContext.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "Support/IWarningListener.h"
#include "Support/ThreadSafeSharedObject.h"

#include <random>

namespace Quarn
{
namespace Support
{
    class ILogger;
}

namespace SQLEngine
{
    class AEStatement;
    class DSIExtDefaultBehavior;
    class DSIExtOperationHandlerFactory;
    class DSIExtQueryExecutor;

    class DSIExtExecutorContext : public DSI::IMemoryContext
    {
    public:
        DSIExtExecutorContext(Support::SharedPtr<DSIExtDataEngineContext> in_engineContext,
                              DSIExtQueryExecutor* in_executor, Support::ILogger* in_log);

        const std::atomic<bool>* GetCancelFlag() override { return m_engineContext->GetCancelFlag(); }
        const void* GetQueryID() override { return m_engineContext->GetQueryID(); }
        quarn_uint32 GetTimeout() override { return m_engineContext->GetTimeout(); }
        DSI::IMemoryContext* GetMemoryContext() { return m_engineContext->GetMemoryContext(); }
        quarn_uint32 GetQueryTimeout() { return m_engineContext->GetQueryTimeout(); }

        DSIExtDataEngineContext* GetDataEngineContext() const { return m_engineContext.Get(); }
        DSIExtQueryExecutor* GetQueryExecutor() const { return m_executor; }
        Support::ILogger* GetLog() const { return m_log; }

        /// The listener of the current execution; one must be set. What is
        /// posted to it while an execution runs one of its parameter sets,
        /// without a row of its own, is that set's
        /// (the running set's poster takes it); the operators keep
        /// this listener across executions, so it stays the same object.
        Support::IWarningListener* GetWarningListener() const;
        void SetWarningListener(Support::IWarningListener* in_listener);

        /// The listener of the current execution, or null when none was set.
        Support::IWarningListener* FindWarningListener() const;

        /// What takes the diagnostics of the parameter set that runs now
        /// (the execution's, which marks them with the set's row); null
        /// between sets.
        void SetRunningSet(Support::IWarningListener* in_setPoster) { m_setListener.m_setPoster = in_setPoster; }

        /// Stores a statement, or clears it with null; "InvalidArgument" for
        /// a statement while another is stored.
        void SetCurrentlyMaterializingStatement(AEStatement* in_statement);
        AEStatement* GetCurrentlyMaterializingStatement() const { return m_materializingStatement; }

        void SetCanceled(bool in_canceled) { m_engineContext->SetCanceled(in_canceled); }

        void SetOperationHandlerFactory(DSIExtOperationHandlerFactory* in_factory) { m_handlerFactory = in_factory; }
        DSIExtOperationHandlerFactory* GetOperationHandlerFactory() const { return m_handlerFactory; }
        void SetDefaultBehavior(DSIExtDefaultBehavior* in_behavior) { m_defaultBehavior = in_behavior; }
        DSIExtDefaultBehavior* GetDefaultBehavior() const { return m_defaultBehavior; }

        /// Whether the parameter-array connection property (row counts 95 or
        /// result sets 149) asks for one result for the whole array (value 2).
        /// Any other key is an assertion failure.
        bool IsParameterArrayAggregated(quarn_int32 in_key) const;

        /// A uniform double in [0, 1) of 53 random bits; the first draw of an
        /// unseeded state seeds it from the system's random source.
        double DrawRandom();

        /// Seeds the state (the seeded form of the random scalar function).
        void SeedRandom(quarn_uint32 in_seed);

    protected:
        ~DSIExtExecutorContext() override = default;

    private:
        Support::SharedPtr<DSIExtDataEngineContext> m_engineContext;
        DSIExtQueryExecutor* m_executor;
        Support::ILogger* m_log;
        DSIExtOperationHandlerFactory* m_handlerFactory = nullptr;
        DSIExtDefaultBehavior* m_defaultBehavior = nullptr;
        /// The execution's listener, behind the one the operators are given.
        class SetListener : public Support::IWarningListener
        {
        public:
            void Post(const Support::PostedDiagnostic& in_diagnostic) override;
            Support::quarn_string GetLocale() override { return m_target->GetLocale(); }
            void SetLocale(const Support::quarn_string& in_locale) override { m_target->SetLocale(in_locale); }

            Support::IWarningListener* m_target = nullptr;
            Support::IWarningListener* m_setPoster = nullptr;
        };

        mutable SetListener m_setListener;
        AEStatement* m_materializingStatement = nullptr;
        std::mt19937 m_random;
        bool m_isRandomSeeded = false;
    };
}
}
