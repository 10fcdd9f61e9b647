#pragma once

#include <functional>
#include <optional>

// The one entry of every test executable (zelto_testmain, or zelto_testmain_app with the program's
// application object): the process gets a home and XDG folders of its own and no session bus, so no
// test reads the user's mpv configuration, settings or key, meets another test's files, or reaches
// the desktop's secret store; the program's texts stay Bulgarian whatever the machine's language; then
// GoogleTest runs.
namespace zelto::test {

// Points HOME and the XDG folders of this process at fresh folders of its own (removed when the
// process ends) and forgets the session bus. Once per process; later calls do nothing.
void IsolateProcess();

// What one test executable adds to the entry, set from a static initialiser in its own sources (each
// returns true). A step that returns a value ends the process with it instead of running the tests.
using EntryStep = std::function<std::optional<int>(int argc, char** argv)>;
// With the command line and environment as given, before anything else: a helper mode the
// executable's own tests start it in.
bool SetHelperMode(EntryStep fnStep);
// In the process's own folders, just before the application object: options of its own and what
// must outlive the tests.
bool SetBeforeStart(EntryStep fnStep);

// The entry itself, for the two mains: fnRun makes the application object (or none) and calls
// RunGoogleTest.
int RunEntry(int& argc, char** argv, const std::function<int()>& fnRun);
int RunGoogleTest(int& argc, char** argv);

} // namespace zelto::test
