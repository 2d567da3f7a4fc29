/*
 * Shows a column of group boxes, one per account, each with a caption and an editable list of
 * names. Three parallel lists hold the widgets, and an account's position in them is the index
 * that callers use and that nameChanged reports. Entries are only appended or all removed
 * together, so an index stays valid until clear().
 */
#include "account_panel.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace kelvrik {

namespace {

// Takes a widget off the panel at once; the object itself goes when control returns to the
// event loop, so a signal handler that is running inside it is not cut short.
void discard(QLayout* layout, QWidget* widget) {
    layout->removeWidget(widget);
    widget->hide();
    widget->deleteLater();
}

} // namespace

AccountPanel::AccountPanel(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
}

void AccountPanel::clear() {
    // The boxes live on until the event loop deletes them; still connected, a late text change
    // would report an index that may by then belong to a new account.
    for (QComboBox* box : m_nameBoxes) {
        disconnect(box, nullptr, this, nullptr);
    }
    for (QGroupBox* group : m_groups) {
        // Captions and name boxes are children of their group and go with it, so their lists only
        // need emptying.
        discard(m_layout, group);
    }
    if (m_title != nullptr) {
        discard(m_layout, m_title);
        m_title = nullptr;
    }
    m_groups.clear();
    m_captions.clear();
    m_nameBoxes.clear();
}

void AccountPanel::addAccount(const QString& title, const QString& name,
                              const QStringList& choices) {
    if (m_title == nullptr) {
        m_title = new QLabel(m_titleText, this);
        m_title->setObjectName(QStringLiteral("laMapAccounts"));
        QFont bold = m_title->font();
        bold.setBold(true);
        m_title->setFont(bold);
        m_layout->insertWidget(0, m_title);
    }

    auto* group = new QGroupBox(title, this);
    auto* groupLayout = new QVBoxLayout(group);
    auto* caption = new QLabel(m_accountNameText, group);
    auto* box = new QComboBox(group);
    box->setEditable(true);
    // The list holds the remembered names; what the user types is remembered by the window.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(choices);
    // This has to follow addItems(): filling an empty list selects its first item and puts that
    // into the edit field, which would replace the given name.
    box->setEditText(name);
    caption->setBuddy(box);
    groupLayout->addWidget(caption);
    groupLayout->addWidget(box);
    m_layout->addWidget(group);

    // The size before appending is the new entry's index, so the third account gets 2. The signal
    // is connected last, so the initial text is not reported as a change.
    const int index = static_cast<int>(m_groups.size());
    m_groups.push_back(group);
    m_captions.push_back(caption);
    m_nameBoxes.push_back(box);
    connect(box, &QComboBox::editTextChanged, this,
            [this, index](const QString& text) { emit nameChanged(index, text); });
}

void AccountPanel::setTitle(int index, const QString& title) {
    if (index >= 0 && index < count())
        m_groups[static_cast<std::size_t>(index)]->setTitle(title);
}

void AccountPanel::setCaptions(const QString& title, const QString& accountName) {
    // Both texts are kept as well as applied, because a title or caption made later by
    // addAccount() starts from them.
    m_titleText = title;
    m_accountNameText = accountName;
    if (m_title != nullptr)
        m_title->setText(title);
    for (QLabel* caption : m_captions)
        caption->setText(accountName);
}

int AccountPanel::count() const {
    return static_cast<int>(m_groups.size());
}

QString AccountPanel::nameAt(int index) const {
    // An index out of range gives the same empty string as a box left blank.
    const QComboBox* box = nameBox(index);
    return box == nullptr ? QString() : box->currentText();
}

QComboBox* AccountPanel::nameBox(int index) const {
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    return m_nameBoxes[static_cast<std::size_t>(index)];
}

} // namespace kelvrik
