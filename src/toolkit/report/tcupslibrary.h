#pragma once

#include <cups/cups.h>

// The functions of CUPS's client library that the program calls, each under its own name.
#define LISTORAMA_CUPS_FUNCTIONS(FUNCTION)                                                         \
    FUNCTION(cupsAddIntegerOption)                                                                 \
    FUNCTION(cupsAddOption)                                                                        \
    FUNCTION(cupsCancelJob2)                                                                       \
    FUNCTION(cupsDoRequest)                                                                        \
    FUNCTION(cupsEncodeOptions2)                                                                   \
    FUNCTION(cupsEncryption)                                                                       \
    FUNCTION(cupsFreeDests)                                                                        \
    FUNCTION(cupsFreeOptions)                                                                      \
    FUNCTION(cupsGetNamedDest)                                                                     \
    FUNCTION(cupsGetResponse)                                                                      \
    FUNCTION(cupsLastError)                                                                        \
    FUNCTION(cupsLastErrorString)                                                                  \
    FUNCTION(cupsSendRequest)                                                                      \
    FUNCTION(cupsServer)                                                                           \
    FUNCTION(cupsUser)                                                                             \
    FUNCTION(cupsWriteRequestData)                                                                 \
    FUNCTION(httpAssembleURIf)                                                                     \
    FUNCTION(httpClose)                                                                            \
    FUNCTION(httpConnect2)                                                                         \
    FUNCTION(httpSetTimeout)                                                                       \
    FUNCTION(ippAddBoolean)                                                                        \
    FUNCTION(ippAddInteger)                                                                        \
    FUNCTION(ippAddString)                                                                         \
    FUNCTION(ippDelete)                                                                            \
    FUNCTION(ippFindAttribute)                                                                     \
    FUNCTION(ippGetInteger)                                                                        \
    FUNCTION(ippNewRequest)                                                                        \
    FUNCTION(ippPort)                                                                              \
    FUNCTION(ippSetString)

// CUPS's client library, loaded the first time a print asks for it rather than with the
// program: it brings some twenty libraries of its own (TLS, Kerberos, Avahi), whose loading
// took about 5 ms of every start before the window was mapped (bench_startup; a window that
// never prints never needs them).
struct TCupsLibrary
{
#define LISTORAMA_CUPS_POINTER(name) decltype(&::name) name = nullptr;
    LISTORAMA_CUPS_FUNCTIONS(LISTORAMA_CUPS_POINTER)
#undef LISTORAMA_CUPS_POINTER

    // The library, loaded on the first call from any thread; none where it cannot be loaded
    // or lacks one of the functions.
    static const TCupsLibrary *Loaded();
};
