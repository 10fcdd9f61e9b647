/*
 * Builds the addresses the player receives by splicing an encoded login in after "://", and leaves
 * parsing, stripping and masking to UrlUserInfo. PlaySubStream runs PlayRow on copies of the row,
 * so both streams follow the same login rules. No state is kept between calls;
 * DropRowLoginFromSubStream alone changes the row it is given.
 */
#include "catalogue/streamaddress.h"

#include "settings/urluserinfo.h"

namespace zelto {

namespace {

const QString kSchemeSeparator = QStringLiteral("://");
const QString kLocalFile = QStringLiteral("local file");

QString userInfo(const QString& sUser, const QString& sPassword)
{
    return UrlUserInfo::encoded(sUser) + QLatin1Char(':') + UrlUserInfo::encoded(sPassword) + QLatin1Char('@');
}

} // namespace

QString PlayRow(const CameraRecord& row)
{
    if (row.PROTOCOL == kLocalFile)
        return row.URL;
    // A user name of blanks counts as none, and the password is then left out too.
    const bool hasUser = !row.username.trimmed().isEmpty();
    const int separator = row.URL.indexOf(kSchemeSeparator);
    if (separator >= 0) {
        if (!hasUser)
            return row.URL;
        const int tail = separator + kSchemeSeparator.size();
        return row.URL.left(tail) + userInfo(row.username, row.password) + row.URL.mid(tail);
    }
    return row.PROTOCOL + kSchemeSeparator + (hasUser ? userInfo(row.username, row.password) : QString()) + row.URL;
}

QString PlaySubStream(const CameraRecord& row)
{
    CameraRecord sub = row;
    sub.URL = row.SUBSTREAM;
    CameraRecord anonymous = sub;
    // Without a user name PlayRow adds no login but still supplies a missing protocol, so a login
    // found below is the sub stream's own.
    anonymous.username.clear();
    const QString sOwnLogin = PlayRow(anonymous);
    return UrlUserInfo(sOwnLogin).hasUserInfo() ? sOwnLogin : PlayRow(sub);
}

bool DropRowLoginFromSubStream(CameraRecord& row)
{
    const UrlUserInfo sub(row.SUBSTREAM);
    // The address holds its login encoded and the row holds it plain, hence the decoding before
    // comparing.
    if (!sub.hasUserInfo() || UrlUserInfo::decoded(sub.user()) != row.username ||
        UrlUserInfo::decoded(sub.password()) != row.password)
        return false;
    row.SUBSTREAM = sub.withUserInfo(QString(), QString());
    return true;
}

QString AddCredentialsToURL(const QString& sUrl, const QString& sUser, const QString& sPassword)
{
    const UrlUserInfo address(sUrl);
    if (!address.hasScheme() || sUser.isEmpty() || sPassword.isEmpty())
        return sUrl;
    if (address.hasUserInfo())
        return address.withUserInfo(UrlUserInfo::encoded(sUser), UrlUserInfo::encoded(sPassword));
    const int tail = sUrl.indexOf(kSchemeSeparator) + kSchemeSeparator.size();
    if (sUrl.indexOf(QLatin1Char('@'), tail) >= 0)
        return sUrl;
    return sUrl.left(tail) + userInfo(sUser, sPassword) + sUrl.mid(tail);
}

bool SameStreamAddress(const QString& sUrl, const QString& sOther)
{
    return UrlUserInfo(sUrl).withUserInfo(QString(), QString()) ==
        UrlUserInfo(sOther).withUserInfo(QString(), QString());
}

QString MaskPasswordInURL(const QString& sUrl)
{
    return UrlUserInfo(sUrl).masked();
}

} // namespace zelto
