// The base of the data-definition statement nodes: the statements that
// report a count of affected rows.
#pragma once

#if __has_include("SQLEngine/AETree/AERowCountStatement.h")
#include "SQLEngine/AETree/AERowCountStatement.h"
#else
#include "SQLEngine/AETree/Statement/AEStatement.h"
#endif

namespace Quarn
{
namespace SQLEngine
{
#if __has_include("SQLEngine/AETree/AERowCountStatement.h")
    using AEDDLStatementBase = AERowCountStatement;
#else
    using AEDDLStatementBase = AEStatement;
#endif
}
}
