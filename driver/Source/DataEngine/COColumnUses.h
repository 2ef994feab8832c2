// What the columns of the driver's tables are used for in a statement the
// engine prepares.  Another client may drop a column after the statement was
// prepared; a select-list item that is the column itself may then read as
// NULL (nothing but its own value depends on it), while a condition, join,
// grouping, ordering, aggregate, DISTINCT or a written value that names it
// would answer other rows or write other values, so the statement fails
// (42S22) naming the column instead.
#pragma once

namespace Quarn
{
namespace SQLEngine
{
    class AEStatement;
}

namespace ZizedovirIROZ
{
    // Tells each table of the statement which of its columns the statement
    // uses otherwise than as select-list items of a query that reads the
    // one table through conditions of other columns.
    void NoteColumnUses(SQLEngine::AEStatement* in_statement);
}
}
