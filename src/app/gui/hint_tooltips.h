#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace kelvrik {

// Replaces the tooltips of a window's controls by their hints: when a tooltip is due over a
// control, `showHint` gets the control's name (it also fills the window's help area) and returns
// the hint text. A non-empty text is shown as a tooltip at most 200 pixels wide for 10 seconds;
// an empty one shows no tooltip at all.
class HintTooltips : public QObject {
    Q_OBJECT

public:
    using ShowHint = std::function<QString(const QString& controlName)>;

    // Watches every widget inside `window` (install it on the application).
    HintTooltips(QWidget* window, ShowHint showHint, QObject* parent = nullptr);

    // The name of the control `widget` belongs to: its own object name or, for the inner parts
    // of a control (the text field of a combo box, a viewport), the nearest named parent's.
    // Qt's internal names ("qt_…") do not count.
    static QString controlName(const QWidget* widget);
    // The tooltip text for a hint: wrapped rich text no wider than 200 pixels.
    static QString tooltipText(const QString& hint);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    ShowHint m_showHint;
};

} // namespace kelvrik
