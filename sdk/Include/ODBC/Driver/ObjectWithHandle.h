// ObjectWithHandle: the base of every object that an ODBC handle names
// (environment, connection, statement, descriptor).  The handle starts as
// SQL_INVALID_HANDLE and is set once, when the object is registered with the
// driver; a subclass may react to it through the after-set hook.
#pragma once

#include <sql.h>

namespace Quarn
{
namespace ODBC
{
    class ObjectWithHandle
    {
    public:
        virtual ~ObjectWithHandle() = default;

        SQLHANDLE GetHandle() const { return m_handle; }

        /// Stores the value; SQL_INVALID_HANDLE is a program error.
        void SetHandle(SQLHANDLE in_handle);

    protected:
        ObjectWithHandle() = default;

        /// Called after the handle is set.
        virtual void OnHandleSet() {}

    private:
        SQLHANDLE m_handle = reinterpret_cast<SQLHANDLE>(static_cast<SQLLEN>(SQL_INVALID_HANDLE));
    };
}
}
