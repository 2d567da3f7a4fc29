#pragma once

#include <QList>
#include <QString>

class QWidget;

// A text a window shows, and where: a path of object names (or class names and positions) and
// what the text is there (":text", ":tab 2", ":header 3", ":tooltip", …). The same window built
// twice gives the same paths, so the texts of two languages can be set side by side.
struct ShownText {
    QString where;
    QString text;
};

// Every caption `window` and its children show, hidden ones included (they show at another
// moment): label, button, check box and radio button texts, group box titles, tab texts, menu
// titles and items, placeholder texts, the items of drop-down lists that cannot be edited,
// column titles of the tables, tooltips (also of the rows of the lists) and the lines of text
// browsers. The window's own title comes first. What the user types or loads is not collected:
// cells, edited texts, editable lists.
QList<ShownText> shownTexts(const QWidget& window);
