// DSIExtColumnFactory: columns from their textual definitions.
#include "SQLEngine/Context/DSIExtColumnFactory.h"

#include "DSI/Client/DSIColumnMetadata.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/QRSqlErrorType.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtDataSource.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sql.h>
#include <sqlext.h>

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        using Support::NumberConverter;
        using Support::quarn_wstring;

        // Declared noreturn because callers rely on it: the code after a refusal runs on as if the
        // parameter count were right.
        [[noreturn]] void ThrowWithTypeName(QRSqlErrorType in_error, const quarn_wstring& in_typeName)
        {
            Support::LocalizableStringVec parameters;
            parameters.emplace_back(in_typeName);
            QR_THROW(QRSqlErrorException(in_error, parameters));
        }

        [[noreturn]] void RefuseParameters(const quarn_wstring& in_typeName)
        {
            ThrowWithTypeName(QR_ERR_INVALID_NUM_TYPE_PARAMS, in_typeName);
        }

        // These are the interval types that end in seconds, and so the ones that may take a second
        // parameter, the precision of the fraction.
        bool HasSecondsField(quarn_int16 in_sqlType)
        {
            return (SQL_INTERVAL_SECOND == in_sqlType) || (SQL_INTERVAL_DAY_TO_SECOND == in_sqlType) ||
                   (SQL_INTERVAL_HOUR_TO_SECOND == in_sqlType) || (SQL_INTERVAL_MINUTE_TO_SECOND == in_sqlType);
        }

        // Both the older ODBC codes and the SQL_TYPE_ codes are tested, since a data source may
        // report either. The date types are left out because they have no fraction.
        bool HasFractionPrecision(quarn_int16 in_sqlType)
        {
            return (SQL_TIME == in_sqlType) || (SQL_TIMESTAMP == in_sqlType) || (SQL_TYPE_TIME == in_sqlType) ||
                   (SQL_TYPE_TIMESTAMP == in_sqlType);
        }

        // The parameters written after the type name, by the type's class.
        void ApplyTypeParameters(const quarn_wstring& in_typeName, const std::vector<quarn_wstring>& in_parameters,
                                 Support::SqlTypeMetadata& io_type, DSI::DSIColumnMetadata& io_column)
        {
            const size_t count = in_parameters.size();
            // A bare type name is valid for every type; the metadata then keeps the values it was
            // created with.
            if (0 == count)
            {
                return;
            }
            // No branch below reads more than two parameters, so a longer list is refused before
            // the type is looked at.
            if (count > 2)
            {
                RefuseParameters(in_typeName);
            }
            Support::SqlDataTypeUtilities* utilities = Support::GetProcessSqlDataTypeUtilities();
            const quarn_int16 sqlType = io_type.GetSqlType();
            if (utilities->IsCharacterOrBinaryType(sqlType) || utilities->IsWideCharacterType(sqlType))
            {
                // Character and binary types take a length and nothing else: VARCHAR(20) passes,
                // VARCHAR(20,2) is refused.
                if (2 == count)
                {
                    RefuseParameters(in_typeName);
                }
                const quarn_uint32 length = NumberConverter::ConvertWStringToUInt32(in_parameters[0]);
                io_type.SetLengthOrIntervalPrecision(length);
                // The length is kept in two places, the type and the column metadata, and both
                // must agree.
                io_column.m_columnLength = length;
            }
            else if (utilities->IsIntervalType(sqlType))
            {
                // A second parameter needs a seconds field. INTERVAL DAY TO SECOND(3,6) stores 3
                // as the leading precision and 6 as the precision of the fraction, while INTERVAL
                // DAY(3,6) is refused.
                if ((2 == count) && !HasSecondsField(sqlType))
                {
                    RefuseParameters(in_typeName);
                }
                io_type.SetLengthOrIntervalPrecision(NumberConverter::ConvertWStringToUInt32(in_parameters[0]));
                if (2 == count)
                {
                    io_type.SetPrecision(NumberConverter::ConvertWStringToInt16(in_parameters[1]));
                }
            }
            else if (HasFractionPrecision(sqlType))
            {
                // The single parameter is the number of fraction digits, so TIMESTAMP(6) sets the
                // precision to 6.
                if (2 == count)
                {
                    RefuseParameters(in_typeName);
                }
                io_type.SetPrecision(NumberConverter::ConvertWStringToInt16(in_parameters[0]));
            }
            else if (utilities->IsExactNumericType(sqlType))
            {
                // The scale first: the precision's check sees the new scale.
                if (2 == count)
                {
                    io_type.SetScale(NumberConverter::ConvertWStringToInt16(in_parameters[1]));
                }
                // For DECIMAL(10,2) the scale is already 2 when 10 arrives here. DECIMAL(10) skips
                // the step above and leaves the scale as the metadata was created.
                io_type.SetPrecision(NumberConverter::ConvertWStringToInt16(in_parameters[0]));
            }
            else
            {
                // Types outside these classes take no parameters; without any they have already
                // returned at the top.
                RefuseParameters(in_typeName);
            }
        }
    }

    // Used when the type name itself is unknown. It raises an engine exception with its own
    // message key, unlike the parameter refusals above, which mean that the name was found.
    void DSIExtColumnFactory::RefuseColumnType(const quarn_wstring& in_typeName)
    {
        Support::LocalizableStringVec parameters;
        parameters.emplace_back(in_typeName);
        QR_THROW(QRSqlEngineException(Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, quarn_wstring(u"UnknownColumnType"),
                                      parameters));
    }

    // The custom hook is asked first and wins if it yields a column. Otherwise the type name is
    // turned into a SQL type code, the code into metadata, and the written parameters are applied
    // to that metadata before the column is put together.
    Support::AutoPtr<DSI::DSIResultSetColumn> DSIExtColumnFactory::CreateColumn(
        const quarn_wstring& in_catalog, const quarn_wstring& in_schema, const quarn_wstring& in_table,
        const quarn_wstring& in_column, const quarn_wstring& in_typeName,
        const std::vector<quarn_wstring>& in_typeParameters, quarn_int32 in_nullable)
    {
        Support::AutoPtr<DSI::DSIResultSetColumn> custom =
            CreateCustomColumn(in_catalog, in_schema, in_table, in_column, in_typeName, in_typeParameters, in_nullable);
        if (!custom.IsNull())
        {
            return custom;
        }
        const quarn_int16 sqlType = m_dataEngine->GetContext()->GetDataTypeForTypeName(in_typeName);
        // Zero is what the context returns for a name missing from its map. The lookup ignores
        // case, so varchar and VARCHAR find the same type.
        if (0 == sqlType)
        {
            RefuseColumnType(in_typeName);
        }

        // Held by a smart pointer from the start, because the parameter step below can throw and
        // the metadata must then be released.
        Support::AutoPtr<DSI::DSIColumnMetadata> column(new DSI::DSIColumnMetadata());
        column->m_catalogName = in_catalog;
        column->m_schemaName = in_schema;
        column->m_tableName = in_table;
        column->m_name = in_column;
        column->m_label = in_column;
        // A null name marks the column as unnamed, while an empty but non-null one is judged by
        // IsNull alone.
        column->m_unnamed = in_column.IsNull();
        column->m_nullable = in_nullable;

        Support::AutoPtr<Support::SqlTypeMetadata> type(
            Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(sqlType));
        ApplyTypeParameters(in_typeName, in_typeParameters, *type, *column);
        // Several of the data source's types may stand for one SQL type: the
        // column keeps the name written, which the data source's own
        // definition of the table must name.
        type->SetTypeName(in_typeName);
        // Ownership of both parts moves into the new column, so everything that changes them has
        // to happen before this line.
        return Support::AutoPtr<DSI::DSIResultSetColumn>(new DSI::DSIResultSetColumn(std::move(type), std::move(column)));
    }

    Support::AutoPtr<DSI::DSIResultSetColumn> DSIExtColumnFactory::CreateCustomColumn(
        const quarn_wstring&, const quarn_wstring&, const quarn_wstring&, const quarn_wstring&, const quarn_wstring&,
        const std::vector<quarn_wstring>&, quarn_int32)
    {
        // A null pointer means "no custom column" and sends CreateColumn on to the standard types.
        // An override that returns a column bypasses the type lookup and the parameter checks.
        return Support::AutoPtr<DSI::DSIResultSetColumn>();
    }
}
}
