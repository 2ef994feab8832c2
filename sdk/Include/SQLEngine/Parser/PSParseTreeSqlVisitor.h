// PSParseTreeSqlVisitor: the SQL text of the node it visits. Leaves print
// themselves (identifiers and literals through the generator's printers);
// a non-terminal goes to the generator's printer of its type. It keeps the
// text of its latest visit only.
#pragma once

#include "SQLEngine/Parser/PSParseNodeVisitor.h"
#include "SQLEngine/Parser/PSParseNodeTypes.h"

namespace Quarn
{
namespace SQLEngine
{
    class PSSql92Generator;

    class PSParseTreeSqlVisitor : public PSParseNodeVisitor
    {
    public:
        explicit PSParseTreeSqlVisitor(PSSql92Generator& in_generator);
        ~PSParseTreeSqlVisitor() override;

        void VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node) override;
        void VisitNullParseNode(PSNullParseNode& in_node) override;
        void VisitFlagParseNode(PSFlagParseNode& in_node) override;
        void VisitIdentifierParseNode(PSIdentifierParseNode& in_node) override;
        void VisitParameterParseNode(PSParameterParseNode& in_node) override;
        void VisitLiteralParseNode(PSLiteralParseNode& in_node) override;
        void VisitIntervalLiteralParseNode(PSIntervalLiteralParseNode& in_node) override;
        void VisitIntervalDataTypeParseNode(PSIntervalDataTypeParseNode& in_node) override;
        void VisitScalarOrAggrFnParseNode(PSScalarOrAggrFnParseNode& in_node) override;

        /// A copy of the latest visit's text.
        virtual quarn_wstring GetSqlString() const;

    private:
        quarn_wstring NonTerminalText(PSNonTerminalParseNode& in_node);

        PSSql92Generator& m_generator;
        quarn_wstring m_text;
    };
}
}
