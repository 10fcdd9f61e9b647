#pragma once

#include "settings/result.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <vector>

namespace zelto {

Q_DECLARE_LOGGING_CATEGORY(lcOnvif)

// An answer read whole: cameras answer with small documents, and looking elements up by their local
// name spares every caller the namespace prefixes, which differ from maker to maker. A tree comes only
// from parse(), which bounds its depth and size, so no device can make it deep enough to exhaust the stack.
struct TXmlNode {
    QString name;                       // local name
    QHash<QString, QString> attributes; // by local name
    QString text;
    std::vector<TXmlNode> children;

    // The first element of that local name at any depth below this one (depth first), or nullptr.
    const TXmlNode* find(const QString& sName) const;
    void findAll(const QString& sName, std::vector<const TXmlNode*>& found) const;
    // The trimmed text of the first such element below, "" when there is none.
    QString textOf(const QString& sName) const;
};

namespace onvif {

// The texts the user is shown when a camera's answer is not what was asked for.
QString MsgAccessDenied();
QString MsgNoAnswer();
QString MsgBadAnswer();
QString MsgNotReached(const QString& sReason);
QString MsgBasicRefused();
QString MsgNotOnDevice(const QString& sAddress);
QString MsgNoStreamOnDevice(const QStringList& yLeftOut);

QString MsgAnswerTooLarge();
QString MsgAnswerTooDeep();

// Bounds on a device's answer: what a camera sends is a few kilobytes, dozens of levels deep.
constexpr qint64 kMaxAnswerBytes = 4 * 1024 * 1024;
constexpr int kMaxElements = 20000;
constexpr int kMaxDepth = 256;

// The document as a tree; MsgAnswerTooLarge / MsgAnswerTooDeep past the bounds, MsgBadAnswer when broken.
Result<TXmlNode> parse(const QByteArray& xml);
// A SOAP fault's reason ("" for an answer that is no fault) and whether it refuses the login.
QString faultReason(const TXmlNode& root);
bool isAuthFault(const TXmlNode& root);

// The WS-Security header signing a request with the user's password against the camera's clock.
QByteArray securityHeader(const QString& sUser, const QString& sPassword, const QDateTime& cameraNowUtc);
// The digest of the token: Base64(SHA-1(nonce + created + password)).
QByteArray passwordDigest(const QByteArray& nonce, const QByteArray& created, const QString& sPassword);
QByteArray envelope(const QByteArray& header, const QByteArray& body);
QByteArray escaped(const QString& sText);
QString newMessageId();

} // namespace onvif
} // namespace zelto
