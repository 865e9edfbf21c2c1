// The properties of a selected object: the server's properties text (records
// of a label and a value) shown as rows of the properties pane, flat under one
// group "All" or grouped by record position into five groups, or as sections
// of the program's own property grid; and the pane's rows back as text for
// the clipboard.
#pragma once

#include <QString>
#include <QStringView>
#include <QTreeWidgetItem>
#include <QVariant>

#include <array>
#include <cstdint>
#include <vector>

class CPropertyGridModel;
class QTreeWidget;

// A row of the properties pane: a group, or a name with its value.
class CTncPropertyGridProperty : public QTreeWidgetItem {
public:
    static constexpr int kType = QTreeWidgetItem::UserType + 1;

    // A group row.
    CTncPropertyGridProperty(const QString& groupName, uint32_t data = 0, bool valueList = false);
    // A value row; it is shown, never edited.
    CTncPropertyGridProperty(const QString& name, const QVariant& value, const QString& description = {},
                             uint32_t data = 0, const QString& editMask = {}, const QString& editTemplate = {},
                             const QString& validChars = {});

    bool IsGroup() const { return m_group; }
    QString GetName() const { return text(0); }
    QVariant GetValue() const { return m_value; }
    uint32_t GetData() const { return m_data; }

private:
    bool m_group;
    QVariant m_value;
    uint32_t m_data;
};

struct PropertyRecord {
    QString label;
    QString value;
};

// The records in the order received; reading ends at a record without a separator.
std::vector<PropertyRecord> ReadPropertiesText(QStringView text);
// The group of the record at the 1-based position: 0 parent object, 1 object
// profile, 2 label, 3 object data, 4 system metadata.
int PropertyGroupOf(int position);
// The five group captions, each with the value of its naming record when there is one.
std::array<QString, 5> PropertyGroupCaptions(const std::vector<PropertyRecord>& records);

// Flat display under one group "All". A null text leaves the pane empty. Returns 0.
int FillPropertyPane(QTreeWidget* grid, QStringView text);
// Grouped display; a pane that holds five groups keeps their expanded states. Returns 0.
int FillPropertyPaneGrouped(QTreeWidget* grid, QStringView text, const std::array<bool, 5>& expanded);
// Grouped display on the program's own grid; sections found by caption keep
// their state. 1 when a text was given, else 0.
int FillGridObjectSections(CPropertyGridModel& grid, QStringView text, const std::array<bool, 5>& expanded);

// "name: value\r\n" of a value row, the rows of a group one after the other.
QString PropertyToText(const QTreeWidgetItem* property);
// Every row of the pane as text, and that text on the clipboard.
QString PropertiesToText(const QTreeWidget* grid);
void CopyAllProperties(const QTreeWidget* grid);
