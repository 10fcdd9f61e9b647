#include "live/refusalmatcher.h"

#include <algorithm>

namespace {

// Failures of cameras that were not refused (no answer, wrong address) need not be kept for long.
const std::size_t kMaxFailed = 16;

} // namespace

void TRefusalMatcher::Refusal()
{
    ++m_nWaitingRefusals;
}

void TRefusalMatcher::OpenFailed(std::uint64_t nId)
{
    if (m_yExplained.erase(nId) > 0)
        return;
    Forget(nId);
    m_yFailed.push_back(nId);
    if (m_yFailed.size() > kMaxFailed)
        m_yFailed.pop_front();
}

void TRefusalMatcher::Explained(std::uint64_t nId)
{
    const auto found = std::find(m_yFailed.begin(), m_yFailed.end(), nId);
    if (found != m_yFailed.end())
        m_yFailed.erase(found);
    else
        m_yExplained.insert(nId);
}

void TRefusalMatcher::Forget(std::uint64_t nId)
{
    m_yFailed.erase(std::remove(m_yFailed.begin(), m_yFailed.end(), nId), m_yFailed.end());
    m_yExplained.erase(nId);
}

std::vector<std::uint64_t> TRefusalMatcher::Pair()
{
    std::vector<std::uint64_t> yRefused;
    // The refused player reports its failure right after the refusal: the newest one is it.
    while (m_nWaitingRefusals > 0 && !m_yFailed.empty()) {
        --m_nWaitingRefusals;
        yRefused.push_back(m_yFailed.back());
        m_yFailed.pop_back();
    }
    return yRefused;
}
