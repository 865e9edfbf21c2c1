/*
 * Checks how user-visible texts are fetched, cached, formatted and shown: resource strings by
 * number, the loader that keeps common ones, refusals of overlong input, printf-style formatting
 * and message box answers. The resource language is shared by the whole process and most expected
 * texts are Polish, so a test that changes it must set it back. Loader and message box tests
 * replace the outside world with a counting string source and a script.
 */
#include "TestSupport.h"

#include "core/Format.h"
#include "core/ResString.h"
#include "core/StrConv.h"
#include "core/StrLoader.h"
#include "core/TypedValue.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

TEST(ResString, CachesEachNumberOnceAndKeepsTheText)
{
    // The addresses are compared as well as the texts, because callers hold references into the
    // cache. A number without a text is cached too, as an empty string with a fixed address.
    const QString& yes = GetResString(15009);
    EXPECT_EQ(yes, QStringLiteral("Tak"));
    EXPECT_EQ(&GetResString(15009), &yes);
    const QString& none = GetResString(4242);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(&GetResString(4242), &none);

    // Many threads filling the cache at once get the same texts.
    std::vector<std::thread> threads;
    // Sized before the threads start, so each thread writes its own slot and nothing is
    // reallocated. t is captured by value because the loop variable changes while the threads run,
    // and the slots are read only after the joins.
    std::vector<const QString*> seen(8);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (uint32_t id = 20000; id < 20200; ++id)
                GetResString(id);
            seen[t] = &GetResString(15010);
        });
    for (auto& t : threads)
        t.join();
    for (const QString* p : seen)
        EXPECT_EQ(p, &GetResString(15010));
}

TEST(ResString, LanguageChoosesTheTextsOfTheTable)
{
    // The low ten bits of a Windows language number are the primary language: 0x0809 gives 0x09,
    // English, with sub-language 2. A language without texts falls back to Polish.
    struct Case {
        uint16_t lang;
        QString text;
    } cases[] = {
        {kLangEnglish, QStringLiteral("Yes")},
        {0x0809, QStringLiteral("Yes")},  // English (United Kingdom)
        {kLangPolish, QStringLiteral("Tak")},
        {0x0407, QStringLiteral("Tak")},  // German: no texts of its own
    };
    for (const Case& c : cases) {
        SetResourceLanguage(c.lang);
        EXPECT_EQ(LoadResString(15009).value_or(QString()), c.text) << c.lang;
        // The kept texts follow the language too.
        EXPECT_EQ(GetResString(15009), c.text) << c.lang;
    }
    // Put back for the tests that follow, which compare with Polish texts.
    SetResourceLanguage(kLangPolish);
    // Unlike GetResString, which gives an empty text for 4242, this call tells a missing number
    // apart.
    EXPECT_FALSE(LoadResString(4242).has_value());
}

// A value one character too long is refused with the bound in its Polish
// plural form.
TEST(TypedValue, TooLongSaysTheBoundWithItsPluralForm)
{
    // 1 takes "znak"; a last digit of 2 to 4 takes "znaki" unless the number ends in 12 to 14; the
    // rest take "znaków". So 22 and 1024 get "znaki", but 12, 21 and 113 get "znaków".
    const struct {
        qsizetype bound;
        const char* text;
    } cases[] = {
        {1, "Pole „Nazwa” może mieć najwyżej 1 znak."},
        {4, "Pole „Nazwa” może mieć najwyżej 4 znaki."},
        {5, "Pole „Nazwa” może mieć najwyżej 5 znaków."},
        {11, "Pole „Nazwa” może mieć najwyżej 11 znaków."},
        {21, "Pole „Nazwa” może mieć najwyżej 21 znaków."},
        {12, "Pole „Nazwa” może mieć najwyżej 12 znaków."},
        {22, "Pole „Nazwa” może mieć najwyżej 22 znaki."},
        {64, "Pole „Nazwa” może mieć najwyżej 64 znaki."},
        {113, "Pole „Nazwa” może mieć najwyżej 113 znaków."},
        {kMaxTypedLine, "Pole „Nazwa” może mieć najwyżej 1024 znaki."},
    };
    for (const auto& c : cases) {
        const QString value(c.bound + 1, u'a');
        EXPECT_EQ(TypedValueRefusal(QStringLiteral("Nazwa"), value, TypedValueKind::Line, c.bound)
                      .value_or(QString())
                      .toStdString(),
                  c.text);
        // The bound itself is still allowed: the same value cut by one character gives no refusal.
        EXPECT_FALSE(TypedValueRefusal(QStringLiteral("Nazwa"), QStringView(value).left(c.bound),
                                       TypedValueKind::Line, c.bound));
    }
}

namespace {

// A resource module that lacks some numbers and counts its loads.
class SparseStrings : public IResourceStrings {
public:
    std::optional<QString> LoadString(uint32_t id) override
    {
        // Counted before the check for the missing number, so failed loads are counted too.
        ++loads[id];
        if (id == 15146)
            return std::nullopt;
        return QStringLiteral("text %1").arg(id);
    }
    std::map<uint32_t, int> loads;
};

} // namespace

TEST(StrLoader, LoadsEachTextOnceAndRaisesForAMissingOne)
{
    SparseStrings strings;
    ScopedSeam<IResourceStrings> installed(strings);
    // A loader of its own rather than the shared Instance(), so a text fetched earlier cannot hide
    // a load.
    CStrLoader loader;
    EXPECT_EQ(loader.GetNoneCapital(), QStringLiteral("text 15149"));
    EXPECT_EQ(&loader.GetNoneCapital(), &loader.GetNoneCapital());
    EXPECT_EQ(strings.loads[15149], 1);
    EXPECT_EQ(loader.GetModifyForbidden(), QStringLiteral("text 15147"));
    // A failure is not remembered: both calls reach the source and both throw, so 15146 counts two
    // loads, while 15149 counts one for three calls.
    for (int i = 0; i < 2; ++i)
        EXPECT_THROW(loader.GetModifyAllowed(), RovGUIException);
    EXPECT_EQ(strings.loads[15146], 2);
}

TEST(StrLoader, HoldsTheCommonTexts)
{
    CStrLoader& l = CStrLoader::Instance();
    EXPECT_EQ(l.GetYes(), QStringLiteral("Tak"));
    EXPECT_EQ(l.GetNo(), QStringLiteral("Nie"));
    EXPECT_EQ(l.GetNoneCapital(), QStringLiteral("Brak"));
    EXPECT_EQ(l.GetNone(), QStringLiteral("brak"));
    EXPECT_EQ(l.GetFolderCreated(), QStringLiteral("Katalog [%s] został utworzony w lokalizacji [%s]"));
    EXPECT_EQ(l.GetFolderNotCreated(), QStringLiteral("Katalog [%s] nie może być utworzony w [%s] z powodu = %d"));
    EXPECT_EQ(l.GetModifyAllowed(), QStringLiteral("Modyfikacja wyniku reguły dozwolona"));
    EXPECT_EQ(l.GetModifyForbidden(), QStringLiteral("Modyfikacja wyniku reguły zabroniona"));
}

TEST(YesNoString, AddsTheBlanksAskedFor)
{
    struct Case {
        bool value, lead, trail;
        QString text;
    } cases[] = {
        {true, true, false, QStringLiteral(" Tak")},
        {false, false, true, QStringLiteral("Nie ")},
        {true, false, false, QStringLiteral("Tak")},
        {false, true, true, QStringLiteral(" Nie ")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CYesNoString(c.value, c.lead, c.trail), c.text);
}

TEST(Format, FollowsTheWidePrintfOfWindows)
{
    // Arguments are cut to the size the format names: %hd of 70000 gives 70000 - 65536 = 4464,
    // %hhu of 258 gives 2, and %X of -8 shows its 32-bit pattern. The * in %*d takes 4 as the
    // width and then prints 9. A missing number prints as 0 and a missing string as nothing; an
    // unknown %q and a lone % at the end are copied as they stand.
    struct Case {
        QString got, want;
    } cases[] = {
        {FormatText(u"%d-%s", 7, QStringLiteral("ż")), QStringLiteral("7-ż")},
        {FormatText(u"0x%X", int32_t(-8)), QStringLiteral("0xFFFFFFF8")},
        {FormatText(u"%08x|%-5d|%5s", 0xBEEFu, -3, QStringLiteral("ab")), QStringLiteral("0000beef|-3   |   ab")},
        {FormatText(u"%I64d %lld", int64_t(-5000000000), int64_t(1) << 40), QStringLiteral("-5000000000 1099511627776")},
        {FormatText(u"%u", int32_t(-1)), QStringLiteral("4294967295")},
        {FormatText(u"%hd %hhu", 70000, 258), QStringLiteral("4464 2")},
        {FormatText(u"%ls|%S|%.2s|%*d", QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("xyz"), 4, 9),
         QStringLiteral("a|b|xy|   9")},
        {FormatText(u"%c%C%%", u'ą', QStringLiteral("Ź")), QStringLiteral("ąŹ%")},
        {FormatText(u"%.2f %e", 2.5, 1000.0), QStringLiteral("2.50 1.000000e+03")},
        {FormatText(u"%010ld.log", 1234), QStringLiteral("0000001234.log")},
        {FormatText(u"%04d-%02d", 2024, 3), QStringLiteral("2024-03")},
        {FormatText(u"%d %s %d", 1), QStringLiteral("1  0")},       // missing arguments
        {FormatText(u"%d|%s", QStringLiteral("x"), 5), QStringLiteral("|")},  // wrong kinds print nothing
        {FormatText(u"%q|50%"), QStringLiteral("%q|50%")},
        {FormatRes(15060, QStringLiteral("A"), QStringLiteral("/b"), 5),
         QStringLiteral("Katalog [A] nie może być utworzony w [/b] z powodu = 5")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(Format, MessageFormattersBuildOrShow)
{
    const QString want = QStringLiteral(
        "Zlecenie generacji certyfikatu dla konta zostało odrzucone. Błąd numer: 0x25. zły podpis.");
    const QByteArray utf8 = QStringLiteral("zły podpis").toUtf8();
    const char ansi[] = "z\xB3y podpis";  // the same in Windows-1250
    struct Case {
        // Both formatters share one signature and differ in the encoding of the narrow text. With
        // true they build the text and return 1; with false they also show it and return the box's
        // answer, which is why the script gets its box between the two calls.
        int (*format)(uint32_t, int32_t, const char*, QString&, bool);
        const char* text;
    } cases[] = {{FormatResUtf8Arg, utf8.constData()}, {FormatResAnsiArg, ansi}};
    for (const Case& c : cases) {
        core_test::Script script;
        QString result;
        EXPECT_EQ(c.format(32358, 0x25, c.text, result, true), 1);
        EXPECT_EQ(result, want);
        script.CheckDone();
        script.MessageBox(IDOK, want, MB_OK);
        EXPECT_EQ(c.format(32358, 0x25, c.text, result, false), IDOK);
        EXPECT_EQ(script.TakeMessages(), QStringList{want});
    }
    // A character outside the 8-bit code page is lost on the way from UTF-8.
    QString result;
    FormatUtf8Arg(QStringLiteral("%d:%s"), 1, "\xD0\x96", result, true);
    EXPECT_EQ(result, QStringLiteral("1:?"));
}

TEST(MessageBox, DefaultLetsNothingProceed)
{
    // With no answer scripted, a question gets the reply that stops the action: No, Cancel or
    // Abort. The icon bits share the same number as the buttons and must not change the choice.
    struct Case {
        uint32_t type;
        int answer;
    } cases[] = {{MB_OK | MB_ICONERROR, IDOK},
                 {MB_YESNO | MB_ICONQUESTION, IDNO},
                 {MB_OKCANCEL, IDCANCEL},
                 {MB_YESNOCANCEL, IDCANCEL},
                 {MB_ABORTRETRYIGNORE, IDABORT}};
    for (const Case& c : cases)
        EXPECT_EQ(AfxMessageBox(15046, c.type), c.answer) << c.type;
}
