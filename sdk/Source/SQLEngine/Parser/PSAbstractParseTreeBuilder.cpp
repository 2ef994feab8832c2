// PSAbstractParseTreeBuilder: node making for the grammar, the error record
// and the parse itself.
#include "SQLEngine/Parser/PSAbstractParseTreeBuilder.h"

#include "DSI/Core/IConnection.h"
#include "DSI/Core/IMessageSource.h"
#include "PSParseTreeGrammar.hpp"
#include "SQLEngine/Parser/PSFlagParseNode.h"
#include "SQLEngine/Parser/PSIdentifierParseNode.h"
#include "SQLEngine/Parser/PSIntervalDataTypeParseNode.h"
#include "SQLEngine/Parser/PSIntervalLiteralParseNode.h"
#include "SQLEngine/Parser/PSLexer.h"
#include "SQLEngine/Parser/PSLimitChecker.h"
#include "SQLEngine/Parser/PSLiteralParseNode.h"
#include "SQLEngine/Parser/PSNestedParseTreeBuilder.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSNullParseNode.h"
#include "SQLEngine/Parser/PSParameterParseNode.h"
#include "SQLEngine/Parser/PSScalarOrAggrFnParseNode.h"
#include "SQLEngine/Parser/PSUtf8Text.h"
#include "Support/AutoArrayPtr.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "quarn_trace.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    using Support::ENC_UTF8;

    /// Token texts are packed into blocks of this size (a larger text gets a block of its own).
    const quarn_size_t BUFFER_BLOCK_SIZE = 4096;

    const char16_t* const PARSE_MARKER = u"<<< ??? >>>";

    /// The bytes of a statement quoted on each side of the error marker; the
    /// rest is left out and marked. Both sides with the rest of the message
    /// fit the 512 characters a client reads a diagnostic into.
    const quarn_size_t MARKED_CONTEXT_BYTES = 150;
    const char* const OMISSION_MARK = "...";

    /// The index, or the start of the next UTF-8 character when it stands
    /// inside one (the text's length at most).
    quarn_size_t NextCharacterStart(const quarn_string& in_text, quarn_size_t in_index)
    {
        while ((in_index < in_text.size()) && (0x80 == (static_cast<unsigned char>(in_text[in_index]) & 0xC0)))
        {
            ++in_index;
        }
        return in_index;
    }

    /// An interval precision: the literal's number, or 9 when none is given.
    /// A number too large for 32 bits counts as the largest, which no range admits.
    quarn_uint32 ReadPrecision(PSParseNode* in_precision)
    {
        if ((nullptr == in_precision) || (PS_DT_LITERAL != in_precision->GetDataType()))
        {
            return 9;
        }
        try
        {
            return Support::NumberConverter::ConvertWStringToUInt32(in_precision->ToString());
        }
        catch (const Support::ErrorException&)
        {
            return std::numeric_limits<quarn_uint32>::max();
        }
    }

    /// Raises the range errors of interval precisions.
    void CheckIntervalPrecisions(const PSParserErrorData& in_errorData, quarn_uint32 in_leading, quarn_uint32 in_fractional)
    {
        if ((in_leading < 1) || (in_leading > 9))
        {
            QR_THROW(PSParserException(in_errorData, quarn_wstring(u"LeadingPrecisionRangeError")));
        }
        if (in_fractional > 9)
        {
            QR_THROW(PSParserException(in_errorData, quarn_wstring(u"FractionalPrecisionRangeError")));
        }
    }
}

quarn_size_t PSUtf16LengthOfUtf8(const quarn_string& in_text)
{
    // One unit per character begun, two for the four-byte ones.
    quarn_size_t units = 0;
    for (const char c : in_text)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        units += ((byte & 0xC0) != 0x80) ? 1 : 0;
        units += (byte >= 0xF0) ? 1 : 0;
    }
    return units;
}

PSAbstractParseTreeBuilder::PSAbstractParseTreeBuilder(
    DSI::IConnection* in_connection,
    PSLimitChecker& in_limitChecker,
    const quarn_wstring& in_statement) :
    PSAbstractParseTreeBuilder(in_connection, in_limitChecker, PSUtf8Statement{in_statement.GetAsAnsiString(ENC_UTF8)})
{
}

PSAbstractParseTreeBuilder::PSAbstractParseTreeBuilder(
    DSI::IConnection* in_connection,
    PSLimitChecker& in_limitChecker,
    PSUtf8Statement in_statement) :
    m_rootNode(nullptr),
    m_connection(in_connection),
    m_lexer(new PSLexer()),
    m_limitChecker(in_limitChecker),
    m_statement(std::move(in_statement.m_text)),
    m_nextParamNumber(1),
    m_isOutOfMemory(false),
    m_currentColumn(1),
    m_parserStack(nullptr),
    m_bufferCursor(nullptr),
    m_bufferLeft(0),
    m_joined(nullptr),
    m_joinedLength(0),
    m_joinedRoom(0)
{
    m_limitChecker.CheckStatementLen(static_cast<quarn_uint32>(PSUtf16LengthOfUtf8(m_statement)));
}

PSAbstractParseTreeBuilder::~PSAbstractParseTreeBuilder() = default;

void PSAbstractParseTreeBuilder::Parse()
{
    try
    {
        m_lexer->SetStringToParse(m_statement);
    }
    catch (...)
    {
        QR_THROW(PSParserLogicException(quarn_wstring(u"LexerScannerInitFail")));
    }

    m_nextParamNumber = 1;
    m_isOutOfMemory = false;
    m_currentColumn = 1;
    int result = 0;
    try
    {
        result = psgrammar_parse(this);
    }
    catch (...)
    {
        FreeParserStack(m_parserStack);
        throw;
    }
    ReleaseBuffers();

    if (m_isOutOfMemory)
    {
        QR_THROW(std::bad_alloc());
    }
    if (m_errorData.m_isError)
    {
        QR_THROW(PSParserException(
            m_errorData,
            quarn_wstring(u"ParsingFailure"),
            Support::LocalizableStringVecBuilder(2)
                .AddParameter(m_errorData.m_message)
                .AddParameter(MarkStatement(m_statement, m_errorData.m_position))
                .GetParameters()));
    }
    if (0 != result)
    {
        QR_THROW(PSParserLogicException(quarn_wstring(u"UknownParsingFailure")));
    }
}

quarn_wstring PSAbstractParseTreeBuilder::MarkStatement(const quarn_string& in_statement, quarn_int32 in_position)
{
    // The column after a token is one past its last byte, so the marker goes
    // in before byte p - 1 counted from 0; it is kept inside the statement
    // and moved forward out of a multi-byte character.
    const quarn_size_t length = in_statement.size();
    quarn_size_t index = (in_position <= 1) ? 0 : static_cast<quarn_size_t>(in_position - 1);
    index = std::min(index, length);
    index = NextCharacterStart(in_statement, index);

    // A long statement is quoted only around the marker, so that the message
    // stays readable and its length fits every ODBC length field.
    quarn_size_t first = 0;
    if (index > MARKED_CONTEXT_BYTES)
    {
        first = NextCharacterStart(in_statement, index - MARKED_CONTEXT_BYTES);
    }
    quarn_size_t last = length;
    if (length - index > MARKED_CONTEXT_BYTES)
    {
        last = NextCharacterStart(in_statement, index + MARKED_CONTEXT_BYTES);
    }
    quarn_string marked = (0 == first) ? quarn_string() : quarn_string(OMISSION_MARK);
    marked.append(in_statement, first, index - first);
    marked += quarn_wstring(PARSE_MARKER).GetAsAnsiString(ENC_UTF8);
    marked.append(in_statement, index, last - index);
    if (last < length)
    {
        marked += OMISSION_MARK;
    }
    return quarn_wstring(marked.data(), static_cast<quarn_int32>(marked.size()), ENC_UTF8);
}

void PSAbstractParseTreeBuilder::RecordError(const quarn_wstring& in_messageKey, quarn_int32 in_position)
{
    try
    {
        quarn_wstring message = in_messageKey;
        try
        {
            Support::SharedPtr<DSI::IMessageSource> source = m_connection->GetMessageSource();
            if (source.Get())
            {
                quarn_int32 nativeErrorCode = 0;
                quarn_wstring text =
                    source->LoadMessage(m_connection->GetLocale(), in_messageKey, Support::SQL_ENGINE_ERROR, nativeErrorCode);
                if (-1 != nativeErrorCode)
                {
                    message = DSI::IMessageSource::WithoutMessagePrefix(text, nativeErrorCode);
                }
            }
        }
        catch (const Support::ErrorException&)
        {
            // The key stands for its text when the text cannot be had.
        }
        m_errorData.m_message = message;
        m_rootNode = nullptr;
        m_errorData.m_position = in_position;
        m_errorData.m_isError = true;
    }
    catch (const std::bad_alloc&)
    {
        m_isOutOfMemory = true;
    }
}

bool PSAbstractParseTreeBuilder::CheckTreeDepth(const PSParseNode& in_node)
{
    if (PSNonTerminalParseNode::HeightOf(in_node) <= MAX_PARSE_TREE_DEPTH)
    {
        return true;
    }
    RecordError(quarn_wstring(u"MaxNestingDepthExceeded"), m_currentColumn);
    return false;
}

template <typename Maker>
PSParseNode* PSAbstractParseTreeBuilder::Register(Maker in_maker)
{
    try
    {
        PSParseNode* node = in_maker();
        Add(node);
        return node;
    }
    catch (const std::bad_alloc&)
    {
        m_isOutOfMemory = true;
        return nullptr;
    }
}

PSParseNode* PSAbstractParseTreeBuilder::BuildNonTerminalNode(PSNonTerminalType in_type)
{
    return Register([in_type] { return new PSNonTerminalParseNode(in_type); });
}

bool PSAbstractParseTreeBuilder::AppendChildren(PSParseNode* in_parent, std::initializer_list<PSParseNode*> in_children)
{
    if (nullptr == in_parent)
    {
        return false;
    }
    for (PSParseNode* child : in_children)
    {
        if (nullptr == child)
        {
            return false;
        }
    }
    try
    {
        for (PSParseNode* child : in_children)
        {
            in_parent->AddChild(child);
        }
    }
    catch (const std::bad_alloc&)
    {
        m_isOutOfMemory = true;
        return false;
    }
    return true;
}

PSParseNode* PSAbstractParseTreeBuilder::BuildNonTerminalNode(PSNonTerminalType in_type, PSParseNode* in_child)
{
    PSParseNode* node = BuildNonTerminalNode(in_type);
    return (AppendChildren(node, {in_child}) && CheckTreeDepth(*node)) ? node : nullptr;
}

PSParseNode* PSAbstractParseTreeBuilder::BuildNonTerminalNode(
    PSNonTerminalType in_type,
    PSParseNode* in_first,
    PSParseNode* in_second)
{
    PSParseNode* node = BuildNonTerminalNode(in_type);
    return (AppendChildren(node, {in_first, in_second}) && CheckTreeDepth(*node)) ? node : nullptr;
}

PSParseNode* PSAbstractParseTreeBuilder::BuildNode(
    PSNonTerminalType in_type,
    std::initializer_list<PSParseNode*> in_children)
{
    PSParseNode* node = BuildNonTerminalNode(in_type);
    return AddChildren(node, in_children) ? node : nullptr;
}

bool PSAbstractParseTreeBuilder::AddChildren(PSParseNode* in_parent, std::initializer_list<PSParseNode*> in_children)
{
    return AppendChildren(in_parent, in_children) && CheckTreeDepth(*in_parent);
}

PSParseNode* PSAbstractParseTreeBuilder::BuildFlagNode(PSNonTerminalType in_type, PSFlagType in_flag)
{
    return Register([=] { return new PSFlagParseNode(in_type, in_flag); });
}

PSParseNode* PSAbstractParseTreeBuilder::BuildIdentifierNode(const char* in_identifier, bool in_isQuoted)
{
    QUARN_ASSERT(in_identifier);
    return Register([=] { return new PSIdentifierParseNode(PSDecodeUtf8(in_identifier), in_isQuoted); });
}

PSParseNode* PSAbstractParseTreeBuilder::BuildLiteralNode(const char* in_text, PSLiteralType in_literalType)
{
    return Register([=] { return new PSLiteralParseNode(PSDecodeUtf8(in_text), in_literalType); });
}

PSParseNode* PSAbstractParseTreeBuilder::BuildNullNode()
{
    return Register([] { return new PSNullParseNode(); });
}

PSParseNode* PSAbstractParseTreeBuilder::BuildParameterNode()
{
    // A 16-bit number would wrap and give two markers one number; ODBC
    // numbers parameters up to 32767 anyway.
    if (m_nextParamNumber > MAX_PARAMETER_MARKERS)
    {
        RecordError(quarn_wstring(u"MaxParameterMarkersExceeded"), m_currentColumn);
        return nullptr;
    }
    const quarn_uint16 number = static_cast<quarn_uint16>(m_nextParamNumber);
    PSParseNode* node = Register([number] { return new PSParameterParseNode(number, false); });
    if (nullptr != node)
    {
        ++m_nextParamNumber;
    }
    return node;
}

PSParseNode* PSAbstractParseTreeBuilder::BuildDefaultParameterNode()
{
    return Register([] { return new PSParameterParseNode(0xFFFF, true); });
}

PSParseNode* PSAbstractParseTreeBuilder::BuildScalarOrAggrFnNode(const char* in_functionName)
{
    return Register([=] { return new PSScalarOrAggrFnParseNode(PSDecodeUtf8(in_functionName)); });
}

PSParseNode* PSAbstractParseTreeBuilder::BuildIntervalDataTypeNode(
    PSIntervalDataType in_kind,
    PSParseNode* in_leadingPrecision,
    PSParseNode* in_fractionalPrecision)
{
    PSParseNode* dataType = BuildNonTerminalNode(PS_NT_DATA_TYPE);
    if (nullptr == dataType)
    {
        return nullptr;
    }
    const quarn_uint32 leading = ReadPrecision(in_leadingPrecision);
    const quarn_uint32 fractional = ReadPrecision(in_fractionalPrecision);
    CheckIntervalPrecisions(m_errorData, leading, fractional);
    PSParseNode* interval = Register([=] { return new PSIntervalDataTypeParseNode(in_kind, leading, fractional); });
    return AppendChildren(dataType, {interval}) ? dataType : nullptr;
}

PSParseNode* PSAbstractParseTreeBuilder::BuildIntervalLiteralNode(
    PSLiteralType in_literalType,
    PSParseNode* in_sign,
    PSParseNode* in_value,
    PSParseNode* in_leadingPrecision,
    PSParseNode* in_fractionalPrecision)
{
    QUARN_ASSERT(in_value);
    try
    {
        quarn_wstring value = in_value->ToString();
        if (value.GetLength() > 1)
        {
            value = value.Substr(1, value.GetLength() - 2);
            value.Trim();
            if ((nullptr != in_sign) && (PS_DT_LITERAL == in_sign->GetDataType()))
            {
                value = in_sign->ToString() + value;
            }
        }
        const quarn_uint32 leading = ReadPrecision(in_leadingPrecision);
        const quarn_uint32 fractional = ReadPrecision(in_fractionalPrecision);
        CheckIntervalPrecisions(m_errorData, leading, fractional);
        return Register([&] { return new PSIntervalLiteralParseNode(in_literalType, value, leading, fractional); });
    }
    catch (const std::bad_alloc&)
    {
        m_isOutOfMemory = true;
        return nullptr;
    }
}

PSParseNode* PSAbstractParseTreeBuilder::BuildReturnEscapeNode(PSParseNode* in_columnNameList, PSParseNode* in_statement)
{
    QUARN_ASSERT(in_columnNameList);
    QUARN_ASSERT(PS_NT_COLUMN_NAME_LIST == in_columnNameList->GetNonTerminalType());
    QUARN_ASSERT(in_statement);
    if (IsNested())
    {
        // A RETURN escape may not hold another.
        QR_THROW(PSParserException(m_errorData, quarn_wstring(u"NestedReturnEscape")));
    }
    PSParseNode* escape = BuildNonTerminalNode(PS_NT_RETURN_ESCAPE);
    if (nullptr == escape)
    {
        return nullptr;
    }
    const quarn_wstring& quoted = in_statement->ToString();
    QUARN_ASSERT(
        (quoted.GetLength() >= 2) && (u'\'' == quoted.Char32At(0)) && (u'\'' == quoted.Char32At(quoted.GetLength() - 1)));
    const quarn_wstring inner = quoted.Substr(1, quoted.GetLength() - 2);

    PSParseNode* nestedRoot = nullptr;
    {
        PSLimitChecker limitCheckerCopy(m_limitChecker);
        PSNestedParseTreeBuilder nested(*this, m_connection, limitCheckerCopy, inner);
        nested.Parse();
        nestedRoot = nested.GetRootNode();
    }
    if (!AppendChildren(escape, {in_columnNameList, nestedRoot}))
    {
        return nullptr;
    }
    m_limitChecker.CheckReturnEscape(*escape);
    return escape;
}

void PSAbstractParseTreeBuilder::AddDataTypeParameters(PSParseNode* in_target, PSParseNode* in_dataType)
{
    QUARN_ASSERT(in_target);
    QUARN_ASSERT(in_dataType);
    PSParseNode* type = in_dataType->GetChild(0);
    if (PS_DT_INTERVAL_DATATYPE != type->GetDataType())
    {
        // The type, then every attribute that is there (CAST's printing and
        // typing read the arguments so, without placeholders).
        in_target->AddChild(type);
        PSParseNode* attributes = in_dataType->GetChild(1);
        if (PS_DT_NULL != attributes->GetDataType())
        {
            in_target->AddChildren(attributes);
        }
        return;
    }
    const auto& interval = static_cast<const PSIntervalDataTypeParseNode&>(*type);
    const auto addLiteral = [&](const quarn_wstring& in_text, PSLiteralType in_literalType) {
        auto* literal = new PSLiteralParseNode(in_text, in_literalType);
        Add(literal);
        in_target->AddChild(literal);
    };
    using Support::NumberConverter;
    addLiteral(interval.GetTypeName(), PS_LITERAL_KEYWORD);
    addLiteral(NumberConverter::ConvertUInt32ToWString(interval.GetLeadingPrecision()), PS_LITERAL_USINT);
    switch (interval.GetIntervalDataType())
    {
        case PS_INTERVAL_DAY_TO_SECOND:
        case PS_INTERVAL_HOUR_TO_SECOND:
        case PS_INTERVAL_MINUTE_TO_SECOND:
        case PS_INTERVAL_SECOND:
            addLiteral(NumberConverter::ConvertUInt32ToWString(interval.GetFractionalPrecision()), PS_LITERAL_USINT);
            break;
        default:
            break;
    }
}

char* PSAbstractParseTreeBuilder::AllocateUTF8Buffer(quarn_size_t in_size)
{
    try
    {
        if (in_size > m_bufferLeft)
        {
            const quarn_size_t blockSize = std::max(in_size, BUFFER_BLOCK_SIZE);
            // Owned before the list grows, so that a failure to grow it
            // frees the block; a block that cannot be had is a null, not a
            // throw, as the sanitizers' allocators (which only abort on a
            // failed throwing new) also give it.
            Support::AutoArrayPtr<char> block(new (std::nothrow) char[blockSize]);
            if (!block)
            {
                m_isOutOfMemory = true;
                return nullptr;
            }
            m_buffers.push_back(std::move(block));
            m_bufferCursor = m_buffers.back().Get();
            m_bufferLeft = blockSize;
        }
        char* buffer = m_bufferCursor;
        std::memset(buffer, 0, in_size);
        m_bufferCursor += in_size;
        m_bufferLeft -= in_size;
        return buffer;
    }
    catch (const std::bad_alloc&)
    {
        m_isOutOfMemory = true;
        return nullptr;
    }
}

char* PSAbstractParseTreeBuilder::JoinWithSpace(const char* in_first, const char* in_second)
{
    // A type name is a run of words the grammar joins one word at a time,
    // and a text may hold a run of any length (column definitions written
    // without commas make one of the whole text): a fresh copy at each word
    // took memory and time growing with the square of the run.
    const bool growing = (nullptr != m_joined) && (in_first == m_joined);
    const quarn_size_t firstLength = growing ? m_joinedLength : std::strlen(in_first);
    const quarn_size_t secondLength = std::strlen(in_second);
    const quarn_size_t length = firstLength + 1 + secondLength;
    char* joined = growing ? m_joined : nullptr;
    if (!growing || (length + 1 > m_joinedRoom))
    {
        // Two words take what they need; a run that grows takes twice that.
        const quarn_size_t room = growing ? 2 * (length + 1) : length + 1;
        joined = AllocateUTF8Buffer(room);
        if (nullptr == joined)
        {
            return nullptr;
        }
        std::memcpy(joined, in_first, firstLength);
        m_joinedRoom = room;
    }
    joined[firstLength] = ' ';
    std::memcpy(joined + firstLength + 1, in_second, secondLength);
    joined[length] = '\0';
    m_joined = joined;
    m_joinedLength = length;
    return joined;
}

void* PSAbstractParseTreeBuilder::AllocateParserStack(quarn_size_t in_size)
{
    void* block = m_lexer->GetAllocator().Malloc(in_size);
    m_parserStack = block;
    return block;
}

void PSAbstractParseTreeBuilder::FreeParserStack(void* in_block)
{
    // The parser frees the previous block after it has copied to a new one.
    if (in_block == m_parserStack)
    {
        m_parserStack = nullptr;
    }
    m_lexer->GetAllocator().Free(in_block);
}

void PSAbstractParseTreeBuilder::ReleaseBuffers()
{
    m_buffers.clear();
    m_bufferCursor = nullptr;
    m_bufferLeft = 0;
    m_joined = nullptr;
    m_joinedLength = 0;
    m_joinedRoom = 0;
}

void yyerror(PSParseLocation* yyllocp, PSAbstractParseTreeBuilder* in_ptBuilder, const char* in_errMsgKey)
{
    QUARN_ASSERT(yyllocp);
    QUARN_ASSERT(in_ptBuilder);
    QUARN_ASSERT(in_errMsgKey);
    try
    {
        in_ptBuilder->RecordError(PSDecodeUtf8(in_errMsgKey), yyllocp->last_column);
    }
    catch (const std::bad_alloc&)
    {
        QUARN_TRACE(1, "%s", in_errMsgKey);
        in_ptBuilder->SetOutOfMemory();
    }
}
}
}
