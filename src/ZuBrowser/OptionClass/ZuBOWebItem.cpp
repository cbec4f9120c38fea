/*
 * Carries the values of one entry and presents them by name to a fields looper. The constructors
 * preset different kinds of entry, and what they leave out takes the defaults of the header: a
 * fresh random Id, a null ParentID, cleared flags. As isRoot looks only at ParentID, an entry
 * built without a group counts as a group until it is given one.
 */
#include "ZuBOWebItem.h"
#include "ZuBOReferenceField.h"

ZuBOWebItem::ZuBOWebItem() = default;

ZuBOWebItem::ZuBOWebItem(const QString &url, const QString &title)
    : m_title(title)
    , m_url(url)
{
}

ZuBOWebItem::ZuBOWebItem(const QString &url, const QString &title, const QString &description,
                         bool showDescription, bool showUrl)
    : m_title(title)
    , m_script(description)
    , m_url(url)
    , m_isShowDiscript(showDescription)
    , m_isShowUrl(showUrl)
{
}

// Title comes before url here, the reverse of the two constructors above; both are strings, so
// swapped arguments still compile.
ZuBOWebItem::ZuBOWebItem(const QString &title, const QString &url, const QUuid &group)
    : m_title(title)
    , m_url(url)
    , m_isShowDiscript(true)
    , m_isShowUrl(true)
    , m_parentID(group)
    , m_isUserCreat(true)
{
}

ZuBOWebItem::ZuBOWebItem(const QString &title, const QUuid &id)
    : m_title(title)
    , m_id(id)
    , m_isUserCreat(true)
{
}

// A QObject cannot be copied, so that base starts afresh, without parent or connections. The Id is
// shared with the original.
ZuBOWebItem::ZuBOWebItem(const ZuBOWebItem &other)
    : QObject()
    , ZuFieldsObject(other)
    , m_title(other.m_title)
    , m_script(other.m_script)
    , m_url(other.m_url)
    , m_isShowDiscript(other.m_isShowDiscript)
    , m_isShowUrl(other.m_isShowUrl)
    , m_id(other.m_id)
    , m_parentID(other.m_parentID)
    , m_isUserCreat(other.m_isUserCreat)
{
}

ZuBOWebItem::~ZuBOWebItem() = default;

void ZuBOWebItem::LoopFields(FieldsLooper &looper) const
{
    // The && chain ends at the first Visit that returns false, and the fields after it are not
    // visited.
    looper.Visit(QStringLiteral("Title"), m_title) && looper.Visit(QStringLiteral("Script"), m_script)
        && looper.Visit(QStringLiteral("Url"), m_url)
        && looper.Visit(QStringLiteral("IsShowDiscript"), m_isShowDiscript)
        && looper.Visit(QStringLiteral("IsShowUrl"), m_isShowUrl) && looper.Visit(QStringLiteral("Id"), m_id)
        && ZuBOReferenceField::visit(looper, QStringLiteral("ParentID"), m_parentID)
        && looper.Visit(QStringLiteral("IsUserCreat"), m_isUserCreat);
}

void ZuBOWebItem::setAll(const QString &title, const QString &url, const QString &description, bool showDescription,
                         bool showUrl)
{
    // Id, ParentID and IsUserCreat are left alone, so an edited entry keeps its identity and its
    // group.
    m_title = title;
    m_url = url;
    m_script = description;
    m_isShowDiscript = showDescription;
    m_isShowUrl = showUrl;
}
