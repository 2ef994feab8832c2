// One Execute of a prepared statement: the walk over the parameter sets, the
// per-set statuses and diagnostics, the pause for data pushed during
// execution, and the hand-over of the results.
#include "SQLEngine/DSIExt/DSIExtExecutionContext.h"

#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Core/IParameterSet.h"
#include "DSI/Core/IParameterSource.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "SQLEngine/ETree/Relational/ETTable.h"
#include "Support/Exceptions/DiagState.h"
#include "Support/IWarningListener.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/QuarnAssert.h"

#include <algorithm>
#include <limits>

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    const char* const DEX_NS = "Quarn::SQLEngine";
    const char* const DEX_CLASS = "DSIExtExecutionContext";

    // Bit 1 of DSI_CONN_STOP_ON_ERROR: the sets after a failed one do not run.
    constexpr quarn_uint32 DEX_STOP_AFTER_FAILED_SET = 2;

    /// A set's number as the row number of its diagnostics: numbers above
    /// 32 bits' signed range are unknown rows (-2).
    quarn_signed_native DexRowOfSet(quarn_uint32 in_paramSet)
    {
        // 2147483647 is still given as it is, while 2147483648 becomes -2. Without the test, such
        // a number would turn negative where the native type has 32 bits.
        return (in_paramSet > static_cast<quarn_uint32>(std::numeric_limits<quarn_int32>::max()))
                   ? -2
                   : static_cast<quarn_signed_native>(in_paramSet);
    }

    /// While a set runs, what the statement's operators post is the set's.
    class RunningSet : public Support::IWarningListener
    {
    public:
        // Registers itself for as long as the object lives, so its scope must enclose the run of
        // exactly one set.
        RunningSet(DSIExtExecutorContext& in_executorContext, DSIExtExecutionContext* in_execution) :
            m_executorContext(in_executorContext), m_execution(in_execution)
        {
            m_executorContext.SetRunningSet(this);
        }

        // Runs on an exception too, so the executor context is not left with a pointer to a dead
        // object. It sets null and does not restore an earlier listener, so two of these must not
        // be nested.
        ~RunningSet() override { m_executorContext.SetRunningSet(nullptr); }

        // A copy would clear the registration when it is destroyed, while the first object still
        // counts on it.
        RunningSet(const RunningSet&) = delete;
        RunningSet& operator=(const RunningSet&) = delete;

        void Post(const Support::PostedDiagnostic& in_diagnostic) override { m_execution->PostOfCurrentSet(in_diagnostic); }

    private:
        DSIExtExecutorContext& m_executorContext;
        DSIExtExecutionContext* m_execution;
    };

    // Reads a property that may be absent (taken as 0) or be stored as a signed number. The cast
    // keeps the bits, so a stored -1 reads as 4294967295 and a test of single bits gives the same
    // answer for both types.
    quarn_uint32 DexReadUnsigned(const Support::AttributeData* in_value)
    {
        if (nullptr == in_value)
        {
            return 0;
        }
        if (Support::ATTR_UINT32 == in_value->GetAttributeType())
        {
            return in_value->GetUInt32Value();
        }
        return static_cast<quarn_uint32>(in_value->GetInt32Value());
    }
}

    // Prepares the walk but runs no set. The output iterator is placed on the first set here,
    // while the input iterator is left for RunCurrentParameterSet to move. Without statuses the
    // number of sets is 0, and then Execute just returns the empty results. in_executorContext
    // must not be null, as the initializers already read it.
    DSIExtExecutionContext::DSIExtExecutionContext(DSIExtExecutorContext* in_executorContext,
                                                   DSI::IParameterSetIter* in_inputs,
                                                   DSI::IParameterSetIter* in_outputs,
                                                   const DSIExtParameterCacheManager::Handle* in_cacheHandle,
                                                   DSI::IParameterSetStatusSet* in_statuses,
                                                   ETResultFactory* in_resultFactory,
                                                   Support::IWarningListener* in_warningListener) :
        m_continueAfterError(true),
        m_executorContext(in_executorContext),
        m_cancelFlag(in_executorContext->GetCancelFlag()),
        m_numParamSets((nullptr == in_statuses) ? 0 : in_statuses->GetStatusSetCount()),
        m_dataEngine(DSIExtSqlDataEngine::OfContext(in_executorContext->GetDataEngineContext())),
        m_statuses(in_statuses),
        m_inputs(in_inputs),
        m_outputs(in_outputs),
        m_hasCacheHandle((nullptr != in_cacheHandle) && !in_cacheHandle->IsNull()),
        m_warningListener(in_warningListener),
        m_log(in_executorContext->GetLog()),
        m_resultFactory(in_resultFactory),
        m_results(new DSI::DSIResults())
    {
        QUARN_ASSERT(nullptr != m_resultFactory);
        if (m_hasCacheHandle)
        {
            m_cacheHandle = *in_cacheHandle;
        }
        DSIExtDataEngineContext* engineContext = in_executorContext->GetDataEngineContext();
        // An ODBC 2 application stops at the first failed set whatever the property says. For
        // others bit 1 decides: the values 0 and 1 go on, 2 and 3 stop.
        m_continueAfterError =
            !engineContext->IsODBC2Application() &&
            (0 == (DexReadUnsigned(engineContext->GetConnectionProperty(DSI::DSI_CONN_STOP_ON_ERROR)) &
                   DEX_STOP_AFTER_FAILED_SET));
        // With no sets the engine is not told of a start, so m_executionStarted stays unset and
        // the destructor reports no end.
        if (0 == m_numParamSets)
        {
            return;
        }

        // Start and finish are told to the engine in pairs. This flag, together with
        // m_resultsHandedOver, tells the destructor whether a finish is still owed.
        m_executionStarted = true;
        m_dataEngine->OnExecutionStarted(this);
        try
        {
            FillSources(m_inputs, m_inputSources);
            FillSources(m_outputs, m_outputSources);
            // The output iterator stands one step ahead of the input one: a set's outputs must be
            // at hand before the set runs, so the first move is made here and each later one after
            // a set has run.
            MoveParamSetIter(m_outputs, "Output", false);
            // Replaces the sources read before the move with those of the first set.
            FillSources(m_outputs, m_outputSources);

            bool anyMetadataChanged = false;
            for (const std::vector<DSI::IParameterSource*>* sources : {&m_inputSources, &m_outputSources})
            {
                for (DSI::IParameterSource* source : *sources)
                {
                    // Once one source has reported a change, the rest are not asked.
                    anyMetadataChanged = anyMetadataChanged || source->IsMetadataChanged();
                }
            }
            // Needs both source lists filled, so it comes last; from here on m_execution is set
            // until DoExecute gives it away.
            m_execution = m_resultFactory->CreateStatementExecution(m_numParamSets, anyMetadataChanged, this);
        }
        catch (...)
        {
            // The destructor does not run for a context that was never made.
            m_dataEngine->OnExecutionFinished(this);
            throw;
        }
    }

    // Tells the engine of the end when Execute did not, for example when the context is dropped
    // while a set still waits for pushed data. Errors are logged and kept in, as one that left a
    // destructor would end the process.
    DSIExtExecutionContext::~DSIExtExecutionContext()
    {
        if (m_executionStarted && !m_resultsHandedOver)
        {
            try
            {
                m_dataEngine->OnExecutionFinished(this);
            }
            catch (...)
            {
                QUARN_LOG_CURRENT_EXCEPTION(m_log, DEX_NS, DEX_CLASS, "~DSIExtExecutionContext");
            }
        }
    }

    // Returns an empty pointer when a set waits for pushed data: the caller then supplies the data
    // and calls again, and the walk resumes at that set. Once it has returned results or thrown,
    // it must not be called again.
    Support::AutoPtr<DSI::DSIResults> DSIExtExecutionContext::Execute()
    {
        QUARN_ASSERT(!m_resultsHandedOver && "Execute() called after it already returned results or threw!");
        if (m_numParamSets > 0)
        {
            bool isDone = false;
            try
            {
                isDone = DoExecute();
            }
            catch (...)
            {
                m_results.Reset();
                // Set before the engine is told, so that the destructor does not tell it a second
                // time, even if the call below throws.
                m_resultsHandedOver = true;
                // A second error from the engine is only logged, so that the caller gets the one
                // that ended the execution.
                try
                {
                    m_dataEngine->OnExecutionFinished(this);
                }
                catch (...)
                {
                    QUARN_LOG_CURRENT_EXCEPTION(m_log, DEX_NS, DEX_CLASS, "Execute");
                }
                throw;
            }
            if (!isDone)
            {
                // m_resultsHandedOver stays false here, which keeps a further call allowed and
                // leaves the finish to that call or to the destructor.
                return {};
            }
            m_resultsHandedOver = true;
            // Here an error of the engine does go up to the caller. The flag is already set, so
            // the destructor will not repeat the call.
            m_dataEngine->OnExecutionFinished(this);
        }
        m_resultsHandedOver = true;
        return std::move(m_results);
    }

    // Moves an iterator and aborts the process when it disagrees with the status set about the
    // number of sets. With 3 sets, the move after set 2 must find another (3 <= 3) and the move
    // after set 3 must not (4 <= 3 is false). A move before execution counts the current set
    // itself.
    void DSIExtExecutionContext::MoveParamSetIter(DSI::IParameterSetIter* in_iterator, const char* in_name,
                                                  bool in_isAfterExecution)
    {
        if (nullptr == in_iterator)
        {
            return;
        }
        // Widened to 64 bits first, so that adding 1 to the highest 32-bit number does not wrap to
        // 0.
        const bool shouldHaveSet = (static_cast<quarn_uint64>(m_currentParamSet) + (in_isAfterExecution ? 1 : 0)) <=
                                   m_numParamSets;
        const bool hadSet = in_iterator->Next();
        if (hadSet != shouldHaveSet)
        {
            Support::quarn_abort(__func__, __FILE__, __LINE__,
                                 "%s parameter set iterator unexpectedly %s another parameter set "
                                 "(ParamSet=%u,NumSets=%u,IsAfterExec=%s)",
                                 in_name, hadSet ? "had" : "didn't have", m_currentParamSet, m_numParamSets,
                                 in_isAfterExecution ? "True" : "False");
        }
    }

    void DSIExtExecutionContext::FillSources(DSI::IParameterSetIter* in_iterator,
                                             std::vector<DSI::IParameterSource*>& out_sources)
    {
        // Cleared even when there is no iterator or no current set, so no pointer of an earlier
        // set remains in the list.
        out_sources.clear();
        DSI::IParameterSet* current = (nullptr == in_iterator) ? nullptr : in_iterator->GetCurrentParameterSet();
        if (nullptr != current)
        {
            current->GetParameters(out_sources);
        }
    }

    // Closes the set that has just run and then opens the next one. The order of the closing steps
    // matters: the set's row range is noted, then the row answers are matched against the ranges,
    // and only then may NoteUnsentChanges throw the ranges away.
    DSIExtExecutionContext::MoveResult DSIExtExecutionContext::MoveToNextParameterSet()
    {
        if (m_currentParamSet > 0)
        {
            ReportFailedSets();
            m_statuses->SetStatus(m_currentParamSet, DSI::DSI_PARAM_SET_SUCCESS);
            // A send the set's rows filled may have been answered row by
            // row: the sets of its rows are told now.
            const ETTable* table = m_execution.IsNull() ? nullptr : m_execution->GetWriteTarget();
            NoteSetRows(table, m_currentParamSet);
            bool anyFailed = false;
            // TakeRowOutcomes stands first in the condition because it has to run for its effects
            // whatever m_continueAfterError says, and because it fills anyFailed for the test
            // behind it.
            const bool isStopped =
                TakeRowOutcomes(table, m_currentParamSet, nullptr, false, &anyFailed) && anyFailed && !m_continueAfterError;
            // Tells the listener of the sets the row answers have just failed, before it hears
            // that the current set has ended.
            ReportFailedSets();
            NoteUnsentChanges(m_currentParamSet);
            if (nullptr != m_listener)
            {
                const Listener::Result result = m_listener->OnParameterSetEnd(m_currentParamSet);
                QUARN_ASSERT(Listener::OK == result);
            }
            if (isStopped)
            {
                // The set's end has been told by now and the number is not advanced, so the
                // stopped set stays the current one.
                return STOPPED;
            }
        }
        if (m_currentParamSet >= m_numParamSets)
        {
            // The number stays at the last set. DoExecute relies on that when the final send fails
            // and the failure has to be spread up to this set.
            return NO_SETS_LEFT;
        }
        // Advanced before the cancel flag is read, so a cancel counts against the set that was
        // about to run: when it comes after set 2 of 5, set 3 gets the error and sets 4 and 5 are
        // not touched.
        ++m_currentParamSet;
        if (m_cancelFlag->load())
        {
            return CANCELED;
        }
        if (nullptr != m_listener)
        {
            m_listener->OnParameterSetStart(m_currentParamSet);
        }
        return SET_CURRENT;
    }

    // Runs the set and then moves the outputs on to the next one. Returns false, with the outputs
    // left where they are, when the set first needs pushed data. On an error the outputs are moved
    // all the same, so that the next set does not write into those of the failed one.
    bool DSIExtExecutionContext::ExecuteCurrentParameterSet()
    {
        bool isOutputMoved = false;
        try
        {
            if (!RunCurrentParameterSet())
            {
                return false;
            }
            m_waitingParamSet = 0;
            // A move that fails is not tried a second time.
            isOutputMoved = true;
            MoveParamSetIter(m_outputs, "Output", true);
            FillSources(m_outputs, m_outputSources);
            return true;
        }
        catch (...)
        {
            QUARN_LOG_CURRENT_EXCEPTION(m_log, DEX_NS, DEX_CLASS, "ExecuteCurrentParameterSet[Outer]");
            // A failed set is over: it must not be taken for one that still
            // waits for data, and both iterators must stand past it.
            m_waitingParamSet = 0;
            if (!isOutputMoved)
            {
                MoveParamSetIter(m_outputs, "Output", true);
                FillSources(m_outputs, m_outputSources);
            }
            throw;
        }
    }

    // Handles two visits to a set. On the first, m_waitingParamSet is 0: the inputs are moved and
    // checked for pushed values, and the set may be put off. On the second, the data has arrived
    // in m_pushedData and the set runs with the sources read before.
    bool DSIExtExecutionContext::RunCurrentParameterSet()
    {
        const DSIExtPushedParamMap* data = nullptr;
        if (0 == m_waitingParamSet)
        {
            // Done on the first visit alone; moving again on the second would skip a set.
            MoveParamSetIter(m_inputs, "Input", false);
            FillSources(m_inputs, m_inputSources);
            if (m_hasCacheHandle)
            {
                DSIExtPushedParamCache& cache = m_cacheHandle.GetCache();
                auto found = cache.find(m_currentParamSet);
                // With a cache handle a set is not made to wait. If the cache has nothing for its
                // number, it runs with null as its data.
                data = (cache.end() == found) ? nullptr : &found->second;
            }
            else
            {
                m_pushedParamNumbers.clear();
                for (DSI::IParameterSource* source : m_inputSources)
                {
                    if (source->IsPushedValue())
                    {
                        m_pushedParamNumbers.push_back(source->GetParameterNumber());
                    }
                }
                if (!m_pushedParamNumbers.empty())
                {
                    // Remembers the set, so that the next Execute comes straight back to it
                    // without closing it or opening another.
                    m_waitingParamSet = m_currentParamSet;
                    return false;
                }
            }
        }
        else
        {
            data = &m_pushedData;
        }

        try
        {
            const ETTable* target = m_execution->GetWriteTarget();
            // Taken before the set runs, so that FailDroppedSets can see by a changed count that
            // rows were dropped during this very set.
            m_droppedBeforeSet = (nullptr == target) ? 0 : target->GetDroppedChangeCount();
            m_areSetsAlone = m_execution->RunsSetsAlone();
            // Lives until the end of the try block, so what operators post during the call below
            // goes to this set.
            const RunningSet running(*m_executorContext, this);
            m_execution->ExecuteCurrentParameterSet(m_currentParamSet, m_inputSources, m_outputSources, data);
        }
        catch (...)
        {
            QUARN_LOG_CURRENT_EXCEPTION(m_log, DEX_NS, DEX_CLASS, "ExecuteCurrentParameterSet[Inner]");
            throw;
        }
        return true;
    }

    // Walks the sets until none is left, one stops the walk or a cancel ends it, and then makes
    // the results. Returns false when a set waits for data, with all state kept for the next call.
    // Only an ErrorException is turned into a set's failure; other exceptions pass through to
    // Execute.
    bool DSIExtExecutionContext::DoExecute()
    {
        bool isCanceled = false;
        for (;;)
        {
            try
            {
                // A set that waited is already open, so the walk goes on with it and not with the
                // next one.
                if (0 == m_waitingParamSet)
                {
                    const MoveResult moved = MoveToNextParameterSet();
                    if ((NO_SETS_LEFT == moved) || (STOPPED == moved))
                    {
                        break;
                    }
                    if (CANCELED == moved)
                    {
                        PostError(m_currentParamSet,
                                  QRSqlEngineException(Support::DIAG_OPER_CANCELED, quarn_wstring(u"OperationCanceled")));
                        isCanceled = true;
                        break;
                    }
                }
                if (!ExecuteCurrentParameterSet())
                {
                    return false;
                }
            }
            catch (const Support::ErrorException& e)
            {
                const ETTable* table = m_execution.IsNull() ? nullptr : m_execution->GetWriteTarget();
                // When the table has row answers to give, they decide which sets failed. Otherwise
                // the error belongs to the current set, and to the earlier sets whose rows were
                // lost with it.
                if (TakeRowOutcomes(table, m_currentParamSet, &e))
                {
                    // The send was cut off while the set ran: whatever of
                    // it was answered written, the set did not end.
                    if (DSI::DSI_PARAM_SET_ERROR != m_statuses->GetStatus(m_currentParamSet))
                    {
                        PostError(m_currentParamSet, e);
                        m_statuses->MarkOutcomeUnknown(m_currentParamSet);
                    }
                }
                else
                {
                    PostError(m_currentParamSet, e);
                    // Must follow PostError: for a set that ran with nothing held before it,
                    // FailDroppedSets acts only when the status is already an error.
                    FailDroppedSets(table, m_currentParamSet, e);
                }
                const bool isCancel = (Support::DIAG_OPER_CANCELED == e.GetDiagState());
                if (isCancel || !m_continueAfterError)
                {
                    if (nullptr != m_listener)
                    {
                        // The walk ends here, so MoveToNextParameterSet will not be called to tell
                        // the listener of this set's end.
                        m_listener->OnParameterSetEnd(m_currentParamSet);
                    }
                    isCanceled = isCancel;
                    break;
                }
            }
        }

        // Checked only for a walk that had to reach the last set; a canceled or stopped one may
        // leave input sets unread.
        if (!isCanceled && m_continueAfterError && (nullptr != m_inputs) && m_inputs->Next())
        {
            Support::quarn_abort(__func__, __FILE__, __LINE__, "%s",
                                 "Input parameter set iterator had another parameter set at the end of execution.");
        }
        ReportFailedSets();
        // Ending the execution sends what the table still holds: when that
        // fails, the sets whose rows went with it failed too.
        const ETTable* target = m_execution.IsNull() ? nullptr : m_execution->GetWriteTarget();
        try
        {
            // Gives m_execution away, which is why the write target was fetched before this line.
            m_resultFactory->MakeResults(std::move(m_execution), m_statuses, *m_results);
        }
        catch (const Support::ErrorException& e)
        {
            // The error goes up as the call's record: with one parameter set
            // alone, a record of that set would say the same twice (with
            // the records that follow it, such as a counter update's
            // unknown outcome).
            const bool isCallsRecord = m_statuses->GetStatusSetCount() <= 1;
            // The row answers come first here too: they name the sets whose rows failed, while
            // FailDroppedSets has to work that out from the row numbers.
            if (!TakeRowOutcomes(target, m_currentParamSet, &e, isCallsRecord))
            {
                FailDroppedSets(target, m_currentParamSet, e, isCallsRecord);
            }
            // Has to come before the rethrow, because Execute then tells the engine that the
            // execution is over.
            ReportFailedSets();
            throw;
        }
        // The last send may have been answered row by row.
        TakeRowOutcomes(target, m_currentParamSet, nullptr);
        ReportFailedSets();
        // The arrow matters: this calls the results' own Reset. With a dot, as in the handler in
        // Execute, it would act on the pointer.
        m_results->Reset();
        return true;
    }

    // Keeps m_firstUnsentSet at the first set whose end left changes in the table, with 0 for
    // none. If sets 1 to 3 leave rows unsent it stays 1, so a failing send during set 4 is traced
    // back to set 1. Once nothing is held, the row ranges are no longer needed.
    void DSIExtExecutionContext::NoteUnsentChanges(quarn_uint32 in_paramSet)
    {
        const ETTable* table = m_execution.IsNull() ? nullptr : m_execution->GetWriteTarget();
        if ((nullptr == table) || !table->HasUnsentChanges())
        {
            m_firstUnsentSet = 0;
            m_setRowEnds.clear();
            return;
        }
        if (0 == m_firstUnsentSet)
        {
            m_firstUnsentSet = in_paramSet;
            // The count to compare with later: as long as it has not changed, no held rows were
            // lost.
            m_droppedChanges = table->GetDroppedChangeCount();
        }
    }

    // Fails the sets whose rows were lost when a send failed, which may be sets that had ended
    // well before. Suppose set 1 has rows 1 to 4, set 2 has rows 5 to 8 and the failed send began
    // at row 6. Set 1 is passed over, while set 2 fails with an unknown outcome, as its row 5 had
    // gone through.
    void DSIExtExecutionContext::FailDroppedSets(const ETTable* in_table, quarn_uint32 in_lastSet,
                                                 const Support::ErrorException& in_error, bool in_isCallsRecord)
    {
        const quarn_uint32 first = m_firstUnsentSet;
        // Cleared at once, so the same loss is not charged to these sets a second time.
        m_firstUnsentSet = 0;
        if ((0 == first) && (nullptr != in_table) && (in_table->GetDroppedChangeCount() != m_droppedBeforeSet) &&
            (DSI::DSI_PARAM_SET_ERROR == m_statuses->GetStatus(in_lastSet)))
        {
            // Nothing was held before the set: its own rows went alone, in
            // the send that failed, or some of them in a send before it.
            if (in_table->IsLastDropOutcomeUnknown())
            {
                m_statuses->MarkOutcomeUnknown(in_lastSet);
            }
            else
            {
                MarkIfPartlySent(in_lastSet, FirstRowOfCurrentSet(*in_table), in_table->GetLastDropFirstRow());
            }
            return;
        }
        if ((0 == first) || (nullptr == in_table) || (in_table->GetDroppedChangeCount() == m_droppedChanges))
        {
            // Nothing was held, or what was held reached the data store.
            return;
        }
        // A send cut off once it had gone may have been applied: its sets
        // fail, and what is told of them must not count them unwritten.
        const bool isOutcomeUnknown = in_table->IsLastDropOutcomeUnknown();
        // Where the table tells which rows the send held, a set held since
        // that sent all its rows before them (in a send that went through),
        // or had none, lost nothing.
        const quarn_uint64 dropFirst = in_table->GetLastDropFirstRow();
        // The ranges were added as the sets ended and so are in the order of the set numbers; one
        // pass over them is enough.
        auto ended = m_setRowEnds.begin();
        for (quarn_uint32 set = first; set <= in_lastSet; ++set)
        {
            while ((m_setRowEnds.end() != ended) && (ended->m_set < set))
            {
                ++ended;
            }
            const bool isEnded = (m_setRowEnds.end() != ended) && (ended->m_set == set);
            // A set without a noted range is still running, so its first row is worked out from
            // the end of the set before it.
            const quarn_uint64 setFirst = isEnded ? ended->m_first : FirstRowOfCurrentSet(*in_table);
            // An ended set is skipped when its last row lies before the failed send, or when it
            // had no rows, which shows as an end before its first row. With dropFirst at 0 the
            // rows are not known and no set is skipped.
            if ((0 != dropFirst) && isEnded && ((ended->m_end < dropFirst) || (ended->m_end < ended->m_first)))
            {
                continue;
            }
            if (DSI::DSI_PARAM_SET_ERROR != m_statuses->GetStatus(set))
            {
                if (!in_isCallsRecord)
                {
                    // Left out when the error goes up as the call's own record; the set is still
                    // marked as failed below.
                    PostDiagnostic(set, in_error, true);
                }
                MarkParameterSetFailed(set);
            }
            if (isOutcomeUnknown)
            {
                m_statuses->MarkOutcomeUnknown(set);
            }
            else
            {
                MarkIfPartlySent(set, setFirst, dropFirst);
            }
        }
    }

    // Gives the number of the first row the current set writes. If 10 rows were finished when the
    // previous set ended, it is 11, unless the write itself began later.
    quarn_uint64 DSIExtExecutionContext::FirstRowOfCurrentSet(const ETTable& in_table) const
    {
        // A set run alone is the table's write; sets that share one write
        // follow each other in it. A set of a kept tree's first execution
        // begins where the write does.
        const quarn_uint64 writeFirst = in_table.GetWriteFirstRow();
        if (m_areSetsAlone || !m_isRowsAtSetEndKnown)
        {
            return writeFirst;
        }
        return std::max(writeFirst, m_rowsAtSetEnd + 1);
    }

    // Example: a set begins at row 5 and the failed send at row 9, so rows 5 to 8 are through. A
    // first row of 0 on either side means the split is not known, and nothing is marked.
    void DSIExtExecutionContext::MarkIfPartlySent(quarn_uint32 in_paramSet, quarn_uint64 in_setFirstRow,
                                                  quarn_uint64 in_failedFirstRow)
    {
        // The rows before the failed send's went in a send that went
        // through: the set is neither written nor left unwritten.
        if ((0 != in_setFirstRow) && (in_setFirstRow < in_failedFirstRow) &&
            (DSI::DSI_PARAM_SET_ERROR == m_statuses->GetStatus(in_paramSet)))
        {
            m_statuses->MarkOutcomeUnknown(in_paramSet);
        }
    }

    // Notes which rows belong to a set, once per set. If 10 rows were finished before and 14 are
    // now, the set has rows 11 to 14; a set without rows gets 11 to 10.
    void DSIExtExecutionContext::NoteSetRows(const ETTable* in_table, quarn_uint32 in_paramSet)
    {
        if ((nullptr != in_table) && (m_setRowEnds.empty() || (m_setRowEnds.back().m_set != in_paramSet)))
        {
            const quarn_uint64 end = in_table->GetFinishedRowCount();
            // Must come before m_rowsAtSetEnd is changed, because FirstRowOfCurrentSet still needs
            // the end of the previous set.
            m_setRowEnds.push_back(SetRows{in_paramSet, FirstRowOfCurrentSet(*in_table), end});
            m_rowsAtSetEnd = end;
            m_isRowsAtSetEndKnown = true;
        }
    }

    // Turns the table's row-by-row answers into set statuses. Returns true when there was a new
    // report to use; otherwise out_anyFailed is left untouched, so the caller has to set it first.
    // in_cutOff stands in for a failed set whose rows bring no error of their own.
    bool DSIExtExecutionContext::TakeRowOutcomes(const ETTable* in_table, quarn_uint32 in_lastSet,
                                                 const Support::ErrorException* in_cutOff, bool in_isCallsRecord,
                                                 bool* out_anyFailed)
    {
        if ((nullptr == in_table) || (in_table->GetRowOutcomeReportCount() == m_rowOutcomeReports))
        {
            return false;
        }
        // Remembered before the test for empty answers, so one report is not looked at twice.
        m_rowOutcomeReports = in_table->GetRowOutcomeReportCount();
        // A table that has begun a write since answers for no earlier one.
        if (in_table->GetLastRowOutcomes().empty())
        {
            return false;
        }
        // What the rows of one set add up to. The three flags can be true together, as a set's
        // rows may meet different fates.
        struct SetFate
        {
            quarn_uint32 m_set = 0;
            quarn_uint64 m_firstRow = 0;
            bool m_isAnyWritten = false;
            bool m_isAnyNotWritten = false;
            bool m_isAnyUnknown = false;
            const Support::ErrorException* m_error = nullptr;
        };
        std::vector<SetFate> fates;
        size_t end = 0;
        for (const DSIExtRowOutcome& row : in_table->GetLastRowOutcomes())
        {
            // The rows come in the order they were finished, as the sets do.
            while ((end < m_setRowEnds.size()) && (m_setRowEnds[end].m_end < row.m_row))
            {
                ++end;
            }
            const bool isEnded = end < m_setRowEnds.size();
            // With noted ends 4 and 8 and in_lastSet 3, row 3 belongs to set 1, row 6 to set 2 and
            // row 9, beyond all ends, to set 3.
            const quarn_uint32 set = isEnded ? m_setRowEnds[end].m_set : in_lastSet;
            // Rows of one set follow each other, so comparing with the last entry is enough to
            // keep one entry per set.
            if (fates.empty() || (fates.back().m_set != set))
            {
                fates.push_back(SetFate{set, isEnded ? m_setRowEnds[end].m_first : FirstRowOfCurrentSet(*in_table)});
            }
            SetFate& fate = fates.back();
            fate.m_isAnyWritten = fate.m_isAnyWritten || (DSIExtRowOutcome::WRITTEN == row.m_fate);
            fate.m_isAnyNotWritten = fate.m_isAnyNotWritten || (DSIExtRowOutcome::NOT_WRITTEN == row.m_fate);
            fate.m_isAnyUnknown = fate.m_isAnyUnknown || (DSIExtRowOutcome::OUTCOME_UNKNOWN == row.m_fate);
            if ((nullptr == fate.m_error) && row.m_error)
            {
                // Keeps the first error of the set. It points into the table's answers, so it is
                // good only while those stay unchanged.
                fate.m_error = &*row.m_error;
            }
        }
        const quarn_uint64 sendFirst = in_table->GetLastRowOutcomes().front().m_row;
        bool anyFailed = false;
        for (const SetFate& fate : fates)
        {
            // A set whose rows were all written needs nothing done.
            if (!fate.m_isAnyNotWritten && !fate.m_isAnyUnknown)
            {
                continue;
            }
            anyFailed = true;
            const Support::ErrorException* error = (nullptr != fate.m_error) ? fate.m_error : in_cutOff;
            if (DSI::DSI_PARAM_SET_ERROR != m_statuses->GetStatus(fate.m_set))
            {
                if (!in_isCallsRecord && (nullptr != error))
                {
                    // Without any error to show, the set still fails but gets no record.
                    PostDiagnostic(fate.m_set, *error, true);
                }
                MarkParameterSetFailed(fate.m_set);
            }
            // Rows of the set written beside rows that were not, in this
            // send or one before it, are no set left unwritten either.
            if (fate.m_isAnyUnknown || fate.m_isAnyWritten)
            {
                m_statuses->MarkOutcomeUnknown(fate.m_set);
            }
            // Covers rows that went in an earlier send and so are not among these answers: a set
            // from row 5 in a send that begins at row 7.
            MarkIfPartlySent(fate.m_set, fate.m_firstRow, sendFirst);
        }
        if (nullptr != out_anyFailed)
        {
            *out_anyFailed = anyFailed;
        }
        return true;
    }

    // Tells the listener of the failed sets, the latest noted one first, and empties the list so
    // that each entry is told once. The list is emptied without a listener too.
    void DSIExtExecutionContext::ReportFailedSets()
    {
        if (nullptr != m_listener)
        {
            for (auto set = m_failedParamSets.rbegin(); set != m_failedParamSets.rend(); ++set)
            {
                m_listener->OnParameterSetFailed(*set);
            }
        }
        m_failedParamSets.clear();
    }

    // Posts an error or warning under the set's row number. It works on copies, because the caller
    // may still throw the original or post it for another set.
    void DSIExtExecutionContext::PostDiagnostic(quarn_uint32 in_paramSet, const Support::ErrorException& in_diagnostic,
                                                bool in_isError)
    {
        Support::ErrorException marked(in_diagnostic);
        const quarn_signed_native row = DexRowOfSet(in_paramSet);
        marked.SetRowNumber(row, true);
        marked.SetColumnNumber(-1, true);
        if (nullptr == m_warningListener)
        {
            return;
        }
        m_warningListener->Post(Support::PostedDiagnostic::FromErrorException(marked, in_isError));
        // The records that go with it (that a write may or may not have
        // been applied, say) belong to the same set, right after it.
        for (const Support::ErrorException& following : in_diagnostic.GetFollowingRecords())
        {
            Support::ErrorException record(following);
            record.SetRowNumber(row, true);
            record.SetColumnNumber(-1, true);
            Support::PostedDiagnostic posted = Support::PostedDiagnostic::FromErrorException(record, in_isError);
            // Ties the record to the one posted just before, so nothing may be posted between
            // them.
            posted.m_followsPrevious = true;
            m_warningListener->Post(posted);
        }
    }

    // A set that has not been opened yet cannot get an error, and an earlier one can only when the
    // walk goes on after errors.
    void DSIExtExecutionContext::PostError(quarn_uint32 in_paramSet, const Support::ErrorException& in_error)
    {
        if ((in_paramSet > m_currentParamSet) || ((in_paramSet != m_currentParamSet) && !m_continueAfterError))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        PostDiagnostic(in_paramSet, in_error, true);
        MarkParameterSetFailed(in_paramSet);
    }

    // Changes the status and notes the set for ReportFailedSets. A set already in error is left
    // alone, so further errors do not report it again.
    void DSIExtExecutionContext::MarkParameterSetFailed(quarn_uint32 in_paramSet)
    {
        if (DSI::DSI_PARAM_SET_ERROR == m_statuses->GetStatus(in_paramSet))
        {
            return;
        }
        m_statuses->SetStatus(in_paramSet, DSI::DSI_PARAM_SET_ERROR);
        if (m_failedParamSets.end() == std::find(m_failedParamSets.begin(), m_failedParamSets.end(), in_paramSet))
        {
            m_failedParamSets.push_back(in_paramSet);
        }
    }

    // Unlike PostError, this accepts an earlier set in either mode, and the set does not count as
    // failed.
    void DSIExtExecutionContext::PostWarning(quarn_uint32 in_paramSet, const Support::ErrorException& in_warning)
    {
        if (in_paramSet > m_currentParamSet)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_statuses->SetStatus(in_paramSet, DSI::DSI_PARAM_SET_SUCCESS_WITH_INFO);
        PostDiagnostic(in_paramSet, in_warning, false);
    }

    // Called through RunningSet for what operators post while a set runs. It fills in the set's
    // row number and leaves the column as the operator gave it.
    void DSIExtExecutionContext::PostOfCurrentSet(const Support::PostedDiagnostic& in_diagnostic)
    {
        QUARN_ASSERT(0 != m_currentParamSet);
        Support::PostedDiagnostic marked(in_diagnostic);
        marked.m_rowNumber = DexRowOfSet(m_currentParamSet);
        // A posted error leaves the set running: only a thrown one fails it.
        if (!marked.m_isError)
        {
            m_statuses->SetStatus(m_currentParamSet, DSI::DSI_PARAM_SET_SUCCESS_WITH_INFO);
        }
        if (nullptr != m_warningListener)
        {
            m_warningListener->Post(marked);
        }
    }

    // There is room for one listener; a second is refused and does not replace the first.
    void DSIExtExecutionContext::RegisterListener(Listener* in_listener)
    {
        if (nullptr != m_listener)
        {
            QR_THROW_INVALID_OPERATION("RegisterListener");
        }
        m_listener = in_listener;
    }

    // The caller must pass the listener that is registered, so one party cannot remove another's.
    // Null is refused as well.
    void DSIExtExecutionContext::UnregisterListener(Listener* in_listener)
    {
        if ((nullptr == m_listener) || (in_listener != m_listener))
        {
            QR_THROW_INVALID_OPERATION("UnregisterListener");
        }
        m_listener = nullptr;
    }
}
}
