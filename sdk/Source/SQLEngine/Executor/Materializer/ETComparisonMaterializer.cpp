// ETComparisonMaterializer: operands brought to the coerced type, then the
// comparison factory's typed node.
#include "SQLEngine/Materializer/ETComparisonMaterializer.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Boolean/AEQuantifiedComparison.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/Boolean/ETComparison.h"
#include "SQLEngine/ETree/Boolean/ETComparisonFactory.h"
#include "SQLEngine/ETree/ETCustomOperatorProvider.h"
#include "SQLEngine/ETree/Boolean/ETInPredicate.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "SQLEngine/ETree/Boolean/ETOr.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/Relational/ETSubQuery.h"
#include "SQLEngine/ETree/Relational/ETRelationalCache.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"
#include "Support/AttributeData.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// The one value of an operand list; a row value is refused.
    AEValueExpr* SingleValue(AEValueList* in_list)
    {
        QUARN_ASSERT(in_list);
        // A list of exactly one value passes, so a = 1 goes through, while (a, b) = (1, 2) has two
        // children and raises the error. The Materialize methods call this before they build any
        // operand, so a refused row value leaves nothing half built.
        if (1 != in_list->GetChildCount())
        {
            QR_THROW(QRSqlErrorException(QR_ERR_ROW_CONSTRUCTOR_NOT_SUPPORTED));
        }
        return in_list->GetChild(0)->GetAsValueExpr();
    }

    /// Puts the conversion of an operand to the coerced type above it, but
    /// for an exact number compared as an exact number: those compare by
    /// value whatever their precision and scale, while a conversion could
    /// only round a value with more fraction digits than its type describes
    /// (a Cassandra decimal keeps its own scale) or refuse one with more
    /// integer digits, and so find or miss the wrong rows.
    void AddOperandConversion(AEValueExpr* in_node, const Support::SqlTypeMetadata* in_coerced,
                              Support::AutoPtr<ETValueExpr>& io_value, Support::IWarningListener* in_listener,
                              DSI::IConnection* in_connection)
    {
        QUARN_ASSERT(in_node);
        QUARN_ASSERT(in_coerced);
        const Support::SqlTypeMetadata* source = in_node->GetMetadata();
        // Both sides of the test matter. A DECIMAL(10,2) operand under a coerced DECIMAL(12,4) is
        // left as it is; the same operand under a coerced DOUBLE, or a character operand under a
        // coerced DECIMAL, still gets its conversion. An operand with no metadata is not taken for
        // an exact number and goes on to the conversion as well.
        if (in_coerced->IsExactNumericType() && (nullptr != source) && source->IsExactNumericType())
        {
            return;
        }
        ETMaterializerUtils::AddConversionNode(in_node, in_coerced, io_value, in_listener, false, in_connection);
    }

    /// Each value of the list materialized and converted to the coerced type.
    Support::AutoPtr<ETValueList> MaterializeInValueList(AEValueList* in_valueList,
                                                         const Support::SqlTypeMetadata* in_coercedMetadata,
                                                         Support::IWarningListener* in_warningListener,
                                                         ETMaterializer* in_materializer)
    {
        QUARN_ASSERT(in_valueList);
        QUARN_ASSERT(in_coercedMetadata);
        QUARN_ASSERT(in_warningListener);
        QUARN_ASSERT(in_materializer);
        DSI::IConnection* connection = in_materializer->GetParentConnection();
        Support::AutoPtr<ETValueList> list(new ETValueList());
        // An empty list gives an empty ETValueList, as the loop then does not run.
        const quarn_uint32 count = in_valueList->GetChildCount();
        for (quarn_uint32 i = 0; i < count; ++i)
        {
            AEValueExpr* element = in_valueList->GetChild(i)->GetAsValueExpr();
            Support::AutoPtr<ETValueExpr> value = in_materializer->MaterializeValueExpr(element);
            // The same rule as for the left operand of the IN, so both sides reach the comparator
            // prepared in the same way: exact numbers untouched, everything else passed on for
            // conversion.
            AddOperandConversion(element, in_coercedMetadata, value, in_warningListener, connection);
            list->AppendNode(Support::SharedPtr<ETValueExpr>(value.Detach()));
        }
        return list;
    }

    // Looked up in the data engine context and handed on unchanged to the comparison factory;
    // nothing in these methods branches on it.
    bool Property0(ETMaterializer* in_materializer)
    {
        return in_materializer->GetExecutorContext()->GetDataEngineContext()->GetProperty0Flag();
    }

    /// The node itself when it is a relation cache.
    ETRelationalCache* InSourceCacheOf(ETRelationalExpr* in_node)
    {
        // The node type is tested before the static_cast, so a null pointer or any other kind of
        // relation gives null rather than a wrong cast.
        return ((nullptr != in_node) && (ET_NT_RELATIONAL_CACHE == in_node->GetNodeType()))
                   ? static_cast<ETRelationalCache*>(in_node)
                   : nullptr;
    }

    /// A bare table is read again for every row that the predicate tests:
    /// its rows, already in the coerced type, are read once into a cache.
    Support::AutoPtr<ETRelationalExpr> CacheTable(ETMaterializer* in_materializer, AERelationalExpr* in_relation,
                                                  Support::AutoPtr<ETRelationalExpr> in_rows,
                                                  const Support::SqlTypeMetadata* in_coerced,
                                                  const DSI::DSIColumnMetadata* in_coercedColumn)
    {
        // Anything but a bare table is handed back untouched, a sub-query included, whether or not
        // it already came as a cache.
        if (AE_NT_RX_TABLE != in_relation->GetNodeType())
        {
            return in_rows;
        }
        QUARN_ASSERT(in_coerced);
        QUARN_ASSERT(in_coercedColumn);
        DSIExtExecutorContext* context = in_materializer->GetExecutorContext();
        // A missing property counts as no compression, as does a value of 0.
        const Support::AttributeData* compress =
            context->GetDataEngineContext()->GetConnectionProperty(DSI::DSI_CONN_SHOULD_COMPRESS);
        // The cache is described by a single column, the value that the predicate compares. The
        // rows passed in must therefore already have the coerced type, which is why the callers
        // add the conversion before they call this.
        Support::AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns(true));
        // Clones, because the column takes ownership of both descriptions while the originals stay
        // with the predicate's node.
        columns->AddColumn(Support::AutoPtr<DSI::DSIColumn>(
            new DSI::DSIColumn(Support::AutoPtr<Support::SqlTypeMetadata>(in_coerced->Clone()),
                               Support::AutoPtr<DSI::DSIColumnMetadata>(in_coercedColumn->Clone()))));
        return Support::AutoPtr<ETRelationalExpr>(new ETRelationalCache(
            std::move(in_rows), std::move(columns), context, (nullptr != compress) && (0 != compress->GetUInt16Value())));
    }
}

    ETComparisonMaterializer::ETComparisonMaterializer(ETMaterializer* in_materializer) :
        m_materializer(in_materializer)
    {
        // Refused here because the other methods use the materializer without testing it again.
        if (nullptr == in_materializer)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    Support::AutoPtr<ETValueExpr> ETComparisonMaterializer::DoMaterialize(AEValueExpr* in_node)
    {
        QUARN_ASSERT(in_node);
        return m_materializer->MaterializeValueExpr(in_node);
    }

    Support::AutoPtr<ETRelationalExpr> ETComparisonMaterializer::DoMaterialize(AERelationalExpr* in_node)
    {
        QUARN_ASSERT(in_node);
        // Through the same materializer and context, but with no container:
        // nothing of the operator around the predicate is offered inside.
        return m_materializer->MaterializeRelationalExpr(in_node, nullptr);
    }

    // Each side is checked to be a single value, materialized, and converted by itself, so one
    // side may get a conversion and the other none. With an INTEGER column against a DECIMAL
    // literal and a DECIMAL coerced type, neither is converted; if the coerced type is DOUBLE,
    // both go through the conversion.
    Support::AutoPtr<ETBooleanExpr> ETComparisonMaterializer::Materialize(AEComparison* in_node)
    {
        QUARN_ASSERT(in_node);
        AEValueExpr* leftNode = SingleValue(in_node->GetLeftOperand());
        AEValueExpr* rightNode = SingleValue(in_node->GetRightOperand());
        const Support::SqlTypeMetadata* coerced = in_node->GetMetadata();
        QUARN_ASSERT(coerced);
        Support::IWarningListener* listener = m_materializer->GetExecutorContext()->GetWarningListener();
        DSI::IConnection* connection = m_materializer->GetParentConnection();

        Support::AutoPtr<ETValueExpr> left = DoMaterialize(leftNode);
        Support::AutoPtr<ETValueExpr> right = DoMaterialize(rightNode);
        AddOperandConversion(leftNode, coerced, left, listener, connection);
        AddOperandConversion(rightNode, coerced, right, listener, connection);
        // Detach gives up the AutoPtr's ownership as the SharedPtr takes it, so each operand has
        // one owner at a time.
        return ETComparisonFactory::MakeNewComparison(
            in_node->GetComparisonType(), coerced, in_node->GetColumnMetadata(),
            Support::SharedPtr<ETValueExpr>(left.Detach()), Support::SharedPtr<ETValueExpr>(right.Detach()),
            m_materializer->GetCustomOperatorProvider(), Property0(m_materializer));
    }

    // The right side decides the shape. A value list becomes one list predicate when the provider
    // supplies an equality functor, and otherwise a chain of equality comparisons joined by OR; a
    // sub-query or a table becomes a predicate over rows.
    Support::AutoPtr<ETBooleanExpr> ETComparisonMaterializer::Materialize(AEInPredicate* in_node)
    {
        QUARN_ASSERT(in_node);
        AEValueExpr* leftNode = SingleValue(in_node->GetLeftOperand());
        Support::SqlTypeMetadata* coerced = in_node->GetCoercedMetadata();
        DSI::DSIColumnMetadata* coercedColumn = in_node->GetCoercedColumnMetadata();
        QUARN_ASSERT(coerced);
        Support::IWarningListener* listener = m_materializer->GetExecutorContext()->GetWarningListener();
        DSI::IConnection* connection = m_materializer->GetParentConnection();
        ETCustomOperatorProvider* provider = m_materializer->GetCustomOperatorProvider();
        const bool property0 = Property0(m_materializer);

        Support::AutoPtr<ETValueExpr> leftValue = DoMaterialize(leftNode);
        AddOperandConversion(leftNode, coerced, leftValue, listener, connection);
        // Shared because the OR chain uses the one left node in every comparison: x IN (1, 2, 3)
        // becomes x = 1, x = 2 and x = 3 over the same x, already converted once.
        Support::SharedPtr<ETValueExpr> left(leftValue.Detach());

        AENode* right = in_node->GetRightOperand();
        QUARN_ASSERT(right);
        switch (right->GetNodeType())
        {
            case AE_NT_VALUELIST:
            {
                AEValueList* values = static_cast<AEValueList*>(right);
                Support::AutoPtr<ETComparisonFunctor> comparator;
                // The provider answers through the AutoPtr. Left null, it means there is no custom
                // equality for this type, and the standard comparisons further down are used.
                provider->CreateComparisonFunctor(comparator, QR_COMP_EQ, coerced, coercedColumn);
                if (!comparator.IsNull())
                {
                    // The functor moves into the predicate, which then holds the left value, the
                    // converted list and the means to compare them.
                    return Support::AutoPtr<ETBooleanExpr>(
                        new ETInVLPredicate(coerced, left, MaterializeInValueList(values, coerced, listener, m_materializer),
                                            std::move(comparator)));
                }
                // The first lambda makes the comparison for one list value and the second joins
                // two conditions. Both run inside this call, which is what lets the first capture
                // the locals by reference.
                Support::AutoPtr<ETBooleanExpr> chain = ETMaterializerUtils::ChainOrComparisons(
                    m_materializer, values, coerced,
                    [&](Support::AutoPtr<ETValueExpr> in_value) {
                        return ETComparisonFactory::MakeNewComparison(QR_COMP_EQ, coerced, coercedColumn, left,
                                                                      Support::SharedPtr<ETValueExpr>(in_value.Detach()),
                                                                      provider, property0);
                    },
                    [](Support::AutoPtr<ETBooleanExpr> in_left, Support::AutoPtr<ETBooleanExpr> in_right) {
                        return Support::AutoPtr<ETBooleanExpr>(new ETOr(std::move(in_left), std::move(in_right)));
                    });
                // A chain has no meaning without a comparison in it, so the value list is expected
                // to yield at least one.
                QUARN_ASSERT(!chain.IsNull());
                return chain;
            }
            case AE_NT_RX_SUBQUERY:
            case AE_NT_RX_TABLE:
            {
                AERelationalExpr* relation = right->GetAsRelationalExpr();
                Support::AutoPtr<ETRelationalExpr> rows = DoMaterialize(relation);
                // An uncorrelated subquery comes back as a cache; a conversion
                // above it changes the values, not where they come from.
                ETRelationalCache* source = InSourceCacheOf(rows.Get());
                ETMaterializerUtils::AddConversionNode(coerced, relation, rows, listener, connection);
                // The conversion goes below the cache, not above it, so that the stored rows are
                // already in the coerced type and are not converted again for each row tested.
                rows = CacheTable(m_materializer, relation, std::move(rows), coerced, coercedColumn);
                // Reached with null when the relation did not come as a cache. For a bare table
                // this finds the cache just put on top; for a correlated sub-query, which gets
                // none, it stays null.
                if (nullptr == source)
                {
                    source = InSourceCacheOf(rows.Get());
                }
                Support::AutoPtr<ETBooleanExpr> predicate = ETComparisonFactory::MakeNewInPredicate(
                    coerced, coercedColumn, left, std::move(rows), provider, property0);
                QUARN_ASSERT(ET_NT_IN_SQ_PREDICATE == predicate->GetNodeType());
                // The pointer is borrowed. It refers to a node within the rows that were moved
                // into this predicate, so it must not be used beyond the predicate's life. The
                // static_cast relies on the node type asserted just above.
                static_cast<ETInSQPredicate*>(predicate.Get())->SetLookupSource(source);
                return predicate;
            }
            default:
                // Any other kind of right operand is treated as a malformed tree, not as an empty
                // set.
                AE_THROW_INVALID_AET();
        }
    }

    // Handles a comparison such as x > ALL (SELECT y FROM t), where the right side is a relation
    // by type, so there is no value list branch. The left value and the rows are built first and
    // then brought to the coerced type, each by its own conversion.
    Support::AutoPtr<ETBooleanExpr> ETComparisonMaterializer::Materialize(AEQuantifiedComparison* in_node)
    {
        QUARN_ASSERT(in_node);
        AEValueExpr* leftNode = SingleValue(in_node->GetLeftOperand());
        AERelationalExpr* relation = in_node->GetRightOperand();
        QUARN_ASSERT(relation);
        Support::AutoPtr<ETValueExpr> leftValue = DoMaterialize(leftNode);
        Support::AutoPtr<ETRelationalExpr> rows = DoMaterialize(relation);
        Support::SqlTypeMetadata* coerced = in_node->GetMetadata();
        QUARN_ASSERT(coerced);
        Support::IWarningListener* listener = m_materializer->GetExecutorContext()->GetWarningListener();
        DSI::IConnection* connection = m_materializer->GetParentConnection();
        AddOperandConversion(leftNode, coerced, leftValue, listener, connection);
        ETMaterializerUtils::AddConversionNode(coerced, relation, rows, listener, connection);
        // In the same order as for IN: convert first, then cache, since the cache is described
        // with the coerced type. A sub-query passes through unchanged, and no lookup source is
        // recorded for this kind of predicate.
        rows = CacheTable(m_materializer, relation, std::move(rows), coerced, in_node->GetColumnMetadata());
        // The quantifier and the comparison operator go to the factory as they stand in the node,
        // so the choice between ANY and ALL behaviour is made there and not here.
        return ETComparisonFactory::MakeNewQuantifiedComparison(
            in_node->GetQuantifier(), in_node->GetComparisonType(), coerced, in_node->GetColumnMetadata(),
            Support::SharedPtr<ETValueExpr>(leftValue.Detach()), std::move(rows), Property0(m_materializer));
    }
}
}
