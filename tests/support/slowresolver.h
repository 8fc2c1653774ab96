#pragma once

/// Holds every lookup of a name that ends in ".slow.test" until `releaseSlowNames`, as a resolver
/// that takes its time does; such a name then does not resolve. For programs linked with
/// `slowresolver`, which stands in for the C library's `getaddrinfo` in the whole process.
///
/// A lookup that is never released gives up after half a minute, so that a program that waits for
/// it ends all the same.
int heldLookups();
/// Of the held names, since the program started.
int endedLookups();
void releaseSlowNames();
