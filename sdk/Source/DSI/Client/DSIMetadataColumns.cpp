// The column list of a catalog result: output columns, then extra columns.
#include "DSI/Client/DSIMetadataColumns.h"

#include "Messages/DSIErrorRaising.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace DSI
{
DSIColumn* DSIMetadataColumns::GetColumn(quarn_uint16 in_column)
{
    if (in_column < m_outputColumns.size())
    {
        return m_outputColumns[in_column].Get();
    }
    const quarn_uint16 custom = static_cast<quarn_uint16>(in_column - m_outputColumns.size());
    if (custom < m_customColumns.size())
    {
        return m_customColumns[custom].Get();
    }
    QUARN_RAISE_BAD_COLUMN(u"InvalidColumnNum", {Support::NumberConverter::ConvertUInt32ToWString(in_column)});
}

quarn_uint16 DSIMetadataColumns::GetColumnCount()
{
    return static_cast<quarn_uint16>(m_outputColumns.size() + m_customColumns.size());
}

void DSIMetadataColumns::LogColumns(Support::ILogger* in_log)
{
    QUARN_ASSERT(in_log);
    QUARN_LOG_FUNCTION_ENTRANCE(in_log, "Quarn::DSI", "DSIMetadataColumns", "LogColumns");
    for (const Support::AutoPtr<DSIOutputMetadataColumn>& column : m_outputColumns)
    {
        column->LogColumn(in_log);
    }
    for (const Support::AutoPtr<DSICustomMetadataColumn>& column : m_customColumns)
    {
        column->LogColumn(in_log);
    }
}
}
}
