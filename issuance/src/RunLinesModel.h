// A run window's report list: its lines with their states, coloured by the
// window's colour interface; the window's clock and tab width.
#pragma once

#include "core/ResString.h"
#include "gui/InfoColorInterface.h"
#include "resources/string_ids.h"

#include <QAbstractListModel>
#include <QString>

#include <vector>

namespace issuance {

// The run window's elapsed-time clock ticks once a second.
inline constexpr int kClockPeriodMs = 1000;
// What a tab of a report line becomes.
inline const QString kTabBlanks(16, QLatin1Char(' '));

class RunLinesModel : public QAbstractListModel {
public:
    struct Line {
        QString text;
        int state;
    };
    using QAbstractListModel::QAbstractListModel;
    void SetColors(CDlgInfoColorInterface* colors) { m_colors = colors; }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const Line& line = m_lines[static_cast<size_t>(index.row())];
        switch (role) {
        case Qt::DisplayRole: return line.text;
        case Qt::UserRole: return line.state;
        case Qt::ForegroundRole: {
            ListCellColors cell;
            cell.row = index.row();
            if (m_colors && m_colors->ColorRow1(cell) && cell.text.isValid())
                return cell.text;
            return {};
        }
        default: return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return GetResString(IDS_INFO_COLUMN);
        return {};
    }
    // Shows the lines of the batch and empties it.
    void Append(std::vector<Line>& batch)
    {
        if (batch.empty())
            return;
        const int first = rowCount();
        beginInsertRows({}, first, first + static_cast<int>(batch.size()) - 1);
        for (Line& line : batch)
            m_lines.push_back(std::move(line));
        endInsertRows();
        batch.clear();
    }
    const std::vector<Line>& Shown() const { return m_lines; }

protected:
    // Removes up to count lines from the top; how many went.
    int RemoveShown(int count)
    {
        const int shown = std::min(count, rowCount());
        if (shown > 0) {
            beginRemoveRows({}, 0, shown - 1);
            m_lines.erase(m_lines.begin(), m_lines.begin() + shown);
            endRemoveRows();
        }
        return shown;
    }

private:
    CDlgInfoColorInterface* m_colors = nullptr;
    std::vector<Line> m_lines;
};

} // namespace issuance
