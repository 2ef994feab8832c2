// ETPushDownFilter: one conjunct of a WHERE or join condition while the
// materializer offers it to a table, an index or the data engine, and
// whether one of them took it over.
#pragma once

namespace Quarn
{
namespace SQLEngine
{
    class AEBooleanExpr;

    class IPushDownFilter
    {
    public:
        virtual ~IPushDownFilter() = default;

        virtual AEBooleanExpr* GetFilter() const = 0;

        /// Marks the condition as taken over; nothing clears the mark.
        virtual void SetPushedDown() = 0;
        virtual bool WasPushedDown() const = 0;
    };

    class ETPushDownFilter : public IPushDownFilter
    {
    public:
        /// The condition is not owned; a null one throws the invalid-argument error.
        explicit ETPushDownFilter(AEBooleanExpr* in_filter);

        AEBooleanExpr* GetFilter() const override { return m_filter; }
        void SetPushedDown() override { m_isPushedDown = true; }
        bool WasPushedDown() const override { return m_isPushedDown; }

        // The names the materializer reads them by; a filter rewritten for a
        // sub-query answers them for the outer one it stands for.
        virtual AEBooleanExpr* GetCondition() const { return GetFilter(); }
        virtual bool IsPushedDown() const { return WasPushedDown(); }

        /// True marks the condition as taken over; false changes nothing.
        virtual void SetPushedDown(bool in_isPushedDown)
        {
            if (in_isPushedDown)
            {
                SetPushedDown();
            }
        }

    private:
        AEBooleanExpr* m_filter;
        bool m_isPushedDown = false;
    };
}
}
