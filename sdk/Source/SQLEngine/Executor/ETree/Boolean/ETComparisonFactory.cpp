// ETComparisonFactory::MakeNewComparison: the custom functor of the data
// engine first, then the byte comparison of binary values, then one typed
// node per value type and operator.
#include "SQLEngine/ETree/Boolean/ETComparisonFactory.h"

#include "DSI/Client/DSIColumnMetadata.h"
#include "SQLEngine/Core/DSIExtCustomFunctorFactory.h"
#include "SQLEngine/ETree/ComparisonAlgorithms/ETEQFunctorT.h"
#include "SQLEngine/ETree/ComparisonAlgorithms/ETGEFunctorT.h"
#include "SQLEngine/ETree/ComparisonAlgorithms/ETGTFunctorT.h"
#include "SQLEngine/ETree/ComparisonAlgorithms/ETLEFunctorT.h"
#include "SQLEngine/ETree/ComparisonAlgorithms/ETLTFunctorT.h"
#include "SQLEngine/ETree/ComparisonAlgorithms/ETNEFunctorT.h"
#include "SQLEngine/ETree/Boolean/ETCharComparison.h"
#include "SQLEngine/ETree/Boolean/ETComparison.h"
#include "SQLEngine/ETree/ETComparisonTypeDispatch.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <algorithm>
#include <cstring>

namespace Quarn
{
namespace SQLEngine
{
    void ETThrowInvalidComparisonType(quarn_int16 in_sqlType, const char* in_file, int in_line)
    {
        LocalizableStringVec parameters;
        parameters.emplace_back(quarn_wstring(Support::SqlDataTypeUtilities::GetSqlTypeName(in_sqlType)));
        parameters.emplace_back(quarn_wstring(in_file));
        parameters.emplace_back(Support::NumberConverter::ConvertIntNativeToWString(in_line));
        QR_THROW(QRSqlErrorException(QR_ERR_INVALID_SQL_TYPE, parameters));
    }

    namespace
    {
        using Support::AutoPtr;
        using Support::SharedPtr;

        /// The typed comparison of value type T for the operator.
        template <typename T>
        AutoPtr<ETBooleanExpr> CreateComparison(QRComparisonType in_compType, const Support::SqlTypeMetadata* in_metadata,
                                                SharedPtr<ETValueExpr> in_left, SharedPtr<ETValueExpr> in_right)
        {
            switch (in_compType)
            {
                case QR_COMP_EQ:
                    return AutoPtr<ETBooleanExpr>(new ETComparisonT<ETEQFunctorT<T>>(
                        in_compType, in_metadata, std::move(in_left), std::move(in_right)));
                case QR_COMP_NE:
                    return AutoPtr<ETBooleanExpr>(new ETComparisonT<ETNEFunctorT<T>>(
                        in_compType, in_metadata, std::move(in_left), std::move(in_right)));
                case QR_COMP_GT:
                    return AutoPtr<ETBooleanExpr>(new ETComparisonT<ETGTFunctorT<T>>(
                        in_compType, in_metadata, std::move(in_left), std::move(in_right)));
                case QR_COMP_GE:
                    return AutoPtr<ETBooleanExpr>(new ETComparisonT<ETGEFunctorT<T>>(
                        in_compType, in_metadata, std::move(in_left), std::move(in_right)));
                case QR_COMP_LT:
                    return AutoPtr<ETBooleanExpr>(new ETComparisonT<ETLTFunctorT<T>>(
                        in_compType, in_metadata, std::move(in_left), std::move(in_right)));
                case QR_COMP_LE:
                    return AutoPtr<ETBooleanExpr>(new ETComparisonT<ETLEFunctorT<T>>(
                        in_compType, in_metadata, std::move(in_left), std::move(in_right)));
            }
            QR_THROW_INVALID_ARGUMENT();
        }

        /// The character comparison, with a collator of the comparison's
        /// collation for the coerced type's encoding.
        AutoPtr<ETBooleanExpr> MakeCharComparison(QRComparisonType in_compType, const Support::SqlTypeMetadata* in_metadata,
                                                  SharedPtr<ETValueExpr> in_left, SharedPtr<ETValueExpr> in_right,
                                                  const SharedPtr<DSI::ICollation>& in_collation, bool in_isEmptyStringNull)
        {
            return AutoPtr<ETBooleanExpr>(CreateCharComparison(in_compType, in_metadata, std::move(in_left),
                                                               std::move(in_right),
                                                               in_collation->CreateCollator(in_metadata->GetEncoding()),
                                                               in_isEmptyStringNull));
        }

        /// Binary values compared byte by byte as unsigned bytes; a value that
        /// is the start of a longer one orders before it.
        class ETBinaryComparisonFunctor final : public ETComparisonFunctor
        {
        public:
            explicit ETBinaryComparisonFunctor(QRComparisonType in_compType) : m_compType(in_compType) {}

            ETBoolean operator()() override
            {
                const Support::SqlData* left = m_leftRequest->GetSqlData();
                const Support::SqlData* right = m_rightRequest->GetSqlData();
                if (left->IsNull() || right->IsNull())
                {
                    return ET_UNKNOWN;
                }
                const quarn_uint32 leftLength = left->GetLength();
                const quarn_uint32 rightLength = right->GetLength();
                const quarn_uint32 common = std::min(leftLength, rightLength);
                int order = (0 == common) ? 0 : std::memcmp(left->GetBuffer(), right->GetBuffer(), common);
                if (0 == order)
                {
                    order = (leftLength < rightLength) ? -1 : ((leftLength > rightLength) ? 1 : 0);
                }
                bool holds = false;
                switch (m_compType)
                {
                    case QR_COMP_EQ: holds = (0 == order); break;
                    case QR_COMP_NE: holds = (0 != order); break;
                    case QR_COMP_GT: holds = (order > 0); break;
                    case QR_COMP_GE: holds = (order >= 0); break;
                    case QR_COMP_LT: holds = (order < 0); break;
                    case QR_COMP_LE: holds = (order <= 0); break;
                }
                return holds ? ET_TRUE : ET_FALSE;
            }

        private:
            QRComparisonType m_compType;
        };

        struct ComparisonMaker
        {
            QRComparisonType m_compType;
            const Support::SqlTypeMetadata* m_metadata;
            SharedPtr<ETValueExpr>& m_left;
            SharedPtr<ETValueExpr>& m_right;
            const SharedPtr<DSI::ICollation>& m_collation;
            bool m_isEmptyStringNull;

            template <typename T>
            AutoPtr<ETBooleanExpr> operator()()
            {
                return CreateComparison<T>(m_compType, m_metadata, std::move(m_left), std::move(m_right));
            }

            AutoPtr<ETBooleanExpr> Char()
            {
                return MakeCharComparison(m_compType, m_metadata, std::move(m_left), std::move(m_right),
                                          m_collation, m_isEmptyStringNull);
            }
        };
    }

    AutoPtr<ETBooleanExpr> ETComparisonFactory::MakeNewComparison(
        QRComparisonType in_compType, const Support::SqlTypeMetadata* in_metadata,
        const DSI::DSIColumnMetadata* in_collationMetadata, SharedPtr<ETValueExpr> in_leftOperand,
        SharedPtr<ETValueExpr> in_rightOperand, DSIExtCustomFunctorFactory* in_functorFactory,
        bool in_isEmptyStringNull)
    {
        if (in_leftOperand.IsNull() || in_rightOperand.IsNull() || (nullptr == in_metadata))
        {
            QR_THROW_INVALID_ARGUMENT();
        }

        QUARN_ASSERT(in_functorFactory);
        QUARN_ASSERT(in_collationMetadata);
        AutoPtr<ETComparisonFunctor> functor;
        in_functorFactory->CreateComparisonFunctor(functor, in_compType, in_metadata, in_collationMetadata);
        if (!functor.IsNull())
        {
            return AutoPtr<ETBooleanExpr>(new ETComparison(in_compType, in_metadata, std::move(in_leftOperand),
                                                           std::move(in_rightOperand), std::move(functor)));
        }

        if (Support::GetProcessSqlDataTypeUtilities()->IsBinaryType(in_metadata->GetSqlType()))
        {
            return AutoPtr<ETBooleanExpr>(
                new ETComparison(in_compType, in_metadata, std::move(in_leftOperand), std::move(in_rightOperand),
                                 AutoPtr<ETComparisonFunctor>(new ETBinaryComparisonFunctor(in_compType))));
        }

        // Held for the call; given up on the way out, also when a step throws.
        const SharedPtr<DSI::ICollation> dsiCollation = in_collationMetadata->m_collation;
        QUARN_ASSERT(!dsiCollation.IsNull());

        return ETDispatchComparisonType(in_metadata, "MakeNewComparison",
                                        ComparisonMaker{in_compType, in_metadata, in_leftOperand, in_rightOperand,
                                                        dsiCollation, in_isEmptyStringNull});
    }
}
}
