// Loaded with LD_PRELOAD by the slow-lookup tests: a name lookup of a host whose name ends in
// ".slow-lookup.invalid" takes SlowLookupSeconds and then finds nothing, as a lookup through an
// unreachable name server would; every other lookup goes to the C library.

#include <dlfcn.h>
#include <netdb.h>
#include <string.h>
#include <unistd.h>

namespace {

constexpr unsigned SlowLookupSeconds = 8;
const char SlowSuffix[] = ".slow-lookup.invalid";

bool isSlowName(const char* node)
{
    if (!node)
        return false;
    const size_t length = strlen(node);
    const size_t suffix = sizeof SlowSuffix - 1;
    return length >= suffix && strcmp(node + length - suffix, SlowSuffix) == 0;
}

} // namespace

extern "C" {

// Present only when the shim is loaded, so that a test can tell.
__attribute__((visibility("default"))) unsigned lintora_slow_lookup_seconds()
{
    return SlowLookupSeconds;
}

__attribute__((visibility("default"))) int getaddrinfo(const char* node, const char* service,
                                                       const struct addrinfo* hints, struct addrinfo** res)
{
    if (isSlowName(node)) {
        // sleep() may end early on a signal; the lookup is slow all the same.
        unsigned left = SlowLookupSeconds;
        while (left > 0)
            left = sleep(left);
        return EAI_NONAME;
    }
    using Function = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
    static const auto real = reinterpret_cast<Function>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return real(node, service, hints, res);
}

} // extern "C"
