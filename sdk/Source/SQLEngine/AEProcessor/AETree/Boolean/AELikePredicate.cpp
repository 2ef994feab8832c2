// AELikePredicate: the LIKE predicate with its character-type rules.
#include "SQLEngine/AETree/Boolean/AELikePredicate.h"

#include <algorithm>
#include <limits>

#include "DSI/Client/DSIColumnMetadata.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/AESqlTypesLookupTable.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/CustomBehaviorProvider.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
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
    /// The operator id under which LIKE merges its operands' descriptions:
    /// only two explicit collations that differ are refused.
    constexpr quarn_int32 QR_OP_LIKE = 7;

    // Narrows a column size to the 32 bits that the coercion handler takes, clamping where a plain
    // cast would wrap. With a 64-bit native size, 5,000,000,000 becomes 4,294,967,295, where the
    // bare cast would give 705,032,704 and make a huge column look much smaller.
    quarn_uint32 LikeHookSize(quarn_unsigned_native in_size)
    {
        return static_cast<quarn_uint32>(
            std::min<quarn_unsigned_native>(in_size, std::numeric_limits<quarn_uint32>::max()));
    }

    /// The operand's type code for the match: character data as it is, other
    /// data as CHAR when the data engine converts it, else the LIKE error.
    quarn_int16 LikeOperandType(const Support::SqlTypeMetadata* in_type, DSIExtSupportedConversions* in_conversions)
    {
        // A character operand keeps its exact code, so the later table lookup still tells one
        // character type from another.
        if (in_type->IsAnyCharacterType())
        {
            return in_type->GetSqlType();
        }
        // An INTEGER operand, for example, passes only if the INTEGER to CHAR conversion is
        // reported as supported, and from here on it is treated as CHAR.
        if (!in_conversions->IsSupportedConversion(in_type->GetSqlType(), SQL_CHAR))
        {
            QR_THROW(QRSqlErrorException(QR_ERR_LIKE_PRED_NEEDS_CHAR_TYPE));
        }
        return SQL_CHAR;
    }
}

    // The value and the pattern go to the base class, while the escape expression is held here and
    // may be null when the predicate has none. Metadata is worked out last, because it reads all
    // three expressions.
    AELikePredicate::AELikePredicate(DSIExtDataEngineContext* in_context, Support::SharedPtr<AEValueExpr> in_value,
                                     Support::SharedPtr<AEValueExpr> in_pattern, Support::SharedPtr<AEValueExpr> in_escape)
        : AELikePredicateBase(std::move(in_value), std::move(in_pattern)), m_escapeCharacter(std::move(in_escape))
    {
        // InitializeMetadata dereferences the context without a check of its own, so a null one
        // has to be refused first.
        if (nullptr == in_context)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if (!m_escapeCharacter.IsNull())
        {
            m_escapeCharacter->SetParent(this);
        }
        InitializeMetadata(in_context);
    }

    // Makes a deep copy: each operand is cloned and given this node as its parent, so the two
    // trees share no operand. InitializeMetadata is not run again, since a copy has no context to
    // pass to it.
    AELikePredicate::AELikePredicate(const AELikePredicate& in_other) : AELikePredicateBase(in_other)
    {
        m_leftOperand.Reset(in_other.GetLeftOperand()->Clone());
        m_rightOperand.Reset(in_other.GetRightOperand()->Clone());
        m_leftOperand->SetParent(this);
        m_rightOperand->SetParent(this);
        // A source without an escape expression leaves the copy's member empty, which keeps the
        // child count of both nodes the same.
        if (!in_other.m_escapeCharacter.IsNull())
        {
            m_escapeCharacter.Reset(in_other.m_escapeCharacter->Clone());
            m_escapeCharacter->SetParent(this);
        }
    }

    AELikePredicate::~AELikePredicate()
    {
        // Runs before the base class destructor, so the escape expression is let go ahead of the
        // value and the pattern.
        m_escapeCharacter.Reset(nullptr);
    }

    // Works in two stages. The column description is built first, from the value's description
    // merged with the pattern's; the type comes second, from the coercion handler or, if it gives
    // none, from the lookup table. An operand that is neither character data nor convertible to
    // CHAR ends the work with an exception before either result is stored.
    void AELikePredicate::InitializeMetadata(DSIExtDataEngineContext* in_context)
    {
        AEValueExpr* value = GetLeftOperand();
        AEValueExpr* pattern = GetRightOperand();
        const Support::SqlTypeMetadata* valueType = value->GetMetadata();
        const Support::SqlTypeMetadata* patternType = pattern->GetMetadata();
        // Both types are dereferenced below, so an operand whose type is not yet known is refused
        // here.
        if ((nullptr == valueType) || (nullptr == patternType))
        {
            QR_THROW_INVALID_OPERATION("GetMetadata");
        }
        const DSI::DSIColumnMetadata* valueColumn = value->GetColumnMetadata();
        const DSI::DSIColumnMetadata* patternColumn = pattern->GetColumnMetadata();
        CustomBehaviorProvider* provider = in_context->GetCustomBehaviorProvider();
        DSIExtSupportedConversions* conversions = provider->GetSupportedConversions();

        // The value first: the error is the same for either operand.
        const quarn_int16 valueCode = LikeOperandType(valueType, conversions);
        const quarn_int16 patternCode = LikeOperandType(patternType, conversions);
        // Checks the mapped codes, not the declared ones: an INTEGER value accepted above arrives
        // here as CHAR.
        AESemantics::ValidatePredicateOperands(valueCode, patternCode, PS_NT_LIKE);

        // The value's description is the starting point, and the clone lets the merge change it
        // without touching the operand's own.
        Support::AutoPtr<DSI::DSIColumnMetadata> column(valueColumn->Clone());
        AEMetadataUtils::CoerceNullabilityAndSearchability(QR_OP_LIKE, valueCode, true, valueColumn, patternColumn,
                                                           column.Get());
        // The handler is given a description object in either case: a default-constructed one
        // without an escape expression, otherwise a clone, so that the operand's own description
        // is not handed out for change.
        Support::AutoPtr<DSI::DSIColumnMetadata> escapeColumn(
            m_escapeCharacter.IsNull() ? new DSI::DSIColumnMetadata() : m_escapeCharacter->GetColumnMetadata()->Clone());
        ICoercionHandler* handler = provider->GetCoercionHandler();
        // Called after the general merge, so the handler sees the merged nullability and
        // searchability and can adjust them.
        handler->CoerceLikeColumnMetadata(valueColumn, patternColumn, escapeColumn.Get(), column.Get());
        SetColumnMetadata(column.Detach());

        // The handler receives the operands' declared types, not the codes mapped to CHAR,
        // together with the clamped sizes. A null result means that it leaves the choice to the
        // table.
        Support::AutoPtr<Support::SqlTypeMetadata> type = handler->CoerceLikeType(
            valueType, patternType, LikeHookSize(value->GetColumnSize()), LikeHookSize(pattern->GetColumnSize()));
        if (type.IsNull())
        {
            // Both flagged unsigned, so that no unsigned promotion happens.
            const quarn_int16 code = AESqlTypesLookupTable::GetEntry(AE_LTC_BOOLEAN_OP, valueCode, true, patternCode, true);
            type.Reset(Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                code, false));
        }
        SetMetadata(type.Detach());
    }

    void AELikePredicate::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitLikePredicate(this); }

    AELikePredicate* AELikePredicate::Clone() const { return new AELikePredicate(*this); }

    quarn_wstring AELikePredicate::GetLogString() const { return quarn_wstring(u"AELikePredicate"); }

    // Must agree with GetChild: index 2 is valid exactly when an escape expression is present.
    quarn_uint32 AELikePredicate::GetChildCount() const { return m_escapeCharacter.IsNull() ? 2 : 3; }

    const AENode* AELikePredicate::GetChild(quarn_uint32 in_index) const
    {
        // Casting const away lets both overloads share one switch; the other overload changes
        // nothing in the node.
        return const_cast<AELikePredicate*>(this)->GetChild(in_index);
    }

    AENode* AELikePredicate::GetChild(quarn_uint32 in_index)
    {
        switch (in_index)
        {
            case 0: return GetLeftOperand();
            case 1: return GetRightOperand();
            case 2:
                if (m_escapeCharacter.IsNull())
                {
                    QR_THROW_INVALID_ARGUMENT();
                }
                return m_escapeCharacter.Get();
            default: QR_THROW_INVALID_ARGUMENT();
        }
    }

    // Fills an empty slot only. Replacing an escape expression takes a call to TakeEscapeCharacter
    // first, so an existing one cannot be dropped unnoticed.
    void AELikePredicate::SetEscapeCharacter(Support::SharedPtr<AEValueExpr> in_escape)
    {
        if (in_escape.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if (!m_escapeCharacter.IsNull())
        {
            QR_THROW_INVALID_OPERATION("SetEscapeCharacter");
        }
        m_escapeCharacter = std::move(in_escape);
        m_escapeCharacter->SetParent(this);
    }

    // Hands the escape expression to the caller and leaves the predicate with two children. The
    // expression's parent link is not changed here, so a caller that puts it elsewhere has to set
    // the new parent.
    Support::SharedPtr<AEValueExpr> AELikePredicate::TakeEscapeCharacter()
    {
        if (m_escapeCharacter.IsNull())
        {
            QR_THROW_INVALID_OPERATION("TakeEscapeCharacter");
        }
        Support::SharedPtr<AEValueExpr> escape(std::move(m_escapeCharacter));
        // Assigns an explicitly empty pointer, so that the later IsNull checks do not depend on
        // the state a move leaves behind.
        m_escapeCharacter = Support::SharedPtr<AEValueExpr>();
        return escape;
    }
}
}
