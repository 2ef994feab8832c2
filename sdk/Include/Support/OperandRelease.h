// ReleaseOperands: lets a node of a tree go of its two operands without
// recursing as deep as a chain of such nodes.
//
// A node that calls it from its destructor, while another node holding the
// same kinds of pointers releases its operands on this thread, moves its
// operands into that node's list and returns; the outer call destroys them in
// turn. A chain of ten thousand operators is so destroyed in one loop on any
// thread's stack. Ownership does not change: each operand pointer is only
// moved, then destroyed, so an operand another owner still shares merely
// loses this reference.
#pragma once

#include <utility>
#include <vector>

namespace Quarn
{
namespace Support
{
    template <typename LeftPtr, typename RightPtr>
    class OperandRelease
    {
    public:
        /// Empties both places (which may be empty already) and destroys what
        /// they held, here or in the running release of the same kinds.
        static void Release(LeftPtr& io_left, RightPtr& io_right) noexcept
        {
            if (nullptr != s_running)
            {
                s_running->Hand(io_left, io_right);
                return;
            }
            OperandRelease release;
            release.Hand(io_left, io_right);
            s_running = &release;
            while (!release.m_left.empty() || !release.m_right.empty())
            {
                // The right operand goes before the left one, as members
                // would; a node that either destroys may add to the lists
                // meanwhile.
                if (!release.m_right.empty())
                {
                    RightPtr operand(std::move(release.m_right.back()));
                    release.m_right.pop_back();
                }
                else
                {
                    LeftPtr operand(std::move(release.m_left.back()));
                    release.m_left.pop_back();
                }
            }
            s_running = nullptr;
        }

    private:
        OperandRelease() = default;

        /// Takes the operands into the lists; one the list has no room for
        /// stays in its place and is destroyed with its node, recursing as
        /// before.
        void Hand(LeftPtr& io_left, RightPtr& io_right) noexcept
        {
            try
            {
                m_left.push_back(std::move(io_left));
                m_right.push_back(std::move(io_right));
            }
            catch (...)
            {
            }
        }

        std::vector<LeftPtr> m_left;
        std::vector<RightPtr> m_right;

        static inline thread_local OperandRelease* s_running = nullptr;
    };

    /// OperandRelease<LeftPtr, RightPtr>::Release with the kinds deduced.
    template <typename LeftPtr, typename RightPtr>
    void ReleaseOperands(LeftPtr& io_left, RightPtr& io_right) noexcept
    {
        OperandRelease<LeftPtr, RightPtr>::Release(io_left, io_right);
    }
}
}
