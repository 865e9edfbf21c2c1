// The classic new-account dialog: an account is created, then a card is
// personalized for it or a PKCS#10 request from a file is sent for its
// certificate, which can then be viewed, saved or put on a token. What it
// does apart from its window is in NewAccountClassic. "Zakończ" ends it
// accepted once an account was created, so that its opener refreshes.
#pragma once

#include "administration/AccountKeys.h"

#include "gui/RovDialog.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Ui {
class DlgNewAccount;
}

class CRovDoc;

namespace administration {

class NewAccountClassic {
public:
    explicit NewAccountClassic(CRovDoc& doc) : m_doc(doc) {}

    // The account types an operator of the account type may create here.
    static std::vector<int> OfferedTypes(int operatorType);

    // What choosing a type does to the space and registration-point choices.
    struct TypeEffect {
        enum class Space { Keep, Clear, ChooseFirst };
        Space space = Space::Keep;
        std::optional<bool> spaceEnabled, raEnabled;
        bool clearRa = false;
        friend bool operator==(const TypeEffect&, const TypeEffect&) = default;
    };
    // spaceId: the chosen space, -1 for none.
    static TypeEffect TypeRules(int operatorType, int type, int spaceId);
    // Whether choosing the space clears the chosen type.
    static bool SpaceClearsType(int type, int spaceId);

    enum class Mode { Personalize = 0, FromRequest = 1 };
    // The dialog's record; ids -1 for none.
    struct Form {
        int type = -1;
        int raId = -1;
        int spaceId = -1;
        QString name, identifier;
        Mode mode = Mode::Personalize;
        QString path;
    };
    enum class Field { None, Type, Ra, Space, Name, Identifier, Path };
    // The first fault of the form: its message and field; {0, None} for none.
    static std::pair<uint32_t, Field> Check(const Form& form);

    // Creates the account (the registration point only for type 8); false
    // after the message of the failure.
    bool Create(const Form& form);
    int32_t AccountId() const { return m_accountId; }

    // Whether the PKCS#10 file may be sent for an account of the session's
    // space: its country, organisation and unit those of the space and its
    // common name not empty. commonName takes the name; message the reason
    // of a refusal (empty when the file does not read).
    bool CheckRequestFile(const QString& path, QString& commonName, QString& message);
    // The certificate for the created account from the request file; false
    // after the messages of the failure.
    bool SendRequest(const QString& path);
    // A new key pair and certificate for the created account on the token.
    bool Personalize(pkcs11_t* token, bool clearToken);

    bool HasCertificate() const { return m_cert && m_cert->cert.IsSet(); }
    // The certificate obtained; only while HasCertificate().
    const Cx509cert& Certificate() const { return m_cert->cert; }
    void ForgetCertificate() { m_cert.reset(); }
    // The certificate written as DER or PEM (KYP_FORMAT_*); false when not.
    bool SaveCertificate(const QString& path, int format) const;
    // The certificate put on the token beside its key (the key identifier
    // of its public key), under the terminal's or the account's label.
    // 0 or the library's result.
    int PutOnToken(pkcs11_t* token) const;

private:
    CRovDoc& m_doc;
    int32_t m_accountId = 0;
    int32_t m_spaceId = -1;
    Form m_created;
    std::unique_ptr<AccountCert> m_cert;
};

class CDlgNewAccount : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgNewAccount, 1, 0)
    CDlgNewAccount(CRovDoc* doc, QWidget* parent);
    ~CDlgNewAccount() override;

    NewAccountClassic& Flow() { return m_flow; }

protected:
    void FillDialog() override;
    void AfterFill() override;
    bool IsRedLabel(int id) override;

private:
    NewAccountClassic::Form ReadForm() const;
    void OnTypeChanged();
    void OnSpaceChanged();
    void ApplyModeRules();
    void OnCreate();
    void OnPersonalize();
    void OnChooseFile();
    void OnShowRequest();
    void OnShowCertificate();
    void OnSaveCertificate();
    void OnPutOnToken();
    void OnSpaceInfo();
    void SetCertButtons(bool personalize, bool view, bool fileAndToken);

    std::unique_ptr<Ui::DlgNewAccount> m_ui;
    NewAccountClassic m_flow;
};

} // namespace administration
