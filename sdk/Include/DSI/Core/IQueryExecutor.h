// IQueryExecutor: a prepared statement of a data engine, which executes over
// the application's parameter sets and keeps the results of its last
// execution; IQueryExecutorResults: the one-pass walk over such results.
#pragma once

#include "DSI/Core/IResult.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace Support
{
    class IWarningListener;
}

namespace DSI
{
    class IColumns;

    /// The ODBC layer's input and output parameter-set iterators and its
    /// per-set status set; their shape is the ODBC layer's.
    class IParameterSetIter;
    class IParameterSetStatusSet;

    /// The parameter descriptions an executor fills in and reads back
    /// (IParameterDescriptions.h).
    class IParameterDescriptions;
    class IParameterLookup;

    /// Parameter data is pushed before Execute (classic) or requested while it
    /// runs (streaming).
    enum DSIExecutionMode : quarn_int32
    {
        DSI_EXECUTION_CLASSIC = 0,
        DSI_EXECUTION_STREAMING = 1
    };

    /// Walks a results list once: the first Next gives the current result
    /// without moving, every later one moves on first.
    class IQueryExecutorResults
    {
    public:
        /// Wraps a list that someone else owns (the executor's own list).
        explicit IQueryExecutorResults(IResults* in_results) : m_results(in_results) {}

        /// Wraps a list and deletes it with itself.
        static Support::AutoPtr<IQueryExecutorResults> TakeOver(Support::AutoPtr<IResults> in_results);

        virtual ~IQueryExecutorResults() = default;

        IQueryExecutorResults(const IQueryExecutorResults&) = delete;
        IQueryExecutorResults& operator=(const IQueryExecutorResults&) = delete;

        /// False without a list.
        virtual bool GetResultCount(quarn_uint64& out_count);

        /// False without a list; otherwise as the list answers.
        virtual bool GetCurrentResultParamSet(quarn_uint32& out_paramSet);

        /// Null without a list and once the list is used up.
        virtual IResult* Next(Support::IWarningListener* in_warningListener, IParameterSetIter* in_outputParams,
                              IParameterSetStatusSet* in_paramStatuses);

    private:
        IResults* m_results;
        Support::AutoPtr<IResults> m_ownedResults;
        bool m_started = false;
    };

    class IQueryExecutor
    {
    public:
        virtual ~IQueryExecutor() = default;

        /// May arrive from another thread while Execute runs.
        virtual void CancelExecute() = 0;
        virtual void ClearCancel() = 0;

        /// The columns of the current result when it is a result set; null
        /// otherwise, and (traced) when there is no list or no current result.
        virtual IColumns* GetPrepareMetadata();

        virtual void PopulateParameters(IParameterDescriptions* io_parameters) = 0;

        /// Before an execution whose parameter descriptions the application
        /// changed: the engine may read them through the lookup. Nothing by
        /// default.
        virtual void UpdateParameters(IParameterLookup* in_parameters);

        /// Whether the column parameter in_parameter (from 1) goes to bounds
        /// the length of its character or binary values, as the statement
        /// was prepared. Where it does not, the column size a variable-length
        /// binding gives cuts or refuses none of its values, whoever described
        /// the parameter and whether before or after the prepare. True by
        /// default.
        virtual bool BoundsValueLength(quarn_uint16 in_parameter);

        virtual void PushParamData(quarn_uint16 in_parameter, const void* in_chunk,
                                   quarn_unsigned_native in_chunkLength) = 0;
        virtual void FinalizePushedParamData() = 0;

        virtual void Execute(Support::IWarningListener* in_warningListener, IParameterSetIter* in_inputParams,
                             IParameterSetIter* in_outputParams, IParameterSetStatusSet* in_paramStatuses) = 0;

        /// Clears out_results, then fills it with a walk over the executor's
        /// own list; the walk does not own the list.
        virtual void GetResults(Support::AutoPtr<IQueryExecutorResults>& out_results);

        /// The results of the last execution, owned by the executor.
        virtual IResults* GetResults() = 0;

        virtual quarn_uint16 GetNumParams() = 0;
        virtual DSIExecutionMode GetExecutionMode() = 0;

        /// True when the executor wants data for out_parameter while it runs.
        virtual bool GetNextPushedParamRequested(quarn_uint16& out_parameter, quarn_unsigned_native& out_request) = 0;

        /// Kept for the slot order; no data source of this system acts on it.
        virtual void ReservedWithoutArgument();
    };
}
}
