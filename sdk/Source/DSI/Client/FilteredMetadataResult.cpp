// The catalog result: the source's rows through the request's filters, cells
// by position.  No row is buffered; with rows filtered here, each row's
// filter columns are fetched in full before the caller sees the row.
#include "DSI/Client/FilteredMetadataResult.h"

#include "DSI/Core/DSITypeUtilities.h"
#include "Messages/DSIErrorRaising.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Quarn
{
namespace DSI
{
namespace FilteredMetadataResultDetail
{
    /// The interface's unsigned maximum as the sources take it (all bits set: no limit).
    quarn_signed_native ToSourceMaxSize(quarn_unsigned_native in_maxSize)
    {
        return static_cast<quarn_signed_native>(in_maxSize);
    }
}

FilteredMetadataResult::FilteredMetadataResult(Support::AutoPtr<DSIMetadataSource> in_source,
                                               DSIOutputMetadataColumnVector& io_columns,
                                               DSIMetadataFilterVector& io_filters, bool in_isRowFilteringOn) :
    m_source(std::move(in_source)),
    m_isRowFilteringOn(in_isRowFilteringOn)
{
    Init(io_columns, io_filters);
}

FilteredMetadataResult::~FilteredMetadataResult()
{
    // The columns before the filters, the filters and output columns last
    // first, then the source (which may hold pointers to the filters) and the
    // extra columns.
    m_columns.Reset();
    while (!m_filters.empty())
    {
        m_filters.pop_back();
    }
    while (!m_outputColumns.empty())
    {
        m_outputColumns.pop_back();
    }
    m_source.Reset();
    m_customColumns.clear();
}

void FilteredMetadataResult::Init(DSIOutputMetadataColumnVector& io_columns, DSIMetadataFilterVector& io_filters)
{
    if (m_source.IsNull())
    {
        QUARN_RAISE_DSI_ERROR(u"MetadataSourceNotFound");
    }
    m_outputColumns.swap(io_columns);
    m_filters.swap(io_filters);
    // The source is shown the list this result keeps, which lives as long as it does.
    if (m_isRowFilteringOn)
    {
        m_source->RegisterMetadataFilters(m_filters);
    }
    m_source->GetCustomColumns(m_customColumns);
    m_columns.Reset(new DSIMetadataColumns(&m_outputColumns, &m_customColumns));
}

quarn_unsigned_native FilteredMetadataResult::BulkFetch(quarn_unsigned_native, IBulkBindings*)
{
    QUARN_RAISE_DSI_ERROR(u"FuncNotSupported");
}

void FilteredMetadataResult::CloseCursor()
{
    m_source->CloseCursor();
}

bool FilteredMetadataResult::SetDataNeeded(quarn_uint16 in_column, bool in_needed)
{
    if (in_column >= m_dataNeeded.size())
    {
        m_dataNeeded.resize(static_cast<quarn_size_t>(in_column) + 1, 0);
    }
    m_dataNeeded[in_column] = in_needed ? 1 : 0;
    return in_needed;
}

bool FilteredMetadataResult::GetDataNeeded(quarn_uint16 in_column)
{
    return (in_column < m_dataNeeded.size()) && (0 != m_dataNeeded[in_column]);
}

bool FilteredMetadataResult::RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data,
                                          quarn_signed_native in_offset, quarn_unsigned_native in_maxSize)
{
    QUARN_ASSERT(!m_source.IsNull());
    const quarn_signed_native maxSize = FilteredMetadataResultDetail::ToSourceMaxSize(in_maxSize);
    if (in_column < m_outputColumns.size())
    {
        DSIOutputMetadataColumn* column = m_outputColumns[in_column].Get();
        if (DSI_VALUE_FROM_SOURCE == column->GetValueKind())
        {
            return m_source->GetMetadata(column->GetColumnTag(), io_data, in_offset, maxSize);
        }
        return GetDerivedMetadata(column->GetValueKind(), io_data, in_offset, maxSize);
    }
    const quarn_size_t custom = in_column - m_outputColumns.size();
    if (custom < m_customColumns.size())
    {
        return m_source->GetCustomMetadata(m_customColumns[custom]->GetColumnTag(), io_data, in_offset, maxSize);
    }
    QUARN_RAISE_BAD_COLUMN(u"InvalidColumnNum", {Support::NumberConverter::ConvertUInt32ToWString(in_column)});
}

bool FilteredMetadataResult::GetDerivedMetadata(DSIOutputColumnValueKind in_valueKind, Support::SqlData* io_data,
                                                quarn_signed_native, quarn_signed_native)
{
    if (DSI_VALUE_ALWAYS_NULL != in_valueKind)
    {
        QUARN_INVALID_ENUM(in_valueKind);
    }
    io_data->SetNull(true);
    return false;
}

void FilteredMetadataResult::MarkCell(const void*)
{
    QUARN_RAISE_DSI_ERROR(u"CellmarkingNotSupported");
}

bool FilteredMetadataResult::HasRowCount()
{
    quarn_uint64 count = 0;
    return TryGetRowCount(count);
}

bool FilteredMetadataResult::TryGetRowCount(quarn_uint64& out_rowCount)
{
    // Which rows will pass the filters cannot be told in advance.
    if (m_isRowFilteringOn && !m_filters.empty())
    {
        return false;
    }
    const quarn_uint32 count = m_source->GetRowCount();
    if (0xFFFFFFFFu == count)
    {
        return false;
    }
    out_rowCount = count;
    return true;
}

quarn_unsigned_native FilteredMetadataResult::GetRowCount()
{
    quarn_uint64 count = 0;
    if (!TryGetRowCount(count))
    {
        return IResult::GetRowCount();
    }
    return static_cast<quarn_unsigned_native>(count);
}

void FilteredMetadataResult::SetCursorType(quarn_int32 in_cursorType)
{
    if (DSI_FORWARD_ONLY != in_cursorType)
    {
        QUARN_RAISE_DSI_ERROR(u"CursorTypeNotSupported", {Support::NumberConverter::ConvertInt32ToWString(in_cursorType)});
    }
}

bool FilteredMetadataResult::Move(quarn_int32 in_direction, quarn_signed_native in_offset)
{
    if (!m_isRowFilteringOn)
    {
        return m_source->Move(in_direction, in_offset);
    }
    while (m_source->Move(in_direction, in_offset))
    {
        bool isMatch = true;
        for (Support::AutoPtr<DSIMetadataFilter>& filter : m_filters)
        {
            Support::SqlData* data = filter->GetSqlData();
            // A source reports NULL by the flag; the flag of the last row must not linger.
            data->SetNull(false);
            m_source->GetMetadata(filter->GetColumnTag(), data, 0, RETRIEVE_ALL_DATA);
            if (!filter->Matches())
            {
                isMatch = false;
                break;
            }
        }
        if (isMatch)
        {
            return true;
        }
    }
    return false;
}
}
}
