#include "launcher/EscapeAsEnter.h"

#include <QCoreApplication>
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
    if (!isPlainEscape(e) || qobject_cast<QMenu*>(watched) || qobject_cast<QMenuBar*>(watched))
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
