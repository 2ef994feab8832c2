// PSNonTerminalParseNode: a grammar construct with ordered children that it
// does not own. Its name and SQL word are the process-wide constants of its
// type. It also keeps the height of the subtree it heads, so that the
// builder can refuse trees deeper than the engine's recursive readers take.
#pragma once

#include "SQLEngine/Parser/PSParseNode.h"

#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    class PSNonTerminalParseNode : public PSParseNode
    {
    public:
        explicit PSNonTerminalParseNode(PSNonTerminalType in_type);

        PSDataType GetDataType() const override { return PS_DT_PARENT; }
        void AcceptVisitor(PSParseNodeVisitor& in_visitor) override;
        PSParseNode* AddChild(PSParseNode* in_child) override;
        PSParseNode* AddChildren(PSParseNode* in_node) override;
        quarn_uint32 GetChildCount() const override;
        PSParseNode* GetChild(quarn_uint32 in_index) const override;
        void SetChild(quarn_uint32 in_index, PSParseNode* in_node) override;
        PSParseNode* TakeChild(quarn_uint32 in_index) override;
        quarn_wstring GetLogString() const override;
        PSNonTerminalType GetNonTerminalType() const override { return m_type; }
        const quarn_wstring& ToString() const override;
        PSNonTerminalParseNode* GetAsNonTerminalParseNode() override { return this; }
        Support::AutoPtr<PSParseNode> Clone() const override;

        /// Levels of the subtree this node heads: 1 for a node without
        /// children, one more than its highest child otherwise (an upper
        /// bound once children have been replaced or taken).
        quarn_uint32 GetHeight() const { return m_height; }

        /// 1 for a leaf, the subtree height for a non-terminal.
        static quarn_uint32 HeightOf(const PSParseNode& in_node);

    private:
        /// The node without its children (its height kept: the clone gets equal children).
        PSNonTerminalParseNode(const PSNonTerminalParseNode& in_other, bool in_withoutChildren);

        void NoteChildHeight(const PSParseNode& in_child);

        std::vector<PSParseNode*> m_children;
        PSNonTerminalType m_type;
        const quarn_wstring* m_name;
        const quarn_wstring* m_sqlWord;
        quarn_uint32 m_height;
    };
}
}
