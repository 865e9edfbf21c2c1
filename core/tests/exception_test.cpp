/*
 * Pins how the exception classes and their helper functions report and throw. The API helper hands
 * a report to the installed hook and then throws, the GUI helper throws without a report, and the
 * security, PKCS11 and memory helpers report and return normally. Tests that look at reports
 * install a recording hook for their own scope. A report also carries the message of the exception
 * site that is current when the helper runs.
 */
#include "TestSupport.h"

#include "core/ResString.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

TEST(Exceptions, CarryTheirStringTableTexts)
{
    struct Case {
        std::shared_ptr<CSimpleException> e;
        uint32_t id;
        QString text;
    } cases[] = {
        {std::make_shared<RovAPIException>(), 15115, QStringLiteral("Wystapił błąd API")},
        {std::make_shared<RovCryptoException>(), 15004, QStringLiteral("Wystapił wyjątke kryptograficzny")},
        {std::make_shared<RovGUIException>(), 15005, QStringLiteral("Wystąpił wyjątek GUI")},
        {std::make_shared<RovSecurityException>(), 15007, QStringLiteral("Wystąpił wyjątek bezpieczeństwa")},
        {std::make_shared<RovPKCS11Exception>(), 15031,
         QStringLiteral("Wystąpił błąd w module PKCS11, dostęp do informacji zawartych na karcie w czytniku jest "
                        "ograniczony")},
        {std::make_shared<CMemoryException>(), 0, QStringLiteral("Brak pamięci. Aplikacja zostanie zamknięta")},
    };
    for (const Case& c : cases) {
        // The memory exception has id 0 and still gives a text, so an id of 0 does not mean an
        // empty message.
        EXPECT_EQ(c.e->GetMessageId(), c.id) << c.e->what();
        EXPECT_EQ(c.e->GetErrorMessage(), c.text) << c.e->what();
    }
}

TEST(Exceptions, ApiHelperReportsBeforeItThrowsTheNameAndCode)
{
    RecordingHook hook;
    ScopedSeam<IExceptionHook> installed(hook);
    try {
        ThrowAPIException("dask_req_set_ca_id", 0x2501);
        FAIL() << "returned";
    } catch (const RovAPIException& e) {
        // The entry is already there when the handler runs, which shows that the report came
        // before the throw.
        ASSERT_EQ(hook.entries.size(), 1u);
        EXPECT_EQ(hook.entries[0].kind, "RovAPIException");
        EXPECT_EQ(hook.entries[0].text, QStringLiteral("Wystapił błąd API"));
        EXPECT_EQ(e.GetFunctionName(), QStringLiteral("dask_req_set_ca_id"));
        EXPECT_EQ(e.GetResultCode(), 0x2501);
    }
}

TEST(Exceptions, GuiHelperThrowsWithoutReport)
{
    RecordingHook hook;
    ScopedSeam<IExceptionHook> installed(hook);
    EXPECT_THROW(ThrowGUIException(), RovGUIException);
    EXPECT_TRUE(hook.entries.empty());
}

TEST(Exceptions, ReportingHelpersHandOverAndReturn)
{
    struct Case {
        std::function<void()> helper;
        const char* kind;
    } cases[] = {
        {ThrowSecurityException, "RovSecurityException"},
        {ThrowPKCS11Exception, "RovPKCS11Exception"},
        {ThrowMemoryException, "CMemoryException"},
    };
    for (const Case& c : cases) {
        // A fresh hook for each row keeps the expected count at one. The seam is declared after
        // the hook and so is destroyed first, while the hook still exists.
        RecordingHook hook;
        ScopedSeam<IExceptionHook> installed(hook);
        ExceptionSiteScope site({ExceptionSite::Message::InitDialog, nullptr});
        EXPECT_NO_THROW(c.helper()) << c.kind;
        ASSERT_EQ(hook.entries.size(), 1u) << c.kind;
        EXPECT_EQ(hook.entries[0].kind, c.kind);
        EXPECT_EQ(hook.entries[0].message, ExceptionSite::Message::InitDialog);
    }
    // The site scopes ended with their rows, so the current site is back at None.
    EXPECT_EQ(CurrentExceptionSite().message, ExceptionSite::Message::None);
}

TEST(Exceptions, ThreadsKeepTheirOwnNamesAndCodes)
{
    // Each thread throws and catches many times; a shared exception object
    // would show another thread's name or code.
    auto worker = [](const char* name, int32_t code, int* wrong) {
        for (int i = 0; i < 2000; ++i) {
            try {
                ThrowAPIException(name, code);
            } catch (const RovAPIException& e) {
                // Yielding between catch and check gives the other thread time to throw its own
                // exception.
                std::this_thread::yield();
                if (e.GetFunctionName() != QLatin1String(name) || e.GetResultCode() != code)
                    ++*wrong;
            }
        }
    };
    // Each thread has its own counter, read only after both joins, so the counts need no lock.
    int wrongA = 0, wrongB = 0;
    std::thread a(worker, "x509cert_new_mem", 1, &wrongA);
    std::thread b(worker, "pkcs11_login", 2, &wrongB);
    a.join();
    b.join();
    EXPECT_EQ(wrongA, 0);
    EXPECT_EQ(wrongB, 0);
}
