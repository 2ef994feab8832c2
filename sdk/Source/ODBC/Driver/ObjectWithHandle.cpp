// Setting the handle of a handle object, once it is registered, and its
// retirement before it is freed.
#include "ODBC/Driver/ObjectWithHandle.h"

#include <mutex>

#include "ODBC/Driver/HandleMap.h"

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

bool Quarn::ODBC::RetireIfIdle(std::shared_mutex& io_lock, const std::vector<ObjectWithHandle*>& in_objects,
                               const ObjectWithHandle* in_caller)
{
    std::unique_lock<std::shared_mutex> lock(io_lock);
    for (ObjectWithHandle* object : in_objects)
    {
        const quarn_int32 own = (object == in_caller) ? 1 : 0;
        if (object->IsRetired() || (object->GetCallCount() > own) || object->RunsTask())
        {
            return false;
        }
    }
    for (ObjectWithHandle* object : in_objects)
    {
        object->SetRetired(true);
    }
    return true;
}

void Quarn::ODBC::Reinstate(std::shared_mutex& io_lock, const std::vector<ObjectWithHandle*>& in_objects)
{
    std::unique_lock<std::shared_mutex> lock(io_lock);
    for (ObjectWithHandle* object : in_objects)
    {
        object->SetRetired(false);
    }
}
