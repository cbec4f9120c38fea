/*
 * Builds a richly filled options object and turns XML files into text that tests can compare. A
 * test fills a ZuBOOption with fillFullOptions, and canonicalFile reads an XML file through
 * parseFile and prints its element tree through canonicalElement. Because attributes are sorted,
 * two files that differ only in attribute order give the same text. The helpers are inline so that
 * several test sources can include the header.
 */
#pragma once

#include "ZuBOOption.h"

#include <QDomDocument>
#include <QFile>
#include <QStringList>

#include <algorithm>

namespace zubtest {

// An options object with every record and list filled, variables with awkward text, a secret
// variable ("password", bound by an isEncryption item) and visits.
inline void fillFullOptions(ZuBOOption &options)
{
    ZuBOWeb &web = options.web();
    // The returned pointer is kept because its id is needed as the parent of the items added
    // below.
    ZuBOWebItem *shops = web.addRoot(new ZuBOWebItem(QStringLiteral("日本购物"), QUuid::createUuid()));
    web.addChild(new ZuBOWebItem(QStringLiteral("http://shop.example/a?x=1&y=2"), QStringLiteral("Rakuda"),
                                 QStringLiteral("百货 & <b>\"好\"</b>"), true, false),
                 shops->id());
    web.addChild(new ZuBOWebItem(QStringLiteral("我的店"), QStringLiteral("http://mine.example/"), shops->id()),
                 shops->id());
    web.addRoot(new ZuBOWebItem(QStringLiteral("http://group.example/"), QStringLiteral("书店")));

    ZuBOVarSheet &vars = options.varSheet();
    vars.insert(QStringLiteral("name"), QStringLiteral("山田 \"太郎\""));
    // The text holds a line break, markup and an already escaped "&amp;". Escaping must be applied
    // and undone exactly once, or this value comes back changed.
    vars.insert(QStringLiteral("address"), QStringLiteral("東京都\n1-2 <b>&amp;</b>"));
    vars.insert(QStringLiteral("password"), QStringLiteral("p@ss'<>&\"\n2 秘密"));

    // The two items are opposites: the first names the variable "name" and has no text of its own,
    // the second has the text "000" and no variable.
    options.userInfo().appendItem(new ZuBOUserInfoItem(QStringLiteral("姓名"), QString(), QStringLiteral("name")));
    options.userInfo().appendItem(new ZuBOUserInfoItem(QStringLiteral("电话"), QStringLiteral("000"), QString()));

    ZuBUserOption &user = options.userOption();
    user.transClick(true);
    user.setNote(true);
    user.recordVisit(QStringLiteral("首页"), QStringLiteral("http://shop.example/"));
    // The same address under another title, so the visits contain a repeated address as well as
    // distinct ones.
    user.recordVisit(QStringLiteral("首页 again"), QStringLiteral("http://shop.example/"));
    user.recordVisit(QStringLiteral("书"), QStringLiteral("http://books.example/?q=a&b=c"));

    ZuBORegexSheet *sheet = options.appendSheet(
        new ZuBORegexSheet(QStringLiteral("images/a.png"), QStringLiteral("登录"), QStringLiteral("https://shop\\.example/.*")));
    ZuBOSheetItem *name = sheet->appendItem(new ZuBOSheetItem(QStringLiteral("用户名"), QStringLiteral("name"),
                                                              QString(), true, false, ZuBOSheetItem::KindEdit,
                                                              QUuid(), QString()));
    name->appendCmd(new ZuBOSheetItemCmd(QStringLiteral("id:user"), QStringLiteral("value"), QString(), true));
    name->appendCmd(new ZuBOSheetItemCmd(QStringLiteral("name:flag"), QStringLiteral("checked"),
                                         QStringLiteral("true"), false));
    ZuBOSheetItem *password = sheet->appendItem(new ZuBOSheetItem(
        QStringLiteral("密码"), QStringLiteral("password"), QString(), true, true, ZuBOSheetItem::KindEdit, QUuid(),
        QString()));
    password->appendCmd(new ZuBOSheetItemCmd(QStringLiteral("id:pass"), QStringLiteral("value"), QString(), true));
    // The choices are one string with a line per choice, a tab between key and label and a line
    // break at the end; "r" is the key of the first line.
    sheet->appendItem(new ZuBOSheetItem(QStringLiteral("颜色"), QString(), QStringLiteral("r"), false, false,
                                        ZuBOSheetItem::KindCombo, QUuid(), QStringLiteral("r\t红\ng\t绿\n")));
    // Refers to the user name item by its keyGuid, so that item has to be created first.
    sheet->appendItem(new ZuBOSheetItem(QStringLiteral("全名"), QString(), QString(), true, false,
                                        ZuBOSheetItem::KindJoined, name->keyGuid(), QString()));
    // A sheet without image, pattern or items, for the empty case.
    options.appendSheet(new ZuBORegexSheet(QString(), QStringLiteral("空表"), QString()));
}

// An element as text that does not depend on attribute order: tag, sorted attributes, children.
inline QString canonicalElement(const QDomElement &element, int depth = 0)
{
    QStringList attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i) {
        const QDomAttr attribute = map.item(i).toAttr();
        attributes.append(attribute.name() + QLatin1Char('=') + attribute.value());
    }
    // QDom does not promise an attribute order, so sorting is what makes the text comparable:
    // y="2" x="1" on an element a gives "a x=1|y=2".
    std::sort(attributes.begin(), attributes.end());
    QString text = QString(depth * 2, QLatin1Char(' ')) + element.tagName() + QLatin1Char(' ')
                   + attributes.join(QLatin1Char('|')) + QLatin1Char('\n');
    // Only child elements are visited, so text nodes and comments do not show up in the result.
    // Their order is kept and does count as a difference.
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        text += canonicalElement(child, depth + 1);
    return text;
}

// A file that cannot be opened gives an empty document and no error. Its canonical text is then a
// single space and a line break.
inline QDomDocument parseFile(const QString &path)
{
    QDomDocument document;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        document.setContent(&file);
    return document;
}

inline QString canonicalFile(const QString &path)
{
    return canonicalElement(parseFile(path).documentElement());
}

} // namespace zubtest
