// AEGroupListBuilder and AESortSpecListBuilder: GROUP BY and ORDER BY lists,
// with position numbers and, for ORDER BY, select-list names.
#include "SQLEngine/AEBuilder/AEGroupListBuilder.h"
#include "SQLEngine/AEBuilder/AESortSpecListBuilder.h"

#include "SQLEngine/AEBuilder/AEColumnBuilder.h"
#include "SQLEngine/AEBuilder/AEValueExprBuilder.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/AEQColumnName.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtDataSource.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"

#include <string>
#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        /// The value of a position literal's text; false when it is not an
        /// unsigned 16-bit number.
        bool ReadPosition(const quarn_wstring& in_text, quarn_uint32& out_value)
        {
            const std::u16string text = in_text.GetAsPlatformWString();
            if (text.empty())
            {
                return false;
            }
            quarn_uint32 value = 0;
            for (char16_t c : text)
            {
                // Only digits pass, so a sign, a blank or a decimal point makes the text no
                // position. Leading zeros are harmless: 007 reads as 7.
                if ((c < u'0') || (c > u'9'))
                {
                    return false;
                }
                value = value * 10 + static_cast<quarn_uint32>(c - u'0');
                // Testing after each digit also keeps the sum from wrapping: the value before a
                // step is at most 65535, so the step yields at most 655359. Zero is let through
                // here and refused by the callers.
                if (value > 0xFFFF)
                {
                    return false;
                }
            }
            out_value = value;
            return true;
        }

        // The node type is tested first because the cast is valid for literal nodes only. A true
        // result says nothing about the size of the number; ReadPosition judges that.
        bool IsIntegerLiteral(const AENode* in_node)
        {
            return (AE_NT_VX_LITERAL == in_node->GetNodeType()) &&
                   (PS_LITERAL_USINT == static_cast<const AELiteral*>(in_node)->GetLiteralType());
        }

        /// Whether a parameter marker stands anywhere in the tree.
        bool ContainsParameter(AENode* in_node)
        {
            // Walks the tree with an explicit stack instead of recursion and stops at the first
            // marker. The starting node must not be null; null children are skipped.
            std::vector<AENode*> pending{in_node};
            while (!pending.empty())
            {
                AENode* node = pending.back();
                pending.pop_back();
                if (AE_NT_VX_PARAMETER == node->GetNodeType())
                {
                    return true;
                }
                for (quarn_uint32 i = 0; i < node->GetChildCount(); ++i)
                {
                    if (AENode* child = node->GetChild(i))
                    {
                        pending.push_back(child);
                    }
                }
            }
            return false;
        }

        /// Whether a parameter marker stands anywhere under the parse node.
        bool ContainsMarker(PSParseNode* in_node)
        {
            // The same walk over parse nodes, usable before any expression has been built.
            std::vector<PSParseNode*> pending{in_node};
            while (!pending.empty())
            {
                PSParseNode* node = pending.back();
                pending.pop_back();
                if (PS_DT_PARAMETER == node->GetDataType())
                {
                    return true;
                }
                for (quarn_uint32 i = 0; i < node->GetChildCount(); ++i)
                {
                    if (PSParseNode* child = node->GetChild(i))
                    {
                        pending.push_back(child);
                    }
                }
            }
            return false;
        }

        // For errors that carry no parameters. Since it never returns, code after a call may rely
        // on the failed test.
        [[noreturn]] void Raise(QRSqlErrorType in_error) { QR_THROW(QRSqlErrorException(in_error)); }
    }

    // The select list is read once, here, before any GROUP BY item is seen. Pointers into its
    // parse nodes are kept, so the parse tree has to outlive the builder.
    AEGroupListBuilder::AEGroupListBuilder(Support::SharedPtr<AEQueryScope> in_queryScope, PSParseNode* in_selectList)
        : AEBuilderBaseT(std::move(in_queryScope)), m_hasStar(false)
    {
        QUARN_ASSERT(in_selectList);
        m_hasStar = PreProcessSelectList(in_selectList);
    }

    // Collects the expression of each select item so that a position can be looked up by index.
    // Returns true at the first item that is a bare column reference, which stands for a star;
    // ordinary columns come wrapped in a derived column. The collected list may then be
    // incomplete, which does no harm because positions are refused whenever a star is present.
    bool AEGroupListBuilder::PreProcessSelectList(PSParseNode* in_selectList)
    {
        m_selectListExprs.clear();
        m_selectListExprs.reserve(in_selectList->GetChildCount());
        for (quarn_uint32 i = 0; i < in_selectList->GetChildCount(); ++i)
        {
            PSParseNode* item = in_selectList->GetChild(i);
            // A leaf node has no non-terminal kind, so it is given one that neither test below
            // accepts and ends in the exception.
            const PSNonTerminalType kind =
                (PS_DT_PARENT == item->GetDataType()) ? item->GetNonTerminalType() : PS_NT_SELECT_LIST;
            if (PS_NT_COLUMN_REFERENCE == kind)
            {
                return true;
            }
            if ((PS_NT_DERIVED_COLUMN != kind) || (2 != item->GetChildCount()))
            {
                QR_THROW_INVALID_PARSE_TREE();
            }
            m_selectListExprs.push_back(item->GetChild(0));
        }
        return false;
    }

    // Returns false for anything but an integer literal, which is then grouped as an ordinary
    // expression. For a position it gives the zero-based index: 3 becomes 2, while 0 and 70000
    // raise an error. Whether the select list is long enough is for the caller to check.
    bool AEGroupListBuilder::ProcessColumnNumber(AEValueExpr* in_expr, quarn_uint32& out_position)
    {
        if (!IsIntegerLiteral(in_expr))
        {
            return false;
        }
        quarn_uint32 value = 0;
        if (!ReadPosition(static_cast<AELiteral*>(in_expr)->GetLiteralValue(), value) || (0 == value))
        {
            Raise(QR_ERR_GROUP_BY_POS_NUM_OUT_OF_RANGE);
        }
        out_position = value - 1;
        return true;
    }

    // Each item is built, replaced by its select-list expression if it is a position, checked, and
    // registered with the query scope. The result list holds the proxies the scope returns, not
    // the expressions themselves.
    void AEGroupListBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node)
    {
        if (0 == in_node.GetChildCount())
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        m_nodePtr.Reset(new AEValueList());
        m_positionMap.clear();
        AEValueExprBuilder builder(GetQueryScope());
        for (quarn_uint32 i = 0; i < in_node.GetChildCount(); ++i)
        {
            PSParseNode* item = in_node.GetChild(i);
            QUARN_ASSERT(!IsNull(item));
            Support::SharedPtr<AEValueExpr> expr = builder.Build(item);
            quarn_uint32 position = 0;
            const bool byPosition = ProcessColumnNumber(expr.Get(), position);
            if (byPosition)
            {
                // This comes before the size test because with a star the collected list may have
                // been cut short, and its size would mean nothing.
                if (m_hasStar)
                {
                    Raise(QR_ERR_GROUP_BY_POS_NUM_WITH_STAR);
                }
                if (position >= m_selectListExprs.size())
                {
                    Raise(QR_ERR_GROUP_BY_POS_NUM_OUT_OF_RANGE);
                }
                // GROUP BY 2 over the select list a, b + 1 gives position 1, so the literal is
                // dropped and b + 1 is built in its place. The checks below then see the real
                // expression, and a position that points at an aggregate is refused as well.
                expr = builder.Build(m_selectListExprs[position]);
                if (ContainsParameter(expr.Get()))
                {
                    QR_THROW(QRSqlErrorException(QR_ERR_DYN_PARAM_NOT_ALLOWED,
                                                 Support::LocalizableStringVecBuilder(1).AddParameter(u"GROUP BY").GetParameters()));
                }
            }
            if (AESemantics::ContainsAggrFnOrSubQuery(expr.Get()))
            {
                Raise(QR_ERR_AGGR_FN_AND_SQ_IN_GROUP_BY);
            }
            // A constant reads no column: it groups every row as one value.
            const AEQueryScope* scope = AESemantics::FindUniqueQueryScope(expr.Get(), true);
            // Grouping works on rows of this query, so an expression that belongs to a different
            // scope is an error.
            if ((nullptr != scope) && (scope != GetQueryScope().Get()))
            {
                Raise(QR_ERR_EXPR_IN_GROUP_BY_NOT_ROW_BASED);
            }
            Support::SharedPtr<AEProxyColumn> proxy = GetQueryScope()->AddGroupingExpr(expr);
            // The scope may return no proxy, and then the item adds nothing to the list.
            if (proxy.IsNull())
            {
                continue;
            }
            // The index comes from AddNode and not from i, because skipped items make the two
            // drift apart. If the second of three items is skipped, the third gets index 1.
            const quarn_uint32 index = m_nodePtr->AddNode(Support::SharedPtr<AEValueExpr>(proxy.Get()));
            if (byPosition)
            {
                m_positionMap[index] = position;
            }
        }
        // Skipping must never empty the list: at least one item has to have produced a proxy.
        QUARN_ASSERT(0 != m_nodePtr->GetChildCount());
    }

    // The select list is borrowed, so it must already be built and must stay alive while sort keys
    // are being matched.
    AESortSpecListBuilder::AESortSpecListBuilder(Support::SharedPtr<AEQueryScope> in_queryScope, AEValueList* in_selectList)
        : AEBuilderBaseT(std::move(in_queryScope)), m_selectList(in_selectList)
    {
        QUARN_ASSERT(in_selectList);
    }

    // Produces two lists in step: m_nodePtr holds the key expressions and m_sortSpecs the column
    // number and direction, with entry i of both describing the same key. Markers are refused for
    // the whole list before any key is built.
    void AESortSpecListBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node)
    {
        if (PS_NT_SORT_SPECIFICATION_LIST != in_node.GetNonTerminalType())
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        QUARN_ASSERT(0 != in_node.GetChildCount());
        // A builder serves one list at a time; results not yet collected with TakeSortSpecs must
        // not be overwritten.
        QUARN_ASSERT(m_sortSpecs.IsNull());
        AESemantics::RejectDynParamsInList(&in_node, quarn_wstring(u"ORDER BY"));
        // The parser's markers are parameter nodes, which the list check above
        // does not look for; a marker as a sort key is refused here as well.
        if (ContainsMarker(&in_node))
        {
            QR_THROW(QRSqlErrorException(QR_ERR_DYN_PARAM_NOT_ALLOWED,
                                         Support::LocalizableStringVecBuilder(1).AddParameter(u"ORDER BY").GetParameters()));
        }

        // Filled locally and published only after the last key, so an exception part way leaves
        // m_sortSpecs null.
        Support::AutoPtr<std::vector<AESortSpec>> specs(new std::vector<AESortSpec>());
        specs->reserve(in_node.GetChildCount());
        m_nodePtr.Reset(new AEValueList());
        AEValueExprBuilder builder(GetQueryScope());
        DSIExtDataEngineContext* context = GetQueryScope()->GetDataEngine()->GetContext().Get();
        for (quarn_uint32 i = 0; i < in_node.GetChildCount(); ++i)
        {
            PSParseNode* spec = in_node.GetChild(i);
            QUARN_ASSERT(2 == spec->GetChildCount());
            PSParseNode* key = spec->GetChild(0);
            // Remains the column number of a key that is neither a select-list name nor a
            // position, such as a + b.
            quarn_uint16 column = QR_INVALID_COLUMN_NUMBER;
            Support::SharedPtr<AEValueExpr> expr;
            // The kind is tested first because FindColumnInSelList requires a column reference. A
            // name that matches no select item falls through and is built as an ordinary
            // expression.
            if ((PS_DT_PARENT == key->GetDataType()) && (PS_NT_COLUMN_REFERENCE == key->GetNonTerminalType()) &&
                FindColumnInSelList(key, column))
            {
                // A matched name is turned into the position literal it stands for, so later code
                // sees ORDER BY b and ORDER BY 2 alike. A match at index 1 yields the text 2.
                // Digits are plain ASCII, so widening them one by one is enough.
                const std::string digits = std::to_string(column + 1);
                const std::u16string position(digits.begin(), digits.end());
                expr = Support::SharedPtr<AEValueExpr>(
                    new AELiteral(PS_LITERAL_USINT, quarn_wstring(position), context->IsWideApplication(), true));
            }
            else
            {
                expr = builder.Build(key);
                // A literal key is only meaningful as a position, so any literal is either decoded
                // or refused.
                if (AE_NT_VX_LITERAL == expr->GetNodeType())
                {
                    column = DecodeColumnNumber(expr.Get());
                }
            }
            AESemantics::CheckSortKey(m_selectList, expr);
            AESemantics::RejectLongVarBinInValExpr(expr.Get());
            AESortSpec sortSpec;
            sortSpec.m_column = column;
            sortSpec.m_isAscending = IsOrderSpecAscending(spec->GetChild(1));
            specs->push_back(sortSpec);
            m_nodePtr->AddNode(std::move(expr));
        }
        m_sortSpecs = std::move(specs);
    }

    // Hands over the specifications and leaves the member null, so a second call, or a call before
    // a successful build, throws.
    Support::AutoPtr<std::vector<AESortSpec>> AESortSpecListBuilder::TakeSortSpecs()
    {
        if (m_sortSpecs.IsNull())
        {
            QR_THROW_INVALID_OPERATION("TakeSortSpecs");
        }
        return std::move(m_sortSpecs);
    }

    // Scans the whole select list even after a match, in order to detect ambiguity. Repeated
    // matches are accepted if they are equivalent to the first, whose index is kept: for SELECT a,
    // b, a the name a gives 0. Two different expressions under one name raise an error. Without a
    // match out_column is left untouched.
    bool AESortSpecListBuilder::FindColumnInSelList(PSParseNode* in_node, quarn_uint16& out_column)
    {
        QUARN_ASSERT(in_node && PS_NT_COLUMN_REFERENCE == in_node->GetNonTerminalType());
        AEQColumnName name;
        AEColumnBuilder::GetQualifiedColumnName(GetQueryScope()->GetDataEngine()->GetContext().Get(), in_node, name);
        const bool unquotedCase = GetQueryScope()->IsIdentifierCaseSensitive();
        const bool quotedCase = GetQueryScope()->IsQuotedIdentifierCaseSensitive();
        AEValueExpr* first = nullptr;
        for (quarn_uint32 i = 0; i < m_selectList->GetChildCount(); ++i)
        {
            AEValueExpr* item = m_selectList->GetChild(i)->GetAsValueExpr();
            if (!item->MatchName(name, unquotedCase, quotedCase))
            {
                continue;
            }
            // Applies to every matching item, so it raises an error even if an earlier match was
            // acceptable.
            if (!item->GetFourthFlag())
            {
                QR_THROW(QRSqlErrorException(
                    QR_ERR_INVALID_ORDER_BY_COLUMN,
                    Support::LocalizableStringVecBuilder(1).AddParameter(AEUtils::GetQColString(item)).GetParameters()));
            }
            if (nullptr == first)
            {
                first = item;
                out_column = static_cast<quarn_uint16>(i);
            }
            else if (!first->IsEquivalent(item))
            {
                QR_THROW(QRSqlErrorException(
                    QR_ERR_NON_UNIQUE_COL_REF,
                    Support::LocalizableStringVecBuilder(1).AddParameter(AEUtils::GetQColString(name)).GetParameters()));
            }
        }
        return nullptr != first;
    }

    // Converts the one-based position to the zero-based index, so 1 becomes 0. A literal of
    // another kind, such as a string, and a number outside 1 to 65535 raise different errors.
    quarn_uint16 AESortSpecListBuilder::DecodeColumnNumber(AEValueExpr* in_literal)
    {
        QUARN_ASSERT(in_literal && AE_NT_VX_LITERAL == in_literal->GetNodeType());
        if (!IsIntegerLiteral(in_literal))
        {
            Raise(QR_ERR_INVALID_ORDER_BY_EXPR);
        }
        quarn_uint32 value = 0;
        if (!ReadPosition(static_cast<AELiteral*>(in_literal)->GetLiteralValue(), value) || (0 == value))
        {
            Raise(QR_ERR_ORDER_BY_POS_NUM_OUT_OF_RANGE);
        }
        // The value is between 1 and 65535 at this point, so neither the subtraction nor the
        // narrowing loses anything.
        return static_cast<quarn_uint16>(value - 1);
    }

    bool AESortSpecListBuilder::IsOrderSpecAscending(PSParseNode* in_node)
    {
        QUARN_ASSERT(in_node);
        // The slot exists even when no direction was written, and ascending is the SQL default.
        // The pointer itself must not be null.
        if (IsNull(in_node))
        {
            return true;
        }
        if (PS_DT_FLAG != in_node->GetDataType())
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        // Any flag other than PS_FLAG_ASC counts as descending.
        return PS_FLAG_ASC == in_node->GetFlagValue();
    }
}
}
