#include "hint_tooltips.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QRect>
#include <QToolTip>
#include <QWidget>

#include <utility>

namespace kelvrik {

namespace {

constexpr int tooltipMilliseconds = 10000;

} // namespace

HintTooltips::HintTooltips(QWidget* window, ShowHint showHint, QObject* parent)
    : QObject(parent), m_window(window), m_showHint(std::move(showHint)) {
    // Tooltip events go to the control under the mouse; watching the application sees them all
    // before any control shows its own tooltip. Installing twice is harmless (Qt keeps one).
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
    }
}

QString HintTooltips::controlName(const QWidget* widget) {
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        const QString name = w->objectName();
        if (!name.isEmpty() && !name.startsWith(u"qt_")) {
            return name;
        }
        if (w->isWindow()) {
            break;
        }
    }
    return {};
}

QString HintTooltips::tooltipText(const QString& hint) {
    // A fixed-width table makes the rich-text layout wrap the hint instead of widening the tip.
    QString escaped = hint.toHtmlEscaped();
    escaped.replace(u'\n', QStringLiteral("<br>"));
    return QStringLiteral("<table width=\"200\"><tr><td>") + escaped +
           QStringLiteral("</td></tr></table>");
}

bool HintTooltips::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType() || m_window == nullptr) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    if (!m_window->isAncestorOf(widget)) {
        return false;
    }
    const QString hint = m_showHint ? m_showHint(controlName(widget)) : QString();
    if (hint.isEmpty()) {
        QToolTip::hideText();
    } else {
        const auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), tooltipText(hint), widget, QRect(),
                           tooltipMilliseconds);
    }
    event->accept();
    return true;
}

} // namespace kelvrik
