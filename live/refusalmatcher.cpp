#include "live/refusalmatcher.h"

#include <algorithm>

namespace {

// Failures of cameras that were not refused (no answer, wrong address) need not be kept for long.
const std::size_t kMaxFailed = 16;

} // namespace

std::uint64_t TRefusalMatcher::Refusal()
{
    if (m_yFailed.empty()) {
        ++m_nWaitingRefusals;
        return 0;
    }
    // The refused player reports its failure right after the refusal: the newest one is it.
    const std::uint64_t nId = m_yFailed.back();
    m_yFailed.pop_back();
    return nId;
}

bool TRefusalMatcher::OpenFailed(std::uint64_t nId)
{
    if (m_nWaitingRefusals > 0) {
        --m_nWaitingRefusals;
        return true;
    }
    Forget(nId);
    m_yFailed.push_back(nId);
    if (m_yFailed.size() > kMaxFailed)
        m_yFailed.pop_front();
    return false;
}

void TRefusalMatcher::Forget(std::uint64_t nId)
{
    m_yFailed.erase(std::remove(m_yFailed.begin(), m_yFailed.end(), nId), m_yFailed.end());
}
