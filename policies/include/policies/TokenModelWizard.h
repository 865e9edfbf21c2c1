// The token model wizards: the three step dialogs of a new model, the
// wizard sheet and its pages (chip, slots, security codes, code pages,
// summary), also as the modification of a stored model's slots and codes.
#pragma once

#include "policies/TokenModelData.h"

#include "core/VersionObj.h"
#include "gui/RovDialog.h"
#include "gui/RovPropertyPage.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class CRovDoc;
class CTokenModel;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;

namespace card_devices {
class CPcScReader;
}

namespace Ui {
class DlgNewTokenVendorSelect;
class DlgNewTokenVendorPlastic;
class DlgNewTokenVendorMifare;
class PageNewTokenVendor;
class PageNewTokenVendorCsp;
class PageNewTokenVendorSlots;
class PageNewTokenVendorSecurity;
class PageNewTokenVendorPin;
class PageNewTokenVendorSummary;
}

namespace policies {

class CTokenModelSheet;

// A page of the token model wizard: its header texts, and what it does when
// shown, after its data were taken going forward, and at the finish.
class CTokenModelPage : public CRovPropertyPage {
    Q_OBJECT
public:
    CTokenModelPage(CRovDoc* doc, const QString& title, const QString& headerTitle, const QString& headerSubtitle);
    const QString& HeaderTitle() const { return m_headerTitle; }
    const QString& HeaderSubtitle() const { return m_headerSubtitle; }
    CTokenModelSheet* Wizard() const { return m_wizard; }
    void SetWizard(CTokenModelSheet* wizard) { m_wizard = wizard; }
    // False refuses the page's showing.
    virtual bool OnSetActive();
    // After the page's data were taken going forward: -1 stays.
    virtual int AfterNext() { return 0; }
    // False keeps the wizard open.
    virtual bool OnWizardFinish() { return true; }

protected:
    // Shows the check's message and puts the focus on its control; false.
    bool Fail(const FieldError& error);

private:
    QString m_headerTitle, m_headerSubtitle;
    CTokenModelSheet* m_wizard = nullptr;
};

// The wizard sheet. It shows its pages but does not own them; Back on the
// first page ends it with kResultBack, a successful finish with kResultCreated.
class CTokenModelSheet : public QDialog {
    Q_OBJECT
public:
    CTokenModelSheet(const QString& caption, QWidget* parent);
    ~CTokenModelSheet() override;
    void AddPage(CTokenModelPage* page);
    // Takes out every page after the index.
    void RemovePagesAfter(int index);
    int GetPageCount() const { return int(m_pages.size()); }
    CTokenModelPage* GetPage(int index) const;
    int GetActiveIndex() const { return m_active; }
    int DoModal();
    bool Next();
    void Back();
    bool Finish();
    void SetWizardButtons(bool back, bool next);
    // Only the finish button, with this caption, and Cancel remain.
    void SetFinishText(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool ShowPage(int index);

    std::vector<CTokenModelPage*> m_pages;
    int m_active = -1;
    QLabel* m_title;
    QLabel* m_subtitle;
    QStackedWidget* m_stack;
    QPushButton* m_back;
    QPushButton* m_next;
    QPushButton* m_finish;
};

// The first step: name, description, token type and the model's parts.
class CDlgNewTokenVendorSelect : public CRovDialog {
    Q_OBJECT
    TARNEL_VERSION(CDlgNewTokenVendorSelect, 1, 0)
public:
    CDlgNewTokenVendorSelect(CRovDoc* doc, QWidget* parent);
    ~CDlgNewTokenVendorSelect() override;
    VendorSelectData& Data() { return m_data; }
    // "Model: ..., Grafika: ..., MIFARE: ..., CHIP: ..." for the later steps.
    QString GetDescription() const;

protected:
    void FillDialog() override;
    void AfterFill() override;

private:
    void ReadControls();
    void OnTypeChanged();
    void ApplyLinks();
    void LoadProfileDefinition();
    void OnNext();

    std::unique_ptr<Ui::DlgNewTokenVendorSelect> m_ui;
    VendorSelectData m_data;
};

// The graphic step.
class CDlgNewTokenVendorPlastic : public CRovDialog {
    Q_OBJECT
    TARNEL_VERSION(CDlgNewTokenVendorPlastic, 1, 0)
public:
    CDlgNewTokenVendorPlastic(const QString& status, CRovDoc* doc, QWidget* parent);
    ~CDlgNewTokenVendorPlastic() override;
    PlasticData& Data() { return m_data; }
    void SetStatusText(const QString& text);

protected:
    void FillDialog() override;
    void AfterFill() override;

private:
    void End(int result);

    std::unique_ptr<Ui::DlgNewTokenVendorPlastic> m_ui;
    PlasticData m_data;
    QString m_status;
};

// The MIFARE step.
class CDlgNewTokenVendorMifare : public CRovDialog {
    Q_OBJECT
    TARNEL_VERSION(CDlgNewTokenVendorMifare, 1, 0)
public:
    CDlgNewTokenVendorMifare(const QString& status, CRovDoc* doc, QWidget* parent);
    ~CDlgNewTokenVendorMifare() override;
    MifareData& Data() { return m_data; }
    void SetStatusText(const QString& text);

protected:
    void FillDialog() override;
    void AfterFill() override;

private:
    void ApplySource();
    void End(int result);

    std::unique_ptr<Ui::DlgNewTokenVendorMifare> m_ui;
    MifareData m_data;
    QString m_status;
};

// The PKCS#11 chip page: the reader with the sample card, the module and the
// transport codes.
class CDlgNewTokenVendor : public CTokenModelPage {
    Q_OBJECT
    TARNEL_VERSION(CDlgNewTokenVendor, 1, 0)
public:
    explicit CDlgNewTokenVendor(CRovDoc* doc);
    ~CDlgNewTokenVendor() override;
    ChipData Data() const;
    const QString& ReaderName() const { return m_readerName; }
    const card_devices::CPcScReader* Reader() const { return m_reader.get(); }
    // Loads the module to prove it; false with the error text.
    bool CheckModule(const QString& path, bool virtualReaders, QString& error);
    bool ModuleLoaded() const { return m_moduleLoaded; }
    // The reader's information is drawn in the third label colour.
    bool IsBlueLabel(int id) override { return id >= 22484 && id <= 22487; }

protected:
    void FillPage() override;
    bool SaveData() override;

private:
    void OnReaderChanged();
    void OnBrowse();
    void OnPathEdited();
    void CheckAndShow(const QString& path);

    std::unique_ptr<Ui::PageNewTokenVendor> m_ui;
    std::unique_ptr<card_devices::CPcScReader> m_reader;
    QString m_readerName, m_caption, m_manufacturer, m_tokenInfo;
    bool m_moduleLoaded = false;
};

// A CryptoAPI provider of the workstation.
struct CspProvider {
    QString name;
    int type = 0;
    QString typeName;
};
// The providers the CSP page lists; this platform has none unless given.
void SetCspProviderSource(std::function<std::vector<CspProvider>()> source);

// The CSP chip page.
class CDlgNewTokenVendorCsp : public CTokenModelPage {
    Q_OBJECT
    TARNEL_VERSION(CDlgNewTokenVendorCsp, 1, 0)
public:
    explicit CDlgNewTokenVendorCsp(CRovDoc* doc);
    ~CDlgNewTokenVendorCsp() override;
    ChipData Data() const;
    // The provider's type is drawn in the third label colour.
    bool IsBlueLabel(int id) override { return id == 22488 || id == 22489; }

protected:
    void FillPage() override;
    bool SaveData() override;

private:
    void OnProviderChanged();
    void OnBrowse();

    std::unique_ptr<Ui::PageNewTokenVendorCsp> m_ui;
    std::vector<CspProvider> m_providers;
};

// The slots page: virtual handles mapped onto the card's slots, from the
// sample card (a new model) or from the stored model (a modification).
class CDlgNewTokenVendorSlots : public CTokenModelPage {
    Q_OBJECT
    TARNEL_VERSION(CDlgNewTokenVendorSlots, 1, 0)
public:
    // With a model: the modification's page.
    CDlgNewTokenVendorSlots(CRovDoc* doc, std::shared_ptr<const CTokenModel> model = nullptr);
    ~CDlgNewTokenVendorSlots() override;
    bool OnSetActive() override;
    int SlotCount() const { return m_slotCount; }
    const std::vector<int>& HandleMap() const { return m_map; }
    const card_devices::CPcScReader* Reader() const { return m_reader.get(); }
    bool IsModification() const { return m_model != nullptr; }

protected:
    void FillPage() override;
    bool SaveData() override;

private:
    bool ReadCard();
    void FillHandles();
    void MapSelected();
    void Unmap();
    void MapAll();
    void UnmapAll();
    void UpdateButtons();
    void OnCardWait();

    std::unique_ptr<Ui::PageNewTokenVendorSlots> m_ui;
    std::shared_ptr<const CTokenModel> m_model;
    std::unique_ptr<card_devices::CPcScReader> m_reader;
    QString m_library, m_readerName;
    std::vector<int> m_map;
    std::vector<QString> m_slotTexts;
    int m_slotCount = 0;
    QTimer* m_cardWait = nullptr;
};

class CDlgNewTokenVendorPin;
class CDlgNewTokenVendorSummary;

// The security codes page: the PIN and SO-PIN policies; Next makes the code
// pages the policies ask for and the summary after them.
class CDlgNewTokenVendorSecurity : public CTokenModelPage {
    Q_OBJECT
    TARNEL_VERSION(CDlgNewTokenVendorSecurity, 1, 0)
public:
    CDlgNewTokenVendorSecurity(CRovDoc* doc, std::shared_ptr<const CTokenModel> model = nullptr);
    ~CDlgNewTokenVendorSecurity() override;
    // The new model's steps, handed on to the summary.
    void SetSteps(VendorSelectData* select, PlasticData* plastic, MifareData* mifare);
    int AfterNext() override;
    int PinPolicy() const { return m_pinPolicy; }
    int SoPinPolicy() const { return m_soPinPolicy; }
    // The slots page's mapping with the policies and the code pages' settings.
    SlotSettings Collect() const;
    const std::vector<std::unique_ptr<CDlgNewTokenVendorPin>>& PinPages() const { return m_pins; }
    const std::vector<std::unique_ptr<CDlgNewTokenVendorPin>>& SoPinPages() const { return m_soPins; }

protected:
    void FillPage() override;
    bool SaveData() override;

private:
    CDlgNewTokenVendorSlots* SlotsPage() const;

    std::unique_ptr<Ui::PageNewTokenVendorSecurity> m_ui;
    std::shared_ptr<const CTokenModel> m_model;
    int m_pinPolicy = 0, m_soPinPolicy = 0;
    std::vector<std::unique_ptr<CDlgNewTokenVendorPin>> m_pins, m_soPins;
    std::unique_ptr<CDlgNewTokenVendorSummary> m_summary;
    VendorSelectData* m_select = nullptr;
    PlasticData* m_plastic = nullptr;
    MifareData* m_mifare = nullptr;
};

// One code page: how a PIN (kind 0) or SO-PIN (kind 1) of a slot, or of all
// slots (slot -1), is set.
class CDlgNewTokenVendorPin : public CTokenModelPage {
    Q_OBJECT
    TARNEL_VERSION(CDlgNewTokenVendorPin, 1, 0)
public:
    CDlgNewTokenVendorPin(CRovDoc* doc, int kind, int slot, const CodeSettings& start = {});
    ~CDlgNewTokenVendorPin() override;
    const CodeSettings& Data() const { return m_data; }
    int Kind() const { return m_kind; }
    int Slot() const { return m_slot; }

protected:
    void FillPage() override;
    bool SaveData() override;

private:
    int Mode() const;
    void ApplyMode();

    std::unique_ptr<Ui::PageNewTokenVendorPin> m_ui;
    int m_kind, m_slot;
    CodeSettings m_data;
};

// The last page: the summary, and the model created (new) or its
// configuration stored (modification) at the finish.
class CDlgNewTokenVendorSummary : public CTokenModelPage {
    Q_OBJECT
    TARNEL_VERSION(CDlgNewTokenVendorSummary, 1, 0)
public:
    explicit CDlgNewTokenVendorSummary(CRovDoc* doc, std::shared_ptr<const CTokenModel> model = nullptr);
    ~CDlgNewTokenVendorSummary() override;
    void SetSteps(VendorSelectData* select, PlasticData* plastic, MifareData* mifare);
    bool OnSetActive() override;
    int AfterNext() override;
    bool OnWizardFinish() override;
    // What the finish sends: the document of a new model.
    QString BuildDocument() const;
    QString BuildSummaryText() const;
    SlotSettings Slots() const;

protected:
    void FillPage() override;

private:
    ChipData Chip() const;

    std::unique_ptr<Ui::PageNewTokenVendorSummary> m_ui;
    std::shared_ptr<const CTokenModel> m_model;
    VendorSelectData* m_select = nullptr;
    PlasticData* m_plastic = nullptr;
    MifareData* m_mifare = nullptr;
};

} // namespace policies
