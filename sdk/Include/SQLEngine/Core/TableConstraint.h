// TableConstraint: a primary key or unique constraint of CREATE TABLE, as
// the positions of its columns in the statement's column list, in the order
// the statement names them.  The DDL builder makes them, the data engine's
// CREATE TABLE reads them.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    class PrimaryKeyConstraint;
    class UniqueConstraint;

    enum TableConstraintKind : quarn_uint32
    {
        TC_PRIMARY_KEY = 0,
        TC_UNIQUE = 1
    };

    class TableConstraint
    {
    public:
        virtual ~TableConstraint() = default;

        virtual Support::AutoPtr<TableConstraint> Clone() const = 0;

        /// The typed forms; the class that is not the form raises QRInvalidOperationException.
        virtual PrimaryKeyConstraint* GetAsPrimaryKeyConstraint();
        virtual UniqueConstraint* GetAsUniqueConstraint();

        TableConstraintKind GetConstraintKind() const { return m_kind; }
        const std::vector<quarn_uint16>& GetColumns() const { return m_columns; }

    protected:
        TableConstraint(TableConstraintKind in_kind, std::vector<quarn_uint16> in_columns) :
            m_kind(in_kind),
            m_columns(std::move(in_columns))
        {
        }

    private:
        const TableConstraintKind m_kind;
        const std::vector<quarn_uint16> m_columns;
    };

    class PrimaryKeyConstraint : public TableConstraint
    {
    public:
        explicit PrimaryKeyConstraint(std::vector<quarn_uint16> in_columns) :
            TableConstraint(TC_PRIMARY_KEY, std::move(in_columns))
        {
        }

        Support::AutoPtr<TableConstraint> Clone() const override;
        PrimaryKeyConstraint* GetAsPrimaryKeyConstraint() override { return this; }
    };

    class UniqueConstraint : public TableConstraint
    {
    public:
        explicit UniqueConstraint(std::vector<quarn_uint16> in_columns) :
            TableConstraint(TC_UNIQUE, std::move(in_columns))
        {
        }

        Support::AutoPtr<TableConstraint> Clone() const override;
        UniqueConstraint* GetAsUniqueConstraint() override { return this; }
    };
}
}
