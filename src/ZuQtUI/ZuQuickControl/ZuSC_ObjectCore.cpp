/*
 * Builds the control registry of a host and connects it to QML. Construction publishes the context
 * properties, registers the QML types once per process and makes one prototype per kind. Later QML
 * asks for a control by kind; the matching prototype makes it, and the returned key serves for
 * lookup and removal. Prototypes and controls draw their keys from one counter but stay in
 * separate lists, so lookups never return a prototype. One mutex guards the lists, and deletions
 * run after it is released.
 */
#include "ZuSC_ObjectCore.h"

#include "ZuQMLDebuger.h"
#include "ZuSC_AttributeItem.h"
#include "ZuSC_AttributeTable.h"
#include "ZuSC_Button.h"
#include "ZuSC_CloseTab.h"
#include "ZuSC_Container.h"
#include "ZuSC_DeclarativeView.h"
#include "ZuSC_Edit.h"
#include "ZuSC_Image.h"
#include "ZuSC_QuickWidget.h"
#include "ZuSC_TabBar.h"
#include "ZuSC_Text.h"
#include "ZuSC_WebDrawerItem.h"
#include "ZuSC_WebDrawerList.h"
#include "ZuSC_WebDrawerSubItem.h"
#if !defined(ZU_UPDATER_BUILD)
#include "ZuSC_WebBigStepList.h"
#include "ZuSC_WebConfig.h"
#include "ZuSC_WebConfigList.h"
#include "ZuSC_WebStepImage.h"
#include "ZuSC_WebStepItem.h"
#include "ZuSC_WebStepList.h"
#include "ZuSC_WebTransTool.h"
#endif

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWidget>

#include <iterator>
#include <mutex>

namespace {

using MakeControl = ZuASC_Object *(*)(int key);

// Gives each class the same plain function signature, so the table can make any kind from a key; T
// needs a constructor that takes an int.
template <class T>
ZuASC_Object *makeControl(int key)
{
    return new T(key);
}

// The kind table in registration order. The prototypes take the keys 0, 1, 2, ... in this
// order, so the first control QML makes gets the key after the last prototype's.
const MakeControl kControlKinds[] = {
    &makeControl<ZuSC_Container>,
    &makeControl<ZuSC_AttributeTable>,
    &makeControl<ZuSC_Button>,
    &makeControl<ZuSC_WebDrawerList>,
    &makeControl<ZuSC_Edit>,
    &makeControl<ZuSC_Image>,
    &makeControl<ZuSC_TabBar>,
    &makeControl<ZuSC_Text>,
#if !defined(ZU_UPDATER_BUILD)
    &makeControl<ZuSC_WebBigStepList>,
    &makeControl<ZuSC_WebConfigList>,
    &makeControl<ZuSC_WebTransTool>,
#endif
};
// The kinds a QtQuick 1 style host knows: the first rows of the table.
constexpr int kDeclarativeKindCount = 8;
// 11 in the full build, so the first control of a quick host gets key 11; 8 in the updater build,
// where both hosts know the same kinds.
constexpr int kQuickKindCount = int(std::size(kControlKinds));

// "com.zusc" 1.0 type named after the class without its underscores.
template <class T>
void registerControlType()
{
    // ZuSC_Edit is registered as ZuSCEdit. The static array, one per T, keeps the characters alive
    // for as long as the process may use the pointer.
    static const QByteArray name = QByteArray(T::staticMetaObject.className()).replace('_', "");
    qmlRegisterType<T>("com.zusc", 1, 0, name.constData());
}

// QML types and the pointer types that signals carry, once per process.
void registerTypesOnce()
{
    // Each host's registry comes through here; the flag lets the first one register and makes the
    // later ones skip it.
    static std::once_flag once;
    std::call_once(once, [] {
        // These calls repeat the rows of kControlKinds by hand, so a new kind has to be added in
        // both places. A kind missing here could still be made by key but would have no type name
        // in QML.
        registerControlType<ZuSC_Container>();
        registerControlType<ZuSC_AttributeTable>();
        registerControlType<ZuSC_Button>();
        registerControlType<ZuSC_WebDrawerList>();
        registerControlType<ZuSC_Edit>();
        registerControlType<ZuSC_Image>();
        registerControlType<ZuSC_TabBar>();
        registerControlType<ZuSC_Text>();
        qRegisterMetaType<ZuSC_CloseTab *>();
        qRegisterMetaType<ZuSC_AttributeItem *>();
        qRegisterMetaType<ZuSC_WebDrawerItem *>();
        qRegisterMetaType<ZuSC_WebDrawerSubItem *>();
#if !defined(ZU_UPDATER_BUILD)
        registerControlType<ZuSC_WebBigStepList>();
        registerControlType<ZuSC_WebConfigList>();
        registerControlType<ZuSC_WebTransTool>();
        qRegisterMetaType<ZuSC_WebConfig *>();
        qRegisterMetaType<ZuSC_WebStepList *>();
        qRegisterMetaType<ZuSC_WebStepItem *>();
        qRegisterMetaType<ZuSC_WebStepImage *>();
#endif
    });
}

} // namespace

ZuSC_ObjectCore::ZuSC_ObjectCore(ZuSC_QuickWidget *host)
    : m_quickWidget(host)
{
    // Only the pointer to this kind of host is set; getDeclarativeView() stays null, and the other
    // constructor does the reverse.
    init(host, kQuickKindCount);
}

ZuSC_ObjectCore::ZuSC_ObjectCore(ZuSC_DeclarativeView *host)
    : m_declarativeView(host)
{
    init(host, kDeclarativeKindCount);
}

ZuSC_ObjectCore::~ZuSC_ObjectCore()
{
    QList<ZuASC_Object *> controls;
    QList<ZuASC_Object *> prototypes;
    {
        // The lists are emptied under the lock and their objects deleted after it, so a destructor
        // that calls back into the registry finds empty lists and a free mutex.
        ZuMutexLocker lock(m_mutex);
        controls.swap(m_controls);
        prototypes.swap(m_prototypes);
    }
    // The controls are also QObject children of the registry. Deleting them here detaches them
    // first, so the base destructor does not delete them again.
    qDeleteAll(controls);
    qDeleteAll(prototypes);
}

void ZuSC_ObjectCore::init(QQuickWidget *host, int kindCount)
{
    // Rules out that the QML engine ever garbage-collects the registry, which belongs to its host.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    QQmlContext *context = host->rootContext();
    // This runs while the host is being constructed, so the names exist before a caller can load a
    // screen that uses them.
    context->setContextProperty(QStringLiteral("ZuSC"), host);
    context->setContextProperty(QStringLiteral("ZuSCControlCore"), this);
    context->setContextProperty(QStringLiteral("ZuQMLDebuger"), ZuQMLDebuger::instance());

    registerTypesOnce();
    // The row number equals the prototype's key, because the counter starts at 0 and nothing else
    // has drawn from it yet.
    for (int i = 0; i < kindCount; ++i)
        __registerControl(kControlKinds[i](__createID()));
}

int ZuSC_ObjectCore::__createID()
{
    // Takes no lock itself: it is called during construction or by createControlKey(), which holds
    // the mutex. The counter only goes up, so the key of a removed control is not given out again.
    return m_counter++;
}

void ZuSC_ObjectCore::__registerControl(ZuASC_Object *prototype)
{
    m_prototypes.append(prototype);
}

int ZuSC_ObjectCore::createControlKey(const QString &controlKind, const QString &controlName)
{
    // Held from the search to the append, so that two callers cannot draw the same key or change
    // the list at the same time.
    ZuMutexLocker lock(m_mutex);
    for (const ZuASC_Object *prototype : qAsConst(m_prototypes)) {
        if (prototype->getControlKind().compare(controlKind, Qt::CaseInsensitive) != 0)
            continue;
        // Drawn only after a kind has matched; a request for an unknown kind uses up no key.
        // "ZuSC_Edit" matches the prototype whose kind is "zusc_edit".
        const int key = __createID();
        ZuASC_Object *control = prototype->createNew(key);
        control->setControlName(controlName);
        // Having a parent also keeps the QML engine from taking ownership of a control that
        // getControlByKey() returns to it.
        control->setParent(this);
        m_controls.append(control);
        return key;
    }
    return -1;
}

QObject *ZuSC_ObjectCore::getControlByKey(int key)
{
    // The lock covers the search only. The returned pointer is valid until removeControlByKey() or
    // the registry's destructor deletes the control.
    ZuMutexLocker lock(m_mutex);
    for (ZuASC_Object *control : qAsConst(m_controls)) {
        if (control->getKey() == key)
            return control;
    }
    return nullptr;
}

ZuASC_Object *ZuSC_ObjectCore::findControlByName(const QString &name)
{
    ZuMutexLocker lock(m_mutex);
    for (ZuASC_Object *control : qAsConst(m_controls)) {
        if (control->getControlName().compare(name, Qt::CaseInsensitive) == 0)
            return control;
    }
    return nullptr;
}

void ZuSC_ObjectCore::removeControlByKey(int key)
{
    ZuASC_Object *removed = nullptr;
    {
        ZuMutexLocker lock(m_mutex);
        for (int i = 0; i < m_controls.size(); ++i) {
            if (m_controls.at(i)->getKey() == key) {
                // Keys are unique, so the search can stop here; it also has to, since the removal
                // shifts the later indexes.
                removed = m_controls.takeAt(i);
                break;
            }
        }
    }
    // Deletes at once, not through the event loop, so the call must not come from a method of the
    // control being removed.
    delete removed;
}
