// PSParseNode: the interface every parse-tree node shares.
//
// A tree has non-terminals (a grammar construct with ordered children) and
// eight leaf kinds (one text or value each). Nodes never own one another:
// every node of a statement is owned by one node collection, first the
// builder's and then the PSRootParseNode's. Operations that do not fit a
// node's kind fail with the engine's invalid-operation error naming them.
#pragma once

#include "SQLEngine/Parser/PSParseNodeTypes.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class PSNodeIterator;
    class PSNonTerminalParseNode;
    class PSParseNodeVisitor;

    class PSParseNode
    {
    public:
        virtual ~PSParseNode();

        virtual PSDataType GetDataType() const = 0;
        virtual void AcceptVisitor(PSParseNodeVisitor& in_visitor) = 0;
        virtual PSParseNode* AddChild(PSParseNode* in_child);
        virtual PSParseNode* AddChildren(PSParseNode* in_node);
        virtual quarn_uint32 GetChildCount() const;
        virtual PSParseNode* GetChild(quarn_uint32 in_index) const;
        virtual void SetChild(quarn_uint32 in_index, PSParseNode* in_node);
        virtual PSParseNode* TakeChild(quarn_uint32 in_index);
        virtual PSFlagType GetFlagValue() const;
        virtual PSIntervalDataType GetIntervalDataType() const;
        virtual PSLiteralType GetLiteralType() const;
        virtual quarn_wstring GetLogString() const;
        virtual PSNonTerminalType GetNonTerminalType() const;
        virtual const quarn_wstring& ToString() const;
        virtual void SetString(const quarn_wstring& in_string);
        virtual PSNonTerminalParseNode* GetAsNonTerminalParseNode();

        /// A new node of the same class with equal fields; a non-terminal
        /// copies its whole subtree. The copy belongs to no collection: its
        /// owner releases it with DestroyTree.
        virtual Support::AutoPtr<PSParseNode> Clone() const = 0;

        virtual bool IsQuoted() const;

        PSNodeIterator GetChildIterator();

        /// Destroys a tree that no collection owns (a clone), every node once.
        static void DestroyTree(Support::AutoPtr<PSParseNode> in_root);

    protected:
        PSParseNode() = default;
        PSParseNode(const PSParseNode&) = default;

        /// A leaf's log string: its class name, ": " and the text.
        static quarn_wstring MakeLeafLogString(PSDataType in_dataType, const quarn_wstring& in_text);

        /// A copy of a leaf, owned by the caller.
        template <typename Leaf>
        static Support::AutoPtr<PSParseNode> CloneLeaf(const Leaf& in_leaf)
        {
            return Support::AutoPtr<PSParseNode>(new Leaf(in_leaf));
        }

        quarn_wstring m_string = quarn_wstring::GetEmptyString();
    };
}
}
