#pragma once

#include <QString>

namespace kelvrik {

// One entry of a category list read from an input. The setters only store.
class ParsedCategory {
public:
    const QString& name() const { return m_name; }
    void setName(const QString& value) { m_name = value; }
    const QString& description() const { return m_description; }
    void setDescription(const QString& value) { m_description = value; }
    // "E" (expense) unless the source says otherwise.
    const QString& categoryType() const { return m_categoryType; }
    void setCategoryType(const QString& value) { m_categoryType = value; }
    bool tax() const { return m_tax; }
    void setTax(bool value) { m_tax = value; }
    double budget() const { return m_budget; }
    void setBudget(double value) { m_budget = value; }
    const QString& taxSchedule() const { return m_taxSchedule; }
    void setTaxSchedule(const QString& value) { m_taxSchedule = value; }
    int row() const { return m_row; }
    void setRow(int value) { m_row = value; }

private:
    QString m_name;
    QString m_description;
    QString m_categoryType = QStringLiteral("E");
    bool m_tax = false;
    double m_budget = 0.0;
    QString m_taxSchedule;
    int m_row = 0;
};

} // namespace kelvrik
