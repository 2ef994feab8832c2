// AENamedRelationalExpr: the base of the relations that a query can name and
// qualify columns with: a correlation name, optional column aliases, and the
// rules by which a qualified column reference is matched and resolved.
#pragma once

#include <vector>

#include "SQLEngine/AETree/Relational/AEColumnAlias.h"
#include "SQLEngine/AETree/AEQColumnName.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AENamedRelationalExpr : public AERelationalExpr
    {
    public:
        ~AENamedRelationalExpr() override;

        DSI::IColumn* GetColumn(quarn_uint16 in_column) override;

        bool IsNamedRelationalExpr() const override { return true; }
        AE_OVERRIDE_DOWNCAST(NamedRelationalExpr)

        bool FindQColumn(
            const AEQColumnName& in_qColName,
            bool in_unquotedCaseSensitive,
            bool in_quotedCaseSensitive,
            AEColumnInfo& io_columnInfo) override;

        virtual quarn_wstring& GetCatalogName(quarn_wstring& out_name) = 0;
        virtual quarn_wstring& GetSchemaName(quarn_wstring& out_name) = 0;
        virtual quarn_wstring& GetTableName(quarn_wstring& out_name) = 0;

        /// The relation's own column, without its alias.
        virtual DSI::IColumn* GetBaseColumn(quarn_uint16 in_column) = 0;

        void SetCorrelationName(const quarn_wstring& in_corName) { m_corName = in_corName; }
        const quarn_wstring& GetCorrelationName() const { return m_corName; }

        bool HasColumnNames() const { return !m_columnAliases.empty(); }
        void GetColumnNames(std::vector<quarn_wstring>& out_names) const;
        void GetQualifiedTableName(AEQColumnName& io_name);

        /// Whether the qualifier of the name designates this relation.
        bool MatchName(const AEQColumnName& in_qColName, bool in_unquotedCaseSensitive, bool in_quotedCaseSensitive);

        /// Replaces the names of the output columns.
        void OverrideColumnNames(const std::vector<quarn_wstring>& in_names);

        /// Takes over the correlation name and the column names of another
        /// relation; column i here takes the name of its column at index i.
        void OverrideCorrelationSpec(AENamedRelationalExpr* in_other, const std::vector<quarn_uint16>& in_columnIndexes);
        void OverrideCorrelationSpec(AENamedRelationalExpr* in_other);

    protected:
        AENamedRelationalExpr() = default;

        /// Copies the correlation name; the column aliases are rebuilt by
        /// RebuildColumnAliases once the copy's own columns exist.
        AENamedRelationalExpr(const AENamedRelationalExpr& in_other);

        /// Rebuilds the aliases copied from the source over this relation's
        /// own base columns, so that a copy never reads its source's columns.
        void RebuildColumnAliases();

    private:
        quarn_wstring m_corName;
        std::vector<Support::AutoPtr<AEColumnAlias>> m_columnAliases;
        // The names of the source's aliases, kept by the copy constructor
        // until the subclass part exists.
        std::vector<quarn_wstring> m_copiedAliasNames;
    };
}
}
