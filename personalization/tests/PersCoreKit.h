// What the personalization context's tests share: a report and prompts that
// record and answer, and a private SoftHSM2 token opened as the card.
#pragma once

#include "personalization/PersReport.h"
#include "personalization/TokenPersPkcs11.h"

#include "core/KypKey.h"
#include "kyp/pkcs11.h"
#include "testpki/process.h"
#include "testpki/testpki.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CRovDoc;
namespace vocabulary {
class IdReqInterface;
}

namespace perstest {

const testpki::Pki& Pki();

struct Line {
    int state;
    QString text;
};

class Report : public personalization::IPersReport {
public:
    void AddReportLine(int state, const QString& text, bool step, bool) override
    {
        lines.push_back({state, text});
        steps += step ? 1 : 0;
    }
    void StepProgress(bool step, int count) override { steps += step ? count : 0; }
    void SetProgressRange(int, int, int, int) override {}
    void StartClock() override {}
    bool OnWindowThread(const std::function<void()>& call) override
    {
        call();
        return true;
    }
    void AddTag(const QString& tag, const QString& value) override { tags[tag] = value; }
    void AddTagOwned(QString tag, const QString& value) override { owned[tag] = value; }
    void OnRunFinished() override { ++finished; }
    // Lines holding the text.
    int Count(const QString& text) const;
    int Count(int state, const QString& text) const;
    QString All() const;

    std::vector<Line> lines;
    std::map<QString, QString> tags, owned;
    int steps = 0, finished = 0;
};

class Prompts : public personalization::IPersPrompts {
public:
    int AskTokenPin(pkcs11_t*, QString& pin) override;
    QString AskNewCode(bool soPin) override;
    int PrinterIntervention(int) override;

    std::deque<QString> codes;  // empty text: cancelled
    std::deque<int> interventions;
    std::deque<std::pair<int, QString>> pins;
    int codeAsks = 0, interventionAsks = 0;
};

// A private copy of the test token, opened as the card in the reader: base
// slot its position, transport PIN and SO-PIN the token's.
class TokenCard : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // pkcs11-tool on the copy; with a PIN it logs in.
    int Tool(std::vector<std::string> args, std::string* out, const std::string& pin = {}) const;
    // Whether the PIN opens a user session on the token.
    bool UserPinWorks(const std::string& pin) const;
    bool SoPinWorks(const std::string& soPin) const;
    // Sets or clears flag bits of the copy's token as C_GetTokenInfo reports
    // them (a card on its last SO-PIN try, say).
    void SetTokenFlags(unsigned long bits, bool on) const;

    std::unique_ptr<testpki::TokenCopy> copy;
    Cpkcs11 module;
    personalization::CTokenPersPkcs11 card;
    int slot = -1;
};

// The request of a card's certificate: the name "Jan Kowalski", an RSA key of 2048 bits.
void NameTheRequest(vocabulary::IdReqInterface& builder);

// A new chip token of the document's space on the server; 0 when refused.
int NewChipToken(CRovDoc& doc, const QString& serial);

} // namespace perstest
