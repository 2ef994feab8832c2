// The twelve character comparison classes and the one creator of them.
#include "SQLEngine/ETree/Boolean/ETCharComparison.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        template <int IsEmptyStringNull>
        Support::AutoPtr<ETComparison> MakeCharComparison(QRComparisonType in_compOp,
                                                          const Support::SqlTypeMetadata* in_metadata,
                                                          Support::SharedPtr<ETValueExpr>& io_leftOperand,
                                                          Support::SharedPtr<ETValueExpr>& io_rightOperand,
                                                          Support::AutoPtr<DSI::ICollator>& io_collator)
        {
            return ETDispatchCharOperator(in_compOp, [&]<typename Op>() {
                return Support::AutoPtr<ETComparison>(new ETCharComparisonT<IsEmptyStringNull, Op>(
                    in_compOp, in_metadata, std::move(io_leftOperand), std::move(io_rightOperand),
                    std::move(io_collator)));
            });
        }
    }

    Support::AutoPtr<ETComparison> CreateCharComparison(QRComparisonType in_compOp,
                                                        const Support::SqlTypeMetadata* in_metadata,
                                                        Support::SharedPtr<ETValueExpr> in_leftOperand,
                                                        Support::SharedPtr<ETValueExpr> in_rightOperand,
                                                        Support::AutoPtr<DSI::ICollator> in_collator,
                                                        bool in_isEmptyStringNull)
    {
        if (in_collator.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return in_isEmptyStringNull
                   ? MakeCharComparison<1>(in_compOp, in_metadata, in_leftOperand, in_rightOperand, in_collator)
                   : MakeCharComparison<0>(in_compOp, in_metadata, in_leftOperand, in_rightOperand, in_collator);
    }
}
}
