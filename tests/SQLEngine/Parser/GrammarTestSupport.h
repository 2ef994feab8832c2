// Parsing helpers for the grammar's tests: a statement's tree as one line,
// and the key, position and marked text of a statement the parser rejects.
#pragma once

#include "ParserTestSupport.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Parser/PSRootParseNode.h"
#include "SQLEngine/Parser/PSUtf8Text.h"
#include "SQLEngine/Parser/ParseStatement.h"

#include <initializer_list>
#include <string>

namespace QuarnParserTest
{
    /// A tree in one line, node by node: non-terminals by type without the
    /// prefix with their children in parentheses, "_" for a null node,
    /// identifiers by name (in double quotes when written quoted), literals
    /// by text, "?n" for parameter n, "#WORD" for a flag and "fn:NAME" for a
    /// function name (flags without a word by their value, interval literals
    /// as "intervalKIND:TEXT").
    inline std::string Shape(const PSParseNode* in_node)
    {
        switch (in_node->GetDataType())
        {
            case PS_DT_PARENT:
            {
                std::string text = Narrow(in_node->GetLogString());
                if (0 == text.rfind("PS_NT_", 0))
                {
                    text = text.substr(6);
                }
                text += "(";
                for (quarn_uint32 i = 0; i < in_node->GetChildCount(); ++i)
                {
                    text += (0 == i ? "" : ", ") + Shape(in_node->GetChild(i));
                }
                return text + ")";
            }
            case PS_DT_NULL:
                return "_";
            case PS_DT_IDENTIFIER:
                return in_node->IsQuoted() ? "\"" + Narrow(in_node->ToString()) + "\"" : Narrow(in_node->ToString());
            case PS_DT_PARAMETER:
            {
                const std::string text = Narrow(in_node->GetLogString());
                return "?" + text.substr(text.find(": ") + 2);
            }
            case PS_DT_FLAG:
            {
                const quarn_wstring* word = GetFlagSqlWord(static_cast<PSFlagType>(in_node->GetFlagValue()));
                return "#" + (word ? Narrow(*word) : std::to_string(in_node->GetFlagValue()));
            }
            case PS_DT_SCALARORAGGRFN:
                return "fn:" + Narrow(in_node->ToString());
            case PS_DT_INTERVAL_LITERAL:
                return "interval" + std::to_string(in_node->GetLiteralType()) + ":" + Narrow(in_node->ToString());
            default:
                return Narrow(in_node->ToString());
        }
    }

    /// How a statement came out: its shape (or that of the node the path of
    /// child indexes leads to), or "error KEY at MARKED" for a
    /// parse error, or "sql KEY" for a limit error, or "engine KEY" for an
    /// internal failure.
    inline std::string Outcome(
        TestConnection& io_connection,
        const std::string& in_statement,
        std::initializer_list<quarn_uint32> in_path = {})
    {
        try
        {
            Support::AutoPtr<PSRootParseNode> root =
                ParseStatement(&io_connection, PSDecodeUtf8(in_statement.c_str()), false);
            const PSParseNode* node = root->GetRootNode();
            for (quarn_uint32 index : in_path)
            {
                node = node->GetChild(index);
            }
            return Shape(node);
        }
        catch (const PSParserException& e)
        {
            if (!e.GetErrorData().m_isError)
            {
                return "engine " + KeyOf(e);
            }
            const std::vector<std::string> parameters = ParametersOf(e);
            return "error " + Narrow(e.GetErrorData().m_message) + " at " + (parameters.size() > 1 ? parameters[1] : "");
        }
        catch (const PSParserLogicException& e)
        {
            return "engine " + KeyOf(e);
        }
        catch (const QRSqlErrorException& e)
        {
            return "sql " + KeyOf(e);
        }
        catch (const QRSqlEngineException& e)
        {
            // A user's mistake the scanner or an action names by its own key;
            // an internal failure is a general error.
            return ((Support::DIAG_GENERAL_ERROR == e.GetDiagState()) ? "engine " : "sql ") + KeyOf(e);
        }
    }
}

namespace QuarnParserTest
{
    /// The first select-list expression of SELECT <expression>.
    inline std::string ExpressionOutcome(TestConnection& io_connection, const std::string& in_expression)
    {
        return Outcome(io_connection, "SELECT " + in_expression, {2, 0, 0});
    }

    /// The condition of SELECT 1 FROM t WHERE <condition>.
    inline std::string ConditionOutcome(TestConnection& io_connection, const std::string& in_condition)
    {
        return Outcome(io_connection, "SELECT 1 FROM t WHERE " + in_condition, {4, 0});
    }
}
