// The parameter sets an executor walks while it executes: the iterator over
// the sets (input or output), the current set with its parameter sources,
// and the status set in which the executor records how each set went.  The
// ODBC layer implements them over the application's parameter buffers.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

#include <vector>

namespace Quarn
{
namespace DSI
{
    /// One parameter of the current set; its shape is the ODBC layer's.
    class IParameterSource;

    /// How one parameter set went.
    enum DSIParamSetStatus : quarn_int32
    {
        DSI_PARAM_SET_SUCCESS = 0,
        DSI_PARAM_SET_SUCCESS_WITH_INFO = 1,
        DSI_PARAM_SET_UNUSED = 2,
        DSI_PARAM_SET_DIAG_UNAVAILABLE = 3,
        DSI_PARAM_SET_ERROR = 4
    };

    class IParameterSet
    {
    public:
        virtual ~IParameterSet() = default;

        /// Empties out_parameters, then fills it with the set's sources.
        virtual void GetParameters(std::vector<IParameterSource*>& out_parameters) = 0;

        virtual quarn_uint16 GetParameterCount() = 0;
    };

    class IParameterSetIter
    {
    public:
        virtual ~IParameterSetIter() = default;

        /// Moves to the next set; false past the last.
        virtual bool Next() = 0;

        virtual IParameterSet* GetCurrentParameterSet() = 0;

        /// The 1-based number of the current set.
        virtual quarn_uint32 GetCurrentParameterSetNumber() = 0;

        virtual quarn_uint32 GetParameterSetCount() = 0;

        /// Whether there is no parameter set to walk.
        virtual bool IsEmpty() = 0;
    };

    class IParameterSetStatusSet
    {
    public:
        virtual ~IParameterSetStatusSet() = default;

        /// By 1-based set number.
        virtual DSIParamSetStatus GetStatus(quarn_uint32 in_statusIndex) = 0;
        virtual void SetStatus(quarn_uint32 in_statusIndex, DSIParamSetStatus in_status) = 0;

        /// Notes that a failed set's writes had been sent when its failure
        /// cut them off, so that they may or may not have been applied: its
        /// status stays an error, and what is told of the set says that its
        /// outcome is not known. A status set that tells nothing more of a
        /// set than its status ignores the note.
        virtual void MarkOutcomeUnknown(quarn_uint32 in_statusIndex) {}

        virtual quarn_uint32 GetStatusSetCount() = 0;
        virtual bool IsEmpty() = 0;
    };
}
}
