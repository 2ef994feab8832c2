// DSIMetadataColumns: the column list of a catalog result: its fixed output
// columns followed by the extra columns of its metadata source.  A view over
// the result's own vectors; it owns neither.
#pragma once

#include "DSI/Client/DSICustomMetadataColumn.h"
#include "DSI/Client/DSIOutputMetadataColumn.h"
#include "DSI/Core/IColumns.h"

namespace Quarn
{
namespace DSI
{
    class DSIMetadataColumns : public IColumns
    {
    public:
        DSIMetadataColumns(const DSIOutputMetadataColumnVector* in_outputColumns,
                           const DSICustomMetadataColumns* in_customColumns) :
            m_outputColumns(*in_outputColumns),
            m_customColumns(*in_customColumns)
        {
        }

        /// BadColumnException "InvalidColumnNum" past the last column.
        DSIColumn* GetColumn(quarn_uint16 in_column) override;
        quarn_uint16 GetColumnCount() override;
        void LogColumns(Support::ILogger* in_log) override;

    private:
        const DSIOutputMetadataColumnVector& m_outputColumns;
        const DSICustomMetadataColumns& m_customColumns;
    };
}
}
