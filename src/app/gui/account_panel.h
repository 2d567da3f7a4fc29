#pragma once

#include <QStringList>
#include <QWidget>

#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QVBoxLayout;

namespace kelvrik {

// The output accounts: the label "Map Accounts:" on top and one group per input account, titled
// with the account's label and holding "Account Name:" and an editable drop-down list of
// recently used names.
class AccountPanel : public QWidget {
    Q_OBJECT

public:
    explicit AccountPanel(QWidget* parent = nullptr);

    // Removes the label and every group.
    void clear();
    // Adds a group below the others; the label "Map Accounts:" comes with the first one.
    void addAccount(const QString& title, const QString& name, const QStringList& choices);
    int count() const;
    // The name shown in group `index`, as typed.
    QString nameAt(int index) const;
    QComboBox* nameBox(int index) const;
    // The title of group `index`.
    void setTitle(int index, const QString& title);
    // The captions "Map Accounts:" and "Account Name:" in another language; the groups shown
    // take them at once.
    void setCaptions(const QString& title, const QString& accountName);

signals:
    // The user changed the name of group `index` (typed or picked).
    void nameChanged(int index, const QString& name);

private:
    QVBoxLayout* m_layout;
    QString m_titleText = QStringLiteral("Map Accounts:");
    QString m_accountNameText = QStringLiteral("Account Name:");
    QLabel* m_title = nullptr;
    std::vector<QGroupBox*> m_groups;
    std::vector<QLabel*> m_captions;
    std::vector<QComboBox*> m_nameBoxes;
};

} // namespace kelvrik
