// TableConstraint: a primary-key or unique constraint of CREATE TABLE, as
// column positions in the new table's column list.
#pragma once

#include <memory>
#include <vector>

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace SQLEngine
{
    class PrimaryKeyConstraint;
    class UniqueConstraint;

    class TableConstraint
    {
    public:
        enum Kind : quarn_uint32
        {
            PRIMARY_KEY = 0,
            UNIQUE = 1
        };

        virtual ~TableConstraint() = default;

        virtual std::unique_ptr<TableConstraint> Clone() const = 0;

        /// The constraint as a primary key (invalid operation for another kind).
        virtual const PrimaryKeyConstraint* GetAsPrimaryKeyConstraint() const;

        /// The constraint as a unique constraint (invalid operation for another kind).
        virtual const UniqueConstraint* GetAsUniqueConstraint() const;

        Kind GetKind() const { return m_kind; }
        const std::vector<quarn_uint16>& GetColumns() const { return m_columns; }

    protected:
        TableConstraint(Kind in_kind, const std::vector<quarn_uint16>& in_columns) : m_kind(in_kind), m_columns(in_columns) {}

    private:
        Kind m_kind;
        std::vector<quarn_uint16> m_columns;
    };

    class PrimaryKeyConstraint : public TableConstraint
    {
    public:
        explicit PrimaryKeyConstraint(const std::vector<quarn_uint16>& in_columns) : TableConstraint(PRIMARY_KEY, in_columns) {}

        std::unique_ptr<TableConstraint> Clone() const override { return std::make_unique<PrimaryKeyConstraint>(GetColumns()); }
        const PrimaryKeyConstraint* GetAsPrimaryKeyConstraint() const override { return this; }
    };

    class UniqueConstraint : public TableConstraint
    {
    public:
        explicit UniqueConstraint(const std::vector<quarn_uint16>& in_columns) : TableConstraint(UNIQUE, in_columns) {}

        std::unique_ptr<TableConstraint> Clone() const override { return std::make_unique<UniqueConstraint>(GetColumns()); }
        const UniqueConstraint* GetAsUniqueConstraint() const override { return this; }
    };
}
}
