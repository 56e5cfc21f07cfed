// errors.cpp — texts of the error tree and the trace walk.
#include "foundation/errors.h"

#include <execinfo.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <cinttypes>
#include <cstdio>

namespace {

constexpr int kMaxTraceFrames = 64;

void AppendAddress(std::string& trace, uintptr_t address) {
  char text[2 * sizeof(uintptr_t) + 2];
  std::snprintf(text, sizeof text, "%" PRIXPTR " ", address);
  trace += text;
}

// Reads `size` bytes at `address` without faulting, whatever the address: the kernel reports
// an unmapped or unreadable source as an error instead of delivering a signal.
bool ReadGuarded(uintptr_t address, void* out, size_t size) {
  iovec local{out, size};
  iovec remote{reinterpret_cast<void*>(address), size};
  return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

// Follows the chain of saved frame pointers: each frame holds the caller's frame pointer and,
// one word above it, the return address. Every access is guarded, so a broken chain (code built
// without frame pointers, a smashed stack) ends the walk with what was collected.
std::string WalkFramePointers(uintptr_t frame) {
  std::string trace;
  for (int depth = 0; depth < kMaxTraceFrames && frame != 0; ++depth) {
    if (frame % alignof(uintptr_t) != 0) break;
    std::array<uintptr_t, 2> callerFrameAndReturn{};
    if (!ReadGuarded(frame, callerFrameAndReturn.data(), sizeof callerFrameAndReturn)) break;
    const auto [callerFrame, returnAddress] = callerFrameAndReturn;
    unsigned char probe;
    if (returnAddress == 0 || !ReadGuarded(returnAddress, &probe, 1)) break;
    AppendAddress(trace, returnAddress);
    if (callerFrame <= frame) break;  // the stack grows down; anything else is a loop or garbage
    frame = callerFrame;
  }
  return trace;
}

// As in a frame-pointer walk from the constructing code's frame, the first address is the
// return into that code's caller. The constructing code is found by the return address into it
// rather than by counting frames, which tail calls and inlining would upset.
[[gnu::noinline]] std::string TraceAbove(const void* returnIntoConstructingCode, int framesToSkip) {
  std::array<void*, kMaxTraceFrames + 8> frames{};
  const int count = backtrace(frames.data(), static_cast<int>(frames.size()));
  int start = 3;  // this helper, the constructor, the constructing code
  for (int i = 0; i < count; ++i) {
    if (frames[i] == returnIntoConstructingCode) {
      start = i + 1;
      break;
    }
  }
  std::string trace;
  for (int i = start + (framesToSkip > 0 ? framesToSkip : 0); i < count; ++i) {
    AppendAddress(trace, reinterpret_cast<uintptr_t>(frames[i]));
  }
  return trace;
}

}  // namespace

// Not inlined, so that its return address is the constructing code's.
[[gnu::noinline]] VerboseError::VerboseError(std::string message, int framesToSkip)
    : BasicError(std::move(message)),
      trace_(TraceAbove(__builtin_return_address(0), framesToSkip)) {}

VerboseError::VerboseError(std::string message, const SystemExceptionRecord& record)
    : BasicError(std::move(message)),
      trace_(WalkFramePointers(reinterpret_cast<uintptr_t>(record.framePointer))) {}

namespace DX5 {

Error::Error(int32_t resultCode) : VerboseError(Describe(resultCode), 1), resultCode_(resultCode) {}

std::string Error::Describe(int32_t resultCode) {
  const auto bits = static_cast<uint32_t>(resultCode);
  const unsigned facility = (bits >> 16) & 0x1FFF;
  const unsigned code = bits & 0xFFFF;
  char text[128];
  std::snprintf(text, sizeof text,
                "DirectX error!\r\nSeverity: %d. Facility: %u (0x%x). Code: %u (0x%x).",
                resultCode < 0 ? 1 : 0, facility, facility, code, code);
  return text;
}

}  // namespace DX5

const char* StructuredException::NameOf(uint32_t exceptionCode) {
  struct Entry {
    uint32_t code;
    const char* name;
  };
  static constexpr Entry kNames[] = {
      {0x80000001, "GUARD_PAGE"},
      {0x80000002, "DATATYPE_MISALIGNMENT"},
      {0x80000003, "BREAKPOINT"},
      {0x80000004, "SINGLE_STEP"},
      {0xC0000005, "ACCESS_VIOLATION"},
      {0xC0000006, "IN_PAGE_ERROR"},
      {0xC0000008, "INVALID_HANDLE"},
      {0xC000001D, "ILLEGAL_INSTRUCTION"},
      {0xC0000025, "NONCONTINUABLE_EXCEPTION"},
      {0xC0000026, "INVALID_DISPOSITION"},
      {0xC000008C, "ARRAY_BOUNDS_EXCEEDED"},
      {0xC000008D, "FLT_DENORMAL_OPERAND"},
      {0xC000008E, "FLT_DIVIDE_BY_ZERO"},
      {0xC000008F, "FLT_INEXACT_RESULT"},
      {0xC0000090, "FLT_INVALID_OPERATION"},
      {0xC0000091, "FLT_OVERFLOW"},
      {0xC0000092, "FLT_STACK_CHECK"},
      {0xC0000093, "FLT_UNDERFLOW"},
      {0xC0000094, "INT_DIVIDE_BY_ZERO"},
      {0xC0000095, "INT_OVERFLOW"},
      {0xC0000096, "PRIV_INSTRUCTION"},
      {0xC00000FD, "STACK_OVERFLOW"},
  };
  for (const Entry& entry : kNames) {
    if (entry.code == exceptionCode) return entry.name;
  }
  return nullptr;
}

std::string StructuredException::Describe(uint32_t exceptionCode, const void* faultAddress) {
  const char* name = NameOf(exceptionCode);
  if (name == nullptr) return "unknown structured exception";
  // Eight digits at least; an address of a 64-bit process may need more and keeps them all.
  char text[128];
  std::snprintf(text, sizeof text, "Exception %s (0x%X) at address %08" PRIXPTR ".", name,
                exceptionCode, reinterpret_cast<uintptr_t>(faultAddress));
  return text;
}

StructuredException::StructuredException(uint32_t exceptionCode,
                                         const SystemExceptionRecord& record)
    : VerboseError(Describe(exceptionCode, record.faultAddress), record),
      exceptionCode_(exceptionCode) {}

void TranslateStructuredException(uint32_t exceptionCode, const SystemExceptionRecord& record) {
  throw StructuredException(exceptionCode, record);
}
