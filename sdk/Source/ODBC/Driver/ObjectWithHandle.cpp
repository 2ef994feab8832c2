// Setting the handle of a handle object, once it is registered.
#include "ODBC/Driver/ObjectWithHandle.h"

#include "Support/QuarnAssert.h"

void Quarn::ODBC::ObjectWithHandle::SetHandle(SQLHANDLE in_handle)
{
    if (reinterpret_cast<SQLHANDLE>(static_cast<SQLLEN>(SQL_INVALID_HANDLE)) == in_handle)
    {
        Support::quarn_abort(__func__, __FILE__, __LINE__, "%s", "Can't set SQL_INVALID_HANDLE as handle value.");
    }
    m_handle = in_handle;
    OnHandleSet();
}
