#include "tcupslibrary.h"

#include <dlfcn.h>

#include <optional>

namespace {

// The soname the program was built against: the one whose functions the header declares.
const char *const CupsSoname = "libcups.so.2";

std::optional<TCupsLibrary> Load()
{
    // Never closed: the scheduler's threads may still be in it as the program ends.
    void *handle = dlopen(CupsSoname, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return std::nullopt;
    TCupsLibrary library;
    bool complete = true;
#define LISTORAMA_CUPS_LOOKUP(name)                                                                \
    library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                      \
    complete = complete && library.name;
    LISTORAMA_CUPS_FUNCTIONS(LISTORAMA_CUPS_LOOKUP)
#undef LISTORAMA_CUPS_LOOKUP
    if (!complete)
        return std::nullopt;
    return library;
}

} // namespace

const TCupsLibrary *TCupsLibrary::Loaded()
{
    static const std::optional<TCupsLibrary> library = Load();
    return library ? &*library : nullptr;
}
