#pragma once

#include "zuqtui_global.h"

#include <QMetaType>
#include <QObject>
#include <QString>

namespace zufile_browser {

// A command button of the file views: an id that the owner knows and the button's caption.
// Commands travel as values (in lists and in BtnClicked) and live as owned objects inside the
// rows and widgets that show them. QML type "ZuQuickCmd" of "com.zutv" 1.0.
class ZUQTUI_EXPORT ZuQuickCmd : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ getName NOTIFY onValueChanged)
    Q_PROPERTY(qlonglong id READ getID NOTIFY onValueChanged)

public:
    // Id 0 and an empty name.
    ZuQuickCmd();
    ZuQuickCmd(long id, const QString &name);
    ZuQuickCmd(const ZuQuickCmd &other);
    // Copies id and name without a signal.
    ZuQuickCmd &operator=(const ZuQuickCmd &other);

    bool operator==(const ZuQuickCmd &other) const { return m_id == other.m_id && m_name == other.m_name; }
    bool operator!=(const ZuQuickCmd &other) const { return !(*this == other); }

    QString getName() const { return m_name; }
    long getID() const { return m_id; }
    // Store and emit onValueChanged.
    void setName(const QString &name);
    void setID(long id);

signals:
    void onValueChanged();

private:
    long m_id = 0;
    QString m_name;
};

} // namespace zufile_browser

Q_DECLARE_METATYPE(zufile_browser::ZuQuickCmd)
