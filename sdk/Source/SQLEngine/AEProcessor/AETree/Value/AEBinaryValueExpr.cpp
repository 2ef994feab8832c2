// AEBinaryValueExpr: the binary arithmetic nodes' base and the rules of
// their result types; and AENegate, the unary minus, which shares with it the
// copy of arithmetic nested to any depth on a small stack.
#include "SQLEngine/AETree/Value/AEBinaryValueExpr.h"
#include "SQLEngine/AETree/Value/AENegate.h"

#include "DSI/Client/DSIColumnMetadata.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/QRUtils.h"
#include "SQLEngine/Core/ICoercionHandler.h"
#include "Support/QuarnAssert.h"
#include "Support/SingletonWrapperT.h"
#include "Support/OperandRelease.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        // These are ODBC's SQL type codes, in the numbering that GetSqlType returns and the type
        // factory accepts.
        constexpr quarn_int16 TYPE_BIT = -7;
        constexpr quarn_int16 TYPE_CHAR = 1;
        constexpr quarn_int16 TYPE_VARCHAR = 12;
        constexpr quarn_int16 TYPE_LONGVARCHAR = -1;
        constexpr quarn_int16 TYPE_WCHAR = -8;
        constexpr quarn_int16 TYPE_WVARCHAR = -9;
        constexpr quarn_int16 TYPE_WLONGVARCHAR = -10;
        // ODBC 2 and ODBC 3 number the timestamp differently, so IsTimestamp has to accept both
        // codes.
        constexpr quarn_int16 TYPE_TIMESTAMP = 11;
        constexpr quarn_int16 TYPE_TYPE_TIMESTAMP = 93;
        constexpr quarn_uint32 LONG_CHARACTER_THRESHOLD = 4096;

        // The handler's hooks take 32-bit sizes. A larger size is held at 4294967295; a bare cast
        // would wrap 4294967296 to 0 and describe a huge operand as an empty one.
        quarn_uint32 HookSize(quarn_unsigned_native in_size)
        {
            return static_cast<quarn_uint32>(std::min<quarn_unsigned_native>(in_size, std::numeric_limits<quarn_uint32>::max()));
        }

        // BIT is not tested here; a caller that lets a BIT act as a number checks for it
        // separately.
        bool IsNumeric(const Support::SqlTypeMetadata* in_type)
        {
            return in_type->IsIntegerType() || in_type->IsExactNumericType() || in_type->IsApproximateNumericType();
        }

        bool IsTimestamp(const Support::SqlTypeMetadata* in_type)
        {
            return (TYPE_TIMESTAMP == in_type->GetSqlType()) || (TYPE_TYPE_TIMESTAMP == in_type->GetSqlType());
        }

        // Asks the handler for a result type of its own. A null answer is not an error:
        // InitializeMetadata then falls back on the lookup table. A code other than the four
        // arithmetic ones throws.
        Support::AutoPtr<Support::SqlTypeMetadata> HandlerType(ICoercionHandler* in_handler, AELUTCode in_code,
                                                              const Support::SqlTypeMetadata* in_left,
                                                              const Support::SqlTypeMetadata* in_right,
                                                              quarn_uint32 in_leftSize, quarn_uint32 in_rightSize)
        {
            switch (in_code)
            {
                case AE_LTC_BINARY_PLUS: return in_handler->CoerceBinaryPlusType(in_left, in_right, in_leftSize, in_rightSize);
                case AE_LTC_BINARY_MINUS: return in_handler->CoerceBinaryMinusType(in_left, in_right, in_leftSize, in_rightSize);
                case AE_LTC_DIVIDE: return in_handler->CoerceDivideType(in_left, in_right, in_leftSize, in_rightSize);
                case AE_LTC_MULTIPLY: return in_handler->CoerceMultiplyType(in_left, in_right, in_leftSize, in_rightSize);
                default: QR_THROW_INVALID_ARGUMENT();
            }
        }

        // Called for the handler's own types and for looked-up types alike, after the column has
        // been filled, so the handler can overrule what was computed. It edits io_result in place.
        void HandlerColumn(ICoercionHandler* in_handler, AELUTCode in_code, const DSI::DSIColumnMetadata* in_left,
                           const DSI::DSIColumnMetadata* in_right, DSI::DSIColumnMetadata* io_result)
        {
            switch (in_code)
            {
                case AE_LTC_BINARY_PLUS: in_handler->CoerceBinaryPlusColumnMetadata(in_left, in_right, io_result); return;
                case AE_LTC_BINARY_MINUS: in_handler->CoerceBinaryMinusColumnMetadata(in_left, in_right, io_result); return;
                case AE_LTC_DIVIDE: in_handler->CoerceDivideColumnMetadata(in_left, in_right, io_result); return;
                case AE_LTC_MULTIPLY: in_handler->CoerceMultiplyColumnMetadata(in_left, in_right, io_result); return;
                default: QR_THROW_INVALID_ARGUMENT();
            }
        }
    }

    namespace
    {
    namespace ArithmeticCopy
    {
        // The copy of arithmetic and signs. A binary arithmetic node or a
        // negation met as an operand is cloned without its operands (its copy
        // constructor takes the request) and queued; the loop then fills the
        // operands of each queued copy, so a chain or a nesting of any depth,
        // however the two kinds alternate, copies on a small stack.

        thread_local bool t_operandlessCopy = false;

        /// For the copy constructors: whether this copy is one step of
        /// CopyOperands; the request is consumed.
        bool TakeRequest()
        {
            // Reading the request also clears it, so it serves exactly one copy constructor. Were
            // it left set, the next arithmetic node copied on this thread would silently come out
            // without operands.
            const bool requested = t_operandlessCopy;
            t_operandlessCopy = false;
            return requested;
        }

        using CopyList = std::vector<std::pair<const AEValueExpr*, AEValueExpr*>>;

        // These are the two kinds whose copy constructors call TakeRequest. A further kind may be
        // added here only if its copy constructor does the same and CopyOperands knows how to fill
        // it.
        bool IsArithmeticOrSign(const AEValueExpr* in_node)
        {
            return (nullptr != dynamic_cast<const AEBinaryValueExpr*>(in_node)) ||
                   (nullptr != dynamic_cast<const AENegate*>(in_node));
        }

        Support::SharedPtr<AEValueExpr> CopyOperand(const AEValueExpr* in_operand, CopyList& io_pending)
        {
            // Any other node copies itself whole. If arithmetic lies beneath it, that arithmetic's
            // copy constructor finds no request and starts a CopyOperands loop with a list of its
            // own.
            if (!IsArithmeticOrSign(in_operand))
            {
                return Support::SharedPtr<AEValueExpr>(in_operand->Clone());
            }
            // Clone takes no argument, so the wish for a copy without operands reaches the copy
            // constructor through this thread-local flag.
            t_operandlessCopy = true;
            Support::SharedPtr<AEValueExpr> copy;
            try
            {
                copy = Support::SharedPtr<AEValueExpr>(in_operand->Clone());
            }
            catch (...)
            {
                // Clone can throw before the copy constructor has taken the request, for instance
                // when the allocation fails. The flag must not outlive this call, or it would
                // strip an unrelated later copy.
                t_operandlessCopy = false;
                throw;
            }
            t_operandlessCopy = false;
            // The list holds plain pointers and owns nothing. The source stays alive in the tree
            // being copied, and the copy stays alive because the caller sets the returned pointer
            // as an operand before the loop goes on.
            io_pending.emplace_back(in_operand, copy.Get());
            return copy;
        }

        /// Fills the operands of io_copy, a copy of in_source made without
        /// them, and those of every nested arithmetic node and negation.
        /// in_source and io_copy are both binary arithmetic or both negations.
        void CopyOperands(const AEValueExpr& in_source, AEValueExpr& io_copy)
        {
            // For (a + b) - (-c) the list starts with the minus. Its plus and its negation are
            // cloned bare and queued; the negation is popped first and gets c, then the plus gets
            // a and b. The depth of the tree goes into this vector and not onto the stack.
            CopyList pending{{&in_source, &io_copy}};
            while (!pending.empty())
            {
                // The pair is taken by value because pop_back destroys the entry and CopyOperand
                // may reallocate the vector.
                const auto [source, copy] = pending.back();
                pending.pop_back();
                if (const AENegate* negation = dynamic_cast<const AENegate*>(source))
                {
                    // A negation may be without an operand, and its copy then stays without one
                    // too.
                    if (nullptr != negation->GetOperand())
                    {
                        // The cast holds because each copy came from its source's own Clone and is
                        // therefore of the same kind.
                        static_cast<AENegate*>(copy)->SetOperand(CopyOperand(negation->GetOperand(), pending));
                    }
                    continue;
                }
                // What is no negation must be binary here, as only these two kinds are queued.
                // Both operands are expected to be present, since the constructor already
                // dereferences them.
                const AEBinaryValueExpr* binary = static_cast<const AEBinaryValueExpr*>(source);
                AEBinaryValueExpr* target = static_cast<AEBinaryValueExpr*>(copy);
                target->SetLeftOperand(CopyOperand(binary->GetLeftOperand(), pending));
                target->SetRightOperand(CopyOperand(binary->GetRightOperand(), pending));
            }
        }
    }
    }

    AEBinaryValueExpr::AEBinaryValueExpr(ICoercionHandler* in_coercionHandler, Support::SharedPtr<AEValueExpr> in_left,
                                         Support::SharedPtr<AEValueExpr> in_right)
        : AEBinaryValueExprBase(std::move(in_left), std::move(in_right)), m_coercionHandler(in_coercionHandler)
    {
        QUARN_ASSERT(in_coercionHandler);
        // The arguments have been moved into the base by now, so the operands are read back
        // through the getters. Both must be non-null.
        m_containsParameter = GetLeftOperand()->ContainsParameter() || GetRightOperand()->ContainsParameter();
    }

    // The operand snapshots are copied along, so DoUpdateMetadata on the copy compares against the
    // same types as on the source and does not derive again without cause.
    AEBinaryValueExpr::AEBinaryValueExpr(const AEBinaryValueExpr& in_other)
        : AEBinaryValueExprBase(in_other),
          m_coercionHandler(in_other.m_coercionHandler),
          m_convertOperands(in_other.m_convertOperands),
          m_leftTypes(in_other.m_leftTypes),
          m_rightTypes(in_other.m_rightTypes)
    {
        // Only the outermost copy finds no request and runs the loop. The nodes cloned by that
        // loop take the request and leave their operands to it.
        if (!ArithmeticCopy::TakeRequest())
        {
            ArithmeticCopy::CopyOperands(in_other, *this);
        }
    }

    // Records the traits of an operand's type from which a result was derived, so that
    // DoUpdateMetadata can tell later whether any of them has changed.
    AEBinaryValueExpr::OperandTypes AEBinaryValueExpr::TypesOf(const Support::SqlTypeMetadata* in_metadata)
    {
        OperandTypes types;
        types.m_type = in_metadata->GetSqlType();
        types.m_precision = in_metadata->GetPrecision();
        types.m_scale = in_metadata->GetScale();
        types.m_length = in_metadata->GetLengthOrIntervalPrecision();
        types.m_isUnsigned = in_metadata->IsUnsigned();
        return types;
    }

    // Gives a numeric literal a type that suits the other operand: an exact numeric partner passes
    // on its own type, any other partner leads to the looked-up result type. An integer literal
    // beside a DECIMAL thus becomes a DECIMAL.
    void AEBinaryValueExpr::UpdateLiteralMetadata(AELUTCode in_code)
    {
        AEValueExpr* left = GetLeftOperand();
        AEValueExpr* right = GetRightOperand();
        const bool leftIsLiteral = AE_NT_VX_LITERAL == left->GetNodeType();
        if (!leftIsLiteral && (AE_NT_VX_LITERAL != right->GetNodeType()))
        {
            return;
        }
        const Support::SqlTypeMetadata* l = left->GetMetadata();
        const Support::SqlTypeMetadata* r = right->GetMetadata();
        QUARN_ASSERT(l && r);
        // Equal types need no change, and a literal is left alone unless both sides are numeric,
        // as in concatenation or datetime arithmetic.
        if ((l->GetSqlType() == r->GetSqlType()) || !IsNumeric(l) || !IsNumeric(r))
        {
            return;
        }
        const quarn_int16 result = AESqlTypesLookupTable::GetEntry(in_code, l, r);
        // With literals on both sides only the left one is re-typed, to fit the right one.
        if (leftIsLiteral)
        {
            left->GetAsLiteral()->UpdateSqlType(r->IsExactNumericType() ? r->GetSqlType() : result);
        }
        else
        {
            right->GetAsLiteral()->UpdateSqlType(l->IsExactNumericType() ? l->GetSqlType() : result);
        }
    }

    void AEBinaryValueExpr::InitializeMetadata(AELUTCode in_code)
    {
        // Must come before the operands' metadata is read, since it may change a literal's type
        // and the result has to be derived from the new one.
        UpdateLiteralMetadata(in_code);
        AEValueExpr* left = GetLeftOperand();
        AEValueExpr* right = GetRightOperand();
        const Support::SqlTypeMetadata* l = left->GetMetadata();
        const Support::SqlTypeMetadata* r = right->GetMetadata();
        QUARN_ASSERT(l && r);
        const DSI::DSIColumnMetadata* leftColumn = left->GetColumnMetadata();
        const DSI::DSIColumnMetadata* rightColumn = right->GetColumnMetadata();

        // This case returns before the handler is consulted. If both sides are NULL, the right one
        // supplies the type.
        if (left->IsNullValue() || right->IsNullValue())
        {
            // NULL with anything is NULL of the other operand's type.
            AEValueExpr* typed = left->IsNullValue() ? right : left;
            m_isNullValue = true;
            m_typeMetadata = Support::AutoPtr<Support::SqlTypeMetadata>(typed->GetMetadata()->Clone());
            m_colMetadata = Support::AutoPtr<DSI::DSIColumnMetadata>(typed->GetColumnMetadata()->Clone());
            // The cloned column still carries the operand's name, which does not belong to an
            // expression.
            m_colMetadata->m_name = quarn_wstring();
            m_colMetadata->m_unnamed = true;
            m_colMetadata->m_nullable = SQL_NULLABLE;
            // The snapshots are taken on this path as well, so a later change of an operand's type
            // is still noticed.
            m_leftTypes = TypesOf(l);
            m_rightTypes = TypesOf(r);
            return;
        }

        const quarn_uint32 leftSize = HookSize(left->GetColumnSize());
        const quarn_uint32 rightSize = HookSize(right->GetColumnSize());
        // A type from the handler is used as it stands: the precision, scale and length computed
        // below are skipped, and setting the column length is left to HandlerColumn.
        Support::AutoPtr<Support::SqlTypeMetadata> custom = HandlerType(m_coercionHandler, in_code, l, r, leftSize, rightSize);
        const quarn_int32 operatorId = AESqlTypesLookupTable::LUTCodeToOperatorID(in_code);
        Support::AutoPtr<DSI::DSIColumnMetadata> column(new DSI::DSIColumnMetadata());

        Support::AutoPtr<Support::SqlTypeMetadata> result;
        if (!custom.IsNull())
        {
            result = std::move(custom);
        }
        else
        {
            quarn_int16 type = AESqlTypesLookupTable::GetEntry(in_code, l, r);
            // A datetime and the number or interval combined with it have no common type, so the
            // operands are marked as not to be converted.
            if (l->IsDatetimeType() || r->IsDatetimeType())
            {
                m_convertOperands = false;
            }
            // In INTERVAL * 3 the 3 is a plain factor and must not be turned into an interval. A
            // BIT counts as such a factor too, on either side.
            if (((AE_LTC_MULTIPLY == in_code) || (AE_LTC_DIVIDE == in_code)) &&
                ((l->IsIntervalType() && (IsNumeric(r) || (TYPE_BIT == r->GetSqlType()))) ||
                 (r->IsIntervalType() && (IsNumeric(l) || (TYPE_BIT == l->GetSqlType())))))
            {
                m_convertOperands = false;
            }

            Support::SqlTypeMetadataFactory* factory =
                Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance();
            // A throwaway object that only classifies the looked-up code. The real result is
            // created further down, because a long character result may still change its type.
            Support::AutoPtr<Support::SqlTypeMetadata> probe(factory->CreateNewSqlTypeMetadata(type, false));
            quarn_int32 precision = 0;
            quarn_int16 scale = 0;
            quarn_uint32 length = 0;
            if (probe->IsExactNumericType())
            {
                const AEMetadataUtils::ExactResultType fitted = AEMetadataUtils::CalcExactResultType(
                    operatorId, l->GetPrecision(), r->GetPrecision(), l->GetScale(), r->GetScale());
                precision = fitted.m_precision;
                scale = fitted.m_scale;
                QUARN_ASSERT(precision >= 0);
                length = static_cast<quarn_uint32>(precision);
            }
            else if (probe->IsIntervalType())
            {
                length = 9;
                // The precision comes from the interval, whichever side it is on. Two intervals
                // take the larger, so 3 and 6 give 6 and no fractional digits are lost.
                if (IsNumeric(l))
                {
                    precision = r->GetPrecision();
                }
                else if (IsNumeric(r))
                {
                    precision = l->GetPrecision();
                }
                else
                {
                    precision = std::max(l->GetPrecision(), r->GetPrecision());
                }
            }
            else
            {
                // A timestamp operand passes on its fractional precision, the left one first if
                // both are timestamps. It reaches the result only if that is a timestamp as well.
                precision = IsTimestamp(l) ? l->GetPrecision() : (IsTimestamp(r) ? r->GetPrecision() : 0);
                const bool isSigned = !(l->IsUnsigned() && r->IsUnsigned());
                length = AEMetadataUtils::CalcColumnSize(type, isSigned, leftSize, rightSize, operatorId);
                // The comparison is strict: a VARCHAR of length 4096 stays one, while 4097 makes
                // it a LONGVARCHAR. The length itself is kept, and types other than these four
                // character types are not changed.
                if (LONG_CHARACTER_THRESHOLD < length)
                {
                    if ((TYPE_CHAR == type) || (TYPE_VARCHAR == type))
                    {
                        type = TYPE_LONGVARCHAR;
                    }
                    else if ((TYPE_WCHAR == type) || (TYPE_WVARCHAR == type))
                    {
                        type = TYPE_WLONGVARCHAR;
                    }
                }
            }

            result = Support::AutoPtr<Support::SqlTypeMetadata>(factory->CreateNewSqlTypeMetadata(type, false));
            if (result->IsExactNumericType() || IsTimestamp(result.Get()))
            {
                result->SetPrecision(static_cast<quarn_int16>(precision));
                result->SetScale(scale);
            }
            else if (result->IsIntervalType())
            {
                result->SetPrecision(static_cast<quarn_int16>(precision));
            }
            result->SetLengthOrIntervalPrecision(length);
            AEMetadataUtils::CalcOctetLength(operatorId, length, l, r, result.Get());
            column->m_columnLength = length;
        }

        // Needs the final type code, after any change to a long type, and has to precede the moves
        // below, which empty result and column.
        AEMetadataUtils::CoerceNullabilityAndSearchability(operatorId, result->GetSqlType(), !result->IsUnsigned(), leftColumn,
                                                           rightColumn, column.Get());
        HandlerColumn(m_coercionHandler, in_code, leftColumn, rightColumn, column.Get());
        // The members are replaced only now, so an exception from the handler or the lookup leaves
        // the earlier type and column metadata in place.
        m_typeMetadata = std::move(result);
        m_colMetadata = std::move(column);
        m_leftTypes = TypesOf(l);
        m_rightTypes = TypesOf(r);
    }

    // Reads the operands' types as they stand and does not update the operands, so they must be up
    // to date first. When nothing has changed, the metadata objects are kept and pointers to them
    // stay valid.
    void AEBinaryValueExpr::DoUpdateMetadata(AELUTCode in_code)
    {
        const Support::SqlTypeMetadata* l = GetLeftOperand()->GetMetadata();
        const Support::SqlTypeMetadata* r = GetRightOperand()->GetMetadata();
        QUARN_ASSERT(l && r);
        const quarn_int16 looked = AESqlTypesLookupTable::GetEntry(in_code, l, r);
        // The looked-up type alone misses a re-typed operand of the same type
        // (a DECIMAL parameter whose precision and scale are now known).
        if (m_typeMetadata.IsNull() || (looked != m_typeMetadata->GetSqlType()) || !(TypesOf(l) == m_leftTypes) ||
            !(TypesOf(r) == m_rightTypes))
        {
            InitializeMetadata(in_code);
        }
    }

    AENegate::AENegate(Support::SharedPtr<AEValueExpr> in_operand) : AEUnaryValueExpr(std::move(in_operand)) {}

    // The base is built without an operand, which CopyOperands supplies. m_signedType is not
    // copied either; the copy creates its own when first asked for its type.
    AENegate::AENegate(const AENegate& in_other) : AEUnaryValueExpr(in_other, WithoutOperand())
    {
        if (!ArithmeticCopy::TakeRequest())
        {
            ArithmeticCopy::CopyOperands(in_other, *this);
        }
    }

    AENegate::~AENegate()
    {
        // Into the running release of the arithmetic nodes' operands, so
        // that nested signs are destroyed in a loop as well.
        Support::SharedPtr<AEValueExpr> none;
        // A negation has one operand, so an empty pointer fills the second place.
        Support::ReleaseOperands(m_operand, none);
    }

    void AENegate::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitNegate(this); }
    AENegate* AENegate::Clone() const { return new AENegate(*this); }
    quarn_wstring AENegate::GetLogString() const { return quarn_wstring(u"AENegate"); }

    // Returns the type a negated value needs if the operand's own cannot hold it, or null if the
    // operand's type serves. The node keeps ownership of the returned object.
    Support::SqlTypeMetadata* AENegate::SignedType()
    {
        // Signs over signs are passed in a loop: the innermost operand that
        // is no negation decides, whatever the number of signs.
        Support::SqlTypeMetadata* operand = GetPresentOperand("GetMetadata")->GetMetadata();
        // A signed type already has room for negative values and is kept. BIT goes on whatever its
        // signedness.
        if ((TYPE_BIT != operand->GetSqlType()) && !operand->IsUnsigned())
        {
            return nullptr;
        }
        // Each unsigned type moves to the next wider signed one: the unsigned TINYINT 255 becomes
        // -255, which is outside -128 to 127 but fits a SMALLINT.
        quarn_int16 wider = 0;
        switch (operand->GetSqlType())
        {
            case TYPE_BIT: wider = -6; break;  // BIT, a number of arithmetic, to TINYINT
            case -6: wider = 5; break;  // TINYINT to SMALLINT
            case 5: wider = 4; break;   // SMALLINT to INTEGER
            case 4: wider = -5; break;  // INTEGER to BIGINT
            // A COUNT or an integer literal (a larger one is a DECIMAL) never
            // passes 2^63 - 1: the signed BIGINT holds every negated value.
            case -5: wider = -5; break;
            // Unsigned types that are not integers have no wider partner here and keep the
            // operand's type.
            default: return nullptr;
        }
        // The object is reused while the type stays the same, so repeated calls return the same
        // pointer. If the operand is re-typed, the old object is replaced and pointers to it
        // become invalid.
        if (m_signedType.IsNull() || (m_signedType->GetSqlType() != wider))
        {
            m_signedType.Reset(Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()
                                   ->CreateNewSqlTypeMetadata(wider, false));
        }
        return m_signedType.Get();
    }

    // The result belongs to this node if the type was widened and otherwise to the operand, so
    // callers must not free it.
    Support::SqlTypeMetadata* AENegate::GetMetadata()
    {
        Support::SqlTypeMetadata* type = SignedType();
        return (nullptr != type) ? type : GetPresentOperand("GetMetadata")->GetMetadata();
    }

    quarn_unsigned_native AENegate::GetColumnSize()
    {
        // Makes the same choice as GetMetadata, so that size and type agree: a negated unsigned
        // TINYINT reports the size of a SMALLINT, not that of its operand.
        Support::SqlTypeMetadata* type = SignedType();
        return (nullptr != type) ? type->GetColumnSize(quarn_uint32(0))
                                 : GetPresentOperand("GetColumnSize")->GetColumnSize();
    }
}
}
