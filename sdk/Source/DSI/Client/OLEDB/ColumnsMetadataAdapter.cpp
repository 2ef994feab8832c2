// The column list of the schema rowset adapters: the wrapped list with some
// positions replaced by columns of the OLE DB rowset shapes.
#include "DSI/Client/OLEDB/ColumnsMetadataAdapter.h"

#include "DSI/Client/DSIColumn.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/QuarnAssert.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Quarn
{
namespace DSI
{
ColumnsMetadataAdapter::ColumnsMetadataAdapter(IColumns* in_columns) : m_columns(in_columns)
{
    QUARN_ASSERT(in_columns);
}

ColumnsMetadataAdapter::~ColumnsMetadataAdapter() = default;

DSIColumn* ColumnsMetadataAdapter::GetColumn(quarn_uint16 in_column)
{
    const auto found = m_replacements.find(in_column);
    return (found == m_replacements.end()) ? m_columns->GetColumn(in_column) : found->second.Get();
}

quarn_uint16 ColumnsMetadataAdapter::GetColumnCount()
{
    return m_columns->GetColumnCount();
}

void ColumnsMetadataAdapter::LogColumns(Support::ILogger* in_log)
{
    QUARN_ASSERT(in_log);
    QUARN_LOG_FUNCTION_ENTRANCE(in_log, "Quarn::DSI", "ColumnsMetadataAdapter", "LogColumns");
    for (auto& replacement : m_replacements)
    {
        replacement.second->LogColumn(in_log);
    }
}

void ColumnsMetadataAdapter::SetColumn(quarn_uint16 in_column, Support::AutoPtr<DSIColumn> in_replacement)
{
    QUARN_ASSERT(!in_replacement.IsNull());
    // A replacement beyond the wrapped list would make the list answer for a
    // position its count denies; the wrapped list refuses such a position.
    m_columns->GetColumn(in_column);
    m_replacements[in_column] = std::move(in_replacement);
}

Support::AutoPtr<DSIColumn> ColumnsMetadataAdapter::MakeColumn(const quarn_wstring& in_name, quarn_int16 in_sqlType,
                                                               bool in_isUnsigned, quarn_int32 in_nullable)
{
    Support::AutoPtr<Support::SqlTypeMetadata> type(
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            in_sqlType, in_isUnsigned));
    Support::AutoPtr<DSIColumnMetadata> metadata(new DSIColumnMetadata());
    metadata->m_label = in_name;
    metadata->m_name = in_name;
    metadata->m_unnamed = false;
    metadata->m_autoUnique = false;
    metadata->m_caseSensitive = false;
    metadata->m_searchable = 0;
    metadata->m_updatable = 0;
    metadata->m_nullable = in_nullable;
    return Support::AutoPtr<DSIColumn>(new DSIResultSetColumn(std::move(type), std::move(metadata)));
}

void ColumnsMetadataAdapter::ReplaceColumn(quarn_uint16 in_column, const char16_t* in_name, quarn_int16 in_sqlType,
                                           bool in_isUnsigned, quarn_int32 in_nullable)
{
    SetColumn(in_column, MakeColumn(quarn_wstring(in_name), in_sqlType, in_isUnsigned, in_nullable));
}
}
}
