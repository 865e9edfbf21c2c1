// Functions SQLite runs for the store: what their bodies throw is reported
// to SQLite and never unwinds through it, and the lists' search matches as
// its wildcards and case folding say.
#include "Sql.h"
#include "Store.h"
#include "StoreSeam.h"

#include "testpki/testkit.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <optional>
#include <stdexcept>

namespace {

namespace sql = gateway_demo::sql;

// Throws what its argument names: 0 std::bad_alloc, 1 a runtime_error,
// anything else an int.
void Throwing(sqlite3_context*, int, sqlite3_value** args)
{
    switch (sqlite3_value_int(args[0])) {
    case 0:
        throw std::bad_alloc();
    case 1:
        throw std::runtime_error("no such row");
    default:
        throw 7;
    }
}

struct ThrownCase {
    const char* what;
    int throws;
    int code;            // SQLite's error of the statement
    const char* message; // in its text
};

// A function whose body throws fails its statement with SQLite's error (out
// of memory for std::bad_alloc), and the connection is left usable: another
// thread runs a statement on it at once (a connection left locked is never
// closed: the other thread holds it).
TEST(SqlFunctions, WhatABodyThrowsIsReportedAndTheConnectionStaysUsable)
{
    const ThrownCase cases[] = {
        {"out of memory", 0, SQLITE_NOMEM, "out of memory"},
        {"an error", 1, SQLITE_ERROR, "no such row"},
        {"anything else", 2, SQLITE_ERROR, "the function failed"},
    };
    testpki::Scratch scratch;
    auto db = std::make_shared<sql::Database>(scratch("functions.db"));
    sql::AddFunction<Throwing>(db->handle(), "throwing", 1);
    for (const ThrownCase& c : cases) {
        SCOPED_TRACE(c.what);
        {
            sql::Statement s(db->handle(), "SELECT throwing(?)");
            try {
                s.Bind({int64_t{c.throws}}).Step();
                ADD_FAILURE() << "the statement did not fail";
            } catch (const sql::Error& e) {
                EXPECT_EQ(sqlite3_errcode(db->handle()), c.code);
                EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            } catch (...) {
                ADD_FAILURE() << "the body's exception came through SQLite";
            }
        }
        const std::optional<int64_t> answer = demotest::WithinAMinute(demotest::Detached([db] {
            sql::Statement s(db->handle(), "SELECT 6 * 7");
            return s.Step() ? s.Int(0) : -1;
        }));
        ASSERT_TRUE(answer) << "the connection was left locked";
        EXPECT_EQ(*answer, 42);
    }
}

struct MatchCase {
    const char* pattern;
    const char* cell;
    bool matches;
};

// The search of the lists, through the function its statements call: "*"
// any text, "?" one character (of any length in UTF-8), the rest literal
// over the whole cell, letters of either case alike for ASCII, Latin-1 and
// Latin Extended-A (the Polish letters); a byte that starts no character
// stands for itself.
TEST(SqlFunctions, TheSearchMatchesWildcardsAndLettersOfEitherCase)
{
    const MatchCase cases[] = {
        {"*", "", true},
        {"", "", true},
        {"", "a", false},
        {"?", "", false},
        {"Nowak", "nowak", true},
        {"NOWAK", "Nowak", true},
        {"Nowak", "Nowak-Kos", false},
        {"Kos", "Nowak-Kos", false},
        {"Now*", "Nowak-Kos", true},
        {"*kos", "Nowak-Kos", true},
        {"*ak*", "Nowak-Kos", true},
        {"*ak", "Nowak-Kos", false},
        {"N?wak", "Nowak", true},
        {"N?wak", "Nwak", false},
        {"a*b*c", "aXbYc", true},
        {"a*b*c", "aXcYb", false},
        {"*ab", "aaab", true},
        {"a*a*b", "aXaYaab", true},
        {"x**", "x", true},
        {"**x*", "yxz", true},
        {"a?c", "a*c", true},
        {"ŻÓŁĆ", "żółć", true},
        {"żółć", "ŻÓŁĆ", true},
        {"zolc", "żółć", false},
        {"ĄĘŚŹŃ", "ąęśźń", true},
        {"wÓjcik", "Wójcik", true},
        {"Zaj?c", "Zając", true},
        {"Zaj??c", "Zając", false},
        {"ZAJĄC*", "zając-nowak", true},
        {"*ŁÓDŹ", "Łódź", true},
        {"Ł*", "l", false},
        {"?", "😀", true},
        {"É", "é", true},
        {"Ÿ", "ÿ", true},
        {"×", "÷", false},
        {"Σ", "σ", false},
        {"\xC5", "\xC5", true},
        {"?", "\xE2\x82", false},
        {"??", "\xE2\x82", true},
        {"\xC3", "ã", true},
        {"a\xFF", "A\xFF", true},
    };
    testpki::Scratch scratch;
    gateway_demo::Store store(scratch("store.db"), true);
    sql::Statement match(store.db().handle(), "SELECT tarnel_match(?, ?, NULL)");
    for (const MatchCase& c : cases) {
        ASSERT_TRUE(match.Bind({std::string_view(c.pattern), std::string_view(c.cell)}).Step());
        EXPECT_EQ(match.Int(0), c.matches ? 1 : 0) << '"' << c.pattern << "\" against \"" << c.cell << '"';
    }
}

} // namespace
