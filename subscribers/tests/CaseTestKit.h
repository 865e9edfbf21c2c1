// What the case tests share: a session of the demo server's operator and a
// reader of what the server stored, straight from its database file.
#pragma once

#include "SessionFixture.h"

#include "gui/Controls.h"
#include "gui/Language.h"
#include "gui_test/Shots.h"
#include "core/ResString.h"

#include <QPushButton>
#include <QTest>

#include <sqlite3.h>

#include <map>
#include <optional>
#include <string>

namespace casetest {

// Reads the file through a read-only connection of its own, so a test sees what was stored and not
// what the client shows. Copying is deleted because the destructor closes the one connection the
// object owns.
class Stored {
public:
    explicit Stored(const std::string& path)
    {
        if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error("the demo store " + path + " cannot be read");
    }
    ~Stored() { sqlite3_close(m_db); }
    Stored(const Stored&) = delete;
    Stored& operator=(const Stored&) = delete;

    // Empty when there is no such object, so a missing row cannot pass for status 0.
    std::optional<int> Status(const char* kind, int id)
    {
        std::optional<int> status;
        Query("SELECT status FROM objects WHERE kind = ?1 AND id = ?2", kind, id,
              [&](sqlite3_stmt* s) { status = sqlite3_column_int(s, 0); });
        return status;
    }
    // An empty map when nothing matches; a name that occurs twice keeps the value read last.
    std::map<std::string, std::string> Load(const char* function, int id)
    {
        std::map<std::string, std::string> fields;
        Query("SELECT name, value FROM loads WHERE function = ?1 AND id = ?2", function, id, [&](sqlite3_stmt* s) {
            fields[reinterpret_cast<const char*>(sqlite3_column_text(s, 0))] =
                reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        });
        return fields;
    }

private:
    // Both statements put the text in ?1 and the identifier in ?2. The callback must copy column
    // text before it returns, since SQLite's pointers do not outlast the next step.
    template <class Row>
    void Query(const char* sql, const char* text, int id, Row row)
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        sqlite3_bind_text(s, 1, text, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 2, id);
        while (sqlite3_step(s) == SQLITE_ROW)
            row(s);
        sqlite3_finalize(s);
    }

    sqlite3* m_db = nullptr;
};

// Two hex digits make one byte: "4A6B" gives "Jk". An odd last digit is dropped, so "4A6" gives
// "J".
inline std::string Unhex(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    return out;
}

// A failed ASSERT leaves Click but not the test that called it. The enabled check matters because
// a disabled button would ignore the click without a word.
inline void Click(QWidget* window, int id)
{
    QPushButton* button = gui::ctrl<QPushButton>(window, id);
    ASSERT_TRUE(button) << id;
    ASSERT_TRUE(button->isEnabled()) << id;
    QTest::mouseClick(button, Qt::LeftButton);
}

// A session of the operator; the store read where the server keeps it.
class CaseTest : public sessiontest::OpenSessionTest {
protected:
    Stored& Store()
    {
        if (!m_stored)
            m_stored = std::make_unique<Stored>(scratch("server.db"));
        return *m_stored;
    }
    // Saves the window in Polish, then once more made anew in English.
    template <class Make>
    void Shots(const char* name, Make make)
    {
        for (const uint16_t language : {kLangPolish, kLangEnglish}) {
            // Set before make() runs, so that the window is built with the texts of this language;
            // "email_view" is saved as "email_view_pl" and then "email_view_en".
            gui::SetUiLanguage(language);
            auto window = make();
            window->show();
            QCoreApplication::processEvents();
            const QByteArray shot = QByteArray(name) + (language == kLangPolish ? "_pl" : "_en");
            gui_test::SaveShot(window->grab(), shot.constData());
        }
        // Polish is the language of the messages the case tests compare.
        gui::SetUiLanguage(kLangPolish);
    }

private:
    std::unique_ptr<Stored> m_stored;
};

} // namespace casetest
