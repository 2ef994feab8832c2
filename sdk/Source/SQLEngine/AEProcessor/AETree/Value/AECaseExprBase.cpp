// AECaseExprBase and AESimpleCase: what both CASE forms share (their branches
// and result types) and the simple form, CASE operand WHEN value ..., with its
// comparison types; the two share the type helpers above them.
#include "SQLEngine/AETree/Value/AECaseExprBase.h"

#include <algorithm>
#include <limits>

#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Value/AESimpleCase.h"
#include "SQLEngine/AETree/Value/AESimpleWhenClause.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/ICoercionHandler.h"
#include "SQLEngine/Parser/PSParseNodeTypes.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    quarn_uint32 CaseHookSize(quarn_unsigned_native in_size)
    {
        return static_cast<quarn_uint32>(
            std::min<quarn_unsigned_native>(in_size, std::numeric_limits<quarn_uint32>::max()));
    }

    /// The value a branch yields: a WHEN clause's THEN result, else the node.
    AEValueExpr* BranchValue(AEValueExpr* in_branch)
    {
        QUARN_ASSERT(in_branch);
        const AENodeType type = in_branch->GetNodeType();
        if ((AE_NT_VX_SIMPLEWHENCLAUSE == type) || (AE_NT_VX_SEARCHEDWHENCLAUSE == type))
        {
            AENode* result = in_branch->GetChild(1);
            if (nullptr == result)
            {
                QR_THROW_INVALID_OPERATION("GetMetadata");
            }
            return result->GetAsValueExpr();
        }
        return in_branch;
    }

    /// A NULL result takes the type of the others: the keyword, or a marker
    /// the execution bound to NULL, whatever type it was bound with.
    bool IsNullBranch(AEValueExpr* in_branch) { return AEParameter::IsTypelessNull(BranchValue(in_branch)); }

    bool IsCharLiteral(AENode* in_node)
    {
        return (AE_NT_VX_LITERAL == in_node->GetNodeType()) &&
               (PS_LITERAL_CHAR_STR == in_node->GetAsValueExpr()->GetAsLiteral()->GetLiteralType());
    }

    Support::SqlTypeMetadata* CloneType(const Support::SqlTypeMetadata* in_type)
    {
        if (nullptr == in_type)
        {
            QR_THROW_INVALID_OPERATION("GetMetadata");
        }
        return in_type->Clone();
    }
}

    AECaseExprBase::AECaseExprBase(Support::AutoPtr<AEValueList> in_whenClauseList, Support::SharedPtr<AEValueExpr> in_elseClause,
                                   ICoercionHandler* in_coercionHandler)
        : m_whenClauseList(std::move(in_whenClauseList)), m_elseClause(std::move(in_elseClause)),
          m_coercionHandler(in_coercionHandler)
    {
        if (m_whenClauseList.IsNull() || (nullptr == m_coercionHandler) || (0 == m_whenClauseList->GetChildCount()))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_whenClauseList->SetParent(this);
        if (!m_elseClause.IsNull())
        {
            m_elseClause->SetParent(this);
        }
    }

    AECaseExprBase::AECaseExprBase(const AECaseExprBase& in_other)
        : AEValueExpr(), m_whenClauseList(new AEValueList(*in_other.m_whenClauseList)),
          m_coercionHandler(in_other.m_coercionHandler)
    {
        m_whenClauseList->SetParent(this);
        if (!in_other.m_elseClause.IsNull())
        {
            m_elseClause.Reset(in_other.m_elseClause->Clone());
            m_elseClause->SetParent(this);
        }
    }

    AECaseExprBase::~AECaseExprBase()
    {
        m_elseClause.Reset(nullptr);
        m_whenClauseList.Reset(nullptr);
    }

    AEValueExpr* AECaseExprBase::GetElseClause() const
    {
        if (m_elseClause.IsNull())
        {
            QR_THROW_INVALID_OPERATION("GetElseClause");
        }
        return m_elseClause.Get();
    }

    void AECaseExprBase::SetElseClause(Support::SharedPtr<AEValueExpr> in_elseClause)
    {
        detail::AttachToPlace(this, m_elseClause, std::move(in_elseClause), "SetElseClause");
        ReinitializeKeepingAlias();
    }

    Support::SharedPtr<AEValueExpr> AECaseExprBase::TakeElseClause()
    {
        return detail::TakeFromPlace(m_elseClause, "TakeElseClause");
    }

    void AECaseExprBase::CopyAlias(const AECaseExprBase& in_other)
    {
        m_colMetadata->m_name = in_other.m_colMetadata->m_name;
        m_colMetadata->m_label = in_other.m_colMetadata->m_label;
        m_colMetadata->m_unnamed = in_other.m_colMetadata->m_unnamed;
    }

    void AECaseExprBase::ReinitializeKeepingAlias()
    {
        const quarn_wstring name(m_colMetadata->m_name);
        const quarn_wstring label(m_colMetadata->m_label);
        const bool unnamed = m_colMetadata->m_unnamed;
        InitializeMetadata();
        if (!unnamed)
        {
            m_colMetadata->m_name = name;
            m_colMetadata->m_label = label;
            m_colMetadata->m_unnamed = false;
        }
    }

    void AECaseExprBase::DeriveResultType()
    {
        m_containsParameter = m_containsParameter || m_whenClauseList->ContainsFlaggedValue() ||
                              (!m_elseClause.IsNull() && m_elseClause->ContainsParameter());
        std::vector<AEValueExpr*> branches;
        const quarn_uint32 count = m_whenClauseList->GetChildCount();
        for (quarn_uint32 i = 0; i < count; ++i)
        {
            branches.push_back(m_whenClauseList->GetChild(i)->GetAsValueExpr());
        }
        if (!m_elseClause.IsNull())
        {
            branches.push_back(m_elseClause.Get());
        }
        std::vector<AEValueExpr*> kept;
        for (AEValueExpr* branch : branches)
        {
            if (!IsNullBranch(branch))
            {
                kept.push_back(branch);
            }
        }
        if (kept.empty())
        {
            // Every result is NULL: the first one gives the type.
            kept.push_back(branches.front());
        }

        Support::AutoPtr<Support::SqlTypeMetadata> type;
        Support::AutoPtr<DSI::DSIColumnMetadata> column;
        if (1 == kept.size())
        {
            AEValueExpr* branch = kept.front();
            type.Reset(CloneType(branch->GetMetadata()));
            column.Reset(branch->GetColumnMetadata()->Clone());
            if (AE_NT_VX_LITERAL == BranchValue(branch)->GetNodeType())
            {
                column->m_columnLength = type->GetLengthOrIntervalPrecision();
            }
            column->m_unnamed = true;
        }
        else
        {
            std::vector<DSI::IColumn*> columns(kept.begin(), kept.end());
            AEMetadataUtils::CoerceMetadataForUnion(m_coercionHandler, columns, type, column);
        }
        // A CASE without ELSE, or with a NULL result, answers NULL whatever
        // its other results are: the branches left out of the type still
        // make it nullable.
        if (m_elseClause.IsNull() || (kept.size() < branches.size()))
        {
            column->m_nullable = SQL_NULLABLE;
        }
        m_typeMetadata = std::move(type);
        m_colMetadata = std::move(column);
    }

    // AESimpleCase

    AESimpleCase::AESimpleCase(Support::SharedPtr<AEValueExpr> in_caseOperand, Support::AutoPtr<AEValueList> in_whenClauseList,
                               Support::SharedPtr<AEValueExpr> in_elseClause, ICoercionHandler* in_coercionHandler)
        : AECaseExprBase(std::move(in_whenClauseList), std::move(in_elseClause), in_coercionHandler),
          m_caseOperand(std::move(in_caseOperand))
    {
        if (m_caseOperand.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        const quarn_uint32 count = m_whenClauseList->GetChildCount();
        for (quarn_uint32 i = 0; i < count; ++i)
        {
            if (AE_NT_VX_SIMPLEWHENCLAUSE != m_whenClauseList->GetChild(i)->GetNodeType())
            {
                QR_THROW_INVALID_ARGUMENT();
            }
        }
        m_caseOperand->SetParent(this);
        InitializeMetadata();
    }

    AESimpleCase::AESimpleCase(const AESimpleCase& in_other) : AECaseExprBase(in_other)
    {
        if (in_other.m_caseOperand.IsNull())
        {
            QR_THROW_INVALID_OPERATION("GetCaseOperand");
        }
        m_caseOperand.Reset(in_other.m_caseOperand->Clone());
        m_caseOperand->SetParent(this);
        InitializeMetadata();
        CopyAlias(in_other);
    }

    AESimpleCase::~AESimpleCase()
    {
        m_caseOperandMetadata.Reset(nullptr);
        m_whenComparisonColumnMetadata.clear();
        m_whenComparisonMetadata.clear();
        m_elseClause.Reset(nullptr);
        m_whenClauseList.Reset(nullptr);
        m_caseOperand.Reset(nullptr);
    }

    void AESimpleCase::InitializeMetadata()
    {
        if (m_caseOperand.IsNull())
        {
            QR_THROW_INVALID_OPERATION("GetCaseOperand");
        }
        m_containsParameter = m_caseOperand->ContainsParameter();
        const quarn_uint32 count = m_whenClauseList->GetChildCount();
        m_whenComparisonMetadata.resize(count);
        m_whenComparisonColumnMetadata.resize(count);
        for (quarn_uint32 i = 0; i < count; ++i)
        {
            AESimpleWhenClause* clause = m_whenClauseList->GetChild(i)->GetAsValueExpr()->GetAsSimpleWhenClause();
            AEValueExpr* whenValue = clause->GetLeftOperand();
            if (nullptr == whenValue)
            {
                QR_THROW_INVALID_OPERATION("GetMetadata");
            }
            DeriveComparison(i, whenValue);
            clause->SetComparisonMetadata(m_whenComparisonMetadata[i].Get());
        }
        DeriveResultType();
    }

    void AESimpleCase::DeriveComparison(quarn_uint32 in_index, AEValueExpr* in_whenValue)
    {
        AEValueExpr* operand = m_caseOperand.Get();
        const Support::SqlTypeMetadata* operandType = operand->GetMetadata();
        const Support::SqlTypeMetadata* whenType = in_whenValue->GetMetadata();
        if ((nullptr == operandType) || (nullptr == whenType))
        {
            QR_THROW_INVALID_OPERATION("GetMetadata");
        }
        Support::AutoPtr<Support::SqlTypeMetadata> type = m_coercionHandler->CoerceComparisonType(
            operandType, whenType, CaseHookSize(operand->GetColumnSize()), CaseHookSize(in_whenValue->GetColumnSize()));
        if (type.IsNull())
        {
            type = (AE_NT_VX_NULL == in_whenValue->GetNodeType())
                       ? Support::AutoPtr<Support::SqlTypeMetadata>(operandType->Clone())
                       : AEMetadataUtils::CoerceTypeMetadataForComparison(operand, in_whenValue);
        }
        const DSI::DSIColumnMetadata* operandColumn = operand->GetColumnMetadata();
        const DSI::DSIColumnMetadata* whenColumn = in_whenValue->GetColumnMetadata();
        Support::AutoPtr<DSI::DSIColumnMetadata> column(operandColumn->Clone());
        m_coercionHandler->CoerceComparisonColumnMetadata(operandColumn, whenColumn, column.Get());
        AEMetadataUtils::CoerceNullabilityAndSearchability(QR_OP_COMPARISON, type->GetSqlType(), !type->IsUnsigned(),
                                                           operandColumn, whenColumn, column.Get());
        m_whenComparisonColumnMetadata[in_index] = std::move(column);
        m_whenComparisonMetadata[in_index] = std::move(type);
    }

    Support::SqlTypeMetadata* AESimpleCase::GetCaseOperandMetadata()
    {
        if (!m_caseOperandMetadata.IsNull())
        {
            return m_caseOperandMetadata.Get();
        }
        // The WHEN values are what the operand is compared with; markers (whose
        // type would come from here) and NULL keywords say nothing about it.
        std::vector<AEValueExpr*> values;
        const quarn_uint32 count = m_whenClauseList->GetChildCount();
        for (quarn_uint32 i = 0; i < count; ++i)
        {
            AENode* value = m_whenClauseList->GetChild(i)->GetChild(0);
            if ((nullptr != value) && !AEUtils::IsParameterOrNegatedParameter(value) &&
                (AE_NT_VX_NULL != value->GetNodeType()))
            {
                values.push_back(value->GetAsValueExpr());
            }
        }
        if (values.empty())
        {
            m_caseOperandMetadata.Reset(
                Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                    SQL_INTEGER, false, Support::TDW_BUFFER_OWNED));
            return m_caseOperandMetadata.Get();
        }
        Support::AutoPtr<Support::SqlTypeMetadata> combined(CloneType(values.front()->GetMetadata()));
        const quarn_uint32 firstSize = CaseHookSize(values.front()->GetColumnSize());
        bool allCharLiterals = IsCharLiteral(values.front());
        for (AEValueExpr* value : values)
        {
            const Support::SqlTypeMetadata* type = value->GetMetadata();
            Support::AutoPtr<Support::SqlTypeMetadata> next =
                m_coercionHandler->CoerceComparisonType(type, combined.Get(), CaseHookSize(value->GetColumnSize()), firstSize);
            const bool isCharLiteral = IsCharLiteral(value);
            if (next.IsNull())
            {
                next = AEMetadataUtils::CoerceTypeMetadataForComparison(type, combined.Get(), isCharLiteral, allCharLiterals);
            }
            allCharLiterals = allCharLiterals && isCharLiteral;
            combined = std::move(next);
        }
        m_caseOperandMetadata = std::move(combined);
        return m_caseOperandMetadata.Get();
    }

    void AESimpleCase::UpdateMetadata(DSIExtDataEngineContext*) { ReinitializeKeepingAlias(); }

    void AESimpleCase::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitSimpleCase(this); }

    AESimpleCase* AESimpleCase::Clone() const { return new AESimpleCase(*this); }

    quarn_wstring AESimpleCase::GetLogString() const { return quarn_wstring(u"AESimpleCase"); }

    quarn_uint32 AESimpleCase::GetChildCount() const { return m_elseClause.IsNull() ? 2 : 3; }

    const AENode* AESimpleCase::GetChild(quarn_uint32 in_index) const
    {
        return const_cast<AESimpleCase*>(this)->GetChild(in_index);
    }

    AENode* AESimpleCase::GetChild(quarn_uint32 in_index)
    {
        switch (in_index)
        {
            case 0: return m_caseOperand.Get();
            case 1: return m_whenClauseList.Get();
            case 2:
                if (m_elseClause.IsNull())
                {
                    QR_THROW_INVALID_ARGUMENT();
                }
                return m_elseClause.Get();
            default: QR_THROW_INVALID_ARGUMENT();
        }
    }

    void AESimpleCase::CollectChildPointers(std::vector<AENode*>& io_pointers)
    {
        io_pointers.push_back(m_caseOperand.Get());
        io_pointers.push_back(m_whenClauseList.Get());
        if (!m_elseClause.IsNull())
        {
            io_pointers.push_back(m_elseClause.Get());
        }
    }

    AEValueExpr* AESimpleCase::GetCaseOperand() const
    {
        if (m_caseOperand.IsNull())
        {
            QR_THROW_INVALID_OPERATION("GetCaseOperand");
        }
        return m_caseOperand.Get();
    }

    void AESimpleCase::SetCaseOperand(Support::SharedPtr<AEValueExpr> in_caseOperand)
    {
        detail::AttachToPlace(this, m_caseOperand, std::move(in_caseOperand), "SetCaseOperand");
        ReinitializeKeepingAlias();
    }

    Support::SharedPtr<AEValueExpr> AESimpleCase::TakeCaseOperand()
    {
        return detail::TakeFromPlace(m_caseOperand, "TakeCaseOperand");
    }
}
}
