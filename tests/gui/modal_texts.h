#pragma once

#include "shown_texts.h"

#include <QObject>
#include <QTimer>

// A shown text and the section of the language file its words come from.
struct SectionText {
    QString section;
    ShownText shown;
};

// While it lives, every modal dialog that opens (message boxes, questions, the password prompt,
// the About box, the first-run notice, the translation dialog …) is read and then closed as
// Escape would close it. Each dialog's texts are filed under "modal N" in the order they opened.
class ModalTexts : public QObject {
public:
    ModalTexts();

    const QList<SectionText>& texts() const { return m_texts; }
    int count() const { return m_count; }

    // The section a window's or dialog's words come from.
    static QString sectionOf(const QWidget& window);

private:
    void look();

    QTimer m_timer;
    QList<SectionText> m_texts;
    int m_count = 0;
};
