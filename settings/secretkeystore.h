#pragma once

#include <string>

namespace zelto {

// The desktop's secret store (Secret Service over D-Bus, through libsecret) as the home of the
// password key. Every call gives up after a few seconds, so a locked or absent service never
// holds the program up; a session without a bus is not even asked.
class SecretKeyStore {
public:
    enum class Answer { Found, Missing, Unavailable };

    // True when a session bus is configured, so asking it cannot start one as a side effect.
    static bool sessionBusConfigured();
    // The stored key text, when the service answers and holds one.
    static Answer lookup(std::string& sKeyText);
    // True when the service took the key.
    static bool store(const std::string& sKeyText);
};

} // namespace zelto
