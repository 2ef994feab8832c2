// ETCloseOnExit: closes an opened node of the execution tree when the scope
// that holds it ends, also when it ends by an exception. A failing Close
// propagates, except while another exception is already on its way out: that
// first error is the one kept.
#pragma once

#include <exception>

namespace Quarn
{
namespace SQLEngine
{
    template <typename T>
    class ETCloseOnExit
    {
    public:
        explicit ETCloseOnExit(T& in_node) : m_node(in_node), m_uncaught(std::uncaught_exceptions()) {}
        ~ETCloseOnExit() noexcept(false)
        {
            if (std::uncaught_exceptions() <= m_uncaught)
            {
                m_node.Close();
                return;
            }
            try
            {
                m_node.Close();
            }
            catch (...)
            {
            }
        }

        ETCloseOnExit(const ETCloseOnExit&) = delete;
        ETCloseOnExit& operator=(const ETCloseOnExit&) = delete;

    private:
        T& m_node;
        int m_uncaught;
    };
}
}
