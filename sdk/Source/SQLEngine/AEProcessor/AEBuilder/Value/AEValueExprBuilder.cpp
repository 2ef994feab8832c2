// AEValueExprBuilder: value expressions of the parse tree become value nodes.
#include "SQLEngine/AEBuilder/AENativeValueExprBuilder.h"
#include "SQLEngine/AEBuilder/AEValueExprBuilder.h"

#include "SQLEngine/AEBuilder/AEBooleanExprBuilder.h"
#include "SQLEngine/AEBuilder/AECaseExprBuilder.h"
#include "SQLEngine/AEBuilder/AEColumnBuilder.h"
#include "SQLEngine/AEBuilder/AERelationalExprBuilder.h"
#include "SQLEngine/AEBuilder/AEScalarOrAggrFnBuilder.h"
#include "SQLEngine/AETree/Value/AEScalarFnMetadataFactory.h"
#include "SQLEngine/AETree/Value/AEAdd.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Value/AECountStarAggrFunction.h"
#include "SQLEngine/AETree/Value/AEDefault.h"
#include "SQLEngine/AETree/Value/AEDivide.h"
#include "SQLEngine/AETree/Value/AEIntervalLiteral.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEMultiply.h"
#include "SQLEngine/AETree/Value/AENegate.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/Core/AESqlTypeMetadataList.h"
#include "SQLEngine/AETree/Value/AESubtract.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"
#include "SQLEngine/Core/QREngineStage.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/CustomBehaviorProvider.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtDataSource.h"
#include "SQLEngine/Parser/PSFlagParseNode.h"
#include "SQLEngine/Parser/PSIdentifierParseNode.h"
#include "SQLEngine/Parser/PSIntervalLiteralParseNode.h"
#include "SQLEngine/Parser/PSLiteralParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSParameterParseNode.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"
#include "Support/Exceptions/SupportException.h"

#include "SQLEngine/AETree/Value/AEBooleanValueExpr.h"

#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        /// COUNT(*) has an id but no name of its own.
        constexpr QRAggrFnId COUNT_STAR_ID = static_cast<QRAggrFnId>(2);

        DSIExtDataEngineContext* ContextOf(const Support::SharedPtr<AEQueryScope>& in_scope)
        {
            QUARN_ASSERT(!in_scope.IsNull());
            return in_scope->GetDataEngine()->GetContext().Get();
        }

        /// The error a text of an interval literal's kind that is no value of it
        /// answers, as the execution's reading of the text would.
        Support::SupportErrorType InvalidIntervalValueError(PSLiteralType in_literalType)
        {
            switch (in_literalType)
            {
                case PS_LITERAL_INTERVAL_YEAR_TO_MONTH: return Support::QU_ERR_INVALID_YEARMONTH_INTERVAL_VALUE;
                case PS_LITERAL_INTERVAL_DAY_TO_HOUR: return Support::QU_ERR_INVALID_DAYHOUR_INTERVAL_VALUE;
                case PS_LITERAL_INTERVAL_DAY_TO_MINUTE: return Support::QU_ERR_INVALID_DAYMINUTE_INTERVAL_VALUE;
                case PS_LITERAL_INTERVAL_DAY_TO_SECOND: return Support::QU_ERR_INVALID_DAYSECOND_INTERVAL_VALUE;
                case PS_LITERAL_INTERVAL_HOUR_TO_MINUTE: return Support::QU_ERR_INVALID_HOURMINUTE_INTERVAL_VALUE;
                case PS_LITERAL_INTERVAL_HOUR_TO_SECOND: return Support::QU_ERR_INVALID_HOURSECOND_INTERVAL_VALUE;
                case PS_LITERAL_INTERVAL_MINUTE_TO_SECOND: return Support::QU_ERR_INVALID_MINUTESECOND_INTERVAL_VALUE;
                case PS_LITERAL_INTERVAL_SECOND: return Support::QU_ERR_INVALID_SECOND_INTERVAL_VALUE;
                default: return Support::QU_ERR_INVALID_SINGLE_FIELD_INTERVAL_VALUE;
            }
        }

        ICoercionHandler* HooksOf(DSIExtDataEngineContext* in_context)
        {
            return in_context->GetCustomBehaviorProvider()->GetCoercionHandler();
        }

        bool IsArithmetic(PSParseNode* in_node)
        {
            if (PS_DT_PARENT != in_node->GetDataType())
            {
                return false;
            }
            switch (in_node->GetNonTerminalType())
            {
                case PS_NT_BINARY_PLUS_SIGN:
                case PS_NT_CONCAT_SIGN:
                case PS_NT_BINARY_MINUS_SIGN:
                case PS_NT_MULTIPLICATION_SIGN:
                case PS_NT_DIVISION_SIGN:
                    return true;
                default:
                    return false;
            }
        }

        Support::SharedPtr<AEValueExpr> MakeArithmetic(PSParseNode* in_node, ICoercionHandler* in_hooks,
                                                      Support::SharedPtr<AEValueExpr> in_left,
                                                      Support::SharedPtr<AEValueExpr> in_right)
        {
            switch (in_node->GetNonTerminalType())
            {
                case PS_NT_BINARY_PLUS_SIGN:
                case PS_NT_CONCAT_SIGN:
                    return Support::SharedPtr<AEValueExpr>(new AEAdd(in_hooks, std::move(in_left), std::move(in_right)));
                case PS_NT_BINARY_MINUS_SIGN:
                    return Support::SharedPtr<AEValueExpr>(
                        new AESubtract(in_hooks, std::move(in_left), std::move(in_right)));
                case PS_NT_MULTIPLICATION_SIGN:
                    return Support::SharedPtr<AEValueExpr>(
                        new AEMultiply(in_hooks, std::move(in_left), std::move(in_right)));
                case PS_NT_DIVISION_SIGN:
                    return Support::SharedPtr<AEValueExpr>(new AEDivide(in_hooks, std::move(in_left), std::move(in_right)));
                default:
                    QR_THROW_INVALID_PARSE_TREE();
            }
        }

        bool IsSign(PSParseNode* in_node)
        {
            return (PS_DT_PARENT == in_node->GetDataType()) &&
                   ((PS_NT_UNARY_MINUS_SIGN == in_node->GetNonTerminalType()) ||
                    (PS_NT_UNARY_PLUS_SIGN == in_node->GetNonTerminalType()));
        }

        void CheckBinaryShape(PSParseNode* in_node)
        {
            if ((2 != in_node->GetChildCount()) || IsNull(in_node->GetChild(0)) || IsNull(in_node->GetChild(1)))
            {
                QR_THROW_INVALID_PARSE_TREE();
            }
        }
    }

    AEValueExprBuilder::AEValueExprBuilder(Support::SharedPtr<AEQueryScope> in_queryScope)
        : AEBuilderBaseT(std::move(in_queryScope))
    {
        QUARN_ASSERT(!GetQueryScope().IsNull());
    }

    void AEValueExprBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node)
    {
        switch (in_node.GetNonTerminalType())
        {
            case PS_NT_COLUMN_REFERENCE:
            {
                AEColumnBuilder builder(GetQueryScope());
                m_nodePtr = builder.Build(&in_node);
                return;
            }
            case PS_NT_BINARY_PLUS_SIGN:
            case PS_NT_CONCAT_SIGN:
            case PS_NT_BINARY_MINUS_SIGN:
            case PS_NT_MULTIPLICATION_SIGN:
            case PS_NT_DIVISION_SIGN:
                BuildBinaryArithmetic(&in_node);
                return;
            case PS_NT_UNARY_MINUS_SIGN:
                BuildUnaryMinusSign(&in_node);
                return;
            case PS_NT_UNARY_PLUS_SIGN:
                BuildUnaryPlusSign(&in_node);
                return;
            case PS_NT_AVG:
                BuildAggrFunction(QR_FUNCT_AVG, &in_node);
                return;
            case PS_NT_COUNT:
            {
                PSParseNode* first = (0 < in_node.GetChildCount()) ? in_node.GetChild(0) : nullptr;
                const bool isStar = (nullptr != first) && (PS_DT_IDENTIFIER == first->GetDataType()) &&
                                    (quarn_wstring(u"*") == first->ToString());
                BuildAggrFunction(isStar ? COUNT_STAR_ID : QR_FUNCT_COUNT, &in_node);
                return;
            }
            case PS_NT_MAX:
                BuildAggrFunction(QR_FUNCT_MAX, &in_node);
                return;
            case PS_NT_MIN:
                BuildAggrFunction(QR_FUNCT_MIN, &in_node);
                return;
            case PS_NT_STDDEV:
                BuildAggrFunction(QR_FUNCT_STDDEV, &in_node);
                return;
            case PS_NT_STDDEV_POP:
                BuildAggrFunction(QR_FUNCT_STDDEV_POP, &in_node);
                return;
            case PS_NT_SUM:
                BuildAggrFunction(QR_FUNCT_SUM, &in_node);
                return;
            case PS_NT_VAR:
                BuildAggrFunction(QR_FUNCT_VAR, &in_node);
                return;
            case PS_NT_VAR_POP:
                BuildAggrFunction(QR_FUNCT_VAR_POP, &in_node);
                return;
            case PS_NT_SCALAR_OR_AGGR_FN:
            {
                AEScalarOrAggrFnBuilder builder(GetQueryScope());
                m_nodePtr = builder.Build(&in_node);
                return;
            }
            case PS_NT_COALESCE:
            case PS_NT_IF:
            case PS_NT_NULLIF:
            case PS_NT_SEARCHED_CASE:
            case PS_NT_SIMPLE_CASE:
            {
                AECaseExprBuilder builder(GetQueryScope());
                m_nodePtr = builder.Build(&in_node);
                return;
            }
            case PS_NT_NATIVE_VALUE:
            {
                AENativeValueExprBuilder builder(GetQueryScope());
                m_nodePtr = builder.Build(&in_node);
                return;
            }
            case PS_NT_DATE_LITERAL_STR:
                BuildDatetimeOrGUIDLiteral(&in_node, PS_LITERAL_DATE);
                return;
            case PS_NT_GUID_LITERAL:
                BuildDatetimeOrGUIDLiteral(&in_node, PS_LITERAL_GUID);
                return;
            case PS_NT_TIME_LITERAL:
                BuildDatetimeOrGUIDLiteral(&in_node, PS_LITERAL_TIME);
                return;
            case PS_NT_TIMESTAMP_LITERAL:
                BuildDatetimeOrGUIDLiteral(&in_node, PS_LITERAL_TIMESTAMP);
                return;
            case PS_NT_SELECT_STATEMENT:
            case PS_NT_SORTED_SELECT_STATEMENT:
            case PS_NT_QUERY_SPEC_WITH_WITH_CLAUSE:
            case PS_NT_UNION:
            case PS_NT_UNION_ALL:
            case PS_NT_EXCEPT:
            case PS_NT_EXCEPT_ALL:
            case PS_NT_CROSS_JOIN:
            case PS_NT_INNER_JOIN:
            case PS_NT_LEFT_OUTER_JOIN:
            case PS_NT_FULL_OUTER_JOIN:
            case PS_NT_TABLE_NAME:
            case PS_NT_TABLE_VALUE_LIST:
                BuildScalarSubQuery(&in_node);
                return;
            case PS_NT_AND:
            case PS_NT_OR:
            case PS_NT_NOT:
            case PS_NT_BETWEEN:
            case PS_NT_EXISTS:
            case PS_NT_IN:
            case PS_NT_LIKE:
            case PS_NT_NULL:
            case PS_NT_QUANTIFIED_COMPARISON_PREDICATE:
            case PS_NT_EQUALS_OP:
            case PS_NT_NOT_EQUALS_OP:
            case PS_NT_GREATER_THAN_OP:
            case PS_NT_GREATER_THAN_OR_EQUALS_OP:
            case PS_NT_LESS_THAN_OP:
            case PS_NT_LESS_THAN_OR_EQUALS_OP:
                BuildBooleanValue(&in_node);
                return;
            case PS_NT_PARAMETER:
            {
                // The grammar reads ":name", but a parameter is bound by its
                // position alone: refused when prepared, naming the word.
                PSParseNode* name = (1 == in_node.GetChildCount()) ? in_node.GetChild(0) : nullptr;
                if (IsNull(name))
                {
                    QR_THROW_INVALID_PARSE_TREE();
                }
                QR_THROW(QRSqlEngineException(
                    Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, quarn_wstring(u"NamedParameterNotSupported"),
                    Support::LocalizableStringVecBuilder(1).AddParameter(name->ToString()).GetParameters()));
            }
            default:
                QR_THROW_INVALID_PARSE_TREE();
        }
    }

    void AEValueExprBuilder::VisitFlagParseNode(PSFlagParseNode& in_node)
    {
        switch (in_node.GetFlagValue())
        {
            case PS_FLAG_DEFAULT:
                BuildDefault(&in_node);
                return;
            case PS_FLAG_NULL:
                BuildNull(&in_node);
                return;
            case PS_FLAG_USER:
                if (PS_NT_VALUE == in_node.GetNonTerminalType())
                {
                    BuildUser(&in_node);
                    return;
                }
                QR_THROW_INVALID_PARSE_TREE();
            default:
                QR_THROW_INVALID_PARSE_TREE();
        }
    }

    void AEValueExprBuilder::VisitIdentifierParseNode(PSIdentifierParseNode& in_node) { BuildIdentifier(&in_node); }

    void AEValueExprBuilder::VisitParameterParseNode(PSParameterParseNode& in_node) { BuildParameter(&in_node); }

    void AEValueExprBuilder::VisitLiteralParseNode(PSLiteralParseNode& in_node) { BuildLiteral(&in_node); }

    void AEValueExprBuilder::VisitIntervalLiteralParseNode(PSIntervalLiteralParseNode& in_node)
    {
        BuildIntervalLiteral(&in_node);
    }

    void AEValueExprBuilder::BuildAggrFunction(QRAggrFnId in_aggrFnId, PSParseNode* in_node)
    {
        QUARN_ASSERT(in_node);
        if (COUNT_STAR_ID == in_aggrFnId)
        {
            if (1 != in_node->GetChildCount())
            {
                QR_THROW_INVALID_PARSE_TREE();
            }
            // COUNT(*) names no column, so it always belongs to the block
            // being built: refused where that block may not aggregate.
            const AEQueryScopeClause clause = GetQueryScope()->GetCurrentClause();
            if (AE_QS_GROUP_BY == clause)
            {
                QR_THROW(QRSqlErrorException(QR_ERR_AGGR_FN_AND_SQ_IN_GROUP_BY));
            }
            if (AE_QS_FROM == clause)
            {
                QR_THROW(QRSqlErrorException(QR_ERR_AGGR_FN_IN_ON));
            }
            if (AE_QS_WHERE == clause)
            {
                QR_THROW(QRSqlErrorException(QR_ERR_AGGR_FN_IN_WHERE));
            }
            m_nodePtr = Support::SharedPtr<AEValueExpr>(new AECountStarAggrFunction());
            return;
        }
        if ((2 != in_node->GetChildCount()) || IsNull(in_node->GetChild(1)))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        AEValueExprBuilder argumentBuilder(GetQueryScope());
        Support::SharedPtr<AEValueExpr> argument = argumentBuilder.Build(in_node->GetChild(1));
        if (AESemantics::ContainsAggrFnOrSubQuery(argument.Get()))
        {
            QR_THROW(QRSqlErrorException(QR_ERR_NESTED_AGGR_FN_NOT_ALLOWED));
        }
        AESemantics::CheckAggrFnColRefs(argument.Get(), GetQueryScope().Get());
        const QRSetQuantifier quantifier = AEUtils::GetSetQuantifier(in_node, 0);
        m_nodePtr = Support::SharedPtr<AEValueExpr>(
            new AEAggrFunction(in_aggrFnId, quantifier, std::move(argument), HooksOf(ContextOf(GetQueryScope()))));
    }

    void AEValueExprBuilder::BuildBinaryArithmetic(PSParseNode* in_node)
    {
        QUARN_ASSERT(in_node);
        BuildArithmetic(in_node);
    }

    void AEValueExprBuilder::BuildUnaryMinusSign(PSParseNode* in_node)
    {
        QUARN_ASSERT(in_node && PS_NT_UNARY_MINUS_SIGN == in_node->GetNonTerminalType());
        BuildArithmetic(in_node);
    }

    void AEValueExprBuilder::BuildUnaryPlusSign(PSParseNode* in_node)
    {
        QUARN_ASSERT(in_node && PS_NT_UNARY_PLUS_SIGN == in_node->GetNonTerminalType());
        BuildArithmetic(in_node);
    }

    void AEValueExprBuilder::BuildArithmetic(PSParseNode* in_node)
    {
        // Arithmetic nests on either side (a + b + c is ((a + b) + c), while
        // 1 + (1 + (1 + a)) leans the other way) and signs wrap their
        // operand, as deep as the statement's parentheses go. The whole
        // arithmetic subtree is walked with a stack of its own, operands
        // left to right as a descent would take them (dynamic parameters are
        // registered in that order), so the native stack holds one
        // operation whatever the nesting; only an operand of another kind
        // (a column, a function, CASE, a sub-query) gets a builder of its
        // own.
        struct Pending
        {
            PSParseNode* m_node;
            Support::SharedPtr<AEValueExpr> m_left;
            bool m_hasLeft;
        };
        auto enter = [](std::vector<Pending>& io_stack, PSParseNode* in_operation) {
            if (IsSign(in_operation))
            {
                if ((1 != in_operation->GetChildCount()) || IsNull(in_operation->GetChild(0)))
                {
                    QR_THROW_INVALID_PARSE_TREE();
                }
            }
            else
            {
                CheckBinaryShape(in_operation);
            }
            io_stack.push_back(Pending{in_operation, Support::SharedPtr<AEValueExpr>(), false});
        };
        ICoercionHandler* hooks = HooksOf(ContextOf(GetQueryScope()));
        std::vector<Pending> stack;
        enter(stack, in_node);
        Support::SharedPtr<AEValueExpr> value;
        while (true)
        {
            Pending& top = stack.back();
            if (value.IsNull())
            {
                // The next operand of the innermost pending operation.
                PSParseNode* operand = top.m_node->GetChild(top.m_hasLeft ? 1 : 0);
                if (IsArithmetic(operand) || IsSign(operand))
                {
                    enter(stack, operand);
                    continue;
                }
                if (IsSign(top.m_node))
                {
                    value = BuildSignOperand(operand);
                }
                else
                {
                    AEValueExprBuilder operandBuilder(GetQueryScope());
                    value = operandBuilder.Build(operand);
                }
                if (value.IsNull())
                {
                    // A null operand would be taken for one not yet built.
                    QR_THROW_INVALID_PARSE_TREE();
                }
                continue;
            }
            // value is the next operand of the innermost pending operation.
            if (IsSign(top.m_node))
            {
                // The negation of NULL is the NULL itself, which then takes
                // the type of what it meets as the keyword does.
                if ((PS_NT_UNARY_MINUS_SIGN == top.m_node->GetNonTerminalType()) &&
                    (AE_NT_VX_NULL != value->GetNodeType()))
                {
                    value = Support::SharedPtr<AEValueExpr>(new AENegate(std::move(value)));
                }
            }
            else if (!top.m_hasLeft)
            {
                top.m_left = std::move(value);
                top.m_hasLeft = true;
                value = Support::SharedPtr<AEValueExpr>();
                continue;
            }
            else
            {
                value = MakeArithmetic(top.m_node, hooks, std::move(top.m_left), std::move(value));
            }
            stack.pop_back();
            if (stack.empty())
            {
                break;
            }
        }
        m_nodePtr = std::move(value);
    }

    Support::SharedPtr<AEValueExpr> AEValueExprBuilder::BuildSignOperand(PSParseNode* in_operand)
    {
        // A signed NULL is the NULL keyword, built as BuildLiteral builds it:
        // it has no digits for a literal of its own.
        if ((PS_DT_LITERAL == in_operand->GetDataType()) && (PS_LITERAL_NULL != in_operand->GetLiteralType()))
        {
            DSIExtDataEngineContext* context = ContextOf(GetQueryScope());
            return Support::SharedPtr<AEValueExpr>(new AELiteral(in_operand->GetLiteralType(), in_operand->ToString(),
                                                                 context->IsWideApplication(), false));
        }
        AEValueExprBuilder operandBuilder(GetQueryScope());
        return operandBuilder.Build(in_operand);
    }

    void AEValueExprBuilder::BuildDatetimeOrGUIDLiteral(PSParseNode* in_node, PSLiteralType in_literalType)
    {
        QUARN_ASSERT(in_node);
        if ((1 != in_node->GetChildCount()) || IsNull(in_node->GetChild(0)))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        DSIExtDataEngineContext* context = ContextOf(GetQueryScope());
        m_nodePtr = Support::SharedPtr<AEValueExpr>(
            new AELiteral(in_literalType, in_node->GetChild(0)->ToString(), context->IsWideApplication(), true));
    }

    void AEValueExprBuilder::BuildLiteral(PSParseNode* in_node)
    {
        QUARN_ASSERT(in_node && PS_DT_LITERAL == in_node->GetDataType());
        if (0 != in_node->GetChildCount())
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        if (PS_LITERAL_NULL == in_node->GetLiteralType())
        {
            m_nodePtr = Support::SharedPtr<AEValueExpr>(new AENull());
            return;
        }
        DSIExtDataEngineContext* context = ContextOf(GetQueryScope());
        m_nodePtr = Support::SharedPtr<AEValueExpr>(
            new AELiteral(in_node->GetLiteralType(), in_node->ToString(), context->IsWideApplication(), true));
    }

    void AEValueExprBuilder::BuildIdentifier(PSParseNode* in_node)
    {
        QUARN_ASSERT(in_node && PS_DT_IDENTIFIER == in_node->GetDataType());
        if (0 != in_node->GetChildCount())
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        DSIExtDataEngineContext* context = ContextOf(GetQueryScope());
        m_nodePtr = Support::SharedPtr<AEValueExpr>(
            new AELiteral(PS_LITERAL_CHAR_STR, in_node->ToString(), context->IsWideApplication(), true));
    }

    void AEValueExprBuilder::BuildIntervalLiteral(PSParseNode* in_node)
    {
        QUARN_ASSERT(in_node && PS_DT_INTERVAL_LITERAL == in_node->GetDataType());
        if (0 != in_node->GetChildCount())
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        PSIntervalLiteralParseNode* interval = static_cast<PSIntervalLiteralParseNode*>(in_node);
        // The parser keeps the text between the quotes trimmed, so a blank or
        // empty one arrives empty: it holds no value, which is the
        // statement's fault as much as a text of letters is (22007), not the
        // engine's.
        if (0 == interval->ToString().GetLength())
        {
            QUARN_THROW(Support::SupportException(Support::SupportError(InvalidIntervalValueError(interval->GetLiteralType())),
                                                  QRV_LOCALIZABLE_STRING_VEC1(quarn_wstring())));
        }
        m_nodePtr = Support::SharedPtr<AEValueExpr>(
            new AEIntervalLiteral(interval->GetLiteralType(), interval->ToString(), interval->GetLeadingPrecision(),
                                  static_cast<quarn_int16>(interval->GetFractionalPrecision())));
    }

    void AEValueExprBuilder::BuildParameter(PSParseNode* in_node)
    {
        QUARN_ASSERT(in_node && PS_DT_PARAMETER == in_node->GetDataType());
        DSIExtDataEngineContext* context = ContextOf(GetQueryScope());
        QUARN_ASSERT(context);
        PSParameterParseNode* marker = static_cast<PSParameterParseNode*>(in_node);
        AEParameter* parameter = new AEParameter(marker->GetParameterIndex(), marker->IsDefault(), context);
        m_nodePtr = Support::SharedPtr<AEValueExpr>(parameter);
        context->RegisterParameter(parameter, marker->IsDefault());
    }

    void AEValueExprBuilder::BuildDefault(PSParseNode* in_node)
    {
        if (0 != in_node->GetChildCount())
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        m_nodePtr = Support::SharedPtr<AEValueExpr>(new AEDefault());
    }

    void AEValueExprBuilder::BuildNull(PSParseNode* in_node)
    {
        if (0 != in_node->GetChildCount())
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        m_nodePtr = Support::SharedPtr<AEValueExpr>(new AENull());
    }

    void AEValueExprBuilder::BuildUser(PSParseNode* in_node)
    {
        DSIExtDataEngineContext* context = ContextOf(GetQueryScope());
        Support::AutoPtr<Support::SqlTypeMetadata> resultMetadata;
        Support::AutoPtr<DSI::DSIColumnMetadata> columnMetadata;
        AESqlTypeMetadataList argumentMetadata;
        const quarn_wstring name = in_node->ToString();
        AEScalarFnMetadataFactory::MakeNewMetadata(context, name, QR_FN_USER, nullptr, resultMetadata, columnMetadata,
                                                   argumentMetadata);
        m_nodePtr = Support::SharedPtr<AEValueExpr>(new AEScalarFn(name, QR_FN_USER, std::move(resultMetadata),
                                                                   std::move(columnMetadata),
                                                                   Support::SharedPtr<AEValueList>(), argumentMetadata));
    }

    void AEValueExprBuilder::BuildScalarSubQuery(PSParseNode* in_node)
    {
        AERelationalExprBuilder builder(GetQueryScope(), true);
        Support::AutoPtr<AERelationalExpr> query = builder.Build(in_node);
        Support::SharedPtr<AEValueExpr> subQuery(new AEValueSubQuery(std::move(query), builder.IsCorrelated()));
        AESemantics::RejectSQWithMultiExprs(subQuery.Get());
        m_nodePtr = std::move(subQuery);
    }

    void AEValueExprBuilder::BuildBooleanValue(PSParseNode* in_node)
    {
        AEBooleanExprBuilder builder(GetQueryScope());
        Support::AutoPtr<AEBooleanExpr> condition = builder.Build(in_node);
        m_nodePtr = Support::SharedPtr<AEValueExpr>(new AEBooleanValueExpr(std::move(condition)));
    }
}
}
