#pragma once

#include <ostream>
#include <string>

// Table cases are named by their row, and shown by a short readable label instead of a dump of
// their bytes (CTest lists that label beside the test's name, so it keeps to plain characters).
inline const auto caseIndex = [](const auto& info) { return "row" + std::to_string(info.index); };

inline void printLabel(const std::string& sText, std::ostream* pOut)
{
    for (const char c : sText)
        *pOut << ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '.' ||
                    c == ':' || c == '/' || c == '@' || c == '-' || c == '=' || c == ',' || c == '&'
                ? c
                : '_');
}
