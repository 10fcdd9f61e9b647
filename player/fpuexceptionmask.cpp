/*
 * Disables traps for four floating-point exceptions while an object lives, then restores those
 * that were enabled before.
 */
#include "player/fpuexceptionmask.h"

#include <cfenv>

namespace {
constexpr int kMasked = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW;
}

TFPUExceptionMask::TFPUExceptionMask() : m_nPrevEnabled(fegetexcept())
{
    fedisableexcept(kMasked);
}

TFPUExceptionMask::~TFPUExceptionMask()
{
    fedisableexcept(kMasked);
    feenableexcept(m_nPrevEnabled & kMasked);
}
