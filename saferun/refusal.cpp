#include "saferun/refusal.h"

namespace saferun {
namespace {

thread_local const char *refusal = nullptr;

} // namespace

const char *lastRefusal()
{
    return refusal;
}

bool refuse(const char *why)
{
    refusal = why;
    return false;
}

void clearRefusal()
{
    refusal = nullptr;
}

} // namespace saferun
