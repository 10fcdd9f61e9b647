#pragma once

#include <QString>
#include <QStringList>

#include <iosfwd>

namespace zelto {

// The program's command line: "zelto [ADDRESS...]", "--help", "--version". Read before the
// application object exists, so that help, version and mistakes need no display.
class CommandLine {
public:
    enum class Action { Run, Help, Version, Error };

    // yArgs without the program name; relative file names are taken from sWorkingFolder.
    static CommandLine Parse(const QStringList& yArgs, const QString& sWorkingFolder);

    Action action() const { return m_eAction; }
    // Absolute file names and URLs, in the order given.
    const QStringList& addresses() const { return m_yAddresses; }
    const QString& error() const { return m_sError; }

    // For Help, Version and Error: prints what the user asked for or the mistake and returns the exit
    // status (0, or 2 for a mistake). Not for Run.
    int Answer(std::ostream& out, std::ostream& err) const;

    static QString HelpText();
    static QString VersionText();

    static constexpr int kUsageError = 2;

private:
    Action m_eAction = Action::Run;
    QStringList m_yAddresses;
    QString m_sError;
};

} // namespace zelto
