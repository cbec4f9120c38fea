/*
 * Sorts source files into a tree of folders that mirrors their paths below a base folder, and
 * derives archive paths back from that tree. Both base and files are made absolute and split into
 * parts, and the parts left after the base name the folders. Each item deletes its children, so
 * the root frees the whole tree, while parent pointers only serve the way up.
 */
#include "ZuZipFileTreeItem.h"

#include <QDir>

namespace {

#if defined(Q_OS_WIN)
constexpr Qt::CaseSensitivity kNameCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kNameCase = Qt::CaseSensitive;
#endif

// The path with both separators read as "/", without "." and ".." steps or doubled and trailing
// separators.
QString cleanPath(const QString &path)
{
    return QDir::cleanPath(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')));
}

// The parts of the absolute form of a path; a root gives one empty part.
QStringList absoluteParts(const QString &cleanedPath)
{
    QStringList parts = QDir::cleanPath(QDir::current().absoluteFilePath(cleanedPath)).split(QLatin1Char('/'));
    // Splitting "/" gives two empty parts; dropping the last leaves one, which then matches the
    // empty first part of "/data/x".
    if (parts.size() > 1 && parts.last().isEmpty())
        parts.removeLast();
    return parts;
}

bool startsWith(const QStringList &parts, const QStringList &prefix)
{
    // Equal lengths fail too: a file must lie below the base, not be the base itself.
    if (parts.size() <= prefix.size())
        return false;
    for (int i = 0; i < prefix.size(); ++i) {
        if (parts.at(i).compare(prefix.at(i), kNameCase) != 0)
            return false;
    }
    return true;
}

} // namespace

ZuZipFileTreeItem::ZuZipFileTreeItem(const QString &title, ZuZipFileTreeItem *parent)
    : m_parent(parent)
    , m_title(title)
{
}

ZuZipFileTreeItem::~ZuZipFileTreeItem()
{
    qDeleteAll(m_children);
}

ZuZipFileTreeItem *ZuZipFileTreeItem::GetChildItemByIndex(int i) const
{
    return i >= 0 && i < m_children.size() ? m_children.at(i) : nullptr;
}

void ZuZipFileTreeItem::AddFile(const QString &path)
{
    m_files.append(path);
}

ZuZipFileTreeItem *ZuZipFileTreeItem::AddChildItem(ZuZipFileTreeItem *item)
{
    if (!item)
        return nullptr;
    item->SetParent(this);
    m_children.append(item);
    return item;
}

QString ZuZipFileTreeItem::s_GetRelativePath(const ZuZipFileTreeItem *item, const QString &name)
{
    if (!item || item->GetTitle().isEmpty())
        return name;
    // The name grows from the front on the way up: "c.txt" in folder b under a becomes "b/c.txt",
    // then "a/b/c.txt".
    return s_GetRelativePath(item->GetParent(), item->GetTitle() + QLatin1Char('/') + name);
}

std::unique_ptr<ZuZipFileTreeItem> ZuZipFileTreeItem::s_CreateNewZuZipFileTree(const QStringList &files,
                                                                              const QString &basePath,
                                                                              QStringList &outside)
{
    auto root = std::make_unique<ZuZipFileTreeItem>();
    const QString base = cleanPath(basePath);
    // An empty base path gives no parts, and then every file goes to outside.
    const QStringList baseParts = base.isEmpty() ? QStringList() : absoluteParts(base);
    for (const QString &file : files) {
        const QString path = cleanPath(file);
        const QStringList parts = absoluteParts(path);
        if (baseParts.isEmpty() || !startsWith(parts, baseParts)) {
            outside.append(file);
            continue;
        }
        ZuZipFileTreeItem *item = root.get();
        // With base "/data", the file "/data/a/b.txt" has the parts "", "data", "a", "b.txt": i
        // starts at 2 and stops before 3, so only "a" becomes a folder.
        for (int i = baseParts.size(); i < parts.size() - 1; ++i) {
            ZuZipFileTreeItem *next = nullptr;
            for (ZuZipFileTreeItem *child : item->GetChildItems()) {
                if (child->GetTitle().compare(parts.at(i), kNameCase) == 0) {
                    next = child;
                    break;
                }
            }
            item = next ? next : item->AddChildItem(new ZuZipFileTreeItem(parts.at(i)));
        }
        // The path is stored cleaned but not made absolute, so a relative one still depends on the
        // current folder when it is opened later.
        item->AddFile(path);
    }
    return root;
}
