// AEInsert: the INSERT statement with its construction-time checks.
#include "SQLEngine/AETree/Statement/AEInsert.h"

#include "SQLEngine/AETree/AECloneValidator.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEDefault.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AESqlTypesLookupTable.h"
#include "SQLEngine/AETree/Relational/AETableConstructor.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/CustomBehaviorProvider.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Core/DSIExtResultSet.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    // Ties a target table, an optional column list and a source of rows into one INSERT node, and
    // refuses it at construction if they do not fit. The constructor first compares column counts
    // and gives DEFAULTs and numeric literals types that suit their target columns, then types the
    // parameter markers of a select list, then checks conversions and duplicate columns. An empty
    // column list stands for the columns of the table in their own order, and the methods that
    // pair values with columns follow that rule. Copies take over the validated flag and the
    // cached self-reference answer.
    const DSI::ExecutedSQLInfo s_insertInfo = AEStatement::MakeExecutedSQLInfo(DSI::DSI_STMT_KIND_INSERT);

    // Reads entry in_index as a column. Another kind of node in the list is an invalid tree, so
    // the node type is tested before the entry is used as a column.
    AEColumn* InsertColumnAt(AEValueList* in_list, quarn_uint32 in_index)
    {
        AENode* entry = in_list->GetChild(in_index);
        if (AE_NT_VX_COLUMN != entry->GetNodeType())
        {
            AE_THROW_INVALID_AET();
        }
        return entry->GetAsValueExpr()->GetAsColumn();
    }

    /// Whether two table references read the same table of the data engine,
    /// whatever correlation names they carry.
    bool IsSameEngineTable(AETable* in_left, AETable* in_right)
    {
        DSIExtResultSet* left = in_left->GetTable().Get();
        DSIExtResultSet* right = in_right->GetTable().Get();
        // One result set on both sides settles it without asking for names. Two different objects
        // may still stand for one table, hence the comparison of names that follows.
        if (left == right)
        {
            return true;
        }
        quarn_wstring mine;
        quarn_wstring theirs;
        left->GetTableName(mine);
        right->GetTableName(theirs);
        if (mine != theirs)
        {
            return false;
        }
        // Equal table names are not enough: two tables called ORDERS in different schemas pass the
        // first comparison and part here. The two strings are reused as buffers at each step.
        left->GetSchemaName(mine);
        right->GetSchemaName(theirs);
        if (mine != theirs)
        {
            return false;
        }
        left->GetCatalogName(mine);
        right->GetCatalogName(theirs);
        return mine == theirs;
    }

    // The message takes the column's type first and the value's second, the reverse of the order
    // in which IsSupportedConversion takes them. Does not return.
    void ThrowIncompatible(quarn_int16 in_columnType, quarn_int16 in_valueType)
    {
        QR_THROW(QRSqlErrorException(QR_ERR_INCOMP_TYPE_FOR_INSERT,
                                     Support::LocalizableStringVecBuilder(2)
                                         .AddParameter(Support::SqlDataTypeUtilities::GetSqlTypeName(in_columnType))
                                         .AddParameter(Support::SqlDataTypeUtilities::GetSqlTypeName(in_valueType))
                                         .GetParameters()));
    }
}

    // Takes ownership of the three trees, while in_context is only kept as a pointer and has to
    // outlive the node, since Validate reads it at each call. The column list may be empty but not
    // null.
    AEInsert::AEInsert(Support::AutoPtr<AETable> in_target, Support::AutoPtr<AEValueList> in_columns,
                       Support::AutoPtr<AERelationalExpr> in_source, DSIExtDataEngineContext* in_context)
        : AEInsertBase(std::move(in_target), std::move(in_source)), m_insertColumnList(std::move(in_columns)),
          m_context(in_context)
    {
        if (m_insertColumnList.IsNull() || (nullptr == m_context))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_insertColumnList->SetParent(this);
        // Comes before the two steps below because it throws on unequal column counts, and the
        // later steps look up target columns by the position of a value.
        UpdateDefaultAndLiteralMetadata();
        // Only here, not in a copy: a copy's markers have the types their
        // values were bound with.
        TypeSelectedMarkers();
        Validate();
    }

    // Clones the operands and the list, then makes this node the parent of all three. The context
    // pointer is shared. With m_isValidated copied, a later Validate on the copy skips the count
    // and duplicate checks if the source had passed them.
    AEInsert::AEInsert(const AEInsert& in_other)
        : AEInsertBase(in_other),
          m_insertColumnList(new AEValueList(*in_other.m_insertColumnList)),
          m_context(in_other.m_context),
          m_isSelfReferenceComputed(in_other.m_isSelfReferenceComputed),
          m_isSelfReferenced(in_other.m_isSelfReferenced),
          m_isValidated(in_other.m_isValidated)
    {
        m_leftOperand.Reset(in_other.GetLeftOperand()->Clone());
        m_rightOperand.Reset(in_other.GetRightOperand()->Clone());
        m_leftOperand->SetParent(this);
        m_rightOperand->SetParent(this);
        m_insertColumnList->SetParent(this);
    }

    AEInsert::~AEInsert()
    {
        m_insertColumnList.Reset(nullptr);
    }

    void AEInsert::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitInsert(this); }

    AEInsert* AEInsert::Clone() const
    {
        Support::AutoPtr<AEInsert> copy(new AEInsert(*this));
        AECloneValidator validator;
        validator.Validate(copy.Get());
        // The copied DEFAULT markers still borrow the source tree's column
        // types: point them at the copy's own.
        copy->UpdateDefaultAndLiteralMetadata();
        return copy.Detach();
    }

    quarn_wstring AEInsert::GetLogString() const { return quarn_wstring(u"AEInsert"); }

    // Counts the column list only when it has entries, so code that goes through the children does
    // not meet an empty list.
    quarn_uint32 AEInsert::GetChildCount() const { return (0 < m_insertColumnList->GetChildCount()) ? 3 : 2; }

    const AENode* AEInsert::GetChild(quarn_uint32 in_index) const
    {
        return const_cast<AEInsert*>(this)->GetChild(in_index);
    }

    AENode* AEInsert::GetChild(quarn_uint32 in_index)
    {
        // With a list, index 2 is the list. Without one there are two children, so index 2 falls
        // through to the throw below.
        if ((2 == in_index) && (3 == GetChildCount()))
        {
            return m_insertColumnList.Get();
        }
        if (1 < in_index)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return AEInsertBase::GetChild(in_index);
    }

    const DSI::ExecutedSQLInfo& AEInsert::GetExecutedSQLInfo() const { return s_insertInfo; }

    void AEInsert::ValidateNumberColumns()
    {
        const quarn_uint32 sourceCount = GetRightOperand()->GetColumnCount();
        // Example: two listed columns and a SELECT of three give 3 against 2 and throw, with the
        // source count first in the message. Without a list the 3 is compared with the width of
        // the whole table.
        const quarn_uint32 targetCount = (0 == m_insertColumnList->GetChildCount()) ? GetLeftOperand()->GetColumnCount()
                                                                                    : m_insertColumnList->GetChildCount();
        if (sourceCount != targetCount)
        {
            QR_THROW(QRSqlErrorException(QR_ERR_INVALID_NUM_INSERT_VALUES,
                                         Support::LocalizableStringVecBuilder(2)
                                             .AddParameter(Support::NumberConverter::ConvertUInt32ToWString(sourceCount))
                                             .AddParameter(Support::NumberConverter::ConvertUInt32ToWString(targetCount))
                                             .GetParameters()));
        }
    }

    // Gives the type of the column that receives value in_index: the table's own column without a
    // list, otherwise the list's entry at that position. The pointer is borrowed from the column,
    // and a null one is reported as an invalid tree.
    Support::SqlTypeMetadata* AEInsert::TargetColumnType(quarn_uint16 in_index)
    {
        Support::SqlTypeMetadata* type = (0 == m_insertColumnList->GetChildCount())
                                             ? GetLeftOperand()->GetColumn(in_index)->GetMetadata()
                                             : InsertColumnAt(m_insertColumnList.Get(), in_index)->GetMetadata();
        if (nullptr == type)
        {
            AE_THROW_INVALID_AET();
        }
        return type;
    }

    void AEInsert::TypeSelectedMarkers()
    {
        // A marker alone in the select list of INSERT ... SELECT was typed
        // when the list was built, as an INTEGER (nothing beside it said
        // more): it is the value of its target column.
        AERelationalExpr* source = GetRightOperand();
        // Only a projection at the top of the source is handled; any other source is left as it
        // is.
        if (AE_NT_RX_PROJECT != source->GetNodeType())
        {
            return;
        }
        AEValueList* list = source->GetAsProject()->GetProjectionList();
        const quarn_uint32 width = (0 < m_insertColumnList->GetChildCount()) ? m_insertColumnList->GetChildCount()
                                                                             : GetLeftOperand()->GetColumnCount();
        // Each item is matched to a column by position, which makes sense only for equal widths.
        if (list->GetChildCount() != width)
        {
            return;
        }
        for (quarn_uint32 i = 0; i < list->GetChildCount(); ++i)
        {
            // The items of a select list are named (EXPR_1, ...) by renames.
            AENode* item = list->GetChild(i);
            while (AE_NT_VX_RENAME == item->GetNodeType())
            {
                item = item->GetChild(0);
            }
            if (AE_NT_VX_PARAMETER != item->GetNodeType())
            {
                continue;
            }
            AEParameter* marker = item->GetAsValueExpr()->GetAsParameter();
            if (!marker->IsDefaultValueMarker())
            {
                marker->TakeInsertColumnType(this, i);
            }
        }
    }

    void AEInsert::UpdateDefaultAndLiteralMetadata()
    {
        // Equal counts make it valid to ask for a target column at each source position in the
        // loop below.
        ValidateNumberColumns();
        const quarn_uint32 width = GetRightOperand()->GetColumnCount();
        std::vector<Support::SqlTypeMetadata*> targetTypes;
        for (quarn_uint32 i = 0; i < width; ++i)
        {
            targetTypes.push_back(TargetColumnType(static_cast<quarn_uint16>(i)));
        }
        Support::SqlDataTypeUtilities* types = Support::GetProcessSqlDataTypeUtilities();
        // The walk covers the source below its root too, as the rows of values may lie deeper in
        // the tree.
        AETreeWalker walker(GetRightOperand());
        while (walker.HasMore())
        {
            AENode* node = walker.GetNext();
            if (AE_NT_RX_TABLECONSTRUCTOR != node->GetNodeType())
            {
                continue;
            }
            AEValueList* row = node->GetAsRelationalExpr()->GetAsTableConstructor()->GetOperand();
            // A row of another width is a derived table inside a query source
            // (its columns are not the inserted ones): it keeps its own types.
            if ((nullptr == row) || (row->GetChildCount() != targetTypes.size()))
            {
                continue;
            }
            for (quarn_uint32 i = 0; i < row->GetChildCount(); ++i)
            {
                AEValueExpr* value = row->GetChild(i)->GetAsValueExpr();
                Support::SqlTypeMetadata* columnType = targetTypes[i];
                if (AE_NT_VX_DEFAULT == value->GetNodeType())
                {
                    // The DEFAULT borrows the column's type object, so the pointer must not be
                    // used after that column is gone.
                    value->GetAsDefault()->SetMetadata(columnType);
                    continue;
                }
                if (AE_NT_VX_LITERAL != value->GetNodeType())
                {
                    continue;
                }
                AELiteral* literal = value->GetAsLiteral();
                const Support::SqlTypeMetadata* literalType = literal->GetMetadata();
                if (nullptr == literalType)
                {
                    AE_THROW_INVALID_AET();
                }
                const quarn_int16 literalCode = literalType->GetSqlType();
                const quarn_int16 columnCode = columnType->GetSqlType();
                // Only a numeric literal meant for a numeric column of another type is changed. A
                // character literal for an INTEGER column keeps its type and is left to the
                // conversion check in Validate.
                if ((literalCode == columnCode) || !types->IsNumericType(literalCode) || !types->IsNumericType(columnCode))
                {
                    continue;
                }
                // An exact column gives the literal its own type: a DOUBLE literal for an INTEGER
                // column becomes INTEGER. For other numeric columns the lookup table picks a type
                // from the pair.
                literal->UpdateSqlType(types->IsExactNumericType(columnCode)
                                           ? columnCode
                                           : AESqlTypesLookupTable::GetEntry(AE_LTC_BOOLEAN_OP, columnType, literalType));
            }
        }
    }

    void AEInsert::Validate()
    {
        // Count and duplicates are checked until one pass has succeeded; the conversions below are
        // checked at each call.
        if (!m_isValidated)
        {
            ValidateNumberColumns();
        }
        DSIExtSupportedConversions* conversions = m_context->GetCustomBehaviorProvider()->GetSupportedConversions();
        AERelationalExpr* source = GetRightOperand();
        const quarn_uint32 listCount = m_insertColumnList->GetChildCount();
        const quarn_uint32 count = (0 < listCount) ? listCount : GetLeftOperand()->GetColumnCount();
        for (quarn_uint32 i = 0; i < count; ++i)
        {
            const quarn_int16 columnType = TargetColumnType(static_cast<quarn_uint16>(i))->GetSqlType();
            const Support::SqlTypeMetadata* valueMetadata = source->GetColumn(static_cast<quarn_uint16>(i))->GetMetadata();
            if (nullptr == valueMetadata)
            {
                AE_THROW_INVALID_AET();
            }
            const quarn_int16 valueType = valueMetadata->GetSqlType();
            // The value is what is converted: into the column's type.
            if (!conversions->IsSupportedConversion(valueType, columnType))
            {
                ThrowIncompatible(columnType, valueType);
            }
            if (m_isValidated || (0 == listCount))
            {
                continue;
            }
            AEColumn* column = InsertColumnAt(m_insertColumnList.Get(), i);
            // Compares with later entries only, so no pair is compared twice. For (a, b, a) the
            // entry at 0 meets its equal at 2 and a is reported.
            for (quarn_uint32 j = i + 1; j < listCount; ++j)
            {
                if (column->IsEquivalent(m_insertColumnList->GetChild(j)))
                {
                    quarn_wstring name;
                    column->GetName(name);
                    QR_THROW(QRSqlErrorException(QR_ERR_DUPLICATE_INSERT_COLUMN,
                                                 Support::LocalizableStringVecBuilder(1).AddParameter(name).GetParameters()));
                }
            }
        }
        AENode::Validate();
        // Set last, so a pass that threw does not count as validated.
        m_isValidated = true;
    }

    // Looks for the target table among the tables of the source and remembers the answer, so a
    // source changed after the first call is not searched again. Copies inherit the answer.
    bool AEInsert::IsTargetReferencedInSource()
    {
        if (m_isSelfReferenceComputed)
        {
            return m_isSelfReferenced;
        }
        bool found = false;
        AETreeWalker walker(GetRightOperand());
        while (!found && walker.HasMore())
        {
            AENode* node = walker.GetNext();
            found = (AE_NT_RX_TABLE == node->GetNodeType()) &&
                    IsSameEngineTable(GetLeftOperand(), node->GetAsRelationalExpr()->GetAsTable());
        }
        m_isSelfReferenced = found;
        m_isSelfReferenceComputed = true;
        return found;
    }
}
}
