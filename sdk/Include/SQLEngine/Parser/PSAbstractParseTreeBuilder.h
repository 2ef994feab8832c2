// PSAbstractParseTreeBuilder: everything one parse needs, and the workshop of
// the grammar's actions. It owns the scanner, holds the statement's UTF-8
// bytes, the error record and the buffers token texts live in; every node an
// action makes comes from one of its Build operations, which register the
// node with the node collection of the concrete builder.
//
// The Build operations return null instead of failing when memory runs out
// (and set the out-of-memory flag, which Parse turns into std::bad_alloc), so
// that an action can stop the parse cleanly.
#pragma once

#include "SQLEngine/Parser/PSParseLocation.h"
#include "SQLEngine/Parser/PSParseNodeTypes.h"
#include "SQLEngine/Parser/PSParserException.h"
#include "Support/AutoArrayPtr.h"
#include "Support/AutoPtr.h"

#include <initializer_list>
#include <vector>

namespace Quarn
{
namespace DSI
{
    class IConnection;
}

namespace SQLEngine
{
    using Support::quarn_string;

    class PSLexer;
    class PSLimitChecker;
    class PSParseNode;

    /// A statement already in the UTF-8 the lexer reads, taken by a builder
    /// as it is. The text must be well-formed UTF-8 (the wide text's
    /// conversion gives no other).
    struct PSUtf8Statement
    {
        quarn_string m_text;
    };

    /// The length in UTF-16 code units of well-formed UTF-8, which the
    /// statement length limit counts, without converting it.
    quarn_size_t PSUtf16LengthOfUtf8(const quarn_string& in_text);

    class PSAbstractParseTreeBuilder
    {
    public:
        /// The deepest tree a statement may give; the engine's readers of
        /// parse and algebra trees recurse, and rely on this bound.
        static const quarn_uint32 MAX_PARSE_TREE_DEPTH = 10000;

        /// The most ? markers a statement may hold (ODBC numbers parameters
        /// with a signed 16-bit integer).
        static const quarn_uint16 MAX_PARAMETER_MARKERS = 32767;

        /// Takes the node out of the collection and hands it over (null when
        /// it is not there).
        virtual Support::AutoPtr<PSParseNode> Remove(PSParseNode* in_node) = 0;

        /// Registers a new node, taking it over (released at once if that fails).
        virtual void Add(PSParseNode* in_toAdd) = 0;

        virtual bool IsNested() const = 0;

        virtual ~PSAbstractParseTreeBuilder();

        /// Runs the parser once over the statement and raises any error.
        void Parse();

        // Node making for the grammar actions.
        PSParseNode* BuildNonTerminalNode(PSNonTerminalType in_type);
        PSParseNode* BuildNonTerminalNode(PSNonTerminalType in_type, PSParseNode* in_child);
        PSParseNode* BuildNonTerminalNode(PSNonTerminalType in_type, PSParseNode* in_first, PSParseNode* in_second);
        /// A non-terminal node with the children in order (null as AddChildren fails).
        PSParseNode* BuildNode(PSNonTerminalType in_type, std::initializer_list<PSParseNode*> in_children);
        PSParseNode* BuildFlagNode(PSNonTerminalType in_type, PSFlagType in_flag);
        PSParseNode* BuildIdentifierNode(const char* in_identifier, bool in_isQuoted);
        PSParseNode* BuildLiteralNode(const char* in_text, PSLiteralType in_literalType);
        PSParseNode* BuildNullNode();
        PSParseNode* BuildParameterNode();
        PSParseNode* BuildDefaultParameterNode();
        PSParseNode* BuildScalarOrAggrFnNode(const char* in_functionName);
        PSParseNode* BuildIntervalDataTypeNode(
            PSIntervalDataType in_kind,
            PSParseNode* in_leadingPrecision,
            PSParseNode* in_fractionalPrecision);
        PSParseNode* BuildIntervalLiteralNode(
            PSLiteralType in_literalType,
            PSParseNode* in_sign,
            PSParseNode* in_value,
            PSParseNode* in_leadingPrecision,
            PSParseNode* in_fractionalPrecision);
        PSParseNode* BuildReturnEscapeNode(PSParseNode* in_columnNameList, PSParseNode* in_statement);

        /// Appends the arguments of a CAST or CONVERT target type to the target.
        void AddDataTypeParameters(PSParseNode* in_target, PSParseNode* in_dataType);

        /// A zero-filled buffer that lives until the parser returns; null
        /// (and the out-of-memory flag) when none is had.
        char* AllocateUTF8Buffer(quarn_size_t in_size);

        /// A buffer like AllocateUTF8Buffer's holding the first text, one
        /// blank and the second; null (and the out-of-memory flag) when none
        /// is had. The first text is taken: when it is what the last join
        /// gave, it grows in place, in room doubled as needed, so that a run
        /// of words joined one at a time costs memory and time in proportion
        /// to its length.
        char* JoinWithSpace(const char* in_first, const char* in_second);

        void SetRootNode(PSParseNode* in_node) { m_rootNode = in_node; }

        /// Records an error key at a column: its text replaces any earlier one.
        void RecordError(const quarn_wstring& in_messageKey, quarn_int32 in_position);

        /// False (after recording the error) when the tree a node heads is
        /// deeper than MAX_PARSE_TREE_DEPTH.
        bool CheckTreeDepth(const PSParseNode& in_node);

        /// Appends the children in order and checks the depth bound; false
        /// when the parent or a child is missing, memory ran out or the tree
        /// grew too deep (the error is then recorded).
        bool AddChildren(PSParseNode* in_parent, std::initializer_list<PSParseNode*> in_children);

        /// The parser's grown stacks: one block at a time, from the lexer's
        /// allocator, released by Parse if an action's exception leaves it.
        void* AllocateParserStack(quarn_size_t in_size);
        void FreeParserStack(void* in_block);

        void SetOutOfMemory() { m_isOutOfMemory = true; }
        bool IsOutOfMemory() const { return m_isOutOfMemory; }

        /// Notes the last column of the token just read, where the builder's
        /// own errors are reported.
        void SetCurrentColumn(quarn_int32 in_column) { m_currentColumn = in_column; }

        PSLexer& GetLexer() { return *m_lexer; }
        PSLimitChecker& GetLimitChecker() { return m_limitChecker; }
        const PSParserErrorData& GetErrorData() const { return m_errorData; }
        const quarn_string& GetStatement() const { return m_statement; }

        /// The statement with "<<< ??? >>>" after the byte the error column
        /// names, moved forward to a character boundary and kept inside; of a
        /// long statement only some hundreds of bytes on each side of the
        /// marker, "..." where the rest is left out.
        static quarn_wstring MarkStatement(const quarn_string& in_statement, quarn_int32 in_position);

    protected:
        PSAbstractParseTreeBuilder(
            DSI::IConnection* in_connection,
            PSLimitChecker& in_limitChecker,
            const quarn_wstring& in_statement);

        PSAbstractParseTreeBuilder(
            DSI::IConnection* in_connection,
            PSLimitChecker& in_limitChecker,
            PSUtf8Statement in_statement);

        PSParseNode* m_rootNode;

    private:
        /// Registers a node made by a Build operation; null and the flag when
        /// memory ran out.
        template <typename Maker>
        PSParseNode* Register(Maker in_maker);

        /// Appends the children in order; false when the parent or a child is
        /// missing or memory ran out (the flag is then set).
        bool AppendChildren(PSParseNode* in_parent, std::initializer_list<PSParseNode*> in_children);

        void ReleaseBuffers();

        DSI::IConnection* m_connection;
        Support::AutoPtr<PSLexer> m_lexer;
        PSLimitChecker& m_limitChecker;
        quarn_string m_statement;
        quarn_uint32 m_nextParamNumber;
        PSParserErrorData m_errorData;
        bool m_isOutOfMemory;
        quarn_int32 m_currentColumn;
        void* m_parserStack;

        // Token texts live in a few large blocks, released together.
        std::vector<Support::AutoArrayPtr<char>> m_buffers;
        char* m_bufferCursor;
        quarn_size_t m_bufferLeft;

        // The text the last join gave: its length and the bytes it may take.
        char* m_joined;
        quarn_size_t m_joinedLength;
        quarn_size_t m_joinedRoom;
    };

    /// The parser's error report, also called by the grammar's actions with
    /// their own keys: records the key's text at the location's last column.
    /// Memory running out here sets the builder's out-of-memory flag.
    void yyerror(PSParseLocation* yyllocp, PSAbstractParseTreeBuilder* in_ptBuilder, const char* in_errMsgKey);
}
}
