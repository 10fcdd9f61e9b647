#pragma once

#include <string>

// Table cases are named by their row, not by a dump of their bytes.
inline const auto caseIndex = [](const auto& info) { return "row" + std::to_string(info.index); };
