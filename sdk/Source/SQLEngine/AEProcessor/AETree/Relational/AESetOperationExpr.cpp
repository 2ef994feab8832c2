// AESetOperationExpr: what UNION, EXCEPT and INTERSECT share: the result
// columns coerced from both inputs.
#include "SQLEngine/AETree/Relational/AESetOperationExpr.h"

#include "DSI/Client/DSIColumn.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AEUnion.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/ICoercionHandler.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        /// The column as the message names it: "table.column" for a column
        /// of a table; an expression has no table (nor, unless aliased, a
        /// name the user wrote), so its position goes first, then the name
        /// the result describes it by: "1 (EXPR_1)".
        quarn_wstring ColumnInMessage(DSI::IColumn* in_column, quarn_uint16 in_position)
        {
            quarn_wstring table;
            quarn_wstring column;
            in_column->GetTableName(table);
            in_column->GetName(column);
            if (0 == table.GetLength())
            {
                quarn_wstring text = Support::NumberConverter::ConvertUInt32ToWString(in_position + 1u);
                if (0 != column.GetLength())
                {
                    text += quarn_wstring(u" (");
                    text += column;
                    text += quarn_wstring(u")");
                }
                return text;
            }
            table += quarn_wstring(u".");
            table += column;
            return table;
        }

        /// The type the data engine's handler imposes on the pair, if any.
        Support::AutoPtr<Support::SqlTypeMetadata> HandlerType(ICoercionHandler* in_handler, AELUTCode in_code,
                                                              DSI::IColumn* in_left, DSI::IColumn* in_right)
        {
            const quarn_uint32 leftSize = static_cast<quarn_uint32>(in_left->GetColumnSize());
            const quarn_uint32 rightSize = static_cast<quarn_uint32>(in_right->GetColumnSize());
            switch (in_code)
            {
                case AE_LTC_UNION:
                    return in_handler->CoerceUnionType(in_left->GetMetadata(), in_right->GetMetadata(), leftSize, rightSize);
                case AE_LTC_EXCEPT:
                    return in_handler->CoerceExceptType(in_left->GetMetadata(), in_right->GetMetadata(), leftSize, rightSize);
                default:
                    return in_handler->CoerceIntersectType(in_left->GetMetadata(), in_right->GetMetadata(), leftSize,
                                                           rightSize);
            }
        }
    }

    AESetOperationExpr::AESetOperationExpr(ICoercionHandler* in_coercionHandler, Support::AutoPtr<AERelationalExpr> in_left,
                                           Support::AutoPtr<AERelationalExpr> in_right, bool in_isAll)
        : AEBinaryRelationalExpr(std::move(in_left), std::move(in_right)),
          m_coercionHandler(in_coercionHandler),
          m_isAll(in_isAll)
    {
        QUARN_ASSERT(in_coercionHandler);
    }

    AESetOperationExpr::AESetOperationExpr(const AESetOperationExpr& in_other)
        : AEBinaryRelationalExpr(in_other), m_coercionHandler(in_other.m_coercionHandler), m_isAll(in_other.m_isAll)
    {
    }

    AESetOperationExpr::~AESetOperationExpr() = default;

    bool AESetOperationExpr::EveryColumnItem(AERelationalExpr* in_input, quarn_uint16 in_column,
                                             const std::function<bool(AENode*)>& in_test,
                                             const std::function<void(AESetOperationExpr*)>& in_afterUnion)
    {
        AENode* node = in_input;
        while ((AE_NT_RX_DISTINCT == node->GetNodeType()) || (AE_NT_RX_TOP == node->GetNodeType()))
        {
            node = node->GetChild(0);
        }
        if (AE_NT_RX_UNION == node->GetNodeType())
        {
            AESetOperationExpr* setOperation = node->GetAsRelationalExpr()->GetAsUnion();
            // The answers the UNION keeps of its own inputs, where the test
            // is one of those and nothing is to be shown each UNION.
            const quarn_uint8 kept = in_afterUnion ? 0 : KeptAnswerOf(in_test);
            if ((0 != kept) && (in_column < setOperation->m_columnItems.size()))
            {
                return 0 != (setOperation->m_columnItems[in_column] & kept);
            }
            // The right side first: a chain of UNIONs leans left, so its
            // right sides are single select lists and the first that fails
            // ends the walk before it goes down the whole chain, which done
            // for each UNION of the chain would cost the square of its length.
            if (!EveryColumnItem(setOperation->GetRightOperand(), in_column, in_test, in_afterUnion) ||
                !EveryColumnItem(setOperation->GetLeftOperand(), in_column, in_test, in_afterUnion))
            {
                return false;
            }
            if (in_afterUnion)
            {
                in_afterUnion(setOperation);
            }
            return true;
        }
        if (AE_NT_RX_PROJECT != node->GetNodeType())
        {
            return false;
        }
        AEValueList* list = node->GetAsRelationalExpr()->GetAsProject()->GetProjectionList();
        return (in_column < list->GetChildCount()) && in_test(list->GetChild(in_column));
    }

    bool AESetOperationExpr::IsDecidingMarker(AENode* in_item) { return nullptr != AEParameter::DecidingMarker(in_item); }

    bool AESetOperationExpr::IsMarkerOrTypelessNull(AENode* in_item)
    {
        return IsDecidingMarker(in_item) || AEParameter::IsTypelessNull(in_item);
    }

    bool AESetOperationExpr::HasNoDecidingMarker(AENode* in_item) { return !IsDecidingMarker(in_item); }

    bool AESetOperationExpr::IsNullKeyword(AENode* in_item)
    {
        AENode* value = AEParameter::DecidingValue(in_item, nullptr);
        return (nullptr != value) && (AE_NT_VX_NULL == value->GetNodeType());
    }

    quarn_uint8 AESetOperationExpr::KeptAnswerOf(const std::function<bool(AENode*)>& in_test)
    {
        using Test = bool (*)(AENode*);
        const Test* test = in_test.target<Test>();
        if (nullptr == test)
        {
            return 0;
        }
        const std::pair<Test, quarn_uint8> kept[] = {{&AEParameter::IsTypelessNull, ITEMS_TYPELESS_NULL},
                                                     {&IsDecidingMarker, ITEMS_DECIDING_MARKER},
                                                     {&IsMarkerOrTypelessNull, ITEMS_MARKER_OR_NULL},
                                                     {&HasNoDecidingMarker, ITEMS_NO_MARKER},
                                                     {&IsNullKeyword, ITEMS_NULL_KEYWORD}};
        for (const auto& [keptTest, bit] : kept)
        {
            if (keptTest == *test)
            {
                return bit;
            }
        }
        return 0;
    }

    void AESetOperationExpr::RecomputeColumns() { InitializeMetadata(m_code, m_error); }

    void AESetOperationExpr::UpdateMetadata(DSIExtDataEngineContext*) { RecomputeColumns(); }

    void AESetOperationExpr::InitializeMetadata(AELUTCode in_code, QRSqlErrorType in_error)
    {
        m_code = in_code;
        m_error = in_error;
        AERelationalExpr* left = GetLeftOperand();
        AERelationalExpr* right = GetRightOperand();
        // A NULL beside a value takes the value's type, as it does in
        // COALESCE or CASE: SELECT 1 UNION ALL SELECT NULL is an integer.
        std::vector<quarn_uint8> nullSides(left->GetColumnCount(), 0);
        try
        {
            bool anyNull = false;
            // Worked out afresh over the inputs' own answers, which their
            // own InitializeMetadata (inner set operations first) keeps.
            m_columnItems.clear();
            std::vector<quarn_uint8> columnItems;
            for (quarn_uint16 i = 0; (i < left->GetColumnCount()) && (i < right->GetColumnCount()); ++i)
            {
                // A NULL that takes any type: the keyword, or a marker bound
                // to NULL, in every select list that makes the column.
                const bool leftNull = EveryColumnItem(left, i, &AEParameter::IsTypelessNull);
                const bool rightNull = EveryColumnItem(right, i, &AEParameter::IsTypelessNull);
                quarn_uint8 items = (leftNull && rightNull) ? ITEMS_TYPELESS_NULL : 0;
                for (const auto& [test, bit] : {std::pair<bool (*)(AENode*), quarn_uint8>{&IsDecidingMarker, ITEMS_DECIDING_MARKER},
                                                {&IsMarkerOrTypelessNull, ITEMS_MARKER_OR_NULL},
                                                {&HasNoDecidingMarker, ITEMS_NO_MARKER},
                                                {&IsNullKeyword, ITEMS_NULL_KEYWORD}})
                {
                    if (EveryColumnItem(right, i, test) && EveryColumnItem(left, i, test))
                    {
                        items |= bit;
                    }
                }
                columnItems.push_back(items);
                if (leftNull != rightNull)
                {
                    nullSides[i] = leftNull ? AEMetadataUtils::SET_SIDE_LEFT_NULL : AEMetadataUtils::SET_SIDE_RIGHT_NULL;
                    anyNull = true;
                }
                else if (leftNull)
                {
                    // NULL on both sides: the keyword takes the type of a
                    // marker bound to NULL, which keeps the type it was
                    // described with (a marker beside NULL and 1.5 in a
                    // chain is a decimal).
                    // (every item here is a typeless NULL: the keyword, or
                    // a marker bound to NULL)
                    const bool rightKeyword = EveryColumnItem(right, i, &IsNullKeyword);
                    if (rightKeyword != EveryColumnItem(left, i, &IsNullKeyword))
                    {
                        nullSides[i] = rightKeyword ? AEMetadataUtils::SET_SIDE_RIGHT_NULL : AEMetadataUtils::SET_SIDE_LEFT_NULL;
                        anyNull = true;
                    }
                }
            }
            m_columnItems = std::move(columnItems);
            m_columns = AEMetadataUtils::GetMetadataColsForSetOperation(m_coercionHandler, left, right, in_code, in_error,
                                                                        anyNull ? &nullSides : nullptr);
        }
        catch (const QRSqlErrorException& e)
        {
            if (e.GetLocalizableDiagnostic().GetMessageKey() != quarn_wstring(u"IncompatibleBinaryOperandTypes"))
            {
                throw;
            }
            // Report the set operation's own error with the first pair that
            // neither the handler nor the engine's table can combine; a NULL
            // side takes the other's type, so its pair combines.
            const quarn_uint16 count = left->GetColumnCount();
            for (quarn_uint16 i = 0; i < count; ++i)
            {
                DSI::IColumn* leftColumn = left->GetColumn(i);
                DSI::IColumn* rightColumn = right->GetColumn(i);
                if ((0 != nullSides[i]) || !HandlerType(m_coercionHandler, in_code, leftColumn, rightColumn).IsNull())
                {
                    continue;
                }
                try
                {
                    AESqlTypesLookupTable::GetEntry(in_code, leftColumn->GetMetadata(), rightColumn->GetMetadata());
                }
                catch (const QRSqlErrorException&)
                {
                    QR_THROW(QRSqlErrorException(in_error, Support::LocalizableStringVecBuilder(2)
                                                               .AddParameter(ColumnInMessage(leftColumn, i))
                                                               .AddParameter(ColumnInMessage(rightColumn, i))
                                                               .GetParameters()));
                }
            }
            throw;
        }
    }

    quarn_uint16 AESetOperationExpr::GetColumnCount()
    {
        return m_columns.IsNull() ? 0 : m_columns->GetColumnCount();
    }

    DSI::IColumn* AESetOperationExpr::GetColumn(quarn_uint16 in_column)
    {
        if (in_column >= GetColumnCount())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return m_columns->GetColumn(in_column);
    }

    void AESetOperationExpr::SetDataNeeded(quarn_uint16 in_column, bool in_isNeeded)
    {
        GetLeftOperand()->SetDataNeeded(in_column, in_isNeeded);
        GetRightOperand()->SetDataNeeded(in_column, in_isNeeded);
    }
}
}
