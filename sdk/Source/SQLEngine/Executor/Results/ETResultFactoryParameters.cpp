// The binding of one parameter set's values into the statement's dynamic
// parameters: numbers and directions checked, default marks taken from this
// set's sources, the values copied into values of the sources' types.
#include "SQLEngine/Results/ETResultFactory.h"
#include "DSI/Core/IColumns.h"

#include <algorithm>
#include <cstring>

#include "DSI/Core/DSIException.h"
#include "DSI/Core/IConnection.h"
#include "DSI/Core/IParameterSource.h"
#include "DSI/Core/IStatement.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/Core/ETParameterData.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/Value/ETConvert.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"
#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/CToSqlTable.h"
#include "Support/TypedDataWrapper/ISqlConverters.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// The return value is validated as an output.
    quarn_int32 Direction(quarn_int32 in_type)
    {
        return (DSI::DSI_PARAM_RETURN_VALUE == in_type) ? DSI::DSI_PARAM_OUTPUT : in_type;
    }

    [[noreturn]] void ThrowWithNumber(QRSqlErrorType in_type, quarn_uint64 in_number)
    {
        QR_THROW(QRSqlErrorException(in_type, Support::LocalizableStringVecBuilder().AddParameter(in_number).GetParameters()));
    }

    /// The source's own description, or one made for its type.
    Support::AutoPtr<Support::SqlTypeMetadata> SourceType(DSI::IParameterSource* in_source)
    {
        if (Support::SqlTypeMetadata* described = in_source->GetMetadata())
        {
            Support::AutoPtr<Support::SqlTypeMetadata> type(described->Clone());
            // A date-time's fraction digits are its precision; the decimal
            // digits an application gives may stand in the scale too, which
            // a date-time of the engine never has (a comparison with a column
            // would otherwise convert every value of the column).
            if (type->IsDatetimeType())
            {
                type->SetScale(0);
            }
            return type;
        }
        return Support::AutoPtr<Support::SqlTypeMetadata>(
            Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                in_source->GetSQLType(), in_source->IsUnsigned()));
    }

    /// Whether the source's value is text; a source that describes itself
    /// (as the application's parameters do) is asked without a copy.
    bool IsTextSource(DSI::IParameterSource* in_source)
    {
        const Support::SqlTypeMetadata* described = in_source->GetMetadata();
        return (nullptr != described) ? described->IsAnyCharacterType() : SourceType(in_source)->IsAnyCharacterType();
    }

    /// A variable-length value longer than the column size it was bound
    /// with is taken whole (the data source's text has no bound); the
    /// marker's type then says that length, so that a result column the
    /// marker feeds is described at least as long as the value it returns.
    void WidenToValue(AEParameter* io_parameter, quarn_uint32 in_bytes)
    {
        const Support::SqlTypeMetadata* type = io_parameter->GetMetadata();
        const quarn_int16 sqlType = type->GetSqlType();
        const bool wide = (SQL_WVARCHAR == sqlType) || (SQL_WLONGVARCHAR == sqlType);
        const bool variable = wide || (SQL_VARCHAR == sqlType) || (SQL_LONGVARCHAR == sqlType) ||
                              (SQL_VARBINARY == sqlType) || (SQL_LONGVARBINARY == sqlType);
        // The value's code units: a character takes one at the least, so
        // they bound the characters from above, which the description needs.
        const quarn_uint32 unitBytes =
            wide ? std::max<quarn_uint32>(1, Support::EncodingInfo::GetNumBytesInCodeUnit(type->GetEncoding())) : 1;
        const quarn_uint32 units = in_bytes / unitBytes;
        if (!variable || (units <= type->GetLengthOrIntervalPrecision()))
        {
            return;
        }
        Support::AutoPtr<Support::SqlTypeMetadata> widened(type->Clone());
        widened->SetLengthOrIntervalPrecision(units);
        widened->SetOctetLength(std::max(widened->GetOctetLength(), in_bytes));
        io_parameter->SetMetadata(std::move(widened));
    }

    /// An exact value whose digits its bound precision and scale do not hold
    /// is taken whole, as the application wrote it; the marker's type then
    /// holds it, so that the statement works with every digit and a result
    /// the marker feeds is described as holding what it returns. True when
    /// the type changed.
    bool WidenToNumber(AEParameter* io_parameter, const Support::TDWExactNumericType& in_number)
    {
        const Support::SqlTypeMetadata* type = io_parameter->GetMetadata();
        const quarn_int32 valueScale = std::max(0, in_number.GetScale());
        const quarn_int32 integerDigits = std::max(0, in_number.GetPrecision() - valueScale);
        const quarn_int32 scale = std::max<quarn_int32>(type->GetScale(), valueScale);
        const quarn_int32 precision =
            std::max<quarn_int32>({static_cast<quarn_int32>(type->GetPrecision()), integerDigits + scale, 1});
        if ((scale == type->GetScale()) && (precision == type->GetPrecision()))
        {
            return false;
        }
        Support::AutoPtr<Support::SqlTypeMetadata> widened(type->Clone());
        widened->SetPrecision(static_cast<quarn_int16>(precision));
        widened->SetScale(static_cast<quarn_int16>(scale));
        widened->SetLengthOrIntervalPrecision(static_cast<quarn_uint32>(precision));
        io_parameter->SetMetadata(std::move(widened));
        return true;
    }

    /// The bytes as a value of in_type; a fixed-length value whose bytes do
    /// not fit that type is refused rather than cut or overrun.
    Support::AutoPtr<Support::SqlData> ValueOfType(Support::SqlDataFactory& io_factory, Support::SqlTypeMetadata* in_type,
                                                   const void* in_bytes, quarn_uint32 in_length)
    {
        Support::AutoPtr<Support::SqlData> value = io_factory.CreateNewSqlData(in_type);
        value->SetLength(in_length);
        if (value->GetLength() < in_length)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if (0 != in_length)
        {
            std::memcpy(value->GetBuffer(), in_bytes, in_length);
        }
        value->SetNull(false);
        return value;
    }

    /// The bytes of a value of the source's type converted into in_type
    /// (that of marker in_number) by the SQL conversions: a warning goes to
    /// the statement's listener, an error is thrown.
    void ConvertIntoType(const Support::SqlTypeMetadata& in_type, DSI::IParameterSource* in_source,
                         const void* in_bytes, quarn_uint32 in_length, quarn_uint16 in_number,
                         DSIExtExecutorContext* in_context, ETParameterData& io_data)
    {
        Support::SqlDataFactory factory;
        Support::AutoPtr<Support::SqlTypeMetadata> sourceType = SourceType(in_source);
        Support::AutoPtr<Support::SqlTypeMetadata> targetType(in_type.Clone());
        Support::AutoPtr<Support::SqlData> value = ValueOfType(factory, sourceType.Get(), in_bytes, in_length);
        Support::AutoPtr<Support::SqlData> converted = factory.CreateNewSqlData(targetType.Get());
        DSI::IStatement* statement = in_context->GetDataEngineContext()->GetStatement();
        Support::IWarningListener* listener = in_context->GetWarningListener();
        Support::AutoPtr<Support::ISqlToSqlConverter> converter =
            ETConvert::GetConverterFactory((nullptr == statement) ? nullptr : statement->GetParentConnection())
                ->CreateNewSqlToSqlConverter(value.Get(), converted.Get(), listener);
        if (Support::AutoPtr<Support::ConversionResult> result = converter->Convert(*value, *converted))
        {
            Support::ConversionUtilities::CheckConversionResultUnsafe(listener, result.Get(), in_number, -1);
        }
        io_data.SetData(converted->GetBuffer(), converted->GetLength());
    }

    /// A number read from text, in the representation of its type.
    union NumberBytes
    {
        NumberBytes() : m_exact() {}
        Support::TDWExactNumericType m_exact;
        quarn_double64 m_double;
        quarn_double32 m_float;
        quarn_uint8 m_bytes[sizeof(Support::TDWExactNumericType)];
    };

    /// Where the statement works in a number (the marker meets one: the
    /// other operand, the other side, another arm) and the application
    /// bound the marker as text, the text is read as the number it writes,
    /// in the type the place gave the marker, by the rules that convert an
    /// application's text into that type when it binds it so: text that is
    /// no number is 22018, a fraction an integer cannot hold 22001, a value
    /// past the type 22003; a decimal marker keeps every digit of the text
    /// (WidenToNumber), and the arithmetic over it rounds to its own result
    /// type as over a literal of those digits (d + ? over a decimal column
    /// keeps the scale of the column's type).
    /// False when the marker keeps its bound text.
    bool ReadTextAsNumber(AEParameter* io_parameter, DSI::IParameterSource* in_source, const void* in_bytes,
                          quarn_uint32 in_length, NumberBytes& out_number, quarn_uint32& out_length,
                          DSIExtExecutorContext* in_context)
    {
        // The source's type, not the marker's: an execution before may have
        // left the marker the number its text was read as.
        const Support::AutoPtr<Support::SqlTypeMetadata> bound = SourceType(in_source);
        if (!bound->IsAnyCharacterType())
        {
            return false;
        }
        // The nodes of one number (a marker that a rewrite built twice, as
        // COALESCE's test and result) hold one value, in one type: that of
        // the node that is computed with.
        const Support::SqlTypeMetadata* place = nullptr;
        for (AEParameter* node : in_context->GetDataEngineContext()->GetAllParameters())
        {
            const Support::SqlTypeMetadata* type = node->GetPlaceType();
            if ((node->GetIndex() == io_parameter->GetIndex()) && node->IsTypedByNeighbour() && (nullptr != type) &&
                Support::IsTextNumberId(type->GetTDWType()))
            {
                place = type;
                break;
            }
        }
        if (nullptr == place)
        {
            return false;
        }
        Support::ConversionResultHolder holder;
        auto parse = [&](const char* in_text, quarn_int32 in_textLength) {
            out_length = Support::ConvertTextToNumber(*place, in_text, in_textLength, out_number.m_bytes, &holder);
        };
        const quarn_int32 length = static_cast<quarn_int32>(in_length);
        out_length = 0;
        if (bound->IsWideCharacterType())
        {
            Support::SqlToCDetail::TextOfSource<true>(*bound).Parse(in_bytes, length, &holder, parse);
        }
        else
        {
            Support::SqlToCDetail::TextOfSource<false>(*bound).Parse(in_bytes, length, &holder, parse);
        }
        if (const Support::ConversionResult* result = holder.GetResult())
        {
            result->Check(in_context->GetWarningListener(), io_parameter->GetIndex(), -1, true);
        }
        io_parameter->SetMetadata(Support::AutoPtr<Support::SqlTypeMetadata>(place->Clone()));
        return true;
    }
}

    AEParameter* ETResultFactory::StatementParameter(DSI::IParameterSource* in_source) const
    {
        // A marker built twice (the tested value of BETWEEN) is listed once
        // per node: the parameters are found by number, never by position.
        const std::vector<AEParameter*>& parameters = m_executorContext->GetDataEngineContext()->GetParameters();
        const quarn_uint16 number = in_source->GetParameterNumber();
        AEParameter* found = nullptr;
        std::vector<quarn_uint16> numbers;
        for (AEParameter* parameter : parameters)
        {
            QUARN_ASSERT(parameter);
            if ((nullptr == found) && (number == parameter->GetIndex()))
            {
                found = parameter;
            }
            if (numbers.end() == std::find(numbers.begin(), numbers.end(), parameter->GetIndex()))
            {
                numbers.push_back(parameter->GetIndex());
            }
        }
        if (nullptr == found)
        {
            ThrowWithNumber(QR_ERR_INVALID_NUM_PARAMS, numbers.size());
        }
        return found;
    }

    void ETResultFactory::SetKeptParameterData(ETParameterData& io_data, DSI::IParameterSource* in_source,
                                               const void* in_bytes, quarn_uint32 in_length)
    {
        AEParameter* parameter = StatementParameter(in_source);
        Support::SqlTypeMetadata* type = parameter->GetMetadata();
        // Only text, and only where the tree was built for the marker as
        // something else (the first set's text was read as the type of its
        // place, or its NULL took that type): the common value costs nothing
        // more. Whether the text is read, and as what, the reading's own rule
        // decides, as it did for the first set.
        if (IsTextSource(in_source) && Support::IsTextNumberId(type->GetTDWType()))
        {
            // The reading does not change the type the tree was built for.
            Support::AutoPtr<Support::SqlTypeMetadata> built(type->Clone());
            NumberBytes number;
            quarn_uint32 numberLength = 0;
            if (ReadTextAsNumber(parameter, in_source, in_bytes, in_length, number, numberLength, m_executorContext))
            {
                parameter->SetMetadata(std::move(built));
                io_data.SetData(number.m_bytes, numberLength);
                return;
            }
        }
        // A tree built for a first set's NULL has the marker in the type of
        // its place; a value bound as another type goes in converted, as the
        // place converts it when the first set holds a value.
        if (parameter->IsTypedForNull() &&
            ((type->GetSqlType() != in_source->GetSQLType()) || (type->IsUnsigned() != in_source->IsUnsigned())))
        {
            ConvertIntoType(*type, in_source, in_bytes, in_length, parameter->GetIndex(), m_executorContext, io_data);
            return;
        }
        io_data.SetData(in_bytes, in_length);
    }

    void ETResultFactory::ValidateParameterTypes(const std::vector<DSI::IParameterSource*>& in_inputs,
                                                 const std::vector<DSI::IParameterSource*>& in_outputs)
    {
        for (const std::vector<DSI::IParameterSource*>* sources : {&in_inputs, &in_outputs})
        {
            for (DSI::IParameterSource* source : *sources)
            {
                QUARN_ASSERT(source);
                AEParameter* parameter = StatementParameter(source);
                QUARN_ASSERT(parameter);
                const quarn_int32 given = Direction(source->GetParameterType());
                const quarn_int32 declared = Direction(parameter->GetParamType());
                CheckAndResetDefaultParameter(source, parameter);
                if ((given != declared) && (DSI::DSI_PARAM_INPUT_OUTPUT != given))
                {
                    QUARN_THROW(DSI::DSIException(
                        Support::DIAG_INVALID_PARAM_TYPE, quarn_wstring(u"IncompatibleParameterTypes"),
                        {Support::NumberConverter::ConvertUInt16ToWString(source->GetParameterNumber())}));
                }
            }
        }
    }

    void ETResultFactory::CheckAndResetDefaultParameter(DSI::IParameterSource* in_source, AEParameter* in_parameter)
    {
        QUARN_ASSERT(in_source);
        QUARN_ASSERT(in_parameter);
        // Only this set's source decides: a mark of an earlier set does not stay.
        const bool useDefault = in_source->IsInputDefaultValue();
        if (useDefault)
        {
            if (DSI::DSI_PARAM_OUTPUT == in_parameter->GetParamType())
            {
                ThrowWithNumber(QR_ERR_INVALID_DEFAULT_PARAM, in_parameter->GetIndex() - 1u);
            }
            if (!in_parameter->HasDefault())
            {
                // 07S01, naming the parameter by its number as the
                // application bound it.
                ThrowWithNumber(QR_ERR_DEFAULT_FOR_PARAM_WITHOUT_DEFAULT, in_source->GetParameterNumber());
            }
        }
        in_parameter->SetUseDefaultValue(useDefault);
    }

    DSI::IParameterSource* ETResultFactory::GetParameterSource(const std::vector<DSI::IParameterSource*>& in_sources,
                                                               quarn_uint16 in_number)
    {
        for (DSI::IParameterSource* source : in_sources)
        {
            if (in_number == source->GetParameterNumber())
            {
                return source;
            }
        }
        QR_THROW_INVALID_ARGUMENT();
    }

    void ETResultFactory::SetParameterVariability(const std::vector<AEParameter*>& in_parameters, bool in_isVariable)
    {
        for (AEParameter* parameter : in_parameters)
        {
            QUARN_ASSERT(parameter);
            parameter->SetIsVariable(in_isVariable);
        }
    }

    void ETResultFactory::UpdateParameters(const std::vector<DSI::IParameterSource*>& in_inputs,
                                           const std::vector<DSI::IParameterSource*>& in_outputs,
                                           const DSIExtPushedParamMap* in_pushedData, bool in_isMaterializing,
                                           bool in_isExecutedBefore, AEStatement* in_statement)
    {
        QUARN_ASSERT(m_executorContext);
        QUARN_ASSERT(in_statement);
        // A marker node the optimizer took out of the tree is not bound.
        m_executorContext->GetDataEngineContext()->ForgetDroppedParameters();
        if (in_isMaterializing)
        {
            ValidateParameterTypes(in_inputs, in_outputs);
        }
        else
        {
            // The numbers are checked on every binding, never used unchecked.
            for (const std::vector<DSI::IParameterSource*>* sources : {&in_inputs, &in_outputs})
            {
                for (DSI::IParameterSource* source : *sources)
                {
                    QUARN_ASSERT(source);
                    CheckAndResetDefaultParameter(source, StatementParameter(source));
                }
            }
        }
        const bool typesMoved =
            UpdateAEParameters(in_inputs, in_outputs, in_pushedData, in_isMaterializing, in_isExecutedBefore);
        if ((!in_isMaterializing && !typesMoved) || m_executorContext->GetDataEngineContext()->GetParameters().empty())
        {
            return;
        }
        // Children before parents: from the first parameter on, every node
        // works out its type again over its refreshed operands.
        std::vector<AENode*> order;
        std::vector<std::pair<AENode*, quarn_uint32>> pending{{in_statement, 0}};
        while (!pending.empty())
        {
            auto& [node, next] = pending.back();
            if (next < node->GetChildCount())
            {
                AENode* child = node->GetChild(next++);
                if (nullptr != child)
                {
                    pending.emplace_back(child, 0);
                }
                continue;
            }
            order.push_back(node);
            pending.pop_back();
        }
        auto first = std::find_if(order.begin(), order.end(),
                                  [](AENode* in_node) { return AE_NT_VX_PARAMETER == in_node->GetNodeType(); });
        for (auto node = first; node != order.end(); ++node)
        {
            (*node)->UpdateMetadata(m_executorContext->GetDataEngineContext());
        }
    }

    bool ETResultFactory::UpdateAEParameters(const std::vector<DSI::IParameterSource*>& in_inputs,
                                             const std::vector<DSI::IParameterSource*>& in_outputs,
                                             const DSIExtPushedParamMap* in_pushedData, bool in_isMaterializing,
                                             bool in_isExecutedBefore)
    {
        std::vector<Support::AutoPtr<Support::SqlData>> bound;
        Support::SqlDataFactory factory;
        bool typesMoved = false;
        bool retype = false;
        const std::vector<AEParameter*>& implicitDefaults =
            m_executorContext->GetDataEngineContext()->GetDefaultParameters();
        for (AEParameter* parameter : m_executorContext->GetDataEngineContext()->GetAllParameters())
        {
            QUARN_ASSERT(parameter);
            const quarn_int32 type = parameter->GetParamType();
            // A parameter the engine added for an argument the call left out
            // (empty parentheses) has no marker, so no source: it keeps its default.
            if (implicitDefaults.end() != std::find(implicitDefaults.begin(), implicitDefaults.end(), parameter))
            {
                continue;
            }
            if (DSI::DSI_PARAM_INPUT != type)
            {
                // The output part: the buffer this set's value is written to,
                // and for an output or a return value the type its source
                // describes now. An input/output parameter's type is its
                // input's.
                DSI::IParameterSource* output = GetParameterSource(in_outputs, parameter->GetIndex());
                if ((DSI::DSI_PARAM_INPUT_OUTPUT != type) && in_isMaterializing && output->IsMetadataChanged())
                {
                    parameter->SetMetadata(SourceType(output));
                }
                parameter->SetOutputData(output->GetSqlDataForOutput());
            }
            if ((DSI::DSI_PARAM_INPUT != type) && (DSI::DSI_PARAM_INPUT_OUTPUT != type))
            {
                continue;
            }
            DSI::IParameterSource* source = GetParameterSource(in_inputs, parameter->GetIndex());
            // Every node of the number, the second of a marker built twice too.
            parameter->SetUseDefaultValue(source->IsInputDefaultValue());
            const bool wasTypedForNull = parameter->IsTypedForNull();
            if (!in_isExecutedBefore || wasTypedForNull || (in_isMaterializing && source->IsMetadataChanged()))
            {
                parameter->SetMetadata(SourceType(source));
            }
            parameter->SetBoundToNull(false);
            if (source->IsInputDefaultValue())
            {
                continue;
            }
            const void* bytes = nullptr;
            quarn_uint32 length = 0;
            auto pushed = (nullptr == in_pushedData) ? DSIExtPushedParamMap::const_iterator()
                                                     : in_pushedData->find(parameter->GetIndex());
            if ((nullptr != in_pushedData) && (in_pushedData->end() != pushed))
            {
                QUARN_ASSERT(source->IsPushedValue());
                QUARN_ASSERT(1 == pushed->second.size());
                bytes = pushed->second.front().m_data.Get();
                length = pushed->second.front().m_length;
            }
            else
            {
                QUARN_ASSERT(!source->IsPushedValue());
                if (!source->IsNull())
                {
                    bytes = source->GetInputData(length);
                }
            }
            if (nullptr == bytes)
            {
                // A NULL takes the type of its place, as the NULL keyword
                // does, whatever type it was bound with.
                parameter->TakePlaceTypeForNull();
                parameter->SetInputData(nullptr, 0);
                parameter->SetBoundToNull(true);
                typesMoved = typesMoved || !wasTypedForNull;
                continue;
            }
            // A type worked out from the last value is worked out again
            // from this one, as from a NULL's place.
            typesMoved = typesMoved || wasTypedForNull || (in_isExecutedBefore && parameter->IsTypedByValue());
            NumberBytes number;
            quarn_uint32 numberLength = 0;
            if (ReadTextAsNumber(parameter, source, bytes, length, number, numberLength, m_executorContext))
            {
                bytes = number.m_bytes;
                length = numberLength;
            }
            WidenToValue(parameter, length);
            if (parameter->GetMetadata()->IsExactNumericType() && (sizeof(Support::TDWExactNumericType) == length))
            {
                Support::TDWExactNumericType exact;
                std::memcpy(static_cast<void*>(&exact), bytes, sizeof(exact));
                // The nodes above work their types out again, on a later
                // execution too: they would round the value to the type
                // an execution before gave them.
                retype = WidenToNumber(parameter, exact) || retype;
            }
            Support::AutoPtr<Support::SqlData> value = ValueOfType(factory, parameter->GetMetadata(), bytes, length);
            parameter->SetInputData(value.Get(), static_cast<quarn_int32>(length));
            bound.push_back(std::move(value));
        }
        // The values of the set before stay until this set's are in place.
        m_boundValues.swap(bound);
        return typesMoved || retype;
    }
}
}
