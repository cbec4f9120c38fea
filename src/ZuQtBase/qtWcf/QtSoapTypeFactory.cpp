/*
 * Picks a builder for a received element and returns the item it makes. The constructor maps
 * lower-case type names to three shared builders, and registerHandler() can add names but not
 * replace them. soapType() goes by the type attribute first and by the element's shape second; the
 * builder's parse may then call soapType() again for child elements. The lock guards the map and
 * the error text but is not held while a builder runs, so these nested calls can take it again.
 */
#include "QtSoapTypeFactory.h"
#include "QtSoapArray.h"
#include "QtSoapDom.h"
#include "QtSoapSimpleType.h"
#include "QtSoapStruct.h"
#include "QtSoapTypeConstructor.h"
#include "ZuNeverDestroyed.h"

#include <QDomElement>

namespace {

// Nesting depth of the soapType calls running on this thread.
thread_local int t_depth = 0;

// Counts down in the destructor, so each return path of soapType() restores the depth.
class DepthGuard
{
public:
    DepthGuard() { ++t_depth; }
    ~DepthGuard() { --t_depth; }
    DepthGuard(const DepthGuard &) = delete;
    DepthGuard &operator=(const DepthGuard &) = delete;
};

// Gives a null node when nothing else is left. Skipping comments keeps one placed before the first
// child element from making a struct look like text.
QDomNode FirstNonComment(const QDomNode &parent)
{
    QDomNode child = parent.firstChild();
    while (!child.isNull() && (child.isComment() || child.isProcessingInstruction()))
        child = child.nextSibling();
    return child;
}

} // namespace

QtSoapTypeFactory::QtSoapTypeFactory()
{
    // The list owns the builders while the map holds plain pointers, since many names share one
    // builder. Growing the list moves the owners, not the builders, so the pointers stay valid.
    auto own = [this](std::unique_ptr<QtSoapTypeConstructorBase> builder) {
        m_ownHandlers.push_back(std::move(builder));
        return m_ownHandlers.back().get();
    };
    QtSoapTypeConstructorBase *structBuilder = own(std::make_unique<QtSoapTypeConstructor<QtSoapStruct>>());
    QtSoapTypeConstructorBase *arrayBuilder = own(std::make_unique<QtSoapTypeConstructor<QtSoapArray>>());
    QtSoapTypeConstructorBase *simpleBuilder = own(std::make_unique<QtSoapTypeConstructor<QtSoapSimpleType>>());

    m_handlers.insert(QStringLiteral("struct"), structBuilder);
    m_handlers.insert(QStringLiteral("array"), arrayBuilder);
    // These must be lower case, because soapType() lowers the attribute before the lookup.
    static const char *const simpleNames[] = {
        "string", "normalizedstring", "token", "language", "name", "ncname", "id", "idref", "entity",
        "nmtoken", "nmtokens", "boolean", "decimal", "integer", "nonpositiveinteger",
        "negativeinteger", "int", "long", "short", "byte", "nonnegativeinteger", "unsignedlong",
        "unsignedint", "unsignedshort", "unsignedbyte", "positiveinteger", "float", "double"};
    for (const char *name : simpleNames)
        m_handlers.insert(QString::fromLatin1(name), simpleBuilder);
    m_handlers.insert(QStringLiteral("other"), structBuilder);
}

QtSoapTypeFactory::~QtSoapTypeFactory() = default;

QtSoapTypeFactory &QtSoapTypeFactory::instance()
{
    // Never destroyed: request threads may still read answers while the process exits.
    static ZuNeverDestroyed<QtSoapTypeFactory> factory;
    return factory.get();
}

bool QtSoapTypeFactory::registerHandler(const QString &name, QtSoapTypeConstructorBase *handler)
{
    QMutexLocker locker(&m_lock);
    const QString key = name.toLower();
    // Test and insert share one lock, so two threads cannot both register a name. "Order" and
    // "order" count as the same.
    if (m_handlers.contains(key)) {
        m_errorString = QStringLiteral("A handler for %1 is already registered.").arg(name);
        return false;
    }
    // The handler is not added to m_ownHandlers, so it must stay alive for as long as elements may
    // be read.
    m_handlers.insert(key, handler);
    return true;
}

QtSmartPtr<QtSoapType> QtSoapTypeFactory::soapType(QDomNode node) const
{
    if (node.isNull() || !node.isElement())
        return QtSmartPtr<QtSoapType>();
    const QDomElement element = node.toElement();

    // Counted before the test, so the outermost call has depth 1 and exactly MaxDepth levels pass.
    // The limit keeps deeply nested input from exhausting the stack through the recursion.
    DepthGuard depth;
    if (t_depth > MaxDepth) {
        setErrorString(QStringLiteral("Elements are nested deeper than %1 levels.").arg(MaxDepth));
        return QtSmartPtr<QtSoapType>();
    }

    QtSoapTypeConstructorBase *handler = nullptr;
    QString typeAttribute;
    if (qtsoapdom::PlainAttribute(element, QStringLiteral("type"), &typeAttribute))
        handler = handlerFor(QtSoapQName::LocalPart(typeAttribute.toLower()));
    // Reached without a type attribute or with an unregistered type. A leading child element means
    // array or struct, by the element's name; otherwise, also for an empty element, the item is a
    // string.
    if (!handler) {
        if (FirstNonComment(element).isElement()) {
            const bool isArray = qtsoapdom::LocalName(element).toLower() == QLatin1String("array");
            handler = handlerFor(isArray ? QStringLiteral("array") : QStringLiteral("struct"));
        } else {
            handler = handlerFor(QStringLiteral("string"));
        }
    }
    if (!handler)
        return QtSmartPtr<QtSoapType>();

    QtSmartPtr<QtSoapType> item(handler->createObject(node));
    // Within one read, nested failures write this text from the inside out, so the outermost
    // element's message remains.
    if (!item)
        setErrorString(handler->errorString());
    return item;
}

QString QtSoapTypeFactory::errorString() const
{
    QMutexLocker locker(&m_lock);
    return m_errorString;
}

QtSoapTypeConstructorBase *QtSoapTypeFactory::handlerFor(const QString &name) const
{
    QMutexLocker locker(&m_lock);
    return m_handlers.value(name, nullptr);
}

// Takes the lock itself, so code already holding it writes m_errorString directly, as
// registerHandler() does.
void QtSoapTypeFactory::setErrorString(const QString &text) const
{
    QMutexLocker locker(&m_lock);
    m_errorString = text;
}
