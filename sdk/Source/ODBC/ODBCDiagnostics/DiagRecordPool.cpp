// The record pool of a DiagManager: records are allocated once and reused,
// since a large fetch may post a warning for every truncated value.
#include "ODBC/ODBCDiagnostics/DiagRecord.h"

#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"

using namespace Quarn::ODBC;

void DiagRecordPool::Release(DiagRecordList& io_records) noexcept
{
    if (m_spare.empty())
    {
        m_spare.swap(io_records);
        return;
    }
    try
    {
        m_spare.reserve(m_spare.size() + io_records.size());
        for (auto& record : io_records)
        {
            m_spare.push_back(std::move(record));
        }
    }
    catch (...)
    {
        // Records that did not fit into the pool are freed with the list.
    }
    io_records.clear();
}

DiagRecord& DiagRecordPool::Acquire(DiagRecordList& io_records)
{
    if (io_records.empty() && 1 == m_spare.size())
    {
        io_records.swap(m_spare);
    }
    else if (m_spare.empty())
    {
        io_records.push_back(Quarn::Support::MakeAutoPtr<DiagRecord>());
    }
    else
    {
        io_records.push_back(std::move(m_spare.back()));
        m_spare.pop_back();
    }
    DiagRecord& record = *io_records.back();
    record.m_ownedText = Quarn::Support::quarn_wstring(u"");
    record.m_text = &record.m_ownedText;
    return record;
}

void DiagRecordPool::ReleaseLast(DiagRecordList& io_records) noexcept
{
    if (io_records.empty())
    {
        return;
    }
    try
    {
        m_spare.push_back(std::move(io_records.back()));
    }
    catch (...)
    {
    }
    io_records.pop_back();
}
