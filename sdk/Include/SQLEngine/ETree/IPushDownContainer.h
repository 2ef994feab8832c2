// IPushDownContainer: what an operator being materialized hands down to the
// materialization of its operands (filters, sorts and subtree dependencies).
#pragma once

namespace Quarn
{
namespace SQLEngine
{
    class IPushDownContainer
    {
    public:
        virtual ~IPushDownContainer() = default;
    };
}
}
