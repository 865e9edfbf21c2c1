/*
 * Tests the status line settings: their text form in the registry, the list that holds them, its
 * archive form and its notices to listeners. An entry loads and saves itself through a registry
 * key, while the list builds a table for given ids and hands it out as a snapshot that outlives
 * later rebuilds. The later tests run listeners that change the list from inside a notice and
 * threads that read or remove during one. They depend on the order in which listeners were added
 * and on explicit handshakes between threads.
 */
#include "TestSupport.h"

#include "core/Archive.h"
#include "core/Registry.h"
#include "core/StatusLineParam.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>

namespace {

// The registry object over the options key.
class UserOptionsKey : public CRegistry {
public:
    // Sets the base path alone and leaves the root to the caller, which lets one test use the same
    // class for the machine root.
    UserOptionsKey() { SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel\\Settings\\Options")); }
};

class Listener : public IStatusLineListener {
public:
    void OnStatusLinesChanged(bool rebuilt) override { heard.push_back(rebuilt); }
    std::vector<bool> heard;
};

// A listener that does something to the list while it hears a notice.
class ActingListener : public IStatusLineListener {
public:
    void OnStatusLinesChanged(bool rebuilt) override
    {
        // Recorded before the action runs, so in a nested notice the outer flag stands ahead of
        // the inner one.
        heard.push_back(rebuilt);
        if (act) {
            // The action is taken out of the member before it is called. If it sets off another
            // notice, this listener hears that one with no action left, and the nesting ends
            // there.
            auto once = std::move(act);
            act = nullptr;
            once();
        }
    }
    std::function<void()> act;
    std::vector<bool> heard;
};

// Runs the call on a thread of its own and waits for it at most 10 s; a
// call still blocked then is a deadlock, and the test program stops.
void ReturnsInTime(const char* what, const std::function<void()>& call)
{
    std::promise<void> done;
    std::future<void> returned = done.get_future();
    // The lambda refers to locals of this function, and a blocked thread cannot be joined.
    // Returning early would destroy a joinable thread, which terminates the program without a
    // message, so the timeout prints one and aborts.
    std::thread t([&] {
        call();
        done.set_value();
    });
    if (returned.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        std::fprintf(stderr, "%s: still blocked after 10 s\n", what);
        std::abort();
    }
    t.join();
}

} // namespace

TEST(StatusLineParam, ReadsTheStoredText)
{
    // The text gives the colour red first while the number keeps red in its low byte: 0xabCDef is
    // read as 0xEFCDAB. In the first field 1 means bold and 2 does not, and a text that cannot be
    // read leaves the whole entry as it was.
    struct Case {
        QString text;
        bool bold, italic;
        uint32_t color;
    } cases[] = {
        {QStringLiteral("1,1,0x00ff00"), true, true, 0x00FF00},
        {QStringLiteral("1,0,0xFF0000"), true, false, 0x0000FF},
        {QStringLiteral("0,1,0xabCDef"), false, true, 0xEFCDAB},
        {QStringLiteral("2,1,0x000000"), false, true, 0},
        {QStringLiteral("1,1"), false, false, 0x123456},    // too few fields: unchanged
        {QStringLiteral("x,1,0x000000"), false, false, 0x123456},
        {QString(), false, false, 0x123456},
    };
    for (const Case& c : cases) {
        TempRegistry temp;
        UserOptionsKey reg;
        ASSERT_TRUE(reg.WriteString(u"Statuses", u"Status_12", c.text));
        CStatusLineParam e(12);
        // A colour that no row stores, so a failed load can be told from one that set black.
        e.SetColor(0x123456);
        e.Load(reg);
        EXPECT_EQ(e.IsBold(), c.bold) << c.text.toStdString();
        EXPECT_EQ(e.IsItalic(), c.italic) << c.text.toStdString();
        EXPECT_EQ(e.GetColor(), c.color) << c.text.toStdString();
    }
}

TEST(StatusLineParam, SavesRedFirst)
{
    TempRegistry temp;
    UserOptionsKey reg;
    CStatusLineParam e(7);
    e.SetBold(true);
    e.SetColor(0x0000C0);
    e.Save(reg);
    // Red C0 sits in the low byte of 0x0000C0 and is written first, giving 0xC00000. The read uses
    // a lower-case name, which the registry matches all the same.
    EXPECT_EQ(reg.ReadString(u"Statuses", u"status_7"), QStringLiteral("1,0,0xC00000"));
    e.SetColor(0xABCDEF);
    // The red byte is written with capital digits and the other two with small ones, EF and then
    // cdab; stored texts are compared character by character here.
    EXPECT_EQ(e.ToText(), QStringLiteral("1,0,0xEFcdab"));
}

TEST(StatusLineList, RebuildReadsTheUserRootAndNotifies)
{
    TempRegistry temp;
    UserOptionsKey user;
    ASSERT_TRUE(user.WriteString(u"Statuses", u"Status_2", QStringLiteral("1,1,0x00ff00")));
    UserOptionsKey machine;
    // Entry 3 is stored for the machine alone. The list has to ignore it, so that entry must equal
    // a freshly made one.
    machine.SetRoot(win::HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(machine.WriteString(u"Statuses", u"Status_3", QStringLiteral("1,1,0x00ff00")));

    CStatusLineList list;
    Listener a, b;
    list.AddListener(&a);
    // Adding the same listener again has no effect: a hears each notice once, as its record below
    // shows.
    list.AddListener(&a);
    list.AddListener(&b);
    // The table keeps the order of these ids and holds an entry for each, whether or not something
    // is stored for it.
    const uint32_t ids[] = {3, 2, 5};
    list.Reload(true, ids);
    auto table = list.Snapshot();
    ASSERT_EQ(table->size(), 3u);
    EXPECT_EQ((*table)[0], CStatusLineParam(3));
    EXPECT_TRUE((*table)[1].IsBold());
    EXPECT_EQ((*table)[1].GetColor(), 0x00FF00u);
    EXPECT_EQ((*table)[2].GetStatusId(), 5);

    list.RemoveListener(&b);
    list.Reload(false);
    EXPECT_EQ(list.Snapshot(), table);  // without rebuild the table stays
    EXPECT_EQ(a.heard, (std::vector<bool>{true, false}));
    EXPECT_EQ(b.heard, (std::vector<bool>{true}));

    CStatusLineParam change(5);
    change.SetItalic(true);
    EXPECT_TRUE(list.Update(change));
    // Update changes entries that exist and refuses an unknown id; it does not append, unlike the
    // archive exchange tested further down.
    EXPECT_FALSE(list.Update(CStatusLineParam(99)));
    EXPECT_TRUE(list.FindStatusLine(5)->IsItalic());
    EXPECT_EQ(list.FindStatusLine(99), nullptr);
}

TEST(StatusLineList, EntriesInUseSurviveARebuild)
{
    TempRegistry temp;
    CStatusLineList list;
    std::vector<uint32_t> ids(50);
    for (uint32_t i = 0; i < ids.size(); ++i)
        ids[i] = i;
    list.Reload(true, ids);

    // A drawing thread holds entries while the dictionary thread rebuilds.
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread drawer([&] {
        while (!stop) {
            // The entry is held across many reads while the table it came from may be replaced.
            // With nothing stored its colour stays 0, so another id or colour would mean the entry
            // changed or was freed under the reader.
            auto e = list.FindStatusLine(7);
            for (int i = 0; i < 100 && e; ++i)
                if (e->GetStatusId() != 7 || e->GetColor() != 0)
                    ++bad;
        }
    });
    for (int round = 0; round < 200; ++round)
        list.Reload(true, ids);
    // Must come before the join, as the drawer loops until it sees the flag.
    stop = true;
    drawer.join();
    EXPECT_EQ(bad, 0);
}

TEST(StatusLineList, ArchiveUpdatesKnownIdsAndAppendsOthers)
{
    TempRegistry temp;
    CStatusLineList list;
    const uint32_t ids[] = {1, 2};
    list.Reload(true, ids);

    CStatusLineParam one(1), three(3);
    one.SetBold(true);
    three.SetColor(0xC0);
    CArchive out;
    // The archive starts with the number of entries, which has to match the count of Write calls
    // that follow.
    out.WriteI32(2);
    one.Write(out);
    three.Write(out);

    CArchive in(out.GetBytes());
    list.Exchange(in);
    auto table = list.Snapshot();
    ASSERT_EQ(table->size(), 3u);
    // Entry 1 is replaced in its place, entry 2 is not in the archive and stays, and the unknown
    // entry 3 goes to the end.
    EXPECT_EQ((*table)[0], one);
    EXPECT_EQ((*table)[1], CStatusLineParam(2));
    EXPECT_EQ((*table)[2], three);

    // A short archive changes nothing.
    QByteArray cut = out.GetBytes();
    // Without its last byte the second entry cannot be read. The exchange throws, and even the
    // first entry, which is complete, must not reach the list.
    cut.chop(1);
    CArchive shortIn(cut);
    CStatusLineList untouched;
    EXPECT_THROW(untouched.Exchange(shortIn), CArchiveException);
    EXPECT_TRUE(untouched.Snapshot()->empty());
}

TEST(StatusLineList, ListenersMayChangeTheListWhileTheyHearANotice)
{
    CStatusLineList list;
    ActingListener self, adder, reloader, after;
    Listener added;
    self.act = [&] { list.RemoveListener(&self); };
    adder.act = [&] { list.AddListener(&added); };
    reloader.act = [&] { list.Reload(true); };
    // Listeners are told in the order they were added, and the records checked below depend on it:
    // self leaves and adder adds before reloader starts the nested notice.
    for (IStatusLineListener* l : std::initializer_list<IStatusLineListener*>{&self, &adder, &reloader, &after})
        list.AddListener(l);

    ReturnsInTime("first notice", [&] { list.Reload(false); });
    ReturnsInTime("second notice", [&] { list.Reload(false); });
    EXPECT_EQ(self.heard, (std::vector<bool>{false}));  // removed itself
    // The one added during the first notice hears the nested one and the second.
    EXPECT_EQ(added.heard, (std::vector<bool>{true, false}));
    // The reload inside the first notice reaches everyone still listed.
    EXPECT_EQ(adder.heard, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(reloader.heard, (std::vector<bool>{false, true, false}));
    // The nested notice runs to its end within reloader's turn, so this last listener hears its
    // true before the false of the notice that began first.
    EXPECT_EQ(after.heard, (std::vector<bool>{true, false, false}));
}

TEST(StatusLineList, RemovingAListenerWaitsForTheNoticeItIsHearing)
{
    CStatusLineList list;
    // The first promise tells the test that the listener is inside its notice; the second lets the
    // listener leave it.
    std::promise<void> entered, release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> finished = false;
    ActingListener slow;
    slow.act = [&] {
        entered.set_value();
        // The wait has a limit, so a test that fails to release the listener still comes to an
        // end.
        released.wait_for(std::chrono::seconds(10));
        finished = true;
    };
    list.AddListener(&slow);
    std::thread notice([&] { list.Reload(false); });
    entered.get_future().wait();

    std::atomic<bool> removed = false;
    std::thread remover([&] {
        // Removes from another thread, so it has to wait. In the test above a listener removes
        // itself from within its own notice, where such a wait would block for good.
        list.RemoveListener(&slow);
        removed = true;
    });
    // Gives the remover time to return too early, if it were to return without waiting; the check
    // after it relies on this pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(removed);  // still in its notice
    release.set_value();
    remover.join();
    notice.join();
    EXPECT_TRUE(finished);
    list.Reload(false);
    // The count stays at one: once RemoveListener has returned, a later notice does not reach the
    // listener, which its owner may then destroy.
    EXPECT_EQ(slow.heard.size(), 1u);
}
