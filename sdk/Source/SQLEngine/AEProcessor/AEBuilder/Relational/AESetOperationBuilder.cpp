// AESetOperationBuilder and AETableConstructorListBuilder.
#include "SQLEngine/AEBuilder/AESetOperationBuilder.h"

#include "SQLEngine/AEBuilder/AERelationalExprBuilder.h"
#include "SQLEngine/AEBuilder/AERowValueListBuilder.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AESetOperationExpr.h"
#include "SQLEngine/AETree/Relational/AEUnion.h"
#include "SQLEngine/AETree/Relational/AEExcept.h"
#include "SQLEngine/AETree/Relational/AEIntersect.h"
#include "SQLEngine/AETree/Relational/AETableConstructor.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtDataSource.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <algorithm>
#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        bool IsSetOperationNode(const PSNonTerminalParseNode& in_node)
        {
            switch (in_node.GetNonTerminalType())
            {
                case PS_NT_UNION:
                case PS_NT_UNION_ALL:
                case PS_NT_EXCEPT:
                case PS_NT_EXCEPT_ALL:
                case PS_NT_INTERSECT:
                case PS_NT_INTERSECT_ALL:
                    return true;
                default:
                    return false;
            }
        }

        /// A marker whose type alone decides a column, and the nodes between
        /// it and the column.
        struct MarkerColumn
        {
            AEParameter* m_marker;
            std::vector<AENode*> m_between;
        };

        /// Whether column in_column of the input is decided by markers alone
        /// (renamed or not, under MAX or MIN, or as a scalar sub-query): a
        /// marker or the NULL keyword, which gives a marker no type, in every
        /// select list that makes it, and a marker in one at least, which a
        /// marker in the select list is when the input is itself a set
        /// operation: then the markers go to io_markers and the set
        /// operations, inner ones first, to io_setOperations. So the arms'
        /// order does not decide: ? UNION ALL NULL UNION ALL 1.5 is typed as
        /// 1.5 UNION ALL ? UNION ALL NULL is.
        bool CollectMarkerColumn(AERelationalExpr* in_input, quarn_uint16 in_column, std::vector<MarkerColumn>& io_markers,
                                 std::vector<AESetOperationExpr*>& io_setOperations)
        {
            auto collect = [&io_markers](AENode* in_item) {
                MarkerColumn found;
                found.m_marker = AEParameter::DecidingMarker(in_item, &found.m_between);
                if (nullptr == found.m_marker)
                {
                    return AEParameter::IsTypelessNull(in_item);
                }
                io_markers.push_back(std::move(found));
                return true;
            };
            const size_t before = io_markers.size();
            return AESetOperationExpr::EveryColumnItem(
                       in_input, in_column, collect,
                       [&io_setOperations](AESetOperationExpr* in_union) { io_setOperations.push_back(in_union); }) &&
                   (io_markers.size() > before);
        }

        /// Whether CollectMarkerColumn finds the column decided by markers,
        /// asked of what each UNION keeps (AESetOperationExpr::EveryColumnItem)
        /// instead of a walk of its select lists: markers and typeless NULLs,
        /// and not one item without a marker.
        bool IsMarkerColumn(AERelationalExpr* in_input, quarn_uint16 in_column)
        {
            return AESetOperationExpr::EveryColumnItem(in_input, in_column, &AESetOperationExpr::IsMarkerOrTypelessNull) &&
                   !AESetOperationExpr::EveryColumnItem(in_input, in_column, &AESetOperationExpr::HasNoDecidingMarker);
        }

        /// Whether the column is made of literals that widen a marker beside
        /// them, the NULL keyword apart, one literal at least.
        bool IsLiteralColumn(AERelationalExpr* in_input, quarn_uint16 in_column)
        {
            bool anyLiteral = false;
            return AESetOperationExpr::EveryColumnItem(in_input, in_column,
                                                       [&anyLiteral](AENode* in_item) {
                                                           if (AEParameter::IsWideningLiteral(in_item))
                                                           {
                                                               anyLiteral = true;
                                                               return true;
                                                           }
                                                           return AEParameter::IsTypelessNull(in_item);
                                                       }) &&
                   anyLiteral;
        }

        /// Whether some select list that makes the column has the NULL
        /// keyword there.
        bool HasNullKeyword(AERelationalExpr* in_input, quarn_uint16 in_column)
        {
            return !AESetOperationExpr::EveryColumnItem(
                in_input, in_column, [](AENode* in_item) { return !AESetOperationExpr::IsNullKeyword(in_item); });
        }

        /// The markers of one side, typed by an inner set operation, where
        /// the other side gives the column another type: so the arms' order
        /// does not decide a marker's type.
        /// - Both sides markers alone: a side whose markers met the NULL
        ///   keyword gives its type to the other side's markers
        ///   (? UNION ALL NULL UNION ALL ? is typed as ? UNION ALL ? UNION
        ///   ALL NULL is).
        /// - Neither: where both columns are numbers and the other side's is
        ///   the wider (NumericArmRank), the markers of the narrower side
        ///   take it (7 UNION ALL ? UNION ALL 1.5 is typed as 7 UNION ALL
        ///   1.5 UNION ALL ? is).
        /// The walk is made only where the two types differ.
        void RetypeTypedMarkers(AERelationalExpr* in_left, AERelationalExpr* in_right, quarn_uint16 in_column,
                                bool in_bothMarkers)
        {
            const Support::SqlTypeMetadata* leftType = in_left->GetColumn(in_column)->GetMetadata();
            const Support::SqlTypeMetadata* rightType = in_right->GetColumn(in_column)->GetMetadata();
            if ((nullptr == leftType) || (nullptr == rightType) || (leftType->GetSqlType() == rightType->GetSqlType()))
            {
                return;
            }
            AERelationalExpr* retyped = nullptr;
            bool besideLiteral = false;
            if (in_bothMarkers)
            {
                const bool leftNull = HasNullKeyword(in_left, in_column);
                if (leftNull == HasNullKeyword(in_right, in_column))
                {
                    return;
                }
                retyped = leftNull ? in_right : in_left;
            }
            else
            {
                const int leftRank = AEParameter::NumericArmRank(leftType);
                const int rightRank = AEParameter::NumericArmRank(rightType);
                if ((0 == leftRank) || (0 == rightRank) || (leftRank == rightRank))
                {
                    return;
                }
                retyped = (leftRank < rightRank) ? in_left : in_right;
                if (AESetOperationExpr::EveryColumnItem(retyped, in_column, &AESetOperationExpr::HasNoDecidingMarker))
                {
                    return;
                }
                besideLiteral = IsLiteralColumn((retyped == in_left) ? in_right : in_left, in_column);
            }
            AERelationalExpr* typing = (retyped == in_left) ? in_right : in_left;
            const Support::SqlTypeMetadata* type = typing->GetColumn(in_column)->GetMetadata();
            if (in_bothMarkers)
            {
                // The type a marker beside the NULL keyword took, as every
                // marker of a column of markers and NULLs takes it.
                AEParameter* first = nullptr;
                AESetOperationExpr::EveryColumnItem(typing, in_column, [&first](AENode* in_item) {
                    first = AEParameter::DecidingMarker(in_item);
                    return nullptr == first;
                });
                if (nullptr == first)
                {
                    return;
                }
                type = first->GetMetadata();
            }
            std::vector<MarkerColumn> markers;
            std::vector<AESetOperationExpr*> setOperations;
            AESetOperationExpr::EveryColumnItem(
                retyped, in_column,
                [&markers](AENode* in_item) {
                    MarkerColumn found;
                    found.m_marker = AEParameter::DecidingMarker(in_item, &found.m_between);
                    if (nullptr != found.m_marker)
                    {
                        markers.push_back(std::move(found));
                    }
                    return true;
                },
                [&setOperations](AESetOperationExpr* in_union) { setOperations.push_back(in_union); });
            for (const MarkerColumn& column : markers)
            {
                column.m_marker->TakeTypeOfCounterpart(type, column.m_between, besideLiteral, true);
            }
            for (AESetOperationExpr* setOperation : setOperations)
            {
                setOperation->RecomputeColumns();
            }
        }

        /// A marker alone in a select list (or under MAX, MIN or a scalar
        /// sub-query there) has nothing around it that gives it a type, so
        /// it stands as an INTEGER; beside the other input's column it takes
        /// that column's type, as it would beside the same value in a
        /// comparison, so that 'foo' UNION ALL SELECT ? is text on both sides.
        void TypeMarkerColumns(AERelationalExpr* in_left, AERelationalExpr* in_right)
        {
            const quarn_uint16 count = std::min(in_left->GetColumnCount(), in_right->GetColumnCount());
            for (quarn_uint16 i = 0; i < count; ++i)
            {
                // Asked first of each side as a whole (a UNION answers from
                // what it keeps), the markers then gathered from the one
                // side they decide: a chain of markers alone costs each
                // level a step, not a walk of the chain below it.
                const bool leftIsMarker = IsMarkerColumn(in_left, i);
                const bool rightIsMarker = IsMarkerColumn(in_right, i);
                if (leftIsMarker == rightIsMarker)
                {
                    RetypeTypedMarkers(in_left, in_right, i, leftIsMarker);
                    continue;
                }
                std::vector<MarkerColumn> markers;
                std::vector<AESetOperationExpr*> setOperations;
                AERelationalExpr* markerSide = leftIsMarker ? in_left : in_right;
                if (!CollectMarkerColumn(markerSide, i, markers, setOperations))
                {
                    QR_THROW_LOGIC_ERROR();
                }
                AERelationalExpr* counterpart = leftIsMarker ? in_right : in_left;
                const Support::SqlTypeMetadata* type = counterpart->GetColumn(i)->GetMetadata();
                // Beside literals only, the marker takes the widest type of
                // their kind, as beside a literal in an expression.
                const bool besideLiteral = IsLiteralColumn(counterpart, i);
                for (const MarkerColumn& column : markers)
                {
                    column.m_marker->TakeTypeOfCounterpart(type, column.m_between, besideLiteral, true);
                }
                for (AESetOperationExpr* setOperation : setOperations)
                {
                    setOperation->RecomputeColumns();
                }
            }
        }
    }

    void AESetOperationBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node)
    {
        QUARN_ASSERT(IsSetOperationNode(in_node) && "IsSetOperationNode(in_node)");
        if ((2 != in_node.GetChildCount()) || IsNull(in_node.GetChild(0)) || IsNull(in_node.GetChild(1)))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        const PSNonTerminalType kind = in_node.GetNonTerminalType();
        if ((PS_NT_UNION != kind) && (PS_NT_UNION_ALL != kind))
        {
            // Refused when prepared, as a statement the engine does not run,
            // so that the default mode sends the text to Cassandra.
            const bool isExcept = (PS_NT_EXCEPT == kind) || (PS_NT_EXCEPT_ALL == kind);
            const bool isAllForm = (PS_NT_EXCEPT_ALL == kind) || (PS_NT_INTERSECT_ALL == kind);
            const quarn_wstring word(isExcept ? (isAllForm ? u"EXCEPT ALL" : u"EXCEPT")
                                              : (isAllForm ? u"INTERSECT ALL" : u"INTERSECT"));
            QR_THROW(QRSqlEngineException(Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION,
                                          quarn_wstring(u"SetOperationNotSupported"),
                                          Support::LocalizableStringVecBuilder(1).AddParameter(word).GetParameters()));
        }
        AERelationalExprBuilder leftBuilder(GetQueryScope(), m_newScope);
        Support::AutoPtr<AERelationalExpr> left = leftBuilder.Build(in_node.GetChild(0));
        AERelationalExprBuilder rightBuilder(GetQueryScope(), true);
        Support::AutoPtr<AERelationalExpr> right = rightBuilder.Build(in_node.GetChild(1));
        m_hasOuterReferences = leftBuilder.IsCorrelated() || rightBuilder.IsCorrelated();

        const char16_t* word = ((PS_NT_UNION == kind) || (PS_NT_UNION_ALL == kind))         ? u"UNION"
                               : ((PS_NT_EXCEPT == kind) || (PS_NT_EXCEPT_ALL == kind)) ? u"EXCEPT"
                                                                                        : u"INTERSECT";
        TypeMarkerColumns(left.Get(), right.Get());
        CustomBehaviorProvider* behavior = GetQueryScope()->GetDataEngine()->GetContext()->GetCustomBehaviorProvider();
        AESemantics::ValidateSetOpSelLists(behavior->GetSupportedConversions(), left.Get(), right.Get(), quarn_wstring(word));
        ICoercionHandler* handler = behavior->GetCoercionHandler();
        const bool isAll = (PS_NT_UNION_ALL == kind) || (PS_NT_EXCEPT_ALL == kind) || (PS_NT_INTERSECT_ALL == kind);
        switch (kind)
        {
            case PS_NT_UNION:
            case PS_NT_UNION_ALL:
                m_nodePtr = Support::AutoPtr<AERelationalExpr>(new AEUnion(handler, std::move(left), std::move(right), isAll));
                return;
            case PS_NT_EXCEPT:
            case PS_NT_EXCEPT_ALL:
                m_nodePtr = Support::AutoPtr<AERelationalExpr>(new AEExcept(handler, std::move(left), std::move(right), isAll));
                return;
            default:
                m_nodePtr =
                    Support::AutoPtr<AERelationalExpr>(new AEIntersect(handler, std::move(left), std::move(right), isAll));
                return;
        }
    }

    AETableConstructorListBuilder::AETableConstructorListBuilder(Support::SharedPtr<AEQueryScope> in_queryScope)
        : AEBuilderBaseT(in_queryScope)
    {
        if (in_queryScope.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    void AETableConstructorListBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node)
    {
        QUARN_ASSERT(PS_NT_TABLE_VALUE_LIST == in_node.GetNonTerminalType());
        const quarn_uint32 rows = in_node.GetChildCount();
        if (0 == rows)
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        const quarn_uint32 width = in_node.GetChild(0)->GetChildCount();
        for (quarn_uint32 i = 1; i < rows; ++i)
        {
            if (in_node.GetChild(i)->GetChildCount() != width)
            {
                QR_THROW(QRSqlErrorException(QR_ERR_TABLE_VALUE_CONSTRUCTOR_ROWS_INCONSISTENT_CARDINALITY));
            }
        }
        ICoercionHandler* handler =
            GetQueryScope()->GetDataEngine()->GetContext()->GetCustomBehaviorProvider()->GetCoercionHandler();
        Support::AutoPtr<AERelationalExpr> result;
        for (quarn_uint32 i = 0; i < rows; ++i)
        {
            AERowValueListBuilder builder(GetQueryScope());
            Support::AutoPtr<AEValueList> row = builder.Build(in_node.GetChild(i));
            Support::AutoPtr<AERelationalExpr> constructor(new AETableConstructor(Support::SharedPtr<AEValueList>(row.Detach())));
            if (result.IsNull())
            {
                result = std::move(constructor);
            }
            else
            {
                result = Support::AutoPtr<AERelationalExpr>(new AEUnion(handler, std::move(result), std::move(constructor), true));
            }
        }
        m_nodePtr = std::move(result);
    }
}
}
