// Mutexes of the crypto library: one lock shared by the threads of a process.
//
// A mutex is not recursive. Locking it again from the thread that holds it,
// unlocking it from a thread that does not hold it, or freeing it while it is
// held fails with KYP_ERR_MUTEX instead of deadlocking or corrupting it.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef struct kyp_mutex_st kyp_mutex_t;

// New unlocked mutex into *mutex; 0, KYP_ERR_INVALID_ARG, KYP_ERR_MEMORY or KYP_ERR_MUTEX.
int kyp_mutex_new(kyp_mutex_t** mutex);
// Waits until the calling thread holds the mutex; 0, KYP_ERR_INVALID_ARG or KYP_ERR_MUTEX.
int kyp_mutex_lock(kyp_mutex_t* mutex);
// Releases the mutex held by the calling thread; 0, KYP_ERR_INVALID_ARG or KYP_ERR_MUTEX.
int kyp_mutex_unlock(kyp_mutex_t* mutex);
// Frees the mutex and empties the handle; accepts an empty handle. A held
// mutex is left alone and gives KYP_ERR_MUTEX.
int kyp_mutex_free(kyp_mutex_t** mutex);

#ifdef __cplusplus
}
#endif
