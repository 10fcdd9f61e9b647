#pragma once

#include "settings/result.h"

#include <gtest/gtest.h>

// ASSERT_TRUE(Succeeded(...)): a failure prints the text the result carried.
template <class T> testing::AssertionResult Succeeded(const zelto::Result<T>& result)
{
    if (result.ok())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "failed: " << result.error().toStdString();
}
