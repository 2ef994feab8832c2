// The debug dumps of an algebraic tree: the tree written into a debug log
// ("AETree.log") and the tree as a GraphViz digraph in a file of its own.
#pragma once

#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace DSI
{
    class DSILog;
}

namespace SQLEngine
{
    class AEStatement;

    void DumpAETree(DSI::DSILog& io_log, AEStatement* in_statement);

    void WriteAETreeGraphViz(const Support::quarn_wstring& in_fileName, AEStatement* in_statement);
}
}
