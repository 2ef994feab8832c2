// The algebraic tree's debug dumps at statement preparation.
#include "SQLEngine/AEOptimizer/AETreeDump.h"

#include "SQLEngine/AEOptimizer/AETreeLog.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    // Writes one line per node into a log the caller owns, through the same visitor that AETreeLog
    // uses.
    void DumpAETree(DSI::DSILog& io_log, AEStatement* in_statement)
    {
        QUARN_ASSERT(in_statement);
        AETreeLogVisitor visitor(&io_log);
        AETreeWalker walker(in_statement);
        while (walker.HasMore())
        {
            // The level is asked for before GetNext, as it belongs to the node about to be
            // returned.
            visitor.SetDepth(walker.GetNextLevel());
            walker.GetNext()->AcceptVisitor(visitor);
        }
    }

    void WriteAETreeGraphViz(const Support::quarn_wstring& in_fileName, AEStatement* in_statement)
    {
        QUARN_ASSERT(in_statement);
        // The log object is a temporary, so its destructor closes the file when this statement
        // ends.
        AEGraphVizLog(in_fileName).DumpToLog(in_statement);
    }
}
}
