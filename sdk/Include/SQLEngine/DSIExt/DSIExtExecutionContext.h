// DSIExtExecutionContext: one Execute of a prepared statement.  It walks the
// parameter sets one by one, runs the statement for each through the result
// factory's execution, records per-set status, errors and warnings, pauses
// when a set needs data pushed during execution, and finally hands over the
// results.
#pragma once

#include "DSI/Client/DSIResults.h"
#include "SQLEngine/Core/DSIExtParameterCacheManager.h"
#include "SQLEngine/Core/DSIExtPushedParamData.h"
#include "SQLEngine/Results/ETResultFactory.h"
#include "Support/AutoPtr.h"

#include <atomic>
#include <vector>

namespace Quarn
{
namespace DSI
{
    class IParameterSetIter;
    class IParameterSetStatusSet;
    class IParameterSource;
}

namespace Support
{
    class ErrorException;
    class ILogger;
    class IWarningListener;
    struct PostedDiagnostic;
}

namespace SQLEngine
{
    class DSIExtExecutorContext;
    class DSIExtSqlDataEngine;

    class DSIExtExecutionContext
    {
    public:
        /// The engine code that runs the statement may follow the sets.
        class Listener
        {
        public:
            enum Result : quarn_int32
            {
                OK = 0
            };

            virtual ~Listener() = default;
            virtual void OnParameterSetStart(quarn_uint32 in_paramSet) = 0;
            /// Must answer OK.
            virtual Result OnParameterSetEnd(quarn_uint32 in_paramSet) = 0;
            virtual void OnParameterSetFailed(quarn_uint32 in_paramSet) = 0;
        };

        /// in_cacheHandle: the data pushed before Execute (null when data is
        /// pushed during execution).
        DSIExtExecutionContext(DSIExtExecutorContext* in_executorContext, DSI::IParameterSetIter* in_inputs,
                               DSI::IParameterSetIter* in_outputs,
                               const DSIExtParameterCacheManager::Handle* in_cacheHandle,
                               DSI::IParameterSetStatusSet* in_statuses, ETResultFactory* in_resultFactory,
                               Support::IWarningListener* in_warningListener);
        virtual ~DSIExtExecutionContext();

        DSIExtExecutionContext(const DSIExtExecutionContext&) = delete;
        DSIExtExecutionContext& operator=(const DSIExtExecutionContext&) = delete;

        /// The results, or null when a set waits for pushed data.
        Support::AutoPtr<DSI::DSIResults> Execute();

        virtual quarn_uint32 GetCurrentParameterSet() { return m_currentParamSet; }
        virtual quarn_uint32 GetParameterSetCount() { return m_numParamSets; }

        /// Records the error against the set (status 4, row number the set).
        virtual void PostError(quarn_uint32 in_paramSet, const Support::ErrorException& in_error);
        virtual void MarkParameterSetFailed(quarn_uint32 in_paramSet);
        virtual void PostWarning(quarn_uint32 in_paramSet, const Support::ErrorException& in_warning);
        virtual void RegisterListener(Listener* in_listener);
        virtual void UnregisterListener(Listener* in_listener);

        /// A diagnostic posted to the statement's listener while the current
        /// set runs, without a row of its own: it is that set's, its row
        /// number the set's, and a warning gives the set its status 1.
        void PostOfCurrentSet(const Support::PostedDiagnostic& in_diagnostic);

        /// The set that waits for pushed data (0 for none) and the numbers of
        /// its parameters that need it, in the order of the input sources.
        quarn_uint32 GetWaitingParameterSet() const { return m_waitingParamSet; }
        const std::vector<quarn_uint16>& GetParametersNeedingData() const { return m_pushedParamNumbers; }

        /// The data the executor collected for the waiting set.
        void SetPushedData(DSIExtPushedParamMap in_data) { m_pushedData = std::move(in_data); }

    private:
        enum MoveResult
        {
            SET_CURRENT = 0,
            NO_SETS_LEFT = 1,
            CANCELED = 2,
            // A set failed with its rows sent in a send answered row by
            // row, and no set runs after a failed one.
            STOPPED = 3
        };

        void MoveParamSetIter(DSI::IParameterSetIter* in_iterator, const char* in_name, bool in_isAfterExecution);
        void FillSources(DSI::IParameterSetIter* in_iterator, std::vector<DSI::IParameterSource*>& out_sources);
        MoveResult MoveToNextParameterSet();
        bool ExecuteCurrentParameterSet();
        bool RunCurrentParameterSet();
        bool DoExecute();
        void ReportFailedSets();

        /// After a set went through: whether the target table still holds
        /// rows of it unsent, and since which set.
        void NoteUnsentChanges(quarn_uint32 in_paramSet);

        /// After a failure: when the table dropped the rows it held, the sets
        /// from the first unsent one to in_lastSet failed with in_error,
        /// posted on each of them unless in_isCallsRecord (the error goes
        /// up as the call's own record, which a lone set's would repeat).
        void FailDroppedSets(const ETTable* in_table, quarn_uint32 in_lastSet, const Support::ErrorException& in_error,
                             bool in_isCallsRecord = false);

        /// When the table answered a send row by row since it was last
        /// looked at: each set of its rows gets their outcome (a row not
        /// written fails its set with the row's own failure, or with
        /// in_cutOff for a row never sent; a row sent and not answered, or
        /// a set of rows both written and not, fails it of unknown
        /// outcome); the records are posted unless in_isCallsRecord. The
        /// rows past the sets ended belong to in_lastSet. Whether there was
        /// such an answer; out_anyFailed: whether a set failed by it.
        bool TakeRowOutcomes(const ETTable* in_table, quarn_uint32 in_lastSet,
                             const Support::ErrorException* in_cutOff, bool in_isCallsRecord = false,
                             bool* out_anyFailed = nullptr);

        /// At a set's end: the rows the table has finished by then.
        void NoteSetRows(const ETTable* in_table, quarn_uint32 in_paramSet);

        /// The first row of the set now running, in the table's numbers:
        /// where the sets share the table's write, the one after the rows of
        /// the sets before it.
        quarn_uint64 FirstRowOfCurrentSet(const ETTable& in_table) const;

        /// A failed set with rows in a send that went before the failed one
        /// (in_failedFirstRow its first row) may have been partly written.
        void MarkIfPartlySent(quarn_uint32 in_paramSet, quarn_uint64 in_setFirstRow, quarn_uint64 in_failedFirstRow);

        void PostDiagnostic(quarn_uint32 in_paramSet, const Support::ErrorException& in_diagnostic, bool in_isError);

        bool m_continueAfterError;
        DSIExtExecutorContext* m_executorContext;
        const std::atomic<bool>* m_cancelFlag;
        quarn_uint32 m_numParamSets;
        DSIExtSqlDataEngine* m_dataEngine;
        DSI::IParameterSetStatusSet* m_statuses;
        DSI::IParameterSetIter* m_inputs;
        DSI::IParameterSetIter* m_outputs;
        bool m_hasCacheHandle;
        DSIExtParameterCacheManager::Handle m_cacheHandle;
        std::vector<DSI::IParameterSource*> m_inputSources;
        std::vector<DSI::IParameterSource*> m_outputSources;
        Support::IWarningListener* m_warningListener;
        Support::ILogger* m_log;
        ETResultFactory* m_resultFactory;
        Listener* m_listener = nullptr;
        quarn_uint32 m_currentParamSet = 0;
        std::vector<quarn_uint32> m_failedParamSets;
        Support::AutoPtr<DSI::DSIResults> m_results;
        Support::AutoPtr<ETResultFactory::Execution> m_execution;
        std::vector<quarn_uint16> m_pushedParamNumbers;
        quarn_uint32 m_waitingParamSet = 0;
        DSIExtPushedParamMap m_pushedData;
        bool m_resultsHandedOver = false;
        bool m_executionStarted = false;
        // The first set whose rows the target table holds unsent (0: none),
        // and the table's count of dropped sends when it was seen.
        quarn_uint32 m_firstUnsentSet = 0;
        quarn_uint64 m_droppedChanges = 0;
        // The table's count of dropped sends when the current set began.
        quarn_uint64 m_droppedBeforeSet = 0;
        // Whether each set runs as a write of its own (Execution::RunsSetsAlone).
        bool m_areSetsAlone = false;
        // The table's count of sends answered row by row, as last taken.
        quarn_uint64 m_rowOutcomeReports = 0;
        // For each set ended since the table last held nothing unsent, in
        // order: the set, its first row and the table's finished rows at
        // its end (no rows of its own where the end is before the first).
        struct SetRows
        {
            quarn_uint32 m_set = 0;
            quarn_uint64 m_first = 0;
            quarn_uint64 m_end = 0;
        };
        std::vector<SetRows> m_setRowEnds;
        // The table's finished rows at the end of the last set, once a set
        // has ended.
        quarn_uint64 m_rowsAtSetEnd = 0;
        bool m_isRowsAtSetEndKnown = false;
    };
}
}
