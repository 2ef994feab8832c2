// The materializer of the arithmetic expressions.
#include "SQLEngine/Materializer/ETArithmeticExprMaterializer.h"

#include <vector>

#include "SQLEngine/AETree/Value/AEBinaryValueExpr.h"
#include "SQLEngine/AETree/Value/AENegate.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/Value/ETArithmeticExprFactory.h"
#include "SQLEngine/ETree/ETCustomOperatorProvider.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "SQLEngine/ETree/ETNode.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    using Support::AutoPtr;
    using Support::SqlTypeMetadata;

    /// A new description of the SQL type with the given precision, then scale.
    AutoPtr<SqlTypeMetadata> MakeTypeMetadata(quarn_int16 in_sqlType, quarn_int16 in_precision, quarn_int16 in_scale)
    {
        // The two setters that follow overwrite the precision and scale on the new object, so what
        // the caller passed in is what the conversion and the functor later see. The caller owns
        // the result.
        AutoPtr<SqlTypeMetadata> metadata(
            Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                in_sqlType, false));
        metadata->SetPrecision(in_precision);
        metadata->SetScale(in_scale);
        return metadata;
    }

    /// The operator of an arithmetic node, or -1 for any other node.
    int ArithmeticOperatorOf(AEValueExpr* in_node)
    {
        // A result of 0 or more tells MaterializeTree to put the node on its own stack; -1 tells
        // it that the operand is a leaf of the arithmetic tree, to be built by the general
        // materializer.
        switch (in_node->GetNodeType())
        {
            case AE_NT_VX_ADD:
                return QR_ARITH_ADDITION;
            case AE_NT_VX_SUBTRACT:
                return QR_ARITH_SUBTRACTION;
            case AE_NT_VX_MULTIPLY:
                return QR_ARITH_MULTIPLICATION;
            case AE_NT_VX_DIVIDE:
                return QR_ARITH_DIVISION;
            case AE_NT_VX_NEGATE:
                return QR_ARITH_NEGATION;
            default:
                return -1;
        }
    }

    /// One arithmetic node on its way up: its operands as they are built.
    struct Pending
    {
        // Borrowed from the algebra tree; only the built operands below are owned by this entry.
        AEValueExpr* m_node;
        // Has to agree with the class of m_node, because OperandOf picks its static_cast by this
        // value alone.
        QRArithmeticFnId m_exprType;
        // Index of the operand to build next, and so also the slot that a child's result goes
        // into. It is advanced only once that slot is filled; when it reaches the operand count,
        // the node itself can be built.
        quarn_uint32 m_next;
        AutoPtr<ETValueExpr> m_operands[2];
    };

    // For a negation the index is ignored, as there is one operand. For a binary node 0 is the
    // left operand and any other index the right one.
    AEValueExpr* OperandOf(const Pending& in_pending, quarn_uint32 in_index)
    {
        if (QR_ARITH_NEGATION == in_pending.m_exprType)
        {
            return static_cast<AENegate*>(in_pending.m_node)->GetOperand();
        }
        AEBinaryValueExpr* binary = static_cast<AEBinaryValueExpr*>(in_pending.m_node);
        return (0 == in_index) ? binary->GetLeftOperand() : binary->GetRightOperand();
    }
}

    ETArithmeticExprMaterializer::ETArithmeticExprMaterializer(ETMaterializer* in_materializer) :
        m_materializer(in_materializer)
    {
        if (nullptr == m_materializer)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    AutoPtr<ETValueExpr> ETArithmeticExprMaterializer::Materialize(AEBinaryValueExpr* in_node,
                                                                   QRArithmeticFnId in_exprType)
    {
        // The cast to unsigned makes a negative id very large, so the one comparison refuses it
        // together with ids above division.
        if ((nullptr == in_node) || (static_cast<quarn_uint32>(in_exprType) > QR_ARITH_DIVISION))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return MaterializeTree(in_node, in_exprType);
    }

    AutoPtr<ETValueExpr> ETArithmeticExprMaterializer::Materialize(AENegate* in_node)
    {
        if (nullptr == in_node)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return MaterializeTree(in_node, QR_ARITH_NEGATION);
    }

    // Walks the arithmetic tree in post-order with an explicit stack, so a long chain such as a +
    // b + c + ... costs heap rather than one call frame per operator. For (a + b) * -c the stack
    // holds *, then *, +; a and b are built, + is finished into slot 0 of *, then the negation is
    // pushed, finished into slot 1, and * is built last.
    AutoPtr<ETValueExpr> ETArithmeticExprMaterializer::MaterializeTree(AEValueExpr* in_root, QRArithmeticFnId in_exprType)
    {
        Support::IWarningListener* listener = m_materializer->GetExecutorContext()->GetWarningListener();
        DSI::IConnection* connection = m_materializer->GetParentConnection();
        // Asked for the data engine's own operators first (the standard
        // provider has none).
        DSIExtCustomFunctorFactory* functorFactory = m_materializer->GetCustomOperatorProvider();

        // The entries own the operands built so far, so an exception from a deeper node releases
        // them as the vector unwinds.
        std::vector<Pending> pending;
        pending.push_back(Pending{in_root, in_exprType, 0, {}});
        AutoPtr<ETValueExpr> built;
        // Each pass does one thing: builds a leaf operand, pushes an arithmetic operand, or
        // finishes the top node. The way out is the return after the root is popped.
        while (true)
        {
            Pending& top = pending.back();
            const quarn_uint32 count = (QR_ARITH_NEGATION == top.m_exprType) ? 1 : 2;
            // Operands are taken in index order, so the left subtree is complete before the right
            // one is started.
            if (top.m_next < count)
            {
                AEValueExpr* operand = OperandOf(top, top.m_next);
                const int op = ArithmeticOperatorOf(operand);
                if (op < 0)
                {
                    top.m_operands[top.m_next] = m_materializer->MaterializeValueExpr(operand);
                    ++top.m_next;
                }
                else
                {
                    // top is not used after the push, which may move it.
                    pending.push_back(Pending{operand, static_cast<QRArithmeticFnId>(op), 0, {}});
                }
                // After a push m_next still names the slot that is waiting; it moves on when the
                // child is finished, at the bottom of the loop.
                continue;
            }

            // Both operands are built: this node's own conversions and node.
            AEValueExpr* node = top.m_node;
            SqlTypeMetadata* resultType = node->GetMetadata();
            if (QR_ARITH_NEGATION == top.m_exprType)
            {
                AEValueExpr* operandNode = OperandOf(top, 0);
                AutoPtr<ETValueExpr> operand = std::move(top.m_operands[0]);
                // The single operand is brought to the result's full type, precision and scale
                // included, so the negation reads and returns one type.
                ETMaterializerUtils::AddConversionNode(operandNode, resultType, operand, listener, false, connection);
                built = ETArithmeticExprFactory::MakeNewUnaryExpr(
                    resultType, Support::SharedPtr<ETValueExpr>(operand.Detach()), functorFactory);
            }
            else
            {
                AEBinaryValueExpr* binary = static_cast<AEBinaryValueExpr*>(node);
                AEValueExpr* leftNode = binary->GetLeftOperand();
                AEValueExpr* rightNode = binary->GetRightOperand();
                AutoPtr<ETValueExpr> left = std::move(top.m_operands[0]);
                AutoPtr<ETValueExpr> right = std::move(top.m_operands[1]);
                if (!binary->ShouldConvertOperands())
                {
                    // Date-time arithmetic and intervals scaled by numbers:
                    // the operands keep their own types.
                    built = ETArithmeticExprFactory::MakeNewBinaryExpr(
                        top.m_exprType, resultType, leftNode->GetMetadata(),
                        Support::SharedPtr<ETValueExpr>(left.Detach()), rightNode->GetMetadata(),
                        Support::SharedPtr<ETValueExpr>(right.Detach()), functorFactory);
                }
                else
                {
                    // Each target is used twice: as the type the operand is converted to, and as
                    // the operand type the factory is told. The two uses must agree, or the
                    // functor would read the operand's data as another type.
                    AutoPtr<SqlTypeMetadata> leftTarget;
                    AutoPtr<SqlTypeMetadata> rightTarget;
                    // For exact numbers just the SQL type is taken from the result. With an
                    // integer of precision 10 and scale 0 plus a DECIMAL(5,2), and a DECIMAL
                    // result, the targets are DECIMAL(10,0) and DECIMAL(5,2), so neither operand
                    // is squeezed into the result's scale before the operator runs.
                    if ((0 == resultType->GetCustomTypeSubcode()) && resultType->IsExactNumericType())
                    {
                        // To the result's type with each operand's own precision and scale.
                        const SqlTypeMetadata* leftType = leftNode->GetMetadata();
                        const SqlTypeMetadata* rightType = rightNode->GetMetadata();
                        leftTarget = MakeTypeMetadata(resultType->GetSqlType(), leftType->GetPrecision(),
                                                      leftType->GetScale());
                        rightTarget = MakeTypeMetadata(resultType->GetSqlType(), rightType->GetPrecision(),
                                                       rightType->GetScale());
                    }
                    else
                    {
                        // Approximate, custom and other types take the result's type whole. Each
                        // operand gets a clone of its own, and the node's metadata is left as it
                        // was.
                        leftTarget.Reset(resultType->Clone());
                        rightTarget.Reset(resultType->Clone());
                    }
                    ETMaterializerUtils::AddConversionNode(leftNode, leftTarget.Get(), left, listener, false,
                                                           connection);
                    ETMaterializerUtils::AddConversionNode(rightNode, rightTarget.Get(), right, listener, false,
                                                           connection);
                    built = ETArithmeticExprFactory::MakeNewBinaryExpr(
                        top.m_exprType, resultType, leftTarget.Get(), Support::SharedPtr<ETValueExpr>(left.Detach()),
                        rightTarget.Get(), Support::SharedPtr<ETValueExpr>(right.Detach()), functorFactory);
                }
            }
            // This ends the life of top, which is why the node was built from it first; the result
            // now lives in built alone.
            pending.pop_back();
            if (pending.empty())
            {
                return built;
            }
            Pending& parent = pending.back();
            // The parent's m_next was left unchanged when this child was pushed, so it still
            // selects the slot the child belongs in.
            parent.m_operands[parent.m_next] = std::move(built);
            ++parent.m_next;
        }
    }
}
}
