#pragma once

// Masks the floating-point exceptions invalid operation, division by zero,
// overflow and underflow for its lifetime and restores the previous mask after.
// libmpv and the drivers it loads assume they are masked.
class TFPUExceptionMask {
public:
    TFPUExceptionMask();
    ~TFPUExceptionMask();
    TFPUExceptionMask(const TFPUExceptionMask&) = delete;
    TFPUExceptionMask& operator=(const TFPUExceptionMask&) = delete;

private:
    int m_nPrevEnabled;
};
