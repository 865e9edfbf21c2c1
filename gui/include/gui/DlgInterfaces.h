// Interfaces that dialogs and pages take on beside their base: the colour
// and edit-row hooks of their sortable lists, and the moves of an options
// page's values to and from an options object.
#pragma once

#include <QColor>

#include <set>

class CRovOption;
class QAbstractItemView;

// One cell of a list as its hook sees it: the hook sets the colours it wants.
struct ListCellColors {
    int row = 0;
    int column = 0;
    QColor text;        // invalid: the list's default
    QColor background;  // invalid: the list's default
};

class CRovDlgListInterface {
public:
    explicit CRovDlgListInterface(QAbstractItemView* list = nullptr) : m_list(list) { Live().insert(this); }
    CRovDlgListInterface(const CRovDlgListInterface& other) : m_list(other.m_list) { Live().insert(this); }
    CRovDlgListInterface& operator=(const CRovDlgListInterface&) = default;
    virtual ~CRovDlgListInterface() { Live().erase(this); }

    // Whether the object still exists: a dialog's lists lay themselves out
    // while the dialog is taken down, after its hooks are gone.
    static bool IsLive(const CRovDlgListInterface* object) { return Live().count(object) != 0; }

    // A dialog binds its first list to ColorRow1, its second to ColorRow2, and
    // so on; a hook that set the cell's colours returns true.
    virtual bool ColorRow1(ListCellColors& /*cell*/) { return false; }
    virtual bool ColorRow2(ListCellColors& /*cell*/) { return false; }
    virtual bool ColorRow3(ListCellColors& /*cell*/) { return false; }
    virtual bool ColorRow4(ListCellColors& /*cell*/) { return false; }
    // The next editable cell from row and column, going down (1), up (-1) or
    // in this row only (0); false when there is none.
    virtual bool FindEditRow(int& /*row*/, int& /*column*/, int /*direction*/) { return false; }

protected:
    QAbstractItemView* m_list;

private:
    // Window objects live on the window thread only.
    static std::set<const CRovDlgListInterface*>& Live()
    {
        static std::set<const CRovDlgListInterface*> live;
        return live;
    }
};

class CRovDlgOptionInterface {
public:
    virtual ~CRovDlgOptionInterface() = default;
    // Takes the page's values from its controls into the options object.
    virtual bool SaveOptions(CRovOption& options) = 0;
    // Sets the page's values from the options object and shows them.
    virtual bool LoadOptions(const CRovOption& options) = 0;
};
