// NeedDataExecution: an execution that waits for values supplied at
// execution time.  The need-data states of a statement drive it: they ask
// which parameter needs data next, hand over the application's pieces,
// finish the execution once every value is in, or discard it.
#pragma once

#include <sql.h>

namespace Quarn
{
namespace ODBC
{
    class NeedDataExecution
    {
    public:
        virtual ~NeedDataExecution() = default;

        /// Whether a parameter still needs data; when one does, out_token
        /// receives the data pointer the application bound for it.
        virtual bool GetNextNeedDataPtr(SQLPOINTER& out_token) = 0;

        /// One piece of the current parameter's value.
        virtual void PutData(SQLPOINTER in_data, SQLLEN in_length) = 0;

        /// Runs the execution with every value in.
        virtual SQLRETURN CompleteExecution() = 0;

        /// in_executing false: the waiting execution is discarded.
        virtual void Cancel(bool in_executing) = 0;
    };
}
}
