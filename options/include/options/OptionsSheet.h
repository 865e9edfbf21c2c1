// The program options sheet: pages in a tree over a copy of the options
// object. A page shows its values on first show, checks them whenever it is
// left and, when the sheet closes with OK, writes them under the user root
// of Software\Halvor\Tarnel\Settings\Options and into the application's
// options object. A page that was never shown writes nothing. A page whose
// registry write fails keeps the application's options as they were, and
// the sheet says so once.
#pragma once

#include "core/Registry.h"
#include "core/RovOption.h"
#include "gui/DlgInterfaces.h"
#include "gui/RovPropertyPage.h"
#include "gui/TreePropSheet.h"

#include <QString>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

class CRovDictBase;
class QAbstractButton;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QWidget;

namespace options {

// Identifiers and names of a server dictionary, in its order.
using PrinterTypes = std::vector<std::pair<int, QString>>;

// The registry writes of one page's commit; every value is written even
// after one failed.
class COptionWriter {
public:
    COptionWriter();
    void Dword(const QString& subkey, const QString& name, uint32_t value);
    void Flag(const QString& subkey, const QString& name, bool on) { Dword(subkey, name, on ? 1 : 0); }
    void String(const QString& subkey, const QString& name, const QString& text);
    bool Failed() const { return m_failed; }

private:
    CRegistry m_registry;
    bool m_failed = false;
};

// The base of every options page.
class COptPage : public CRovPropertyPage, public CRovDlgOptionInterface {
    Q_OBJECT
public:
    // The page starts from a copy of the options in force.
    COptPage(const QString& title, const CRovOption& options);

    // The page's values as last taken from its controls (or as constructed).
    const CRovOption& Data() const { return m_data; }

    // Takes the controls once more (false when a check refuses) and writes
    // the values; false when a registry write failed.
    bool Take();
    bool Write() const;
    // The page's values into the options object, and what follows at once.
    void Apply(CRovOption& target) const;

    // Export and import of all options: the controls into the options
    // object, or the options object's values into the page.
    bool SaveOptions(CRovOption& options) override;
    bool LoadOptions(const CRovOption& options) override;
    // Whether the page's controls can show every value of options as it is
    // (an options file may hold any number); the first that does not fit is
    // refused with the range message.
    bool TakeRanges(const CRovOption& options);

protected:
    enum class Use { Commit, Archive };

    // A value and the control that shows it: it fits when the control can
    // show it, else it is refused with the range from low to high.
    struct Range {
        QWidget* control;
        bool fits;
        int low, high;
    };
    static Range SpinRange(QSpinBox* spin, int value);
    static Range RadioRange(std::initializer_list<QAbstractButton*> group, int index);
    static Range ComboRange(QComboBox* combo, int data);
    // The values of the page that a control shows by a limited choice.
    virtual std::vector<Range> Ranges(const CRovOption& /*data*/) const { return {}; }

    // The values into the controls.
    virtual void ShowValues(const CRovOption& data) = 0;
    // The controls into the values with the page's checks; false after
    // Refuse (the caller keeps the values it had).
    virtual bool TakeValues(CRovOption& data) = 0;
    virtual void WriteValues(COptionWriter& writer, const CRovOption& data) const = 0;
    // The page's values from one options object into another: on commit
    // all of them, for the archive those the archive carries.
    virtual void CopyValues(const CRovOption& from, CRovOption& to, Use use) const = 0;
    // First show, before the values are shown: lists, ranges, images.
    virtual void Prepare() {}
    // After the values were shown: the controls that follow them.
    virtual void AfterShow() {}
    // After the commit reached the options object.
    virtual void AfterApply(const CRovOption& /*applied*/) const {}

    // Shows the message (while validation messages are on), puts the focus
    // on the control and returns false.
    bool Refuse(QWidget* control, const QString& message);
    // A whole number of the edit within [low, high], else Refuse with the
    // range message.
    bool TakeNumber(QWidget* edit, const QString& text, int low, int high, int32_t& value);
    // The edit's folder: one typed or picked must exist, else Refuse with
    // the folder message; the folder in force passes as it is, so a page can
    // be left while its folder is gone. The empty text passes when allowEmpty.
    bool TakeFolder(QLineEdit* edit, const QString& inForce, bool allowEmpty);

    void FillPage() override;
    bool SaveData() override;

    CRovOption m_data;
};

class COptionsSheet : public NewGui_TreePropSheet {
    Q_OBJECT
public:
    TARNEL_VERSION(COptionsSheet, 1, 0)

    // The sheet commits into options on OK; the program's pages in their
    // order are added by the constructor.
    COptionsSheet(CRovOption& options, QWidget* parent = nullptr);

    CRovOption& GetOptions() { return m_options; }
    // The server's card printer types; none before the first login.
    void SetPrinterTypes(std::optional<PrinterTypes> types) { m_printerTypes = std::move(types); }
    const std::optional<PrinterTypes>& GetPrinterTypes() const { return m_printerTypes; }
    // The server's statuses; none before the first login.
    void SetStatuses(std::optional<PrinterTypes> statuses) { m_statuses = std::move(statuses); }
    const std::optional<PrinterTypes>& GetStatuses() const { return m_statuses; }
    // The page with that class name, or null.
    COptPage* FindPage(const char* className) const;
    // Every options page, shown once when it never was (the export and
    // import need their controls); the current page stays current.
    std::vector<COptPage*> FilledPages();

protected:
    void accept() override;
    // The first entry is a group: the sheet opens on the group's first page.
    void showEvent(QShowEvent* event) override;

private:
    CRovOption& m_options;
    std::optional<PrinterTypes> m_printerTypes;
    std::optional<PrinterTypes> m_statuses;
};

// The pages of the sheet, in the order of its tree.
void AddOptionPages(COptionsSheet& sheet);

// Runs the sheet modally over the application's options; true on OK.
bool RunOptionsSheet(CRovOption& options, QWidget* parent,
                     std::optional<PrinterTypes> printerTypes = std::nullopt,
                     std::optional<PrinterTypes> statuses = std::nullopt);

// The entries of a loaded dictionary in its order; none while it is not loaded.
std::optional<PrinterTypes> DictionaryEntries(const CRovDictBase& dictionary);

}  // namespace options
