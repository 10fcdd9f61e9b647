/*
 * Reads camera answers into a tree of TXmlNode and builds the parts of the SOAP requests sent to
 * cameras. parse makes the tree; faultReason and isAuthFault then search it by local name through
 * find, findAll and textOf. For a request, securityHeader makes the login part, which fits the
 * header argument of envelope. Nothing here keeps state between calls.
 */
#include "onvif/onvifxml.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QUuid>
#include <QXmlStreamReader>

namespace zelto {

Q_LOGGING_CATEGORY(lcOnvif, "zelto.onvif", QtInfoMsg)

const TXmlNode* TXmlNode::find(const QString& sName) const
{
    // Each child is tested before its own subtree, and that subtree before the next sibling, so a
    // deep match in the first child wins over a direct match in the second. The pointer is good
    // only while the tree lives unchanged.
    for (const TXmlNode& child : children) {
        if (child.name == sName)
            return &child;
        if (const TXmlNode* found = child.find(sName))
            return found;
    }
    return nullptr;
}

void TXmlNode::findAll(const QString& sName, std::vector<const TXmlNode*>& found) const
{
    for (const TXmlNode& child : children) {
        if (child.name == sName)
            found.push_back(&child);
        child.findAll(sName, found);
    }
}

QString TXmlNode::textOf(const QString& sName) const
{
    const TXmlNode* node = find(sName);
    return node ? node->text.trimmed() : QString();
}

namespace onvif {

QString MsgAccessDenied()
{
    return QCoreApplication::translate("Onvif", "Отказан достъп");
}

QString MsgNoAnswer()
{
    return QCoreApplication::translate("Onvif", "Камерата не отговори на заявката");
}

QString MsgBadAnswer()
{
    return QCoreApplication::translate("Onvif", "Камерата върна неразбираем отговор");
}

QString MsgNotReached(const QString& sReason)
{
    return QCoreApplication::translate("Onvif", "Няма връзка с камерата: %1").arg(sReason);
}

Result<TXmlNode> parse(const QByteArray& xml)
{
    QXmlStreamReader reader(xml);
    TXmlNode root;
    // root is a nameless holder above the document element, so a search from it can return the
    // document element too.
    std::vector<TXmlNode*> open{&root};
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            TXmlNode node;
            node.name = reader.name().toString();
            for (const QXmlStreamAttribute& a : reader.attributes())
                node.attributes.insert(a.name().toString(), a.value().toString());
            // Growing children may move its elements, but the pointers in open stay good: a
            // sibling is added only after the previous one was closed and popped.
            open.back()->children.push_back(std::move(node));
            open.push_back(&open.back()->children.back());
            break;
        }
        case QXmlStreamReader::EndElement:
            open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Text may come in pieces, and white space between child elements lands here too,
            // which is why textOf trims.
            open.back()->text += reader.text();
            break;
        default:
            break;
        }
    }
    if (reader.hasError() || root.children.empty())
        return Failure{MsgBadAnswer()};
    return root;
}

QString faultReason(const TXmlNode& root)
{
    const TXmlNode* fault = root.find(QStringLiteral("Fault"));
    if (!fault)
        return {};
    // SOAP 1.2 gives the reason in Text, SOAP 1.1 in faultstring; the code in Value is the last
    // resort. The fixed text at the end keeps a fault from looking like no fault.
    QString reason = fault->textOf(QStringLiteral("Text"));
    if (reason.isEmpty())
        reason = fault->textOf(QStringLiteral("faultstring"));
    if (reason.isEmpty())
        reason = fault->textOf(QStringLiteral("Value"));
    return reason.isEmpty() ? QStringLiteral("SOAP fault") : reason;
}

bool isAuthFault(const TXmlNode& root)
{
    const TXmlNode* fault = root.find(QStringLiteral("Fault"));
    if (!fault)
        return false;
    std::vector<const TXmlNode*> values;
    fault->findAll(QStringLiteral("Value"), values);
    // Fault codes nest, with the more specific one in a Subcode, so each Value is tested. endsWith
    // ignores the prefix: ter:NotAuthorized counts.
    for (const TXmlNode* value : values) {
        const QString code = value->text.trimmed();
        if (code.endsWith(QLatin1String("NotAuthorized")) || code.endsWith(QLatin1String("FailedAuthentication")))
            return true;
    }
    return false;
}

QByteArray passwordDigest(const QByteArray& nonce, const QByteArray& created, const QString& sPassword)
{
    // The nonce goes in as raw bytes, not in the Base64 form that the header carries.
    return QCryptographicHash::hash(nonce + created + sPassword.toUtf8(), QCryptographicHash::Sha1).toBase64();
}

QByteArray securityHeader(const QString& sUser, const QString& sPassword, const QDateTime& cameraNowUtc)
{
    QByteArray nonce(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(nonce.data()), nonce.size() / 4);
    // Z is a literal and nothing is converted, so the caller must pass UTC. The same bytes enter
    // the digest and the Created element, since the camera recomputes the digest from what it
    // receives.
    const QByteArray created = cameraNowUtc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")).toLatin1();
    return "<wsse:Security s:mustUnderstand=\"1\" "
           "xmlns:wsse=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd\" "
           "xmlns:wsu=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd\">"
           "<wsse:UsernameToken><wsse:Username>" +
        escaped(sUser) +
        "</wsse:Username>"
        "<wsse:Password Type=\"http://docs.oasis-open.org/wss/2004/01/"
        "oasis-200401-wss-username-token-profile-1.0#PasswordDigest\">" +
        passwordDigest(nonce, created, sPassword) +
        "</wsse:Password>"
        "<wsse:Nonce EncodingType=\"http://docs.oasis-open.org/wss/2004/01/"
        "oasis-200401-wss-soap-message-security-1.0#Base64Binary\">" +
        nonce.toBase64() + "</wsse:Nonce><wsu:Created>" + created +
        "</wsu:Created></wsse:UsernameToken></wsse:Security>";
}

QByteArray envelope(const QByteArray& header, const QByteArray& body)
{
    // header and body go in as they are, so text inside them must already be escaped.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:tt=\"http://www.onvif.org/ver10/schema\" "
           "xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\" "
           "xmlns:trt=\"http://www.onvif.org/ver10/media/wsdl\" "
           "xmlns:tptz=\"http://www.onvif.org/ver20/ptz/wsdl\">"
           "<s:Header>" +
        header + "</s:Header><s:Body>" + body + "</s:Body></s:Envelope>";
}

QByteArray escaped(const QString& sText)
{
    return sText.toHtmlEscaped().toUtf8();
}

QString newMessageId()
{
    return QStringLiteral("uuid:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace onvif
} // namespace zelto
