// ETConvert: conversion through the SQL-to-SQL converters, the kept value of
// literal operands, and delivery in pieces.
#include "SQLEngine/ETree/Value/ETConvert.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

#include <sql.h>
#include <sqlucode.h>

#include "ArithmeticAlgorithms/ETOperatorUtils.h"
#include "DSI/Core/IConnection.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/ETParameterData.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/Value/ETParameter.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/ICU/IWideStreamConverter.h"
#include "Support/PlatformAbstraction/ICU/StreamConverterFactory.h"
#include "Support/PlatformAbstraction/ICU/TextBoundary.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/PlatformHelpers.h"
#include "Support/QuarnAssert.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/ExactNumCvt.h"
#include "Support/TypedDataWrapper/ISqlConverters.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"

namespace Quarn
{
namespace SQLEngine
{
    using namespace Support;

    namespace
    {
        /// A type of whole numbers only: the integers, and NUMERIC of scale 0.
        bool IsWholeNumberType(const SqlTypeMetadata& in_type)
        {
            return in_type.IsIntegerType() || ((SQL_NUMERIC == in_type.GetSqlType()) && (0 == in_type.GetScale()));
        }

        /// A floating-point zero made negative; any other value unchanged.
        void KeepSignOfNegatedZero(SqlData& io_value)
        {
            if (TDW_SQL_REAL == io_value.GetMetadata()->GetTDWType())
            {
                quarn_double32& value = *static_cast<quarn_double32*>(io_value.GetBuffer());
                value = (0.0f == value) ? -0.0f : value;
            }
            else if (io_value.GetMetadata()->IsApproximateNumericType())
            {
                quarn_double64& value = *static_cast<quarn_double64*>(io_value.GetBuffer());
                value = (0.0 == value) ? -0.0 : value;
            }
        }

        /// A literal, or the negation of one: its value never changes.
        bool HasDirectLiteralChild(const ETValueExpr* in_operand)
        {
            QUARN_ASSERT(in_operand);
            if (ET_NT_LITERAL == in_operand->GetNodeType())
            {
                return true;
            }
            return (ET_NT_UNARY_ARITHMETIC == in_operand->GetNodeType()) && (1 == in_operand->GetChildCount()) &&
                   (ET_NT_LITERAL == in_operand->GetChild(0)->GetNodeType());
        }

        /// A parameter's value of more digits than the exact type it is
        /// converted into holds is refused naming the parameter and the limit
        /// it meets; any other operand or target leaves the result as it is.
        void RefuseParameterNotHeld(const ETValueExpr& in_operand, const SqlTypeMetadata& in_source,
                                    const SqlTypeMetadata& in_target)
        {
            // Only a marker's node answers GetAsParameter: any other operand
            // (a literal of more digits than a REAL holds, say) keeps the
            // conversion's own state.
            if (!in_target.IsExactNumericType() || (ET_NT_PARAMETER != in_operand.GetNodeType()))
            {
                return;
            }
            const ETParameter* parameter = in_operand.GetAsParameter();
            if ((nullptr == parameter) || (0 == parameter->GetData()->GetParameterNumber()))
            {
                return;
            }
            ThrowParamValueNotHeld(parameter->GetData()->GetParameterNumber(),
                                   ExactDigitLimit(!in_source.IsApproximateNumericType(), in_target));
        }

        /// The states of a value that does not read as an integer of the
        /// target: a fraction, a number past its range, text of no number.
        bool IsNoInteger(ConversionState in_state)
        {
            return (CONV_FRACTIONAL_TRUNCATION == in_state) || (CONV_NUMERIC_OUT_OF_RANGE == in_state) ||
                   (CONV_INVALID_CHAR_VAL_FOR_CAST == in_state);
        }

        bool IsVariableLength(const SqlTypeMetadata* in_type)
        {
            return in_type->IsCharacterType() || in_type->IsWideCharacterType() || in_type->IsBinaryType();
        }

        bool IsAnyCharacter(const SqlTypeMetadata* in_type)
        {
            return in_type->IsCharacterType() || in_type->IsWideCharacterType();
        }

        /// Whether a character value is text in its own right, so that its
        /// first characters are a shorter text rather than another value: a
        /// value the engine made, or a column of the data source's own text
        /// types; not the text form of an address or a collection, whose
        /// columns the data source names otherwise.
        bool IsTextValue(const SqlTypeMetadata* in_type)
        {
            if (!IsAnyCharacter(in_type))
            {
                return false;
            }
            if (0 == in_type->GetCustomTypeSubcode())
            {
                return true;
            }
            const quarn_wstring& name = in_type->GetTypeName();
            return name.IsEqual(quarn_wstring(u"text"), false) || name.IsEqual(quarn_wstring(u"varchar"), false);
        }

        /// One side binary, the other character or wide character.
        bool IsCharBinaryPair(const SqlData& in_source, const SqlData& in_target)
        {
            const SqlTypeMetadata* source = in_source.GetMetadata();
            const SqlTypeMetadata* target = in_target.GetMetadata();
            return (source->IsBinaryType() && IsAnyCharacter(target)) ||
                   (IsAnyCharacter(source) && target->IsBinaryType());
        }

        /// The code units of a character encoding, read and written in its
        /// byte order.
        quarn_uint32 UnitAt(const unsigned char* in_bytes, quarn_uint32 in_width, bool in_bigEndian)
        {
            quarn_uint32 unit = 0;
            for (quarn_uint32 i = 0; i < in_width; ++i)
            {
                const quarn_uint32 byte = in_bytes[in_bigEndian ? i : (in_width - 1 - i)];
                unit = (unit << 8) | byte;
            }
            return unit;
        }

        bool IsBigEndian(EncodingType in_encoding)
        {
            return (ENC_UTF16_BE == in_encoding) || (ENC_UTF32_BE == in_encoding);
        }

        SqlConverterFactory* ConverterFactory(DSI::IConnection* in_connection)
        {
            if (in_connection && in_connection->GetSqlConverterFactory())
            {
                return in_connection->GetSqlConverterFactory();
            }
            if (SingletonWrapperT<SqlConverterFactory>::HasInstance())
            {
                return SingletonWrapperT<SqlConverterFactory>::GetInstance();
            }
            static SqlConverterFactory s_standard;
            return &s_standard;
        }

        SqlDataFactory* DataFactory(DSI::IConnection* in_connection)
        {
            if (in_connection && in_connection->GetSqlDataFactory())
            {
                return in_connection->GetSqlDataFactory();
            }
            if (SingletonWrapperT<SqlDataFactory>::HasInstance())
            {
                return SingletonWrapperT<SqlDataFactory>::GetInstance();
            }
            static SqlDataFactory s_standard;
            return &s_standard;
        }

        AutoPtr<IWideStreamConverter> MakeStreamConverter(EncodingType in_source, EncodingType in_target)
        {
            Platform* platform = Platform::GetPlatform();
            if (platform && platform->GetStreamConverterFactory())
            {
                return platform->GetStreamConverterFactory()->CreateStreamConverter(in_source, in_target, false);
            }
            static StreamConverterFactory s_standard;
            return s_standard.CreateStreamConverter(in_source, in_target, false);
        }

        /// The encodings the stream converter works between. Text to text is
        /// re-encoded; binary to text streams the hexadecimal digits (US-ASCII)
        /// into the text's encoding; anything to binary streams the converted
        /// bytes unchanged (US-ASCII to US-ASCII is a plain copy).
        std::pair<EncodingType, EncodingType> StreamEncodings(const SqlTypeMetadata* in_source,
                                                              const SqlTypeMetadata* in_target)
        {
            if (!IsAnyCharacter(in_target))
            {
                return { ENC_US_ASCII, ENC_US_ASCII };
            }
            return { IsAnyCharacter(in_source) ? in_source->GetEncoding() : ENC_US_ASCII, in_target->GetEncoding() };
        }
    }

    ETConvertCacheInfo::ETConvertCacheInfo(IWarningListener* in_warningListener) :
        m_warningListener(in_warningListener)
    {
        QUARN_ASSERT(m_warningListener);
    }

    ETConvertCacheInfo::~ETConvertCacheInfo() = default;

    void ETConvertCacheInfo::Set(bool in_hasMoreData, Support::AutoPtr<ConversionResult> in_result,
                                 const SqlData& in_value)
    {
        m_hasBeenEvaluated = true;
        m_hasMoreData = in_hasMoreData;
        m_isNull = in_value.IsNull();
        if (!m_isNull)
        {
            const char* bytes = static_cast<const char*>(in_value.GetBuffer());
            m_bytes.assign(bytes, bytes + in_value.GetLength());
        }
        // Kept before it is posted: an error raised now is raised again for
        // every later row that reads the kept value.
        m_result = std::move(in_result);
        if (m_result)
        {
            ConversionUtilities::CheckConversionResultUnsafe(m_warningListener, m_result.Get(), 0, -1);
        }
    }

    bool ETConvertCacheInfo::Retrieve(SqlData& io_output)
    {
        QUARN_ASSERT(m_hasBeenEvaluated);
        if (m_result)
        {
            ConversionUtilities::CheckConversionResultUnsafe(m_warningListener, m_result.Get(), 0, -1);
        }
        if (m_isNull)
        {
            io_output.SetNull(true);
            return false;
        }
        io_output.SetNull(false);
        io_output.SetLength(static_cast<quarn_uint32>(m_bytes.size()));
        QUARN_ASSERT(io_output.GetLength() == m_bytes.size());
        if (!m_bytes.empty())
        {
            std::memcpy(io_output.GetBuffer(), m_bytes.data(), m_bytes.size());
        }
        return m_hasMoreData;
    }

    SqlConverterFactory* ETConvert::GetConverterFactory(DSI::IConnection* in_connection)
    {
        return ConverterFactory(in_connection);
    }

    SqlDataFactory* ETConvert::GetDataFactory(DSI::IConnection* in_connection)
    {
        return DataFactory(in_connection);
    }

    ETConvert::ETConvert(const SqlTypeMetadata* in_sourceType, SharedPtr<ETValueExpr> in_operand,
                         const SqlTypeMetadata* in_targetType, IWarningListener* in_warningListener,
                         DSI::IConnection* in_connection) :
        ETValueUnaryValueExpr(std::move(in_operand)), m_sourceType(in_sourceType ? in_sourceType->Clone() : nullptr),
        m_operandRequest(m_sourceType.Get(), false), m_warningListener(in_warningListener),
        m_targetType(in_targetType ? in_targetType->Clone() : nullptr), m_cacheInfo(in_warningListener),
        m_useCache(HasDirectLiteralChild(m_operand.Get())), m_connection(in_connection)
    {
        QUARN_ASSERT(in_targetType);
        m_operandRequest.SetMaxSize(-1);
    }

    ETConvert::ETConvert(const SqlTypeMetadata* in_sourceType, AutoPtr<ETValueExpr> in_operand,
                         const SqlTypeMetadata* in_targetType, IWarningListener* in_warningListener,
                         DSI::IConnection* in_connection) :
        ETConvert(in_sourceType, SharedPtr<ETValueExpr>(in_operand.Detach()), in_targetType, in_warningListener,
                  in_connection)
    {
    }

    ETConvert::~ETConvert() = default;

    void ETConvert::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitConvert(this);
    }

    quarn_wstring ETConvert::GetLogString() const { return quarn_wstring(u"ETConvert"); }

    SqlData* ETConvert::GetTargetSqlData()
    {
        if (m_targetData.IsNull())
        {
            m_targetData = DataFactory(m_connection)->CreateNewSqlData(m_targetType.Get());
        }
        return m_targetData.Get();
    }

    ISqlToSqlConverter* ETConvert::GetReverseConverter()
    {
        if (m_reverseConverter.IsNull())
        {
            m_reverseConverter = ConverterFactory(m_connection)->CreateNewSqlToSqlConverter(
                GetTargetSqlData(), m_operandRequest.GetSqlData(), m_warningListener);
        }
        return m_reverseConverter.Get();
    }

    ISqlToSqlConverter* ETConvert::GetConverter(SqlData& io_target)
    {
        if (m_converter.IsNull())
        {
            m_converter = ConverterFactory(m_connection)->CreateNewSqlToSqlConverter(m_operandRequest.GetSqlData(),
                                                                                     &io_target, m_warningListener);
        }
        return m_converter.Get();
    }

    void ETConvert::Post(const ConversionResult* in_result)
    {
        if (in_result)
        {
            ConversionUtilities::CheckConversionResultUnsafe(m_warningListener, in_result, 0, -1);
        }
    }

    void ETConvert::MarkAsCast(bool in_namesLength)
    {
        m_dropsFractionsSilently = true;
        const SqlTypeMetadata& target = *m_targetType;
        m_holdsExactPrecision = target.IsExactNumericType();
        if (in_namesLength && IsAnyCharacter(&target) && !target.IsLOBType() &&
            (0 != target.GetLengthOrIntervalPrecision()))
        {
            m_cutLength = target.GetLengthOrIntervalPrecision();
            m_padsToLength = (SQL_CHAR == target.GetSqlType()) || (SQL_WCHAR == target.GetSqlType());
        }
    }

    void ETConvert::TakeShortestDecimal(const SqlData& in_operand, SqlData& io_output)
    {
        const SqlTypeMetadata& source = *in_operand.GetMetadata();
        if (io_output.IsNull() || !source.IsApproximateNumericType())
        {
            return;
        }
        // A floating value cast to an exact type is the shortest decimal that
        // reads back as it, as a value written into a decimal column is and
        // as the literal of the same number is written: 0.1 is 0.1, not
        // 0.10000000000000001.
        char text[64];
        std::to_chars_result written{};
        if (Support::TDW_SQL_REAL == source.GetTDWType())
        {
            const float value = *static_cast<const float*>(in_operand.GetBuffer());
            if (!std::isfinite(value))
            {
                return;
            }
            written = std::to_chars(text, text + sizeof(text), value);
        }
        else
        {
            const double value = *static_cast<const double*>(in_operand.GetBuffer());
            if (!std::isfinite(value))
            {
                return;
            }
            written = std::to_chars(text, text + sizeof(text), value);
        }
        if (std::errc() == written.ec)
        {
            *static_cast<TDWExactNumericType*>(io_output.GetBuffer()) =
                TDWExactNumericType(text, static_cast<quarn_int32>(written.ptr - text), true);
        }
    }

    void ETConvert::HoldExactPrecision(SqlData& io_output) const
    {
        if (io_output.IsNull())
        {
            return;
        }
        // The type the cast names, even where the value's own type would
        // keep every digit (a decimal column's): cut to its scale, refused
        // past its precision.
        ETOperatorUtils::CoerceExactNumericResult(*static_cast<TDWExactNumericType*>(io_output.GetBuffer()),
                                                  *m_targetType, &TDWExactNumericType::SetScale);
    }

    void ETConvert::Open()
    {
        m_hasToldCut = false;
        ETValueUnaryValueExpr::Open();
    }

    constinit thread_local bool ETConvert::FetchScope::s_inFetch = false;

    void ETConvert::CutToLength(SqlData& io_output)
    {
        const EncodingType encoding = io_output.GetMetadata()->GetEncoding();
        const quarn_uint32 width = static_cast<quarn_uint32>(EncodingInfo::GetNumBytesInCodeUnit(encoding));
        const bool bigEndian = IsBigEndian(encoding);
        const unsigned char* bytes = static_cast<const unsigned char*>(io_output.GetBuffer());
        const quarn_uint32 length = io_output.GetLength() - (io_output.GetLength() % width);
        // The end of the first m_cutLength characters, and whether anything
        // but blanks follows it.
        quarn_uint32 characters = 0;
        quarn_uint32 end = 0;
        bool lostText = false;
        for (quarn_uint32 at = 0; at < length; at += width)
        {
            const quarn_uint32 unit = UnitAt(bytes + at, width, bigEndian);
            if (TextBoundary::ContinuesCharacter(unit, width))
            {
                if (characters <= m_cutLength)
                {
                    end = at + width;
                }
                continue;
            }
            ++characters;
            if (characters <= m_cutLength)
            {
                end = at + width;
            }
            else if (0x20 != unit)
            {
                lostText = true;
                break;
            }
        }
        if (characters > m_cutLength)
        {
            if (lostText && !IsTextValue(m_operandRequest.GetSqlData()->GetMetadata()))
            {
                // Part of a number's, a date's, a blob's digits or an
                // address's text is another value (half a byte, another host).
                QR_THROW(QRSqlErrorException(QR_ERR_RIGHT_DATA_TRUNCATION));
            }
            m_cutBytes.assign(bytes, bytes + end);
            if (lostText && !FetchScope::s_inFetch && m_tellsCut && !m_hasToldCut)
            {
                m_hasToldCut = true;
                Post(ConversionResult::MAKE_STRING_RIGHT_TRUNCATION_COPY().Get());
            }
        }
        else
        {
            m_cutBytes.assign(bytes, bytes + length);
        }
        if (m_padsToLength)
        {
            for (; characters < m_cutLength; ++characters)
            {
                for (quarn_uint32 i = 0; i < width; ++i)
                {
                    const bool low = bigEndian ? (i == width - 1) : (0 == i);
                    m_cutBytes.push_back(low ? ' ' : '\0');
                }
            }
        }
    }

    bool ETConvert::RetrieveCut(ETDataRequest& io_request)
    {
        SqlData& output = *io_request.GetSqlData();
        const quarn_int64 offset = std::max<quarn_int64>(0, io_request.GetOffset());
        if (0 == offset)
        {
            // The value is converted whole and cut; later pieces come from
            // the cut value.
            SqlData& operandValue = *m_operandRequest.GetSqlData();
            operandValue.SetNull(false);
            operandValue.SetLength(0);
            m_operandRequest.SetMaxSize(-1);
            if (m_useCache && m_cacheInfo.HasBeenEvaluated())
            {
                m_cacheInfo.Retrieve(output);
            }
            else
            {
                ConversionStep(0, false, output);
            }
            if (output.IsNull())
            {
                m_cutBytes.clear();
                return false;
            }
            CutToLength(output);
        }
        const quarn_uint64 total = m_cutBytes.size();
        const quarn_uint64 start = std::min<quarn_uint64>(static_cast<quarn_uint64>(offset), total);
        quarn_uint64 piece = total - start;
        const bool limited = (-1 != io_request.GetMaxSize()) && (piece > static_cast<quarn_uint64>(io_request.GetMaxSize()));
        if (limited)
        {
            piece = static_cast<quarn_uint64>(io_request.GetMaxSize());
        }
        output.SetNull(false);
        output.SetLength(static_cast<quarn_uint32>(piece));
        if (0 != piece)
        {
            std::memcpy(output.GetBuffer(), m_cutBytes.data() + start, piece);
        }
        return limited;
    }

    bool ETConvert::ConversionStep(quarn_int64 in_offset, bool in_operandDone, SqlData& io_output)
    {
        bool hasMoreData = false;
        m_operandRequest.SetOffset(in_offset);
        if (!in_operandDone)
        {
            hasMoreData = m_operand->RetrieveData(m_operandRequest);
        }
        if (m_operandRequest.GetSqlData()->IsNull())
        {
            // A NULL is NULL in every type, also in one its own type has no
            // conversion to (a marker bound to NULL as a date, beside an
            // integer in a UNION).
            io_output.SetNull(true);
            if (m_useCache && !m_cacheInfo.HasBeenEvaluated())
            {
                m_cacheInfo.Set(hasMoreData, Support::AutoPtr<ConversionResult>(), io_output);
            }
            return hasMoreData;
        }
        Support::AutoPtr<ConversionResult> result = GetConverter(io_output)->Convert(*m_operandRequest.GetSqlData(), io_output);
        if ((0 != m_integerOfParameter) && result && IsNoInteger(result->GetConversionState()))
        {
            QR_THROW(QRSqlErrorException(
                QR_ERR_SCALAR_FN_INTEGER_LITERAL_ERROR,
                QRV_LOCALIZABLE_STRING_VEC1(quarn_wstring(u"of parameter ") +
                                            Support::NumberConverter::ConvertUInt16ToWString(m_integerOfParameter))));
        }
        if (result && (CONV_NUMERIC_OUT_OF_RANGE == result->GetConversionState()))
        {
            RefuseParameterNotHeld(*m_operand, *m_operandRequest.GetSqlData()->GetMetadata(), *io_output.GetMetadata());
        }
        if (m_roundsExact && result && (CONV_FRACTIONAL_TRUNCATION == result->GetConversionState()) &&
            m_operandRequest.GetSqlData()->GetMetadata()->IsExactNumericType() &&
            io_output.GetMetadata()->IsExactNumericType())
        {
            TDWExactNumericType value = *static_cast<const TDWExactNumericType*>(m_operandRequest.GetSqlData()->GetBuffer());
            ETOperatorUtils::HoldExactNumericResult(value, *io_output.GetMetadata(), &TDWExactNumericType::Round);
            *static_cast<TDWExactNumericType*>(io_output.GetBuffer()) = value;
            result.Reset();
        }
        if ((ET_NT_UNARY_ARITHMETIC == m_operand->GetNodeType()) && m_useCache && !io_output.IsNull())
        {
            // The negation of a literal zero ("-0.0") is an exact zero, which
            // has no sign; as a floating-point value it is the negative zero,
            // as the same text read as a number is.
            KeepSignOfNegatedZero(io_output);
        }
        if (m_refusesWholeFraction && result && (CONV_FRACTIONAL_TRUNCATION == result->GetConversionState()) &&
            IsWholeNumberType(*io_output.GetMetadata()))
        {
            ConversionUtilities::CheckConversionResultUnsafe(
                m_warningListener, &ConversionResult::MAKE_STRING_RIGHT_TRUNCATION_ERROR(), 0, -1);
        }
        if (m_refusesTimeOfDay && result && (CONV_FRACTIONAL_TRUNCATION == result->GetConversionState()) &&
            (TDW_SQL_TYPE_DATE == io_output.GetMetadata()->GetTDWType()))
        {
            // Into a date, the only digits a conversion cuts are the time of
            // day of a timestamp or of its text.
            ConversionUtilities::CheckConversionResultUnsafe(
                m_warningListener, &ConversionResult::MAKE_DATETIME_FIELD_OVERFLOW(), 0, -1);
        }
        if (m_dropsFractionsSilently && result && (CONV_FRACTIONAL_TRUNCATION == result->GetConversionState()))
        {
            result.Reset();
        }
        if (m_holdsExactPrecision)
        {
            const SqlData& operandValue = *m_operandRequest.GetSqlData();
            if (result && (CONV_NUMERIC_OUT_OF_RANGE == result->GetConversionState()) &&
                operandValue.GetMetadata()->IsExactNumericType())
            {
                // Too many digits to be brought to the target's scale at all.
                const TDWExactNumericType& value = *static_cast<const TDWExactNumericType*>(operandValue.GetBuffer());
                ETOperatorUtils::ThrowExactResultOverflow(
                    *m_targetType, ETOperatorUtils::IntegerDigits(value) + std::max<quarn_int32>(0, m_targetType->GetScale()));
            }
            if (!result)
            {
                TakeShortestDecimal(operandValue, io_output);
                HoldExactPrecision(io_output);
            }
        }
        if (m_useCache && !m_cacheInfo.HasBeenEvaluated())
        {
            m_cacheInfo.Set(hasMoreData, std::move(result), io_output);
        }
        else
        {
            Post(result.Get());
        }
        m_streamOffset += io_output.GetLength();
        return hasMoreData;
    }

    bool ETConvert::RetrieveData(ETDataRequest& io_request)
    {
        if (0 != m_cutLength)
        {
            return RetrieveCut(io_request);
        }
        SqlData& output = *io_request.GetSqlData();
        if (m_useCache && m_cacheInfo.HasBeenEvaluated())
        {
            return m_cacheInfo.Retrieve(output);
        }
        SqlData& operandValue = *m_operandRequest.GetSqlData();
        operandValue.SetNull(false);
        operandValue.SetLength(0);
        if (m_useCache)
        {
            return ConversionStep(0, false, output);
        }
        if (IsVariableLength(operandValue.GetMetadata()) && IsVariableLength(output.GetMetadata()) &&
            (-1 != io_request.GetMaxSize()))
        {
            return Stream(io_request);
        }
        return ConversionStep(io_request.GetOffset(), false, output);
    }

    bool ETConvert::Stream(ETDataRequest& io_request)
    {
        SqlData& output = *io_request.GetSqlData();
        SqlData& operandValue = *m_operandRequest.GetSqlData();
        const quarn_int64 offset = io_request.GetOffset();
        const quarn_uint32 pieceSize = static_cast<quarn_uint32>(io_request.GetMaxSize());

        const std::pair<EncodingType, EncodingType> encodings =
            StreamEncodings(operandValue.GetMetadata(), output.GetMetadata());
        if (m_streamConverter.IsNull() || !m_streamConverter->IsConverterFor(encodings.first, encodings.second))
        {
            m_streamConverter = MakeStreamConverter(encodings.first, encodings.second);
        }

        // A request at offset 0, or anywhere but where the last piece ended,
        // starts the value again.
        bool isNewValue = false;
        if ((0 == offset) || (static_cast<quarn_uint64>(offset) != m_streamOffset))
        {
            m_streamConverter->Reset();
            m_streamOffset = static_cast<quarn_uint32>(offset);
            isNewValue = true;
        }

        m_operandRequest.SetMaxSize(-1);
        output.SetNull(false);
        output.SetLength(pieceSize);
        m_streamConverter->SetTarget(output.GetBuffer(), static_cast<quarn_int32>(pieceSize));

        if (isNewValue || !m_streamConverter->HasDataToConvert())
        {
            m_operandRequest.SetOffset(offset);
            // The operand is read whole (no maximum size): what the stream
            // converter holds is all that is left of the value.
            m_operand->RetrieveData(m_operandRequest);
            if (operandValue.IsNull())
            {
                return ConversionStep(offset, true, output);
            }
            if (IsCharBinaryPair(operandValue, output))
            {
                // A warning is posted and the value still delivered, piece by
                // piece like any other; an error is raised.
                Support::AutoPtr<ConversionResult> result = ConvertBetweenCharBinary(operandValue, output);
                Post(result.Get());
                m_streamConverter->SetTarget(output.GetBuffer(), static_cast<quarn_int32>(pieceSize));
            }
            m_streamConverter->SetSource(operandValue.GetBuffer(), static_cast<quarn_int32>(operandValue.GetLength()));
        }

        const quarn_int32 written = m_streamConverter->Convert(true);
        const bool hasMore = m_streamConverter->HasDataToConvert();
        // A negative answer: nothing more was written.
        const quarn_uint32 length = (written < 0) ? 0 : static_cast<quarn_uint32>(written);
        output.SetLength(length);
        m_streamOffset += length;
        return hasMore;
    }

    Support::AutoPtr<ConversionResult> ETConvert::ConvertBetweenCharBinary(SqlData& io_source, SqlData& io_target)
    {
        QUARN_ASSERT(IsCharBinaryPair(io_source, io_target));
        const quarn_uint32 targetLength = io_target.GetLength();
        Support::AutoPtr<ConversionResult> result;
        if (io_source.GetMetadata()->IsBinaryType())
        {
            ConvertBinaryToChar(io_source, io_target);
        }
        else
        {
            result = GetConverter(io_target)->Convert(io_source, io_target);
        }
        // The converted bytes take the operand's place as the stream's source.
        io_source.SetLength(io_target.GetLength());
        QUARN_ASSERT(io_source.GetLength() == io_target.GetLength());
        if (0 != io_target.GetLength())
        {
            std::memcpy(io_source.GetBuffer(), io_target.GetBuffer(), io_target.GetLength());
        }
        io_target.SetLength(targetLength);
        return result;
    }

    void ETConvert::ConvertBinaryToChar(const SqlData& in_source, SqlData& io_target)
    {
        QUARN_ASSERT(in_source.GetMetadata()->IsBinaryType());
        QUARN_ASSERT(IsAnyCharacter(io_target.GetMetadata()));
        io_target.SetLength(in_source.GetLength() * 2);
        const void* sourcePtr = in_source.GetBuffer();
        void* targetPtr = io_target.GetBuffer();
        QUARN_ASSERT(targetPtr);
        QUARN_ASSERT(sourcePtr);
        BinaryToHexString(sourcePtr, in_source.GetLength(), static_cast<char*>(targetPtr), false);
    }
}
}
