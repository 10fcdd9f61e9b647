#include "mainwindow/addresstext.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>

#include "settings/urluserinfo.h"

namespace zelto {

namespace {

bool hasControlCharacter(const QString& sText)
{
    for (const QChar c : sText)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

// "scheme://..." with a scheme of two letters at least, so that "C:/x" style names never count.
bool hasScheme(const QString& sText)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+://"));
    return re.match(sText).hasMatch();
}

} // namespace

bool AddressText::IsPlain(const QString& sAddress)
{
    // Existence is not checked: a path that passes may still name no file.
    return !sAddress.isEmpty() && !hasControlCharacter(sAddress) &&
        (hasScheme(sAddress) || QDir::isAbsolutePath(sAddress));
}

Result<QString> AddressText::Normalize(const QString& sText, const QString& sWorkingFolder)
{
    if (sText.isEmpty() || hasControlCharacter(sText)) {
        // Not echoed: control characters would reach the terminal.
        return Failure{QStringLiteral("an empty address, or one with control characters, cannot be played")};
    }
    QString sPath = sText;
    if (hasScheme(sText)) {
        const QUrl url(sText);
        if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
            return sText; // its escapes stay as the user wrote them
        sPath = url.toLocalFile();
        // "%09" and the like stand for control characters only once decoded.
        if (hasControlCharacter(sPath))
            return Failure{QStringLiteral("an empty address, or one with control characters, cannot be played")};
    }
    const QFileInfo file(QDir(sWorkingFolder).absoluteFilePath(sPath));
    if (!file.isFile())
        return Failure{QStringLiteral("no such file: %1").arg(sText)};
    return QDir::cleanPath(file.absoluteFilePath());
}

QString AddressText::Title(const QString& sAddress)
{
    if (hasScheme(sAddress))
        return UrlUserInfo(sAddress).masked();
    const QString sName = QFileInfo(sAddress).fileName();
    // A path ending in a slash has no file name, so the whole address serves.
    return sName.isEmpty() ? sAddress : sName;
}

QStringList AddressText::FromMimeData(const QMimeData* data)
{
    QStringList yTexts;
    if (data->hasUrls()) {
        for (const QUrl& url : data->urls())
            yTexts.append(url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded));
    } else if (data->hasText()) {
        yTexts = data->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QStringList yAddresses;
    for (const QString& sText : yTexts) {
        // Only absolute names: a drop has no working folder of its own.
        const QString sTrimmed = sText.trimmed();
        if (!hasScheme(sTrimmed) && !QDir::isAbsolutePath(sTrimmed))
            continue;
        // The root folder is a mere filler, as relative names were skipped above.
        const Result<QString> address = Normalize(sTrimmed, QDir::rootPath());
        if (address.ok())
            yAddresses.append(address.value());
    }
    return yAddresses;
}

} // namespace zelto
