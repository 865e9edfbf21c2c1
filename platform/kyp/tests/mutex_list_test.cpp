/*
 * Checks that the mutex keeps threads apart and answers misuse with error codes, and that the list
 * keeps its items in order and passes them to a release function. The list tests add addresses of
 * local variables, so the release function frees nothing and only records the values in the shared
 * vector g_released. That vector outlives a single test, so each list test clears it before it
 * starts. The recorded order then shows which items were released and when.
 */
#include "kyp/errors.h"
#include "kyp/list.h"
#include "kyp/mutex.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(KypMutex, ExcludesOtherThreads)
{
    kyp_mutex_t* m = nullptr;
    ASSERT_EQ(kyp_mutex_new(&m), KYP_OK);
    long counter = 0; // plain on purpose: only the mutex keeps the increments whole
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                ASSERT_EQ(kyp_mutex_lock(m), KYP_OK);
                // Read and write are split with a yield between them, so a lock that failed to
                // exclude would lose counts: two threads that both saw 5 would both store 6.
                long seen = counter;
                std::this_thread::yield();
                counter = seen + 1;
                ASSERT_EQ(kyp_mutex_unlock(m), KYP_OK);
                if (i % 1000 == 0)
                    std::this_thread::yield();
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 80000);
    EXPECT_EQ(kyp_mutex_free(&m), KYP_OK);
    EXPECT_EQ(m, nullptr);
}

TEST(KypMutex, MisuseIsReportedNotHung)
{
    kyp_mutex_t* m = nullptr;
    ASSERT_EQ(kyp_mutex_new(&m), KYP_OK);
    EXPECT_EQ(kyp_mutex_unlock(m), KYP_ERR_MUTEX); // not held
    ASSERT_EQ(kyp_mutex_lock(m), KYP_OK);
    EXPECT_EQ(kyp_mutex_lock(m), KYP_ERR_MUTEX); // held by this thread already
    int other = 0;
    std::thread([&] { other = kyp_mutex_unlock(m); }).join();
    EXPECT_EQ(other, KYP_ERR_MUTEX); // held by another thread
    // A mutex that is still held cannot be freed, and the pointer is left set so that the holder
    // can unlock it and try again.
    EXPECT_EQ(kyp_mutex_free(&m), KYP_ERR_MUTEX);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(kyp_mutex_unlock(m), KYP_OK);
    EXPECT_EQ(kyp_mutex_free(&m), KYP_OK);
    // The previous call set m to null, so freeing it again succeeds with nothing to do. A null
    // address of the pointer is an argument error instead.
    EXPECT_EQ(kyp_mutex_free(&m), KYP_OK);
    EXPECT_EQ(kyp_mutex_free(nullptr), KYP_ERR_INVALID_ARG);
    EXPECT_EQ(kyp_mutex_new(nullptr), KYP_ERR_INVALID_ARG);
    EXPECT_EQ(kyp_mutex_lock(nullptr), KYP_ERR_INVALID_ARG);
    EXPECT_EQ(kyp_mutex_unlock(nullptr), KYP_ERR_INVALID_ARG);
}

std::vector<int> g_released;
void Release(void* item)
{
    g_released.push_back(*static_cast<int*>(item));
}

TEST(KypList, HoldsItemsInOrderAndReleasesThem)
{
    g_released.clear();
    int items[] = {10, 20, 30, 40};
    kyp_list_t* list = nullptr;
    ASSERT_EQ(kyp_list_new(&list, Release), KYP_OK);
    // The loop variable must be a reference: the list stores the address, and the later checks
    // compare it with the array's own elements.
    for (int& i : items)
        ASSERT_EQ(kyp_list_add(list, &i), KYP_OK);
    ASSERT_EQ(kyp_list_add(list, nullptr), KYP_OK); // null items are held and never released
    EXPECT_EQ(kyp_list_size(list), 5u);
    EXPECT_EQ(kyp_list_get(list, 2), &items[2]);
    EXPECT_EQ(kyp_list_get(list, 4), nullptr);
    // Index 4 is the null item and index 5 is past the end. Both read as null, so only the size
    // tells them apart.
    EXPECT_EQ(kyp_list_get(list, 5), nullptr);

    ASSERT_EQ(kyp_list_remove(list, 1), KYP_OK);
    EXPECT_EQ(g_released, std::vector<int>{20});
    // Later items move up after a removal: 30 was at index 2 and is now at index 1. Four items
    // remain, so index 4 is out of range.
    EXPECT_EQ(kyp_list_get(list, 1), &items[2]);
    EXPECT_EQ(kyp_list_remove(list, 4), KYP_ERR_INVALID_ARG);

    kyp_list_clear(list);
    EXPECT_EQ(g_released, (std::vector<int>{20, 10, 30, 40}));
    EXPECT_EQ(kyp_list_size(list), 0u);
    ASSERT_EQ(kyp_list_add(list, &items[0]), KYP_OK);
    kyp_list_free(&list);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(g_released.back(), 10);
    kyp_list_free(&list);
    kyp_list_free(nullptr);
}

TEST(KypList, WithoutReleaseFunctionItemsStayTheCallers)
{
    g_released.clear();
    int item = 1;
    kyp_list_t* list = nullptr;
    ASSERT_EQ(kyp_list_new(&list, nullptr), KYP_OK);
    ASSERT_EQ(kyp_list_add(list, &item), KYP_OK);
    ASSERT_EQ(kyp_list_remove(list, 0), KYP_OK);
    ASSERT_EQ(kyp_list_add(list, &item), KYP_OK);
    kyp_list_free(&list);
    EXPECT_TRUE(g_released.empty());
    EXPECT_EQ(kyp_list_new(nullptr, nullptr), KYP_ERR_INVALID_ARG);
    EXPECT_EQ(kyp_list_add(nullptr, &item), KYP_ERR_INVALID_ARG);
    EXPECT_EQ(kyp_list_size(nullptr), 0u);
}

} // namespace
