#pragma once

#include <QString>
#include <QtGlobal>

namespace zelto {

// Where the program's messages go once install() has run: each one as a line on standard error and
// at the end of "zelto.log" in the data folder (owner-only). When the file would grow past
// kMaxFileSize it becomes "zelto.log.1", replacing the one before, and a new file starts. Every
// password inside an address is masked before the line is written anywhere, and control and bidi
// characters (a device's name may carry them) are written as escapes, so no text forges a line.
class MessageLog {
public:
    static constexpr qint64 kMaxFileSize = 1024 * 1024;
    static const char* const FileName;

    static void install();
    static void uninstall();

    // One line as written: time, level, category and the masked text.
    static QString line(QtMsgType eType, const char* sCategory, const QString& sText);
    // sText with line breaks, other control characters and text direction marks as \n, \xHH, \uHHHH.
    static QString printable(const QString& sText);
    // Appends a finished line to the log file at sPath, rotating it first when it is full.
    static void append(const QString& sPath, const QByteArray& line);
};

} // namespace zelto
