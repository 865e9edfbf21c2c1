// The column layout of a list page view kept in the registry under the
// list's key, in the form every sorted list of the program keeps its own:
// version, titles, sort column and direction, display order, widths and
// visibility, the last three per UI language. A stored layout whose titles,
// count, order or widths do not fit the columns is not taken.
#pragma once

#include <QObject>
#include <QStringList>

#include <optional>
#include <vector>

class QHeaderView;

namespace lists {

struct ColumnLayout {
    int sortColumn = 0;
    bool ascending = false;
    std::vector<int> order;    // the column at each display position
    std::vector<int> widths;   // per column
    std::vector<bool> visible; // per column
};

// Remembers the width of each column while it is shown, so a hidden column
// is stored and shown again with the width it had.
class CColumnWidths : public QObject {
    Q_OBJECT
public:
    explicit CColumnWidths(QHeaderView& header);
    // The width to store: the current one, or for a hidden column the last
    // one it was shown with (50 when it never was).
    int Width(int column) const;

private:
    QHeaderView& m_header;
    std::vector<int> m_widths;
};

// The layout of the header's columns (titles in column order).
ColumnLayout CurrentLayout(const QHeaderView& header, const CColumnWidths& widths, int sortColumn, bool ascending);
bool SaveColumnLayout(const QString& key, const QStringList& titles, const ColumnLayout& layout);
// Nothing when the key holds no layout for these titles (or Shift is held).
std::optional<ColumnLayout> LoadColumnLayout(const QString& key, const QStringList& titles);
// Puts the layout on a header whose columns are those of the layout.
void ApplyLayout(QHeaderView& header, const ColumnLayout& layout);

} // namespace lists
