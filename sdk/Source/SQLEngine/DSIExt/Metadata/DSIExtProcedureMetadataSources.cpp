// The procedure list and the procedure-column list over the procedures the
// data engine opens.
#include "SQLEngine/DSIExt/DSIExtProcedureMetadataSources.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIException.h"
#include "DSI/Client/DSIMetadataTypes.h"
#include "DSI/Core/DSITypeUtilities.h"
#include "DSI/Core/IColumns.h"
#include "DSI/Core/IResult.h"
#include "DSI/Core/IStatement.h"
#include "SQLEngine/Core/DSIExtParameterMetadata.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "SQLEngine/DSIExt/DSIExtTableListMetadataSources.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/Variant.h"

#include <cstring>
#include <string>

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        /// The COLUMN_TYPE of a result-set column (SQL_RESULT_COL).
        constexpr quarn_int16 RESULT_SET_COLUMN = 3;
        /// CHAR_OCTET_LENGTH counts two bytes to a code unit.
        constexpr quarn_uint32 CHAR_OCTET_UNIT = 2;

        /// The data engine's procedure of the helper's name; null, after a log
        /// line, when the data engine does not open it or fails to.
        std::shared_ptr<DSIExtProcedure> OpenListedProcedure(DSIExtSqlDataEngine* in_engine,
                                                             const DSIExtMetadataIdentifier& in_id,
                                                             const std::string& in_namesForLog,
                                                             const char* in_sourceClass)
        {
            const char* names = in_namesForLog.c_str();
            Support::ILogger* log = in_engine->GetParentStatement()->GetLog();
            std::shared_ptr<DSIExtProcedure> procedure;
            try
            {
                procedure = in_engine->OpenProcedure(in_id.m_catalog, in_id.m_schema, in_id.m_name);
            }
            catch (const std::exception&)
            {
                QUARN_LOG_CURRENT_EXCEPTION(log, "Quarn::DSIExt", in_sourceClass, "Move");
                QUARN_LOG_ERROR(log, "Quarn::DSIExt", in_sourceClass, "Move",
                                "Exception thrown when calling Quarn::DSIExt::DSIExtSqlDataEngine::OpenProcedure(%s), "
                                "even though that Catalog/Schema/ProcedureName was returned from the metadata helper!",
                                names);
                return {};
            }
            if (!procedure)
            {
                QUARN_LOG_WARNING(log, "Quarn::DSIExt", in_sourceClass, "Move",
                                  "Quarn::DSIExt::DSIExtSqlDataEngine::OpenProcedure(%s) returned NULL, even though "
                                  "that Catalog/Schema/ProcedureName was returned from the metadata helper!",
                                  names);
            }
            return procedure;
        }
    }

    DSIExtProceduresMetadataSource::DSIExtProceduresMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                                                   Support::AutoPtr<DSIExtMetadataHelper> in_helper,
                                                                   DSIExtSqlDataEngine* in_engine)
        : DSIExtPartiallyFilteredMetadataSource(in_restrictions, std::move(in_helper), DSI::DSI_PROCEDURE_NAME_COLUMN_TAG,
                                                (nullptr != in_engine) && !in_engine->IsODBC3Behavior()),
          m_engine(in_engine)
    {
        if (nullptr == in_engine)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    DSIExtProceduresMetadataSource::~DSIExtProceduresMetadataSource() = default;

    void DSIExtProceduresMetadataSource::CloseCursor() { m_current.reset(); }

    bool DSIExtProceduresMetadataSource::Move(quarn_int32 in_direction, quarn_signed_native)
    {
        CheckTraverseDirection(in_direction);
        m_current.reset();
        while (MoveToNextMatch())
        {
            m_current = OpenListedProcedure(m_engine, GetCurrentIdentifier(), CurrentNamesForLog(), "DSIExtProceduresMetadataSource");
            if (m_current)
            {
                return true;
            }
        }
        return false;
    }

    bool DSIExtProceduresMetadataSource::GetMetadata(quarn_int32 in_columnTag, Support::SqlData* io_data,
                                                     quarn_signed_native in_offset, quarn_signed_native in_maxSize)
    {
        QUARN_ASSERT(m_current);
        switch (in_columnTag)
        {
            case DSI::DSI_CATALOG_NAME_COLUMN_TAG:
            case DSI::DSI_SCHEMA_NAME_COLUMN_TAG:
            case DSI::DSI_PROCEDURE_NAME_COLUMN_TAG:
                return OutputIdentifierPart(in_columnTag, io_data, in_offset, in_maxSize);
            case DSI::DSI_NUM_INPUT_PARAMS_COLUMN_TAG:
            case DSI::DSI_NUM_OUTPUT_PARAMS_COLUMN_TAG:
            case DSI::DSI_NUM_RESULT_SETS_COLUMN_TAG:
                return PutFixed<quarn_int32>(io_data, -1);
            case DSI::DSI_PROCEDURE_TYPE_COLUMN_TAG:
                // SQL_PT_FUNCTION or SQL_PT_PROCEDURE.
                return PutFixed<quarn_int16>(io_data, m_current->HasReturnValue() ? 2 : 1);
            case DSI::DSI_REMARKS_COLUMN_TAG:
            case DSI::DSI_DATE_CREATED_COLUMN_TAG:
            case DSI::DSI_DATE_MODIFIED_COLUMN_TAG:
            case DSI::DSI_PROCEDURE_DEFINITION_COLUMN_TAG:
                io_data->SetNull(true);
                return false;
            default:
                DSIExtNameListMetadataSourceBase::RaiseUnknownColumnOf(in_columnTag);
        }
    }

    DSIExtProcedureColumnsMetadataSource::DSIExtProcedureColumnsMetadataSource(
        const DSI::DSIMetadataRestrictions& in_restrictions, Support::AutoPtr<DSIExtMetadataHelper> in_helper,
        DSIExtSqlDataEngine* in_engine)
        : DSIExtPartiallyFilteredMetadataSource(in_restrictions, std::move(in_helper), DSI::DSI_PROCEDURE_NAME_COLUMN_TAG,
                                                (nullptr != in_engine) && !in_engine->IsODBC3Behavior()),
          m_engine(in_engine)
    {
        if (nullptr == in_engine)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        InitializeTypeNames();
    }

    DSIExtProcedureColumnsMetadataSource::~DSIExtProcedureColumnsMetadataSource() = default;

    void DSIExtProcedureColumnsMetadataSource::InitializeTypeNames()
    {
        std::vector<Support::Variant> allTypes{Support::Variant(static_cast<quarn_int16>(0))};
        Support::AutoPtr<DSI::IResult> typeInfo = m_engine->MakeNewMetadataResult(
            DSI::DSI_MDT_TYPE_INFO, allTypes, quarn_wstring(u"\\"), quarn_wstring(u"\""), false);
        DSI::IColumns* columns = typeInfo->GetSelectColumns();
        QUARN_ASSERT((nullptr != columns) && (columns->GetColumnCount() >= 2));
        typeInfo->SetDataNeeded(0, true);
        typeInfo->SetDataNeeded(1, true);
        Support::SqlDataFactory* dataFactory = m_engine->GetParentStatement()->GetParentConnection()->GetSqlDataFactory();
        Support::AutoPtr<Support::SqlData> typeName = dataFactory->CreateNewSqlData(columns->GetColumn(0)->GetMetadata());
        Support::AutoPtr<Support::SqlData> dataType = dataFactory->CreateNewSqlData(columns->GetColumn(1)->GetMetadata());
        QUARN_ASSERT(typeName->GetMetadata()->IsAnyCharacterType());
        QUARN_ASSERT(sizeof(quarn_int16) == dataType->GetMetadata()->GetOctetLength());
        while (typeInfo->Move(DSI::DSI_DIR_NEXT, 0))
        {
            typeInfo->RetrieveData(1, dataType.Get(), static_cast<quarn_signed_native>(0),
                                  static_cast<quarn_unsigned_native>(DSI::RETRIEVE_ALL_DATA));
            QUARN_ASSERT(!dataType->IsNull());
            quarn_int16 code = 0;
            std::memcpy(&code, dataType->GetBuffer(), sizeof(code));
            if (m_typeNames.end() != m_typeNames.find(code))
            {
                continue;
            }
            typeInfo->RetrieveData(0, typeName.Get(), static_cast<quarn_signed_native>(0),
                                  static_cast<quarn_unsigned_native>(DSI::RETRIEVE_ALL_DATA));
            QUARN_ASSERT(!typeName->IsNull());
            m_typeNames.emplace(code, quarn_wstring(typeName.Get()));
        }
        typeInfo->CloseCursor();
    }

    void DSIExtProcedureColumnsMetadataSource::CloseCursor()
    {
        m_current.reset();
        m_parameters = nullptr;
        m_parameterType.Reset();
        m_results = nullptr;
        m_currentResult = nullptr;
        m_columns = nullptr;
    }

    bool DSIExtProcedureColumnsMetadataSource::GetNextProcedure()
    {
        m_parameters = nullptr;
        m_parameterType.Reset();
        m_results = nullptr;
        m_currentResult = nullptr;
        m_columns = nullptr;
        m_walkingParameters = false;
        m_walkingResults = false;
        m_returnValueFirst = false;
        while (MoveToNextMatch())
        {
            m_current = OpenListedProcedure(m_engine, GetCurrentIdentifier(), CurrentNamesForLog(), "DSIExtProcedureColumnsMetadataSource");
            if (m_current)
            {
                m_results = m_current->GetResults();
                return true;
            }
        }
        m_current.reset();
        return false;
    }

    void DSIExtProcedureColumnsMetadataSource::DescribeCurrentParameter()
    {
        const DSIExtParameterMetadata* parameter = (*m_parameters)[m_currentParameter];
        m_parameterType.Reset(
            Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                parameter->GetSqlType(), parameter->IsUnsigned(), Support::TDW_BUFFER_OWNED));
    }

    bool DSIExtProcedureColumnsMetadataSource::Move(quarn_int32 in_direction, quarn_signed_native)
    {
        CheckTraverseDirection(in_direction);
        if (!m_started)
        {
            m_started = true;
            if (!GetNextProcedure())
            {
                return false;
            }
            m_reportingParameters = true;
        }
        while (m_current)
        {
            if (m_reportingParameters)
            {
                if (!m_walkingParameters)
                {
                    m_parameters = m_current->GetParameters();
                    if ((nullptr != m_parameters) && !m_parameters->empty())
                    {
                        m_currentParameter = 0;
                        m_walkingParameters = true;
                        m_returnValueFirst = (DSI_PARAM_RETURN_VALUE == m_parameters->front()->GetParameterType());
                        DescribeCurrentParameter();
                        return true;
                    }
                }
                else if (++m_currentParameter < m_parameters->size())
                {
                    DescribeCurrentParameter();
                    return true;
                }
                else
                {
                    m_walkingParameters = false;
                }
                m_reportingParameters = false;
            }
            if (MoveToNextResultColumn())
            {
                return true;
            }
            GetNextProcedure();
            m_reportingParameters = true;
        }
        return false;
    }

    bool DSIExtProcedureColumnsMetadataSource::MoveToNextResultColumn()
    {
        if (nullptr == m_results)
        {
            m_reportingParameters = true;
            return false;
        }
        if (!m_walkingResults)
        {
            m_results->Reset();
            m_currentResult = m_results->GetCurrentResult();
            m_currentResultColumn = 0;
            m_walkingResults = true;
        }
        else
        {
            ++m_currentResultColumn;
        }
        DSI::IColumns* columns = (nullptr == m_currentResult) ? nullptr : m_currentResult->GetSelectColumns();
        if ((nullptr == columns) || (m_currentResultColumn >= columns->GetColumnCount()))
        {
            for (;;)
            {
                if (!m_results->MoveToNextResult())
                {
                    m_reportingParameters = true;
                    m_currentResultColumn = 0;
                    m_walkingResults = false;
                    m_currentResult = nullptr;
                    m_columns = nullptr;
                    return false;
                }
                m_currentResult = m_results->GetCurrentResult();
                columns = (nullptr == m_currentResult) ? nullptr : m_currentResult->GetSelectColumns();
                if ((nullptr != columns) && (0 < columns->GetColumnCount()))
                {
                    m_currentResultColumn = 0;
                    break;
                }
            }
        }
        m_columns = columns;
        m_reportingParameters = false;
        return true;
    }

    bool DSIExtProcedureColumnsMetadataSource::GetMetadata(quarn_int32 in_columnTag, Support::SqlData* io_data,
                                                           quarn_signed_native in_offset, quarn_signed_native in_maxSize)
    {
        QUARN_ASSERT(m_current);
        const bool isParameter = m_reportingParameters;
        QUARN_ASSERT(isParameter ? (nullptr != m_parameters) && m_parameterType : (nullptr != m_columns));
        const DSIExtParameterMetadata* parameter = isParameter ? (*m_parameters)[m_currentParameter] : nullptr;
        DSI::IColumn* column = isParameter ? nullptr : m_columns->GetColumn(m_currentResultColumn);
        const Support::SqlTypeMetadata* type = isParameter ? m_parameterType.Get() : column->GetMetadata();
        const bool isReturnValue = isParameter && (DSI_PARAM_RETURN_VALUE == parameter->GetParameterType());
        // The size in code units that the octet lengths start from.
        const auto lengthInUnits = [&] {
            return isParameter ? parameter->GetLength() : static_cast<quarn_uint32>(column->GetColumnSize());
        };
        const auto nullability = [&] { return isParameter ? parameter->GetNullability() : column->IsNullable(); };
        switch (in_columnTag)
        {
            case DSI::DSI_CATALOG_NAME_COLUMN_TAG:
            case DSI::DSI_SCHEMA_NAME_COLUMN_TAG:
            case DSI::DSI_PROCEDURE_NAME_COLUMN_TAG:
                return OutputIdentifierPart(in_columnTag, io_data, in_offset, in_maxSize);
            case DSI::DSI_COLUMN_NAME_COLUMN_TAG:
            {
                if (isParameter)
                {
                    return DSIExtNameListMetadataSourceBase::OutputNameOf(parameter->GetName(), io_data, in_offset,
                                                                          in_maxSize);
                }
                quarn_wstring name;
                column->GetName(name);
                return DSIExtNameListMetadataSourceBase::OutputNameOf(name, io_data, in_offset, in_maxSize);
            }
            case DSI::DSI_COLUMN_TYPE_COLUMN_TAG:
                return PutFixed<quarn_int16>(
                    io_data, isParameter ? static_cast<quarn_int16>(parameter->GetParameterType()) : RESULT_SET_COLUMN);
            case DSI::DSI_DATA_TYPE_COLUMN_TAG:
                return PutFixed<quarn_int16>(io_data, ToOutputSqlType(type->GetSqlType()));
            case DSI::DSI_TYPE_NAME_COLUMN_TAG:
            {
                const auto found = m_typeNames.find(type->GetSqlType());
                return DSI::DSITypeUtilities::OutputWVarCharStringData(
                    (m_typeNames.end() == found) ? &type->GetTypeName() : &found->second, io_data, in_offset,
                    in_maxSize);
            }
            case DSI::DSI_COLUMN_SIZE_COLUMN_TAG:
                return PutFixed<quarn_int32>(io_data, isParameter ? static_cast<quarn_int32>(parameter->GetColumnSize())
                                                                  : static_cast<quarn_int32>(column->GetColumnSize()));
            case DSI::DSI_BUFFER_LENGTH_COLUMN_TAG:
            {
                const Support::EncodingType encoding = isParameter ? parameter->GetEncoding() : type->GetEncoding();
                return PutFixed<quarn_int32>(
                    io_data, static_cast<quarn_int32>(OctetLengthOf(
                                 type, lengthInUnits(), Support::EncodingInfo::GetNumBytesInCodeUnit(encoding))));
            }
            case DSI::DSI_DECIMAL_DIGITS_COLUMN_TAG:
                if (type->IsDatetimeType())
                {
                    return PutFixed<quarn_int16>(io_data, isParameter ? parameter->GetDatetimeDecimalDigits()
                                                                      : type->GetPrecision());
                }
                if (type->IsExactNumericType())
                {
                    return PutFixed<quarn_int16>(io_data, isParameter ? parameter->GetScale() : type->GetScale());
                }
                if (type->IsIntervalType())
                {
                    return PutFixed<quarn_int16>(io_data, isParameter
                                                              ? static_cast<quarn_int16>(parameter->GetColumnSize())
                                                              : type->GetPrecision());
                }
                return PutNull(io_data);
            case DSI::DSI_NUM_PREC_RADIX_COLUMN_TAG:
                if (type->IsExactNumericType() || type->IsApproximateNumericType())
                {
                    return PutFixed<quarn_int32>(io_data, isParameter ? parameter->GetRadix() : type->GetNumPrecRadix());
                }
                return PutNull(io_data);
            case DSI::DSI_NULLABLE_COLUMN_TAG:
                return PutFixed<quarn_int16>(
                    io_data, isReturnValue ? DSIExtParameterMetadata::DSI_PARAMETER_NO_NULLS : NullableCodeOf(nullability()));
            case DSI::DSI_SQL_DATA_TYPE_COLUMN_TAG:
            case DSI::DSI_SQL_DATETIME_SUB_COLUMN_TAG:
            case DSI::DSI_UNSIGNED_ATTRIBUTE_COLUMN_TAG:
                return PutTypeAttribute(type, in_columnTag, io_data);
            case DSI::DSI_CHAR_OCTET_LENGTH_COLUMN_TAG:
                if (type->IsCharacterOrBinaryType())
                {
                    return PutFixed<quarn_int32>(
                        io_data, static_cast<quarn_int32>(OctetLengthOf(type, lengthInUnits(), CHAR_OCTET_UNIT)));
                }
                return PutNull(io_data);
            case DSI::DSI_ORDINAL_POSITION_COLUMN_TAG:
                // A return value listed first is position 0 and the others
                // keep their numbers; otherwise the numbers count from 1.
                return PutFixed<quarn_int32>(
                    io_data, isParameter ? static_cast<quarn_int32>(parameter->GetParameterNumber()) +
                                               (m_returnValueFirst ? 0 : 1)
                                         : static_cast<quarn_int32>(m_currentResultColumn) + 1);
            case DSI::DSI_IS_NULLABLE_COLUMN_TAG:
            {
                const quarn_wstring text = isReturnValue ? quarn_wstring(u"NO") : IsNullableTextOf(nullability());
                return DSI::DSITypeUtilities::OutputWVarCharStringData(&text, io_data, in_offset, in_maxSize);
            }
            case DSI::DSI_IS_RESULT_SET_COLUMN_COLUMN_TAG:
                return PutFixed<quarn_int16>(io_data, isParameter ? 0 : 1);
            case DSI::DSI_USER_DATA_TYPE_COLUMN_TAG:
                return PutFixed<quarn_int16>(io_data, isParameter ? parameter->GetCustomTypeSubcode()
                                                                  : type->GetCustomTypeSubcode());
            case DSI::DSI_REMARKS_COLUMN_TAG:
            case DSI::DSI_COLUMN_DEF_COLUMN_TAG:
            case DSI::DSI_NUMERIC_PRECISION_COLUMN_TAG:
            case DSI::DSI_NUMERIC_SCALE_COLUMN_TAG:
            case DSI::DSI_TABLE_GUID_COLUMN_TAG:
            case DSI::DSI_TYPE_GUID_COLUMN_TAG:
            case DSI::DSI_COLUMN_PROPID_COLUMN_TAG:
            case DSI::DSI_ROWSET_NUMBER_COLUMN_TAG:
            case DSI::DSI_IS_NULLABLE_FLAG_COLUMN_TAG:
                return PutNull(io_data);
            default:
                DSIExtNameListMetadataSourceBase::RaiseUnknownColumnOf(in_columnTag);
        }
    }
}
}
