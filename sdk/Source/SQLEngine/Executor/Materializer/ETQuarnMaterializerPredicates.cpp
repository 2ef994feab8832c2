// ETQuarnMaterializer: comparisons, IN, quantified comparisons, LIKE,
// literals and renames.
#include "SQLEngine/Materializer/ETQuarnMaterializer.h"

#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Value/AEIntervalLiteral.h"
#include "SQLEngine/AETree/Boolean/AELikePredicate.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Boolean/AEQuantifiedComparison.h"
#include "SQLEngine/AETree/Value/AERename.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/Materializer/ETComparisonMaterializer.h"
#include "SQLEngine/ETree/ETCacheInvalidationListener.h"
#include "SQLEngine/ETree/Value/ETConvert.h"
#include "SQLEngine/ETree/Boolean/ETLikePredicate.h"
#include "SQLEngine/ETree/Value/ETLiteral.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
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
            new ETConvert(text.Get(), std::move(literal), in_type,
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
        return literal;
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
            in_listener->RegisterDependencies(in_expression, nullptr, statement);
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
