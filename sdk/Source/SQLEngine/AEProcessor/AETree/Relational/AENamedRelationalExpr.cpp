// AENamedRelationalExpr: correlation names, column aliases and the matching of
// qualified column references.
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"

#include "SQLEngine/AETree/Value/AEColumnInfo.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/NumberConverter.h"

namespace Quarn
{
namespace SQLEngine
{
    AENamedRelationalExpr::AENamedRelationalExpr(const AENamedRelationalExpr& in_other)
        : AERelationalExpr(in_other), m_corName(in_other.m_corName)
    {
        m_copiedAliasNames.reserve(in_other.m_columnAliases.size());
        for (const Support::AutoPtr<AEColumnAlias>& alias : in_other.m_columnAliases)
        {
            m_copiedAliasNames.push_back(alias->GetAliasName());
        }
    }

    AENamedRelationalExpr::~AENamedRelationalExpr()
    {
        NotifyRegisteredColumns(this);
    }

    void AENamedRelationalExpr::RebuildColumnAliases()
    {
        m_columnAliases.clear();
        for (size_t i = 0; i < m_copiedAliasNames.size(); ++i)
        {
            m_columnAliases.push_back(
                Support::MakeAutoPtr<AEColumnAlias>(this, static_cast<quarn_uint16>(i), m_copiedAliasNames[i]));
        }
        m_copiedAliasNames.clear();
    }

    DSI::IColumn* AENamedRelationalExpr::GetColumn(quarn_uint16 in_column)
    {
        if (m_columnAliases.empty())
        {
            return GetBaseColumn(in_column);
        }
        if (in_column < m_columnAliases.size())
        {
            return m_columnAliases[in_column].Get();
        }
        QR_THROW_INVALID_ARGUMENT();
    }

    void AENamedRelationalExpr::GetColumnNames(std::vector<quarn_wstring>& out_names) const
    {
        out_names.clear();
        for (const Support::AutoPtr<AEColumnAlias>& alias : m_columnAliases)
        {
            out_names.push_back(alias->GetAliasName());
        }
    }

    void AENamedRelationalExpr::GetQualifiedTableName(AEQColumnName& io_name)
    {
        GetCatalogName(io_name.m_catalog);
        GetSchemaName(io_name.m_schema);
        GetTableName(io_name.m_table);
    }

    bool AENamedRelationalExpr::MatchName(
        const AEQColumnName& in_qColName,
        bool in_unquotedCaseSensitive,
        bool in_quotedCaseSensitive)
    {
        if (0 == in_qColName.m_table.GetLength())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // A part that was given never equals a name the relation reports as
        // empty; an empty part of the reference matches any. Each name is
        // fetched only when its part is compared: a qualified column in a
        // chain of joins is matched against every relation of the chain.
        using NameGetter = quarn_wstring& (AENamedRelationalExpr::*)(quarn_wstring&);
        auto partMatches = [&](const quarn_wstring& in_part, bool in_quoted, NameGetter in_get) {
            if (0 == in_part.GetLength())
            {
                return true;
            }
            quarn_wstring mine;
            (this->*in_get)(mine);
            const bool caseSensitive = in_quoted ? in_quotedCaseSensitive : in_unquotedCaseSensitive;
            return (0 < mine.GetLength()) && AEUtils::NamesEqual(in_part, mine, caseSensitive);
        };
        return partMatches(in_qColName.m_table, in_qColName.m_isTableQuoted, &AENamedRelationalExpr::GetTableName) &&
               partMatches(in_qColName.m_schema, in_qColName.m_isSchemaQuoted, &AENamedRelationalExpr::GetSchemaName) &&
               partMatches(in_qColName.m_catalog, in_qColName.m_isCatalogQuoted, &AENamedRelationalExpr::GetCatalogName);
    }

    bool AENamedRelationalExpr::FindQColumn(
        const AEQColumnName& in_qColName,
        bool in_unquotedCaseSensitive,
        bool in_quotedCaseSensitive,
        AEColumnInfo& io_columnInfo)
    {
        if (0 == in_qColName.m_column.GetLength())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        const bool isQualified = 0 < in_qColName.m_table.GetLength();
        if (isQualified && !MatchName(in_qColName, in_unquotedCaseSensitive, in_quotedCaseSensitive))
        {
            return false;
        }
        quarn_uint16 index = QR_INVALID_COLUMN_NUMBER;
        const bool caseSensitive = in_qColName.m_isColumnQuoted ? in_quotedCaseSensitive : in_unquotedCaseSensitive;
        if (FindColumn(in_qColName.m_column, index, caseSensitive))
        {
            io_columnInfo.SetColNum(index);
            io_columnInfo.SetNamedRelationalExpr(this);
            return true;
        }
        if (isQualified)
        {
            QR_THROW(QRSqlErrorException(
                QR_ERR_COLUMN_NOT_FOUND,
                Support::LocalizableStringVecBuilder(1).AddParameter(AEUtils::GetQColString(in_qColName)).GetParameters()));
        }
        return false;
    }

    void AENamedRelationalExpr::OverrideColumnNames(const std::vector<quarn_wstring>& in_names)
    {
        const quarn_uint16 count = GetColumnCount();
        if (in_names.size() != count)
        {
            QR_THROW(QRSqlErrorException(
                QR_ERR_COR_SPEC_INVALID_NUM_COLUMNS,
                Support::LocalizableStringVecBuilder(3)
                    .AddParameter(m_corName)
                    .AddParameter(Support::NumberConverter::ConvertUInt16ToWString(count))
                    .AddParameter(Support::NumberConverter::ConvertUInt64ToWString(in_names.size()))
                    .GetParameters()));
        }
        std::vector<Support::AutoPtr<AEColumnAlias>> aliases;
        aliases.reserve(count);
        for (quarn_uint16 i = 0; i < count; ++i)
        {
            aliases.push_back(Support::MakeAutoPtr<AEColumnAlias>(this, i, in_names[i]));
        }
        m_columnAliases.swap(aliases);
    }

    void AENamedRelationalExpr::OverrideCorrelationSpec(
        AENamedRelationalExpr* in_other,
        const std::vector<quarn_uint16>& in_columnIndexes)
    {
        if (nullptr == in_other)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if (0 < in_other->m_corName.GetLength())
        {
            m_corName = in_other->m_corName;
        }
        if (in_other->m_columnAliases.empty())
        {
            return;
        }
        if (GetColumnCount() != in_columnIndexes.size())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_columnAliases.clear();
        for (size_t i = 0; i < in_columnIndexes.size(); ++i)
        {
            const quarn_uint16 source = in_columnIndexes[i];
            if (source >= in_other->m_columnAliases.size())
            {
                QR_THROW_INVALID_ARGUMENT();
            }
            m_columnAliases.push_back(Support::MakeAutoPtr<AEColumnAlias>(
                this, static_cast<quarn_uint16>(i), in_other->m_columnAliases[source]->GetAliasName()));
        }
    }

    void AENamedRelationalExpr::OverrideCorrelationSpec(AENamedRelationalExpr* in_other)
    {
        std::vector<quarn_uint16> identity(GetColumnCount());
        for (size_t i = 0; i < identity.size(); ++i)
        {
            identity[i] = static_cast<quarn_uint16>(i);
        }
        OverrideCorrelationSpec(in_other, identity);
    }
}
}
