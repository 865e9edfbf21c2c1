// The search panel's mode buttons and its extended mode: the stored search
// profiles of the list in a box, the criteria elements of the chosen one in
// a list with check boxes, and the buttons that save and delete profiles
// and add and remove elements. The list view owns one and asks it for the
// criteria text of an extended search.
#pragma once

#include "lists/SearchProfiles.h"

#include <QWidget>

#include <memory>
#include <vector>

namespace Ui {
class SearchPanel;
}

namespace lists {

class CColumnWidths;
class CFormListBase;

class CSearchPanel : public QWidget {
    Q_OBJECT
public:
    // Takes the view's simple group into its row, between the mode buttons
    // and the extended group.
    explicit CSearchPanel(CFormListBase& view);
    ~CSearchPanel() override;

    // The mode buttons.
    void OnSimpleSearch();
    void OnExtendedSearch();
    // The extended-search button follows the kind.
    void ShowSearchButtons();

    // The element list takes the column layout kept under the list's
    // ProfilesElems key, or its own widths when there is none; and keeps it.
    void PrepareProfileElemList();
    void SaveElementLayout();

    // Fills the profile box when the view takes a kind, and chooses the
    // profile the view last saved with.
    void FillProfileCombo();
    void LoadSearchProfile(const QString& name);
    void OnSelchangeProfile();
    void OnSaveSearchProfile();
    void OnDeleteSearchProfile();
    void OnAddProfileElem();
    void OnRemoveProfileElem();

    // Name U+001F value U+001F of every element switched on.
    QString BuildCriteriaXml() const;
    std::vector<ProfileElement> Elements() const;
    bool IsProfileModified() const { return m_bProfileModified; }
    int SelectedElement() const { return m_nSelElem; }
    // The list's ProfilesElems key (it moves with the subscriber profile).
    QString ProfilesKey() const;

    // Before the view saves its state: unsaved changes of the extended mode
    // are saved (a new profile asks for its name) and the chosen profile
    // is remembered.
    void SaveState();
    // The extended mode of a restored filter: true when a stored profile
    // is chosen, so the search can run.
    bool RestoreExtended();

private:
    void AppendRow(const ProfileElement& element);
    void ElementsChanged();
    void UpdateSearchButton();
    void OnElementDoubleClicked(int row);
    QStringList KeyNames() const;
    QStringList ElementTitles() const;
    void ShowGroups(bool extended);

    CFormListBase& m_view;
    std::unique_ptr<Ui::SearchPanel> m_ui;
    CSearchProfileStore m_store;
    CColumnWidths* m_elementWidths;
    std::vector<int> m_defaultWidths;
    int m_nSelElem = -1;
    bool m_bProfileModified = false;
    bool m_filling = false;
};

} // namespace lists
