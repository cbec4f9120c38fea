#pragma once

#include "zubrowser_global.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QQmlContext;
class QQmlEngine;

// The site icons that have arrived (ZuBWebComboBox.cpp); shared with the screen's image provider.
struct ZuBWebIconCache;

// An address field with a drop-down list of visited pages that completes the typed address in
// place: the object behind the Qt Quick screen "qrc:/ZuBrowser/ZuBWebComboBox.qml", which reaches
// it as the context property "ZuUrlsWidget" (publishTo). The list's entries are visit entries of
// the user options (objects with the properties url, title and iconUrl), not owned; an entry
// deleted elsewhere leaves the list.
//
// Each row shows the site's icon: "/favicon.ico" of the entry's host (iconUrl), asked for over
// the entry's own scheme and port, once per host for the life of the object however often the
// list changes; the screen gets the icons through the image provider "zubwebicon".
class ZUBROWSER_EXPORT ZuBWebComboBox : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int ZU_Width READ width WRITE setWidth NOTIFY sizeChanged)
    Q_PROPERTY(int ZU_Height READ height WRITE setHeight NOTIFY sizeChanged)
    Q_PROPERTY(QString text READ text NOTIFY comboboxTextChanged)
    Q_PROPERTY(QList<QObject *> itemList READ itemList WRITE setItemList NOTIFY listChanged)
    Q_PROPERTY(int curIndex READ curIndex NOTIFY curIndexChanged)
    Q_PROPERTY(bool fillSelectedLine READ fillSelectedLine NOTIFY keyUpOrDownPressed)
    Q_PROPERTY(bool fillAndSelectEdit READ fillAndSelectEdit NOTIFY inputedByUser)
    Q_PROPERTY(int selectStart READ selectStart NOTIFY inputedByUser)
    Q_PROPERTY(int selectEnd READ selectEnd NOTIFY inputedByUser)
    Q_PROPERTY(int iconRevision READ iconRevision NOTIFY iconsChanged)

public:
    static constexpr char IconProviderName[] = "zubwebicon";

    explicit ZuBWebComboBox(QObject *parent = nullptr);
    ~ZuBWebComboBox() override;

    // Sets the context property "ZuUrlsWidget" of context and installs the icon provider in
    // engine (replacing one installed before).
    void publishTo(QQmlEngine *engine, QQmlContext *context);

    int width() const { return m_width; }
    int height() const { return m_height; }
    void setWidth(int width);
    void setHeight(int height);
    QString text() const { return m_text; }
    QList<QObject *> itemList() const;
    // Replaces the suggestions and emits listChanged; asks for the icons of new hosts.
    void setItemList(const QList<QObject *> &items);
    int curIndex() const { return m_curIndex; }
    bool fillSelectedLine() const { return m_fillSelectedLine; }
    bool fillAndSelectEdit() const { return m_fillAndSelectEdit; }
    int selectStart() const { return m_selectStart; }
    int selectEnd() const { return m_selectEnd; }
    int iconRevision() const { return m_iconRevision; }

    // The icon address of a page address ("" without a host, or for other schemes than http
    // and https).
    static QUrl iconAddress(const QString &pageUrl);

    Q_INVOKABLE void qml_SetText(const QString &text, bool isLineEditor);
    // The completion step, called by the screen at each change of the field.
    Q_INVOKABLE void updateList(const QString &editText);
    Q_INVOKABLE void returnClick(const QString &editText);
    Q_INVOKABLE void selectStr(const QString &editText);
    Q_INVOKABLE void resetCurIndex(int curIndex);
    Q_INVOKABLE void resetSelected(int start, int end);
    Q_INVOKABLE void resetFillSelected(bool fillSelectedLine);
    // The image source of the icon of a page address; "" while the icon is not there.
    Q_INVOKABLE QString iconSource(const QString &pageUrl) const;

signals:
    void comboboxTextChanged();
    void comboboxReturnClicked();
    void listChanged();
    void sizeChanged();
    void urlChanged();
    void close();
    void returnClicked(QString url);
    void updateUrlEdited(QString text);
    void curIndexChanged();
    void keyUpOrDownPressed();
    void inputedByUser();
    // An icon has arrived.
    void iconsChanged();

public slots:
    // Reports the current text as edited (updateUrlEdited), as when a dialog over the field
    // closes.
    void dialogClosedToUpdateUrl();

private:
    void setText(const QString &text);
    void setFillAndSelectEdit(bool value);
    void fetchIcon(const QString &pageUrl);

    int m_width = 0;
    int m_height = 0;
    QString m_text;
    QList<QPointer<QObject>> m_items;
    int m_curIndex = -1;
    bool m_fillSelectedLine = false;
    bool m_fillAndSelectEdit = false;
    int m_selectStart = 0;
    int m_selectEnd = 0;
    bool m_hasSelection = false;
    int m_iconRevision = 0;

    std::shared_ptr<ZuBWebIconCache> m_icons;
    QSet<QString> m_askedIcons;
    QNetworkAccessManager *m_network = nullptr;
};
