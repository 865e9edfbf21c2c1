// The saved queries: the list of them (add, edit, remove, to and from a
// file, the one to filter with) and the editor of one query's conditions.
#pragma once

#include "gui/RovDialog.h"
#include "log_viewer_core/query.h"

#include <QStringList>

#include <memory>

namespace Ui {
class TnQueriesDialog;
class TnQueryDialog;
}

namespace sevrin {

class CTnSevrinerApp;

// The leading decimal number of a text after blanks and a sign; 0 when none.
int LeadingNumber(const QString& text);
// Fields compared as numbers or times: the six comparison operators.
bool IsComparedField(int field);
// The operator a condition gets when its field changes: a text operator
// for a text field after a compared one, and the reverse.
int32_t OperatorForField(int old_field, int new_field, int32_t op);
// The texts of a condition's row in the rules list: field, operator,
// argument. An empty list for a field that is none of the register's.
QStringList RuleTexts(const TnCondition& condition);

// The editor of one saved query; it works on a copy until "Zapisz".
class CTnQueryDialog : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CTnQueryDialog, 1, 0)
    explicit CTnQueryDialog(QWidget* parent = nullptr);
    ~CTnQueryDialog() override;

    // Binds the dialog to the saved query at the index; false (message
    // 251) for an index outside the list.
    bool EditQuery(TnQueryList& list, int index);
    const TnQuery& query() const { return m_query; }

protected:
    void FillDialog() override;

private:
    void FillRules();
    void ChooseRule(int row);
    void ClearEditor();
    void FillOperators();
    void LoadArguments();
    void SetTimeControls(bool relative);
    void OnFieldChosen(int row);
    void OnOperatorChosen(int row);
    void OnValueEdited(const QString& text);
    void OnTimeEdited();
    void OnTimeKind(bool relative);
    void OnSave();
    TnCondition* Current();

    std::unique_ptr<Ui::TnQueryDialog> m_ui;
    TnQueryList* m_list = nullptr;
    int m_index = -1;
    TnQuery m_query;
    int m_current = -1;
    bool m_loading = false;
};

// The saved queries of the program's query folder, read when the dialog
// opens and written back when it closes, whatever way it closes.
class CTnQueriesDialog : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CTnQueriesDialog, 1, 0)
    explicit CTnQueriesDialog(CTnSevrinerApp& app, QWidget* parent = nullptr);
    ~CTnQueriesDialog() override;

    // The query chosen to filter with; -1 for none.
    int selected() const { return m_selected; }

protected:
    void FillDialog() override;
    void done(int result) override;

private:
    void FillList();
    void Select(int row);
    void OnAdd();
    void OnEdit();
    void OnRemove();
    void OnSaveToFile();
    void OnLoadFromFile();

    std::unique_ptr<Ui::TnQueriesDialog> m_ui;
    CTnSevrinerApp& m_app;
    int m_selected = 0;
};

} // namespace sevrin
