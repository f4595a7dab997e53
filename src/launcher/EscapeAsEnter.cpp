#include "launcher/EscapeAsEnter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

namespace cofferly::launcher {

namespace {

constexpr const char* kPropertyName = "cofferlyEscapeAsEnter";

bool isPlainEscape(const QEvent* e) {
    const auto t = e->type();
    if (t != QEvent::KeyPress && t != QEvent::KeyRelease && t != QEvent::ShortcutOverride)
        return false;
    const auto* k = static_cast<const QKeyEvent*>(e);
    return k->key() == Qt::Key_Escape;
}

} // namespace

EscapeAsEnter::EscapeAsEnter(QObject* parent) : QObject(parent) {
    setObjectName("escapeAsEnter");
}

bool EscapeAsEnter::installed() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && app->property(kPropertyName).value<QObject*>() != nullptr;
}

EscapeAsEnter* EscapeAsEnter::install(QObject* owner) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    // The application remembers the one mapping (a QPointer-like property:
    // QObject* values read back null once the object has gone).
    if (auto* current =
            qobject_cast<EscapeAsEnter*>(app->property(kPropertyName).value<QObject*>()))
        return current;
    auto* mapping = new EscapeAsEnter(owner ? owner : app);
    app->installEventFilter(mapping);
    app->setProperty(kPropertyName, QVariant::fromValue<QObject*>(mapping));
    QObject::connect(mapping, &QObject::destroyed, app,
                     [app] { app->setProperty(kPropertyName, QVariant()); });
    return mapping;
}

bool EscapeAsEnter::eventFilter(QObject* watched, QEvent* e) {
    // An open menu still closes with Escape: as Enter it would choose the
    // highlighted bar, so that dismissing a popup would start a program or
    // end the run.
    // Only widgets: the window that first receives a key hands it on to its
    // widget, where it is seen again.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !isPlainEscape(e) || qobject_cast<QMenu*>(widget) ||
        qobject_cast<QMenuBar*>(widget) || QApplication::activePopupWidget())
        return QObject::eventFilter(watched, e);
    const auto* k = static_cast<const QKeyEvent*>(e);
    if (e->type() == QEvent::ShortcutOverride) {
        // Claimed, so that no Escape shortcut fires: the key press that
        // follows is delivered and becomes Enter.
        e->accept();
        return true;
    }
    QKeyEvent enter(e->type(), Qt::Key_Return, k->modifiers(), QStringLiteral("\r"),
                    k->isAutoRepeat(), static_cast<quint16>(k->count()));
    QCoreApplication::sendEvent(watched, &enter);
    return true;
}

} // namespace cofferly::launcher
