// ETQuarnMaterializer: comparisons, IN, quantified comparisons, LIKE,
// literals and renames.
#include "SQLEngine/Materializer/ETQuarnMaterializer.h"

#include "SQLEngine/AETree/AEColumn.h"
#include "SQLEngine/AETree/AEComparison.h"
#include "SQLEngine/AETree/AEInPredicate.h"
#include "SQLEngine/AETree/AEIntervalLiteral.h"
#include "SQLEngine/AETree/AELikePredicate.h"
#include "SQLEngine/AETree/AELiteral.h"
#include "SQLEngine/AETree/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/AEParameter.h"
#include "SQLEngine/AETree/AEProxyColumn.h"
#include "SQLEngine/AETree/AEQuantifiedComparison.h"
#include "SQLEngine/AETree/AERename.h"
#include "SQLEngine/AETree/AEStatement.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExt/DSIExtExecutorContext.h"
#include "SQLEngine/Materializer/ETComparisonMaterializer.h"
#include "SQLEngine/ETree/ETConvert.h"
#include "SQLEngine/ETree/ETLikePredicate.h"
#include "SQLEngine/ETree/ETLiteral.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "SQLEngine/ETree/ETParameterData.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// The execution relation a column of the algebraic tree reads now.
    ETRelationalExpr* RelationOf(AEColumn* in_column)
    {
        void* relation = in_column->GetMaterializedRelationalExpr();
        if ((nullptr == relation) && (nullptr != in_column->GetNamedRelationalExpr()))
        {
            relation = in_column->GetNamedRelationalExpr()->GetMaterializedRelationalExpr();
        }
        return static_cast<ETRelationalExpr*>(relation);
    }

    ETRelationalExpr* RelationOf(AEProxyColumn* in_column)
    {
        ETRelationalExpr* relation = in_column->GetMaterializedRelationalExpr();
        if ((nullptr == relation) && (nullptr != in_column->GetRelationalExpr()))
        {
            relation = static_cast<ETRelationalExpr*>(in_column->GetRelationalExpr()->GetMaterializedRelationalExpr());
        }
        return relation;
    }

    /// A literal of a type no literal node holds (BIT among them): its text
    /// as a character literal, converted to the type.
    Support::AutoPtr<ETValueExpr> ConvertedTextLiteral(ETMaterializer* in_materializer, const quarn_wstring& in_text,
                                                       const Support::SqlTypeMetadata* in_type)
    {
        Support::AutoPtr<Support::SqlTypeMetadata> text(
            Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                -9 /* SQL_WVARCHAR */, false, Support::TDW_BUFFER_OWNED));
        text->SetLengthOrIntervalPrecision(static_cast<quarn_uint32>(in_text.GetLength()));
        Support::AutoPtr<ETLiteral> literal = ETLiteralFactory::MakeNewLiteral(in_text, text.Get());
        QUARN_ASSERT(!literal.IsNull());
        return Support::AutoPtr<ETValueExpr>(
            new ETConvert(text.Get(), Support::AutoPtr<ETValueExpr>(literal.Detach()), in_type,
                          in_materializer->GetExecutorContext()->GetWarningListener(),
                          in_materializer->GetParentConnection()));
    }

    Support::AutoPtr<ETValueExpr> MakeLiteral(ETMaterializer* in_materializer, const quarn_wstring& in_text,
                                              const Support::SqlTypeMetadata* in_type)
    {
        QUARN_ASSERT(in_type);
        Support::AutoPtr<ETLiteral> literal = ETLiteralFactory::MakeNewLiteral(in_text, in_type);
        if (literal.IsNull())
        {
            return ConvertedTextLiteral(in_materializer, in_text, in_type);
        }
        return Support::AutoPtr<ETValueExpr>(literal.Detach());
    }
}

    Support::AutoPtr<ETBooleanExpr> ETQuarnMaterializer::MaterializeComparison(AEComparison* in_node)
    {
        QUARN_ASSERT(in_node);
        ETComparisonMaterializer materializer(this);
        return materializer.Materialize(in_node);
    }

    Support::AutoPtr<ETBooleanExpr> ETQuarnMaterializer::MaterializeInPredicate(AEInPredicate* in_node)
    {
        QUARN_ASSERT(in_node);
        ETComparisonMaterializer materializer(this);
        return materializer.Materialize(in_node);
    }

    Support::AutoPtr<ETBooleanExpr> ETQuarnMaterializer::MaterializeQuantifiedComparison(AEQuantifiedComparison* in_node)
    {
        QUARN_ASSERT(in_node);
        ETComparisonMaterializer materializer(this);
        return materializer.Materialize(in_node);
    }

    Support::AutoPtr<ETBooleanExpr> ETQuarnMaterializer::MaterializeLikePredicate(AELikePredicate* in_node)
    {
        QUARN_ASSERT(in_node);
        const Support::SqlTypeMetadata* coerced = in_node->GetMetadata();
        QUARN_ASSERT(coerced);
        Support::IWarningListener* listener = GetExecutorContext()->GetWarningListener();
        DSI::IConnection* connection = GetParentConnection();

        AEValueExpr* valueNode = in_node->GetLeftOperand();
        AEValueExpr* patternNode = in_node->GetRightOperand();
        Support::AutoPtr<ETValueExpr> value = MaterializeValueExpr(valueNode);
        ETMaterializerUtils::AddConversionNode(valueNode, coerced, value, listener, false, connection);
        Support::AutoPtr<ETValueExpr> pattern = MaterializeValueExpr(patternNode);
        ETMaterializerUtils::AddConversionNode(patternNode, coerced, pattern, listener, false, connection);
        const bool property0 = GetExecutorContext()->GetDataEngineContext()->GetProperty0Flag();
        Support::AutoPtr<ETValueExpr> escape;
        if (in_node->HasEscapeCharacter())
        {
            AEValueExpr* escapeNode = in_node->GetEscapeCharacter();
            escape = MaterializeValueExpr(escapeNode);
            ETMaterializerUtils::AddConversionNode(escapeNode, coerced, escape, listener, false, connection);
        }

        // The predicate keeps its matcher and its answer until a relation or
        // a parameter that a side reads tells it the value may have changed.
        AEStatement* statement = GetExecutorContext()->GetCurrentlyMaterializingStatement();
        const ETDependencyRegistrar registrar = [statement](ETCacheInvalidationListener* in_listener,
                                                            AEValueExpr* in_expression) {
            QUARN_ASSERT(in_listener);
            QUARN_ASSERT(in_expression);
            for (AETreeWalker walker(in_expression); walker.HasMore();)
            {
                AENode* node = walker.GetNext();
                ETRelationalExpr* relation = nullptr;
                switch (node->GetNodeType())
                {
                    case AE_NT_VX_COLUMN:
                        relation = RelationOf(node->GetAsValueExpr()->GetAsColumn());
                        break;
                    case AE_NT_VX_PROXYCOLUMN:
                        relation = RelationOf(node->GetAsValueExpr()->GetAsProxyColumn());
                        break;
                    case AE_NT_VX_PARAMETER:
                    {
                        AEParameter* parameter = node->GetAsValueExpr()->GetAsParameter();
                        if ((0xFFFF != parameter->GetIndex()) && (nullptr != statement))
                        {
                            statement->GetOrCreateParameterData(parameter)->RegisterCacheInvalidationListener(
                                in_listener);
                        }
                        continue;
                    }
                    default:
                        continue;
                }
                // A value whose changes could not be followed would leave a
                // stale answer: refuse rather than guess.
                if (nullptr == relation)
                {
                    QR_THROW_LOGIC_ERROR();
                }
                relation->RegisterCacheInvalidationListener(in_listener);
            }
        };
        return Support::AutoPtr<ETBooleanExpr>(new ETLikePredicate(
            in_node, property0, Support::SharedPtr<ETValueExpr>(value.Detach()),
            Support::SharedPtr<ETValueExpr>(pattern.Detach()), Support::SharedPtr<ETValueExpr>(escape.Detach()),
            registrar));
    }

    Support::AutoPtr<ETValueExpr> ETQuarnMaterializer::MaterializeLiteral(AELiteral* in_node)
    {
        QUARN_ASSERT(in_node);
        return MakeLiteral(this, in_node->GetLiteralValue(), in_node->GetMetadata());
    }

    Support::AutoPtr<ETValueExpr> ETQuarnMaterializer::MaterializeIntervalLiteral(AEIntervalLiteral* in_node)
    {
        QUARN_ASSERT(in_node);
        return MakeLiteral(this, in_node->GetLiteralValue(), in_node->GetMetadata());
    }

    Support::AutoPtr<ETValueExpr> ETQuarnMaterializer::MaterializeRename(AERename* in_node)
    {
        QUARN_ASSERT(in_node);
        return MaterializeValueExpr(in_node->GetOperand());
    }
}
}
