/*
 * Builds, reads and queries a message, all on one envelope struct. Received text goes through a
 * streaming scan, the DOM parser and an outline check before the envelope struct parses it, and a
 * refusal by the scan or the parser is written as a fault into that same envelope. Functions that
 * add content reach it through header() and body(), which create what is missing, while the const
 * getters go through existingBody(), which creates nothing. Building a call needs setMethod()
 * before addMethodArgument(), because arguments are put into the struct that is the body's first
 * child.
 */
#include "QtSoapMessage.h"
#include "QtSoapDom.h"
#include "QtSoapNamespaces.h"
#include "QtSoapSimpleType.h"
#include "QtSoapUri.h"

#include <QXmlStreamReader>

#include <memory>

namespace {

QtSoapQName EnvelopeName(const char *name)
{
    return QtSoapQName(QString::fromLatin1(name), qtsoapuri::Envelope());
}

// The first child (or sibling) that is no comment or processing instruction.
QDomNode SkipMarkup(QDomNode node)
{
    // Text nodes are not skipped, so stray text before an expected element fails the callers'
    // isElement() tests. The result is null when the siblings run out.
    while (!node.isNull() && (node.isComment() || node.isProcessingInstruction()))
        node = node.nextSibling();
    return node;
}

// The child struct of that name, appended first when there is none.
QtSoapStruct &StructChild(QtSoapStruct &parent, const QtSoapQName &name)
{
    for (int i = 0; i < parent.count(); ++i) {
        // Only struct children can match. A child of another type with the same name is passed
        // over and a new struct is appended beside it.
        if (auto *child = dynamic_cast<QtSoapStruct *>(&parent[i])) {
            if (child->name() == name)
                return *child;
        }
    }
    auto *created = new QtSoapStruct(name);
    parent.insert(created);
    return *created;
}

} // namespace

QtSoapMessage::QtSoapMessage()
    : m_envelope(EnvelopeName("Envelope"))
{
    init();
}

QtSoapMessage::QtSoapMessage(const QtSoapMessage &other)
    : m_type(other.m_type)
    , m_envelope(other.m_envelope)
    , m_errorString(other.m_errorString)
{
    init();
}

QtSoapMessage &QtSoapMessage::operator=(const QtSoapMessage &other)
{
    m_type = other.m_type;
    m_envelope = other.m_envelope;
    m_errorString = other.m_errorString;
    return *this;
}

QtSoapMessage::~QtSoapMessage() = default;

// The prefix registry is shared rather than held per message, so both constructors call this.
// Assignment does not need to, since its target has already been constructed.
void QtSoapMessage::init()
{
    QtSoapNamespaces::instance().registerNamespace(QStringLiteral("s"), qtsoapuri::Envelope());
}

void QtSoapMessage::clear()
{
    m_type = OtherType;
    m_envelope.clear();
    m_errorString = QStringLiteral("Unknown error");
}

bool QtSoapMessage::setContent(const QByteArray &buffer)
{
    // This must come before the DOM is built: the scan holds no tree, so refused input never costs
    // the memory or recursion of one.
    if (!preCheck(buffer))
        return false;

    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    // The true argument turns on namespace processing, without which the namespaceURI() comparison
    // in isValidSoapMessage() would have nothing to compare.
    if (!document.setContent(buffer, true, &message, &line, &column)) {
        addParseError(message, line, column);
        return false;
    }
    if (!isValidSoapMessage(document))
        return false;

    const QDomNode root = SkipMarkup(document.firstChild());
    if (!m_envelope.parse(root)) {
        qDebug("QtSoapMessage::setContent(), parsing failed: %s", m_envelope.errorString().toLatin1().constData());
        return false;
    }
    return true;
}

bool QtSoapMessage::setContent(QDomDocument &document)
{
    if (!document.doctype().name().isEmpty()) {
        addParseError(QStringLiteral("a document type declaration is not allowed"), 0, 0);
        return false;
    }
    if (!isValidSoapMessage(document))
        return false;
    clear();
    return m_envelope.parse(SkipMarkup(document.firstChild()));
}

bool QtSoapMessage::preCheck(const QByteArray &buffer)
{
    QXmlStreamReader reader(buffer);
    // With namespace processing on, an undeclared prefix would raise a reader error, and atEnd()
    // is true after an error. The scan would then stop early and leave deeper nesting uncounted.
    reader.setNamespaceProcessing(false);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            addParseError(QStringLiteral("a document type declaration is not allowed"),
                          int(reader.lineNumber()), int(reader.columnNumber()));
            return false;
        case QXmlStreamReader::StartElement:
            // The root element counts as level 1, so exactly MaxDepth nested levels pass and one
            // more is refused. Siblings do not add up, because each end tag lowers the count
            // again.
            if (++depth > MaxDepth) {
                addParseError(QStringLiteral("elements are nested deeper than %1 levels").arg(MaxDepth),
                              int(reader.lineNumber()), int(reader.columnNumber()));
                return false;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    // Malformed text is left to the DOM parser, which reports it.
    return true;
}

bool QtSoapMessage::isValidSoapMessage(const QDomDocument &document)
{
    const QDomNode first = SkipMarkup(document.firstChild());
    if (first.isNull() || !first.isElement())
        return false;
    const QDomElement root = first.toElement();

    // Names are compared by local part and without regard to letter case, so "soap:envelope"
    // passes here. The namespace is compared last, which means a missing body is reported before a
    // wrong namespace.
    if (qtsoapdom::LocalName(root).toUpper() != QLatin1String("ENVELOPE")) {
        addStructureError(QStringLiteral("root element \"%1\"/\"%2\" is not envelope").arg(qtsoapdom::LocalName(root), qtsoapdom::TagName(root)));
        return false;
    }

    QDomNode child = SkipMarkup(root.firstChild());
    if (child.isNull() || !child.isElement()) {
        addStructureError(QStringLiteral("mandatory body element missing"));
        return false;
    }
    // A header is optional but may only come first. For Header followed by Body, child moves on to
    // Body and the test below sees that; for Body alone it stays where it is.
    if (qtsoapdom::LocalName(child.toElement()).toUpper() == QLatin1String("HEADER")) {
        child = SkipMarkup(child.nextSibling());
        if (child.isNull() || !child.isElement()) {
            addStructureError(QStringLiteral("mandatory body element missing"));
            return false;
        }
    }
    if (qtsoapdom::LocalName(child.toElement()).toUpper() != QLatin1String("BODY")) {
        addStructureError(QStringLiteral("mandatory body element missing"));
        return false;
    }
    if (root.namespaceURI() != qtsoapuri::Envelope()) {
        addStructureError(QStringLiteral("Unsupported namespace for envelope element"));
        return false;
    }
    return true;
}

void QtSoapMessage::addHeaderItem(QtSoapType *item)
{
    header().insert(item);
}

void QtSoapMessage::addBodyItem(QtSoapType *item)
{
    body().insert(item);
}

void QtSoapMessage::setMethod(const QtSoapQName &name)
{
    // A message of another kind, such as a fault, is emptied before it becomes a request. Kind
    // OtherType is kept as it is, so header items added before the method survive.
    if (m_type != MethodRequest && m_type != OtherType)
        clear();
    m_type = MethodRequest;
    body().insert(new QtSoapStruct(name));
}

void QtSoapMessage::setMethod(const QString &name, const QString &uri)
{
    setMethod(QtSoapQName(name, uri));
}

void QtSoapMessage::addMethodArgument(QtSoapType *item)
{
    acceptArgument(item);
}

// Returns true only once the item has been handed to the method struct; on false the caller still
// owns it. A null item is refused silently, a missing method with a warning.
bool QtSoapMessage::acceptArgument(QtSoapType *item)
{
    if (!item)
        return false;
    QtSoapStruct &messageBody = body();
    auto *method = messageBody.count() > 0 ? dynamic_cast<QtSoapStruct *>(&messageBody[0]) : nullptr;
    if (!method) {
        const QtSoapQName name = item->name();
        qWarning("Attempted to add argument (%s:%s) without first setting method",
                 name.uri().toLatin1().constData(), name.name().toLatin1().constData());
        return false;
    }
    method->insert(item);
    return true;
}

void QtSoapMessage::addMethodArgument(const QString &name, const QString &uri, const QString &value)
{
    // The unique_ptr keeps ownership until the argument is accepted. Releasing it earlier would
    // leak a refused item, and not releasing it after acceptance would delete an item the method
    // struct holds.
    auto item = std::make_unique<QtSoapSimpleType>(QtSoapQName(name, uri), value);
    if (acceptArgument(item.get()))
        item.release();
}

// The extra int keeps this overload apart from the QString one. Without it a string literal passed
// as the value would select bool, since pointer to bool is a standard conversion and outranks the
// conversion to QString.
void QtSoapMessage::addMethodArgument(const QString &name, const QString &uri, bool value, int dummy)
{
    auto item = std::make_unique<QtSoapSimpleType>(QtSoapQName(name, uri), value, dummy);
    if (acceptArgument(item.get()))
        item.release();
}

void QtSoapMessage::addMethodArgument(const QString &name, const QString &uri, int value)
{
    auto item = std::make_unique<QtSoapSimpleType>(QtSoapQName(name, uri), value);
    if (acceptArgument(item.get()))
        item.release();
}

const QtSoapType &QtSoapMessage::method() const
{
    return existingBody()[0];
}

const QtSoapType &QtSoapMessage::returnValue() const
{
    const QtSoapType &methodItem = method();
    if (!methodItem.isValid() || methodItem.type() != QtSoapType::Struct || methodItem.count() < 1)
        return QtSoapType::emptyItem();
    return methodItem[0];
}

bool QtSoapMessage::isResponseTo(const QString &operation) const
{
    const QtSoapType &methodItem = method();
    // For "GetUser" both GetUserResponse and getuserresponse match. An empty operation is refused
    // because it would otherwise match an element named just "Response".
    return methodItem.isValid() && !operation.isEmpty()
           && methodItem.name().name().compare(operation + QLatin1String("Response"), Qt::CaseInsensitive) == 0;
}

const QtSoapType &QtSoapMessage::returnValue(const QString &operation) const
{
    // For "GetUser" the body's first element must be GetUserResponse, and the value is its child
    // GetUserResult. Testing the name first keeps the answer to another operation from being read
    // as this one's.
    if (!isResponseTo(operation))
        return QtSoapType::emptyItem();
    const QtSoapType &methodItem = method();
    if (methodItem.type() != QtSoapType::Struct)
        return QtSoapType::emptyItem();
    return methodItem[operation + QLatin1String("Result")];
}

QtSoapMessage::FaultCode QtSoapMessage::faultCode() const
{
    const QtSoapType &code = faultElement()[QStringLiteral("Faultcode")];
    if (!code.isValid() || (code.type() != QtSoapType::String && code.type() != QtSoapType::QName))
        return Other;
    // SOAP 1.1 allows dotted refinements of a code, so "SOAP-ENV:Client.Authentication" is cut to
    // "SOAP-ENV:Client", lowered and stripped to "client", which gives Client. The prefix is not
    // checked.
    QString text = code.value().toString();
    const int dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        text.truncate(dot);
    const QString local = QtSoapQName::LocalPart(text.toLower());
    if (local == QLatin1String("versionmismatch"))
        return VersionMismatch;
    if (local == QLatin1String("mustunderstand"))
        return MustUnderstand;
    if (local == QLatin1String("client"))
        return Client;
    if (local == QLatin1String("server"))
        return Server;
    return Other;
}

bool QtSoapMessage::isFault() const
{
    return faultCode() != Other;
}

bool QtSoapMessage::containsFault() const
{
    const QtSoapType &messageBody = existingBody();
    for (int i = 0; i < messageBody.count(); ++i) {
        const QtSoapQName name = messageBody[i].name();
        // A Fault without a namespace counts as well as one in the envelope namespace. An element
        // named Fault in some other namespace is ordinary content and is ignored.
        if (name.name().compare(QLatin1String("Fault"), Qt::CaseInsensitive) == 0
            && (name.uri().isEmpty() || name.uri() == qtsoapuri::Envelope()))
            return true;
    }
    return false;
}

const QtSoapType &QtSoapMessage::faultString() const
{
    return faultElement()[QStringLiteral("Faultstring")];
}

const QtSoapType &QtSoapMessage::faultDetail() const
{
    return faultElement()[QStringLiteral("Detail")];
}

void QtSoapMessage::setFaultCode(FaultCode code)
{
    // This has to run before faultStruct() is called, because it may clear the envelope and with
    // it any fault struct fetched earlier.
    prepareFault();
    static const char *const texts[] = {"SOAP-ENV:VersionMismatch", "SOAP-ENV:MustUnderstand",
                                        "SOAP-ENV:Client", "SOAP-ENV:Server", "Other"};
    // A value outside the enum falls back to Other, which keeps the index within the table. The
    // table's order must follow the FaultCode values.
    const int index = code >= VersionMismatch && code <= Other ? int(code) : int(Other);
    faultStruct().insert(new QtSoapSimpleType(QtSoapQName(QStringLiteral("Faultcode")), QString::fromLatin1(texts[index])));
}

void QtSoapMessage::setFaultString(const QString &text)
{
    prepareFault();
    faultStruct().insert(new QtSoapSimpleType(QtSoapQName(QStringLiteral("Faultstring")), text));
}

void QtSoapMessage::addFaultDetail(QtSoapType *detail)
{
    prepareFault();
    // Details share one Faultdetail struct, created by the first call, so several calls collect
    // their items there.
    StructChild(faultStruct(), EnvelopeName("Faultdetail")).insert(detail);
}

QString QtSoapMessage::toXmlString(int indent) const
{
    // Named (with an empty document type name, which is not written): a default-constructed
    // document is null and makes only null elements.
    QDomDocument document{QString()};
    document.appendChild(m_envelope.toDomElement(document));
    return document.toString(indent);
}

QString QtSoapMessage::errorString() const
{
    return m_errorString;
}

QtSoapStruct &QtSoapMessage::header()
{
    return StructChild(m_envelope, EnvelopeName("Header"));
}

QtSoapStruct &QtSoapMessage::body()
{
    return StructChild(m_envelope, EnvelopeName("Body"));
}

// Yields an item even when there is no body, so the getters can chain lookups without null tests.
const QtSoapType &QtSoapMessage::existingBody() const
{
    return m_envelope.at(EnvelopeName("Body"));
}

const QtSoapType &QtSoapMessage::faultElement() const
{
    return existingBody()[EnvelopeName("Fault")];
}

void QtSoapMessage::prepareFault()
{
    // Only the first fault call on a request or response clears it. For a request, setFaultCode()
    // empties the message and makes it a Fault, so the following setFaultString() and
    // addFaultDetail() add to the same fault instead of wiping it.
    if (m_type == MethodRequest || m_type == MethodResponse) {
        clear();
        m_type = Fault;
    }
}

QtSoapStruct &QtSoapMessage::faultStruct()
{
    return StructChild(body(), EnvelopeName("Fault"));
}

void QtSoapMessage::addParseError(const QString &message, int line, int column)
{
    // The code is set first, so any clearing of a request happens before the text and detail are
    // added.
    setFaultCode(VersionMismatch);
    setFaultString(QStringLiteral("XML parse error"));
    addFaultDetail(new QtSoapSimpleType(QtSoapQName(QStringLiteral("ParseError")),
        QString::asprintf("%s at line %i, column %i", message.toLatin1().constData(), line, column)));
}

void QtSoapMessage::addStructureError(const QString &text)
{
    setFaultCode(VersionMismatch);
    setFaultString(QStringLiteral("SOAP structure invalid"));
    addFaultDetail(new QtSoapSimpleType(QtSoapQName(QStringLiteral("extra")), text));
}
