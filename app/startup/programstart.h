#pragma once

#include <memory>

#include "app/startup/sessionbusguard.h"

class TZeltoApplication;

namespace zelto {

// The start every process of the program goes through, in the one order it needs: the session-bus
// guard, the attributes that must precede the application object, the application object, its
// set-up, and the guard settled. The program, its tests and its benchmarks all start this way, so
// what they measure and check is what users run. The application lives as long as this object.
class ProgramStart {
public:
    // What a display that is named but cannot be opened does while the application object is made.
    enum class NoDisplay { Abort, EndWithReason };

    ProgramStart(int& argc, char** argv, NoDisplay eNoDisplay = NoDisplay::Abort);
    ~ProgramStart();
    ProgramStart(const ProgramStart&) = delete;
    ProgramStart& operator=(const ProgramStart&) = delete;

    TZeltoApplication& application() { return *m_cApp; }

private:
    TSessionBusGuard m_busGuard; // made first: the application object's bridge looks for the bus
    std::unique_ptr<TZeltoApplication> m_cApp;
};

} // namespace zelto
