// PSNestedParseTreeBuilder: parses the quoted statement of a RETURN escape;
// every node it makes lands in its parent's collection.
#pragma once

#include "SQLEngine/Parser/PSAbstractParseTreeBuilder.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class PSNestedParseTreeBuilder : public PSAbstractParseTreeBuilder
    {
    public:
        PSNestedParseTreeBuilder(
            PSAbstractParseTreeBuilder& in_parent,
            DSI::IConnection* in_connection,
            PSLimitChecker& in_limitChecker,
            const quarn_wstring& in_statement);

        Support::AutoPtr<PSParseNode> Remove(PSParseNode* in_node) override { return m_parent.Remove(in_node); }
        void Add(PSParseNode* in_toAdd) override { m_parent.Add(in_toAdd); }
        bool IsNested() const override { return true; }

        /// The root of the nested statement (null before a successful Parse).
        PSParseNode* GetRootNode() const { return m_rootNode; }

    private:
        PSAbstractParseTreeBuilder& m_parent;
    };
}
}
