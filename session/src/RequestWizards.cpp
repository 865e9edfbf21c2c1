/*
 * Runs request wizards through drivers that other code registers under a list kind.
 * RegisterRequestDriver fills a map, RunRequestDriver looks a kind up there and hands its driver
 * the document, and the CRovDoc methods at the end each start one fixed kind. Separately,
 * RunWizardPages walks a list of page callbacks, using WizardEndOf to turn a dialog code into a
 * move.
 */
#include "session/RequestWizards.h"

#include "session/RovDoc.h"

#include "core/MessageBox.h"
#include "resources/string_ids.h"

#include <map>
#include <mutex>

namespace {

std::mutex g_driversMutex;
std::map<int, RequestDriver>& Drivers()
{
    static std::map<int, RequestDriver> drivers;
    return drivers;
}

} // namespace

WizardEnd WizardEndOf(int code)
{
    // Any code other than 2 and kWizardBack, 0 included, counts as Continue.
    if (code == 2)
        return WizardEnd::Cancel;
    if (code == kWizardBack)
        return WizardEnd::Back;
    return WizardEnd::Continue;
}

// Back on the first page shows that page again; an empty list counts as finished and gives true.
bool RunWizardPages(const std::vector<std::function<int()>>& pages)
{
    size_t page = 0;
    while (page < pages.size()) {
        switch (WizardEndOf(pages[page]())) {
        case WizardEnd::Cancel: return false;
        case WizardEnd::Back:
            if (page > 0)
                --page;
            break;
        case WizardEnd::Continue: ++page; break;
        }
    }
    return true;
}

void RegisterRequestDriver(int listKind, RequestDriver driver)
{
    std::lock_guard lock(g_driversMutex);
    if (driver)
        Drivers()[listKind] = std::move(driver);
    else
        Drivers().erase(listKind);
}

bool RunRequestDriver(CRovDoc& doc, int listKind)
{
    if (listKind == kRaTokenBatch)
        return false;
    RequestDriver driver;
    {
        // The driver is copied out and the lock dropped before it runs, so a driver may register
        // or run others without blocking itself on the mutex.
        std::lock_guard lock(g_driversMutex);
        auto it = Drivers().find(listKind);
        if (it != Drivers().end())
            driver = it->second;
    }
    if (!driver) {
        // Never a wizard that ends as if it had done its work.
        AfxMessageBox(IDS_FUNCTION_NOT_AVAILABLE, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    driver(doc);
    return true;
}

void CRovDoc::RunCrlRequest() { RunRequestDriver(*this, kCrlRequest); }
void CRovDoc::RunP10Request() { RunRequestDriver(*this, kP10Request); }
void CRovDoc::RunPublicKeyRequest() { RunRequestDriver(*this, kPublicKeyRequest); }
void CRovDoc::RunTokenRequest() { RunRequestDriver(*this, kTokenRequest); }
void CRovDoc::RunKeyCertRequest() { RunRequestDriver(*this, kKeyCertRequest); }
void CRovDoc::RunApiBatchPersonalization() { RunRequestDriver(*this, kApiBatchPersonalization); }
void CRovDoc::RunP12Batch() { RunRequestDriver(*this, kP12Batch); }
void CRovDoc::RunPublicKeyBatch() { RunRequestDriver(*this, kPublicKeyBatch); }
void CRovDoc::RunTokenRequestBatch() { RunRequestDriver(*this, kTokenRequestBatch); }
