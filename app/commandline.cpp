/*
 * Turns the argument list into one decision (run, help, version or error) plus the addresses to
 * play, and prints the reply for the decisions that end the program. Parse works from left to
 * right and returns at the first help, version or mistake, so arguments after it are not looked
 * at. main then calls Answer for any action but Run and uses its result as the exit status.
 */
#include "app/commandline.h"

#include <ostream>

#include "mainwindow/addresstext.h"

namespace zelto {

CommandLine CommandLine::Parse(const QStringList& yArgs, const QString& sWorkingFolder)
{
    CommandLine line;
    bool bOptionsEnded = false;
    for (const QString& sArg : yArgs) {
        // Once "--" has been seen nothing counts as an option: in "-- -h" the "-h" is normalized
        // as an address, and so is a second "--". Before that, even a lone "-" is an unknown
        // option.
        const bool bOption = !bOptionsEnded && sArg.startsWith(QLatin1Char('-'));
        if (bOption && sArg == QLatin1String("--")) {
            bOptionsEnded = true;
        } else if (bOption && (sArg == QLatin1String("--help") || sArg == QLatin1String("-h"))) {
            line.m_eAction = Action::Help;
            return line;
        } else if (bOption && sArg == QLatin1String("--version")) {
            line.m_eAction = Action::Version;
            return line;
        } else if (bOption) {
            line.m_eAction = Action::Error;
            line.m_sError = QStringLiteral("unknown option '%1'").arg(sArg);
            return line;
        } else {
            const Result<QString> address = AddressText::Normalize(sArg, sWorkingFolder);
            if (!address.ok()) {
                line.m_eAction = Action::Error;
                line.m_sError = address.error();
                return line;
            }
            line.m_yAddresses.append(address.value());
        }
    }
    return line;
}

int CommandLine::Answer(std::ostream& out, std::ostream& err) const
{
    switch (m_eAction) {
    case Action::Help:
        out << HelpText().toStdString();
        return 0;
    case Action::Version:
        out << VersionText().toStdString();
        return 0;
    case Action::Error:
    case Action::Run:
        break;
    }
    // Run would also arrive here, with an empty reason and status 2, so the caller has to check
    // action() first.
    err << "zelto: " << m_sError.toStdString() << "\nTry 'zelto --help' for more information.\n";
    return kUsageError;
}

QString CommandLine::HelpText()
{
    return QStringLiteral(
        "Usage: zelto [ADDRESS...]\n"
        "Watch IP cameras and play media files.\n"
        "\n"
        "Each ADDRESS (a stream URL such as rtsp://camera/stream, or a media file) plays in a tab of\n"
        "its own. When ZELTO Player is already running, the addresses open in its window.\n"
        "More than MAX_TABS_AT_ONCE new tabs (16 unless the settings say otherwise) open only\n"
        "when you agree.\n"
        "\n"
        "  -h, --help     show this help and exit\n"
        "      --version  show the version and exit\n");
}

QString CommandLine::VersionText()
{
    return QStringLiteral("ZELTO Player " ZELTO_VERSION "\n");
}

} // namespace zelto
