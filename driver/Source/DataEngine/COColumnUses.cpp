// The uses of the tables' columns in a prepared statement (see the header).
#include "DataEngine/COColumnUses.h"

#include "DataEngine/COTable.h"

#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

#include <map>
#include <set>
#include <vector>

namespace Quarn
{
namespace ZizedovirIROZ
{
    using namespace SQLEngine;

    namespace
    {
        // The select-list items that are a column itself, of a query whose
        // rows are one table's filtered rows, in the table's order: TOP
        // above them keeps the rows as they are; DISTINCT, ORDER BY,
        // grouping, aggregates, joins and set operations do not.
        std::set<const AENode*> ValueOnlyItems(AEStatement* in_statement)
        {
            // Holds node addresses, not column numbers, so one column can be a plain item in one
            // place and a condition in another. Returned empty, it makes every column use of the
            // statement count as otherwise.
            std::set<const AENode*> items;
            if (AE_NT_STMT_QUERY != in_statement->GetNodeType())
            {
                return items;
            }
            AENode* top = (0 == in_statement->GetChildCount()) ? nullptr : in_statement->GetChild(0);
            while ((nullptr != top) && (AE_NT_RX_TOP == top->GetNodeType()) && (0 != top->GetChildCount()))
            {
                top = top->GetChild(0);
            }
            if ((nullptr == top) || (AE_NT_RX_PROJECT != top->GetNodeType()))
            {
                return items;
            }
            // Filters between the projection and the table are stepped over; the columns in their
            // conditions stay out of the set and are still marked by the caller.
            const AENode* below = (0 == top->GetChildCount()) ? nullptr : top->GetChild(0);
            while ((nullptr != below) && (AE_NT_RX_SELECT == below->GetNodeType()) && (0 != below->GetChildCount()))
            {
                below = below->GetChild(0);
            }
            if ((nullptr == below) || (AE_NT_RX_TABLE != below->GetNodeType()))
            {
                return items;
            }
            const AEValueList* list = static_cast<AEProject*>(top)->GetProjectionList();
            for (quarn_uint32 i = 0; (nullptr != list) && (i < list->GetChildCount()); ++i)
            {
                const AENode* item = list->GetChild(i);
                // For a AS b the column node lies under the rename, and that inner node is the one
                // the caller's walk compares.
                while ((nullptr != item) && (AE_NT_VX_RENAME == item->GetNodeType()) && (0 != item->GetChildCount()))
                {
                    item = item->GetChild(0);
                }
                // An item such as a + 1 is not a column node, so its a counts as used otherwise.
                if ((nullptr != item) && (AE_NT_VX_COLUMN == item->GetNodeType()))
                {
                    items.insert(item);
                }
            }
            return items;
        }
    }

    // Collects the plain select-list nodes first, then walks the whole tree and flags each column
    // of a driver table met at any other node. With SELECT a, b FROM t WHERE b = 1, a stays false
    // and b becomes true through its node in the condition.
    void NoteColumnUses(AEStatement* in_statement)
    {
        if (nullptr == in_statement)
        {
            return;
        }
        const std::set<const AENode*> valueOnly = ValueOnlyItems(in_statement);
        std::map<COTable*, std::vector<bool>> uses;
        AETreeWalker walker(in_statement);
        while (walker.HasMore())
        {
            AENode* node = walker.GetNext();
            if ((nullptr == node) || (AE_NT_VX_COLUMN != node->GetNodeType()))
            {
                continue;
            }
            const AEColumn* column = static_cast<const AEColumn*>(node);
            const AETable* source = dynamic_cast<const AETable*>(column->GetNamedRelationalExpr());
            COTable* table = (nullptr == source) ? nullptr : dynamic_cast<COTable*>(source->GetTable().Get());
            if (nullptr == table)
            {
                continue;
            }
            // The entry is made even for a plain item, so a table with only such uses still
            // receives its flags, all false. Later visits find the size already right and keep
            // what was set.
            std::vector<bool>& otherwise = uses[table];
            otherwise.resize(table->GetColumns().size(), false);
            const quarn_uint16 number = column->GetColumnNum();
            // Flags only go from false to true, so one use elsewhere outweighs any number of plain
            // items, in whatever order the walk meets them.
            if ((number < otherwise.size()) && (0 == valueOnly.count(node)))
            {
                otherwise[number] = true;
            }
        }
        // Handed over only after the full walk, since flags are gathered per table object and
        // several nodes may add to the same one.
        for (auto& [table, otherwise] : uses)
        {
            table->SetColumnsUsedOtherwise(std::move(otherwise));
        }
    }
}
}
