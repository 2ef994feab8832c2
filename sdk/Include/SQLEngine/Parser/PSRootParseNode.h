// PSRootParseNode: the result of one parse. It owns every node of the
// statement (the builder's collection moves into it) and hands out the root.
#pragma once

#include "SQLEngine/Parser/PSParseNode.h"
#include "Support/AutoPtr.h"

#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    /// The nodes of one statement; an entry may be null (a node taken back out).
    typedef std::vector<Support::AutoPtr<PSParseNode>> PSParseNodeCollection;

    class PSRootParseNode
    {
    public:
        /// The root must be one of the collection's entries (else the process
        /// ends); the collection is taken over and left empty.
        PSRootParseNode(PSParseNode& in_rootNode, PSParseNodeCollection& in_parseNodeCollection);

        PSRootParseNode(const PSRootParseNode&) = delete;
        PSRootParseNode& operator=(const PSRootParseNode&) = delete;

        PSParseNode* GetRootNode() const { return m_rootNode; }

        /// The number of live nodes the root owns.
        quarn_size_t GetNodeCount() const;

    private:
        PSParseNode* m_rootNode;
        PSParseNodeCollection m_parseNodeCollection;
    };
}
}
