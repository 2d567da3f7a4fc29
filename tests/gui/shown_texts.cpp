/*
 * Gathers the texts a window holds, each paired with a path that tells where it sits. shownTexts()
 * passes the window and then each widget below it to one Collector, which picks the texts to read
 * by widget type and drops blank ones. Visibility of the widgets is not checked, so texts on
 * hidden pages are gathered too.
 */
#include "shown_texts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTabBar>
#include <QTableView>
#include <QTextBrowser>
#include <QTextDocumentFragment>

namespace {

// "fmMain/pcMain/QWidget#2/lvImport": each step the object's name, or its class and its place
// among its siblings of that class.
QString pathOf(const QObject& object, const QObject& top) {
    QStringList steps;
    for (const QObject* o = &object; o != nullptr; o = o->parent()) {
        QString step = o->objectName();
        // Names beginning with "qt_" are given by Qt to its internal widgets, so they are treated
        // like missing names.
        if (step.isEmpty() || step.startsWith(u"qt_")) {
            const QString type = QString::fromLatin1(o->metaObject()->className());
            int place = 0;
            if (const QObject* parent = o->parent()) {
                for (const QObject* sibling : parent->children()) {
                    if (sibling == o)
                        break;
                    // Compares the exact class, so subclasses do not count, but named siblings do.
                    // With three plain QWidget children the last is "QWidget#2" whether or not the
                    // first two have names; inserting one before it shifts the number.
                    if (sibling->metaObject() == o->metaObject())
                        ++place;
                }
            }
            step = QStringLiteral("%1#%2").arg(type).arg(place);
        }
        steps.prepend(step);
        if (o == &top)
            break;
    }
    return steps.join(u'/');
}

// Decides as QLabel does for automatic text: "<b>Hi</b>" becomes "Hi", while text without markup
// is returned unchanged. Markdown is not converted.
QString plainText(const QString& text, Qt::TextFormat format) {
    const bool rich =
        format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    return rich ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

class Collector {
public:
    explicit Collector(const QWidget& window) : m_window(window) {}

    // Blank texts are skipped here, so callers need no check of their own. The key is the path, a
    // colon and the kind of text, as in "fmMain/lvImport:row 0 tooltip".
    void add(const QObject& object, const QString& what, const QString& text) {
        if (!text.trimmed().isEmpty())
            m_texts.append({pathOf(object, m_window) + u':' + what, text.trimmed()});
    }

    void addMenu(const QMenu& menu) {
        add(menu, QStringLiteral("title"), menu.title());
        int place = 0;
        for (const QAction* action : menu.actions()) {
            // An action that opens a submenu is left out because its text is the submenu's title,
            // which is added when that menu is visited as a widget. Skipped actions still advance
            // the count: Open, separator, Exit gives items 0 and 2.
            if (!action->isSeparator() && !action->menu())
                add(menu, QStringLiteral("item %1").arg(place), action->text());
            ++place;
        }
    }

    void addView(const QAbstractItemView& view) {
        const QAbstractItemModel* model = view.model();
        if (!model)
            return;
        if (const auto* table = qobject_cast<const QTableView*>(&view)) {
            const QHeaderView* header = table->horizontalHeader();
            for (int column = 0; column < model->columnCount(); ++column) {
                // Hidden columns are skipped, yet the number remains the model's column, so hiding
                // one does not renumber the rest.
                if (!header->isHidden() && !header->isSectionHidden(column))
                    add(view, QStringLiteral("header %1").arg(column),
                        model->headerData(column, Qt::Horizontal).toString());
            }
        }
        // Covers top-level rows and the tooltip of column 0 only; the cell contents are data and
        // are not gathered.
        for (int row = 0; row < model->rowCount(); ++row)
            add(view, QStringLiteral("row %1 tooltip").arg(row),
                model->index(row, 0).data(Qt::ToolTipRole).toString());
    }

    void addWidget(const QWidget& widget) {
        // Read for every widget ahead of the type chain, in which at most one branch applies.
        add(widget, QStringLiteral("tooltip"), plainText(widget.toolTip(), Qt::AutoText));
        if (const auto* label = qobject_cast<const QLabel*>(&widget))
            add(widget, QStringLiteral("text"), plainText(label->text(), label->textFormat()));
        else if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
            add(widget, QStringLiteral("text"), button->text());
        else if (const auto* group = qobject_cast<const QGroupBox*>(&widget))
            add(widget, QStringLiteral("title"), group->title());
        else if (const auto* tabs = qobject_cast<const QTabBar*>(&widget)) {
            for (int tab = 0; tab < tabs->count(); ++tab)
                add(widget, QStringLiteral("tab %1").arg(tab), tabs->tabText(tab));
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(&widget))
            add(widget, QStringLiteral("placeholder"), edit->placeholderText());
        else if (const auto* combo = qobject_cast<const QComboBox*>(&widget)) {
            // Lists all choices, not just the current one. An editable box is left out here,
            // though its inner line edit is visited as a widget of its own.
            if (!combo->isEditable()) {
                for (int item = 0; item < combo->count(); ++item)
                    add(widget, QStringLiteral("item %1").arg(item), combo->itemText(item));
            }
        } else if (const auto* menu = qobject_cast<const QMenu*>(&widget))
            addMenu(*menu);
        else if (const auto* browser = qobject_cast<const QTextBrowser*>(&widget)) {
            // Splits at newlines and at U+2028, the Unicode line separator. Empty lines are
            // dropped by add() but keep their number, so a gap in the numbering marks a blank
            // line.
            static const QRegularExpression lineEnd(QStringLiteral("[\\n\\x{2028}]"));
            const QStringList lines = browser->toPlainText().split(lineEnd);
            for (qsizetype line = 0; line < lines.size(); ++line)
                add(widget, QStringLiteral("line %1").arg(line), lines[line]);
        } else if (const auto* view = qobject_cast<const QAbstractItemView*>(&widget)) {
            // A header shows its view's model: its titles are read with the view.
            if (!qobject_cast<const QHeaderView*>(view))
                addView(*view);
        }
    }

    QList<ShownText> texts() const { return m_texts; }

private:
    // Held by reference, so the window must outlive the collector.
    const QWidget& m_window;
    QList<ShownText> m_texts;
};

} // namespace

QList<ShownText> shownTexts(const QWidget& window) {
    Collector collector(window);
    collector.add(window, QStringLiteral("window title"), window.windowTitle());
    // findChildren() returns descendants only, so the window itself needs its own call.
    collector.addWidget(window);
    for (const QWidget* widget : window.findChildren<QWidget*>())
        collector.addWidget(*widget);
    return collector.texts();
}
