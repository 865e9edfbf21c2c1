/* Entry points of the Evolis printer library, loaded at run time. */
#ifndef CARD_DEVICES_EVOLIS_API_H
#define CARD_DEVICES_EVOLIS_API_H

#ifdef __cplusplus
extern "C" {
#endif

/* Opens the named printer; a connection handle, null on failure. */
typedef void* (*EvolisOpenFn)(const char* printerName);
typedef int (*EvolisCloseFn)(void* connection);
/* 1 when all bytes were written. */
typedef int (*EvolisWriteFn)(void* connection, const void* data, unsigned long size);
/* Reads one answer of at most size bytes; 1 on success, the count in *read. */
typedef int (*EvolisReadFn)(void* connection, char* buffer, unsigned long size, unsigned long* read);
typedef int (*EvolisGetStatusFn)(void* connection, char* status);
typedef int (*EvolisSetTimeoutFn)(int milliseconds);
typedef int (*EvolisGetTimeoutFn)(void);

#define EVOLIS_OPEN "OpenPebble"
#define EVOLIS_CLOSE "ClosePebble"
#define EVOLIS_WRITE "WritePebble"
#define EVOLIS_READ "ReadPebble"
#define EVOLIS_GET_STATUS "GetStatusEvo"
#define EVOLIS_SET_TIMEOUT "SetTimeout"
#define EVOLIS_GET_TIMEOUT "GetTimeout"

#ifdef __cplusplus
}
#endif

#endif
