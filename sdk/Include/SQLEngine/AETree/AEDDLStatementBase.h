// The base of the data-definition statement nodes: the statements that
// report a count of affected rows.
#pragma once

#include "SQLEngine/AETree/AERowCountStatement.h"

namespace Quarn
{
namespace SQLEngine
{
    using AEDDLStatementBase = AERowCountStatement;
}
}
