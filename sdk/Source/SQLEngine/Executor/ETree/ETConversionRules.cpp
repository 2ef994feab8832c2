// ETConversionRules: the type comparison that decides whether a value needs
// a conversion node, and the value and relational conversions it adds.
#include "SQLEngine/ETree/ETConversionRules.h"

#include "DSI/Core/IColumn.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/ETree/ETRelationalConvert.h"
#include "SQLEngine/ETree/Value/ETConvert.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    // Compares type descriptions and, where they differ, wraps a value or a whole relation in a
    // conversion node. The AddConversionNode overloads all rest on TypesMatch, which looks only at
    // the attributes that matter for the kind of type. When nothing differs, the caller's tree
    // stays as it is; otherwise the new node takes ownership of the old tree and replaces it in
    // the caller's pointer. IsMetadataEqual stands apart as the stricter comparison of all listed
    // attributes.
    bool ETConversionRules::TypesMatch(const Support::SqlTypeMetadata* in_target,
                                       const Support::SqlTypeMetadata* in_source, bool in_compareLengths)
    {
        QUARN_ASSERT(in_target);
        QUARN_ASSERT(in_source);
        // With the type codes equal from here on, the type questions below can be put to the
        // target alone.
        if ((in_target->GetCustomTypeSubcode() != in_source->GetCustomTypeSubcode()) ||
            (in_target->GetSqlType() != in_source->GetSqlType()))
        {
            return false;
        }
        // Plain character types need the same encoding, and the same length only on request.
        // VARCHAR(10) against VARCHAR(20) in one encoding matches when in_compareLengths is false
        // and differs when it is true.
        if ((0 == in_target->GetCustomTypeSubcode()) && in_target->IsAnyCharacterType() &&
            in_source->IsAnyCharacterType())
        {
            return (in_target->GetEncoding() == in_source->GetEncoding()) &&
                   (!in_compareLengths ||
                    (in_target->GetLengthOrIntervalPrecision() == in_source->GetLengthOrIntervalPrecision()));
        }
        // Reached by binary types and by character types with a nonzero custom subcode; for these
        // the length counts whatever in_compareLengths says.
        if (in_target->IsCharacterOrBinaryType())
        {
            return in_target->GetLengthOrIntervalPrecision() == in_source->GetLengthOrIntervalPrecision();
        }
        // Scale and precision both have to agree: DECIMAL(10,2) and DECIMAL(12,2) share the scale
        // 2 but differ in precision, so a conversion is needed.
        if (in_target->IsExactNumericType())
        {
            return (in_target->GetScale() == in_source->GetScale()) &&
                   (in_target->GetPrecision() == in_source->GetPrecision());
        }
        // The leading precision is held in the same attribute as a length, hence the shared
        // getter.
        if (in_target->IsIntervalType())
        {
            return (in_target->GetLengthOrIntervalPrecision() == in_source->GetLengthOrIntervalPrecision()) &&
                   (in_target->GetPrecision() == in_source->GetPrecision());
        }
        // The remaining types compare every size attribute and the sign, so a signed integer does
        // not match an unsigned one of the same type code.
        return (in_target->GetLengthOrIntervalPrecision() == in_source->GetLengthOrIntervalPrecision()) &&
               (in_target->GetScale() == in_source->GetScale()) &&
               (in_target->GetPrecision() == in_source->GetPrecision()) &&
               (in_target->IsUnsigned() == in_source->IsUnsigned());
    }

    // Unlike TypesMatch, this skips no attribute by kind of type and has no option to ignore
    // lengths. Two VARCHAR types that differ only in length are never equal here.
    bool ETConversionRules::IsMetadataEqual(const Support::SqlTypeMetadata* in_first,
                                            const Support::SqlTypeMetadata* in_second)
    {
        QUARN_ASSERT(in_first);
        QUARN_ASSERT(in_second);
        return (in_first->GetSqlType() == in_second->GetSqlType()) &&
               (in_first->GetCustomTypeCode() == in_second->GetCustomTypeCode()) &&
               (in_first->GetCustomTypeSubcode() == in_second->GetCustomTypeSubcode()) &&
               (in_first->GetIntervalCode() == in_second->GetIntervalCode()) &&
               (in_first->GetLengthOrIntervalPrecision() == in_second->GetLengthOrIntervalPrecision()) &&
               (in_first->GetPrecision() == in_second->GetPrecision()) &&
               (in_first->GetScale() == in_second->GetScale()) &&
               (in_first->IsUnsigned() == in_second->IsUnsigned()) &&
               (in_first->GetEncoding() == in_second->GetEncoding());
    }

    // The source type is read from the algebraic expression, not from io_value, so the two must
    // describe the same value.
    void ETConversionRules::AddConversionNode(AEValueExpr* in_aeValueExpr,
                                              const Support::SqlTypeMetadata* in_targetMetadata,
                                              Support::AutoPtr<ETValueExpr>& io_value,
                                              Support::IWarningListener* in_warningListener, bool in_compareLengths,
                                              DSI::IConnection* in_connection)
    {
        QUARN_ASSERT(in_aeValueExpr);
        QUARN_ASSERT(in_warningListener);
        const Support::SqlTypeMetadata* source = in_aeValueExpr->GetMetadata();
        if (TypesMatch(in_targetMetadata, source, in_compareLengths))
        {
            return;
        }
        // The argument is evaluated before Reset runs: the old value has already moved into the
        // new node when io_value takes that node over.
        io_value.Reset(new ETConvert(source, std::move(io_value), in_targetMetadata, in_warningListener,
                                     in_connection));
    }

    // Checks the relation column by column but adds one node for all of them. The expected types
    // are matched to the columns by position, so their number has to equal the column count.
    void ETConversionRules::AddConversionNode(const std::vector<const Support::SqlTypeMetadata*>& in_expectedMetadata,
                                              AERelationalExpr* in_aeRelationalExpr,
                                              Support::AutoPtr<ETRelationalExpr>& io_relation,
                                              Support::IWarningListener* in_warningListener, bool in_compareLengths,
                                              DSI::IConnection* in_connection)
    {
        QUARN_ASSERT(in_aeRelationalExpr);
        QUARN_ASSERT(in_warningListener);
        const quarn_uint16 count = in_aeRelationalExpr->GetColumnCount();
        QUARN_ASSERT(in_expectedMetadata.size() == count);
        // One slot per column, each null at first. With three columns of which only the second
        // differs, slots 0 and 2 stay null and slot 1 holds a copy of that column's present type.
        std::vector<Support::AutoPtr<Support::SqlTypeMetadata>> sources(count);
        bool needed = false;
        for (quarn_uint16 i = 0; i < count; ++i)
        {
            const Support::SqlTypeMetadata* metadata = in_aeRelationalExpr->GetColumn(i)->GetMetadata();
            QUARN_ASSERT(metadata);
            QUARN_ASSERT(in_expectedMetadata[i]);
            if (!TypesMatch(metadata, in_expectedMetadata[i], in_compareLengths))
            {
                // The slot owns a clone, so the conversion node does not depend on the lifetime of
                // the algebraic tree's metadata.
                sources[i].Reset(metadata->Clone());
                needed = true;
            }
        }
        if (needed)
        {
            io_relation.Reset(new ETRelationalConvert(std::move(sources), std::move(io_relation), in_warningListener,
                                                      in_connection));
        }
    }

    // The form for a relation of which only the first column counts, against a single expected
    // type. Lengths of plain character types are ignored: a CHAR(20) column meets an expected
    // CHAR(10) of the same encoding without a conversion.
    void ETConversionRules::AddConversionNode(const Support::SqlTypeMetadata* in_expectedMetadata,
                                              AERelationalExpr* in_aeRelationalExpr,
                                              Support::AutoPtr<ETRelationalExpr>& io_relation,
                                              Support::IWarningListener* in_warningListener,
                                              DSI::IConnection* in_connection)
    {
        QUARN_ASSERT(in_aeRelationalExpr);
        QUARN_ASSERT(in_warningListener);
        const Support::SqlTypeMetadata* metadata = in_aeRelationalExpr->GetColumn(0)->GetMetadata();
        QUARN_ASSERT(metadata);
        if (TypesMatch(metadata, in_expectedMetadata, false))
        {
            return;
        }
        std::vector<Support::AutoPtr<Support::SqlTypeMetadata>> sources(1);
        // The vector has exactly one slot, and it is filled, since the early return above has
        // dealt with a matching type.
        sources[0].Reset(metadata->Clone());
        io_relation.Reset(new ETRelationalConvert(std::move(sources), std::move(io_relation), in_warningListener,
                                                  in_connection));
    }
}
}
