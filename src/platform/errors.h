#pragma once
// A run-time failure with the number and text that the error box shows.
// Operations that touch the port, a file or the printer throw it; their
// callers catch it and report once (or skip silently where that is the rule).
#include <exception>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <string>

namespace nb {

struct RuntimeError : std::runtime_error {
    int number;
    RuntimeError(int num, const std::string& text) : std::runtime_error(text), number(num) {}
};

// Error numbers the program reports by.
enum ErrorNumber : int {
    kErrOverflow = 6,
    kErrSubscript = 9,
    kErrDivisionByZero = 11,
    kErrTypeMismatch = 13,
    kErrFileNotFound = 53,
    kErrBadFileMode = 54,
    kErrFileAlreadyOpen = 55,
    kErrDeviceIo = 57,
    kErrDiskFull = 61,
    kErrTooManyFiles = 67,
    kErrPathNotFound = 76,
    kErrPermissionDenied = 70,
    kErrInvalidPropertyValue = 380,
    kErrDeviceUnavailable = 68,
    kErrPortAlreadyOpen = 8005,
    kErrPortNotOpen = 8018,
    kErrCancel = 32755,
};

// A hooks record is checked when its owner is built: a hook that is not set
// is a construction error naming the owner and the hook, never a silently
// skipped step. Use: requireHooks("Owner", {{bool(h.a), "a"}, {bool(h.b), "b"}}).
struct HookSet {
    bool set;
    const char* name;
};
inline void requireHooks(const char* owner, std::initializer_list<HookSet> hooks) {
    for (const HookSet& h : hooks)
        if (!h.set) throw std::invalid_argument(std::string(owner) + ": the hook " + h.name + " is not set");
}

// The failure being handled, as the error box shows it.
inline RuntimeError asRuntimeError(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const RuntimeError& e) {
        return e;
    } catch (const std::bad_alloc&) {
        return RuntimeError(7, "Out of memory");
    } catch (const std::out_of_range&) {
        return RuntimeError(kErrSubscript, "Subscript out of range");
    } catch (const std::overflow_error&) {
        return RuntimeError(kErrOverflow, "Overflow");
    } catch (const std::exception& e) {
        return RuntimeError(5, e.what());
    } catch (...) {
    }
    return RuntimeError(5, "Invalid procedure call or argument");
}

}  // namespace nb
