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
        ~ETPushDownFilter() override = default;

        ETPushDownFilter(const ETPushDownFilter&) = delete;
        ETPushDownFilter& operator=(const ETPushDownFilter&) = delete;

        AEBooleanExpr* GetFilter() const override { return GetCondition(); }
        void SetPushedDown() override { SetPushedDown(true); }
        bool WasPushedDown() const override { return IsPushedDown(); }

        // The names the materializer reads them by; a filter that stands for
        // another one (a conjunct carried into a sub-query) overrides these.
        virtual AEBooleanExpr* GetCondition() const { return m_filter; }
        virtual bool IsPushedDown() const { return m_isPushedDown; }

        /// True marks the condition as taken over; false changes nothing.
        virtual void SetPushedDown(bool in_isPushedDown)
        {
            if (in_isPushedDown)
            {
                m_isPushedDown = true;
            }
        }

    private:
        AEBooleanExpr* m_filter;
        bool m_isPushedDown = false;
    };
}
}
