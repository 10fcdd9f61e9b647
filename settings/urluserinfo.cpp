/*
 * Locates the credentials of an address once, in the constructor, as indexes into a copy of the
 * text that no member changes afterwards. The readers cut pieces out between those indexes, and
 * the editing members build a new string around them, so the object itself keeps describing the
 * old address. Masking, protecting and revealing all go through withPassword(), and maskedInText()
 * runs the same parsing over each address it finds in running text.
 */
#include "settings/urluserinfo.h"

#include "settings/passwordprotector.h"

#include <QUrl>

namespace zelto {

namespace {

const QString kSchemeSeparator = QStringLiteral("://");
const QString kMask = QStringLiteral("***");

int authorityEnd(const QString& sUrl, int nFrom)
{
    for (int i = nFrom; i < sUrl.size(); ++i) {
        const QChar c = sUrl.at(i);
        if (c == QLatin1Char('/') || c == QLatin1Char('?') || c == QLatin1Char('#'))
            return i;
    }
    return int(sUrl.size());
}

// In running text an address also ends at a blank or at the quote or bracket around it.
int authorityEndInText(const QString& sText, int nFrom)
{
    static const QString s_sEnds = QStringLiteral("/?#'\"<>()[]{}");
    for (int i = nFrom; i < sText.size(); ++i) {
        const QChar c = sText.at(i);
        if (c.isSpace() || s_sEnds.contains(c))
            return i;
    }
    return int(sText.size());
}

} // namespace

UrlUserInfo::UrlUserInfo(const QString& sUrl) : m_sUrl(sUrl)
{
    const int nScheme = int(sUrl.indexOf(kSchemeSeparator));
    if (nScheme < 0)
        return;
    m_nAuthStart = nScheme + int(kSchemeSeparator.size());
    m_nAuthEnd = authorityEnd(sUrl, m_nAuthStart);
    // Searching backwards from the authority's end keeps an "@" in the path out and lets a
    // password contain a raw one. With no "@" in the authority the search can run on into the text
    // before "://", hence the check against m_nAuthStart.
    const int nAt = int(sUrl.lastIndexOf(QLatin1Char('@'), m_nAuthEnd - 1));
    if (nAt < m_nAuthStart)
        return;
    m_nAt = nAt;
    // A colon beyond the "@" belongs to the port, so it does not count.
    const int nColon = int(sUrl.indexOf(QLatin1Char(':'), m_nAuthStart));
    if (nColon >= 0 && nColon < m_nAt)
        m_nColon = nColon;
}

bool UrlUserInfo::hasScheme() const
{
    return m_nAuthStart >= 0;
}
bool UrlUserInfo::hasUserInfo() const
{
    return m_nAt >= 0;
}
bool UrlUserInfo::hasPassword() const
{
    return m_nColon >= 0;
}
QString UrlUserInfo::url() const
{
    return m_sUrl;
}

QString UrlUserInfo::user() const
{
    if (!hasUserInfo())
        return QString();
    const int nEnd = hasPassword() ? m_nColon : m_nAt;
    return m_sUrl.mid(m_nAuthStart, nEnd - m_nAuthStart);
}

QString UrlUserInfo::password() const
{
    if (!hasPassword())
        return QString();
    return m_sUrl.mid(m_nColon + 1, m_nAt - m_nColon - 1);
}

QString UrlUserInfo::withPassword(const QString& sPassword) const
{
    if (!hasUserInfo())
        return m_sUrl;
    // Without a password the insertion point is the "@" and a colon is added: "me@cam" becomes
    // "me:pw@cam". The text goes in as given, so callers encode it first.
    const int nFrom = hasPassword() ? m_nColon + 1 : m_nAt;
    const QString sInsert = hasPassword() ? sPassword : QLatin1Char(':') + sPassword;
    return m_sUrl.left(nFrom) + sInsert + m_sUrl.mid(m_nAt);
}

QString UrlUserInfo::withUserInfo(const QString& sUser, const QString& sPassword) const
{
    if (!hasScheme())
        return m_sUrl;
    QString sInfo;
    // An empty user drops the password as well.
    if (!sUser.isEmpty())
        sInfo =
            sPassword.isEmpty() ? sUser + QLatin1Char('@') : sUser + QLatin1Char(':') + sPassword + QLatin1Char('@');
    const int nRest = hasUserInfo() ? m_nAt + 1 : m_nAuthStart;
    return m_sUrl.left(m_nAuthStart) + sInfo + m_sUrl.mid(nRest);
}

QString UrlUserInfo::masked() const
{
    // An empty password, as in "me:@cam", is left alone.
    return hasPassword() && !password().isEmpty() ? withPassword(kMask) : m_sUrl;
}

QString UrlUserInfo::unmasked(const QString& sOriginal) const
{
    const UrlUserInfo original(sOriginal);
    if (password() != kMask || !original.hasPassword())
        return m_sUrl;
    return withPassword(original.password());
}

QString UrlUserInfo::withProtectedPassword() const
{
    const QString sPassword = password();
    if (sPassword.isEmpty() || PasswordProtector::isProtected(sPassword))
        return m_sUrl;
    return withPassword(PasswordProtector::protect(sPassword));
}

QString UrlUserInfo::withRevealedPassword() const
{
    const QString sPassword = password();
    if (!PasswordProtector::isProtected(sPassword))
        return m_sUrl;
    return withPassword(PasswordProtector::reveal(sPassword));
}

QString UrlUserInfo::encoded(const QString& sPlain)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(sPlain));
}

QString UrlUserInfo::decoded(const QString& sEncoded)
{
    return QUrl::fromPercentEncoding(sEncoded.toUtf8());
}

QString UrlUserInfo::maskedInText(const QString& sText)
{
    QString sResult = sText;
    int nFrom = 0;
    for (int nScheme; (nScheme = int(sResult.indexOf(kSchemeSeparator, nFrom))) >= 0;) {
        const int nStart = nScheme + int(kSchemeSeparator.size());
        const int nEnd = authorityEndInText(sResult, nStart);
        // The piece gets its "://" back because the constructor finds no authority without one.
        const QString sMasked = UrlUserInfo(sResult.mid(nStart, nEnd - nStart).prepend(kSchemeSeparator)).masked();
        sResult.replace(nStart, nEnd - nStart, sMasked.mid(kSchemeSeparator.size()));
        // Continues after the masked text, whose length may differ: "me:secret@cam" has 13
        // characters, "me:***@cam" 10.
        nFrom = nStart + int(sMasked.size() - kSchemeSeparator.size());
    }
    return sResult;
}

} // namespace zelto
