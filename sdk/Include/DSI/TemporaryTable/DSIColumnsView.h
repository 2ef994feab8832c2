// DSIColumnsView: another column list seen through an index mapping: column
// i of the view is column mapping[i] of the underlying list.  The mapping is
// copied, the underlying list is not owned (it must outlive the view) and no
// column is copied.  A mapping may name one column more than once.
#pragma once

#include <vector>

#include "DSI/Core/IColumns.h"

namespace Quarn
{
namespace DSI
{
    class DSIColumnsView : public IColumns
    {
    public:
        /// A mapping of 65535 entries or more, or an entry not below the
        /// underlying column count, throws the invalid-argument error.
        DSIColumnsView(const std::vector<quarn_uint16>& in_mapping, IColumns* in_columns);

        /// The underlying column at mapping[in_columnNum]; the index must be
        /// below the view's column count.
        DSIColumn* GetColumn(quarn_uint16 in_columnNum) override;
        quarn_uint16 GetColumnCount() override;

        /// Every column of the view writes itself to the log, in view order.
        void LogColumns(Support::ILogger* in_log) override;

    private:
        std::vector<quarn_uint16> m_mapping;
        IColumns* m_columns;
    };
}
}
