#pragma once

#include <stdexcept>
#include <string>

// Raised only by CheckError when asked to; the engine itself reports failures by result code.
class TMPVException : public std::runtime_error {
public:
    explicit TMPVException(const std::string& sMsg) : std::runtime_error(sMsg) { }
};
