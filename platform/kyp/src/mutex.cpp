/*
 * Wraps a pthread mutex in a heap object and turns pthread results into library error codes. A
 * mutex has to be unlocked before it is freed, and no other thread may still be using it then.
 */
#include "kyp/mutex.h"

#include "kyp/errors.h"

#include <pthread.h>

#include <cerrno>

#include <new>

struct kyp_mutex_st {
    pthread_mutex_t m;
};

extern "C" int kyp_mutex_new(kyp_mutex_t** mutex)
{
    if (!mutex)
        return KYP_ERR_INVALID_ARG;
    *mutex = nullptr;
    auto* fresh = new (std::nothrow) kyp_mutex_st;
    if (!fresh)
        return KYP_ERR_MEMORY;
    // Error-checking mutexes report misuse by the owner instead of deadlocking.
    pthread_mutexattr_t attr;
    int rc = pthread_mutexattr_init(&attr);
    if (rc == 0) {
        rc = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ERRORCHECK);
        // fresh reaches the caller only if all three setup calls succeed.
        if (rc == 0)
            rc = pthread_mutex_init(&fresh->m, &attr);
        pthread_mutexattr_destroy(&attr);
    }
    if (rc != 0) {
        delete fresh;
        return rc == ENOMEM ? KYP_ERR_MEMORY : KYP_ERR_MUTEX;
    }
    *mutex = fresh;
    return KYP_OK;
}

extern "C" int kyp_mutex_lock(kyp_mutex_t* mutex)
{
    if (!mutex)
        return KYP_ERR_INVALID_ARG;
    // Locking again from the owning thread gives KYP_ERR_MUTEX.
    return pthread_mutex_lock(&mutex->m) == 0 ? KYP_OK : KYP_ERR_MUTEX;
}

extern "C" int kyp_mutex_unlock(kyp_mutex_t* mutex)
{
    if (!mutex)
        return KYP_ERR_INVALID_ARG;
    // Fails if the calling thread does not hold the lock.
    return pthread_mutex_unlock(&mutex->m) == 0 ? KYP_OK : KYP_ERR_MUTEX;
}

extern "C" int kyp_mutex_free(kyp_mutex_t** mutex)
{
    if (!mutex)
        return KYP_ERR_INVALID_ARG;
    if (!*mutex)
        return KYP_OK;
    // A mutex someone holds must not be destroyed; trylock tells without waiting.
    kyp_mutex_t* m = *mutex;
    // Also fails when the caller itself holds it; the mutex then stays valid and *mutex is
    // unchanged.
    int rc = pthread_mutex_trylock(&m->m);
    if (rc != 0)
        return KYP_ERR_MUTEX;
    // The successful trylock took the lock, and destroying a locked mutex is undefined.
    pthread_mutex_unlock(&m->m);
    pthread_mutex_destroy(&m->m);
    delete m;
    *mutex = nullptr;
    return KYP_OK;
}
