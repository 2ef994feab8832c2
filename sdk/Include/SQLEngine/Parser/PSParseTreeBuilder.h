// PSParseTreeBuilder: the top-level builder of one statement, owner of its
// node collection until the finished tree moves into a PSRootParseNode.
#pragma once

#include "SQLEngine/Parser/PSAbstractParseTreeBuilder.h"
#include "SQLEngine/Parser/PSRootParseNode.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class PSParseTreeBuilder : public PSAbstractParseTreeBuilder
    {
    public:
        /// Checks the statement's length; a failure ends the construction.
        PSParseTreeBuilder(DSI::IConnection* in_connection, PSLimitChecker& in_limitChecker, const quarn_wstring& in_statement);
        PSParseTreeBuilder(DSI::IConnection* in_connection, PSLimitChecker& in_limitChecker, PSUtf8Statement in_statement);

        Support::AutoPtr<PSParseNode> Remove(PSParseNode* in_node) override;
        void Add(PSParseNode* in_toAdd) override;
        bool IsNested() const override { return false; }

        /// Parses, then hands out the tree (null when no root was set).
        Support::AutoPtr<PSRootParseNode> BuildParseTree();

        /// Destroys every node still in the collection.
        ~PSParseTreeBuilder() override;

        quarn_size_t GetNodeCount() const;

    private:
        PSParseNodeCollection m_parseNodeCollection;
    };
}
}
