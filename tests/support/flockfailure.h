#pragma once

/// Makes `flock` on partial files (names that end in ".fbltmp") fail with `error`, as it does on a
/// file system without locks; 0 lets it work again. For programs linked with `flockfailure`, which
/// stands in for the C library's `flock` in the whole process.
void failFlockOnPartialFiles(int error);

/// For the lifetime of a scope.
class FlockFailure
{
public:
    explicit FlockFailure(int error) { failFlockOnPartialFiles(error); }
    ~FlockFailure() { failFlockOnPartialFiles(0); }
    FlockFailure(const FlockFailure &) = delete;
    FlockFailure &operator=(const FlockFailure &) = delete;
};
