/*
 * Cuts a copy of the name to 15 characters, because pthread_setname_np rejects longer ones.
 */
#include "util/threadname.h"

#include <cstring>
#include <pthread.h>

void SetThreadName(const char* pszName)
{
    char buf[16];
    strncpy(buf, pszName, sizeof(buf) - 1);
    buf[sizeof(buf) - 1] = '\0';
    pthread_setname_np(pthread_self(), buf);
}
