// The two group pages of the options sheet ("Aplikacja", "Wydruki"): no
// values of their own, but "Zapisz" writes the values of every page into
// the options file and "Wczytaj" shows the file's values on every page.
#pragma once

#include "core/RovOption.h"
#include "core/VersionObj.h"
#include "gui/RovPropertyPage.h"

#include <memory>
#include <optional>

class QTimer;

namespace Ui {
class OptEmpty;
}  // namespace Ui

namespace options {

class COptEmpty : public CRovPropertyPage {
    Q_OBJECT
public:
    TARNEL_VERSION(COptEmpty, 1, 0)
    enum class Group { Application, Printouts };
    // options: the application's options, which an import committed with
    // OK replaces; file: the options file.
    COptEmpty(Group group, CRovOption& options, const QString& file, CRovPropertySheet* sheet = nullptr);
    ~COptEmpty() override;

    // "Zapisz": every option page's values over the current options into the file.
    bool Export();
    // "Wczytaj": the file's values onto every option page; a file that does
    // not read whole changes no page.
    bool Import();
    // "Wczytaj" is usable while the file can be read.
    void UpdateLoadButton();
    // After an import, writes the imported options under the user root and
    // makes them the application's (the pages then commit theirs on top);
    // false when a write failed.
    bool Commit();

protected:
    void FillPage() override;

private:
    // Every page of the sheet that shows option values, filled.
    template <class F>
    void ForEachOptionPage(F&& f);

    CRovOption& m_options;
    QString m_file;
    std::optional<CRovOption> m_imported;
    QTimer* m_timer;
    std::unique_ptr<Ui::OptEmpty> m_ui;
};

}  // namespace options
