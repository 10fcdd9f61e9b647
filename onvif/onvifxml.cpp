/*
 * Reads the XML that cameras answer with into a tree and builds the SOAP requests sent to them.
 * parse() makes the tree within fixed bounds; faultReason() and isAuthFault() then search it
 * through the TXmlNode lookups, which all rest on walk(). On the way out, securityHeader() signs
 * with a fresh nonce through passwordDigest(), and envelope() wraps the header and body. Nothing
 * is kept between calls.
 */
#include "onvif/onvifxml.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QUuid>
#include <QXmlStreamReader>

namespace zelto {

Q_LOGGING_CATEGORY(lcOnvif, "zelto.onvif", QtInfoMsg)

namespace {

// Visits the elements below start in document order without recursion; stops when fnVisit says so.
template <class Visit> void walk(const TXmlNode& start, Visit fnVisit)
{
    // Each entry is an element and the index of its next child, so the path grows with the depth
    // only. For a(b(c), d) started at a, the visits are b, c, d; a itself is not visited.
    std::vector<std::pair<const TXmlNode*, size_t>> path{{&start, 0}};
    while (!path.empty()) {
        auto& [node, nNext] = path.back();
        if (nNext >= node->children.size()) {
            path.pop_back();
            continue;
        }
        // The index moves on before the descent, so coming back here takes the next sibling. The
        // emplace_back below may move the path's storage and invalidate node and nNext, but not
        // child, which lives in the tree.
        const TXmlNode& child = node->children[nNext++];
        if (!fnVisit(child))
            return;
        path.emplace_back(&child, 0);
    }
}

} // namespace

const TXmlNode* TXmlNode::find(const QString& sName) const
{
    const TXmlNode* found = nullptr;
    walk(*this, [&](const TXmlNode& node) {
        if (node.name == sName)
            found = &node;
        return found == nullptr;
    });
    return found;
}

void TXmlNode::findAll(const QString& sName, std::vector<const TXmlNode*>& found) const
{
    // Matches are searched too, so nested ones are found as well. The pointers are added to what
    // found already holds and last only as long as the tree is unchanged.
    walk(*this, [&](const TXmlNode& node) {
        if (node.name == sName)
            found.push_back(&node);
        return true;
    });
}

QString TXmlNode::textOf(const QString& sName) const
{
    const TXmlNode* node = find(sName);
    // Only the element's own text, not that of its children; an empty element reads the same as a
    // missing one.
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

QString MsgBasicRefused()
{
    return QCoreApplication::translate(
        "Onvif", "Камерата иска паролата открито (HTTP Basic) и тя не ѝ е изпратена; включете в камерата Digest");
}

QString MsgNotOnDevice(const QString& sAddress)
{
    return QCoreApplication::translate("Onvif", "Адресът %1 не е на камерата; паролата не е изпратена").arg(sAddress);
}

QString MsgNoStreamOnDevice(const QStringList& yLeftOut)
{
    return QCoreApplication::translate(
        "Onvif", "Камерата не даде нито един адрес на поток върху себе си (пропуснати: %1)")
        .arg(yLeftOut.join(QLatin1String(", ")));
}

QString MsgAnswerTooLarge()
{
    return QCoreApplication::translate("Onvif", "Камерата върна твърде голям отговор");
}

QString MsgAnswerTooDeep()
{
    return QCoreApplication::translate("Onvif", "Камерата върна отговор с твърде много вложени нива");
}

Result<TXmlNode> parse(const QByteArray& xml)
{
    if (xml.size() > kMaxAnswerBytes)
        return Failure{MsgAnswerTooLarge()};
    QXmlStreamReader reader(xml);
    TXmlNode root;
    // The chain from root to the innermost open element. Its pointers survive the growth of a
    // children vector because only the innermost element gains children, and none of those is open
    // at that moment.
    std::vector<TXmlNode*> open{&root};
    int nElements = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (++nElements > kMaxElements)
                return Failure{MsgAnswerTooLarge()};
            // root counts in open, so its size is the level the new element would get: level 256
            // passes, 257 is refused. The bound matters because destroying or copying a tree
            // recurses once per level.
            if (int(open.size()) > kMaxDepth)
                return Failure{MsgAnswerTooDeep()};
            TXmlNode node;
            node.name = reader.name().toString();
            // Of two attributes that differ only in their prefix, the later one wins.
            for (const QXmlStreamAttribute& a : reader.attributes())
                node.attributes.insert(a.name().toString(), a.value().toString());
            open.back()->children.push_back(std::move(node));
            open.push_back(&open.back()->children.back());
            break;
        }
        case QXmlStreamReader::EndElement:
            open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Text between elements, a few bytes each in a camera's answer; the body's bound caps the sum.
            open.back()->text += reader.text();
            break;
        default:
            break;
        }
    }
    // A document cut short ends the loop with a reader error, so a partial tree is not returned.
    if (reader.hasError() || root.children.empty())
        return Failure{MsgBadAnswer()};
    // root is a nameless holder above the document element, which lets find() reach that element
    // too.
    return root;
}

QString faultReason(const TXmlNode& root)
{
    const TXmlNode* fault = root.find(QStringLiteral("Fault"));
    if (!fault)
        return {};
    // SOAP 1.2 puts the reason in Text, SOAP 1.1 in faultstring; the fault's first Value, a code,
    // is the last resort before the general text.
    QString reason = fault->textOf(QStringLiteral("Text"));
    if (reason.isEmpty())
        reason = fault->textOf(QStringLiteral("faultstring"));
    if (reason.isEmpty())
        reason = fault->textOf(QStringLiteral("Value"));
    // The device's own words, shown to the user: a line's worth at most.
    return reason.isEmpty() ? QCoreApplication::translate("Onvif", "Камерата отказа заявката") : reason.left(300);
}

bool isAuthFault(const TXmlNode& root)
{
    const TXmlNode* fault = root.find(QStringLiteral("Fault"));
    if (!fault)
        return false;
    // All codes are looked at, since the refusal usually sits in a Subcode below a general one
    // such as Sender.
    std::vector<const TXmlNode*> values;
    fault->findAll(QStringLiteral("Value"), values);
    for (const TXmlNode* value : values) {
        const QString code = value->text.trimmed();
        // The code carries a namespace prefix that the device chooses, so only its end is
        // compared: "ter:NotAuthorized" matches.
        if (code.endsWith(QLatin1String("NotAuthorized")) || code.endsWith(QLatin1String("FailedAuthentication")))
            return true;
    }
    return false;
}

QByteArray passwordDigest(const QByteArray& nonce, const QByteArray& created, const QString& sPassword)
{
    // The nonce goes in as raw bytes, not as the Base64 text the header carries, and created must
    // be the very text sent, or the camera arrives at another digest.
    return QCryptographicHash::hash(nonce + created + sPassword.toUtf8(), QCryptographicHash::Sha1).toBase64();
}

QByteArray securityHeader(const QString& sUser, const QString& sPassword, const QDateTime& cameraNowUtc)
{
    QByteArray nonce(16, Qt::Uninitialized);
    // Fills the buffer as 16 / 4 = 4 words; a length that is no multiple of 4 would leave its last
    // bytes unset.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(nonce.data()), nonce.size() / 4);
    // The Z is only appended, nothing is converted: cameraNowUtc has to be in UTC already.
    const QByteArray created = cameraNowUtc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")).toLatin1();
    // The s: prefix is declared by envelope(), so this header is valid only inside it. The user
    // name alone needs escaping; Base64 and the time hold no markup characters.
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
    // header and body go in as they are, so any free text in them has to pass through escaped()
    // first.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:tt=\"http://www.onvif.org/ver10/schema\" "
           "xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\" "
           "xmlns:trt=\"http://www.onvif.org/ver10/media/wsdl\" "
           "xmlns:tr2=\"http://www.onvif.org/ver20/media/wsdl\" "
           "xmlns:tptz=\"http://www.onvif.org/ver20/ptz/wsdl\">"
           "<s:Header>" +
        header + "</s:Header><s:Body>" + body + "</s:Body></s:Envelope>";
}

QByteArray escaped(const QString& sText)
{
    // Turns "a&b" into "a&amp;b"; an apostrophe stays, so the result fits element text and
    // double-quoted attributes.
    return sText.toHtmlEscaped().toUtf8();
}

QString newMessageId()
{
    return QStringLiteral("uuid:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace onvif
} // namespace zelto
