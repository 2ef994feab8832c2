// DSIColumn: a result column or parameter description that crosses the data
// store interface.  The column lists of result sets hold these.
#pragma once

#include "DSI/IColumn.h"

namespace Quarn
{
namespace DSI
{
    class DSIColumn : public IColumn
    {
    public:
        ~DSIColumn() override = default;
    };
}
}
